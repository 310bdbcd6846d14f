/*
 * Answers what a program asks about itself in Windows terms: version, command line, module name
 * and handle. ProgramState keeps the command line and file name under one mutex; they come from
 * the setters or, failing that, from /proc on first use. BuildCommandLine and SplitCommandLine
 * turn an argument list into one line and back, copying double-byte characters whole because their
 * second byte can look like a backslash. The mutex is not recursive, so functions that take it
 * must be called without it.
 */
#include "platform/kernel/system.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"
#include "platform/kernel/folders.h"

namespace platform {
namespace {

constexpr DWORD kMajor = 5;
constexpr DWORD kMinor = 1;
constexpr DWORD kBuild = 2600;
constexpr char kServicePack[] = "Service Pack 3";

// The program's instance handle points at this byte; nothing reads through it.
char g_instanceTag;

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;

struct ProgramState {
    std::mutex mutex;
    // A flag of its own, since a command line that was set may be empty.
    bool hasCommandLine = false;
    std::string commandLine;
    std::vector<char> commandLineBuffer;  // what GetCommandLineA hands out (writable, as on Windows)
    // Empty means not known yet; GetProgramFileName then fills it in.
    std::string fileName;
};

ProgramState& State()
{
    static ProgramState* state = new ProgramState;  // never destroyed: read by exit-time code too
    return *state;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Each argument ends with a zero byte, so the bytes a, 0, 0, b, 0 give "a", "" and "b": empty
// arguments are kept. A last piece without its zero byte is taken too.
std::vector<std::string> ProcessArguments()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t i = 0;
    while (i < all.size()) {
        const size_t end = all.find('\0', i);
        args.push_back(all.substr(i, end == std::string::npos ? std::string::npos : end - i));
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return args;
}

std::string ExecutableFileName()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path;
    if (n > 0) {
        // readlink writes no terminator, so the length has to come from its result.
        path.assign(buffer, static_cast<size_t>(n));
    } else {
        const std::vector<std::string> args = ProcessArguments();
        path = args.empty() ? std::string("zantorie") : args[0];
    }
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    std::string converted;
    // A name that the code page cannot express is kept in its original bytes.
    return Utf8ToCodePage(path, converted) ? converted : path;
}

}  // namespace

// Only the address matters: it is non-null and unique, so GetModuleFileNameA can compare against
// it.
HINSTANCE GetProgramInstance() { return reinterpret_cast<HINSTANCE>(&g_instanceTag); }

void SetCommandLine(const std::string& commandLine)
{
    ProgramState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.hasCommandLine = true;
    state.commandLine = commandLine;
    state.commandLineBuffer.assign(commandLine.begin(), commandLine.end());
    state.commandLineBuffer.push_back('\0');
}

void SetProgramFileName(const std::string& fileName)
{
    ProgramState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.fileName = fileName;
}

std::string GetProgramFileName()
{
    ProgramState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Runs under the lock, which is fine because ExecutableFileName does not take it. Setting an
    // empty name brings this lookup back.
    if (state.fileName.empty()) state.fileName = ExecutableFileName();
    return state.fileName;
}

std::string GetModuleFilePath()
{
    std::string folder = GetDataFolderWindowsPath();
    if (folder.back() != '\\') folder += '\\';
    return folder + GetProgramFileName();
}

std::string QuoteCommandLineArgument(const std::string& argument)
{
    bool needsQuotes = argument.empty();
    for (char c : argument) {
        // Newline and vertical tab also force quotes, although SplitCommandLine does not break at
        // them.
        if (IsBlank(c) || c == '"' || c == '\n' || c == '\v') needsQuotes = true;
    }
    if (!needsQuotes) return argument;
    std::string quoted = "\"";
    // Backslashes are held back until the next character shows whether they must be doubled.
    size_t backslashes = 0;
    for (size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        // A lead byte at the very end has no partner and is handled as an ordinary character.
        if (IsCodePageLeadByte(static_cast<unsigned char>(c)) && i + 1 < argument.size()) {
            quoted.append(backslashes, '\\');
            backslashes = 0;
            quoted += c;
            quoted += argument[++i];
        } else if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // One backslash before a quote becomes three: two that read back as one, and one that
            // escapes the quote.
            quoted.append(backslashes * 2 + 1, '\\');
            backslashes = 0;
            quoted += '"';
        } else {
            quoted.append(backslashes, '\\');
            backslashes = 0;
            quoted += c;
        }
    }
    quoted.append(backslashes * 2, '\\');  // so that they do not escape the closing quote
    quoted += '"';
    return quoted;
}

std::string BuildCommandLine(const std::string& program, const std::vector<std::string>& arguments)
{
    // The program is not escaped, because SplitCommandLine reads argument 0 with backslashes taken
    // literally.
    std::string line = "\"" + program + "\"";
    for (const std::string& a : arguments) line += " " + QuoteCommandLineArgument(a);
    return line;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> args;
    const std::string& s = commandLine;
    size_t i = 0;
    // Argument 0: no escapes; quoted up to the next quote, else up to a blank.
    if (i < s.size()) {
        std::string program;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') program += s[i++];
            // Steps over the closing quote; if it is missing, argument 0 runs to the end of the
            // line.
            if (i < s.size()) ++i;
        } else {
            while (i < s.size() && !IsBlank(s[i])) program += s[i++];
        }
        args.push_back(std::move(program));
    }
    for (;;) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (i >= s.size()) break;
        // Started before any character is read, so a bare "" still yields an empty argument.
        std::string arg;
        bool inQuotes = false;
        while (i < s.size() && (inQuotes || !IsBlank(s[i]))) {
            const char c = s[i];
            if (IsCodePageLeadByte(static_cast<unsigned char>(c)) && i + 1 < s.size()) {
                arg += c;
                arg += s[i + 1];
                i += 2;
            } else if (c == '\\') {
                // Backslashes are special only before a quote. Four and a quote give two
                // backslashes, and the quote opens or closes; three and a quote give one backslash
                // and a literal quote.
                size_t n = 0;
                while (i < s.size() && s[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < s.size() && s[i] == '"') {
                    arg.append(n / 2, '\\');
                    // With an even count i stays on the quote, which the next round handles.
                    if (n % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (c == '"') {
                // Stays inside the quotes: "a""b" reads as a"b.
                if (inQuotes && i + 1 < s.size() && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    // Quotes may open or close in the middle of an argument: a"b c"d reads as ab
                    // cd.
                    inQuotes = !inQuotes;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

}  // namespace platform

DWORD GetVersion()
{
    return (platform::kBuild << 16) | (platform::kMinor << 8) | platform::kMajor;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD size = info->dwOSVersionInfoSize;
    // The size is the only sign of which structure the caller passed, so the extra fields are
    // written only for the larger one.
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = platform::kMajor;
    info->dwMinorVersion = platform::kMinor;
    info->dwBuildNumber = platform::kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    // Clears all 128 bytes first, so nothing old is left behind the 15 copied ones.
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    std::memcpy(info->szCSDVersion, platform::kServicePack, sizeof platform::kServicePack);
    if (size == sizeof(OSVERSIONINFOEXA)) {
        // Works because both structures begin with the same fields in the same order.
        auto* ex = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        ex->wServicePackMajor = 3;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0;
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

LPSTR GetCommandLineA()
{
    platform::ProgramState& state = platform::State();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // The pointer is used after the lock is gone; it holds until SetCommandLine refills the
        // buffer.
        if (state.hasCommandLine) return state.commandLineBuffer.data();
    }
    // Not started through RunWinMain (tests, tools): the process's own arguments.
    std::vector<std::string> args = platform::ProcessArguments();
    std::vector<std::string> rest;
    // Starts at 1, because argument 0 is replaced by the Windows path of the program.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string converted;
        rest.push_back(platform::Utf8ToCodePage(args[i], converted) ? converted : args[i]);
    }
    // Built without the lock, since GetModuleFilePath takes it through GetProgramFileName and
    // would deadlock.
    const std::string line = platform::BuildCommandLine(platform::GetModuleFilePath(), rest);
    std::lock_guard<std::mutex> lock(state.mutex);
    // Checked again, as another thread may have set the line meanwhile and its callers may already
    // hold the pointer.
    if (!state.hasCommandLine) {
        state.hasCommandLine = true;
        state.commandLine = line;
        state.commandLineBuffer.assign(line.begin(), line.end());
        state.commandLineBuffer.push_back('\0');
    }
    return state.commandLineBuffer.data();
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    if (module != nullptr && module != platform::GetProgramInstance()) {
        SetLastError(platform::ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::string name = platform::GetModuleFilePath();
    if (fileName == nullptr || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The terminator has to fit too. With size 5, C:\abc is cut to C:\a and the answer is 5; a
    // full copy answers the length without the terminator, always below size, so the two cases can
    // be told apart.
    if (name.size() + 1 > size) {
        std::memcpy(fileName, name.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == nullptr) return platform::GetProgramInstance();
    SetLastError(platform::ERROR_MOD_NOT_FOUND);
    return nullptr;
}
