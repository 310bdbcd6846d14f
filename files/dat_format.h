// The .dat layouts, shared by the readers, the archive tool and the fuzz targets.
//   A single .dat file (the requested path + ".dat"): u32 decoded size, then the LZSS stream.
//   A .dat archive: 140-byte entries from offset 0, each a NUL-terminated lower-case name of at
//   most 127 bytes in a 128-byte field (relative to the archive's folder), then the decoded size,
//   the stored size and the offset of the stream, each XORed with GetDatEntryMask(). An entry whose
//   three stored numbers are all 0 ends the list, as does the end of the file.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr DWORD kDatNameSize = 128;
inline constexpr DWORD kDatEntrySize = 140;
// One flag byte and eight matches of 18 bytes: no LZSS stream unpacks to more than this many
// bytes per stored byte (plus one group).
inline constexpr ULONGLONG kMaxLzssRatio = 9;

struct CDatEntry {
    std::string name;  // up to its NUL, never beyond the 128-byte field
    DWORD decodedSize = 0;
    DWORD storedSize = 0;
    DWORD offset = 0;
};

// One 140-byte entry, unmasked; false for the end marker (three stored zeros).
bool ParseDatEntry(const BYTE* entry, CDatEntry& out);
void WriteDatEntry(BYTE* entry, const CDatEntry& in);

// The stream can unpack to the decoded size at all.
bool IsPlausibleLzssSize(DWORD storedSize, DWORD decodedSize);
