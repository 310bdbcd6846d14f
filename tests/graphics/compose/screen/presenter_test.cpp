/*
 * Checks how the two presenters bring a back buffer to a window, and how they recover from failed
 * copies and a changed desktop depth. The fixture creates a window and registers a fake
 * application before a test constructs its presenter, which finds both through CAppManager. Tests
 * draw on the presenter's surface, which records dirty rectangles, then call Present or OnMessage
 * and read the window back with Shown. In these tests Present returns 1 on success, 0 after a
 * failed copy and -1 when it copies nothing and asks for the whole screen again.
 */
#include "graphics/compose/screen/presenter.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/folders.h"
#include "platform/user/framebuffer.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"
#include "tests/graphics/compose/recording_drawable.h"

namespace {

// The application and window objects the presenters find through the application manager.
class CFakeWindow : public IWindow {
public:
    bool Create(CWindowParams&) override { return true; }
    void Destroy() override {}
    bool Show() override { return true; }
    bool Hide() override { return true; }
    bool SetStyle(DWORD) override { return true; }
    bool SetExStyle(DWORD) override { return true; }
    bool SetPosition(int, int) override { return true; }
    bool SetClientSize(int, int) override { return true; }
    bool ApplyStyle() override { return true; }
    bool ApplyExStyle() override { return true; }
    bool ApplyPosition() override { return true; }
    bool ApplyClientSize() override { return true; }
    HWND GetHWnd() override { return m_Window; }
    // Fails with a size of 0, so the 64 x 48 back buffer expected below cannot come from this
    // call.
    bool GetClientSize(int& w, int& h) override
    {
        w = h = 0;
        return false;
    }
    bool IsActive() override { return true; }
    bool IsIconic() override { return false; }
    bool HasMenu() override { return false; }
    bool SetFocus() override { return true; }
    void AddListener(IMessageListener*) override {}
    void RemoveListener(IMessageListener*) override {}
    LRESULT WndProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    bool SetFullScreen(int) override { return true; }
    bool IsDisplayModeSupported(int) override { return true; }
    void SelectDisplayChanger(int) override {}
    // Answers from the field a test sets; SetFullScreen above reports success without changing it.
    bool IsFullScreen() override { return m_FullScreen; }
    int GetFullScreenBpp() override { return 0; }

    // Not owned: the fixture creates and destroys the window.
    HWND m_Window = nullptr;
    bool m_FullScreen = false;
};

// Holds its window object by value, so the pointer from GetWindow stays good as long as the
// fixture that owns the application.
class CFakeApp : public IApp {
public:
    void Main() override {}
    bool Run() override { return true; }
    bool PostClose() override { return true; }
    bool ForceClose() override { return true; }
    bool Continue() override { return true; }
    void Stop() override {}
    IWindow* GetWindow() override { return &m_WindowObject; }
    HWND GetHWnd() override { return m_WindowObject.m_Window; }
    CTimerThread* GetTimerThread() override { return nullptr; }
    CFakeWindow m_WindowObject;
};

constexpr int kWidth = 64, kHeight = 48;

class PresenterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void SetUp() override
    {
        WNDCLASSEXA c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = &DefWindowProcA;
        c.lpszClassName = "PresenterTest";
        // SetUp runs for each test and the class is not unregistered, so later calls find it
        // already present; the result is not checked.
        RegisterClassExA(&c);
        // A popup without a frame has a client area equal to its full size, and its client origin
        // lies at screen position (100, 50). The cursor tests depend on both.
        m_Window = CreateWindowExA(0, "PresenterTest", "test", WS_POPUP | WS_VISIBLE, 100, 50, kWidth, kHeight, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_Window, nullptr);
        m_App.m_WindowObject.m_Window = m_Window;
        // Comes after the handle is stored, so a presenter that looks the application up finds a
        // complete window object.
        CAppManager::SetApp(&m_App);
    }
    void TearDown() override
    {
        // The failure and depth settings live outside the fixture and would otherwise reach the
        // next test.
        platform::test::FailBitBlt(0, 0);
        platform::test::SetDesktopBpp(0);
        // Presenters are locals of the test body and are gone by now. The application is
        // unregistered while its window still exists.
        CAppManager::RemoveApp(&m_App);
        DestroyWindow(m_Window);
    }
    // What the window shows at a client pixel (0x00RRGGBB).
    DWORD Shown(int x, int y)
    {
        platform::ScopedWindowFramebuffer fb(m_Window);
        // The top byte is set here and masked off below, so this value cannot be mistaken for a
        // colour that was read.
        if (!fb.IsLocked()) return 0xDEADBEEF;
        // The pitch counts bytes for each row and a pixel takes 4 bytes. The mask drops the unused
        // top byte.
        return *reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const BYTE*>(fb.Get().pixels) + y * fb.Get().pitch + x * 4) &
               0xFFFFFF;
    }
    static std::vector<RECT> Rects(CDirtyRectList* list)
    {
        std::vector<RECT> rects;
        for (int i = 0; i < list->GetCount(); ++i) {
            RECT r;
            // GetRect returns a pointer, so the rectangle is copied into the vector before r goes
            // out of scope.
            rects.push_back(*list->GetRect(&r, i));
        }
        return rects;
    }

    CFakeApp m_App;
    HWND m_Window = nullptr;
};

