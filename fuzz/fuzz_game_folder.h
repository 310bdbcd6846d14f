// A scratch data folder for fuzz targets that read through the game's file readers.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/folders.h"

namespace fuzzing {

// The first call creates the folders and points the platform layer at them; later calls return the
// same path.
inline std::string& GameFolder()
{
    static std::string folder = [] {
        // mkdtemp overwrites the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/zt-fuzz-XXXXXX";
        std::string root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/game");
        platform::SetSaveFolder(root + "/saves");
        platform::SetDataFolder(root + "/game");
        // Static because the captureless exit handler cannot reach locals.
        static std::string removeAtExit = root;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return root + "/game";
    }();
    return folder;
}

inline void PutFile(const std::string& relative, const std::uint8_t* data, std::size_t size)
{
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // reader opens it.
    std::ofstream(GameFolder() + "/" + relative, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzing
