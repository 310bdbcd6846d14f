// The path conversion as the file calls of this folder use it: what a lookup found on the way,
// and names taken exactly as given. Internal to platform/kernel.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

struct HostLookup {
    std::string host;
    bool exists = false;        // the entry is there; st holds its lstat
    bool folderExists = false;  // the folder it is in is there
    bool mappedRoot = false;    // the save folder or the CD-ROM folder itself
    struct stat st {};
};

// ToHostPath with what was found, and the full internal path when asked; false as ToHostPath.
bool LookUpHostPath(LPCSTR windowsPath, HostLookup& lookup, std::string* fullPath = nullptr);
// The host path with every name as given, without looking at any file: what an open tries first.
bool ToExactHostPath(LPCSTR windowsPath, std::string& hostPath);

// The clock (nanoseconds since 1970) that tells whether a folder changed too recently for its
// listing to be trusted; nullptr restores the real one. For tests.
void SetListingClock(std::int64_t (*nowNanoseconds)());

}  // namespace platform
