// The window system used from more than one thread: a thread drawing into a window DC while the
// window's own thread pumps, resizes and presents, and the end of a thread that had a queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/event.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/thread.h"
#include "platform/user/framebuffer.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

namespace {

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Ends the process when the test has not finished in time: a deadlock would otherwise hold the run
// until CTest's own time-out, without saying where.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_Thread([this, limit] {
              std::unique_lock lock(m_Mutex);
              if (!m_Condition.wait_for(lock, limit, [this] { return m_Done; })) {
                  std::fprintf(stderr, "watchdog: no end after %lld s: the threads are deadlocked\n",
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_Mutex);
            m_Done = true;
        }
        m_Condition.notify_all();
        m_Thread.join();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Done = false;
    std::thread m_Thread;
};

TEST(WindowThreads, DrawingIntoAWindowDCWhileTheWindowThreadPumpsResizesAndPresents)
{
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = &DefWindowProcA;
    c.lpszClassName = "WindowThreads";
    ASSERT_NE(RegisterClassExA(&c), 0);
    HWND window = CreateWindowExA(0, "WindowThreads", "threads", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Pump();

    const Watchdog watchdog(std::chrono::seconds(40));
    std::atomic<bool> stop{false};
    std::atomic<long> draws{0};
    std::atomic<long> failures{0};
    std::thread drawer([&] {
        // A 32-bit top-down picture, drawn at places that move, through a fresh DC each time as a
        // game's drawing thread does for every frame.
        constexpr int kSide = 48;
        std::vector<std::uint32_t> bits(kSide * kSide);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kSide;
        info.bmiHeader.biHeight = kSide;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        for (long i = 0; !stop.load(); ++i) {
            for (auto& p : bits) p = static_cast<std::uint32_t>(i * 0x010203);
            HDC dc = GetDC(window);
            if (dc == nullptr) {
                ++failures;
                continue;
            }
            const int x = static_cast<int>(i * 7 % 280);
            const int y = static_cast<int>(i * 5 % 200);
            if (SetDIBitsToDevice(dc, x, y, kSide, kSide, 0, 0, 0, kSide, bits.data(), &info, DIB_RGB_COLORS) == 0) ++failures;
            ReleaseDC(window, dc);
            ++draws;
        }
    });

    // The window's thread: messages, size changes (the framebuffer follows) and presents, for a few
    // seconds of real time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    long rounds = 0;
    for (; std::chrono::steady_clock::now() < end; ++rounds) {
        Pump();
        const int width = (rounds & 1) ? 300 : 320;
        const int height = (rounds & 2) ? 200 : 240;
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(window, nullptr, TRUE);
        platform::PresentWindow(window);
        {
            platform::ScopedWindowFramebuffer fb(window);
            ASSERT_TRUE(fb.IsLocked());
            EXPECT_EQ(fb.Get().width, width);
            EXPECT_EQ(fb.Get().height, height);
        }
    }
    stop = true;
    drawer.join();
    Pump();
    EXPECT_GT(rounds, 10);
    EXPECT_GT(draws.load(), 10);
    EXPECT_EQ(failures.load(), 0);
    DestroyWindow(window);
}

// Checked from a thread-local object of the ending thread that was made before its queue, so that
// it goes after the queue: by then the queue must be gone and the thread not yet reported ended.
struct EndWitness {
    HANDLE* handle = nullptr;
    DWORD threadId = 0;
    std::atomic<bool>* queueGone = nullptr;
    std::atomic<bool>* stillRunning = nullptr;
    ~EndWitness()
    {
        if (handle == nullptr) return;
        *queueGone = PostThreadMessageA(threadId, WM_USER, 0, 0) == FALSE;
        DWORD code = 0;
        *stillRunning = GetExitCodeThread(*handle, &code) && code == STILL_ACTIVE;
    }
};
thread_local EndWitness t_witness;

struct EndRecord {
    HANDLE handle = nullptr;
    HANDLE go = nullptr;
    std::atomic<bool> queueGone{false};
    std::atomic<bool> stillRunning{false};
};

unsigned EndingThread(void* p)
{
    auto* record = static_cast<EndRecord*>(p);
    t_witness.handle = &record->handle;
    t_witness.threadId = GetCurrentThreadId();
    t_witness.queueGone = &record->queueGone;
    t_witness.stillRunning = &record->stillRunning;
    MSG m;
    PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the thread has a queue from here on
    WaitForSingleObject(record->go, INFINITE);     // its handle is known
    return 7;
}

TEST(WindowThreads, AThreadIsReportedEndedOnlyAfterItsQueueAndThreadLocalsAreGone)
{
    EndRecord record;
    record.go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(record.go, nullptr);
    unsigned id = 0;
    record.handle = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &EndingThread, &record, 0, &id));
    ASSERT_NE(record.handle, nullptr);
    SetEvent(record.go);
    ASSERT_EQ(WaitForSingleObject(record.handle, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(record.queueGone.load()) << "the queue went with the thread's locals";
    EXPECT_TRUE(record.stillRunning.load()) << "the thread counted as running while its locals were destroyed";
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0)) << "nothing is posted to an ended thread";
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(record.handle, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(record.handle);
    CloseHandle(record.go);
}

}  // namespace
