// The .pak readers on arbitrary archives: the directory and entry parsers in memory, and the
// multi-file and single-file readers on the archive as a file of the game.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/file.h"
#include "files/pak_archive.h"
#include "files/pak_format.h"
#include "fuzz/fuzz_game_folder.h"
#include "tools/archive/archive_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20)) return 0;
    std::vector<CPakEntry> entries;
    ParsePakDirectory(data, static_cast<DWORD>(size), entries);
    for (const CPakEntry& e : entries) {
        if (e.name.size() > kPakNameBufferSize) __builtin_trap();
    }
    if (size >= kPakHeaderSize) {
        CPakEntry entry;
        DWORD number = 0;
        ParsePakHeader(data, number);
        ParsePakSingleEntry(data + kPakHeaderSize, static_cast<DWORD>(size - kPakHeaderSize), number, entry);
    }
    const std::vector<BYTE> bytes(data, data + size);
    std::vector<CListedMember> members;
    std::string error;
    ListArchive(bytes, DetectArchiveKind(bytes, false), "x", members, error);

    // As game files: bg.pak standing for the folder bg, and the single-file archive of a.txt.
    fuzzing::GameFolder();
    fuzzing::PutFile("bg.pak", data, size);
    fuzzing::PutFile("a116120116.pak", data, size);
    for (const char* name : {"bg\\a.txt", "bg\\sub\\b.bmp", "a.txt"}) {
        CFile file;
        if (file.Load(name)) {
            std::vector<BYTE> content(file.GetSize() + 1);
            if (file.Read(content.data(), 1, file.GetSize()) != file.GetSize()) __builtin_trap();
        }
    }
    return 0;
}
