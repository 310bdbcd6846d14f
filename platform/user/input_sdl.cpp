// Input: SDL events become window messages; the key state, the cursor and its visibility.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/time.h"
#include "platform/user/ime_hook.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "platform/user/user_state_sdl.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

// One record for the whole process, guarded by StateLock; the helpers that take no lock expect
// their caller to hold it. The key state each thread sees is separate and lives in its message
// queue.
struct InputState {
    POINT cursor{0, 0};
    // Indexed by virtual key, bit 7 meaning down. Shift, Control and Alt have entries for the left
    // key, the right key and the generic code, which InputKey keeps in step.
    BYTE async[256] = {};
    int cursorCount = 0;
    // What SDL was last told, so that TranslateSdlEvents calls SDL just when the visibility really
    // changes.
    bool cursorShownApplied = true;
    // A loss of focus waits here until CheckFocusLoss confirms it or InputFocus sees the focus
    // come back.
    bool focusLossPending = false;
    DWORD focusLossTime = 0;
    // SDL input that arrived while a message box was open is dropped, as input to a disabled owner.
    Uint32 ignoreInputUntil = 0;
};

InputState& I()
{
    static InputState* state = new InputState;
    return *state;
}

constexpr DWORD FocusLossDelay = 150;  // the desktop may move the focus away and back during a switch

// Packs a point as two signed 16-bit halves. Clamping keeps far positions on the right side: 40000
// becomes 32767, where plain truncation would give -25536.
LPARAM PointParam(int x, int y)
{
    const auto clamp = [](int v) { return static_cast<WORD>(static_cast<SHORT>(std::clamp(v, -32768, 32767))); };
    return MAKELPARAM(clamp(x), clamp(y));
}

bool Down(int vk) { return (I().async[vk] & 0x80) != 0; }

