// Internal to platform/user: the state of the window system shared by its files. Not a public
// header; nothing outside this folder includes it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace platform::user {

// The locks of the window system, and their order.
//
// The state lock guards everything below (windows, classes, queues, the desktop, the activation) but
// the pixels of a framebuffer. Each top-level window's framebuffer has a mutex of its own, which
// guards its pixels, its size and what is pending for the screen; drawing code holds it for as long
// as it draws (LockWindowFramebuffer), and may call the window system meanwhile.
//
// The order is: a framebuffer's mutex first, then the state lock. A thread that holds a
// framebuffer's mutex may take the state lock; a thread that holds the state lock never waits for a
// framebuffer's mutex: it lets the state lock go first (LockWindowFramebuffer, PresentWindowRects
// and PresentPending look up the framebuffer, leave the state lock, then lock the framebuffer). A
// size change is therefore only recorded under the state lock (FitFramebuffer) and carried out by
// the next one to lock the framebuffer (Framebuffer::Fit). No code of the window system holds two
// framebuffers' mutexes at once. platform/gdi's lock, where it is held, comes before both.
//
// Both locks are re-entrant on one thread. Window procedures and SDL message boxes are never called
// with the state lock held; SDL video calls are (they call nothing of ours back), and the copy to
// the SDL window is made under the framebuffer's mutex alone.
std::recursive_mutex& StateLock();
using Guard = std::lock_guard<std::recursive_mutex>;

// The pixels live in a buffer of their own, or, while the window shows them unscaled in a surface
// of the same layout, in the SDL window's surface itself (then presenting copies nothing). Only the
// video thread moves them, under the mutex: into the surface when it presents, out of it before SDL
// may free it (a new surface after a size change, the SDL window destroyed).
struct Framebuffer {
    std::recursive_mutex mutex;  // see the lock order above
    // Guarded by the mutex:
    std::uint32_t* pixels = nullptr;  // own.data() or the surface's pixels; width * 4 bytes a row
    std::vector<std::uint32_t> own;
    SDL_Surface* surface = nullptr;  // the surface the pixels live in, or null
    int width = 0;
    int height = 0;
    platform::TouchedRects pending;  // touched, not yet shown
    bool resized = false;            // the whole window must be shown again
    // Guarded by the state lock: the client size, which the framebuffer takes at the next Fit.
    int wantedWidth = 0;
    int wantedHeight = 0;

    void Resize(int newWidth, int newHeight);
    // Takes the wanted size (mutex held; takes the state lock briefly, as the order allows).
    void Fit();
    void MoveOut();                     // into a buffer of its own (keeps the pixels)
    void MoveInto(SDL_Surface* target);  // into a surface of its size and layout
};

struct WindowClass {
    std::string name;
    std::string menuName;
    bool menuNameIsId = false;
    WNDCLASSEXA record{};  // its name and menu name point into the strings above
    bool system = false;
    int windows = 0;  // windows of this class that exist
};

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    WindowClass* windowClass = nullptr;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // the parent of a child window, the owner of a top-level one
    HMENU menu = nullptr;
    HMENU systemMenu = nullptr;
    std::string title;
    RECT rect{0, 0, 0, 0};  // outer rectangle: screen coordinates (a child: its parent's client)
    bool minimized = false;
    bool zoomed = false;
    bool topmost = false;
    bool destroying = false;

    RECT update{0, 0, 0, 0};  // update region, client coordinates (bounding rectangle)
    bool updateErase = false;
    bool paintHandedOut = false;

    std::shared_ptr<Framebuffer> framebuffer;  // top-level windows only

    // SDL side (the video thread only). The applied values avoid calls that change nothing.
    SDL_Window* sdl = nullptr;
    Uint32 sdlId = 0;
    bool needsSync = false;
    bool raiseRequested = false;
    bool appliedFullScreen = false;
    bool appliedVisible = false;
    bool appliedMinimized = false;
    bool appliedBordered = true;
    bool appliedTopmost = false;
    int appliedX = INT32_MIN;
    int appliedY = INT32_MIN;
    int appliedWidth = 0;
    int appliedHeight = 0;
    std::string appliedTitle;
    SDL_Surface* lastSurface = nullptr;
    int lastSurfaceWidth = 0;
    int lastSurfaceHeight = 0;
    bool presentAll = false;
    // Without a display (the dummy driver): what was handed to SDL to show, for the test hook.
    std::vector<std::uint32_t> shown;
    int shownWidth = 0;
    int shownHeight = 0;

    bool IsTopLevel() const { return (style & WS_CHILD) == 0; }
    bool IsVisible() const { return (style & WS_VISIBLE) != 0; }
};

// The thread-side state: the queue, the key state and the pump counter of one thread.
struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
};

struct ThreadQueue {
    DWORD threadId = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
    BYTE keyState[256] = {};
    bool pumpIdle = true;
    int modalDepth = 0;        // message boxes running their own loop on this thread
    int inSendMessage = 0;
    LONG messageTime = 0;
};

