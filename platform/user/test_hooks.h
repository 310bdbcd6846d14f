// Test hooks of the window system, each off unless a test or an environment variable turns it on.
//
// Frames: the window system counts the message pumps of the thread that runs SDL video. A pump
// begins with the first PeekMessageA after one that found the queue empty; pump N is frame N
// (counting from 1). At the start of pump N, before SDL events are read:
//   1. the shots stamped N - 1 are written (the picture as the first N - 1 frames left it);
//   2. with ZANTORIE_TEST_FRAMES=F and N = F + 1, the run is closed as a forced close would
//      (the registered close handler, else WM_CLOSE to the active window);
//   3. the injected events stamped N are delivered, in file order, as SDL events would be.
// Shots still pending when the last top-level window is destroyed are written then.
//
// ZANTORIE_TEST_INPUT=FILE (see the README): one event a line, "FRAME EVENT ARGUMENTS";
// ZANTORIE_TEST_SHOTS=N:PATH[,N:PATH...]: 24-bit BMP files of the main window's framebuffer.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform {

// How a forced close of the calling thread's application is done: the application registers it so
// that a frame limit ends the run without questions. Null removes it.
using ForcedCloseHandler = void (*)(void* context);
void SetForcedCloseHandler(ForcedCloseHandler handler, void* context);

}  // namespace platform

namespace platform::test {

// The pumps begun on the SDL video thread so far.
unsigned GetFrameCount();

// Events delivered to a window as if SDL had reported them. Coordinates are client coordinates.
// Buttons: 1 left, 2 right, 3 middle. Wheel steps: positive away from the user.
void InjectPointerMove(HWND window, int x, int y);
void InjectButton(HWND window, int button, bool down, int x, int y);
void InjectWheel(HWND window, int steps);
void InjectKey(HWND window, int virtualKey, bool down, bool repeat = false);
void InjectText(HWND window, const char* utf8);
void InjectCloseButton(HWND window);
void InjectFocus(HWND window, bool gained);
void InjectExpose(HWND window);
// The desktop's own minimise, maximise and restore of the window.
void InjectMinimize(HWND window);
void InjectMaximize(HWND window);
void InjectRestore(HWND window);

// The client point that a pixel of the window's SDL window shows (in full screen, through the
// letterbox of the scaled picture).
POINT MapWindowPoint(HWND window, int x, int y);

// Parses the lines of an input file into a schedule that the pumps deliver (replaces any earlier
// one). False, with the line number and reason in error, on the first bad line.
bool LoadInputScript(const std::string& text, std::string* error);
// Shots "N:PATH[,N:PATH...]" (replaces any earlier ones); false on a bad list.
bool SetShots(const std::string& list, std::string* error);
// The frame limit (0: none).
void SetFrameLimit(unsigned frames);

}  // namespace platform::test
