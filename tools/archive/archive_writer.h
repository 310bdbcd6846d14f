// Writers of every archive layout the file layer reads (files/pak_format.h, files/dat_format.h).
// Member names are in the game's code page with "\" between folders; the bytes go to memory.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

struct CArchiveMember {
    std::string name;
    std::vector<BYTE> data;
};

// A compressed block as the readers take it (CZipBuffer at level 9); an empty file too.
bool MakeZipBlock(const std::vector<BYTE>& data, std::vector<BYTE>& block);
// An LZSS stream of the data (data of 16 bytes or fewer as literals, which the encoder leaves).
std::vector<BYTE> MakeLzssStream(const std::vector<BYTE>& data);

// A multi-file archive standing for a folder: the members in the given order. Fails for a name
// longer than the readers' name buffer, two names that the readers cannot tell apart (equal when
// lower-cased) or an archive of 4 GiB or more.
bool BuildPakArchive(const std::vector<CArchiveMember>& members, std::vector<BYTE>& out, std::string& error);
// A single-file archive storing one file under its file name (no folder).
bool BuildPakSingle(const std::string& fileName, const std::vector<BYTE>& data, std::vector<BYTE>& out,
                    std::string& error);
// A .dat archive; names are stored lower-cased, as the reader looks them up, and must be shorter
// than 128 bytes.
bool BuildDatArchive(const std::vector<CArchiveMember>& members, std::vector<BYTE>& out, std::string& error);
// A single .dat file.
std::vector<BYTE> BuildDatSingle(const std::vector<BYTE>& data);