int GenericKey(int vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

// Keyboard messages go to the focus window when it belongs to the window's thread, else to the
// window itself.
Window* KeyTarget(Window& w)
{
    // The result points into the window table, so the caller must hold StateLock for as long as it
    // uses it.
    Window* f = FindWindow(FocusWindow());
    return (f != nullptr && f->threadId == w.threadId && !f->destroying) ? f : &w;
}

// Window coordinates of the SDL window to client coordinates (in full screen, through the
// letterbox of the scaled picture; outside the picture they fall outside the client area).
// The scaled picture's place in the SDL window in full screen; false when the window shows the
// client area as it is.
bool PictureBox(const Window& w, SDL_Rect& box, int& fw, int& fh)
{
    // On false the callers pass coordinates through unchanged, so a window that is not in full
    // screen needs no special case. The outputs are meaningful just when the answer is true.
    if (!w.appliedFullScreen || w.sdl == nullptr || !w.framebuffer) return false;
    int sw = 0;
    int sh = 0;
    SDL_GetWindowSize(w.sdl, &sw, &sh);
    fw = w.framebuffer->wantedWidth;  // the size it shows at (its pixels are not ours to read here)
    fh = w.framebuffer->wantedHeight;
    if (sw <= 0 || sh <= 0 || fw <= 0 || fh <= 0) return false;
    box = Letterbox(fw, fh, sw, sh);
    return box.w > 0 && box.h > 0;
}

POINT ToClient(const Window& w, int x, int y)
{
    SDL_Rect box;
    int fw = 0;
    int fh = 0;
    if (!PictureBox(w, box, fw, fh)) return POINT{x, y};
    // Rounds down on both sides of zero. With a 640-wide picture shown 1440 wide at offset 240, x
    // 960 gives 720 * 640 / 1440 = 320. For x 239 the result is -1; plain division would give 0
    // and put a point on the black bar inside the client area.
    const auto map = [](int v, int offset, int extent, int size) {
        const long long d = static_cast<long long>(v - offset) * size;
        return static_cast<LONG>(d >= 0 ? d / extent : -((-d + extent - 1) / extent));
    };
    return POINT{map(x, box.x, box.w, fw), map(y, box.y, box.h, fh)};
}

POINT FromClient(const Window& w, int x, int y)
{
    SDL_Rect box;
    int fw = 0;
    int fh = 0;
    if (!PictureBox(w, box, fw, fh)) return POINT{x, y};
    // The reverse of ToClient: in the same example client x 320 gives 240 + 320 * 1440 / 640 =
    // 960. PictureBox has already ruled out a zero fw or fh.
    return POINT{box.x + static_cast<LONG>(static_cast<long long>(x) * box.w / fw),
                 box.y + static_cast<LONG>(static_cast<long long>(y) * box.h / fh)};
}

// Windows being destroyed are skipped, so events still queued for them find no target and are
// dropped.
Window* FindBySdlId(Uint32 id)
{
    for (auto& [h, w] : Windows()) {
        if (w->sdlId == id && w->sdl != nullptr && !w->destroying) return w.get();
    }
    return nullptr;
}

// The cursor is kept in screen coordinates, so client coordinates are shifted by the client area's
// origin.
void SetCursorFromClient(const Window& w, int x, int y)
{
    const RECT c = ClientRectOnScreen(w);
    I().cursor = POINT{c.left + x, c.top + y};
}

// The extended flag ends up in bit 24 of the key message's lParam. It tells apart keys that share
// a virtual key, such as the main Enter and the keypad's.
struct KeyName {
    SDL_Scancode scancode;
    int vk;
    bool extended;
};

// Searched by VirtualKey after its letter, digit, function-key and keypad ranges, which is why
// those are not listed. The right Shift is not extended; InputKey marks it by scan code instead.
const KeyName kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, false},      {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, false},     {SDL_SCANCODE_TAB, VK_TAB, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, false},        {SDL_SCANCODE_MINUS, VK_OEM_MINUS, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, false},    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, false}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, false},    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, false},        {SDL_SCANCODE_COMMA, VK_OEM_COMMA, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, false},  {SDL_SCANCODE_SLASH, VK_OEM_2, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, false},   {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, false},  {SDL_SCANCODE_PAUSE, VK_PAUSE, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, true},       {SDL_SCANCODE_HOME, VK_HOME, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, true},        {SDL_SCANCODE_DELETE, VK_DELETE, true},
    {SDL_SCANCODE_END, VK_END, true},             {SDL_SCANCODE_PAGEDOWN, VK_NEXT, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, true},         {SDL_SCANCODE_LEFT, VK_LEFT, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, true},           {SDL_SCANCODE_UP, VK_UP, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, true}, {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, true},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, false}, {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, false},        {SDL_SCANCODE_KP_ENTER, VK_RETURN, true},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, false},  {SDL_SCANCODE_LCTRL, VK_LCONTROL, false},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, false},      {SDL_SCANCODE_LALT, VK_LMENU, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, true},           {SDL_SCANCODE_RCTRL, VK_RCONTROL, true},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, false},      {SDL_SCANCODE_RALT, VK_RMENU, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, true},           {SDL_SCANCODE_APPLICATION, VK_APPS, true},
};

// Letters and digits follow the keyboard layout (as virtual keys do); the rest goes by position.
int VirtualKey(const SDL_Keysym& key, bool* extended)
{
    *extended = false;
    // The layout's symbol comes first, so the key that types Q on a French keyboard gives 'Q'
    // wherever it sits.
    if (key.sym >= SDLK_a && key.sym <= SDLK_z) return 'A' + (key.sym - SDLK_a);
    if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return '0' + (key.sym - SDLK_0);
    const SDL_Scancode s = key.scancode;
    // Reached when the layout gives no Latin letter or digit, as on a Cyrillic keyboard or the
    // French top row. The position then decides, so such keys still have a virtual key.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
    // SDL numbers the key 0 after 9, in the main row and on the keypad alike, so 0 is handled
    // apart from the range.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    if (s == SDL_SCANCODE_0) return '0';
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return VK_F1 + (s - SDL_SCANCODE_F1);
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (s - SDL_SCANCODE_KP_1);
    if (s == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
    for (const KeyName& k : kKeys) {
        if (k.scancode == s) {
            *extended = k.extended;
            return k.vk;
        }
    }
    // Zero means no virtual key; InputKey drops such an event.
    return 0;
}

bool DuringModal(Uint32 timestamp)
{
    const Uint32 until = I().ignoreInputUntil;
    // The signed difference keeps the comparison right when SDL's 32-bit millisecond clock wraps.
    // With a limit of 5000, an event stamped 4990 or 5000 is dropped and one stamped 5001 passes;
    // a limit of 0 means no message box has set one.
    return until != 0 && static_cast<Sint32>(until - timestamp) >= 0;
}

}  // namespace

