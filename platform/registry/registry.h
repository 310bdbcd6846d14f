// The registry: a small in-memory store of the layer's own. It holds two seeded values and
// whatever the process writes; nothing is persisted (the system keeps its settings in its own
// files). Key and value names are case-insensitive. HKEY_LOCAL_MACHINE is read-only unless the
// process runs as root, as machine-wide settings are on Linux.
//
// Seeds:
//   HKLM "Software\Microsoft\Windows\CurrentVersion"  "ProgramFilesDir" = "Z:\opt"
//   HKCU "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"  "Desktop" =
//        the XDG desktop folder ($XDG_DESKTOP_DIR, else ~/Desktop) in internal form
#pragma once

#include "platform/types.h"

using LSTATUS = LONG;
using REGSAM = DWORD;
using PHKEY = HKEY*;
struct FILETIME;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000001u)));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(0x80000002u)));

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_DELETE = 0x00010000;  // the standard DELETE right
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                        const SECURITY_ATTRIBUTES* securityAttributes, PHKEY result, LPDWORD disposition);
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
// A null or empty name is the key's default value.
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Without a buffer: the type and the size. With one that is too small: ERROR_MORE_DATA and the size.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR name);
// Only a key without subkeys can be deleted.
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Subkeys in case-insensitive order of their names. nameSize: in, the buffer's size; out, the
// name's length without its zero.
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                      LPDWORD classSize, FILETIME* lastWriteTime);

namespace platform {
// Whether HKEY_LOCAL_MACHINE may be written: the process runs as root, unless a test forces an
// answer (1 yes, 0 no, -1 back to the real one).
bool IsRegistryMachineWritable();
void SetTestRegistryMachineWritable(int writable);
}  // namespace platform
