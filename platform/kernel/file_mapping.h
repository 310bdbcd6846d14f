// Memory shared by name between processes of the same user, backed by page-file memory only
// (CreateFileMappingA with INVALID_HANDLE_VALUE). A named block lives while some party (a handle or a
// view of this or another process) has it open; a block left by a run that died reads as new (zeroed)
// once no party is present, and cannot be opened.
#pragma once

#include "platform/types.h"

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD SEC_COMMIT = 0x08000000;

inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD FILE_MAP_READ = 0x0004;
inline constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// Creates the named block of the 64-bit size (high and low halves), or opens it when a party has it
// open: then the last error is ERROR_ALREADY_EXISTS and the block keeps its own size. Only
// INVALID_HANDLE_VALUE as the file and PAGE_READWRITE protection (SEC_COMMIT allowed) are supported.
// A new block reads as zeros. A null name makes a block of this process alone.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name);

// Opens the named block that a live party has open; null with ERROR_FILE_NOT_FOUND otherwise.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);

// Maps bytes (0: up to the end) from the offset, which must be a multiple of 65536.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);
BOOL UnmapViewOfFile(LPCVOID baseAddress);

namespace platform {
// The size of the block behind a file-mapping handle; 0 for any other handle.
ULONGLONG GetFileMappingSize(HANDLE mapping);
}  // namespace platform
