// Directory searches and drive types.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/file_posix.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"

namespace platform {
namespace {

// The two strings can differ: "." is shown under that name but described through the folder's own
// path.
struct FoundEntry {
    std::string name;  // in the game's code page
    std::string host;  // what to look at for its attributes
};

// The state of one search: a list gathered once by FindFirstFileA and a position in it. Files made
// later do not appear, and files removed later are skipped when their turn comes.
class FindObject final : public KernelObject {
public:
    // Guards the position, since two threads may step through one search handle.
    std::mutex m_Lock;
    std::vector<FoundEntry> m_Entries;
    size_t m_Next = 0;
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// Folds A to Z only, independent of the locale; bytes above 127 stay as they are.
char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The characters of a code-page string: a lead byte and its trail byte are one character.
std::vector<std::string_view> Characters(std::string_view text)
{
    // The views point into text, which must outlive the result.
    std::vector<std::string_view> characters;
    for (size_t i = 0; i < text.size();) {
        // A lead byte at the very end has no partner and counts as a character of its own.
        const size_t n = (IsCodePageLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        characters.push_back(text.substr(i, n));
        i += n;
    }
    return characters;
}

bool SameCharacter(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    // Case is folded for single bytes only. A trail byte can have the value of an ASCII letter,
    // and folding it would make two different characters equal.
    if (a.size() == 1) return FoldAscii(a[0]) == FoldAscii(b[0]);
    return a == b;
}

bool HasWildcards(std::string_view pattern)
{
    // Goes by characters, so a trail byte is not taken for a wildcard.
    for (std::string_view c : Characters(pattern)) {
        if (c == "*" || c == "?") return true;
    }
    return false;
}

// "*" matches any run of characters, "?" one character; letters match in either case.
bool MatchesPattern(std::string_view name, std::string_view pattern)
{
    const std::vector<std::string_view> n = Characters(name);
    const std::vector<std::string_view> p = Characters(pattern);
    size_t i = 0, j = 0;
    // Remember the latest "*" and the place in the name where the rest of the pattern was last
    // tried.
    size_t starAt = std::string_view::npos, resumeAt = 0;
    while (i < n.size()) {
        // Tested before the comparison, because a host name may itself contain "*" and would
        // otherwise use up the wildcard as an ordinary character.
        if (j < p.size() && p[j] == "*") {
            starAt = j++;
            resumeAt = i;
        } else if (j < p.size() && (p[j] == "?" || SameCharacter(p[j], n[i]))) {
            ++i;
            ++j;
        } else if (starAt != std::string_view::npos) {
            // On a mismatch the latest "*" takes in one more character and the rest is tried
            // again. For "save1.dat" against "*.dat" the star grows over "save1" until "." fits at
            // index 5, and the remaining characters then match.
            j = starAt + 1;
            i = ++resumeAt;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == "*") ++j;
    // The name is used up, so what is left of the pattern may only be stars: "a?" does not match
    // "a".
    return j == p.size();
}

bool OwnerMayWrite(const struct stat& st)
{
    // For our own file the owner's bit decides; for a file of another user the group or other
    // write bit is enough.
    if (st.st_uid == geteuid()) return (st.st_mode & S_IWUSR) != 0;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Fills the record for one entry; false when the entry is gone.
bool Describe(const FoundEntry& entry, WIN32_FIND_DATAA& data)
{
    struct stat st {};
    // Looks at the link itself first, so a link can be told from what it points to.
    if (lstat(entry.host.c_str(), &st) != 0) return false;
    DWORD attributes = 0;
    if (S_ISLNK(st.st_mode)) {
        struct stat target {};
        if (stat(entry.host.c_str(), &target) == 0) {
            if (S_ISDIR(target.st_mode)) {
                attributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;  // not followed
            } else {
                // A link to a file is shown as that file, with its size, times and attributes.
                st = target;
            }
        } else {
            attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;  // dangling
        }
    }
    // Still 0 unless one of the two link cases above has settled the attributes.
    if (attributes == 0) {
        if (S_ISDIR(st.st_mode)) {
            attributes = FILE_ATTRIBUTE_DIRECTORY;
        } else {
            attributes = FILE_ATTRIBUTE_ARCHIVE;
            // Pipes, devices and sockets are marked as system files.
            if (!S_ISREG(st.st_mode)) attributes |= FILE_ATTRIBUTE_SYSTEM;
            if (!OwnerMayWrite(st)) attributes |= FILE_ATTRIBUTE_READONLY;
        }
    }
    // Leaves the fields not set below, such as the short name and a folder's size, at zero.
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = attributes;
    FileTimeFromTimespec(st.st_ctim, data.ftCreationTime);
    FileTimeFromTimespec(st.st_atim, data.ftLastAccessTime);
    FileTimeFromTimespec(st.st_mtim, data.ftLastWriteTime);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
    }
    // Copies the terminating zero as well. The names fit because Collect puts them through
    // FitsName, apart from "." and "..".
    std::memcpy(data.cFileName, entry.name.c_str(), entry.name.size() + 1);
    return true;
}

// Hands out the next entry that still exists.
bool NextEntry(FindObject& find, WIN32_FIND_DATAA& data)
{
    std::lock_guard<std::mutex> lock(find.m_Lock);
    while (find.m_Next < find.m_Entries.size()) {
        // The position moves on even when the entry is gone, so a vanished file is passed over
        // once and not tried again.
        if (Describe(find.m_Entries[find.m_Next++], data)) return true;
    }
    return false;
}

std::string HostBaseName(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

std::string HostParentOf(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    // The root is its own parent, and so is the parent of "/data".
    if (slash == std::string::npos || slash == 0) return "/";
    return host.substr(0, slash);
}

bool IsDriveRoot(const std::string& folder) { return folder.size() <= 3; }  // "Z:" or "Z:\"

// Leaves room for the terminating zero in cFileName.
bool FitsName(const std::string& name) { return !name.empty() && name.size() < MAX_PATH; }

DWORD MissingError(const std::string& hostFolder)
{
    struct stat st {};
    // Tells a missing file in an existing folder from a missing folder.
    return (stat(hostFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// The entries a search finds, or an error code.
DWORD Collect(LPCSTR fileName, std::vector<FoundEntry>& entries)
{
    if (fileName == nullptr || fileName[0] == '\0') return ERROR_PATH_NOT_FOUND;
    const std::string given = fileName;
    const size_t lastGiven = LastPathSeparator(given);
    // A name that ends in a separator names no entry. This is tested on the text as given, before
    // it is made into a full path.
    if (lastGiven != std::string::npos && lastGiven + 1 == given.size()) return ERROR_FILE_NOT_FOUND;
    std::string full;
    if (!GetFullWindowsPath(fileName, full)) return ERROR_PATH_NOT_FOUND;
    const size_t separator = LastPathSeparator(full);
    if (separator == std::string::npos || separator + 1 == full.size()) return ERROR_FILE_NOT_FOUND;  // a root
    std::string folder = full.substr(0, separator);
    // "Z:\*.DAT" splits into "Z:" and "*.DAT"; the separator is put back so that the folder means
    // the root of the drive.
    if (folder.size() == 2 && folder[1] == ':') folder += "\\";
    std::string pattern = full.substr(separator + 1);

    std::string hostFolder;
    if (!ToHostPath(folder.c_str(), hostFolder)) return ERROR_PATH_NOT_FOUND;

    // A plain name needs no listing: it is looked up directly and gives one entry, normally under
    // its spelling on disk rather than the one typed.
    if (!HasWildcards(pattern)) {
        std::string host;
        if (!ToHostPath(full.c_str(), host)) return ERROR_PATH_NOT_FOUND;
        struct stat st {};
        if (lstat(host.c_str(), &st) != 0) return MissingError(hostFolder);
        std::string name;
        // The save folder and the CD-ROM folder appear under the names they have inside.
        if (host == GetSaveFolder() || host == GetCdRomFolder() || !Utf8ToCodePage(HostBaseName(host), name)) {
            name = pattern;
        }
        if (!FitsName(name)) return ERROR_FILE_NOT_FOUND;
        entries.push_back({name, host});
        return ERROR_SUCCESS;
    }

    std::vector<std::string> names;
    if (!ListHostFolder(hostFolder, names)) return ERROR_PATH_NOT_FOUND;
    // By Win32 custom "*.*" means every name. Taken literally it would miss names without a dot,
    // such as README.
    if (pattern == "*.*") pattern = "*";
    // A drive root has no "." and ".." entries; elsewhere they come first, if the pattern admits
    // them.
    if (!IsDriveRoot(folder)) {
        if (MatchesPattern(".", pattern)) entries.push_back({".", hostFolder});
        if (MatchesPattern("..", pattern)) entries.push_back({"..", HostParentOf(hostFolder)});
    }
    for (const std::string& hostName : names) {
        std::string name;
        // Names that the code page cannot express or that are too long for the record are left out
        // without an error.
        if (!Utf8ToCodePage(hostName, name) || !FitsName(name) || !MatchesPattern(name, pattern)) continue;
        // Avoids a double slash when the folder is the host's root.
        entries.push_back({name, hostFolder == "/" ? "/" + hostName : hostFolder + "/" + hostName});
    }
    return entries.empty() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
}

}  // namespace
}  // namespace platform

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData)
{
    if (findFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<platform::FindObject>();
    // The whole list is gathered here; later calls only walk through it.
    const DWORD error = platform::Collect(fileName, find->m_Entries);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // The entries found may all have vanished since the listing, which then counts as finding
    // nothing.
    if (!platform::NextEntry(*find, *findFileData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Inserted only after a first entry was delivered, so failed searches leave no handle to
    // close.
    HANDLE handle = platform::InsertHandle(find);
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData)
{
    const auto find = platform::LookupHandleAs<platform::FindObject>(findFile);
    if (!find) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (findFileData == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!platform::NextEntry(*find, *findFileData)) {
        // Marks the normal end of a search. The handle stays open until FindClose.
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    // The type is checked first, so a file or mapping handle passed by mistake is refused and
    // stays open.
    if (!platform::LookupHandleAs<platform::FindObject>(findFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(findFile);
}

UINT GetDriveTypeA(LPCSTR rootPathName)
{
    char letter = 0;
    if (rootPathName == nullptr) {
        char current[MAX_PATH];
        const DWORD n = GetCurrentDirectoryA(sizeof current, current);
        // A result as large as the buffer or larger means the path did not fit, so its first
        // character cannot be used.
        if (n == 0 || n >= sizeof current) return DRIVE_UNKNOWN;
        letter = current[0];
    } else {
        const std::string root = rootPathName;
        const bool bare = root.size() == 2;
        const bool withSeparator = root.size() == 3 && platform::IsSeparator(root[2]);
        // "Z:", "Z:\" and "Z:/" are accepted, while "Z:\GAME" is not a root. The length is tested
        // first, so root[1] exists when it is read.
        if ((!bare && !withSeparator) || root[1] != ':') return DRIVE_NO_ROOT_DIR;
        letter = root[0];
    }
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter == 'Z') return DRIVE_FIXED;
    // The CD-ROM letter counts only while there is such a drive; otherwise it is answered like an
    // unknown letter.
    if (letter == platform::kCdRomDrive && platform::HasCdRomDrive()) return DRIVE_CDROM;
    return DRIVE_NO_ROOT_DIR;
}
