// A game of the test's own for the title-side screens: scratch data, save and temporary folders, a
// main window with an application that records a forced close, the game main object built on the
// test thread, pictures of known colours under the names the screens load, and the frame of the
// game's main loop driven one pass at a time with injected input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../game_test_support.h"
#include "../recording_app.h"
#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/game_main.h"
#include "game/game_scene_factory.h"
#include "graphics/compose/surface_facade.h"
#include "platform/kernel/folders.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "runtime/app_instance.h"
#include "runtime/app_manager.h"
#include "runtime/main_window.h"

namespace title_test {

using game_test::PumpMessages;
using game_test::RecordingApp;

// 0x00RRGGBB of a picture of one colour.
constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }

inline constexpr DWORD kFirstLogo = Rgb(200, 40, 40);
inline constexpr DWORD kSecondLogo = Rgb(40, 200, 40);
inline constexpr DWORD kBackdropFrame[3] = {Rgb(30, 30, 160), Rgb(30, 160, 30), Rgb(160, 30, 30)};
inline constexpr DWORD kTitleLogo = Rgb(250, 250, 0);       // obj\c_001_000.bmp
inline constexpr DWORD kPartLogo = Rgb(0, 250, 250);        // obj\c_003_000.bmp
inline constexpr DWORD kFullLogo = Rgb(250, 0, 250);        // obj\c_003_001.bmp
inline constexpr DWORD kTitleStrip = Rgb(250, 128, 0);      // obj\c_001_001.bmp
inline constexpr DWORD kNoCfgStrip = Rgb(0, 128, 250);      // obj\c_003_002.bmp
inline constexpr DWORD kAnimeStrip = Rgb(128, 250, 0);      // obj\c_003_003.bmp
inline constexpr DWORD kPrompt = Rgb(255, 255, 255);
inline constexpr int kCellWidth = 160, kCellHeight = 44;
// The normal cell of button picture n (obj\c_002_00n.bmp, 10 for obj\c_003_004.bmp).
inline DWORD ButtonColour(int n) { return Rgb(20 + 20 * n, 60, 60); }
inline DWORD HoverColour(int n) { return Rgb(20 + 20 * n, 200, 200); }

class TitleSideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Folders.Root() + "/tmp");
        m_OldTmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        m_HadTmp = getenv("TMPDIR") != nullptr;
        setenv("TMPDIR", (m_Folders.Root() + "/tmp").c_str(), 1);
        ResetContentTests();

        CWindowParams params;
        params.m_Style |= WS_MAXIMIZEBOX;
        ASSERT_TRUE(m_Window.Create(params));
        CAppManager::SetApp(&m_App);
        PumpMessages();
    }
    void TearDown() override
    {
        m_Game.reset();
        CAppManager::RemoveApp(&m_App);
        m_Window.Destroy();
        if (m_HadTmp) {
            setenv("TMPDIR", m_OldTmp.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

    HWND Window() { return m_Window.GetHWnd(); }
    std::string Host(const std::string& path) const { return m_Folders.DataHost(path); }
    void Put(const std::string& path, const std::string& bytes) const { m_Folders.PutData(path, bytes); }
    void Remove(const std::string& path) const { std::filesystem::remove(Host(path)); }

    // A picture of rows of colours (one colour a band of rowHeight lines), saved as a 24-bit BMP.
    void Picture(const std::string& name, int width, const std::vector<DWORD>& rows, int rowHeight) const
    {
        std::filesystem::create_directories(std::filesystem::path(Host(name)).parent_path());
        CSurface picture;
        ASSERT_TRUE(picture.Create(width, rowHeight * static_cast<int>(rows.size()), 24, false));
        for (size_t i = 0; i < rows.size(); ++i) {
            const DWORD c = rows[i];
            picture.Fill(RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF), 0, static_cast<int>(i) * rowHeight, width,
                         static_cast<int>(i + 1) * rowHeight);
        }
        ASSERT_TRUE(picture.SaveBmp(name.c_str()));
    }
    // Every picture of the boot road, the title and the menu.
    void PutPictures() const
    {
        Picture("obj\\a_000_000.bmp", 800, {kFirstLogo}, 600);
        Picture("obj\\b_000_000.bmp", 800, {kSecondLogo}, 600);
        {
            CSurface frames;
            ASSERT_TRUE(frames.Create(2400, 600, 24, false));
            for (int f = 0; f < 3; ++f) {
                const DWORD c = kBackdropFrame[f];
                frames.Fill(RGB(c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF), 800 * f, 0, 800 * (f + 1), 600);
            }
            std::filesystem::create_directories(Host("obj"));
            ASSERT_TRUE(frames.SaveBmp("obj\\c_000_000.bmp"));
        }
        Picture("obj\\c_001_000.bmp", 300, {kTitleLogo}, 120);
        Picture("obj\\c_003_000.bmp", 300, {kPartLogo}, 120);
        Picture("obj\\c_003_001.bmp", 300, {kFullLogo}, 120);
        Picture("obj\\c_001_001.bmp", 800, {kTitleStrip}, 32);
        Picture("obj\\c_003_002.bmp", 800, {kNoCfgStrip}, 32);
        Picture("obj\\c_003_003.bmp", 800, {kAnimeStrip}, 32);
        Picture("obj\\c_001_002.bmp", 256, {kPrompt}, 40);
        for (int n = 0; n <= 10; ++n) {
            char name[32];
            snprintf(name, sizeof name, n < 10 ? "obj\\c_002_%03d.bmp" : "obj\\c_003_004.bmp", n);
            Picture(name, kCellWidth, {ButtonColour(n), HoverColour(n), Rgb(255, 0, 0), Rgb(90, 90, 90), Rgb(0, 0, 255)},
                    kCellHeight);
        }
        CSurface ramp;
        ASSERT_TRUE(ramp.Create(256, 16, 24, false));
        for (int x = 0; x < 256; ++x) ramp.Fill(RGB(x, x, x), x, 0, x + 1, 16);
        std::filesystem::create_directories(Host("effect"));
        ASSERT_TRUE(ramp.SaveBmp("effect\\effect03.bmp"));
    }

    // The game main object with its scene factory, as its loop sets them up before the first pass.
    CGameMain& Game()
    {
        if (m_Game == nullptr) {
            m_Game = std::make_unique<CGameMain>();
            m_Game->GetSceneManager()->SetFactory(new CGameSceneFactory(m_Game.get()));
            if (CSurface* target = m_Game->GetScreenTransition()->GetDrawTarget()) target->FillAll(0);
        }
        return *m_Game;
    }
    CSceneManager* Manager() { return Game().GetSceneManager(); }
    int Current() { return Manager()->GetCurrentType(); }
    template <class T>
    T* Scene()
    {
        return dynamic_cast<T*>(Manager()->GetCurrentScene());
    }

    // One pass of the game's frame loop.
    void Frame()
    {
        CGameMain& game = Game();
        PumpMessages();
        game.GetKeyboard()->Update();
        game.GetMouse()->Update();
        game.GetSceneManager()->Update();
        game.GetScreenTransition()->Step();
        game.GetSceneManager()->Draw();
        game.GetScreenTransition()->Draw();
        game.Present();
        ++m_Frames;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Frames until the current scene is the number; the frames run, or -1 after the limit.
    int FramesUntil(int number, int limit = 2000)
    {
        for (int i = 1; i <= limit; ++i) {
            Frame();
            if (Current() == number) return i;
        }
        return -1;
    }
    // The screen image's pixel (0x00RRGGBB).
    DWORD Screen(int x, int y) { return Game().GetPresenter()->GetSurface()->GetPixel(x, y); }

    // Input for the next frame.
    void Move(int x, int y) { platform::test::InjectPointerMove(Window(), x, y); }
    void Click(int button = 1, int x = 400, int y = 300)
    {
        platform::test::InjectButton(Window(), button, true, x, y);
        platform::test::InjectButton(Window(), button, false, x, y);
    }
    // A key pressed in one frame (which this runs) and let go in the next.
    void KeyFrame(int key)
    {
        platform::test::InjectKey(Window(), key, true);
        Frame();
        platform::test::InjectKey(Window(), key, false);
    }

    // The scratch data and save folders, made before and removed after everything else.
    game_test::GameFolders m_Folders;
    std::string m_OldTmp;
    bool m_HadTmp = false;
    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
    CMainWindow m_Window;
    RecordingApp m_App{&m_Window};
    std::unique_ptr<CGameMain> m_Game;
    int m_Frames = 0;
};

}  // namespace title_test
