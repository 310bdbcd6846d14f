// Reading archives whole, for listing and extraction by the tool: the same parsers as the file
// layer's readers, over an archive's bytes in memory.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

enum class ArchiveKind { PakMulti, PakSingle, DatArchive, DatSingle };

struct CListedMember {
    std::string name;  // in the game's code page, as stored
    DWORD offset = 0;
    DWORD storedSize = 0;
    DWORD rawSize = 0;
};

// A .pak of either kind by its header; anything else is a .dat archive unless singleDat.
ArchiveKind DetectArchiveKind(const std::vector<BYTE>& bytes, bool singleDat);
// The members with their sizes (a single .dat file has one, named singleName). False, with a
// reason, for a damaged archive or member, and for a .dat archive without its end entry (a file
// that is no archive).
bool ListArchive(const std::vector<BYTE>& bytes, ArchiveKind kind, const std::string& singleName,
                 std::vector<CListedMember>& members, std::string& error);
bool ExtractMember(const std::vector<BYTE>& bytes, ArchiveKind kind, const CListedMember& member,
                   std::vector<BYTE>& data, std::string& error);
