// Window classes and windows, their procedures, styles, positions and sizes, activation and focus,
// update regions, system metrics, menus and icons.
//
// Windows are our own objects: a window handle names an entry of the layer's window table (never an
// address), so a destroyed or made-up handle is refused. Each top-level window is shown in an SDL
// window of its own; child windows exist only as objects. SDL video lives on one thread, the thread
// that creates the first top-level window (the application thread); top-level windows can only be
// made on it. Every window belongs to the thread that created it, which receives its messages.
//
// Screen coordinates are those of the desktop while the display mode is the desktop's own; while
// ChangeDisplaySettingsA has set a mode, the screen is that mode's size and a visible pop-up window
// (no caption, no sizing frame) that covers it is shown in SDL's desktop full screen, its picture
// scaled and letterboxed.
//
// What this window system does not do: no painting of non-client areas (the caption and the frame
// are the desktop's own decorations), no menus drawn or tracked (menus are only kept and attached),
// no timers, no window regions, no drag and drop, no icons loaded from resources.
#pragma once

#include "platform/types.h"
#include "platform/user/constants.h"
#include "platform/user/rect.h"

// Errors of the window system (GetLastError).
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
inline constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_INVALID_INDEX = 1413;
inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_NOCLOSE = 0x0200;

// The window class record. cbSize must be sizeof(WNDCLASSEXA).
struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
using LPWNDCLASSEXA = WNDCLASSEXA*;

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// Resource names given as numbers.
inline LPCSTR MAKEINTRESOURCEA(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0; }

// Class names (registered once per name, compared without regard to ASCII case). The system's own
// classes "BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR" and "STATIC" exist from
// the start; their procedure is the default one (they draw nothing).
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA windowClass);
// FALSE while a window of the class exists.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);

inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);
// WM_NCCREATE and WM_CREATE are sent before it returns; the window is shown when the style has
// WS_VISIBLE. Null (and the last error) when the class is unknown, a top-level window is asked for
// on a thread other than the one SDL video runs on, or SDL cannot make the window.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
// Sends WM_DESTROY and WM_NCDESTROY (owned and child windows go first). Only the owning thread may
// destroy a window.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
HWND GetParent(HWND window);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// The default handling of messages: WM_CLOSE destroys the window; WM_SYSCOMMAND carries out
// SC_CLOSE (sends WM_CLOSE), SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE (ShowWindow); Alt+F4 sends
// SC_CLOSE; Alt+Enter sends SC_MAXIMIZE, or SC_RESTORE while the window is in full screen;
// WM_ERASEBKGND fills the update area with the class brush and presents it; WM_PAINT validates the
// update region; WM_NCCREATE answers TRUE. Everything else answers 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window values. The user data and the procedure are pointer-sized. Setting answers the previous
// value (0 with the last error set on failure, or when the previous value was 0 with the last error
// cleared).
inline constexpr int GWL_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
LONG_PTR GetWindowLongA(HWND window, int index);
LONG_PTR SetWindowLongA(HWND window, int index, LONG_PTR value);

// Titles are the system's own texts (UTF-8 in our sources) or game texts (the game's code page):
// text that is valid UTF-8 is shown as it is, anything else is converted from the code page.
BOOL SetWindowTextA(HWND window, LPCSTR text);
// The title as it was set (the caller's bytes).
int GetWindowTextA(HWND window, LPSTR text, int size);

// Showing. Showing a top-level window also activates it, except SW_SHOWNA and SW_SHOWNOACTIVATE.
// SW_MAXIMIZE does not change the size: it shows, activates and marks the window zoomed.
// Answers whether the window was visible before.
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
BOOL BringWindowToTop(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);

