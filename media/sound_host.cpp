/*
 * Keeps a separate window and timer thread for each thread; both are null until BindSoundHost runs
 * on it.
 */
#include "media/sound_host.h"

namespace {
thread_local HWND t_Window = nullptr;
thread_local ITimerThread* t_Timer = nullptr;
}  // namespace

HWND GetSoundWindow() { return t_Window; }
ITimerThread* GetSoundTimerThread() { return t_Timer; }

void BindSoundHost(HWND window, ITimerThread* timer)
{
    t_Window = window;
    t_Timer = timer;
}
