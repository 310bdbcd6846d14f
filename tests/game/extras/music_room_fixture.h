// A game of the test's own for the music room: scratch data and save folders, a main window whose
// application has a timer thread on an injected clock (the music's fades run on it), the sound
// device in pull mode (its cursors move only as the test renders the mix), the game main object
// built on the test thread with its scene factory, pictures of known colours under the names the
// room loads, and the frame of the game's main loop driven one pass at a time with injected input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../game_test_support.h"
#include "../recording_app.h"
#include "adv/scene_manager.h"
#include "game/content_tests.h"
#include "game/extras/sound_view/sound_view_scene.h"
#include "game/game_main.h"
#include "game/game_scene_factory.h"
#include "game/game_scene_type.h"
#include "graphics/compose/surface_facade.h"
#include "media/direct_sound.h"
#include "platform/dsound/dsound.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/time.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "runtime/app_instance.h"
#include "runtime/app_manager.h"
#include "runtime/main_window.h"
#include "runtime/timer_thread.h"
#include "tests/support/wait_until.h"

namespace music_test {

using game_test::PumpMessages;

inline std::atomic<DWORD> g_Now{500000};
inline DWORD TestClock() { return g_Now.load(); }

class TimerApp : public IApp {
public:
    TimerApp(IWindow* window, CTimerThread* timer) : m_Window(window), m_Timer(timer) {}
    void Main() override {}
    bool Run() override { return true; }
    bool PostClose() override { return true; }
    bool ForceClose() override { return true; }
    bool Continue() override
    {
        PumpMessages();
        return true;
    }
    void Stop() override {}
    IWindow* GetWindow() override { return m_Window; }
    HWND GetHWnd() override { return m_Window ? m_Window->GetHWnd() : nullptr; }
    CTimerThread* GetTimerThread() override { return m_Timer; }

private:
    IWindow* m_Window;
    CTimerThread* m_Timer;
};

// 0x00RRGGBB of a picture of one colour.
constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }

inline constexpr DWORD kPanel = Rgb(70, 70, 90);
inline DWORD DigitColour(int d) { return Rgb(30 + 20 * d, 220, 40); }
inline constexpr DWORD kSeparator = Rgb(250, 250, 250);
// The normal cell of control button n, and of track row n.
inline DWORD ControlColour(int n) { return Rgb(200, 20 + 20 * n, 100); }
inline DWORD RowColour(int n) { return Rgb(20 + 10 * n, 90, 200); }
inline constexpr int kControlWidth = 48, kControlHeight = 40;
inline constexpr int kKnobWidth = 16, kKnobHeight = 24;
inline constexpr int kRowWidth = 360, kRowHeight = 22;
inline constexpr int kDigitWidth = 8, kDigitHeight = 14;

class MusicRoomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContentTests();
        platform::SetTestClock(&TestClock);
        platform::SetDirectSoundPullMode(true);
        m_Timer = std::make_unique<CTimerThread>();
        m_App = std::make_unique<TimerApp>(&m_Window, m_Timer.get());

        CWindowParams params;
        params.m_Style |= WS_MAXIMIZEBOX;
        ASSERT_TRUE(m_Window.Create(params));
        CAppManager::SetApp(m_App.get());
        PumpMessages();
        Move(5, 5);
    }
    void TearDown() override
    {
        m_Game.reset();
        CAppManager::RemoveApp(m_App.get());
        m_Window.Destroy();
        m_Timer.reset();
        platform::SetTestClock(nullptr);
    }

    HWND Window() { return m_Window.GetHWnd(); }
    std::string Host(const std::string& path) const { return m_Folders.DataHost(path); }
    void Put(const std::string& path, const std::string& bytes) const { m_Folders.PutData(path, bytes); }
    void Remove(const std::string& path) const { std::filesystem::remove(Host(path)); }

    // A picture of bands of colours (one colour a band of rowHeight lines), saved as a 24-bit BMP.
    void Picture(const std::string& name, int width, const std::vector<DWORD>& rows, int rowHeight) const
    {
        std::filesystem::create_directories(std::filesystem::path(Host(name)).parent_path());
        CSurface picture;
        ASSERT_TRUE(picture.Create(width, rowHeight * static_cast<int>(rows.size()), 24, false));
        for (size_t i = 0; i < rows.size(); ++i) {
            const DWORD c = rows[i];
            picture.Fill(SwapRedBlue(c), 0, static_cast<int>(i) * rowHeight, width, static_cast<int>(i + 1) * rowHeight);
        }
        ASSERT_TRUE(picture.SaveBmp(name.c_str()));
    }
    // A 16-bit mono wave of a quiet square tone at 8000 Hz, of the given length.
    static std::string Wave(int milliseconds)
    {
        const int rate = 8000;
        const int frames = rate / 1000 * milliseconds;
        std::string pcm;
        pcm.reserve(static_cast<size_t>(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            const std::int16_t sample = (i / 20) % 2 ? 2000 : -2000;
            pcm.push_back(static_cast<char>(sample & 0xFF));
            pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
        }
        std::string out = "RIFF";
        auto le = [&out](std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
        };
        le(static_cast<std::uint32_t>(36 + pcm.size()), 4);
        out += "WAVEfmt ";
        le(16, 4);
        le(1, 2);
        le(1, 2);
        le(rate, 4);
        le(rate * 2, 4);
        le(2, 2);
        le(16, 2);
        out += "data";
        le(static_cast<std::uint32_t>(pcm.size()), 4);
        return out + pcm;
    }

    // Every picture of the room: panel, label, title, digits, help, controls and rows 0 to 19 with
    // their captions.
    void PutPictures() const
    {
        // The panel with a black (keyed) window over the caption strip.
        Picture("obj\\g_001_000.bmp", 800, {kPanel}, 104);
        {
            CSurface panel;
            ASSERT_TRUE(panel.Load("obj\\g_001_000.bmp", 24, false));
            panel.Fill(0, 16, 56, 256, 72);
            ASSERT_TRUE(panel.SaveBmp("obj\\g_001_000.bmp"));
        }
        Picture("obj\\g_004_011.bmp", 40, {Rgb(90, 200, 90)}, 12);
        Picture("obj\\g_000_000.bmp", 240, {Rgb(230, 200, 40)}, 40);
        for (int d = 0; d < 10; ++d) {
            char name[32];
            snprintf(name, sizeof name, "obj\\g_004_%03d.bmp", d);
            Picture(name, kDigitWidth, {DigitColour(d)}, kDigitHeight);
        }
        Picture("obj\\g_004_010.bmp", 4, {kSeparator}, 4);
        for (int i = 0; i < 6; ++i) {
            char name[32];
            snprintf(name, sizeof name, "obj\\g_005_%03d.bmp", i);
            Picture(name, 120, {Rgb(240, 240, 20 + 30 * i)}, 20);
        }
        Picture("obj\\e_006_002.bmp", 120, {Rgb(240, 240, 230)}, 20);
        for (int n = 0; n < 6; ++n) {
            char name[32];
            snprintf(name, sizeof name, "obj\\g_002_%03d.bmp", n);
            Picture(name, kControlWidth,
                    {ControlColour(n), Rgb(250, 250, 250), Rgb(255, 0, 0), Rgb(128, 0, 128), Rgb(90, 90, 90)},
                    kControlHeight);
        }
        Picture("obj\\g_002_006.bmp", kKnobWidth, {Rgb(220, 220, 220), Rgb(250, 250, 250), Rgb(255, 0, 0)}, kKnobHeight);
        for (int n = 0; n < 20; ++n) {
            char name[32];
            snprintf(name, sizeof name, "sv\\row_%02d.bmp", n);
            Picture(name, kRowWidth, {RowColour(n), Rgb(250, 250, 250), Rgb(255, 0, 0), Rgb(128, 0, 128), Rgb(90, 90, 90)},
                    kRowHeight);
            snprintf(name, sizeof name, "sv\\cap_%02d.bmp", n);
            Picture(name, 100 + 10 * n, {Rgb(20, 20, 20 + 10 * n)}, 16);
        }
    }
    // A list of tracks 0 to count - 1: "bgm\tNN.wav", "sv\row_NN.bmp", "sv\cap_NN.bmp".
    void PutList(int count) const
    {
        std::string text = "// id, music, button, caption\r\n";
        for (int n = 0; n < count; ++n) {
            char line[96];
            snprintf(line, sizeof line, "%d bgm\\t%02d.wav sv\\row_%02d.bmp sv\\cap_%02d.bmp\r\n", n, n, n, n);
            text += line;
        }
        Put("cfg\\soundview.txt", text);
    }
    void PutTrack(int n, int milliseconds) const
    {
        char name[32];
        snprintf(name, sizeof name, "bgm\\t%02d.wav", n);
        Put(name, Wave(milliseconds));
    }

    CGameMain& Game()
    {
        if (m_Game == nullptr) {
            m_Game = std::make_unique<CGameMain>();
            m_Game->GetSceneManager()->SetFactory(new CGameSceneFactory(m_Game.get()));
            if (CSurface* target = m_Game->GetScreenTransition()->GetDrawTarget()) target->FillAll(0);
        }
        return *m_Game;
    }
    void Hear(std::initializer_list<int> ids)
    {
        for (int id : ids) Game().GetSetting(SETTING_BGM_HEARD + id) = 1;
    }
    CSceneManager* Manager() { return Game().GetSceneManager(); }
    int Current() { return Manager()->GetCurrentType(); }
    CSoundViewScene* Room() { return dynamic_cast<CSoundViewScene*>(Manager()->GetCurrentScene()); }
    CFadeSound* Music() { return Game().GetMusicPlayer(0); }
    // The room opened over the title menu, as the menu pushes it.
    void OpenRoom()
    {
        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frame();
        Manager()->RequestPush(GAMESCENE_MUSIC_ROOM);
        Frame();
        ASSERT_NE(Room(), nullptr);
        Frames(25);  // the transition of the push, if any, and the buttons' fades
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
    void Button(bool down, int x, int y) { platform::test::InjectButton(Window(), 1, down, x, y); }
    // A click on a point, and the frames until a click button has reported its release.
    void ClickAt(int x, int y)
    {
        Move(x, y);
        Frame();
        Button(true, x, y);
        Button(false, x, y);
        Frame();
        Frames(8);
    }
    void ClickControl(int control)
    {
        const POINT at = Room()->GetControl(control)->GetPosition();
        ClickAt(at.x + kControlWidth / 2, at.y + kControlHeight / 2);
    }
    void KeyFrame(int key)
    {
        platform::test::InjectKey(Window(), key, true);
        Frame();
        platform::test::InjectKey(Window(), key, false);
    }

    // The mix of the next frames, which moves the playing sounds on; paced so that a streaming
    // player keeps its buffer filled.
    void Render(int milliseconds)
    {
        IDirectSound* device = CDirectSoundManager::Find(Window())->GetInterface();
        int left = 44100 / 1000 * milliseconds;
        while (left > 0) {
            const int n = std::min(left, 2205);
            std::vector<std::int16_t> out(static_cast<size_t>(n) * 2);
            const DWORD before = platform::test::GetDirectSoundCursorReads(device);
            ASSERT_TRUE(platform::RenderDirectSound(device, out.data(), static_cast<DWORD>(n)));
            left -= n;
            ASSERT_TRUE(testing_support::WaitUntil([&] {
                return platform::test::GetDirectSoundCursorReads(device) >= before + 2 || !Music()->IsPlaying();
            }));
        }
    }

    // Moves the injected clock on and waits until the timer thread has looked at every timer since.
    void Step(DWORD ms)
    {
        g_Now += ms;
        for (int pass = 0; pass < 2; ++pass) {
            auto fired = std::make_shared<std::atomic<bool>>(false);
            struct Flag {
                std::shared_ptr<std::atomic<bool>> flag;
                void Set() { flag->store(true); }
            };
            auto* holder = new Flag{fired};
            m_Timer->AddTimer(create_member_function_callback(holder, &Flag::Set), 0, 0, 1);
            ASSERT_TRUE(testing_support::WaitUntil([&] { return fired->load(); }));
            delete holder;
        }
    }

    // The scratch data and save folders, made before and removed after everything else.
    game_test::GameFolders m_Folders;
    CAppInstance m_Instance{nullptr, nullptr, const_cast<LPSTR>(""), 1};
    CMainWindow m_Window;
    std::unique_ptr<CTimerThread> m_Timer;
    std::unique_ptr<TimerApp> m_App;
    std::unique_ptr<CGameMain> m_Game;
};

}  // namespace music_test
