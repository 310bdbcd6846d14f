// What the SDL window shows of the framebuffer: the touched rectangles copied as they are, and in
// full screen the picture scaled by nearest neighbour with one mapping for the whole picture, with
// black bars where its shape leaves them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/kernel/cpu.h"
#include "platform/user/display.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEXA c{};
        c.cbSize = sizeof c;
        c.lpfnWndProc = &DefWindowProcA;
        c.lpszClassName = "PresentTest";
        RegisterClassExA(&c);
    }
    void TearDown() override
    {
        if (m_Window != nullptr) DestroyWindow(m_Window);
        ChangeDisplaySettingsA(nullptr, 0);
        platform::ClearTestCpuFlags();
    }

    HWND Make(int width, int height)
    {
        m_Window = CreateWindowExA(0, "PresentTest", "present", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                   nullptr, nullptr);
        Pump();
        return m_Window;
    }

    // Fills the framebuffer's rectangle with random colours (the fourth byte too, which is never shown).
    void Scribble(const RECT& r)
    {
        platform::ScopedWindowFramebuffer fb(m_Window);
        ASSERT_TRUE(fb.IsLocked());
        const platform::WindowFramebuffer& f = fb.Get();
        for (int y = std::max<int>(0, r.top); y < std::min<int>(f.height, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(f.width, r.right); ++x)
                f.pixels[static_cast<size_t>(y) * f.width + x] = static_cast<std::uint32_t>(m_Rng());
    }

    std::vector<std::uint32_t> Framebuffer(int* width, int* height)
    {
        platform::ScopedWindowFramebuffer fb(m_Window);
        const platform::WindowFramebuffer& f = fb.Get();
        *width = f.width, *height = f.height;
        return std::vector<std::uint32_t>(f.pixels, f.pixels + static_cast<size_t>(f.width) * f.height);
    }

    // Every pixel of the window against the framebuffer: through the letterbox and the one
    // nearest-neighbour mapping in full screen, as it is otherwise.
    void ExpectShown(bool fullScreen)
    {
        int fw = 0, fh = 0, sw = 0, sh = 0;
        const std::vector<std::uint32_t> fb = Framebuffer(&fw, &fh);
        std::vector<std::uint32_t> shown;
        ASSERT_TRUE(platform::test::ReadShownPixels(m_Window, &shown, &sw, &sh));
        int bx = 0, by = 0, bw = fw, bh = fh;
        if (fullScreen) {
            if (static_cast<long long>(sw) * fh > static_cast<long long>(sh) * fw) {
                bh = sh, bw = static_cast<int>(static_cast<long long>(sh) * fw / fh);
            } else {
                bw = sw, bh = static_cast<int>(static_cast<long long>(sw) * fh / fw);
            }
            bx = (sw - bw) / 2, by = (sh - bh) / 2;
        }
        int wrong = 0;
        for (int y = 0; y < std::min(sh, fullScreen ? sh : fh); ++y) {
            for (int x = 0; x < std::min(sw, fullScreen ? sw : fw); ++x) {
                std::uint32_t want = 0;  // a bar
                if (x >= bx && x < bx + bw && y >= by && y < by + bh) {
                    const int fx = std::min(fw - 1, static_cast<int>(static_cast<long long>(x - bx) * fw / bw));
                    const int fy = std::min(fh - 1, static_cast<int>(static_cast<long long>(y - by) * fh / bh));
                    want = fb[static_cast<size_t>(fy) * fw + fx] & 0xFFFFFF;
                }
                const std::uint32_t got = shown[static_cast<size_t>(y) * sw + x] & 0xFFFFFF;
                if (got != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " not " << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    HWND m_Window = nullptr;
    std::mt19937 m_Rng{321};
};

bool SetMode(int width, int height)
{
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmBitsPerPel = 16;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// The rectangles presented, one after another, at odd places and sizes; what was never changed
// stays as it was shown.
const RECT kRects[] = {{0, 0, 1, 1}, {3, 5, 40, 6}, {101, 77, 133, 130}, {799, 0, 800, 600}, {0, 599, 800, 600}, {250, 250, 251, 400}};

TEST_F(PresentTest, WindowedTheTouchedRectanglesAreShownAsTheyAre)
{
    ASSERT_NE(Make(800, 600), nullptr);
    ASSERT_FALSE(platform::IsWindowFullScreen(m_Window));
    Scribble(RECT{0, 0, 800, 600});
    ASSERT_TRUE(platform::PresentWindow(m_Window));
    ExpectShown(false);
    for (const RECT& r : kRects) {
        Scribble(r);
        ASSERT_TRUE(platform::PresentWindowRect(m_Window, r));
        ExpectShown(false);
    }
}

// Shown unscaled, the framebuffer lives in the window's surface; SDL makes a new surface after every
// size change, also one that ends at the old size, and the picture moves with it.
TEST_F(PresentTest, WindowedSizeChangesKeepThePicture)
{
    ASSERT_NE(Make(320, 240), nullptr);
    Scribble(RECT{0, 0, 320, 240});
    ASSERT_TRUE(platform::PresentWindow(m_Window));
    ExpectShown(false);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> first = Framebuffer(&w, &h);
    // Away and back before anything is presented: the same size, a new surface.
    ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER));
    Pump();
    EXPECT_EQ(Framebuffer(&w, &h), first);
    ExpectShown(false);
    // Smaller, then larger again: what still fitted stays, the rest comes back black.
    ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER));
    Pump();
    ExpectShown(false);
    ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER));
    Pump();
    const std::vector<std::uint32_t> last = Framebuffer(&w, &h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t want = (x < 300 && y < 200) ? first[static_cast<size_t>(y) * w + x] : 0;
            wrong += last[static_cast<size_t>(y) * w + x] != want;
        }
    EXPECT_EQ(wrong, 0);
    ExpectShown(false);
    // Drawing after the moves lands where it is shown.
    Scribble(RECT{10, 10, 60, 50});
    ASSERT_TRUE(platform::PresentWindowRect(m_Window, RECT{10, 10, 60, 50}));
    ExpectShown(false);
}

// Rectangles presented together are copied each by itself: what changed between them and was
// never presented is not shown yet.
TEST_F(PresentTest, RectanglesPresentedTogetherAreCopiedApart)
{
    for (bool full : {false, true}) {
        if (full) {
            ASSERT_TRUE(SetMode(800, 600));
        }
        ASSERT_NE(Make(800, 600), nullptr);
        ASSERT_EQ(platform::IsWindowFullScreen(m_Window), full);
        Scribble(RECT{0, 0, 800, 600});
        ASSERT_TRUE(platform::PresentWindow(m_Window));
        int sw = 0, sh = 0;
        std::vector<std::uint32_t> before;
        ASSERT_TRUE(platform::test::ReadShownPixels(m_Window, &before, &sw, &sh));
        const RECT corners[] = {{0, 0, 50, 40}, {733, 561, 800, 600}};
        Scribble(RECT{0, 0, 800, 600});
        ASSERT_TRUE(platform::PresentWindowRects(m_Window, corners, 2));
        std::vector<std::uint32_t> after;
        ASSERT_TRUE(platform::test::ReadShownPixels(m_Window, &after, &sw, &sh));
        // The middle of the window shows the first picture still; the corners the second.
        const size_t middle = static_cast<size_t>(sh / 2) * sw + sw / 2;
        EXPECT_EQ(after[middle], before[middle]);
        EXPECT_NE(after[0], before[0]);
        EXPECT_NE(after.back(), before.back());
        // Presenting the whole picture brings the rest.
        ASSERT_TRUE(platform::PresentWindow(m_Window));
        ExpectShown(full);
        DestroyWindow(m_Window);
        m_Window = nullptr;
    }
}

// On the plain path and on the processor's own.
TEST_F(PresentTest, InFullScreenThePictureIsScaledWithOneMapping)
{
    ASSERT_TRUE(SetMode(800, 600));
    ASSERT_NE(Make(800, 600), nullptr);
    ASSERT_TRUE(platform::IsWindowFullScreen(m_Window));
    for (bool plain : {true, false}) {
        if (plain) platform::SetTestCpuFlags(0);
        Scribble(RECT{0, 0, 800, 600});
        ASSERT_TRUE(platform::PresentWindow(m_Window));
        ExpectShown(true);
        for (const RECT& r : kRects) {
            Scribble(r);
            ASSERT_TRUE(platform::PresentWindowRect(m_Window, r));
            ExpectShown(true);
        }
        platform::ClearTestCpuFlags();
    }
}

// A picture wider than the desktop's shape: bars above and below, black over what the window
// showed there before it was widened.
TEST_F(PresentTest, InFullScreenBarsAreBlack)
{
    ASSERT_TRUE(SetMode(800, 600));
    ASSERT_NE(Make(800, 600), nullptr);
    ASSERT_TRUE(platform::IsWindowFullScreen(m_Window));
    Scribble(RECT{0, 0, 800, 600});
    ASSERT_TRUE(platform::PresentWindow(m_Window));
    ExpectShown(true);
    ASSERT_TRUE(SetWindowPos(m_Window, nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER));
    Pump();
    ASSERT_TRUE(platform::IsWindowFullScreen(m_Window));
    Scribble(RECT{0, 0, 900, 600});
    ASSERT_TRUE(platform::PresentWindow(m_Window));
    ExpectShown(true);
    for (const RECT& r : kRects) {
        Scribble(r);
        ASSERT_TRUE(platform::PresentWindowRect(m_Window, r));
        ExpectShown(true);
    }
    // Back to the window: the whole picture again, unscaled.
    ChangeDisplaySettingsA(nullptr, 0);
    Pump();
    ASSERT_FALSE(platform::IsWindowFullScreen(m_Window));
    ExpectShown(false);
}

}  // namespace