TEST_F(PresenterTest, TheBackBufferIsTheWindowsSizeAndDepthAndRegistered)
{
    CImmediatePresenter presenter;
    CDirtySurface* screen = presenter.GetSurface();
    EXPECT_EQ(screen->GetSize().cx, kWidth);
    EXPECT_EQ(screen->GetSize().cy, kHeight);
    // The image takes the desktop's depth, which the depth tests change before or after
    // construction.
    EXPECT_EQ(screen->GetBpp(), GetDesktopBpp());
    EXPECT_EQ(BlitKindBase(screen->GetBlitKind()), kBlitBaseDIB);
    EXPECT_EQ(CAppManager::GetBackBuffer(), presenter.GetBackBuffer());
}

TEST_F(PresenterTest, PresentCopiesTheDirtyRectangles)
{
    CImmediatePresenter presenter;
    CDirtySurface* screen = presenter.GetSurface();
    presenter.GetDirtyRectList()->Clear();  // the surface's bounds take effect
    screen->Fill(RGB(255, 0, 0), 0, 0, kWidth, kHeight);
    // Fill recorded the whole surface, so the window is entirely red after this and later changes
    // stand out.
    ASSERT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(5, 5), 0xFF0000u);
    screen->Fill(RGB(0, 0, 255), 10, 10, 20, 20);
    screen->SetPixel(40, 40, 0x00FF00);  // recorded nowhere: not copied
    ASSERT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(15, 15), 0x0000FFu);
    // Still red, although the image is green there: only recorded rectangles are copied.
    EXPECT_EQ(Shown(40, 40), 0xFF0000u);
    EXPECT_EQ(presenter.GetDirtyRectList()->GetCount(), 0);
    // An empty list still takes and gives back the window's DC.
    const int objects = platform::test::GetLiveGdiObjects();
    EXPECT_EQ(presenter.Present(), 1);
    // An unchanged count of live GDI objects shows that nothing taken for the empty Present is
    // still held.
    EXPECT_EQ(platform::test::GetLiveGdiObjects(), objects);
}

TEST_F(PresenterTest, TheSecondOfThreeCopiesFailing)
{
    CImmediatePresenter presenter;
    CDirtySurface* screen = presenter.GetSurface();
    presenter.GetDirtyRectList()->Clear();
    // Gaps of ten pixels keep the three fills as separate rectangles, each needing its own copy.
    screen->Fill(RGB(0, 255, 0), 0, 0, 10, 10);
    screen->Fill(RGB(0, 255, 0), 20, 0, 30, 10);
    screen->Fill(RGB(0, 255, 0), 40, 0, 50, 10);
    ASSERT_EQ(presenter.GetDirtyRectList()->GetCount(), 3);
    // Lets one copy through and fails the next one.
    platform::test::FailBitBlt(1, 1);
    EXPECT_EQ(presenter.Present(), 0);
    EXPECT_EQ(Shown(5, 5), 0x00FF00u);  // the first was copied
    // Only one failure was set up, so a third attempt would have worked: Present stops at the
    // first failed copy.
    EXPECT_NE(Shown(45, 5), 0x00FF00u);  // the third was not
    // The image was made again and the whole screen waits in the list.
    EXPECT_EQ(Rects(presenter.GetDirtyRectList()), (std::vector<RECT>{{0, 0, kWidth, kHeight}}));
    // The image is drawn again before presenting, because the recreated one no longer holds the
    // green fills.
    screen->FillAll(RGB(0, 0, 255));
    EXPECT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(45, 5), 0x0000FFu);
}

TEST_F(PresenterTest, ADepthChangeRecreatesTheScreenImage)
{
    CImmediatePresenter presenter;
    CDirtySurface* screen = presenter.GetSurface();
    ASSERT_EQ(screen->GetBpp(), 32);
    presenter.GetDirtyRectList()->Clear();
    screen->Fill(RGB(1, 2, 3), 0, 0, 4, 4);
    // Changes the depth after the image was made, so the 32-bit image no longer matches the
    // desktop.
    platform::test::SetDesktopBpp(16);
    // The mismatch ends this call without a copy. The image is recreated at 16 bits and its whole
    // area is queued, so the caller draws again before the next call.
    EXPECT_EQ(presenter.Present(), -1);
    EXPECT_EQ(screen->GetBpp(), 16);
    EXPECT_EQ(Rects(presenter.GetDirtyRectList()), (std::vector<RECT>{{0, 0, kWidth, kHeight}}));
    // 248 is 31 x 8, so it fits a 5-bit channel without loss and reads back as 0xF8.
    screen->FillAll(RGB(0, 0, 248));
    EXPECT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(30, 30), 0x0000F8u);
}

