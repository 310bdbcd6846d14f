// System helpers: date and time, the system version, rights, processes, the shell, folders,
// dialogs and rectangles. Where a path comes back from the system in a 260-byte buffer, one that
// does not fit gives an empty string, never a cut one.
#pragma once

#include <string>

#include "platform/kernel/system.h"
#include "platform/types.h"

// time() split by localtime: year, month 1 to 12, day, hour, minute, second; false (outputs
// untouched) when the local time cannot be had.
bool GetLocalDateTime(int& year, int& month, int& day, int& hour, int& minute, int& second);

// The top bit of GetVersion() is clear.
bool IsWindowsNT();
// 0 unknown; 1 Win32s or an old 9x; 2 Windows 95; 3 95 OSR2; 4 Windows 98; 5 98 SE; 6 Me;
// 7 NT 4.0 or earlier; 8 Windows 2000; 9 XP; 10 Server 2003; 11 newer.
int GetOSVersion();
// The same classification of one version record.
int GetOSVersionCode(const OSVERSIONINFOA& info);
// Whether HKEY_LOCAL_MACHINE can be opened with all rights; decided on the first call.
bool HasAdminRights();

// Starts the command line (program and arguments) in the directory (none: the current one); with
// wait, returns when the program has ended. False for an empty line or when it cannot start.
bool ExecuteProcess(const std::string& commandLine, bool wait, const std::string& directory);
// Opens the file with the verb (empty: the default action); true when that started.
bool ShellExecuteFile(HWND window, const std::string& file, const std::string& verb);

std::string GetTempFolder();
std::string GetWindowsFolder();
// The folder of a CSIDL value; empty on any failure.
std::string GetSpecialFolder(int csidl);
std::string GetProgramFilesPath();
std::string GetDesktopPath();

// The folder the user chose, opening at the initial folder; empty when cancelled.
std::string BrowseForFolder(HWND window, const std::string& initialFolder, const std::string& title);
// The folder dialog's callback: on BFFM_INITIALIZED, selects the folder its data points to.
int BrowseForFolderCallback(HWND window, UINT message, LPARAM lParam, LPARAM data);
// The file the user chose; empty when cancelled. filter: pairs of zero-terminated name and
// patterns, then a zero. The current directory is the same afterwards.
std::string GetOpenFilePath(HWND window, const char* filter, const std::string& defaultExtension,
                            const std::string& initialFolder, const std::string& initialFileName, const std::string& title);
std::string GetSaveFilePath(HWND window, const char* filter, const std::string& defaultExtension,
                            const std::string& initialFolder, const std::string& initialFileName, const std::string& title);

// left <= x < right and top <= y < bottom.
bool IsPointInRect(const RECT& rect, const POINT& point);
// The two rectangles overlap.
bool IsRectIntersect(const RECT& a, const RECT& b);
