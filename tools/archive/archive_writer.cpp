/*
 * Builds the archive layouts in memory, the counterpart of the reader. The directory stands in
 * front of the data but holds its offsets and sizes, so members are packed first and header,
 * directory and data are joined last. Offsets are counted in 64 bits and checked before anything
 * is written out. The builders that return false therefore leave out empty and put the reason in
 * error.
 */
#include "tools/archive/archive_writer.h"

#include <zlib.h>

#include <cstring>
#include <set>

#include "files/dat_format.h"
#include "files/lzss.h"
#include "files/pak_format.h"
#include "files/zip_buffer.h"
#include "runtime/text.h"

namespace {

bool Fits32(ULONGLONG n) { return n <= 0xFFFFFFFFull; }

void Append(std::vector<BYTE>& out, const void* data, size_t n)
{
    const auto* bytes = static_cast<const BYTE*>(data);
    out.insert(out.end(), bytes, bytes + n);
}

void AppendLe32(std::vector<BYTE>& out, DWORD value)
{
    BYTE b[4];
    WriteLe32(b, value);
    Append(out, b, 4);
}

}  // namespace

bool MakeZipBlock(const std::vector<BYTE>& data, std::vector<BYTE>& block)
{
    block.clear();
    if (!Fits32(data.size())) return false;
    if (data.empty()) {
        // CZipBuffer compresses nothing of length 0; the stream of no bytes is still a valid member.
        BYTE stream[64];
        // Goes in as the room in the buffer and comes back as the length of the stream.
        uLongf length = sizeof stream;
        static const BYTE nothing = 0;
        if (compress2(stream, &length, &nothing, 0, 9) != Z_OK) return false;
        block.assign(stream, stream + length);
        // Added before the scrambling, which has to cover the stream and these four bytes
        // together.
        AppendLe32(block, 0);
        ScrambleZipBlock(block.data(), static_cast<DWORD>(block.size()));
        return true;
    }
    CZipBuffer zip;
    zip.SetCompressSource(data.data(), static_cast<DWORD>(data.size()));
    if (!zip.Compress(9)) return false;
    block.assign(zip.GetCompressedData(), zip.GetCompressedData() + zip.GetCompressedSize());
    return true;
}

// Data the encoder is not given, or returns 0 for, is stored as literals: groups of up to eight
// bytes, each behind a flag byte. Ten bytes become 0xFF and eight bytes, then 0x03 and two bytes,
// 12 in all. Empty data gives an empty stream.
std::vector<BYTE> MakeLzssStream(const std::vector<BYTE>& data)
{
    if (data.size() > 16) {
        CLZSSEncoder encoder;
        const DWORD n = encoder.Encode(data.data(), static_cast<DWORD>(data.size()));
        if (n > 0) return std::vector<BYTE>(encoder.GetOutput(), encoder.GetOutput() + n);
    }
    std::vector<BYTE> stream;
    for (size_t i = 0; i < data.size(); i += 8) {
        const size_t count = data.size() - i < 8 ? data.size() - i : 8;
        // One low bit is set for each literal in the group: a count of 8 gives 0xFF, a count of 3
        // gives 0x07.
        stream.push_back(static_cast<BYTE>((1u << count) - 1));
        stream.insert(stream.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                      data.begin() + static_cast<std::ptrdiff_t>(i + count));
    }
    return stream;
}

// Works in two passes. The first checks the names and adds up the directory's size, because the
// offset of the first block depends on the whole directory; the second packs the members and
// writes their entries.
bool BuildPakArchive(const std::vector<CArchiveMember>& members, std::vector<BYTE>& out, std::string& error)
{
    out.clear();
    std::set<std::string> seen;
    // The 4 is for the zero that closes the directory. An entry takes its name with the terminator
    // and three 32-bit fields: a name of 7 characters needs 7 + 1 + 12 = 20 bytes, so a directory
    // with that one entry has 24.
    ULONGLONG directorySize = 4;
    for (const CArchiveMember& m : members) {
        // The name is stored with a terminating zero, which counts towards the limit; a zero
        // inside the name would end it early.
        if (m.name.empty() || m.name.size() + 1 > kPakNameBufferSize || m.name.find('\0') != std::string::npos) {
            error = "member name too long or empty: " + m.name;
            return false;
        }
        // Only the comparison uses the folded name; the entry keeps the spelling given.
        // "Data\A.bmp" and "data/a.bmp" count as the same member.
        if (!seen.insert(ToLower(ToBackslash(m.name))).second) {
            error = "two members differ only in case: " + m.name;
            return false;
        }
        directorySize += m.name.size() + 1 + 12;
    }
    std::vector<std::vector<BYTE>> blocks(members.size());
    ULONGLONG offset = kPakHeaderSize + directorySize;
    std::vector<BYTE> directory;
    for (size_t i = 0; i < members.size(); ++i) {
        if (!MakeZipBlock(members[i].data, blocks[i])) {
            error = "cannot compress " + members[i].name;
            return false;
        }
        // Offset and size are XORed with a key made from the name as stored, so the key must come
        // from the same spelling that goes into the entry. The name's length and the name itself
        // stay plain, as a reader needs them to get the key.
        const auto key = static_cast<DWORD>(PakNameKey(members[i].name));
        AppendLe32(directory, static_cast<DWORD>(members[i].name.size() + 1));
        Append(directory, members[i].name.c_str(), members[i].name.size() + 1);
        AppendLe32(directory, static_cast<DWORD>(offset) ^ key);
        AppendLe32(directory, static_cast<DWORD>(blocks[i].size()) ^ key);
        offset += blocks[i].size();
        // Checking after the addition is enough: offset only grows, so when the end of this block
        // fits in 32 bits, the values cast above did too.
        if (!Fits32(offset)) {
            error = "the archive would reach 4 GiB";
            return false;
        }
    }
    // A name length of 0 ends the list. An archive without members has a directory of just these
    // four bytes.
    AppendLe32(directory, 0);
    out.resize(kPakHeaderSize);
    WritePakHeader(out.data(), PakKind::Multi, static_cast<DWORD>(directory.size()));
    Append(out, directory.data(), directory.size());
    // The offsets were counted in member order with no gaps, so the blocks must follow in that
    // same order with nothing between them.
    for (const std::vector<BYTE>& block : blocks) Append(out, block.data(), block.size());
    return true;
}