TEST_F(PresenterTest, A555ImageMatchesA16BitDesktop)
{
    platform::test::SetDesktopBpp(15);
    CImmediatePresenter presenter;
    ASSERT_EQ(presenter.GetSurface()->GetBpp(), 15);
    presenter.GetSurface()->FillAll(RGB(0, 0, 248));
    EXPECT_EQ(presenter.Present(), 1);  // the 555 desktop itself
    platform::test::SetDesktopBpp(16);
    presenter.GetSurface()->FillAll(RGB(248, 0, 0));
    // The result is 1 and not -1: a 15-bit image is accepted on a 16-bit desktop and is not made
    // again.
    EXPECT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(1, 1), 0xF80000u);
}

TEST_F(PresenterTest, AFailedPaintMakesTheNextPresentAFullRedraw)
{
    CImmediatePresenter presenter;
    CDirtySurface* screen = presenter.GetSurface();
    presenter.GetDirtyRectList()->Clear();
    screen->FillAll(RGB(255, 0, 0));
    ASSERT_EQ(presenter.Present(), 1);
    const RECT part{0, 0, 8, 8};
    // Only a corner is invalid, yet a failed copy of it leads to a redraw of the whole window
    // below.
    InvalidateRect(m_Window, &part, FALSE);
    platform::test::FailBitBlt(0, 1);
    // The message counts as handled even though its copy failed; the failure is remembered as a
    // pending full redraw.
    EXPECT_EQ(presenter.OnMessage(m_Window, WM_PAINT, 0, 0), 1);
    EXPECT_TRUE(presenter.IsFullRedraw());
    EXPECT_EQ(presenter.OnMessage(m_Window, WM_PAINT, 0, 0), 0);  // while pending: not handled
    screen->FillAll(RGB(0, 0, 255));
    // Drops the rectangle FillAll recorded, so the full rectangle found below can only come from
    // the pending redraw.
    presenter.GetDirtyRectList()->Clear();
    EXPECT_EQ(presenter.Present(), -1);  // copies nothing
    EXPECT_EQ(Shown(20, 20), 0xFF0000u);
    EXPECT_EQ(Rects(presenter.GetDirtyRectList()), (std::vector<RECT>{{0, 0, kWidth, kHeight}}));
    EXPECT_EQ(presenter.Present(), 1);
    // Blue appears with no drawing since the fill above, so this recovery keeps the image's
    // pixels, unlike a copy that fails inside Present.
    EXPECT_EQ(Shown(20, 20), 0x0000FFu);
    EXPECT_EQ(presenter.OnMessage(m_Window, WM_MOUSEMOVE, 0, 0), 0);
}

// Adds a temporary data folder holding an 8 x 8 white picture, which the tests load as the cursor.
class PresenterCursorTest : public PresenterTest {
protected:
    void SetUp() override
    {
        PresenterTest::SetUp();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zt-presenter-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        // Set before the picture is saved, so that the bare name "cursor.bmp" leads to this folder
        // both here and in Load.
        platform::SetDataFolder(m_Root);
        CSurface picture;
        ASSERT_TRUE(picture.Create(8, 8, 32, false));
        // White stands out from the black the tests fill the screen with.
        picture.FillAll(RGB(255, 255, 255));
        ASSERT_TRUE(picture.SaveBmp("cursor.bmp"));
    }
    void TearDown() override
    {
        // The window and application go first, then the folder with its files.
        PresenterTest::TearDown();
        std::filesystem::remove_all(m_Root);
    }
    std::string m_Root;
};