// This and AsyncKeyState hand out the shared state itself, so callers must hold StateLock while
// they read or change it.
POINT& CursorPosition() { return I().cursor; }
BYTE* AsyncKeyState() { return I().async; }

// Built from the state at the moment of the call, so callers update the button or key first.
WPARAM MouseKeyFlags()
{
    WPARAM flags = 0;
    if (Down(VK_LBUTTON)) flags |= MK_LBUTTON;
    if (Down(VK_RBUTTON)) flags |= MK_RBUTTON;
    if (Down(VK_MBUTTON)) flags |= MK_MBUTTON;
    if (Down(VK_SHIFT)) flags |= MK_SHIFT;
    if (Down(VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Clears the down bit and keeps the toggle bit, in the physical state and in the queue of each
// thread that owns a window. A key whose release went to another application would otherwise seem
// held. Several windows on one thread just repeat a harmless step.
void ResetKeyState()
{
    for (BYTE& b : I().async) b &= 1;
    for (auto& [h, w] : Windows()) {
        if (ThreadQueue* q = FindQueue(w->threadId)) {
            for (BYTE& b : q->keyState) b &= 1;
        }
    }
}

// SDL stamps its events from the same clock, so DuringModal can compare the two directly.
void IgnoreSdlInputUntilNow() { I().ignoreInputUntil = SDL_GetTicks(); }

// The input paths, shared by SDL events and the test hooks.

void InputPointerMove(HWND window, int x, int y)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying) return;
    // The cursor is moved before the message is posted, so GetCursorPos already agrees when the
    // message is handled.
    SetCursorFromClient(*w, x, y);
    PostToWindow(*w, WM_MOUSEMOVE, MouseKeyFlags(), PointParam(x, y));
}

// Buttons are numbered 1 left, 2 right and 3 middle, which differs from SDL's order; other numbers
// are ignored.
void InputButton(HWND window, int button, bool down, int clicks, int x, int y)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying) return;
    int vk = 0;
    UINT message = 0;
    switch (button) {
    case 1:
        vk = VK_LBUTTON;
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case 2:
        vk = VK_RBUTTON;
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case 3:
        vk = VK_MBUTTON;
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    default: return;
    }
    // The state changes before MouseKeyFlags is read below, so a press carries its own button's
    // flag and a release does not.
    if (down) {
        I().async[vk] |= 0x80;
    } else {
        I().async[vk] &= static_cast<BYTE>(~0x80);
    }
    // WM_LBUTTONDOWN (0x201) plus 2 is WM_LBUTTONDBLCLK (0x203), and the right and middle buttons
    // follow the same spacing. A class without CS_DBLCLKS gets a second plain press instead.
    if (down && clicks >= 2 && w->windowClass != nullptr && (w->windowClass->record.style & CS_DBLCLKS)) {
        message += 2;  // the double-click form of the same button
    }
    SetCursorFromClient(*w, x, y);
    PostToWindow(*w, message, MouseKeyFlags(), PointParam(x, y));
}

void InputWheel(HWND window, int steps)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying || steps == 0) return;
    // 273 steps of 120 make 32760, the largest multiple that fits the signed 16-bit half of
    // wParam; one more step would turn the direction round.
    const int delta = std::clamp(steps, -273, 273) * WHEEL_DELTA;
    const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(MouseKeyFlags()), static_cast<WORD>(static_cast<SHORT>(delta)));
    // Unlike the other mouse messages, the wheel goes to the focus window and carries screen
    // coordinates.
    PostToWindow(*KeyTarget(*w), WM_MOUSEWHEEL, wParam, PointParam(I().cursor.x, I().cursor.y));
}

