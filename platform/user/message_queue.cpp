// Message queues: posting, peeking, dispatching and sending, per thread.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <vector>

#include "platform/kernel/error.h"
#include "platform/kernel/thread.h"
#include "platform/kernel/time.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/user_state_sdl.h"

namespace platform::user {
namespace {

// Both maps are read and changed with StateLock held. A thread's queue is made when it first calls
// CurrentQueue and removed by ThreadEnded, so a missing entry means the thread has not used
// messages yet or has already ended.
struct QueueTable {
    std::map<DWORD, std::unique_ptr<ThreadQueue>> queues;
    std::map<HWND, platform::MessageHandler> handlers;  // handles that are not windows
};

QueueTable& Q()
{
    static QueueTable* table = new QueueTable;  // never destroyed: threads may end during exit
    return *table;
}

// It is a condition_variable_any because the waits hold StateLock's recursive mutex, which a plain
// std::condition_variable does not accept. All threads share this one condition, so a wake-up says
// only that something changed somewhere, and a waiter has to look at its own state again.
std::condition_variable_any& WakeCondition()
{
    static std::condition_variable_any* condition = new std::condition_variable_any;
    return *condition;
}

void ThreadEnded(DWORD threadId);

// Made with the thread's queue; its destructor runs when the thread ends.
struct QueueOwner {
    // Stays 0 until CurrentQueue makes a queue for the thread, so that a thread without one ends
    // without any clean-up here.
    DWORD threadId = 0;
    ~QueueOwner()
    {
        if (threadId != 0) ThreadEnded(threadId);
    }
};
thread_local QueueOwner t_queueOwner;

// Windows of a thread that ends without destroying them go with it, without messages: the objects
// behind their procedures may already be gone.
void ThreadEnded(DWORD threadId)
{
    // Handles are collected rather than pointers because StateLock is released before
    // PrepareSurfaceChange is called, and the window table may change in between.
    std::vector<HWND> shown;
    {
        Guard g(StateLock());
        for (auto& [h, w] : Windows()) {
            if (w->threadId == threadId && w->sdl != nullptr) shown.push_back(h);
        }
    }
    for (HWND h : shown) PrepareSurfaceChange(h);  // SDL frees the surfaces with the windows
    Guard g(StateLock());
    auto& windows = Windows();
    for (auto it = windows.begin(); it != windows.end();) {
        Window& w = *it->second;
        if (w.threadId != threadId) {
            ++it;
            continue;
        }
        if (w.windowClass) --w.windowClass->windows;
        if (w.sdl != nullptr && OnVideoThread()) SDL_DestroyWindow(w.sdl);
        // erase gives the iterator to the next entry, so the loop advances by itself only past the
        // windows of other threads.
        it = windows.erase(it);
    }
    auto found = Q().queues.find(threadId);
    if (found != Q().queues.end()) {
        // The sender holds its own shared_ptr to the message, so setting done still reaches it
        // after the queue and its list are erased.
        for (auto& sent : found->second->sent) sent->done = true;  // their senders give up
        Q().queues.erase(found);
    }
    QuitVideoIfUnused();
    // Senders waiting in SendMessageA look again and find either done set or the owner's queue
    // gone.
    WakeCondition().notify_all();
    // SDL keeps per-thread data (its error text) for threads it did not make until told.
    SDL_TLSCleanup();
}

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    // Two zeros mean no filter; taken as a range they would let through message 0 alone. Otherwise
    // both ends are included: WM_KEYDOWN to WM_KEYUP (0x100 to 0x101) takes both and leaves
    // WM_CHAR (0x102) in the queue.
    if (filterMin == 0 && filterMax == 0) return true;
    return message >= filterMin && message <= filterMax;
}

// Climbs from window through its parents. The comparison comes before the top-level test, so a
// top-level ancestor is still recognised, and a window counts as its own descendant. The parent of
// a top-level window is not followed.
bool IsDescendant(HWND ancestor, HWND window)
{
    const Window* w = FindWindow(window);
    while (w != nullptr) {
        if (w->handle == ancestor) return true;
        if (w->IsTopLevel()) return false;
        w = FindWindow(w->parent);
    }
    return false;
}

bool MatchesWindow(HWND filter, HWND window)
{
    if (filter == nullptr) return true;
    // A filter of -1 selects the messages that belong to no window, such as those from
    // PostThreadMessageA.
    if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1))) return window == nullptr;
    return window == filter || IsDescendant(filter, window);
}

