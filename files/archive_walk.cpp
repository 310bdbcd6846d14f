#include "files/archive_walk.h"

#include "files/file_find.h"
#include "platform/kernel/folders.h"
#include "runtime/path.h"
#include "runtime/text.h"

std::string GetCdRomDataFolder(char letter)
{
    return RemoveDoubleBackslash(std::string(1, letter) + ":\\" + "\\" + "data\\gamedata");
}

namespace {

// The root for a path that ConfineGameDataPath let through.
bool RootOf(const std::string& fullPath, bool onCdRom, std::string& root)
{
    if (!onCdRom) {
        root = platform::GetDataFolderWindowsPath();
        return true;
    }
    root = GetCdRomDataFolder(platform::kCdRomDrive);
    return platform::IsPathInsideFolder(fullPath, root);
}

}  // namespace

bool GetGameDataRoot(const std::string& fullPath, std::string& root)
{
    std::string full;
    bool onCdRom = false;
    return platform::ConfineGameDataPath(fullPath.c_str(), full, &onCdRom) && RootOf(full, onCdRom, root);
}

namespace {

// GetParentPath of a path in normal form (backslashes only, none doubled), without the copies
// that normalise it first; any other path goes the long way.
std::string ParentOf(const std::string& path)
{
    if (path.find('/') != std::string::npos || path.find("\\\\") != std::string::npos) return GetParentPath(path);
    bool onlyBackslashes = true;
    size_t cut = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsLeadByte(c)) {
            if (i + 1 >= path.size()) break;
            ++i;
            onlyBackslashes = false;
        } else if (c == '\\') {
            if (onlyBackslashes) continue;  // leading backslashes never cut
            if (i + 1 == path.size()) break;   // nor does a trailing one
            cut = i;
        } else {
            onlyBackslashes = false;
        }
    }
    return cut == std::string::npos ? path : path.substr(0, cut);
}

}  // namespace

bool FindEnclosingArchive(const std::string& path, const char* extension, std::string& archive, std::string& member,
                          WIN32_FIND_DATAA* found)
{
    std::string full, root;
    bool onCdRom = false;
    if (!platform::ConfineGameDataPath(path.c_str(), full, &onCdRom) || !RootOf(full, onCdRom, root)) return false;
    // Both are in normal form and the root is a prefix of the path, so a folder lies below the
    // root exactly when its name is longer.
    std::string prefix = full;
    for (;;) {
        const std::string parent = ParentOf(prefix);
        if (parent == prefix) return false;
        // parent.pak would lie in the game folder's own parent or above it.
        if (parent.size() <= root.size()) return false;
        const std::string candidate = parent + extension;
        CFileFind find;
        WIN32_FIND_DATAA record;
        if (find.FindFirst(candidate, found ? found : &record)) {
            archive = candidate;
            member = full.substr(parent.size() + 1);
            return true;
        }
        prefix = candidate;
    }
}
