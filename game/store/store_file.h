// File access of the stores and histories. Reading takes a whole file; writing never leaves a
// half-written file: the content goes to a temporary file in the same folder, every write is
// checked, the file is flushed to the disk and then renamed over the old one, so a failure at any
// step leaves the old file as it was.
#pragma once

#include <string>

namespace store_file {

// The whole file on disk, never an archive member; false when it cannot be opened or read.
bool ReadDiskFile(const std::string& path, std::string& content);
// The whole file through the file facade (loose file or archive member).
bool ReadGameFile(const std::string& path, std::string& content);
// Creates the missing folders of the path, then writes the content as described above.
bool WriteFileSafely(const std::string& path, const std::string& content);
// Keeps a file that could not be read beside it as "<path>.bad" (replacing an older copy), for the
// player; the file itself is left as it is.
bool KeepDamagedCopy(const std::string& path, const std::string& content);

}  // namespace store_file
