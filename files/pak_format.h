// The .pak archive layout, shared by the readers, the archive tool and the fuzz targets.
//
// Both kinds begin with a 14-byte header: "TAVOPACK", the kind "4A" (a multi-file archive that
// stands for a folder) or "4S" (a single-file archive that stands for one file), and a u32 (little
// endian): the directory size for "4A", the stored name's length for "4S".
//   4A: the directory, a chain introduced by the first name's length (0: no entry); each entry is
//       the name with its NUL (the length counts it), the masked offset and the masked size of the
//       member's block, then the next name's length (0 after the last).
//   4S: the stored name (file name only) with its NUL, the masked offset and masked size.
// Offset and size are XORed with the signed byte sum of the stored name. Every member is a
// CZipBuffer block. The readers hold a name in a buffer of kPakNameBufferSize bytes, so a longer
// name is damage.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

inline constexpr char kPakMagic[] = "TAVOPACK";
inline constexpr char kPakKindMulti[] = "4A";
inline constexpr char kPakKindSingle[] = "4S";
inline constexpr DWORD kPakHeaderSize = 14;
inline constexpr DWORD kPakNameBufferSize = 264;

enum class PakKind { None, Multi, Single };

// The kind of a header (at least kPakHeaderSize bytes), and its number.
PakKind ParsePakHeader(const BYTE* header, DWORD& number);
void WritePakHeader(BYTE* header, PakKind kind, DWORD number);

// The signed byte sum of a name up to its first NUL, as a signed 32-bit value.
LONG PakNameKey(const std::string& name);

struct CPakEntry {
    std::string name;  // as stored, up to its NUL
    DWORD offset = 0;  // unmasked
    DWORD size = 0;
};

// Walks a multi-file directory. The entries before any damage are kept; false when the directory
// is damaged (a name longer than the name buffer, or an entry running past the directory's end).
// A first name length of 0 is an intact directory without entries.
bool ParsePakDirectory(const BYTE* directory, DWORD size, std::vector<CPakEntry>& entries);

// The part of a single-file archive after the header: the stored name and its block. False when
// it is damaged (nameLength larger than the name buffer or than the bytes given).
bool ParsePakSingleEntry(const BYTE* data, DWORD size, DWORD nameLength, CPakEntry& entry);

// The single-file archive that stands for a full path folder\base.ext: folder\base followed by the
// decimal value of each byte of the extension taken as a signed 8-bit number, then ".pak"
// (bg\ev01.bmp is stored in bg\ev0198109112.pak). The extension is taken as it stands.
std::string PakSingleArchiveName(const std::string& fullPath);

DWORD ReadLe32(const BYTE* p);
void WriteLe32(BYTE* p, DWORD value);
