/*
 * Decodes .pak headers and directories from bytes the caller has already read, and encodes
 * headers; it opens no file itself. ParsePakHeader comes first, since its number is the directory
 * size or name length the entry parsers need. Both parsers take the name before the offset and
 * size, because the name is the key to them.
 */
#include "files/pak_format.h"

#include <cstring>

#include "runtime/path.h"
#include "runtime/text.h"

DWORD ReadLe32(const BYTE* p)
{
    // Each byte is widened before its shift, as a top byte of 0x80 or more shifted as an int would
    // reach the sign bit.
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

void WriteLe32(BYTE* p, DWORD value)
{
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
    p[2] = static_cast<BYTE>(value >> 16);
    p[3] = static_cast<BYTE>(value >> 24);
}

PakKind ParsePakHeader(const BYTE* header, DWORD& number)
{
    if (std::memcmp(header, kPakMagic, 8) != 0) return PakKind::None;
    // Set once the magic matches, even when the kind then turns out to be unknown; without the
    // magic the caller's value stays.
    number = ReadLe32(header + 10);
    if (std::memcmp(header + 8, kPakKindMulti, 2) == 0) return PakKind::Multi;
    if (std::memcmp(header + 8, kPakKindSingle, 2) == 0) return PakKind::Single;
    return PakKind::None;
}

void WritePakHeader(BYTE* header, PakKind kind, DWORD number)
{
    std::memcpy(header, kPakMagic, 8);
    std::memcpy(header + 8, kind == PakKind::Single ? kPakKindSingle : kPakKindMulti, 2);
    WriteLe32(header + 10, number);
}

LONG PakNameKey(const std::string& name)
{
    std::uint32_t sum = 0;  // wraps as the 32-bit sum does
    for (char c : name) {
        if (c == '\0') break;
        // Bytes from 0x80 up count as negative: 0xE9 adds -23.
        sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    }
    return static_cast<LONG>(sum);
}

namespace {

std::string NameUpToNul(const BYTE* p, DWORD n)
{
    const void* nul = std::memchr(p, 0, n);
    const DWORD length = nul ? static_cast<DWORD>(static_cast<const BYTE*>(nul) - p) : n;
    return std::string(reinterpret_cast<const char*>(p), length);
}

void Unmask(CPakEntry& entry, const BYTE* masked)
{
    const auto key = static_cast<DWORD>(PakNameKey(entry.name));
    // XOR undoes itself: for the name "ab" the key is 97 + 98 = 195 (0xC3), so a stored 0xCD gives
    // offset 14.
    entry.offset = ReadLe32(masked) ^ key;
    entry.size = ReadLe32(masked + 4) ^ key;
}

}  // namespace

bool ParsePakDirectory(const BYTE* directory, DWORD size, std::vector<CPakEntry>& entries)
{
    entries.clear();
    if (size < 4) return false;
    DWORD at = 0;
    DWORD nameLength = ReadLe32(directory);
    at = 4;
    while (nameLength != 0) {
        if (nameLength > kPakNameBufferSize) return false;
        // The sum is taken in 64 bits so that it cannot wrap; the 8 covers both masked numbers.
        if (static_cast<ULONGLONG>(at) + nameLength + 8 > size) return false;
        CPakEntry entry;
        entry.name = NameUpToNul(directory + at, nameLength);
        at += nameLength;
        Unmask(entry, directory + at);
        at += 8;
        entries.push_back(std::move(entry));
        if (static_cast<ULONGLONG>(at) + 4 > size) return false;  // the chain is cut after this entry
        nameLength = ReadLe32(directory + at);
        at += 4;
    }
    return true;
}

bool ParsePakSingleEntry(const BYTE* data, DWORD size, DWORD nameLength, CPakEntry& entry)
{
    if (nameLength > kPakNameBufferSize || static_cast<ULONGLONG>(nameLength) + 8 > size) return false;
    entry.name = NameUpToNul(data, nameLength);
    Unmask(entry, data + nameLength);
    return true;
}

std::string PakSingleArchiveName(const std::string& fullPath)
{
    std::string folder, file, base, extension;
    SplitPath(fullPath, folder, file);
    SplitFileName(fullPath, base, extension);
    std::string numbers;
    // Case matters here: "BMP" gives 667780 while "bmp" gives 98109112.
    for (char c : extension) numbers += IntToString(static_cast<signed char>(c));
    return RemoveDoubleBackslash(folder + "\\" + base + numbers + ".pak");
}