// Bit 7 says that the key is down and bit 0 is the toggle. Starting from 0x00, a press gives 0x81,
// the release 0x01, the next press 0x80 and its release 0x00.
void SetKey(BYTE* state, int vk, bool down, bool toggle)
{
    if (down) {
        if (toggle) state[vk] ^= 1;
        state[vk] |= 0x80;
    } else {
        state[vk] &= static_cast<BYTE>(~0x80);
    }
}

// The thread's key state follows the key and button messages as they are taken.
void ApplyKeyState(ThreadQueue& q, const MSG& m)
{
    BYTE* state = q.keyState;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const bool down = (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN);
        // Bit 30 of lParam is set when the key was already down. Auto-repeat must not flip the
        // toggle bit, or holding Caps Lock would switch it back and forth.
        const bool repeat = ((m.lParam >> 30) & 1) != 0;
        const int vk = static_cast<int>(m.wParam & 0xFF);
        const bool toggle = down && !repeat;
        SetKey(state, vk, down, toggle);
        const bool extended = ((m.lParam >> 24) & 1) != 0;
        const int scan = static_cast<int>((m.lParam >> 16) & 0xFF);
        // The generic key was updated above; the left or right one is now kept in step with it.
        // The two Shift keys are told apart by scan code, Ctrl and Alt by the extended bit. An
        // lParam of 0x00360001 has scan code 0x36, so VK_SHIFT also sets VK_RSHIFT.
        int side = 0;
        if (vk == VK_SHIFT) side = (scan == 0x36) ? VK_RSHIFT : VK_LSHIFT;
        if (vk == VK_CONTROL) side = extended ? VK_RCONTROL : VK_LCONTROL;
        if (vk == VK_MENU) side = extended ? VK_RMENU : VK_LMENU;
        if (side != 0) SetKey(state, side, down, toggle);
        break;
    }
    case WM_LBUTTONDOWN:
    // A double click arrives in place of the second button-down message, so it has to press the
    // button too.
    case WM_LBUTTONDBLCLK: SetKey(state, VK_LBUTTON, true, true); break;
    case WM_LBUTTONUP: SetKey(state, VK_LBUTTON, false, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: SetKey(state, VK_RBUTTON, true, true); break;
    case WM_RBUTTONUP: SetKey(state, VK_RBUTTON, false, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: SetKey(state, VK_MBUTTON, true, true); break;
    case WM_MBUTTONUP: SetKey(state, VK_MBUTTON, false, false); break;
    default: break;
    }
}

// Stamps the time and cursor position of this moment. For posted messages that is when they were
// posted, not when they are taken; WM_QUIT and WM_PAINT are made, and so stamped, when
// PeekMessageA hands them out.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = CursorPosition();
    return m;
}

