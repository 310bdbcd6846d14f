// Starting programs: the command line is split with the Windows rules and the program started
// with posix_spawn (never through a shell).
#pragma once

#include "platform/types.h"

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// The program is applicationName, else argument 0 of the command line: a path (internal form,
// converted with platform::ToHostPath) or a bare name, looked for in the current directory and
// then in PATH. The arguments are argument 0 and the rest of the command line as Windows splits
// it, in UTF-8. The working directory is currentDirectory, else the layer's current directory. An
// environment block ("NAME=value" strings, each ending in a zero, then a zero) replaces the
// caller's. No handle is inherited and the creation flags and start-up information are not used.
// hProcess is waitable (WaitForSingleObject, GetExitCodeProcess) and reaps the child; there is
// no thread handle (hThread is null) and dwThreadId is the process id.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation);