void InputKey(HWND window, int vk, bool extended, bool down, bool repeat)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    // The code indexes a 256-byte table, and 0 is what VirtualKey gives for an unknown key.
    if (w == nullptr || w->destroying || vk <= 0 || vk > 255) return;
    const int generic = GenericKey(vk);
    BYTE* async = I().async;
    if (down) {
        async[vk] |= 0x80;
        async[generic] |= 0x80;
    } else {
        async[vk] &= static_cast<BYTE>(~0x80);
        if (generic != vk) {
            // Finds the twin of a left or right modifier. With both Shift keys down, releasing the
            // left one leaves VK_SHIFT down until the right one is released as well.
            const int other = (vk == VK_LSHIFT) ? VK_RSHIFT : (vk == VK_RSHIFT) ? VK_LSHIFT : (vk == VK_LCONTROL) ? VK_RCONTROL
                            : (vk == VK_RCONTROL) ? VK_LCONTROL : (vk == VK_LMENU) ? VK_RMENU : VK_LMENU;
            if (!(async[other] & 0x80)) async[generic] &= static_cast<BYTE>(~0x80);
        }
    }
    // The right Control and Alt keys are extended whatever the caller passed, so both input paths
    // give the same message.
    if (generic == VK_CONTROL && (vk == VK_RCONTROL)) extended = true;
    if (generic == VK_MENU && (vk == VK_RMENU)) extended = true;
    const bool alt = Down(VK_MENU);
    // Releasing Alt has already cleared its down bit, so the key itself is tested too. Control
    // held with Alt makes an ordinary key message, which keeps AltGr combinations out of the
    // system keys.
    const bool sys = (alt || generic == VK_MENU || generic == VK_F10) && !Down(VK_CONTROL);
    const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // wParam carries the generic code, so for Shift the scan code is what tells left (0x2A) from
    // right (0x36). Other keys report 0.
    const int scan = (vk == VK_LSHIFT) ? 0x2A : (vk == VK_RSHIFT) ? 0x36 : 0;
    // The low word is the repeat count, here 1. Pressing F4 with Alt held gives WM_SYSKEYDOWN with
    // lParam 0x20000001, the Alt bit that DefWindowProcA looks for.
    DWORD lParam = 1u | (static_cast<DWORD>(scan) << 16);
    if (extended) lParam |= 1u << 24;
    // F10 pressed without Alt is a system key but must not claim that Alt is down.
    if (alt && sys && generic != VK_MENU) lParam |= 1u << 29;
    if (generic == VK_MENU && down) lParam |= 1u << 29;
    if (down) {
        if (repeat) lParam |= 1u << 30;
    } else {
        // A release reports that the key was down before (bit 30) and is now going up (bit 31).
        lParam |= (1u << 30) | (1u << 31);
    }
    PostToWindow(*KeyTarget(*w), message, static_cast<WPARAM>(generic), static_cast<LPARAM>(lParam));
}

void InputText(HWND window, const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0') return;
    // The input method is asked before StateLock is taken, so its code does not run under this
    // function's lock. Text it takes produces no WM_CHAR here.
    if (const auto hooks = GetImeHooks(); hooks.text != nullptr && hooks.text(window, utf8)) return;
    std::string text;
    if (!platform::Utf8ToCodePage(utf8, text)) return;
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying) return;
    Window* target = KeyTarget(*w);
    // One message per code-page byte, so a double-byte character arrives as two. The unsigned cast
    // keeps a byte such as 0xE9 from being sign-extended in wParam.
    for (char c : text) PostToWindow(*target, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 1);
}

