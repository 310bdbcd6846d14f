// Message boxes over SDL's message box (see message_box.h).
#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/log.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/user_state_sdl.h"

namespace platform::user {
namespace {

// What the boxes and the test functions share. MessageBoxA, SetMessageBoxAnswer and
// GetMessageBoxRecord touch it only while they hold StateLock().
struct BoxState {
    // 0 means that no answer is set, so it can stand for "show the box"; the button ids start at
    // 1.
    int testAnswer = 0;
    bool environmentRead = false;
    platform::test::MessageBoxRecord record;
};

BoxState& B()
{
    // Never freed, so a box shown while static objects are being destroyed at exit still finds its
    // state.
    static BoxState* state = new BoxState;
    return *state;
}

// Tries the names first, ignoring case, then a number: "Yes" and "6" both give IDYES. A number
// outside 1 to 7, or a word not listed (atoi makes it 0), gives 0, no answer.
int ParseAnswer(const char* value)
{
    static const struct {
        const char* name;
        int id;
    } names[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
                 {"ignore", IDIGNORE}, {"yes", IDYES}, {"no", IDNO}};
    for (const auto& n : names) {
        if (SDL_strcasecmp(value, n.name) == 0) return n.id;
    }
    const int id = std::atoi(value);
    return (id >= IDOK && id <= IDNO) ? id : 0;
}

// The caller holds StateLock(). The environment is looked at on the first call only, and an answer
// already set wins over it.
int TestAnswer()
{
    BoxState& b = B();
    if (!b.environmentRead) {
        b.environmentRead = true;
        if (const char* value = std::getenv("ZANTORIE_TEST_MESSAGEBOX")) {
            if (b.testAnswer == 0) b.testAnswer = ParseAnswer(value);
        }
    }
    return b.testAnswer;
}

struct Button {
    int id;
    const char* label;
};

// The low four bits of the type choose the set. An unknown value gets a single OK, so the list is
// never empty; DefaultButton and EscapeAnswer index it relying on that.
std::vector<Button> Buttons(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "Yes"}, {IDNO, "No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

int DefaultButton(UINT type, const std::vector<Button>& buttons)
{
    // MB_YESNO | MB_DEFBUTTON2 is 0x104, which gives index 1, the No button. MB_DEFBUTTON3 on the
    // same box gives index 2, past the end, and falls back to Yes.
    const size_t index = (type >> 8) & 0xF;
    return buttons[index < buttons.size() ? index : 0].id;
}

// The answer when the box is closed without a button.
int EscapeAnswer(UINT type, const std::vector<Button>& buttons)
{
    for (const Button& b : buttons) {
        if (b.id == IDCANCEL) return IDCANCEL;
    }
    switch (type & 0xF) {
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return buttons[0].id;
    }
}

bool IsHeadlessDriver(const char* name) { return name != nullptr && (SDL_strcasecmp(name, "dummy") == 0 || SDL_strcasecmp(name, "offscreen") == 0); }

bool DisplayAvailable()
{
    // Once video runs, the driver in use decides; the environment only predicts it before that.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return !IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    if (IsHeadlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x != nullptr && x[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::string utf8Text = ToDisplayText(text ? text : "");
    const std::string utf8Caption = ToDisplayText(caption ? caption : "Error");
    const std::vector<Button> buttons = Buttons(type);
    int answer = 0;
    bool video = false;
    bool videoElsewhere = false;
    SDL_Window* parent = nullptr;
    {
        // Held only to record the call and read the state. The box can stay open for as long as
        // the user likes, so it is shown after the lock is released.
        Guard g(StateLock());
        BoxState& b = B();
        ++b.record.count;
        // The record keeps the caller's bytes, not the converted text, and a null caption is
        // recorded as empty although the box shows "Error".
        b.record.text = text ? text : "";
        b.record.caption = caption ? caption : "";
        b.record.type = type;
        answer = TestAnswer();
        video = OnVideoThread();
        videoElsewhere = VideoThread() != 0 && !video;
        if (const Window* w = FindWindow(owner)) parent = (video && w->sdl != nullptr && !w->appliedFullScreen) ? w->sdl : nullptr;
    }
    // Without a display, and on a thread other than the one that runs SDL video (SDL's box would
    // use the video state that thread owns), the box answers at once with its default button.
    if (answer == 0 && (!DisplayAvailable() || videoElsewhere)) {
        answer = DefaultButton(type, buttons);
        if (videoElsewhere) std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
    }
    if (answer != 0) {
        LogDiagnostic("MessageBoxA() %s: %s -> %d", utf8Caption.c_str(), utf8Text.c_str(), answer);
        return answer;
    }

    std::vector<SDL_MessageBoxButtonData> data;
    const int defaultId = DefaultButton(type, buttons);
    const int escapeId = EscapeAnswer(type, buttons);
    for (const Button& b : buttons) {
        Uint32 flags = 0;
        // One button can carry both flags: the OK of an MB_OK box answers Return as well as
        // Escape.
        if (b.id == defaultId) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.id == escapeId) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, b.id, b.label});
    }
    SDL_MessageBoxData box{};
    const UINT icon = type & 0xF0;
    box.flags = icon == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
    box.window = parent;
    box.title = utf8Caption.c_str();
    box.message = utf8Text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    // The box only points into data and the two strings, so they must outlive the call and data
    // must not grow after this.
    box.buttons = data.data();

