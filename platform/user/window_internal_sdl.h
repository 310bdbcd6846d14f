// Internal to the window files of platform/user: the window system's table and the helpers they
// share. Not a public header.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/user/user_state_sdl.h"

namespace platform::user {

constexpr int CaptionHeight = 19;
constexpr int MenuHeight = 19;
constexpr int FixedFrame = 3;
constexpr int SizingFrame = 4;
constexpr int ClientEdge = 2;

struct ClassTable {
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
};

struct State {
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<HWND> creationOrder;  // top-level windows of the video thread, oldest first
    std::uintptr_t nextHandle = 0x10010;
    ClassTable classes;
    DWORD videoThread = 0;
    bool videoFailed = false;
    bool desktopKnown = false;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    HWND active = nullptr;
    HWND focus = nullptr;
    HCURSOR cursor = nullptr;
    // Menus: the items of each (command ids), by handle.
    std::map<HMENU, std::vector<UINT_PTR>> menus;
    std::uintptr_t nextMenu = 0x20010;
    BrushColorFunction brushColor = nullptr;
};

State& S();

// Classes: looked up by name, without case; the system's own are made on first use.
bool EqualNoCase(const std::string& a, const char* b);
ClassTable& Classes();
WindowClass* FindClass(const char* name, HINSTANCE instance, bool anyInstance);

bool HasFrame(DWORD style);
bool HasMenuBar(const Window& w);
// Keeps the framebuffer at the client size.
void FitFramebuffer(Window& w);
void InvalidateAll(Window& w, bool erase);
void DestroySdlWindow(Window& w);
// The top-level window a window belongs to.
HWND RootOf(HWND window);
// Moves the activation away from a window that is hidden, minimised or destroyed (lock not held).
void ActivateNextAfter(HWND window);

}  // namespace platform::user
