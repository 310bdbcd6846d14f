// The wave sources on arbitrary files: the first byte chooses RIFF wave or Ogg Vorbis, and whether
// the rest follows a RIFF header of 36 bytes (so that the search reaches the format and the chunks);
// the rest is the file. Opening, seeking and reading, looped or not, must stay within the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "media/wave_source.h"
#include "platform/kernel/folders.h"

namespace {
const std::string& Folder()
{
    static const std::string* folder = [] {
        char pattern[] = "/tmp/zt-wave-fuzz-XXXXXX";
        auto* made = new std::string(mkdtemp(pattern) ? pattern : "/tmp");
        platform::SetDataFolder(*made);
        return made;
    }();
    return *folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::string name = (data[0] & 1) ? "input.ogg" : "input.wav";
    const std::string path = Folder() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (data[0] & 2) {
        static const char header[] = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00";
        std::fwrite(header, 1, 20, f);
    }
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    CWaveSource source;
    if (source.Open(name)) {
        source.GetLength();
        source.GetLengthSeconds();
        std::vector<std::uint8_t> buffer(16384 + 8);
        for (bool loop : {false, true}) {
            bool ended = false;
            const DWORD n = source.Read(buffer.data(), 16384, loop, &ended);
            if (n > 16384) __builtin_trap();
            source.SetPosition(static_cast<int>(data[0]) * 7);
            source.GetPosition();
        }
        source.Close();
    }
    std::remove(path.c_str());
    return 0;
}
