/*
 * Wraps the Win32 directory search and builds lists of files and folders from it. A CFileFind
 * holds at most one search handle, which is closed by starting another search or destroying the
 * object. The lists run a search to its end, skip the "." and ".." entries and store the results,
 * which Get hands out by index until the next List or Clear.
 */
#include "files/file_find.h"

#include "platform/kernel/file.h"
#include "runtime/text.h"

namespace {

// (folder + "\", or nothing when the folder is empty) + name, in normal form.
std::string Below(const std::string& folder, const std::string& name)
{
    // An empty folder adds no backslash, because "\*.bmp" would mean the root of the drive.
    return RemoveDoubleBackslash(ToBackslash(folder.empty() ? name : folder + "\\" + name));
}

bool IsDotEntry(const char* name) { return std::string(name) == "." || std::string(name) == ".."; }

}  // namespace

CFileFind::~CFileFind() { Close(); }

bool CFileFind::FindFirst(const std::string& path, WIN32_FIND_DATAA* data)
{
    Close();
    HANDLE handle = FindFirstFileA(path.c_str(), data);
    if (handle == INVALID_HANDLE_VALUE) return false;
    // Stored only on success, so nullptr is the one value for no search held.
    m_Handle = handle;
    return true;
}

bool CFileFind::FindNext(WIN32_FIND_DATAA* data)
{
    if (m_Handle == nullptr) return false;
    return FindNextFileA(m_Handle, data) != FALSE;
}

bool CFileFind::Find(const std::string& path)
{
    WIN32_FIND_DATAA data;
    // The search handle stays open until Close, the next search or destruction.
    return FindFirst(path, &data);
}

void CFileFind::Close()
{
    if (m_Handle != nullptr) FindClose(m_Handle);
    m_Handle = nullptr;
}

bool IsFileExist(const std::string& path)
{
    CFileFind find;
    return find.Find(path);
}

void CFileList::List(const std::string& folder, const std::string& pattern, bool recurse)
{
    m_Paths.clear();
    _Collect(folder, pattern, recurse);
}

void CFileList::_Collect(const std::string& folder, const std::string& pattern, bool recurse)
{
    CFileFind find;
    WIN32_FIND_DATAA data;
    if (!find.FindFirst(Below(folder, pattern), &data)) return;
    do {
        // Following these would search the same folder again or climb to its parent.
        if (IsDotEntry(data.cFileName)) continue;
        if (data.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY) {
            m_Paths.push_back(Below(folder, data.cFileName));
        } else if (recurse) {
            // Each level has its own CFileFind, so the outer search continues where it was.
            _Collect(Below(folder, data.cFileName), pattern, recurse);
        }
    } while (find.FindNext(&data));
    find.Close();
}

int CFileList::GetCount() const { return static_cast<int>(m_Paths.size()); }

std::string CFileList::Get(int index) const
{
    if (index < 0 || index >= GetCount()) return {};
    return m_Paths[static_cast<size_t>(index)];
}

void CFileList::Clear()
{
    m_Paths.clear();
    // clear keeps the capacity; this asks for the memory to be given back.
    m_Paths.shrink_to_fit();
}

void CFolderList::List(const std::string& folder)
{
    m_Names.clear();
    CFileFind find;
    WIN32_FIND_DATAA data;
    if (!find.FindFirst(RemoveDoubleBackslash(ToBackslash(folder + "\\*.*")), &data)) return;
    do {
        if (IsDotEntry(data.cFileName)) continue;
        if (data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY) m_Names.emplace_back(data.cFileName);
    } while (find.FindNext(&data));
    find.Close();
}

int CFolderList::GetCount() const { return static_cast<int>(m_Names.size()); }

std::string CFolderList::Get(int index) const
{
    if (index < 0 || index >= GetCount()) return {};
    return m_Names[static_cast<size_t>(index)];
}

void CFolderList::Clear()
{
    m_Names.clear();
    m_Names.shrink_to_fit();
}
