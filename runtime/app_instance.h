// The application instance: the first object of the process and the last to go. It keeps the entry
// point's arguments, splits the command line, runs the start-up callbacks and, at its end, waits for
// every thread and runs the shut-down callbacks. Static accessors give any code the instance handle
// and the arguments while it lives.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "runtime/callback.h"

class CAppInstance {
public:
    CAppInstance(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR cmdLine, int cmdShow);
    virtual ~CAppInstance();

    static HINSTANCE GetHInstance();
    static HINSTANCE GetHPrevInstance();
    static LPSTR GetCmdLine();
    static int GetCmdShow();
    // The number of arguments, the program path included; 0 for an empty command line.
    static int GetArgCount();
    // A copy of argument index; empty when index, taken as unsigned, is not below the count.
    static std::string GetArg(int index);

    // Take ownership of the callback and append it to the start-up or shut-down list. A start-up
    // callback runs only when added before the instance is built (in practice by static initialisers).
    static void AddStartupCallback(function_callback* callback);
    static void AddShutdownCallback(function_callback* callback);

    CAppInstance(const CAppInstance&) = delete;
    CAppInstance& operator=(const CAppInstance&) = delete;

private:
    void _ParseCommandLine();

    HINSTANCE m_hInstance;
    HINSTANCE m_hPrevInstance;
    LPSTR m_CmdLine;
    int m_CmdShow;
    std::vector<std::string> m_Args;

    static CAppInstance* s_Instance;  // the live instance, set once the command line is split
};

// The start-up and shut-down lists. No lock of its own: callbacks are added and run on the main
// thread during start-up and shut-down.
class CAppCallbacks {
public:
    CAppCallbacks() = default;
    virtual ~CAppCallbacks();  // releases callbacks that never ran

    // Take one reference of the holder each.
    void AddStartup(CCallbackHolder* holder);
    void AddShutdown(CCallbackHolder* holder);

    // Invoke every callback of the list in order, then empty it, releasing each holder. Callbacks
    // added while the list runs stay in it, unrun.
    void RunStartup();
    void RunShutdown();

    static CAppCallbacks* GetInstance();

    CAppCallbacks(const CAppCallbacks&) = delete;
    CAppCallbacks& operator=(const CAppCallbacks&) = delete;

private:
    static void _Run(std::vector<CCallbackHolder*>& list);

    std::vector<CCallbackHolder*> m_Startup;
    std::vector<CCallbackHolder*> m_Shutdown;
};