bool BuildPakSingle(const std::string& fileName, const std::vector<BYTE>& data, std::vector<BYTE>& out,
                    std::string& error)
{
    out.clear();
    if (fileName.empty() || fileName.size() + 1 > kPakNameBufferSize || fileName.find('\0') != std::string::npos) {
        error = "file name too long or empty: " + fileName;
        return false;
    }
    std::vector<BYTE> block;
    if (!MakeZipBlock(data, block)) {
        error = "cannot compress " + fileName;
        return false;
    }
    const auto nameLength = static_cast<DWORD>(fileName.size() + 1);
    // The header carries the name's length, so only the name, the offset and the size come before
    // the block. "ev01.bmp" takes 9 bytes with its terminator, which puts the block 9 + 8 = 17
    // bytes after the header.
    const ULONGLONG offset = kPakHeaderSize + nameLength + 8;
    if (!Fits32(offset + block.size())) {
        error = "the archive would reach 4 GiB";
        return false;
    }
    const auto key = static_cast<DWORD>(PakNameKey(fileName));
    out.resize(kPakHeaderSize);
    WritePakHeader(out.data(), PakKind::Single, nameLength);
    Append(out, fileName.c_str(), nameLength);
    AppendLe32(out, static_cast<DWORD>(offset) ^ key);
    AppendLe32(out, static_cast<DWORD>(block.size()) ^ key);
    Append(out, block.data(), block.size());
    return true;
}

bool BuildDatArchive(const std::vector<CArchiveMember>& members, std::vector<BYTE>& out, std::string& error)
{
    out.clear();
    std::set<std::string> seen;
    std::vector<CDatEntry> entries(members.size());
    std::vector<std::vector<BYTE>> streams(members.size());
    // Entries have a fixed size, so the start of the data is known at once: two members take three
    // entries, the third being the end marker.
    ULONGLONG offset = static_cast<ULONGLONG>(members.size() + 1) * kDatEntrySize;  // and the end marker
    for (size_t i = 0; i < members.size(); ++i) {
        CDatEntry& e = entries[i];
        // Unlike in a .pak, the folded name is the one stored, so the original case is lost and
        // duplicates can be compared on the entry itself.
        e.name = ToLower(RemoveDoubleBackslash(ToBackslash(members[i].name)));
        if (e.name.empty() || e.name.size() >= kDatNameSize || e.name.find('\0') != std::string::npos) {
            error = "member name too long or empty: " + members[i].name;
            return false;
        }
        if (!seen.insert(e.name).second) {
            error = "two members differ only in case: " + members[i].name;
            return false;
        }
        if (!Fits32(members[i].data.size())) {
            error = "member too large: " + members[i].name;
            return false;
        }
        streams[i] = MakeLzssStream(members[i].data);
        e.decodedSize = static_cast<DWORD>(members[i].data.size());
        e.storedSize = static_cast<DWORD>(streams[i].size());
        e.offset = static_cast<DWORD>(offset);
        offset += streams[i].size();
        if (!Fits32(offset)) {
            error = "the archive would reach 4 GiB";
            return false;
        }
        // The list has no count and ends at the first entry ParseDatEntry refuses. Such an entry
        // in the middle would hide the members after it, so each one is written and read back
        // before it is accepted.
        BYTE probe[kDatEntrySize];
        WriteDatEntry(probe, e);
        CDatEntry back;
        if (!ParseDatEntry(probe, back)) {
            error = "an entry would read as the end of the list: " + members[i].name;
            return false;
        }
    }
    out.resize((members.size() + 1) * kDatEntrySize, 0);
    for (size_t i = 0; i < entries.size(); ++i) WriteDatEntry(out.data() + i * kDatEntrySize, entries[i]);
    // The last entry stays all zero: the end of the list.
    for (const std::vector<BYTE>& stream : streams) Append(out, stream.data(), stream.size());
    return true;
}

// The unpacked size in four bytes, then the stream up to the end of the file. No name is stored;
// the reader takes one from its caller. Empty data gives the four bytes alone, and nine bytes give
// 4 + 11 = 15. The size field limits the data to less than 4 GiB.
std::vector<BYTE> BuildDatSingle(const std::vector<BYTE>& data)
{
    std::vector<BYTE> out;
    AppendLe32(out, static_cast<DWORD>(data.size()));
    const std::vector<BYTE> stream = MakeLzssStream(data);
    Append(out, stream.data(), stream.size());
    return out;
}
