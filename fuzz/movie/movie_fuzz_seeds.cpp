// Seeds for the movie fuzzer: small AVI files of every kind the tests make (lossless and MPEG-4
// pictures, odd sizes, with and without sound), headers claiming more than their content, and a
// picture file.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/dshow/movie_writer.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    struct Seed {
        const char* name;
        int width, height, frames;
        platform::MovieVideoCodec codec;
        int audioRate, channels;
    };
    const Seed seeds[] = {{"lossless.avi", 8, 6, 3, platform::MovieVideoCodec::Lossless, 0, 2},
                          {"mpeg4_odd.avi", 17, 9, 4, platform::MovieVideoCodec::Mpeg4, 0, 2},
                          {"sound.avi", 16, 16, 3, platform::MovieVideoCodec::Mpeg4, 8000, 1},
                          {"stereo.avi", 4, 4, 2, platform::MovieVideoCodec::Lossless, 11025, 2},
                          // a width that is no multiple of 16, as story movies have
                          {"mpeg4_wide.avi", 642, 6, 2, platform::MovieVideoCodec::Mpeg4, 0, 2}};
    for (const Seed& s : seeds) {
        platform::MovieWriterSettings settings;
        settings.width = s.width;
        settings.height = s.height;
        settings.codec = s.codec;
        settings.keyInterval = 2;
        settings.audioRate = s.audioRate;
        settings.audioChannels = s.channels;
        platform::CMovieWriter writer;
        if (!writer.Open(std::string(argv[1]) + "/" + s.name, settings)) return 1;
        std::vector<DWORD> pixels(static_cast<std::size_t>(s.width) * s.height);
        for (int n = 0; n < s.frames; ++n) {
            for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<DWORD>((i * 37 + n * 91) * 0x010203);
            writer.WriteFrame(pixels.data(), s.width);
            if (s.audioRate > 0) {
                std::vector<std::int16_t> sound(static_cast<std::size_t>(s.audioRate / 30 * s.channels));
                for (std::size_t i = 0; i < sound.size(); ++i) sound[i] = static_cast<std::int16_t>(4000 * std::sin(i * 0.3));
                writer.WriteSound(sound.data(), s.audioRate / 30);
            }
        }
        if (!writer.Close()) return 1;
    }
    // Headers that claim what the content is not: an enormous length, pictures of 8192 x 8192.
    const std::string folder = argv[1];
    std::string bytes;
    {
        std::ifstream in(folder + "/lossless.avi", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        if (at + 4 <= b.size()) std::memcpy(&b[at], &v, 4);
    };
    const std::size_t avih = bytes.find("avih"), strh = bytes.find("strh"), strf = bytes.find("strf");
    if (avih == std::string::npos || strh == std::string::npos || strf == std::string::npos) return 1;
    std::string length = bytes;
    put32(length, avih + 8 + 16, 0x7FFFFFFF);
    put32(length, strh + 8 + 32, 0x7FFFFFFF);
    std::string size = bytes;
    for (std::size_t at : {avih + 8 + 32, avih + 8 + 36, strf + 8 + 4, strf + 8 + 8}) put32(size, at, 8192);
    // A picture file, which opens as a movie of one picture that states no length.
    std::string bmp(54 + 8 * 2, '\0');
    bmp[0] = 'B', bmp[1] = 'M';
    put32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    put32(bmp, 10, 54);
    put32(bmp, 14, 40);
    put32(bmp, 18, 2);
    put32(bmp, 22, 2);
    bmp[26] = 1, bmp[28] = 24;
    for (const auto& [name, content] : {std::pair{"claims_length.avi", &length}, std::pair{"claims_size.avi", &size},
                                        std::pair{"still.bmp", &bmp}}) {
        std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(content->data(), static_cast<std::streamsize>(content->size()));
        if (!out) return 1;
    }
    return 0;
}
