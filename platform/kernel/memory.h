// The global memory functions. A fixed block's handle is its address; a moveable block has a handle of
// its own that GlobalLock turns into the address. GMEM_NOCOMPACT blocks are fixed and not zeroed.
#pragma once

#include "platform/types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Null with ERROR_NOT_ENOUGH_MEMORY when the block cannot be had.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);

// Null on success; the handle itself, with ERROR_INVALID_HANDLE, when it names no block.
HGLOBAL GlobalFree(HGLOBAL memory);

// The address of the block (a moveable block's lock count goes up); null for a bad handle.
LPVOID GlobalLock(HGLOBAL memory);

// TRUE while a moveable block is still locked after this call; FALSE once unlocked (last error
// ERROR_SUCCESS), for a fixed block, or for a bad handle (ERROR_INVALID_HANDLE).
BOOL GlobalUnlock(HGLOBAL memory);

// The size asked for; 0 for a bad handle.
SIZE_T GlobalSize(HGLOBAL memory);

// Resizes the block; GMEM_ZEROINIT zeroes what is added. A fixed block may move only with
// GMEM_MOVEABLE (the answer is then its new address); without it, it can only shrink. A locked
// moveable block cannot be resized. Null on failure, the block left as it was.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