// Handles the messages other threads sent to this one.
void ProcessSentMessages()
{
    // One message is taken per round and StateLock is released while its procedure runs, so the
    // procedure may send messages itself and other threads can go on.
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        WNDPROC procedure = nullptr;
        {
            Guard g(StateLock());
            ThreadQueue& q = CurrentQueue();
            if (q.sent.empty()) return;
            sent = q.sent.front();
            q.sent.pop_front();
            // If the window was destroyed after the message was sent, the procedure stays null:
            // the result is 0 and the sender is released all the same.
            if (const Window* w = FindWindow(sent->window)) procedure = w->procedure;
            // A count and not a flag, because a procedure that sends to another thread comes back
            // into this function while it waits.
            ++q.inSendMessage;
        }
        const LRESULT result = procedure ? procedure(sent->window, sent->message, sent->wParam, sent->lParam) : 0;
        {
            Guard g(StateLock());
            --CurrentQueue().inSendMessage;
            // Result and done change under one hold of the lock, so a sender that sees done reads
            // the finished result.
            sent->result = result;
            sent->done = true;
        }
        WakeCondition().notify_all();
    }
}

// Once the video thread's queue has run dry: the desktop's own minimise or restore that the
// window's procedure did not follow is undone.
void ReconcileWindows()
{
    Guard g(StateLock());
    for (auto& [h, w] : Windows()) {
        if (w->sdl != nullptr && w->IsVisible() && w->minimized != w->appliedMinimized) RequestSync(*w);
    }
}

}  // namespace

// Takes no lock: the pointer holds good only while the caller keeps StateLock, since ThreadEnded
// may erase the queue.
ThreadQueue* FindQueue(DWORD threadId)
{
    auto it = Q().queues.find(threadId);
    return it == Q().queues.end() ? nullptr : it->second.get();
}

// The caller holds StateLock. The first call on a thread makes its queue and gives t_queueOwner
// the thread's id, which is what later makes the thread's end run ThreadEnded.
ThreadQueue& CurrentQueue()
{
    const DWORD id = GetCurrentThreadId();
    auto& slot = Q().queues[id];
    if (!slot) {
        slot = std::make_unique<ThreadQueue>();
        slot->threadId = id;
        t_queueOwner.threadId = id;
    }
    return *slot;
}

// The thread id is not needed, because the shared condition wakes every waiter.
void WakeThread(DWORD) { WakeCondition().notify_all(); }

bool PostToWindow(Window& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadQueue* q = FindQueue(w.threadId);
    if (q == nullptr) return false;
    // One pending pointer move per window is enough: a newer one replaces it.
    if (message == WM_MOUSEMOVE && !q->posted.empty() && q->posted.back().message == WM_MOUSEMOVE && q->posted.back().hwnd == w.handle) {
        // Only the last entry is looked at, so the order around other input is kept: move, move
        // becomes one message, but move, button down, move stays three.
        q->posted.back() = MakeMessage(w.handle, message, wParam, lParam);
    } else {
        q->posted.push_back(MakeMessage(w.handle, message, wParam, lParam));
    }
    WakeCondition().notify_all();
    return true;
}

// Asks about the video thread's queue, whichever thread calls.
bool ModalActive()
{
    const ThreadQueue* q = FindQueue(VideoThread());
    return q != nullptr && q->modalDepth > 0;
}

// Counted so that modal loops can nest, and kept per thread, so LeaveModal has to be called on the
// same thread. While the video thread's count is above zero, PeekMessageA does not read SDL events
// or start a pump there.
void EnterModal()
{
    Guard g(StateLock());
    ++CurrentQueue().modalDepth;
}

void LeaveModal()
{
    Guard g(StateLock());
    --CurrentQueue().modalDepth;
}

// Waits until the condition holds or the time runs out, waking for any message.
void WaitForWake(DWORD milliseconds)
{
    // The wait gives up one level of the recursive mutex. A caller already holding StateLock would
    // keep it through the wait and block the threads it is waiting for.
    std::unique_lock<std::recursive_mutex> lock(StateLock());
    WakeCondition().wait_for(lock, std::chrono::milliseconds(milliseconds));
}

}  // namespace platform::user

using namespace platform::user;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Guard g(StateLock());
    if (window == nullptr) {
        // With no window the message goes to the calling thread's own queue. That thread is
        // running, so nobody needs waking.
        CurrentQueue().posted.push_back(MakeMessage(nullptr, message, wParam, lParam));
        return TRUE;
    }
    Window* w = FindWindow(window);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!PostToWindow(*w, message, wParam, lParam)) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    return TRUE;
}

