// zt-fuzz-seeds OUTFOLDER: writes starting inputs for the file layer's fuzz targets, one folder
// per target, made with the same writers the archive tool uses.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/zip_buffer.h"
#include "files/pak_format.h"
#include "tools/archive/archive_writer.h"
#include "tools/archive/host_folder.h"

namespace {

std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }

// The text is 21 bytes long, so the index stays off its terminating zero. The XOR value rises by
// one every 1000 bytes: bytes 0 to 999 are plain text, 1000 to 1999 are XORed with 1, so long data
// repeats without being fully periodic.
std::vector<BYTE> Repetitive(size_t n)
{
    std::vector<BYTE> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<BYTE>("seed data, seed data "[i % 21] ^ (i / 1000));
    return data;
}

// WriteHostFile makes the target's folder, so main needs no setup step. The message is printed
// here and main's error string is left alone.
bool Put(const std::string& folder, const std::string& name, const std::vector<BYTE>& bytes)
{
    if (WriteHostFile(folder + "/" + name, bytes)) return true;
    std::fprintf(stderr, "zt-fuzz-seeds: cannot write %s/%s\n", folder.c_str(), name.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: zt-fuzz-seeds OUTFOLDER\n", stderr);
        return 2;
    }
    const std::string out = argv[1];
    std::string error;
    // Each step is joined with &=, so one failure does not stop the later seeds, while && inside a
    // step keeps a failed build from being written.
    bool ok = true;
    const std::vector<CArchiveMember> members = {
        {"a.txt", Bytes("first member")},
        {"sub\\b.bmp", Repetitive(3000)},
        {"\xB1\xB3\xBE\xB0\\\xC1\xA2.bmp", Bytes("double-byte name")},
    };

    // Shared output buffer: each result is written out before the next builder receives it.
    std::vector<BYTE> bytes;
    ok &= BuildPakArchive(members, bytes, error) && Put(out + "/pak_directory_fuzz", "multi.pak", bytes);
    ok &= BuildPakArchive({}, bytes, error) && Put(out + "/pak_directory_fuzz", "empty.pak", bytes);
    ok &= BuildPakSingle("a.txt", Bytes("single"), bytes, error) && Put(out + "/pak_directory_fuzz", "single.pak", bytes);

    for (const auto& [name, data] : std::vector<std::pair<std::string, std::vector<BYTE>>>{
             {"one.bin", Bytes("x")}, {"text.bin", Bytes("a compressed block of text")}, {"4k.bin", Repetitive(4096)}}) {
        ok &= MakeZipBlock(data, bytes) && Put(out + "/zip_buffer_fuzz", name, bytes);
    }

    for (const size_t n : {size_t{8}, size_t{17}, size_t{5000}}) {
        const std::vector<BYTE> data = Repetitive(n);
        // The first four bytes take the unpacked size n and the compressed stream is appended
        // after them.
        std::vector<BYTE> seed(4);
        WriteLe32(seed.data(), static_cast<DWORD>(n));
        const std::vector<BYTE> stream = MakeLzssStream(data);
        seed.insert(seed.end(), stream.begin(), stream.end());
        ok &= Put(out + "/lzss_fuzz", "stream" + std::to_string(n) + ".bin", seed);
    }

    // Mixes both line endings, comments, an empty field, a line of blanks and a last line without
    // an ending. The pairs after \xB1 hold the byte values of a comma and a slash, which a
    // bytewise scan would take for syntax.
    const std::string table = "// a table\n1, 2,  abc // comment\r\nA,,B\n\xB1\x2C,\xB1\x2F\xB1\x2F\n   \nlast";
    for (const int options : {0x57, 0x5F, 0x33}) {
        // The option byte comes first, then the same table. File names show it in decimal: 0x57
        // gives table87.txt.
        std::vector<BYTE> seed = {static_cast<BYTE>(options)};
        seed.insert(seed.end(), table.begin(), table.end());
        ok &= Put(out + "/text_table_fuzz", "table" + std::to_string(options) + ".txt", seed);
    }

    ok &= BuildDatArchive({{"a.bin", Repetitive(2000)}, {"b.bin", Bytes("short")}}, bytes, error) &&
          Put(out + "/dat_archive_fuzz", "archive.dat", bytes);
    ok &= Put(out + "/dat_archive_fuzz", "single.dat", BuildDatSingle(Repetitive(300)));

    if (!ok) {
        // A failed write leaves error untouched and Put has already reported it, so the plain
        // "failed" is for such cases.
        std::fprintf(stderr, "zt-fuzz-seeds: %s\n", error.empty() ? "failed" : error.c_str());
        return 1;
    }
    return 0;
}