void InputClose(HWND window)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    // Posts the system command rather than WM_CLOSE, so that DefWindowProcA can refuse it for a
    // CS_NOCLOSE class.
    if (w != nullptr && !w->destroying) PostToWindow(*w, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void InputFocus(HWND window, bool gained, bool immediate)
{
    if (gained) {
        {
            Guard g(StateLock());
            // A pending loss is cancelled before the checks below, because the focus may return to
            // the window that is still active, where nothing else needs doing.
            I().focusLossPending = false;
            const Window* w = FindWindow(window);
            if (w == nullptr || w->destroying || !w->IsVisible() || ActiveWindow() == window) return;
        }
        ActivateWindow(window, false);
        return;
    }
    {
        Guard g(StateLock());
        const Window* active = FindWindow(ActiveWindow());
        // Losing the focus to another of our windows (the one just shown) is no deactivation.
        if (active == nullptr || (active->handle != window && active->parent != window)) return;
        // The loss is normally just noted with its time; CheckFocusLoss settles it later. An
        // immediate loss goes straight to DeactivateApplication, after the lock is released.
        if (!immediate) {
            I().focusLossPending = true;
            I().focusLossTime = platform::MonotonicMilliseconds();
            return;
        }
    }
    DeactivateApplication();
}

void InputExpose(HWND window)
{
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr || w->destroying) return;
        // The program is asked to repaint without erasing, while presentAll lets the existing
        // picture be shown again at once.
        InvalidateRect(window, nullptr, FALSE);
        w->presentAll = true;
    }
    // Presenting takes the framebuffer lock, so StateLock is released first.
    PresentPending(window);
}

void InputMinimize(HWND window)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying) return;
    // The desktop has already minimised the SDL window; recording that keeps the applied state in
    // step before the program handles the command.
    w->appliedMinimized = true;
    PostToWindow(*w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void InputMaximize(HWND window)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying) return;
    // The window system decides what maximising means; the desktop's own maximise is undone.
    if (w->sdl != nullptr && OnVideoThread() && !w->appliedFullScreen) SDL_RestoreWindow(w->sdl);
    PostToWindow(*w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
}

void InputRestore(HWND window)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || w->destroying) return;
    w->appliedMinimized = false;
    // The whole picture is due again once the window is back on screen.
    w->presentAll = true;
    PostToWindow(*w, WM_SYSCOMMAND, SC_RESTORE, 0);
}

void CheckFocusLoss()
{
    HWND regain = nullptr;
    bool lose = false;
    {
        Guard g(StateLock());
        if (!I().focusLossPending) return;
        // The unsigned subtraction survives a wrap of the clock. A loss noted at 1000 is left
        // waiting at 1149 and settled from 1150 on.
        if (platform::MonotonicMilliseconds() - I().focusLossTime < FocusLossDelay) return;
        I().focusLossPending = false;
        // If SDL now has the focus in one of our windows, it was a switch between windows. That
        // window is activated and the application stays active.
        if (SDL_Window* focused = SDL_GetKeyboardFocus()) {
            if (Window* w = FindBySdlId(SDL_GetWindowID(focused))) regain = w->handle;
        }
        lose = (regain == nullptr);
    }
    if (lose) DeactivateApplication();
    if (regain != nullptr && regain != ActiveWindow()) ActivateWindow(regain, false);
}

