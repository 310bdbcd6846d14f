// Writes AVI movies: pictures given as 0x00RRGGBB pixels (rows top-down) and, optionally, 16-bit
// PCM sound. The tests and the demo content make their movies with it; no movie is kept as a file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/types.h"

namespace platform {

enum class MovieVideoCodec {
    Mpeg4,     // MPEG-4 part 2 in 4:2:0, the usual kind of game movie
    Lossless,  // lossless RGB (HuffYUV), so that every pixel reads back exactly
};

struct MovieWriterSettings {
    int width = 0;   // 1 to 4096; odd sizes are allowed
    int height = 0;  // 1 to 4096
    int framesPerSecond = 30;
    MovieVideoCodec codec = MovieVideoCodec::Mpeg4;
    int quantizer = 2;     // MPEG-4 only: 1 (best) to 31
    int keyInterval = 12;  // MPEG-4 only: a key picture every so many
    int audioRate = 0;     // samples a second; 0: no sound
    int audioChannels = 2; // 1 or 2
};

class CMovieWriter {
public:
    CMovieWriter();
    ~CMovieWriter();  // closes

    // hostPath is a host (Linux) path; false, writing nothing usable, when the settings or the
    // file are refused.
    bool Open(const std::string& hostPath, const MovieWriterSettings& settings);
    // One picture of width x height pixels, pitchInPixels apart.
    bool WriteFrame(const DWORD* pixels, int pitchInPixels);
    // Interleaved samples of the sound's channels.
    bool WriteSound(const std::int16_t* samples, int frames);
    // Finishes the file; false when anything failed on the way.
    bool Close();

    CMovieWriter(const CMovieWriter&) = delete;
    CMovieWriter& operator=(const CMovieWriter&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform
