/*
 * Checks a cursor that is painted into a screen surface while the system cursor is hidden. Loading
 * picks up a picture of stacked frames and hides the system cursor; Draw keeps what lies under the
 * frame before painting it, and Restore puts that back, so each Draw of a visible cursor is paired
 * with a Restore on the same surface. Window messages decide which of the two cursors shows. The
 * system's display counter outlives a single test, so the tests compare it with the value read at
 * their start and not with a fixed number.
 */
#include "ui/soft_cursor.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/folders.h"
#include "platform/user/input.h"
#include "platform/user/message.h"

namespace {

// The system cursor's display counter, read without changing it.
int DisplayCount()
{
    // ShowCursor answers the counter after its change. From 0 the first call makes it 1 and the
    // second brings it back to 0 and returns that, so the two calls must stay a pair.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// Gives each test its own data folder with a fresh cursor.bmp, and a 100 x 100 screen of one grey.
class SoftCursorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void SetUp() override
    {
        char pattern[] = "/tmp/zt-cursor-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Root = pattern;
        platform::SetDataFolder(m_Root);
        platform::SetSaveFolder(m_Root + "/save");
        // A 32 x 96 picture of three frames: red, green and blue, with a keyed (green key) corner.
        CSurface picture;
        ASSERT_TRUE(picture.Create(32, 96, 32, false));
        picture.Fill(RGB(255, 0, 0), 0, 0, 32, 32);
        // The green stays at 128 because full green is the key colour; at 255 this whole frame
        // would be transparent.
        picture.Fill(RGB(0, 128, 0), 0, 32, 32, 64);
        picture.Fill(RGB(0, 0, 255), 0, 64, 32, 96);
        picture.Fill(RGB(0, 255, 0), 0, 64, 4, 68);  // the key colour
        ASSERT_TRUE(picture.SaveBmp("cursor.bmp"));
        ASSERT_TRUE(m_Screen.Create(100, 100, 32, false));
        // Equal channels read the same in COLORREF order and in pixel order: 0x090909.
        m_Screen.FillAll(RGB(9, 9, 9));
    }
    void TearDown() override { std::filesystem::remove_all(m_Root); }

    std::string m_Root;
    CSurface m_Screen;
};

TEST_F(SoftCursorTest, FramesAreStackedVertically)
{
    CSoftCursor cursor;
    const int before = DisplayCount();
    ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
    EXPECT_TRUE(cursor.IsLoaded());
    EXPECT_EQ(DisplayCount(), before - 1);  // the system cursor is hidden
    EXPECT_EQ(cursor.GetSize(), (std::pair<int, int>{32, 32}));
    cursor.SetFrame(2);
    cursor.Draw(&m_Screen, 10, 20);
    // The frame starts at (10, 20), so this is its pixel (10, 10), row 64 + 10 = 74 of the
    // picture, which is blue.
    EXPECT_EQ(m_Screen.GetPixel(20, 30), 0x0000FFu);  // rows 64 to 95 of the picture
    EXPECT_EQ(m_Screen.GetPixel(10, 20), 0x090909u);  // the keyed corner leaves the screen
    // Column 42 = 10 + 32 is the first one to the right of the frame.
    EXPECT_EQ(m_Screen.GetPixel(42, 20), 0x090909u);
    cursor.Restore(&m_Screen);
    EXPECT_EQ(m_Screen.GetPixel(20, 30), 0x090909u);
    cursor.Restore(&m_Screen);  // nothing saved any more: nothing happens
    cursor.Release();
    EXPECT_EQ(DisplayCount(), before);
}

TEST_F(SoftCursorTest, ACursorOverTheScreensEdgesIsDrawnInPartAndPutBackExactly)
{
    CSoftCursor cursor;
    ASSERT_TRUE(cursor.Load("cursor.bmp", 3));  // frame 0: 32 x 32 red
    // Each pixel gets its own value, x in the low byte and y in the next, so a save put back one
    // pixel off would show. Red stays 0, so no background pixel can pass for the red frame.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) m_Screen.SetPixel(x, y, static_cast<DWORD>(x * 2 + y * 512 + 1));
    CSurface before;
    ASSERT_TRUE(before.Create(100, 100, 32, false));
    before.Blt(&m_Screen, 0, 0, 256);
    // In order: 22 x 27 pixels of the frame remain at the top left, 20 x 15 at the bottom right,
    // the single column 0, the single pixel (99, 0), and then two places just off the screen where
    // nothing may change.
    const POINT places[] = {{-10, -5}, {80, 85}, {-31, 50}, {99, -31}, {-32, -32}, {100, 100}};
    for (const POINT& at : places) {
        cursor.Draw(&m_Screen, at.x, at.y);
        // The part of the frame on the screen is drawn, nothing else.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool under = x >= at.x && x < at.x + 32 && y >= at.y && y < at.y + 32;
                ASSERT_EQ(m_Screen.GetPixel(x, y), under ? 0xFF0000u : before.GetPixel(x, y)) << at.x << "," << at.y;
            }
        // Putting the screen back before the next place keeps the comparison with the untouched
        // copy valid for every place.
        cursor.Restore(&m_Screen);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) ASSERT_EQ(m_Screen.GetPixel(x, y), before.GetPixel(x, y)) << at.x << "," << at.y;
    }
}