// All of these are called with StateLock held.
Window* FindWindow(HWND window);
ThreadQueue* FindQueue(DWORD threadId);
ThreadQueue& CurrentQueue();
std::map<HWND, std::unique_ptr<Window>>& Windows();
// The top-level window that stands for the application: the first made on the video thread that
// has no owner and still exists; null when there is none.
Window* MainWindow();

// SDL video: the thread that runs it (0 while it is not initialised).
DWORD VideoThread();
bool OnVideoThread();
bool EnsureVideo();          // initialises it on the calling thread; false when it cannot
void QuitVideoIfUnused();    // after the last top-level window is gone

// The display mode set by ChangeDisplaySettingsA (valid while platform::IsDisplayModeChanged).
int DisplayModeWidth();
int DisplayModeHeight();
void SetDisplayRefreshRateFromDesktop(int hertz);

// Screen geometry.
int ScreenWidth();
int ScreenHeight();
void DesktopSize(int* width, int* height);
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);  // amounts the frame adds on each side
RECT ClientRectOnScreen(const Window& window);             // the client area in screen coordinates
int ClientWidth(const Window& window);
int ClientHeight(const Window& window);
bool WantsFullScreen(const Window& window);
// Where a picture of the given size lies, scaled and centred with bars, in a surface (or window) of
// the given size; the whole surface for an empty picture.
SDL_Rect Letterbox(int pictureWidth, int pictureHeight, int surfaceWidth, int surfaceHeight);

// Applies the window's state to its SDL window (on the video thread at once, else at the next
// pump); state lock held. What it changes on the screen is shown by the next present.
void RequestSync(Window& window);
void SyncWindow(Window& window);
void MarkAllForSync();
// Applies what is still to be applied and presents what is pending, for every window; on the video
// thread, state lock NOT held (the presents take the framebuffers' mutexes).
void SyncAll();
// Copies what is pending of the window's framebuffer to its SDL window; on the video thread, state
// lock NOT held.
void PresentPending(HWND window);
// The window's SDL surface; the framebuffer's mutex and the state lock held. The framebuffer first
// moves out of a surface that SDL is about to replace.
SDL_Surface* TakeWindowSurface(Window& window, Framebuffer& framebuffer);
// Moves the window's framebuffer out of its SDL surface, before the SDL window is destroyed; state
// lock NOT held.
void PrepareSurfaceChange(HWND window);
// Notes the window size changes SDL reports (while video runs).
void WatchWindowSizes(bool on);
// After SDL was handed the rectangles to show, or all of the surface (framebuffer's mutex held):
// the test hook's copy.
void NoteShown(HWND window, SDL_Surface* surface, bool all, const SDL_Rect* rects, int count);

// Message boxes on the video thread run a loop of their own; meanwhile the thread makes no SDL
// call (SDL's box runs on a helper thread) and SDL events are not read.
bool ModalActive();
void EnterModal();
void LeaveModal();
void WaitForWake(DWORD milliseconds);

// Posts into the queue of the window's thread (coalescing pointer moves as the window system does).
bool PostToWindow(Window& window, UINT message, WPARAM wParam, LPARAM lParam);
void WakeThread(DWORD threadId);

// The cursor, in screen coordinates, and the physical key and button state.
POINT& CursorPosition();
BYTE* AsyncKeyState();
WPARAM MouseKeyFlags();
void ResetKeyState();

// The input paths shared by SDL events and the test hooks (lock not held). Client coordinates;
// buttons 1 left, 2 right, 3 middle; wheel steps positive away from the user; side-specific keys
// (VK_LSHIFT...) give the generic key's messages.
void InputPointerMove(HWND window, int x, int y);
void InputButton(HWND window, int button, bool down, int clicks, int x, int y);
void InputWheel(HWND window, int steps);
void InputKey(HWND window, int virtualKey, bool extended, bool down, bool repeat);
void InputText(HWND window, const char* utf8);
void InputClose(HWND window);
void InputFocus(HWND window, bool gained, bool immediate);
void InputExpose(HWND window);
void InputMinimize(HWND window);
void InputMaximize(HWND window);
void InputRestore(HWND window);
// SDL input events up to now are dropped (they reached a window while a message box was open).
void IgnoreSdlInputUntilNow();

// The SDL event translation; called by PeekMessageA on the video thread (lock not held).
void TranslateSdlEvents();
// Deactivates the application when the desktop has kept the focus away for a while.
void CheckFocusLoss();
// Test hooks at the start of a pump (frames, shots, injected input); lock not held.
void BeginPump();
// The shots still pending, written when the main window goes away.
void WriteRemainingShots(HWND window);

// Activation and focus changes, sending their messages (lock not held).
void ActivateWindow(HWND window, bool raise);
void DeactivateApplication();
HWND ActiveWindow();
HWND FocusWindow();

// Converts between our text (UTF-8 or the game's code page) and UTF-8 for SDL.
std::string ToDisplayText(const char* text);

}  // namespace platform::user