// Handles each event in two steps. Under StateLock the SDL window id becomes a handle, the pointer
// position is mapped and pure bookkeeping is finished; then, with that lock released, the event
// goes to the matching Input function. Those functions look the handle up again, because the
// window may have gone in between.
void TranslateSdlEvents()
{
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e) == 1) {
        HWND window = nullptr;
        POINT p{0, 0};
        {
            Guard g(StateLock());
            Uint32 id = 0;
            switch (e.type) {
            case SDL_WINDOWEVENT: id = e.window.windowID; break;
            case SDL_MOUSEMOTION: id = e.motion.windowID; break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
            case SDL_MOUSEWHEEL: id = e.wheel.windowID; break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: id = e.key.windowID; break;
            case SDL_TEXTINPUT: id = e.text.windowID; break;
            case SDL_TEXTEDITING: id = e.edit.windowID; break;
            // This continues the event loop, so event types tied to no window are dropped.
            default: continue;
            }
            Window* w = FindBySdlId(id);
            if (w == nullptr) continue;
            window = w->handle;
            if (e.type == SDL_MOUSEMOTION) p = ToClient(*w, e.motion.x, e.motion.y);
            if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) p = ToClient(*w, e.button.x, e.button.y);
            // A click on the close box counts as input and is dropped with it; focus, exposure and
            // size events still pass, since the window's state must follow them.
            const bool input = e.type != SDL_WINDOWEVENT || e.window.event == SDL_WINDOWEVENT_CLOSE;
            if (input && DuringModal(e.common.timestamp)) continue;
            if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                case SDL_WINDOWEVENT_MOVED:
                    if (!w->appliedFullScreen && w->IsVisible() && !w->minimized) {
                        // The desktop placed the window: follow it.
                        const RECT in = FrameInsets(w->style, w->exStyle, w->menu != nullptr);
                        // SDL reports where the client area is, while rect is the outer frame. A
                        // reported x of 108 with a left inset of 8 puts the frame at 100, so a
                        // window at 90 moves by 10.
                        const int dx = e.window.data1 - in.left - w->rect.left;
                        const int dy = e.window.data2 - in.top - w->rect.top;
                        OffsetRect(&w->rect, dx, dy);
                        // The position is recorded as already applied, since the SDL window is
                        // there.
                        w->appliedX = e.window.data1;
                        w->appliedY = e.window.data2;
                    }
                    continue;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // The size itself is not taken from the desktop; the picture just has to be
                    // presented afresh.
                    w->presentAll = true;
                    continue;
                case SDL_WINDOWEVENT_LEAVE:
                    // While a button is held the cursor goes on following the drag, so leaving the
                    // window changes nothing.
                    if ((MouseKeyFlags() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0) {
                        int gx = 0;
                        int gy = 0;
                        const char* driver = SDL_GetCurrentVideoDriver();
                        if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
                            SDL_GetGlobalMouseState(&gx, &gy);
                            int wx = 0;
                            int wy = 0;
                            SDL_GetWindowPosition(w->sdl, &wx, &wy);
                            // Global position minus window position gives SDL window coordinates,
                            // which ToClient then maps as for a normal move.
                            const POINT c = ToClient(*w, gx - wx, gy - wy);
                            SetCursorFromClient(*w, c.x, c.y);
                        } else {
                            // Just outside the nearest edge of the client area.
                            const RECT r = ClientRectOnScreen(*w);
                            POINT& cur = I().cursor;
                            const LONG dl = cur.x - r.left;
                            const LONG dr = r.right - 1 - cur.x;
                            const LONG dt = cur.y - r.top;
                            const LONG db = r.bottom - 1 - cur.y;
                            // The smallest distance picks the edge. In an 800x600 client area at
                            // the origin, a last position of (797, 300) has distances 797, 2, 300
                            // and 299, so x becomes 800, one pixel past the right edge.
                            const LONG m = std::min({dl, dr, dt, db});
                            if (m == dl) cur.x = r.left - 1;
                            else if (m == dr) cur.x = r.right;
                            else if (m == dt) cur.y = r.top - 1;
                            else cur.y = r.bottom;
                        }
                    }
                    continue;
                default: break;
                }
            }
        }
        switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: InputClose(window); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: InputFocus(window, true, false); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: InputFocus(window, false, false); break;
            case SDL_WINDOWEVENT_EXPOSED: InputExpose(window); break;
            case SDL_WINDOWEVENT_MINIMIZED: {
                bool ours = false;
                {
                    Guard g(StateLock());
                    const Window* w = FindWindow(window);
                    // A window already marked minimised got there by our own ShowWindow, and this
                    // event is its echo; posting SC_MINIMIZE again would be redundant.
                    ours = (w != nullptr && w->minimized);
                }
                if (!ours) InputMinimize(window);
                break;
            }
            case SDL_WINDOWEVENT_MAXIMIZED: {
                bool full = false;
                {
                    Guard g(StateLock());
                    const Window* w = FindWindow(window);
                    // Entering full screen can make the desktop report a maximise, which must not
                    // come back as a command.
                    full = (w != nullptr && (w->appliedFullScreen || WantsFullScreen(*w)));
                }
                if (!full) InputMaximize(window);
                break;
            }
            case SDL_WINDOWEVENT_RESTORED: {
                bool ours = true;
                {
                    Guard g(StateLock());
                    const Window* w = FindWindow(window);
                    // SC_RESTORE is posted just when the window still counts as minimised, meaning
                    // the desktop restored it. A window that has gone is treated as nothing to do.
                    ours = (w == nullptr || !w->minimized);
                }
                if (!ours) InputRestore(window);
                break;
            }
            default: break;
            }
            break;
        case SDL_MOUSEMOTION: InputPointerMove(window, p.x, p.y); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL numbers the middle button 2 and the right one 3, so they are swapped for
            // InputButton; extra buttons become 0, which it ignores.
            const int button = (e.button.button == SDL_BUTTON_LEFT) ? 1 : (e.button.button == SDL_BUTTON_RIGHT) ? 2
                             : (e.button.button == SDL_BUTTON_MIDDLE) ? 3 : 0;
            InputButton(window, button, e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks, p.x, p.y);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.y;
            // SDL inverts the sign under natural scrolling; undoing it gives the direction the
            // wheel was turned.
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            InputWheel(window, steps);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool extended = false;
            const int vk = VirtualKey(e.key.keysym, &extended);
            InputKey(window, vk, extended, e.type == SDL_KEYDOWN, e.key.repeat != 0);
            break;
        }
        case SDL_TEXTINPUT: InputText(window, e.text.text); break;
        case SDL_TEXTEDITING:
            // The answer is not needed: unfinished composition text has no WM_CHAR form to fall
            // back on.
            if (const auto hooks = GetImeHooks(); hooks.editing != nullptr) hooks.editing(window, e.edit.text, e.edit.start);
            break;
        default: break;
        }
    }
    Guard g(StateLock());
    const bool shown = I().cursorCount >= 0;
    // ShowCursor just counts and may run on another thread, so the visibility reaches SDL here, on
    // the video thread, after the events are handled.
    if (shown != I().cursorShownApplied && OnVideoThread()) {
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
        I().cursorShownApplied = shown;
    }
}

}  // namespace platform::user

