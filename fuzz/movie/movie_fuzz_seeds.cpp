// Seeds for the movie fuzzer: small AVI files of every kind the tests make (lossless and MPEG-4
// pictures, odd sizes, with and without sound).
#include <cmath>
#include <cstdio>
#include <string>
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
                          {"stereo.avi", 4, 4, 2, platform::MovieVideoCodec::Lossless, 11025, 2}};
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
    return 0;
}
