// Basic types of the Windows API subset the system is written against, sized for x86-64:
// handles, WPARAM, LPARAM, LRESULT and window user data are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using CHAR = char;
using UCHAR = unsigned char;
using SIZE_T = std::size_t;
using HRESULT = std::int32_t;
using ATOM = WORD;
using COLORREF = DWORD;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;
using LPLONG = LONG*;
using PLONG = LONG*;

using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
// Counts the terminating zero.
inline constexpr DWORD MAX_PATH = 260;

// Handles. Kernel objects share the untyped HANDLE; the others are distinct pointer types so that
// they cannot be mixed up by accident.
using HANDLE = void*;
using HGLOBAL = HANDLE;
using HGDIOBJ = void*;
// These structures stay incomplete in this header, so a handle can be passed and compared here but
// not dereferenced.
struct HWND__;      using HWND = HWND__*;
struct HINSTANCE__; using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HDC__;       using HDC = HDC__*;
struct HBITMAP__;   using HBITMAP = HBITMAP__*;
struct HFONT__;     using HFONT = HFONT__*;
struct HBRUSH__;    using HBRUSH = HBRUSH__*;
struct HMENU__;     using HMENU = HMENU__*;
// Cursors share the icon type, so the two convert freely, as HMODULE and HINSTANCE do.
struct HICON__;     using HICON = HICON__*;
using HCURSOR = HICON;
struct HKEY__;      using HKEY = HKEY__*;
struct HIMC__;      using HIMC = HIMC__*;
struct HRGN__;      using HRGN = HRGN__*;

// All bits are set, so a test for null does not catch it. It is const rather than constexpr
// because a constant expression may not contain reinterpret_cast.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// By Windows convention right and bottom lie just outside the rectangle: left 10 and right 30 make
// it 20 wide.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct POINT {
    LONG x;
    LONG y;
};
using LPPOINT = POINT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Error codes (GetLastError) and results.
inline constexpr DWORD ERROR_SUCCESS = 0;
// The numbers are Windows' own, so code that compares or stores raw values keeps its meaning.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_HANDLE_EOF = 38;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
// The literals are unsigned because they exceed a signed 32-bit value; the cast makes them
// negative, which is what FAILED tests.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// The low 16 bits carry a Windows error code: 0x57 is 87, ERROR_INVALID_PARAMETER.
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Only the sign counts, so S_FALSE is a success as well, and a comparison with S_OK is a stricter
// test.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// LOWORD(0x00050003) is 3 and HIWORD gives 5; bits above the low 32 are ignored. The results are
// unsigned, so a packed -1 reads as 65535 until it is cast to SHORT.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The high word is widened to DWORD before the shift, because a promoted int would overflow from
// 0x8000 on. MAKELONG(3, 5) is 0x00050003.
constexpr LONG MAKELONG(WORD lo, WORD hi) { return static_cast<LONG>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16)); }
// The step through DWORD prevents sign extension: MAKELPARAM(0, 0x8000) is 0x80000000, with the
// upper 32 bits zero.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))); }
// Red is the lowest byte, so RGB(0x11, 0x22, 0x33) is 0x00332211, the reverse of the usual hex
// notation.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return static_cast<COLORREF>(r | (g << 8) | (b << 16)); }
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
// The mask drops the top byte, so a value with bits set there still gives its blue part.
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