using namespace platform::user;

BOOL GetKeyboardState(LPBYTE keyState)
{
    if (keyState == nullptr) return FALSE;
    Guard g(StateLock());
    std::memcpy(keyState, CurrentQueue().keyState, 256);
    return TRUE;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255) return 0;
    Guard g(StateLock());
    const BYTE b = CurrentQueue().keyState[virtualKey];
    // Moves the down bit to the sign bit and keeps the toggle: 0x81 becomes 0x8001, which tests as
    // negative.
    return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 1));
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255) return 0;
    Guard g(StateLock());
    // Just the down bit is reported; there is no record of presses since the last call.
    return static_cast<SHORT>((I().async[virtualKey] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT point)
{
    if (point == nullptr) return FALSE;
    Guard g(StateLock());
    *point = I().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    Guard g(StateLock());
    I().cursor = POINT{x, y};
    // Off the video thread the recorded position changes but the real pointer stays where it is.
    if (!OnVideoThread()) return TRUE;
    for (auto& [h, w] : Windows()) {
        if (w->sdl == nullptr || !w->IsVisible() || w->minimized || w->destroying) continue;
        const RECT c = ClientRectOnScreen(*w);
        // Right and bottom are exclusive, so a point on the shared edge of two adjoining windows
        // belongs to one of them.
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) continue;
        const POINT p = FromClient(*w, x - c.left, y - c.top);
        SDL_WarpMouseInWindow(w->sdl, p.x, p.y);
        break;
    }
    return TRUE;
}

POINT platform::test::MapWindowPoint(HWND window, int x, int y)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    // An unknown handle gives the point back unchanged.
    return w ? ToClient(*w, x, y) : POINT{x, y};
}

int ShowCursor(BOOL show)
{
    Guard g(StateLock());
    // Calls must balance: from 0, two hides give -2, and the cursor reappears after the second
    // show.
    I().cursorCount += show ? 1 : -1;
    return I().cursorCount;
}
