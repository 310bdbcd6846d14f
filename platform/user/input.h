// Keyboard and pointer state: virtual-key codes, the per-thread key state, the physical state now,
// the cursor position in screen coordinates and the cursor's visibility.
#pragma once

#include "platform/types.h"

// Virtual-key codes. Letters and digits are their upper-case ASCII codes ('A' 0x41, '0' 0x30).
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD9 = 0x69;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F10 = 0x79;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_1 = 0xBA;       // ;
inline constexpr int VK_OEM_PLUS = 0xBB;    // =
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;       // /
inline constexpr int VK_OEM_3 = 0xC0;       // `
inline constexpr int VK_OEM_4 = 0xDB;       // [
inline constexpr int VK_OEM_5 = 0xDC;       // backslash
inline constexpr int VK_OEM_6 = 0xDD;       // ]
inline constexpr int VK_OEM_7 = 0xDE;       // '

// The calling thread's key state as of the last key or button message it took: bit 7 down, bit 0
// toggled (each press flips it). The buffer holds 256 bytes.
BOOL GetKeyboardState(LPBYTE keyState);
// One key of the same state: the sign bit down, bit 0 toggled.
SHORT GetKeyState(int virtualKey);
// The state now (as SDL last reported it): the sign bit down.
SHORT GetAsyncKeyState(int virtualKey);

// The cursor in screen coordinates (in full screen, the coordinates of the scaled picture, which
// are the screen's). It follows the pointer while the pointer is over one of our windows or a
// button is held; elsewhere it is where the desktop says, or, where that cannot be asked, just
// outside the window the pointer left.
BOOL GetCursorPos(LPPOINT point);
// Moves the cursor; the real pointer is moved when the position lies in one of our windows.
BOOL SetCursorPos(int x, int y);
// The display counter: the cursor is shown while it is 0 or more. Answers the new count.
int ShowCursor(BOOL show);
