// Shared by the file and search calls of this folder.
#pragma once

#include <time.h>

#include "platform/kernel/file.h"

namespace platform {

// The Win32 error code for an errno value of a file call.
DWORD FileErrorFromErrno(int error);
// A host time stamp as a FILETIME.
void FileTimeFromTimespec(const timespec& time, FILETIME& fileTime);

}  // namespace platform
