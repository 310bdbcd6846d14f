// A game of the test's own for the settings screen: scratch data and save folders, a main window
// whose display changer the test may replace with one that offers and refuses chosen depths, an
// application that records a forced close, the game main object built on the test thread,
// pictures of known colours under every name the screen loads, and the game's frame driven one
// pass at a time with injected input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../game_test_support.h"
#include "../recording_app.h"
#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/extras/config/config_pages.h"
#include "game/extras/config/config_scene.h"
#include "game/game_main.h"
#include "game/game_scene_factory.h"
#include "game/game_scene_type.h"
#include "graphics/compose/surface_facade.h"
#include "platform/kernel/folders.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "runtime/app_instance.h"
#include "runtime/app_manager.h"
#include "runtime/main_window.h"

namespace config_test {

using game_test::PumpMessages;
using game_test::RecordingApp;

// A display that offers the depths it is told to, and refuses to switch to some it offers.
struct ChosenDisplay : IChangeDisplay {
    bool ChangeDisplay(int, int, int bitsPerPixel) override
    {
        changed = true;  // as the real changers do before they try
        ++changes;
        return refused.count(bitsPerPixel) == 0 && offered.count(bitsPerPixel) != 0;
    }
    bool Test(int, int, int bitsPerPixel) override { return bitsPerPixel == 0 || offered.count(bitsPerPixel) != 0; }
    bool Reset() override
    {
        changed = false;
        return true;
    }
    bool IsChanged() override { return changed; }
    int GetKind() override { return 1; }

    std::set<int> offered{16, 24, 32};
    std::set<int> refused;
    bool changed = false;
    int changes = 0;
};

class ConfigWindow : public CMainWindow {
public:
    static constexpr int kChosenDisplay = 7;
    void _CreateDisplayChanger(int kind) override
    {
        if (kind != kChosenDisplay) return CMainWindow::_CreateDisplayChanger(kind);
        _DestroyDisplayChanger();
        m_Chosen = new ChosenDisplay;
        m_ChangeDisplay = m_Chosen;
    }
    ChosenDisplay* m_Chosen = nullptr;
};

constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }

// Cell sizes of the test pictures.
inline constexpr int kTabWidth = 100, kTabHeight = 40;
inline constexpr int kButtonWidth = 48, kButtonHeight = 30;
inline constexpr int kArrowSize = 16;
inline constexpr int kSegmentWidth = 8, kSegmentHeight = 16;
inline constexpr DWORD kSegmentColour = Rgb(240, 200, 40);
inline constexpr DWORD kBackdropColour = Rgb(200, 100, 60);
// The five cells of every button picture: normal, hover, pressed, pressed-hover, disabled.
inline DWORD CellColour(int picture, int state) { return Rgb(30 + 7 * (picture % 30), 40 * state + 20, 90); }

