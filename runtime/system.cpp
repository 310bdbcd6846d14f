/*
 * Wraps Win32 and C runtime calls so that callers get strings, booleans and plain integers, with a
 * failure turned into an empty string, false or 0. Functions that answer a folder go through one
 * of three private helpers: FromBuffer for calls that report a length, TakeItemListPath for shell
 * item lists and RegistryString for registry values. Both file pickers run through FileDialog and
 * differ only in its save flag. The state kept between calls is the mutex around localtime and the
 * stored answer of HasAdminRights.
 */
#include "runtime/system.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"
#include "platform/shell/create_process.h"
#include "platform/shell/dialogs.h"
#include "platform/shell/shell.h"
#include "platform/user/constants.h"
#include "platform/user/message.h"
#include "platform/user/rect.h"
#include "runtime/path.h"
#include "runtime/registry_key.h"

namespace {

// A path a Win32 call wrote into a MAX_PATH buffer: empty when it failed or did not fit.
std::string FromBuffer(const char* buffer, DWORD length)
{
    // When the buffer is too small these calls answer the size they need instead of the length
    // written, so 260 or more means the buffer holds no usable path. The longest path accepted has
    // 259 characters.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(buffer, length);
}

// The path of a shell item list, which is then freed through the shell's allocator.
std::string TakeItemListPath(LPITEMIDLIST list)
{
    // A cancelled folder dialog answers a null list, which ends here as an empty path.
    if (list == nullptr) return {};
    char buffer[MAX_PATH];
    std::string path;
    if (SHGetPathFromIDListA(list, buffer)) path = buffer;
    LPMALLOC allocator = nullptr;
    // The list belongs to this function, so it is freed even when it had no file system path. The
    // path was copied out before, and the allocator's own reference is released last.
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
        allocator->Free(list);
        allocator->Release();
    }
    return path;
}

std::string RegistryString(HKEY root, const char* path, const char* name)
{
    CRegistryKey key(root);
    std::string value;
    // Query access is enough for reading and does not need administrator rights. A missing key and
    // a missing value both give an empty string.
    if (!key.Open(path, KEY_QUERY_VALUE) || !key.GetString(name, value)) return {};
    return value;
}

std::string FileDialog(bool save, HWND window, const char* filter, const std::string& defaultExtension,
                       const std::string& initialFolder, const std::string& initialFileName, const std::string& title)
{
    // The file dialogs can change the current directory of the whole process, so it is noted here
    // and set again after the dialog, whether or not a file was chosen.
    const std::string saved = GetCurrentDir();
    char file[MAX_PATH] = {};
    // The buffer carries the proposed name in and the chosen path out. A name of 259 characters
    // just fits with its terminator; a longer one is left out and the dialog opens with an empty
    // name.
    if (initialFileName.size() < MAX_PATH) std::memcpy(file, initialFileName.c_str(), initialFileName.size() + 1);
    const std::string folder = initialFolder.empty() ? std::string() : GetFullPath(initialFolder);

    OPENFILENAMEA info{};
    info.lStructSize = sizeof info;
    info.hwndOwner = window;
    info.lpstrFilter = filter;
    info.lpstrFile = file;
    info.nMaxFile = MAX_PATH;
    info.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    info.lpstrTitle = title.c_str();
    info.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    // Opening accepts only a file and path that exist, while saving may name a new file.
    info.Flags = save ? OFN_HIDEREADONLY : (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameA(&info) : GetOpenFileNameA(&info);
    if (!saved.empty()) SetCurrentDir(saved);
    return chosen ? std::string(file) : std::string();
}

}  // namespace

bool GetLocalDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    static std::mutex mutex;  // localtime's result is shared by the whole process
    const std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> lock(mutex);
    // The fields are copied out while the lock is held, because the next localtime call may
    // overwrite the same record.
    const std::tm* local = std::localtime(&now);
    if (local == nullptr) return false;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become year 2024, month 1.
    year = local->tm_year + 1900;
    month = local->tm_mon + 1;
    day = local->tm_mday;
    hour = local->tm_hour;
    minute = local->tm_min;
    second = local->tm_sec;
    return true;
}

bool IsWindowsNT() { return (GetVersion() & 0x80000000u) == 0; }

int GetOSVersionCode(const OSVERSIONINFOA& info)
{
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    // On Windows 95 and 98 the release letter follows a leading space, as in " B", so the second
    // character is taken. It is read only when the first is not the terminator.
    const char servicePack = info.szCSDVersion[0] != '\0' ? info.szCSDVersion[1] : '\0';
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return 1;
    // For example, 4.10 with " A" gives 5 and without a letter 4, while 4.0 with " C" gives 3.
    case VER_PLATFORM_WIN32_WINDOWS:
        if (major < 4) return 1;
        if (major > 4) return 11;
        if (minor == 0) return (servicePack == 'B' || servicePack == 'C') ? 3 : 2;
        if (minor == 10) return servicePack == 'A' ? 5 : 4;
        if (minor == 90) return 6;
        return 1;
    // The minor number matters only for major version 5: 5.1 gives 9, but 6.1 is caught by the
    // major test and gives 11.
    case VER_PLATFORM_WIN32_NT:
        if (major <= 4) return 7;
        if (major > 5) return 11;
        if (minor == 0) return 8;
        if (minor == 1) return 9;
        if (minor == 2) return 10;
        return 11;
    default: return 0;
    }
}

