/*
 * Converts one archive entry between its 140 stored bytes and a CDatEntry, and bounds how far a
 * stored stream can unpack. ParseDatEntry and WriteDatEntry apply the same XOR mask, so each
 * undoes the other's masking.
 */
#include "files/dat_format.h"

#include <cstring>

#include "files/archive_keys.h"
#include "files/pak_format.h"

bool ParseDatEntry(const BYTE* entry, CDatEntry& out)
{
    const DWORD decoded = ReadLe32(entry + 128);
    const DWORD stored = ReadLe32(entry + 132);
    const DWORD offset = ReadLe32(entry + 136);
    if (decoded == 0 && stored == 0 && offset == 0) return false;
    const void* nul = std::memchr(entry, 0, kDatNameSize);
    const size_t length = nul ? static_cast<size_t>(static_cast<const BYTE*>(nul) - entry) : kDatNameSize;
    out.name.assign(reinterpret_cast<const char*>(entry), length);
    const DWORD mask = GetDatEntryMask();
    out.decodedSize = decoded ^ mask;
    out.storedSize = stored ^ mask;
    out.offset = offset ^ mask;
    return true;
}

void WriteDatEntry(BYTE* entry, const CDatEntry& in)
{
    std::memset(entry, 0, kDatEntrySize);
    // A name of 128 bytes or more is cut to 127, so a zero from the memset still ends it.
    std::memcpy(entry, in.name.data(), in.name.size() < kDatNameSize ? in.name.size() : kDatNameSize - 1);
    const DWORD mask = GetDatEntryMask();
    WriteLe32(entry + 128, in.decodedSize ^ mask);
    WriteLe32(entry + 132, in.storedSize ^ mask);
    WriteLe32(entry + 136, in.offset ^ mask);
}

bool IsPlausibleLzssSize(DWORD storedSize, DWORD decodedSize)
{
    // In 64 bits, as 0x20000000 * 9 would wrap in 32; 100 stored bytes allow at most 900.
    return decodedSize <= static_cast<ULONGLONG>(storedSize) * kMaxLzssRatio;
}