// The target must have a queue already, which it gets from its first call that reaches
// CurrentQueue, PeekMessageA for one. Until then posting to it fails.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    Guard g(StateLock());
    ThreadQueue* q = FindQueue(threadId);
    if (q == nullptr) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    q->posted.push_back(MakeMessage(nullptr, message, wParam, lParam));
    WakeCondition().notify_all();
    return TRUE;
}

// Quitting is a flag and not a queue entry, so PeekMessageA reports it after the posted messages
// that match. Calling this twice before it is taken gives one WM_QUIT with the later code.
void PostQuitMessage(int exitCode)
{
    Guard g(StateLock());
    ThreadQueue& q = CurrentQueue();
    q.quitPosted = true;
    q.quitCode = exitCode;
}

// Messages are looked for in a fixed order: SDL events are first turned into input, then sent
// messages are handled, then come posted messages, WM_QUIT and last WM_PAINT. FALSE means that
// none matched.
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool beginPump = false;
    bool video = false;
    {
        Guard g(StateLock());
        ThreadQueue& q = CurrentQueue();
        video = OnVideoThread() && q.modalDepth == 0;
        // pumpIdle was set by the last peek that found nothing, so the first peek after it begins
        // a new pump. If peeks answer TRUE, TRUE, FALSE, TRUE, the fourth one calls BeginPump.
        if (video && q.pumpIdle) {
            q.pumpIdle = false;
            beginPump = true;
        }
    }
    // Called without StateLock because it may run a close handler. What it posts to this thread
    // can be returned by this same peek.
    if (beginPump) BeginPump();
    if (video) {
        TranslateSdlEvents();
        CheckFocusLoss();
        SyncAll();
    }
    ProcessSentMessages();

    Guard g(StateLock());
    ThreadQueue& q = CurrentQueue();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        // Messages that do not match stay where they are and keep their order for a later peek.
        if (!InRange(it->message, filterMin, filterMax) || !MatchesWindow(window, it->hwnd)) continue;
        *message = *it;
        q.messageTime = static_cast<LONG>(it->time);
        if (remove) {
            // Key state changes only on removal; otherwise looking at a key press and then taking
            // it would flip its toggle twice.
            ApplyKeyState(q, *it);
            q.posted.erase(it);
        }
        return TRUE;
    }
    // The window filter does not apply to WM_QUIT, only the message range does.
    if (q.quitPosted && InRange(WM_QUIT, filterMin, filterMax)) {
        *message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (remove) q.quitPosted = false;
        return TRUE;
    }
    // WM_PAINT is not stored; it is made from a window's non-empty update rectangle once nothing
    // else is left, so several invalidations end in one paint.
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        for (auto& [h, w] : Windows()) {
            if (w->threadId != q.threadId || w->destroying || w->paintHandedOut || IsRectEmpty(&w->update)) continue;
            if (!MatchesWindow(window, h)) continue;
            *message = MakeMessage(h, WM_PAINT, 0, 0);
            // Peeking without removal leaves the paint on offer. Once handed out, the window is
            // passed over for as long as this flag stays set.
            if (remove) w->paintHandedOut = true;
            return TRUE;
        }
    }
    if (video) ReconcileWindows();
    q.pumpIdle = true;
    return FALSE;
}