TEST_F(SoftCursorTest, HiddenCursorOnlyRemembersThePosition)
{
    CSoftCursor cursor;
    ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
    cursor.Hide();
    EXPECT_EQ(cursor.GetSize(), (std::pair<int, int>{0, 0}));
    cursor.Draw(&m_Screen, 10, 10);
    EXPECT_EQ(m_Screen.GetPixel(20, 20), 0x090909u);
    cursor.SetFrame(0);
    // The screen changes after the hidden Draw. Had that Draw saved anything, Restore would bring
    // the old 0x090909 back over the new colour.
    m_Screen.Fill(RGB(1, 2, 3), 0, 0, 100, 100);
    cursor.Restore(&m_Screen);  // no save was taken
    EXPECT_EQ(m_Screen.GetPixel(20, 20), 0x010203u);
}

TEST_F(SoftCursorTest, ZeroFramesReleaseTheEarlierPicture)
{
    CSoftCursor cursor;
    const int before = DisplayCount();
    ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
    // The load fails, yet it still lets go of the picture from the load before and gives the
    // display counter its step back.
    EXPECT_FALSE(cursor.Load("cursor.bmp", 0));
    EXPECT_FALSE(cursor.IsLoaded());
    EXPECT_EQ(DisplayCount(), before);
    EXPECT_FALSE(cursor.Load("missing.bmp", 1));
    EXPECT_EQ(DisplayCount(), before);
    EXPECT_TRUE(cursor.IsSystemCursorShown());
}

TEST_F(SoftCursorTest, SystemCursorFollowsTheWindowMessages)
{
    CSoftCursor cursor;
    const int before = DisplayCount();
    // A wParam of 0 means deactivated. Without a picture this is not remembered: the Load below
    // still hides the system cursor.
    EXPECT_EQ(cursor.OnMessage(nullptr, WM_ACTIVATE, 0, 0), 0);  // no picture: nothing changes
    EXPECT_TRUE(cursor.IsSystemCursorShown());
    ASSERT_TRUE(cursor.Load("cursor.bmp", 1));
    EXPECT_FALSE(cursor.IsSystemCursorShown());
    // The mouse is over the window's frame, outside the client area, where the system cursor takes
    // over until the next WM_MOUSEMOVE.
    cursor.OnMessage(nullptr, WM_NCMOUSEMOVE, 0, 0);
    EXPECT_TRUE(cursor.IsSystemCursorShown());
    EXPECT_EQ(cursor.GetSize(), (std::pair<int, int>{0, 0}));  // nothing drawn over the frame
    cursor.OnMessage(nullptr, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(cursor.IsSystemCursorShown());
    cursor.OnMessage(nullptr, WM_ACTIVATE, 0, 0);  // deactivated
    EXPECT_TRUE(cursor.IsSystemCursorShown());
    cursor.OnMessage(nullptr, WM_MOUSEMOVE, 0, 0);  // inactive: stays shown
    EXPECT_TRUE(cursor.IsSystemCursorShown());
    cursor.OnMessage(nullptr, WM_ACTIVATE, 1, 0);
    EXPECT_FALSE(cursor.IsSystemCursorShown());
    // ShowCursor counts, so hiding twice would need showing twice. Here three hides (load, mouse
    // move, activation) and two shows leave exactly one step down.
    EXPECT_EQ(DisplayCount(), before - 1);  // never more than one step
}

TEST_F(SoftCursorTest, DestructionShowsTheSystemCursor)
{
    const int before = DisplayCount();
    {
        // No Release is called: leaving the scope has to give the counter its step back, or the
        // system cursor would stay hidden after the object is gone.
        CSoftCursor cursor;
        ASSERT_TRUE(cursor.Load("cursor.bmp", 3));
        EXPECT_EQ(DisplayCount(), before - 1);
    }
    EXPECT_EQ(DisplayCount(), before);
}

}  // namespace
