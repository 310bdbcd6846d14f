// What the sound handles need of the application they run in: the calling thread's application
// window (the window a DirectSound device binds to) and that application's timer thread (which runs
// the fades and loop watches).
#pragma once

#include "platform/types.h"

class ITimerThread;

// 0 when the calling thread has no application.
HWND GetSoundWindow();
// Null when the calling thread has no application.
ITimerThread* GetSoundTimerThread();

// Until the application manager is merged: the calling thread's window and timer thread, as a test
// (or the application thread) declares them.
void BindSoundHost(HWND window, ITimerThread* timer);