// Only Backspace, Tab, Enter and Escape give a WM_CHAR here. It carries the key's own lParam, so
// repeat count and scan code go with it.
BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr || message->message != WM_KEYDOWN) return FALSE;
    int ch = 0;
    switch (message->wParam & 0xFF) {
    case VK_BACK: ch = 0x08; break;
    case VK_TAB: ch = 0x09; break;
    case VK_RETURN: ch = 0x0D; break;
    case VK_ESCAPE: ch = 0x1B; break;
    default: return FALSE;
    }
    Guard g(StateLock());
    Window* w = FindWindow(message->hwnd);
    if (w == nullptr) return FALSE;
    ThreadQueue* q = FindQueue(w->threadId);
    if (q == nullptr) return FALSE;
    // The character comes before anything posted after its key.
    q->posted.push_front(MakeMessage(message->hwnd, WM_CHAR, static_cast<WPARAM>(ch), message->lParam));
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr) return 0;
    WNDPROC procedure = nullptr;
    RECT paintedUpdate{0, 0, 0, 0};
    {
        Guard g(StateLock());
        const Window* w = FindWindow(message->hwnd);
        // The window may have been destroyed since the message was taken, and a procedure is run
        // only on the thread that owns its window.
        if (w == nullptr || w->threadId != GetCurrentThreadId()) return 0;
        procedure = w->procedure;
        paintedUpdate = w->update;
    }
    const LRESULT result = procedure ? procedure(message->hwnd, message->message, message->wParam, message->lParam) : 0;
    if (message->message == WM_PAINT) {
        // A procedure that did not validate is not asked again for the same region, so that
        // every pump ends; one that invalidated anew while painting is.
        Guard g(StateLock());
        Window* w = FindWindow(message->hwnd);
        // With an update of (0, 0, 100, 50) before the call, the same rectangle afterwards is
        // cleared, while (0, 0, 200, 50) shows a new invalidation and is kept.
        if (w != nullptr && w->paintHandedOut && EqualRect(&w->update, &paintedUpdate)) {
            w->update = RECT{0, 0, 0, 0};
            w->updateErase = false;
        }
    }
    return result;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    std::shared_ptr<SentMessage> sent;
    DWORD owner = 0;
    {
        Guard g(StateLock());
        Window* w = FindWindow(window);
        if (w == nullptr) {
            // Registered handlers are tried only when the handle is not a window, so a real window
            // takes precedence over a handler for the same value.
            const auto it = Q().handlers.find(window);
            if (it == Q().handlers.end()) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            procedure = it->second;
        } else if (w->threadId == GetCurrentThreadId()) {
            procedure = w->procedure;
        } else {
            ThreadQueue* q = FindQueue(w->threadId);
            if (q == nullptr) return 0;
            // Shared between sender and queue, so neither is left with a dangling message if the
            // other goes first.
            sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam});
            q->sent.push_back(sent);
            // The thread is remembered and not the window: the window may be destroyed while the
            // message waits, and its thread still answers.
            owner = w->threadId;
            WakeCondition().notify_all();
        }
    }
    if (!sent) return procedure ? procedure(window, message, wParam, lParam) : 0;
    // Another thread's window: wait for its owner, handling what is sent to this thread meanwhile.
    for (;;) {
        // Two threads that send to each other would otherwise both wait for ever.
        ProcessSentMessages();
        std::unique_lock<std::recursive_mutex> lock(StateLock());
        if (sent->done) return sent->result;
        if (FindQueue(owner) == nullptr) return 0;
        // A message sent to this thread just before the lock was taken has already given its
        // notification, so the wait is cut into 50 ms pieces and the loop handles it on the next
        // round.
        WakeCondition().wait_for(lock, std::chrono::milliseconds(50));
    }
}

// Direct calls on the owning thread are not counted: it is TRUE only while a message from the sent
// list is being handled.
BOOL InSendMessage()
{
    Guard g(StateLock());
    return CurrentQueue().inSendMessage > 0 ? TRUE : FALSE;
}

LONG GetMessageTime()
{
    Guard g(StateLock());
    return CurrentQueue().messageTime;
}

namespace platform {

void SetMessageHandler(HWND window, MessageHandler handler)
{
    Guard g(StateLock());
    if (handler) {
        Q().handlers[window] = handler;
    } else {
        Q().handlers.erase(window);
    }
}

}  // namespace platform
