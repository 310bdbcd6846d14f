// One open registry key below a fixed root key, with string, DWORD and byte values.
#pragma once

#include <string>

#include "platform/registry/registry.h"

class CRegistryKey {
public:
    explicit CRegistryKey(HKEY root);
    virtual ~CRegistryKey();

    // Each closes any key this object holds first; on failure the object stays closed.
    bool Create(const std::string& path);
    bool Open(const std::string& path, REGSAM access);
    // False only when closing an open key failed.
    bool Close();

    bool SetString(const std::string& name, const std::string& text);
    bool SetDword(const std::string& name, DWORD value);
    bool SetBinary(const std::string& name, const void* data, DWORD size);

    // The value's type and its size in bytes; 0 and size 0 when it cannot be queried.
    DWORD GetValueInfo(const std::string& name, DWORD* size);
    // value becomes 0 first; true when the value (of any type) has exactly 4 bytes.
    bool GetDword(const std::string& name, DWORD& value);
    // True when the value has 1 to capacity bytes and they were read.
    bool GetBinary(const std::string& name, void* buffer, DWORD capacity);
    // text is emptied first; the characters up to the first zero, never beyond the stored size.
    bool GetString(const std::string& name, std::string& text);

    // An empty name deletes the key's default value.
    bool DeleteValue(const std::string& name);
    // True when the key is gone: deleted now, or it did not exist. Closes this object first when
    // it holds that key.
    bool DeleteKey(const std::string& path);
    // name is emptied first; the name of the subkey at index.
    bool EnumKey(std::string& name, DWORD index);

    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

private:
    HKEY m_Root;
    HKEY m_Key = nullptr;
    std::string m_Path;
};
