#include "files/archive_walk.h"

#include "files/file_find.h"
#include "platform/kernel/folders.h"
#include "runtime/path.h"
#include "runtime/text.h"

std::string GetCdRomDataFolder(char letter)
{
    return RemoveDoubleBackslash(std::string(1, letter) + ":\\" + "\\" + "data\\gamedata");
}

bool GetGameDataRoot(const std::string& fullPath, std::string& root)
{
    const std::string data = platform::GetDataFolderWindowsPath();
    if (platform::IsPathInsideFolder(fullPath, data)) {
        root = data;
        return true;
    }
    if (platform::HasCdRomDrive()) {
        const std::string cd = GetCdRomDataFolder(platform::kCdRomDrive);
        if (platform::IsPathInsideFolder(fullPath, cd)) {
            root = cd;
            return true;
        }
    }
    return false;
}

bool FindEnclosingArchive(const std::string& path, const char* extension, std::string& archive, std::string& member)
{
    std::string full, root;
    if (!platform::ConfineGameDataPath(path.c_str(), full) || !GetGameDataRoot(full, root)) return false;
    std::string prefix = full;
    for (;;) {
        const std::string parent = GetParentPath(prefix);
        if (parent == prefix) return false;
        // parent.pak would lie in the game folder's own parent or above it.
        if (!platform::IsPathInsideFolder(parent, root) || platform::IsPathInsideFolder(root, parent)) return false;
        const std::string candidate = parent + extension;
        if (IsFileExist(candidate)) {
            archive = candidate;
            member = full.substr(parent.size() + 1);
            return true;
        }
        prefix = candidate;
    }
}
