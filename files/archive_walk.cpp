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
        const std::string parent = GetParentPath(prefix);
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