inline HWND const HWND_TOP = nullptr;
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(static_cast<std::intptr_t>(1));
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
// Sizes are outer sizes (the frame included); a top-level window's position is in screen
// coordinates, a child's in its parent's client coordinates.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL GetWindowRect(HWND window, LPRECT rect);
// (0, 0, client width, client height). A minimised window keeps its client size here, so that a
// window-sized picture is not remade for the time it is minimised.
BOOL GetClientRect(HWND window, LPRECT rect);
// Grows a client rectangle to the outer rectangle for the style: the fixed frame (3 pixels) for
// WS_CAPTION or WS_DLGFRAME, 1 for WS_BORDER alone, the sizing frame (4) for WS_THICKFRAME, the
// caption (19) for WS_CAPTION, a menu bar (19) when asked, 2 for WS_EX_CLIENTEDGE.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ScreenToClient(HWND window, LPPOINT point);
BOOL ClientToScreen(HWND window, LPPOINT point);

// Activation is per process: at most one top-level window is active. Activation sends
// WM_ACTIVATEAPP (TRUE) when no window was active, then WM_ACTIVATE (WA_ACTIVE); deactivation sends
// WM_ACTIVATE (WA_INACTIVE), then WM_ACTIVATEAPP (FALSE) when no window is active afterwards. The
// active window is the last one shown, brought to the top or activated, until the desktop takes the
// input focus away (SDL focus events); with the dummy video driver nothing takes it away.
HWND GetActiveWindow();  // 0 unless the active window belongs to the calling thread
HWND SetActiveWindow(HWND window);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
// Keyboard messages go to the focus window, else to the active window.
HWND SetFocus(HWND window);
HWND GetFocus();

// Update regions: a bounding rectangle per window. A window with a non-empty update region gets
// WM_PAINT when its thread's queue is otherwise empty; the region is validated after the WM_PAINT
// has been dispatched, also when the procedure did not validate it, so that a pump always ends.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// The update rectangle (empty when none); with erase, a pending erase is carried out first
// (WM_ERASEBKGND, wParam 0). Answers whether the region is non-empty.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// System metrics. The screen is the desktop (SDL's desktop display mode; 1024x768 with the dummy
// driver) or, while a display mode is set, that mode.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_MOUSEPRESENT = 19;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CMOUSEBUTTONS = 43;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;
int GetSystemMetrics(int index);

// System commands (WM_SYSCOMMAND's wParam, masked with 0xFFF0).
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;

// Menus are kept, attached and detached, never drawn. LoadMenuA finds nothing: the program has no
// menu resources.
HMENU CreateMenu();
HMENU LoadMenuA(HINSTANCE instance, LPCSTR menuName);
BOOL DestroyMenu(HMENU menu);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
// The window's own system menu (made on first use), or with revert, FALSE: none is rebuilt.
HMENU GetSystemMenu(HWND window, BOOL revert);
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);

// Icons and cursors: the system's own are known by their numbers; a program's own resources are not
// there (null). They are shown as the desktop's defaults.
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDI_HAND = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDI_QUESTION = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDI_EXCLAMATION = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDI_ASTERISK = MAKEINTRESOURCEA(32516);
inline LPCSTR const IDI_WINLOGO = MAKEINTRESOURCEA(32517);
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDC_HAND = MAKEINTRESOURCEA(32649);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);

namespace platform {

// The stock brushes, by the numbers the GDI stock objects have (0 white, 1 light grey, 2 grey,
// 3 dark grey, 4 black, 5 none). The window system erases with them; the GDI layer answers the same
// handles for its stock brushes.
enum StockBrush : int {
    StockWhiteBrush = 0,
    StockLightGrayBrush = 1,
    StockGrayBrush = 2,
    StockDarkGrayBrush = 3,
    StockBlackBrush = 4,
    StockNullBrush = 5,
};
HBRUSH GetStockBrush(int index);  // null for another index

// How the window system learns the colour (0x00RRGGBB) of a brush that is not a stock brush: the GDI
// layer registers its answer. False for a brush that paints nothing (the null brush, an unknown one).
using BrushColorFunction = bool (*)(HBRUSH brush, std::uint32_t* rgb);
void SetBrushColorFunction(BrushColorFunction function);
bool GetBrushColor(HBRUSH brush, std::uint32_t* rgb);

// Whether a window is shown in full screen now (a pop-up covering the screen of a set display mode).
bool IsWindowFullScreen(HWND window);

}  // namespace platform
