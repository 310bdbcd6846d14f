/*
 * Holds at most one open key and reads, writes and deletes its values; DeleteKey works from the
 * root instead. Create or Open must succeed first, because the value calls and EnumKey fail while
 * no key is held. The getters ask GetValueInfo for the stored size, check it, and then query again
 * for the data, so a missing value shows up as size 0.
 */
#include "runtime/registry_key.h"

#include <vector>

namespace {
// A null name addresses the key's default value, so an empty name means that value throughout.
LPCSTR NameOrDefault(const std::string& name) { return name.empty() ? nullptr : name.c_str(); }
}  // namespace

CRegistryKey::CRegistryKey(HKEY root) : m_Root(root) {}

CRegistryKey::~CRegistryKey() { Close(); }

bool CRegistryKey::Create(const std::string& path)
{
    Close();
    char keyClass[] = "";
    HKEY key = nullptr;
    if (RegCreateKeyExA(m_Root, path.c_str(), 0, keyClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    m_Key = key;
    m_Path = path;
    return true;
}

bool CRegistryKey::Open(const std::string& path, REGSAM access)
{
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(m_Root, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
    m_Key = key;
    m_Path = path;
    return true;
}

bool CRegistryKey::Close()
{
    if (m_Key == nullptr) return true;
    const LSTATUS result = RegCloseKey(m_Key);
    // Forgotten even when RegCloseKey failed, so the handle is never closed twice.
    m_Key = nullptr;
    m_Path.clear();
    return result == ERROR_SUCCESS;
}

bool CRegistryKey::SetString(const std::string& name, const std::string& text)
{
    if (m_Key == nullptr) return false;
    // The size counts the closing zero, as REG_SZ expects: "abc" is stored as 4 bytes.
    return RegSetValueExA(m_Key, NameOrDefault(name), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

bool CRegistryKey::SetDword(const std::string& name, DWORD value)
{
    if (m_Key == nullptr) return false;
    return RegSetValueExA(m_Key, NameOrDefault(name), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

bool CRegistryKey::SetBinary(const std::string& name, const void* data, DWORD size)
{
    if (m_Key == nullptr) return false;
    return RegSetValueExA(m_Key, NameOrDefault(name), 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

DWORD CRegistryKey::GetValueInfo(const std::string& name, DWORD* size)
{
    // Zeroed before any return, because the getters judge by the size and ignore the returned
    // type.
    if (size) *size = 0;
    if (m_Key == nullptr) return 0;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExA(m_Key, NameOrDefault(name), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return 0;
    if (size) *size = bytes;
    return type;
}

bool CRegistryKey::GetDword(const std::string& name, DWORD& value)
{
    value = 0;
    DWORD size = 0;
    GetValueInfo(name, &size);
    // Refusing other sizes keeps the query below within the 4 bytes of read.
    if (size != sizeof value) return false;
    DWORD read = 0;
    if (RegQueryValueExA(m_Key, NameOrDefault(name), nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    value = read;
    return true;
}

bool CRegistryKey::GetBinary(const std::string& name, void* buffer, DWORD capacity)
{
    DWORD size = 0;
    GetValueInfo(name, &size);
    if (size == 0 || size > capacity || buffer == nullptr) return false;
    // The limit passed is size, not capacity: a value that grew since GetValueInfo makes this call
    // fail.
    return RegQueryValueExA(m_Key, NameOrDefault(name), nullptr, nullptr, static_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
}

bool CRegistryKey::GetString(const std::string& name, std::string& text)
{
    text.clear();
    DWORD size = 0;
    GetValueInfo(name, &size);
    if (size == 0) return false;
    std::vector<char> buffer(size);
    if (RegQueryValueExA(m_Key, NameOrDefault(name), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) !=
        ERROR_SUCCESS) {
        return false;
    }
    // Stored text need not end in a zero, so the scan is bounded too: the 3 bytes 'a', 'b', 0 and
    // the 2 bytes 'a', 'b' both give "ab".
    size_t length = 0;
    while (length < size && length < buffer.size() && buffer[length] != '\0') ++length;
    text.assign(buffer.data(), length);
    return true;
}

bool CRegistryKey::DeleteValue(const std::string& name)
{
    if (m_Key == nullptr) return false;
    return RegDeleteValueA(m_Key, NameOrDefault(name)) == ERROR_SUCCESS;
}

bool CRegistryKey::DeleteKey(const std::string& path)
{
    // Windows removes a deleted key only once its last handle is closed, so this object's handle
    // goes first, as does the probe below.
    if (m_Key != nullptr && path == m_Path) Close();
    // Only a key that does not exist counts as deleted without deleting it: a key that cannot be
    // opened for another reason (no rights) is still there.
    HKEY probe = nullptr;
    const LSTATUS opened = RegOpenKeyExA(m_Root, path.c_str(), 0, KEY_ALL_ACCESS, &probe);
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    RegCloseKey(probe);
    // Fails when the key still has subkeys.
    return RegDeleteKeyA(m_Root, path.c_str()) == ERROR_SUCCESS;
}

bool CRegistryKey::EnumKey(std::string& name, DWORD index)
{
    name.clear();
    if (m_Key == nullptr) return false;
    char buffer[MAX_PATH];
    // Going in, the buffer's size with room for the zero; coming out, the name's length without
    // it.
    DWORD size = sizeof buffer;
    if (RegEnumKeyExA(m_Key, index, buffer, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return false;
    name.assign(buffer, size);
    return true;
}