struct PageBackground {
    const char* name;
    int width, height;
    DWORD colour;
};
inline const PageBackground kPageBackgrounds[6] = {
    {"obj\\i_001_000.bmp", 290, 200, Rgb(10, 60, 120)},  {"obj\\i_001_001.bmp", 290, 280, Rgb(10, 80, 120)},
    {"obj\\i_001_002.bmp", 462, 280, Rgb(10, 100, 120)}, {"obj\\i_001_003.bmp", 366, 230, Rgb(10, 120, 120)},
    {"obj\\i_001_004.bmp", 366, 320, Rgb(10, 140, 120)}, {"obj\\i_001_005.bmp", 208, 200, Rgb(10, 160, 120)},
};

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_Folders.Root() + "/data/obj");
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
    }

    HWND Window() { return m_Window.GetHWnd(); }
    std::string Host(const std::string& path) const { return m_Folders.DataHost(path); }
    void Put(const std::string& path, const std::string& bytes) const { m_Folders.PutData(path, bytes); }
    void Remove(const std::string& path) const { std::filesystem::remove(Host(path)); }

    // A picture of columns x rows cells, cell (c, r) of the colour colours(c, r).
    template <class Colours>
    void Cells(const std::string& name, int columns, int rows, int width, int height, Colours colours) const
    {
        CSurface picture;
        ASSERT_TRUE(picture.Create(width * columns, height * rows, 24, false));
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const DWORD v = colours(c, r);
                picture.Fill(RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF), c * width, r * height, (c + 1) * width, (r + 1) * height);
            }
        }
        ASSERT_TRUE(picture.SaveBmp(name.c_str()));
    }
    void Button(const char* name, int picture, int width = kButtonWidth, int height = kButtonHeight) const
    {
        Cells(name, 1, 5, width, height, [&](int, int r) { return CellColour(picture, r); });
    }
    // Every picture the settings screen loads, and the title backdrop.
    void PutPictures() const
    {
        Cells("obj\\c_000_000.bmp", 3, 1, 800, 600, [](int, int) { return kBackdropColour; });
        char name[32];
        for (int i = 0; i < 7; ++i) {
            snprintf(name, sizeof name, "obj\\i_000_%03d.bmp", i);
            Button(name, i, kTabWidth, kTabHeight);
        }
        for (const PageBackground& b : kPageBackgrounds) Cells(b.name, 1, 1, b.width, b.height, [&](int, int) { return b.colour; });
        const char* buttons[] = {"obj\\i_002_000.bmp", "obj\\i_002_001.bmp", "obj\\i_002_002.bmp", "obj\\i_003_000.bmp",
                                 "obj\\i_003_001.bmp", "obj\\i_003_002.bmp", "obj\\i_003_003.bmp", "obj\\i_003_004.bmp",
                                 "obj\\i_005_000.bmp", "obj\\i_005_001.bmp", "obj\\i_005_002.bmp", "obj\\i_005_003.bmp",
                                 "obj\\i_005_004.bmp", "obj\\i_006_000.bmp", "obj\\i_006_001.bmp", "obj\\i_006_002.bmp",
                                 "obj\\i_006_003.bmp", "obj\\i_006_004.bmp", "obj\\i_006_005.bmp", "obj\\i_006_006.bmp",
                                 "obj\\i_007_000.bmp", "obj\\i_007_001.bmp", "obj\\i_009_000.bmp"};
        int n = 10;
        for (const char* b : buttons) Button(b, n++);
        Button("obj\\i_004_002.bmp", n++, kArrowSize, kArrowSize);
        Button("obj\\i_004_003.bmp", n++, kArrowSize, kArrowSize);
        Cells("obj\\i_004_001.bmp", 1, 1, kSegmentWidth, kSegmentHeight, [](int, int) { return kSegmentColour; });
        Cells("obj\\i_010_000.bmp", 2, 5, kButtonWidth, kButtonHeight, [](int c, int r) { return Rgb(250 - 100 * c, 40 * r, 200); });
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
    CConfigScene* Config() { return dynamic_cast<CConfigScene*>(Manager()->GetCurrentScene()); }
    template <class Page>
    Page* ConfigPage(int kind)
    {
        return Config() != nullptr ? dynamic_cast<Page*>(Config()->GetPage(kind)) : nullptr;
    }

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
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame();
    }
    DWORD Screen(int x, int y) { return Game().GetPresenter()->GetSurface()->GetPixel(x, y); }

    void Move(int x, int y) { platform::test::InjectPointerMove(Window(), x, y); }
    void ClickAt(int x, int y, int button = 1)
    {
        platform::test::InjectButton(Window(), button, true, x, y);
        platform::test::InjectButton(Window(), button, false, x, y);
    }
    void KeyFrame(int key)
    {
        platform::test::InjectKey(Window(), key, true);
        Frame();
        platform::test::InjectKey(Window(), key, false);
        Frame();
    }
    static POINT Centre(CButton* button)
    {
        const POINT at = button->GetPosition();
        const SIZE size = button->GetSize();
        return POINT{at.x + size.cx / 2, at.y + size.cy / 2};
    }
    // Points at the button, clicks it in the next frame, then lets a click button spring back.
    void Press(CButton* button, int after = 8)
    {
        ASSERT_NE(button, nullptr);
        const POINT c = Centre(button);
        Move(c.x, c.y);
        Frame();
        ClickAt(c.x, c.y);
        Frame();
        Move(2, 590);  // away from every control
        Frames(after);
    }

    // Opens the settings screen over the given scene number's screen (or over nothing) and waits
    // until its tabs have slid in.
    void OpenScreen(int number)
    {
        Manager()->RequestPushKeep(number);
        // The tabs wait for a fade still running (that of a screen just left), then slide in.
        for (int i = 0; i < 200 && (Config() == nullptr || !Config()->IsStarted() || Config()->GetSlideState() != 0); ++i)
            Frame();
        ASSERT_NE(Config(), nullptr);
        ASSERT_EQ(Config()->GetSlideState(), CConfigScene::SLIDE_IDLE);
    }
    // Opens a page through its tab and waits until it is fully open.
    template <class Page>
    Page* OpenPage(int kind)
    {
        Press(Config()->GetTab(kind), kPageFrames);
        Page* page = ConfigPage<Page>(kind);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            EXPECT_EQ(page->GetState(), CConfigPage::STATE_OPEN);
        }
        return page;
    }

    static constexpr int kPageFrames = 20;

    // The scratch data and save folders, made before and removed after everything else.
    game_test::GameFolders m_Folders;
    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
    ConfigWindow m_Window;
    RecordingApp m_App{&m_Window};
    std::unique_ptr<CGameMain> m_Game;
};

}  // namespace config_test
