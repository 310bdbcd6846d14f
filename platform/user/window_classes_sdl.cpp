// Window classes: the system's own and those the program registers.
#include <cstring>

#include "platform/kernel/error.h"
#include "platform/user/window_internal_sdl.h"

namespace platform::user {

// Keeps the table of window classes in the shared State, where names are compared without regard
// to ASCII case. Classes adds the system's own entries on first use, so lookup, registration and
// removal all find them in place. A program's class belongs to the instance that registered it,
// while a system class matches any instance. FindClass answers a pointer to an entry the table
// owns, which stays good until UnregisterClassA erases that class.
bool EqualNoCase(const std::string& a, const char* b)
{
    if (b == nullptr || a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        // Only a to z are folded, whatever the locale: 'b' (98) becomes 66, which is 'B'. Bytes
        // above 127 must match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

namespace {

LRESULT SystemClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterSystemClasses(ClassTable& table)
{
    static const char* const names[] = {"BUTTON", "COMBOBOX", "EDIT", "LISTBOX", "MDICLIENT", "SCROLLBAR", "STATIC"};
    for (const char* name : names) {
        auto c = std::make_unique<WindowClass>();
        c->name = name;
        // Makes FindClass ignore the instance and UnregisterClassA pass the entry over.
        c->system = true;
        c->record.cbSize = sizeof(WNDCLASSEXA);
        c->record.lpfnWndProc = &SystemClassProcedure;
        c->record.hbrBackground = GetStockBrush(StockWhiteBrush);
        // Points into the entry's own string. The entry is on the heap and does not move when the
        // vector grows, so the pointer stays valid.
        c->record.lpszClassName = c->name.c_str();
        table.classes.push_back(std::move(c));
    }
}

}  // namespace

ClassTable& Classes()
{
    ClassTable& table = S().classes;
    // An empty table means first use; system classes are not erased, so this runs once per table.
    if (table.classes.empty()) RegisterSystemClasses(table);
    return table;
}

WindowClass* FindClass(const char* name, HINSTANCE instance, bool anyInstance)
{
    if (name == nullptr) return nullptr;
    for (auto& c : Classes().classes) {
        if (!EqualNoCase(c->name, name)) continue;
        if (c->system || anyInstance || c->record.hInstance == instance) return c.get();
    }
    return nullptr;
}

}  // namespace platform::user

using namespace platform::user;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    // The test for a numeric name comes before the first character is read, since such a name is
    // not an address.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->lpszClassName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Guard g(StateLock());
    // The same name may be registered again for another instance, but a system class's name is
    // refused for every instance.
    if (FindClass(windowClass->lpszClassName, windowClass->hInstance, false) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    ClassTable& table = Classes();
    auto c = std::make_unique<WindowClass>();
    c->name = windowClass->lpszClassName;
    c->record = *windowClass;
    // A numeric menu name stays in the record as it is. Text is copied and the record pointed at
    // the copy, so the caller's buffer may go after the call.
    if (windowClass->lpszMenuName != nullptr && IS_INTRESOURCE(windowClass->lpszMenuName)) {
        c->menuNameIsId = true;
    } else if (windowClass->lpszMenuName != nullptr) {
        c->menuName = windowClass->lpszMenuName;
        c->record.lpszMenuName = c->menuName.c_str();
    }
    c->record.lpszClassName = c->name.c_str();
    const ATOM atom = table.nextAtom++;
    table.classes.push_back(std::move(c));
    return atom;
}

BOOL GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA windowClass)
{
    if (windowClass == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Guard g(StateLock());
    // A null name finds nothing and ends as an unknown class. The strings in the answered record
    // belong to the table entry.
    WindowClass* c = FindClass(className, instance, false);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *windowClass = c->record;
    windowClass->cbSize = sizeof(WNDCLASSEXA);
    return TRUE;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    Guard g(StateLock());
    ClassTable& table = Classes();
    for (auto it = table.classes.begin(); it != table.classes.end(); ++it) {
        WindowClass* c = it->get();
        // A system class is skipped, so trying to remove one ends in ERROR_CLASS_DOES_NOT_EXIST.
        if (c->system || !EqualNoCase(c->name, className) || c->record.hInstance != instance) continue;
        if (c->windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        // Frees the entry and its strings, which is why the class must have no windows left.
        table.classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}
