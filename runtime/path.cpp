#include "runtime/path.h"

#include "platform/kernel/folders.h"
#include "platform/kernel/system.h"
#include "runtime/text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The four parts that _splitpath gives: drive ("C:"), directory (with its trailing separator),
// file name and extension (with its dot). Either slash separates; a trail byte never does.
struct PathParts {
    std::string drive;
    std::string directory;
    std::string name;
    std::string extension;
};

PathParts Split(const std::string& path)
{
    PathParts parts;
    size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        start = 2;
    }
    size_t lastSeparator = std::string::npos;
    size_t lastDot = std::string::npos;
    for (size_t i = start; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c)) {
            ++i;
        } else if (IsSeparator(static_cast<char>(c))) {
            lastSeparator = i;
        } else if (c == '.') {
            lastDot = i;
        }
    }
    const size_t nameStart = lastSeparator == std::string::npos ? start : lastSeparator + 1;
    parts.directory = path.substr(start, nameStart - start);
    if (lastDot != std::string::npos && lastDot >= nameStart) {
        parts.name = path.substr(nameStart, lastDot - nameStart);
        parts.extension = path.substr(lastDot);
    } else {
        parts.name = path.substr(nameStart);
    }
    return parts;
}

bool AllSeparators(const std::string& text)
{
    for (char c : text) {
        if (!IsSeparator(c)) return false;
    }
    return !text.empty();
}

// drive + directory with one trailing separator removed, unless it is made of separators only.
std::string FolderOf(const PathParts& parts)
{
    std::string folder = parts.drive + parts.directory;
    if (!parts.directory.empty() && !AllSeparators(folder)) folder.pop_back();  // the directory ends in one
    return folder;
}

// A path a Win32 call wrote into a MAX_PATH buffer: empty when it failed or did not fit.
std::string FromBuffer(const char* buffer, DWORD length)
{
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(buffer, length);
}

}  // namespace

bool IsAbsolutePath(const std::string& path)
{
    if (path.size() < 2) return false;
    if (path[0] == '\\' && path[1] == '\\') return true;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c)) {
            ++i;
        } else if (c == ':') {
            return true;
        }
    }
    return false;
}

std::string GetFullPath(const std::string& path)
{
    if (IsAbsolutePath(path)) return RemoveDoubleBackslash(ToBackslash(path));
    char buffer[MAX_PATH];
    return FromBuffer(buffer, GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr));
}

std::string GetParentPath(const std::string& path)
{
    const std::string p = RemoveDoubleBackslash(ToBackslash(path));
    bool onlyBackslashes = true;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < p.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (IsLeadByte(c)) {
            if (i + 1 >= p.size()) break;
            ++i;
            onlyBackslashes = false;
        } else if (c == '\\') {
            if (onlyBackslashes) continue;  // leading backslashes never cut
            if (i + 1 == p.size()) break;   // nor does a trailing one
            cut = i;
        } else {
            onlyBackslashes = false;
        }
    }
    return cut == std::string::npos ? p : p.substr(0, cut);
}

void SplitFileName(const std::string& path, std::string& name, std::string& extension)
{
    const PathParts parts = Split(path);
    name = parts.name;
    extension = parts.extension.empty() ? std::string() : parts.extension.substr(1);
}

void SplitPath(const std::string& path, std::string& folder, std::string& file)
{
    const PathParts parts = Split(path);
    folder = FolderOf(parts);
    file = parts.name + parts.extension;
}

std::string GetDriveRoot(const std::string& path)
{
    if (!IsAbsolutePath(path)) return {};
    return RemoveDoubleBackslash(ToBackslash(Split(path).drive + "\\"));
}

std::string GetModuleFolder()
{
    char buffer[MAX_PATH];
    const std::string module = FromBuffer(buffer, GetModuleFileNameA(nullptr, buffer, MAX_PATH));
    if (module.empty()) return {};
    return FolderOf(Split(module));
}

std::string GetCurrentDir()
{
    char buffer[MAX_PATH];
    return FromBuffer(buffer, GetCurrentDirectoryA(MAX_PATH, buffer));
}

bool SetCurrentDir(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != FALSE; }

bool MakeDirectory(const std::string& path)
{
    if (path.empty()) return false;
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

namespace {
// Every ancestor, outermost first; an existing folder on the way is the common case, so results
// are ignored. Ends at a path that is its own parent (a drive root, a single name).
void CreateAncestors(const std::string& path)
{
    const std::string parent = GetParentPath(path);
    if (parent == path) return;
    CreateAncestors(parent);
    MakeDirectory(parent);
}
}  // namespace

bool CreateDirectories(const std::string& path)
{
    CreateAncestors(path);
    return MakeDirectory(path);
}

bool CreateDirectories(const char* path) { return CreateDirectories(std::string(path ? path : "")); }