    // A box the desktop cannot show answers as a box without a display does, rather than with a
    // failure that a question's caller would read as "no" for ever.
    const auto unshown = [&] {
        std::fprintf(stderr, "%s: %s\n", utf8Caption.c_str(), utf8Text.c_str());
        LogDiagnostic("MessageBoxA() SDL_ShowMessageBox: %s", SDL_GetError());
        return defaultId;
    };
    if (!video) {
        int pressed = -1;
        if (SDL_ShowMessageBox(&box, &pressed) != 0) return unshown();
        // SDL leaves -1 when the box was closed without a button.
        return pressed < 0 ? escapeId : pressed;
    }
    // On the video thread the box runs on a helper thread while this thread goes on handling what
    // is posted to it, as a modal loop does; it makes no SDL call meanwhile.
    std::atomic<bool> done{false};
    // Plain ints are enough here: the helper writes them, and this thread reads them only after
    // join().
    int pressed = -1;
    int result = 0;
    EnterModal();
    std::thread helper([&] {
        result = SDL_ShowMessageBox(&box, &pressed);
        // SDL did not create this thread, so its per-thread SDL data has to be released by hand.
        SDL_TLSCleanup();
        // Set before the wake, so that the woken loop finds it true.
        done = true;
        WakeThread(0);
    });
    bool quit = false;
    int quitCode = 0;
    while (!done) {
        MSG m;
        while (!done && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // Taking WM_QUIT removes it from the queue, so it is remembered and posted again
                // after the box closes, for the caller's own loop. The box stays open meanwhile.
                quit = true;
                quitCode = static_cast<int>(m.wParam);
                continue;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (!done) WaitForWake(20);
    }
    // The helper uses this function's locals by reference, so it must end before they do.
    helper.join();
    LeaveModal();
    {
        Guard g(StateLock());
        IgnoreSdlInputUntilNow();
    }
    if (quit) PostQuitMessage(quitCode);
    if (result != 0) return unshown();
    return pressed < 0 ? escapeId : pressed;
}

namespace platform::test {

void SetMessageBoxAnswer(int answer)
{
    Guard g(StateLock());
    // Keeps a later TestAnswer() from reading the variable over this choice: after an answer of 0,
    // boxes are shown even with the variable set to "yes".
    B().environmentRead = true;
    B().testAnswer = answer;
}

MessageBoxRecord GetMessageBoxRecord()
{
    Guard g(StateLock());
    return B().record;
}

}  // namespace platform::test
