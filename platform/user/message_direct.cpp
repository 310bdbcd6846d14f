// A minimal SendMessageA: a table of handlers by window, called directly on the sender's thread.
// Only the shell's folder dialog registers one (so that a browse callback can set the initial
// folder); the real window procedures and message queue will take this file's place.
#include "platform/user/message.h"

#include <map>
#include <mutex>

namespace {

struct Handlers {
    std::mutex mutex;
    std::map<HWND, platform::MessageHandler> byWindow;
};

Handlers& Table()
{
    static Handlers* table = new Handlers;  // never destroyed: may be used during exit
    return *table;
}

}  // namespace

namespace platform {

void SetMessageHandler(HWND window, MessageHandler handler)
{
    Handlers& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (handler) {
        table.byWindow[window] = handler;
    } else {
        table.byWindow.erase(window);
    }
}

}  // namespace platform

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    platform::MessageHandler handler = nullptr;
    {
        Handlers& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto it = table.byWindow.find(window);
        if (it != table.byWindow.end()) handler = it->second;
    }
    return handler ? handler(window, message, wParam, lParam) : 0;
}
