// Menus, icons, cursors and brushes: handles the window system keeps for the program.
#include <algorithm>

#include "platform/kernel/error.h"
#include "platform/user/window_internal_sdl.h"

using namespace platform::user;

// Keeps menus as plain lists of command ids under numbered handles, and answers requests for
// system icons, cursors and stock brushes with handles computed from a number, with no object
// behind them. The menu functions work on one map in the shared state under the state lock.
// Windows refer to a menu by handle alone, so destroying a menu also has to clear those
// references. SetMenu is where a menu reaches a window's geometry, through the framebuffer and a
// sync request. Brush colours are looked up among the stock handles first and then through a
// registered function.
HMENU CreateMenu()
{
    Guard g(StateLock());
    const HMENU menu = reinterpret_cast<HMENU>(S().nextMenu);
    S().nextMenu += 2;
    S().menus[menu];
    return menu;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR)
{
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

BOOL DestroyMenu(HMENU menu)
{
    Guard g(StateLock());
    if (S().menus.erase(menu) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Windows hold the bare handle, so it is cleared here; otherwise GetMenu would go on returning
    // a menu that AppendMenuA and DeleteMenu reject.
    for (auto& [h, w] : S().windows) {
        if (w->menu == menu) w->menu = nullptr;
    }
    return TRUE;
}

BOOL SetMenu(HWND window, HMENU menu)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr || !w->IsTopLevel()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (menu != nullptr && S().menus.count(menu) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // The outer rectangle stays; the client area gives way to the menu bar (or takes its place).
    w->menu = menu;
    // The client height depends on whether a menu is set, so the framebuffer is refitted right
    // after the assignment and before the sync.
    FitFramebuffer(*w);
    RequestSync(*w);
    return TRUE;
}

HMENU GetMenu(HWND window)
{
    Guard g(StateLock());
    const Window* w = FindWindow(window);
    return (w != nullptr && w->IsTopLevel()) ? w->menu : nullptr;
}

HMENU GetSystemMenu(HWND window, BOOL revert)
{
    Guard g(StateLock());
    Window* w = FindWindow(window);
    if (w == nullptr) return nullptr;
    if (revert) return nullptr;
    if (w->systemMenu == nullptr) {
        const HMENU menu = reinterpret_cast<HMENU>(S().nextMenu);
        S().nextMenu += 2;
        S().menus[menu] = {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
        w->systemMenu = menu;
    }
    return w->systemMenu;
}

BOOL AppendMenuA(HMENU menu, UINT, UINT_PTR id, LPCSTR)
{
    Guard g(StateLock());
    auto it = S().menus.find(menu);
    if (it == S().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // Flags and text are dropped and the id alone is stored, so a separator takes up a position
    // and counts like any other item.
    it->second.push_back(id);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Guard g(StateLock());
    auto it = S().menus.find(menu);
    if (it == S().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    auto& items = it->second;
    if (flags & MF_BYPOSITION) {
        if (position >= items.size()) return FALSE;
        items.erase(items.begin() + position);
        return TRUE;
    }
    // Without MF_BYPOSITION the argument is a command id and the first match goes: deleting 5 from
    // {5, 7, 5} leaves {7, 5}.
    const auto found = std::find(items.begin(), items.end(), static_cast<UINT_PTR>(position));
    if (found == items.end()) return FALSE;
    items.erase(found);
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    Guard g(StateLock());
    auto it = S().menus.find(menu);
    return it == S().menus.end() ? -1 : static_cast<int>(it->second.size());
}

// Icons and cursors: the system's own are handles of their own numbers.

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (instance == nullptr && name != nullptr && IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<ULONG_PTR>(name);
        // The id is added to a fixed base, so 32512 (0x7F00) becomes the handle 0x7F007F00.
        if (id >= 32512 && id <= 32518) return reinterpret_cast<HICON>(0x7F000000u + id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance == nullptr && name != nullptr && IS_INTRESOURCE(name)) {
        const auto id = reinterpret_cast<ULONG_PTR>(name);
        if (id >= 32512 && id <= 32651) return reinterpret_cast<HCURSOR>(0x7E000000u + id);
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    Guard g(StateLock());
    const HCURSOR previous = S().cursor;
    S().cursor = cursor;
    return previous;
}

namespace platform {

HBRUSH GetStockBrush(int index)
{
    if (index < StockWhiteBrush || index > StockNullBrush) return nullptr;
    return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(0x7D000000u + static_cast<unsigned>(index)));
}

void SetBrushColorFunction(BrushColorFunction function)
{
    Guard g(StateLock());
    S().brushColor = function;
}

bool GetBrushColor(HBRUSH brush, std::uint32_t* rgb)
{
    static const std::uint32_t stock[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    for (int i = StockWhiteBrush; i <= StockNullBrush; ++i) {
        if (brush != GetStockBrush(i)) continue;
        if (i == StockNullBrush) return false;
        if (rgb) *rgb = stock[i];
        return true;
    }
    BrushColorFunction function = nullptr;
    {
        // The pointer is copied under the lock and called after its release, so the registered
        // function does not run while this call holds the state lock.
        Guard g(StateLock());
        function = S().brushColor;
    }
    return brush != nullptr && function != nullptr && function(brush, rgb);
}

}  // namespace platform
