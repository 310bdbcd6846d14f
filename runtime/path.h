// Path helpers on multibyte strings (see text.h for the double-byte rule). The normal form of a
// path has every slash turned into a backslash and doubled backslashes removed, except the two
// leading ones of a network path. Where a path comes back from the system in a 260-byte buffer, a
// path that does not fit gives an empty string, never a cut one.
#pragma once

#include <string>

// False for fewer than 2 bytes; true for a network path (two leading backslashes) or when a colon
// occurs outside double-byte characters.
bool IsAbsolutePath(const std::string& path);
// Absolute paths in normal form; others through GetFullPathNameA; empty on failure.
std::string GetFullPath(const std::string& path);
// The normal form cut before its last separator; leading and trailing separators never cut, so a
// drive root or a single name comes back unchanged.
std::string GetParentPath(const std::string& path);
// The file name without its extension, and the extension without its dot.
void SplitFileName(const std::string& path, std::string& name, std::string& extension);
// The drive and folder (one trailing separator removed unless it is all separators), and the
// file name with its extension.
void SplitPath(const std::string& path, std::string& folder, std::string& file);
// "C:\" for a path on drive C, "\" for a network path; empty for a relative path.
std::string GetDriveRoot(const std::string& path);
// The folder the program lives in, without a trailing backslash.
std::string GetModuleFolder();
std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);
// False for an empty path and when the folder exists already.
bool MakeDirectory(const std::string& path);
// Creates every missing ancestor, then the folder; answers MakeDirectory for the folder itself.
bool CreateDirectories(const std::string& path);
bool CreateDirectories(const char* path);
