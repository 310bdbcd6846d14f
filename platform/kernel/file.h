// Files, directory searches, drives and the error mode.
//
// Paths are internal (Windows) paths and go through the layer's one path conversion (folders.h):
// "\" and "/" both separate, each component is matched exactly, else case-insensitively, the
// data folder's "save" is the save folder (created on demand by the calls that create something),
// and the CD-ROM drive exists only while a CD-ROM folder is set.
//
// File handles and search handles are kernel objects (handle.h); CloseHandle closes a file,
// FindClose a search. What is not supported: overlapped I/O (the OVERLAPPED pointer must be null),
// share modes (accepted, not enforced), files of 4 GiB and more through the 32-bit calls, and
// anything but regular files (directories, devices, pipes are refused by CreateFileA, so that
// game data can never make a read block).
#pragma once

#include "platform/types.h"

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

inline constexpr UINT SEM_FAILCRITICALERRORS = 0x0001;
inline constexpr UINT SEM_NOGPFAULTERRORBOX = 0x0002;
inline constexpr UINT SEM_NOALIGNMENTFAULTEXCEPT = 0x0004;
inline constexpr UINT SEM_NOOPENFILEERRORBOX = 0x8000;

inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// Error codes of the file calls that types.h does not have.
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_DIRECTORY = 267;

// 100-nanosecond intervals since 1601-01-01 (UTC).
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

struct OVERLAPPED;  // never defined: overlapped I/O is not supported
using LPOVERLAPPED = OVERLAPPED*;

// INVALID_HANDLE_VALUE on failure. GetLastError after success is ERROR_ALREADY_EXISTS when
// CREATE_ALWAYS or OPEN_ALWAYS found the file, else ERROR_SUCCESS. A directory or anything other
// than a regular file: ERROR_ACCESS_DENIED. FILE_FLAG_WRITE_THROUGH makes every write durable
// before it returns.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// TRUE with fewer bytes than asked only at the end of the file (0 bytes there).
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
// Without a high part the distance is a signed 32-bit value and the new position must fit in 32
// bits. INVALID_SET_FILE_POINTER on failure (ERROR_NEGATIVE_SEEK before the start); GetLastError
// is ERROR_SUCCESS after success, so a position of 0xFFFFFFFF with a high part can be told apart.
DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
// Cuts or extends the file at the current position.
BOOL SetEndOfFile(HANDLE file);
// INVALID_FILE_SIZE on failure; GetLastError is ERROR_SUCCESS after success.
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
// Makes what was written durable (fsync); the handle must have write access.
BOOL FlushFileBuffers(HANDLE file);
// The file's identity (volume serial and index), size, times and attributes.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// Removes a file (not a directory: ERROR_ACCESS_DENIED).
BOOL DeleteFileA(LPCSTR fileName);
// Renames a file or directory. With MOVEFILE_REPLACE_EXISTING an existing file is replaced in one
// step (rename), so a reader sees the old or the new file, never neither; without it an existing
// target fails with ERROR_ALREADY_EXISTS. A target that differs from the source only in case
// renames the source. MOVEFILE_WRITE_THROUGH also makes the rename itself durable.
BOOL MoveFileExA(LPCSTR existingFileName, LPCSTR newFileName, DWORD flags);
// Removes an empty directory.
BOOL RemoveDirectoryA(LPCSTR pathName);

// The process-wide error mode; answers the previous one. There are no system dialogs to suppress
// on Linux, so it is only kept.
UINT SetErrorMode(UINT mode);

// A search of one folder. The last component of the path may hold the wildcards "*" and "?"
// ("*.*" is "*"), matched with ASCII case folding; without wildcards the one entry of that name is
// found (case-insensitively, as every name). Entries come sorted, with "." and ".." first in a
// folder other than a drive root when the pattern matches them. Attributes are synthesised: a
// folder is exactly FILE_ATTRIBUTE_DIRECTORY; a file FILE_ATTRIBUTE_ARCHIVE, plus
// FILE_ATTRIBUTE_READONLY when its owner may not write it; a symbolic link to a folder is
// FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT and is not followed, so a search that
// recurses into folders never loops. Names are given in the game's code page; entries whose host
// name cannot be (not UTF-8, too long) are left out. A path ending in a separator or naming a
// drive root finds nothing. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (nothing matches) or
// ERROR_PATH_NOT_FOUND (no such folder).
HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData);
BOOL FindClose(HANDLE findFile);

// "X:\" (or "X:", or null for the current drive): DRIVE_FIXED for Z:, DRIVE_CDROM for the CD-ROM
// drive while it exists, DRIVE_NO_ROOT_DIR for every other letter.
UINT GetDriveTypeA(LPCSTR rootPathName);