TEST_F(PresenterCursorTest, TheCursorIsCopiedButNeverKept)
{
    CImmediatePresenter presenter;
    ASSERT_TRUE(presenter.GetCursor()->Load("cursor.bmp", 1));
    CDirtySurface* screen = presenter.GetSurface();
    presenter.GetDirtyRectList()->Clear();
    screen->FillAll(RGB(0, 0, 0));
    ASSERT_EQ(presenter.Present(), 1);
    POINT at{10, 12};
    // With the window at (100, 50), client (10, 12) becomes screen (110, 62), which is what
    // SetCursorPos expects.
    ClientToScreen(m_Window, &at);
    SetCursorPos(at.x, at.y);
    // Nothing was drawn since the last Present, so a white pixel in the window can only come from
    // the cursor.
    ASSERT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(12, 14), 0xFFFFFFu);         // on the window
    EXPECT_EQ(screen->GetPixel(12, 14), 0u);     // not in the image
    // Its place waits in the list, so that the next frame erases it when it has moved.
    EXPECT_EQ(Rects(presenter.GetDirtyRectList()), (std::vector<RECT>{{10, 12, 18, 20}}));
    POINT away{40, 30};
    ClientToScreen(m_Window, &away);
    SetCursorPos(away.x, away.y);
    // The waiting rectangle brings black back at the old place, and the cursor now covers 40 to 48
    // by 30 to 38.
    ASSERT_EQ(presenter.Present(), 1);
    EXPECT_EQ(Shown(12, 14), 0u);
    EXPECT_EQ(Shown(42, 32), 0xFFFFFFu);
}

TEST_F(PresenterCursorTest, InFullScreenThePositionIsNotConverted)
{
    // Set before the presenter is constructed, so it sees full screen from the start.
    m_App.m_WindowObject.m_FullScreen = true;
    CImmediatePresenter presenter;
    ASSERT_TRUE(presenter.GetCursor()->Load("cursor.bmp", 1));
    presenter.GetDirtyRectList()->Clear();
    presenter.GetSurface()->FillAll(RGB(0, 0, 0));
    ASSERT_EQ(presenter.Present(), 1);
    POINT at{10, 12};
    ClientToScreen(m_Window, &at);  // (110, 62) on the screen: beyond the 64 x 48 image
    SetCursorPos(at.x, at.y);
    ASSERT_EQ(presenter.Present(), 1);
    // Converting the position would have put the cursor at (10, 12) and made this pixel white.
    EXPECT_EQ(Shown(12, 14), 0u);
}

TEST_F(PresenterCursorTest, PaintPresenterShowsTheCursorAtAMouseMoveAndLetsTheMessageGoOn)
{
    CPaintPresenter presenter;
    ASSERT_TRUE(presenter.GetCursor()->Load("cursor.bmp", 1));
    CDirtySurface* screen = presenter.GetSurface();
    screen->FillAll(RGB(0, 0, 0));
    InvalidateRect(m_Window, nullptr, FALSE);
    // Puts the black image in the window, so that the cursor is the only white there.
    ASSERT_EQ(presenter.OnMessage(m_Window, WM_PAINT, 0, 0), 1);
    ASSERT_EQ(Shown(22, 12), 0u);
    // The cursor's block is copied to the window at the message's client position at once; the
    // image gets its pixels back.
    EXPECT_EQ(presenter.OnMessage(m_Window, WM_MOUSEMOVE, 0, MAKELPARAM(20, 10)), 0);
    EXPECT_EQ(Shown(22, 12), 0xFFFFFFu);
    EXPECT_EQ(Shown(30, 12), 0u);
    EXPECT_EQ(screen->GetPixel(22, 12), 0u);
}

TEST_F(PresenterTest, PaintPresenterCopiesThroughPaintMessages)
{
    CPaintPresenter presenter;
    CDirtySurface* screen = presenter.GetSurface();
    presenter.GetDirtyRectList()->Clear();
    // Without this the update rectangle read below would be the whole window and not just the
    // fill.
    ValidateRect(m_Window, nullptr);  // the new window's first paint
    screen->Fill(RGB(255, 0, 0), 4, 4, 12, 12);
    // This presenter only invalidates the recorded area here; the pixels reach the window with the
    // WM_PAINT below.
    EXPECT_EQ(presenter.Present(), 1);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(m_Window, &update, FALSE));
    EXPECT_TRUE(update == (RECT{4, 4, 12, 12}));
    // The area has passed from the list to the window's update region, so the list is empty before
    // anything is copied.
    EXPECT_EQ(presenter.GetDirtyRectList()->GetCount(), 0);
    EXPECT_EQ(presenter.OnMessage(m_Window, WM_PAINT, 0, 0), 1);
    EXPECT_EQ(Shown(8, 8), 0xFF0000u);
    // A failed copy: the next Present makes the image again, invalidates the window and answers it.
    InvalidateRect(m_Window, nullptr, FALSE);
    platform::test::FailBitBlt(0, 1);
    presenter.OnMessage(m_Window, WM_PAINT, 0, 0);
    // The failure in the paint is reported by the next Present, not by the one before it.
    EXPECT_EQ(presenter.Present(), 0);
    ASSERT_TRUE(GetUpdateRect(m_Window, &update, FALSE));
    EXPECT_TRUE(update == (RECT{0, 0, kWidth, kHeight}));
    EXPECT_EQ(presenter.Present(), 1);
}

}  // namespace
