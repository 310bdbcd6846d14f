// zt-widgets-demo: a screen of buttons in the game's window, driven the way every screen of the
// game drives its buttons: each frame the window's messages are pumped, the mouse samples them, the
// input group gets the frame's pointer (client pixels of the 800x600 picture, also in full screen)
// and the decide press (the left button's or Space's press edge), the render list updates and
// draws into the screen image and the immediate presenter copies what changed to the window.
//
// The buttons, their pictures drawn here (one row of cells a state: normal, hover, pressed,
// pressed-hover, disabled):
//   play    a fading click button: springs back 6 frames after the press
//   hold    a fading button: stays pressed until a press on "reset"
//   toggle  a fading toggle button: each press switches it on or off
//   reset   a fading click button that puts "hold" back to normal (exclusive, like most commands)
//   slot    a save-slot button: its picture slides right under the pointer
//   off     a fading click button, disabled
// and a pulsing highlight beside the slot; the F key switches between the window and full screen. Every button event is written to standard output as
// "FRAME NAME EVENT". Headless runs take the window system's test settings (ZANTORIE_TEST_FRAMES,
// ZANTORIE_TEST_INPUT, ZANTORIE_TEST_SHOTS).
#include <cstdio>
#include <string>

#include "graphics/compose/render_list.h"
#include "graphics/compose/screen/presenter.h"
#include "platform/kernel/entry.h"
#include "platform/user/input.h"
#include "runtime/app_base.h"
#include "runtime/app_instance.h"
#include "runtime/frame_rate.h"
#include "runtime/keyboard.h"
#include "runtime/main_loop.h"
#include "runtime/mouse.h"
#include "runtime/thread.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/pulse_sprite.h"
#include "ui/sprite.h"

namespace {

// The colours of the five state rows (COLORREF order, as fills take them).
constexpr COLORREF kRowColours[5] = {RGB(40, 60, 150), RGB(80, 130, 240), RGB(200, 50, 40), RGB(240, 140, 40),
                                     RGB(100, 100, 100)};
constexpr COLORREF kKey = RGB(0, 255, 0);  // a new surface's colour key
constexpr COLORREF kInk = RGB(250, 250, 240);

enum class Icon { Play, Hold, Toggle, Reset, Slot, Off };

void FillCircle(CSurface& s, int cx, int cy, int r, COLORREF c)
{
    for (int y = -r; y <= r; ++y) {
        for (int x = -r; x <= r; ++x) {
            if (x * x + y * y <= r * r) s.Fill(c, cx + x, cy + y, cx + x + 1, cy + y + 1);
        }
    }
}

// One cell: a rounded plate in the row's colour (the corners in the key colour, so they are not
// drawn), a light border, and the button's sign in the middle.
void DrawCell(CSurface& s, int top, int w, int h, COLORREF colour, Icon icon, int row)
{
    s.Fill(kKey, 0, top, w, top + h);
    const int r = 8;
    s.Fill(kInk, r, top, w - r, top + h);
    s.Fill(kInk, 0, top + r, w, top + h - r);
    for (int cx : {r, w - r - 1}) {
        for (int cy : {top + r, top + h - r - 1}) FillCircle(s, cx, cy, r, kInk);
    }
    s.Fill(colour, r, top + 3, w - r, top + h - 3);
    s.Fill(colour, 3, top + r, w - 3, top + h - r);
    for (int cx : {r, w - r - 1}) {
        for (int cy : {top + r, top + h - r - 1}) FillCircle(s, cx, cy, r - 3, colour);
    }
    const int mx = w / 2, my = top + h / 2;
    switch (icon) {
    case Icon::Play:
        for (int x = 0; x < 20; ++x) s.Fill(kInk, mx - 8 + x, my - (20 - x) / 2, mx - 7 + x, my + (20 - x) / 2 + 1);
        break;
    case Icon::Hold: s.Fill(kInk, mx - 10, my - 10, mx + 10, my + 10); break;
    case Icon::Toggle:
        FillCircle(s, mx, my, 11, kInk);
        // On (the pressed rows) shows a filled dot, off a ring.
        FillCircle(s, mx, my, 7, row == 2 || row == 3 ? kInk : colour);
        break;
    case Icon::Reset:
        FillCircle(s, mx, my, 11, kInk);
        FillCircle(s, mx, my, 7, colour);
        s.Fill(colour, mx, my - 12, mx + 12, my);
        break;
    case Icon::Slot:
        s.Fill(kInk, 16, my - 10, 60, my + 10);
        for (int line = 0; line < 3; ++line) s.Fill(kInk, 80, my - 10 + line * 8, w - 30 - line * 40, my - 6 + line * 8);
        break;
    case Icon::Off:
        s.Fill(kInk, mx - 12, my - 2, mx + 12, my + 2);
        break;
    }
}

bool MakeButtonImage(CSurface& s, int w, int h, Icon icon)
{
    if (!s.Create(w, h * 5, 0, false)) return false;
    for (int row = 0; row < 5; ++row) DrawCell(s, row * h, w, h, kRowColours[row], icon, row);
    return true;
}

// The screen's backdrop: a dark vertical gradient with a lighter panel behind the buttons.
void DrawBackdrop(ISurface& s, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        const int v = 20 + y * 30 / h;
        s.Fill(RGB(v, v, v + 18), 0, y, w, y + 1);
    }
    s.Fill(RGB(52, 56, 72), 60, 60, 740, 540);
}

