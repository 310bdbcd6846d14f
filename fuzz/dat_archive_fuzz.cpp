// The .dat readers on arbitrary files of the game: an archive standing for a folder, and a single
// .dat file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/dat_archive.h"
#include "files/dat_format.h"
#include "fuzz/fuzz_game_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1 << 20)) return 0;
    static const bool quiet = [] {
        // Set once per process through the static initializer, so damaged inputs do not report on
        // every run.
        SetDatErrorReporter([](const char*, const char*) {});
        return true;
    }();
    (void)quiet;
    fuzzing::GameFolder();
    // The same bytes serve both readers: bg.dat stands for the folder bg, a.bin.dat for the single
    // file a.bin.
    fuzzing::PutFile("bg.dat", data, size);
    fuzzing::PutFile("a.bin.dat", data, size);
    const std::string folder = "Z:" + fuzzing::GameFolder();
    std::string windows;
    // Turns /tmp/x/game into Z:\tmp\x\game.
    for (char c : folder) windows += c == '/' ? '\\' : c;
    for (const char* name : {"\\bg\\a.bin", "\\bg\\b.bin"}) {
        CLZSSArchiveFile file;
        if (file.Open(windows + name) == 1) {
            // The extra byte keeps the buffer non-empty when the member's size is 0.
            std::vector<BYTE> content(file.GetSize() + 1);
            file.Read(content.data(), 1, file.GetSize());
        }
    }
    CLZSSSingleFile single;
    if (single.Open(windows + "\\a.bin") == 1) {
        std::vector<BYTE> content(single.GetSize() + 1);
        single.Read(content.data(), 1, single.GetSize());
    }
    return 0;
}
