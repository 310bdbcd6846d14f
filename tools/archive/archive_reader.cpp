/*
 * Turns an archive held in memory into a list of members and gives back the unpacked bytes of
 * each. DetectArchiveKind picks the layout, ListArchive reads the directory for it, and
 * ExtractMember unpacks one entry as zip data for a .pak or LZSS for a .dat. ListArchive also
 * unpacks every member once, so a list that succeeds means they all decode. A member is only
 * meaningful with the bytes and kind it was listed from.
 */
#include "tools/archive/archive_reader.h"

#include <memory>

#include "files/dat_format.h"
#include "files/lzss.h"
#include "files/pak_format.h"
#include "files/zip_buffer.h"
#include "tools/terminal_text.h"

namespace {

// The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and
// pass.
bool Inside(const std::vector<BYTE>& bytes, DWORD offset, DWORD size)
{
    return static_cast<ULONGLONG>(offset) + size <= bytes.size();
}

bool Unzip(const std::vector<BYTE>& bytes, DWORD offset, DWORD size, std::vector<BYTE>& data)
{
    if (!Inside(bytes, offset, size)) return false;
    // The decompressor works on a copy, so nothing it does to its source can reach the archive,
    // which later members are read from.
    std::vector<BYTE> block(bytes.begin() + offset, bytes.begin() + offset + size);
    CZipBuffer zip;
    zip.SetDecompressSource(block.data(), size);
    if (!zip.Decompress()) return false;
    data.assign(zip.GetDecompressedData(), zip.GetDecompressedData() + zip.GetDecompressedSize());
    return true;
}

// The decoded size comes from the caller and is checked for plausibility before the resize, so a
// damaged size field is turned down before memory is taken for it.
bool Unlzss(const std::vector<BYTE>& bytes, DWORD offset, DWORD stored, DWORD decoded, std::vector<BYTE>& data)
{
    if (!Inside(bytes, offset, stored) || !IsPlausibleLzssSize(stored, decoded)) return false;
    data.resize(decoded);
    auto decoder = std::make_unique<CLZSSDecoder>();
    return decoder->Decode(bytes.data() + offset, stored, data.data(), decoded) >= 0;
}

}  // namespace

ArchiveKind DetectArchiveKind(const std::vector<BYTE>& bytes, bool singleDat)
{
    // ParsePakHeader gets no length, so a full header must be there first. A .pak header wins over
    // singleDat.
    if (bytes.size() >= kPakHeaderSize) {
        DWORD number = 0;
        switch (ParsePakHeader(bytes.data(), number)) {
        case PakKind::Multi: return ArchiveKind::PakMulti;
        case PakKind::Single: return ArchiveKind::PakSingle;
        case PakKind::None: break;
        }
    }
    return singleDat ? ArchiveKind::DatSingle : ArchiveKind::DatArchive;
}

bool ListArchive(const std::vector<BYTE>& bytes, ArchiveKind kind, const std::string& singleName,
                 std::vector<CListedMember>& members, std::string& error)
{
    members.clear();
    const auto size = bytes.size() > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<DWORD>(bytes.size());
    DWORD number = 0;
    switch (kind) {
    case ArchiveKind::PakMulti: {
        ParsePakHeader(bytes.data(), number);
        // number is the directory's length here. The header size is subtracted from the right side
        // because adding it to number could wrap; DetectArchiveKind has made sure the bytes hold a
        // header.
        if (number > size - kPakHeaderSize) {
            error = "the directory runs past the end of the archive";
            return false;
        }
        std::vector<CPakEntry> entries;
        if (!ParsePakDirectory(bytes.data() + kPakHeaderSize, number, entries)) {
            error = "the directory is damaged";
            return false;
        }
        // A .pak directory stores no unpacked size; the 0 is replaced once the member has been
        // unpacked below.
        for (const CPakEntry& e : entries) members.push_back({e.name, e.offset, e.size, 0});
        break;
    }
    case ArchiveKind::PakSingle: {
        ParsePakHeader(bytes.data(), number);
        CPakEntry e;
        if (!ParsePakSingleEntry(bytes.data() + kPakHeaderSize, size - kPakHeaderSize, number, e)) {
            error = "the stored name is damaged";
            return false;
        }
        members.push_back({e.name, e.offset, e.size, 0});
        break;
    }
    case ArchiveKind::DatArchive: {
        // The readers take the end of the file for the end of the list too; the tool asks for the
        // end entry every .dat archive is written with, or any file that is no archive at all
        // (shorter than an entry, say) would list as an empty one.
        bool ended = false;
        for (DWORD at = 0; static_cast<ULONGLONG>(at) + kDatEntrySize <= size; at += kDatEntrySize) {
            CDatEntry e;
            if (!ParseDatEntry(bytes.data() + at, e)) {
                ended = true;
                break;
            }
            members.push_back({e.name, e.offset, e.storedSize, e.decodedSize});
        }
        if (!ended) {
            members.clear();
            error = "neither a .pak archive (by its header) nor a .dat archive (its list of entries has no end entry)";
            return false;
        }
        break;
    }
    case ArchiveKind::DatSingle:
        if (size < 4) {
            error = "shorter than its size field";
            return false;
        }
        members.push_back({singleName, 4, size - 4, ReadLe32(bytes.data())});
        break;
    }
    for (CListedMember& m : members) {
        std::vector<BYTE> data;
        if (!ExtractMember(bytes, kind, m, data, error)) return false;
        // New information only for a .pak. For a .dat the unpacked data has the size the entry
        // gave, so the value stays the same.
        m.rawSize = static_cast<DWORD>(data.size());
    }
    return true;
}

bool ExtractMember(const std::vector<BYTE>& bytes, ArchiveKind kind, const CListedMember& member,
                   std::vector<BYTE>& data, std::string& error)
{
    const bool ok = (kind == ArchiveKind::PakMulti || kind == ArchiveKind::PakSingle)
                        ? Unzip(bytes, member.offset, member.storedSize, data)
                        : Unlzss(bytes, member.offset, member.storedSize, member.rawSize, data);
    if (!ok) error = "member is damaged: " + terminal_text::Name(member.name);
    return ok;
}
