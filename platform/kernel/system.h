// The program, its command line and the reported system version.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// The reported version is fixed: Windows NT 5.1 (XP) build 2600, "Service Pack 3", a workstation.
// GetVersion answers 0x0A280105 (build << 16 | minor << 8 | major, top bit clear: NT).
inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
inline constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};

DWORD GetVersion();
// dwOSVersionInfoSize must be the size of OSVERSIONINFOA or OSVERSIONINFOEXA (the latter may be
// passed cast to the former), else FALSE with ERROR_INSUFFICIENT_BUFFER.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

// The command line in Windows form: the quoted program file name, then the arguments.
LPSTR GetCommandLineA();
// The program (null module or the program's own handle) "lives in the data folder": the data
// folder in internal form, a backslash and the executable's file name. A short buffer receives the
// truncated, terminated name and the answer is the buffer size (ERROR_INSUFFICIENT_BUFFER).
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// The program's handle for a null name; no other module is known.
HMODULE GetModuleHandleA(LPCSTR moduleName);

namespace platform {

// The non-null instance handle of the program.
HINSTANCE GetProgramInstance();

// What GetCommandLineA answers (pointers it gave before become invalid). Until set, it is built
// from the process's own arguments.
void SetCommandLine(const std::string& commandLine);
// The executable's file name (no folder). Until set, the name of the running executable.
void SetProgramFileName(const std::string& fileName);
std::string GetProgramFileName();
// What GetModuleFileNameA answers for the program, whatever its length.
std::string GetModuleFilePath();

// Windows command-line quoting: an argument is quoted when it is empty or holds a blank, tab or
// double quote; inside quotes, backslashes are doubled before a quote and at the end, and quotes
// are escaped with a backslash. Double-byte characters are never split.
std::string QuoteCommandLineArgument(const std::string& argument);
// Argument 0 (the program) always quoted, the rest as QuoteCommandLineArgument, joined by blanks.
std::string BuildCommandLine(const std::string& program, const std::vector<std::string>& arguments);
// The inverse, by the same rules: argument 0 runs to the next quote when quoted, else to the first
// blank or tab; the others follow the backslash and quote rules ("" inside quotes is a quote).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

}  // namespace platform
