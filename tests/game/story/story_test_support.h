// The story windows' tests: a game of the test's own (folders, window, main object) with the
// windows' pictures laid out as the tests need them, a frame as the game runs it, and pixel reads.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../game_test_support.h"
#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "graphics/compose/surface_facade.h"
#include "platform/user/test_hooks.h"

namespace story_test {

// 0x00RRGGBB, as pixel reads answer.
constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }

// The surfaces' colour key, in the order fills take it.
constexpr COLORREF kKeyFill = 0x00FF00;

// The panel's buttons: cells of this size, a border of the colour key round each cell.
constexpr int kButtonWidth = 40, kButtonHeight = 30, kKeyBorder = 4;
constexpr int kIconCell = 16;

// The colour of state row `state` of button `index`.
inline DWORD ButtonColour(int index, int state) { return Rgb(40 + 30 * index, 60 + 40 * state, 200); }
inline DWORD IconColour(int cell) { return Rgb(250, 30 * cell, 10); }
inline DWORD CaptionColour(int index) { return Rgb(10, 250, 20 + 30 * index); }
constexpr DWORD kFrameColour = Rgb(30, 90, 40);

class StoryFixture : public game_test::GameFixture {
protected:
    void TearDown() override
    {
        m_Game.reset();
        GameFixture::TearDown();
    }

    static void Save(CSurface& picture, const std::string& name) { ASSERT_TRUE(picture.SaveBmp(name.c_str())); }
    void MakeFolder() { std::filesystem::create_directories(m_Folders.DataHost("obj")); }

    // A column of five state cells, each a coloured face inside a border of the key colour.
    void PutButton(int index)
    {
        MakeFolder();
        CSurface picture;
        ASSERT_TRUE(picture.Create(kButtonWidth, kButtonHeight * 5, 24, false));
        picture.FillAll(kKeyFill);
        for (int state = 0; state < 5; ++state)
            picture.Fill(SwapRedBlue(ButtonColour(index, state)), kKeyBorder, state * kButtonHeight + kKeyBorder,
                         kButtonWidth - kKeyBorder, (state + 1) * kButtonHeight - kKeyBorder);
        Save(picture, "obj\\h_001_00" + std::to_string(index) + ".bmp");
    }
    void PutCaption(int picture)
    {
        MakeFolder();
        CSurface caption;
        ASSERT_TRUE(caption.Create(60, 20, 24, false));
        caption.FillAll(SwapRedBlue(CaptionColour(picture)));
        Save(caption, "obj\\h_002_00" + std::to_string(picture) + ".bmp");
    }
    void PutFrame()
    {
        MakeFolder();
        CSurface frame;
        ASSERT_TRUE(frame.Create(776, 160, 24, false));
        frame.FillAll(SwapRedBlue(kFrameColour));
        Save(frame, "obj\\h_000_000.bmp");
    }
    // Six cells in a row, each a coloured square inside a key-coloured border.
    void PutIcon()
    {
        MakeFolder();
        CSurface icon;
        ASSERT_TRUE(icon.Create(kIconCell * 6, kIconCell, 24, false));
        icon.FillAll(kKeyFill);
        for (int cell = 0; cell < 6; ++cell)
            icon.Fill(SwapRedBlue(IconColour(cell)), cell * kIconCell + 2, 2, (cell + 1) * kIconCell - 2, kIconCell - 2);
        Save(icon, "obj\\h_005_000.bmp");
    }
    void PutPanelPictures()
    {
        PutFrame();
        for (int i = 0; i < 7; ++i)
            PutButton(i);
        for (int i = 0; i < 6; ++i)
            PutCaption(i);
    }

    CGameMain& Game()
    {
        if (!m_Game)
            m_Game = std::make_unique<CGameMain>();
        return *m_Game;
    }
    CGameModeScene* Mode() { return Game().GetGameModeScene(); }

    // One frame: the messages, the input, the drawable's update and its drawing.
    void Frame(IDrawable& drawable)
    {
        testing_support::PumpMessages();
        Game().GetKeyboard()->Update();
        Game().GetMouse()->Update();
        drawable.Update();
        DrawOnly(drawable);
    }
    void DrawOnly(IDrawable& drawable)
    {
        if (!m_Screen.IsCreated()) {
            EXPECT_TRUE(m_Screen.Create(800, 600, 0, false));
        }
        m_Screen.FillAll(0);
        drawable.InvalidateAll();
        drawable.Draw(&m_Screen, 0, 0, 800, 600);
    }
    void Move(int x, int y) { platform::test::InjectPointerMove(Window(), x, y); }
    void Press(int x, int y) { platform::test::InjectButton(Window(), 1, true, x, y); }
    void Release(int x, int y) { platform::test::InjectButton(Window(), 1, false, x, y); }

    DWORD Pixel(int x, int y) { return m_Screen.GetPixel(x, y) & 0xFFFFFF; }
    // The bounding box of the pixels brighter than the threshold on every channel (empty when none).
    RECT BrightBox(int threshold)
    {
        RECT box{800, 600, 0, 0};
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const DWORD p = Pixel(x, y);
                if (static_cast<int>(p >> 16 & 0xFF) > threshold && static_cast<int>(p >> 8 & 0xFF) > threshold &&
                    static_cast<int>(p & 0xFF) > threshold) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        if (box.right == 0)
            box = RECT{0, 0, 0, 0};
        return box;
    }

    std::unique_ptr<CGameMain> m_Game;
    CDirtySurface m_Screen;
};

}  // namespace story_test
