// Directory search, the system's existence test, and lists of files and folders.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/file.h"

class CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Closes a held search, then starts one (FindFirstFileA); the handle is kept on success.
    bool FindFirst(const std::string& path, WIN32_FIND_DATAA* data);
    bool FindNext(WIN32_FIND_DATAA* data);
    // True when something matches the path (wildcards allowed; folders match as well as files).
    bool Find(const std::string& path);
    void Close();

private:
    HANDLE m_Handle = nullptr;
};

// A file or folder at the path exists.
bool IsFileExist(const std::string& path);

// The full paths of the files matching a pattern in a folder and, with recurse, in its
// sub-folders whose names match the same pattern (so "*.*" descends everywhere). An entry is a
// folder only when its attributes are exactly FILE_ATTRIBUTE_DIRECTORY.
class CFileList {
public:
    CFileList() = default;
    virtual ~CFileList() = default;

    void List(const std::string& folder, const std::string& pattern, bool recurse);
    int GetCount() const;
    // Empty for an index outside the list.
    std::string Get(int index) const;
    void Clear();

private:
    void _Collect(const std::string& folder, const std::string& pattern, bool recurse);

    std::vector<std::string> m_Paths;
};

// The names of a folder's sub-folders.
class CFolderList {
public:
    CFolderList() = default;
    virtual ~CFolderList() = default;

    void List(const std::string& folder);
    int GetCount() const;
    std::string Get(int index) const;
    void Clear();

private:
    std::vector<std::string> m_Names;
};
