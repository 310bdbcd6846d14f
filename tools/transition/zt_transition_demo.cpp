// zt-transition-demo: the game's window showing the screen transitions between two pictures, the
// way the game composes every frame: the picture is drawn into the screen transition's draw target,
// the transition composes the screen image, and the immediate presenter copies its dirty
// rectangles to the window. A cycle of 160 frames at 60 a second: the first picture; from frame 20
// a 60-frame cross-fade to the second; from frame 100 a 60-frame rule transition back to the first.
// Headless runs take the window system's test settings (ZANTORIE_TEST_FRAMES, ZANTORIE_TEST_SHOTS).
#include "graphics/compose/screen/presenter.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/screen/screen_transition.h"
#include "platform/kernel/entry.h"
#include "runtime/app_base.h"
#include "runtime/app_instance.h"
#include "runtime/frame_rate.h"
#include "runtime/keyboard.h"
#include "runtime/main_loop.h"
#include "runtime/mouse.h"
#include "runtime/thread.h"

namespace {

constexpr int kCycle = 160;
constexpr int kCrossFadeAt = 20;
constexpr int kRuleAt = 100;
constexpr int kFrames = 60;

// The first picture: red with two white bands across; the second: blue with two yellow bands down.
void DrawPictures(CSurface& first, CSurface& second, int width, int height)
{
    first.FillAll(RGB(200, 40, 40));
    first.Fill(RGB(255, 255, 255), 0, 100, width, 120);
    first.Fill(RGB(255, 255, 255), 0, 480, width, 500);
    second.FillAll(RGB(40, 40, 200));
    second.Fill(RGB(255, 220, 0), 200, 0, 220, height);
    second.Fill(RGB(255, 220, 0), 580, 0, 600, height);
}

// A rule that opens from the left edge to the right, softness 64.
void MakeRule(int width, int height)
{
    CSurface rule;
    if (!rule.Create(width, height, 24, false)) return;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) rule.SetPixel(x, y, static_cast<DWORD>(x * 255 / (width > 1 ? width - 1 : 1)));
    }
    TransitionRuleImage._CreateFromSurface(&rule, width, height);
    TransitionRuleImage.SetSoftness(64);
}

class CDemoLoop : public CMainLoop {
public:
    void Loop() override
    {
        CKeyboard keyboard;
        CMouse mouse;
        CFrameRate frameRate(60);
        CImmediatePresenter presenter;
        CDirtySurface* screen = presenter.GetSurface();
        CScreenTransition transition;
        transition.SetScreen(screen);
        const SIZE size = screen->GetSize();
        CSurface first, second;
        first.Create(size.cx, size.cy, 0, false);
        second.Create(size.cx, size.cy, 0, false);
        DrawPictures(first, second, size.cx, size.cy);
        MakeRule(size.cx, size.cy);
        screen->FillAll(RGB(0, 0, 0));

        CSurface* shown = &first;
        for (int frame = 1; Continue(); ++frame) {
            keyboard.Update();
            mouse.Update();
            frameRate.Start();
            const int phase = (frame - 1) % kCycle;
            if (phase == kCrossFadeAt) {
                transition.Start(1, kFrames);
                shown = &second;
            } else if (phase == kRuleAt) {
                transition.Start(2, kFrames);
                shown = &first;
            }
            transition.Step();
            frameRate.Measure();
            // Every frame is drawn, so that a headless run's frames are the same on any machine.
            if (CSurface* target = transition.GetDrawTarget()) target->Blt(shown, 0, 0, 256);
            transition.Draw();
            presenter.Present();
            frameRate.Wait();
        }
    }
};

class CDemoApp : public CApp {
public:
    void Main() override
    {
        CDemoLoop loop;
        loop.Run();
    }
    void OnSetupWindow(CWindowParams& params) override { params.m_Title = "Zantorie transitions"; }
};

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    CAppInstance appInstance(instance, previous, commandLine, show);
    CDemoApp app;
    app.Run();
    CThreadRegistry::GetInstance()->WaitAllEnded();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return platform::RunWinMain(argc, argv, &WinMain, "",
                                "Shows a cross-fade and a rule transition between two pictures in the game's window, in a\n"
                                "160-frame cycle. Headless: SDL_VIDEODRIVER=dummy with ZANTORIE_TEST_FRAMES and\n"
                                "ZANTORIE_TEST_SHOTS.");
}