int GetOSVersion()
{
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    // The extended record is tried first, and a system that rejects its size is asked again with
    // the plain one. The cast works because the extended record begins with the same fields.
    if (GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex))) return GetOSVersionCode(*reinterpret_cast<LPOSVERSIONINFOA>(&ex));
    OSVERSIONINFOA plain{};
    plain.dwOSVersionInfoSize = sizeof plain;
    if (!GetVersionExA(&plain)) return 0;
    return GetOSVersionCode(plain);
}

bool HasAdminRights()
{
    // A static local is initialised once even when several threads call together, so rights gained
    // or lost later do not change the answer.
    static const bool admin = [] {
        CRegistryKey key(HKEY_LOCAL_MACHINE);
        return key.Open("", KEY_ALL_ACCESS);
    }();
    return admin;
}

bool ExecuteProcess(const std::string& commandLine, bool wait, const std::string& directory)
{
    if (commandLine.empty()) return false;
    // CreateProcessA takes a writable command line, so it gets a zero-terminated copy instead of
    // the caller's string.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
        return false;
    }
    if (wait) WaitForSingleObject(process.hProcess, INFINITE);
    // Closing the handles does not end the process: without wait it runs on by itself. The wait
    // has to come first because it needs the process handle.
    if (process.hThread != nullptr) CloseHandle(process.hThread);
    if (process.hProcess != nullptr) CloseHandle(process.hProcess);
    return true;
}

bool ShellExecuteFile(HWND window, const std::string& file, const std::string& verb)
{
    const HINSTANCE result = ShellExecuteA(window, verb.empty() ? nullptr : verb.c_str(), file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteA answers a number dressed as a handle: values up to 32 are error codes, larger
    // ones mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string GetTempFolder()
{
    char buffer[MAX_PATH];
    return FromBuffer(buffer, GetTempPathA(MAX_PATH, buffer));
}

std::string GetWindowsFolder()
{
    char buffer[MAX_PATH];
    return FromBuffer(buffer, GetWindowsDirectoryA(buffer, MAX_PATH));
}

std::string GetSpecialFolder(int csidl)
{
    LPITEMIDLIST list = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list))) return {};
    return TakeItemListPath(list);
}

std::string GetProgramFilesPath()
{
    return RegistryString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
}

std::string GetDesktopPath()
{
    return RegistryString(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop");
}

int BrowseForFolderCallback(HWND window, UINT message, LPARAM, LPARAM data)
{
    // The selection can be set only once the dialog's window exists, which this message announces.
    // TRUE says that data points to a path string and not to an item list.
    if (message == BFFM_INITIALIZED && data != 0) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

std::string BrowseForFolder(HWND window, const std::string& initialFolder, const std::string& title)
{
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = window;
    info.pszDisplayName = displayName;
    info.lpszTitle = title.c_str();
    info.ulFlags = 0;
    info.lpfn = &BrowseForFolderCallback;
    // Only the pointer is passed; it stays valid because the dialog call returns before
    // initialFolder can go away.
    info.lParam = reinterpret_cast<LPARAM>(initialFolder.c_str());
    return TakeItemListPath(SHBrowseForFolderA(&info));
}

std::string GetOpenFilePath(HWND window, const char* filter, const std::string& defaultExtension,
                            const std::string& initialFolder, const std::string& initialFileName, const std::string& title)
{
    return FileDialog(false, window, filter, defaultExtension, initialFolder, initialFileName, title);
}

std::string GetSaveFilePath(HWND window, const char* filter, const std::string& defaultExtension,
                            const std::string& initialFolder, const std::string& initialFileName, const std::string& title)
{
    return FileDialog(true, window, filter, defaultExtension, initialFolder, initialFileName, title);
}

bool IsPointInRect(const RECT& rect, const POINT& point)
{
    // The right and bottom edges are outside, so rectangles side by side never share a point: with
    // left 0 and right 10, x = 9 is inside and x = 10 is not.
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

bool IsRectIntersect(const RECT& a, const RECT& b)
{
    RECT overlap{};
    // Rectangles that merely touch along an edge, such as 0 to 10 and 10 to 20, do not count as
    // overlapping, and neither does an empty one.
    return IntersectRect(&overlap, &a, &b) != FALSE;
}