class CEventPrinter : public IButtonListener {
public:
    CEventPrinter(const char* name, const int* frame) : m_Name(name), m_Frame(frame) {}
    void OnPress(CButton*) override { _Print("press"); }
    void OnRelease(CButton*) override { _Print("release"); }
    void OnHover(CButton*) override { _Print("hover"); }

private:
    void _Print(const char* event)
    {
        std::printf("%d %s %s\n", *m_Frame, m_Name, event);
        std::fflush(stdout);
    }
    const char* m_Name;
    const int* m_Frame;
};

class CResetListener : public CEventPrinter {
public:
    CResetListener(const int* frame, CButton* hold) : CEventPrinter("reset", frame), m_Hold(hold) {}
    void OnRelease(CButton* b) override
    {
        CEventPrinter::OnRelease(b);
        m_Hold->SetState(0);
    }

private:
    CButton* m_Hold;
};

class CDemoLoop : public CMainLoop {
public:
    void Loop() override
    {
        CKeyboard keyboard;
        CMouse mouse;
        CFrameRate frameRate(60);
        CImmediatePresenter presenter;
        CDirtySurface* screen = presenter.GetSurface();
        const SIZE size = screen->GetSize();

        CSprite backdrop;
        if (backdrop.CreateImage(size.cx, size.cy, 0, false)) DrawBackdrop(*backdrop.GetImage(), size.cx, size.cy);

        // The group and the list before the buttons, so that the buttons go first at the end.
        CRenderList list;
        CInputGroup group;
        int frame = 0;
        CSurface playImage, holdImage, toggleImage, resetImage, slotImage, offImage;
        MakeButtonImage(playImage, 160, 64, Icon::Play);
        MakeButtonImage(holdImage, 160, 64, Icon::Hold);
        MakeButtonImage(toggleImage, 160, 64, Icon::Toggle);
        MakeButtonImage(resetImage, 160, 64, Icon::Reset);
        MakeButtonImage(slotImage, 480, 72, Icon::Slot);
        MakeButtonImage(offImage, 160, 64, Icon::Off);
        CFadeClickButton play, reset, off;
        CFadeButton hold;
        CFadeToggleButton toggle;
        CSaveSlotButton slot;
        CEventPrinter playHeard("play", &frame), holdHeard("hold", &frame), toggleHeard("toggle", &frame),
            slotHeard("slot", &frame), offHeard("off", &frame);
        CResetListener resetHeard(&frame, &hold);

        list.Add(&backdrop, -1000);
        struct Placed {
            CButton* button;
            CSurface* image;
            IButtonListener* listener;
            int x, y;
            bool exclusive;
        } const buttons[] = {
            {&play, &playImage, &playHeard, 100, 120, true},
            {&hold, &holdImage, &holdHeard, 320, 120, false},
            {&toggle, &toggleImage, &toggleHeard, 540, 120, false},
            {&reset, &resetImage, &resetHeard, 320, 220, true},
            {&slot, &slotImage, &slotHeard, 100, 340, false},
            {&off, &offImage, &offHeard, 540, 440, true},
        };
        for (const Placed& p : buttons) {
            p.button->Create(p.image, 1, 5);
            p.button->SetPosition(p.x, p.y);
            p.button->SetListener(p.listener);
            list.AddOnTop(p.button);
            group.Add(p.button, p.exclusive);
        }
        off.SetState(CButton::kDisabled);
        // The toggle shows its own picture for on under the pointer (the fading buttons show the
        // pressed row there by default).
        toggle.SetStateCell(CButton::kPressedHover, 0, 3);

        // The highlight beside the slot, translucent like the selectors' highlights.
        CPulseSprite pulse;
        if (pulse.Create(40, 72, 0x30D0FF, 0, false)) {
            pulse.GetImage()->FillAlpha(140);
            pulse.GetImage()->SetAlphaEnabled(true);
            pulse.SetPosition(600, 340);
            list.AddOnTop(&pulse);
        }

        screen->FillAll(RGB(0, 0, 0));
        list.InvalidateAll();
        while (Continue()) {
            ++frame;  // the pump Continue has just run is this frame
            keyboard.Update();
            mouse.Update();
            frameRate.Start();
            // F switches between the window and full screen, where the picture is scaled.
            if (keyboard.IsPressed('F')) SetFullScreen(GetFullScreenBpp() == 0 ? 32 : 0);
            POINT pointer{0, 0};
            mouse.GetCursorPos(&pointer);
            group.Dispatch(pointer.x, pointer.y, mouse.IsLeftPressed() || keyboard.IsPressed(VK_SPACE));
            list.Update();
            frameRate.Measure();
            // Every frame is drawn, so that a headless run's frames are the same on any machine.
            list.DrawAll(screen);
            if (presenter.Present() != 1) list.InvalidateAll();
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
    void OnSetupWindow(CWindowParams& params) override { params.m_Title = "Zantorie buttons"; }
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
                                "A screen of buttons in the game's window answering the pointer; every button event is\n"
                                "written to standard output as \"FRAME NAME EVENT\". F switches to full screen and back.\n"
                                "Headless: SDL_VIDEODRIVER=dummy with ZANTORIE_TEST_FRAMES, ZANTORIE_TEST_INPUT and\n"
                                "ZANTORIE_TEST_SHOTS.");
}
