/*
 * Starts a host program for Windows-style arguments: the command line is split, the program name
 * is mapped to an executable host file, and text is converted to UTF-8 before SpawnProcess runs
 * it. A failure before or during the start sets the last error and answers FALSE, with errno
 * values from the spawn translated to Windows codes. Once the child runs, the answer is TRUE even
 * when no process handle could be made for it.
 */
#include "platform/shell/create_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/process.h"
#include "platform/kernel/system.h"
#include "platform/shell/spawn.h"

namespace {

constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;

// Text that cannot be converted passes through unchanged, so no argument or variable is dropped.
std::string ToUtf8(const std::string& text)
{
    std::string converted;
    return platform::CodePageToUtf8(text, converted) ? converted : text;
}

bool IsExecutableFile(const std::string& host)
{
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// The host program for an internal path or a bare name; false (and the error) when there is none.
bool FindProgram(const std::string& name, std::string& host, DWORD& error)
{
    error = ERROR_FILE_NOT_FOUND;
    std::string local;
    const bool mapped = platform::ToHostPath(name.c_str(), local);
    if (mapped && IsExecutableFile(local)) {
        host = local;
        return true;
    }
    // A separator or drive colon ties the name to one place, so PATH is searched only for a name
    // such as "tool", and only after its mapped path was tried.
    const bool bare = name.find_first_of("\\/:") == std::string::npos;
    if (bare && platform::FindInPath(ToUtf8(name), host)) return true;
    struct stat st {};
    if (mapped && stat(local.c_str(), &st) == 0) error = ERROR_ACCESS_DENIED;  // there, but not a program
    return false;
}

DWORD ErrorFromSpawn(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_INVALID_PARAMETER;
    }
}

}  // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION processInformation)
{
    std::vector<std::string> arguments;
    if (commandLine != nullptr) arguments = platform::SplitCommandLine(commandLine);
    if (arguments.empty() && applicationName != nullptr) arguments.push_back(applicationName);
    // The application name decides what runs, while argv keeps the command line's own words: name
    // "a" with line "b c" runs a with argv b, c.
    const std::string program = applicationName != nullptr ? std::string(applicationName) : (arguments.empty() ? "" : arguments[0]);
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }

    platform::SpawnRequest request;
    DWORD error = 0;
    if (!FindProgram(program, request.program, error)) {
        SetLastError(error);
        return FALSE;
    }
    for (const std::string& a : arguments) request.arguments.push_back(ToUtf8(a));
    const char* folder = (currentDirectory != nullptr && currentDirectory[0] != '\0') ? currentDirectory : ".";
    struct stat st {};
    if (!platform::ToHostPath(folder, request.directory) || stat(request.directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::vector<std::string> variables;
    if (environment != nullptr) {
        // The block is a run of zero-terminated strings ended by an empty one: "A=1\0B=2\0\0"
        // gives two variables. The step uses the unconverted size, because conversion can change
        // the length.
        for (const char* p = static_cast<const char*>(environment); *p != '\0';) {
            const std::string variable = p;
            variables.push_back(ToUtf8(variable));
            p += variable.size() + 1;
        }
        // The request holds only a pointer, so variables must live until SpawnProcess returns.
        request.environment = &variables;
    }

    int spawnError = 0;
    const int pid = platform::SpawnProcess(request, spawnError);
    if (pid < 0) {
        SetLastError(ErrorFromSpawn(spawnError));
        return FALSE;
    }
    HANDLE process = platform::CreateProcessHandle(pid);
    // Without a handle nothing else would wait for this child.
    if (process == nullptr) platform::ReapInBackground(pid);
    if (processInformation == nullptr) {
        if (process != nullptr) CloseHandle(process);  // the handle's reaper still collects the child
        return TRUE;
    }
    processInformation->hProcess = process;
    processInformation->hThread = nullptr;
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}
