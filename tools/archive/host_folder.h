// The tool's side of the host: files and folders with UTF-8 names, which archives hold in the
// game's code page.
#pragma once

#include <string>
#include <vector>

#include "tools/archive/archive_writer.h"

// Every regular file below a host folder (symbolic links to folders are not followed), sorted by
// name, named relative to it in the game's code page with "\" between folders.
bool CollectHostFolder(const std::string& folder, std::vector<CArchiveMember>& members, std::string& error);
bool ReadHostFile(const std::string& path, std::vector<BYTE>& data);
// Creates the missing parent folders first.
bool WriteHostFile(const std::string& path, const std::vector<BYTE>& data);
// The host path below a folder for a member's name (either separator); false for a name that would
// leave the folder (absolute, a drive, "." or ".." components) or cannot be converted.
bool MemberHostPath(const std::string& folder, const std::string& name, std::string& host, std::string& error);
// A code-page name as UTF-8, for messages and listings, escaped when it is not all printable text
// (see terminal_text.h).
std::string DisplayName(const std::string& name);
