// Small AVI movies made for the tests with the layer's movie writer, in a folder of the test's own.
// Every picture of the lossless kind says which it is: pixel (x, y) of picture n is
// red n, green x, blue y (each & 255), so a read pixel tells the picture and the place it came from.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dshow/movie_writer.h"
#include "platform/dshow/wide_string.h"
#include "platform/kernel/folders.h"
#include "platform/types.h"

namespace movie_fixtures {

struct MovieSpec {
    int width = 32;
    int height = 24;
    int frames = 10;
    int framesPerSecond = 30;
    platform::MovieVideoCodec codec = platform::MovieVideoCodec::Lossless;
    int keyInterval = 12;
    int audioRate = 0;  // 0: no sound
    int audioChannels = 2;
    double toneHz = 441.0;          // the sound: a sine of this pitch...
    double soundSeconds = -1;       // ...this long (-1: as long as the pictures)
    DWORD solid = 0xFFFFFFFF;       // a colour: every pixel of every picture is it; else the pattern
};

inline DWORD PatternPixel(int frame, int x, int y)
{
    return static_cast<DWORD>((frame & 255) << 16 | (x & 255) << 8 | (y & 255));
}

inline std::int16_t ToneSample(double hz, int rate, long long i)
{
    return static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate)));
}

// Writes the movie; an empty string (and a test failure) when it cannot be made.
inline std::string MakeMovie(const std::string& path, const MovieSpec& spec)
{
    platform::MovieWriterSettings settings;
    settings.width = spec.width;
    settings.height = spec.height;
    settings.framesPerSecond = spec.framesPerSecond;
    settings.codec = spec.codec;
    settings.keyInterval = spec.keyInterval;
    settings.audioRate = spec.audioRate;
    settings.audioChannels = spec.audioChannels;
    platform::CMovieWriter writer;
    if (!writer.Open(path, settings)) {
        ADD_FAILURE() << "cannot write " << path;
        return "";
    }
    std::vector<DWORD> pixels(static_cast<std::size_t>(spec.width) * spec.height);
    const double seconds = spec.soundSeconds >= 0 ? spec.soundSeconds : double(spec.frames) / spec.framesPerSecond;
    const long long soundFrames = spec.audioRate > 0 ? std::llround(seconds * spec.audioRate) : 0;
    long long soundDone = 0;
    for (int n = 0; n < spec.frames; ++n) {
        for (int y = 0; y < spec.height; ++y)
            for (int x = 0; x < spec.width; ++x)
                pixels[static_cast<std::size_t>(y) * spec.width + x] = spec.solid != 0xFFFFFFFF ? spec.solid : PatternPixel(n, x, y);
        if (!writer.WriteFrame(pixels.data(), spec.width)) {
            ADD_FAILURE() << "cannot write picture " << n;
            return "";
        }
        // The sound up to the end of this picture, so that the file interleaves as movies do.
        const long long until = std::min(soundFrames, (n + 1LL) * spec.audioRate / spec.framesPerSecond);
        std::vector<std::int16_t> samples;
        for (; soundDone < until; ++soundDone)
            for (int c = 0; c < spec.audioChannels; ++c) samples.push_back(ToneSample(spec.toneHz, spec.audioRate, soundDone));
        if (!samples.empty()) writer.WriteSound(samples.data(), static_cast<int>(samples.size() / spec.audioChannels));
    }
    std::vector<std::int16_t> rest;
    for (; soundDone < soundFrames; ++soundDone)
        for (int c = 0; c < spec.audioChannels; ++c) rest.push_back(ToneSample(spec.toneHz, spec.audioRate, soundDone));
    if (!rest.empty()) writer.WriteSound(rest.data(), static_cast<int>(rest.size() / spec.audioChannels));
    if (!writer.Close()) {
        ADD_FAILURE() << "cannot finish " << path;
        return "";
    }
    return path;
}

// A folder of the running test's own under the build's test folder, emptied first.
inline std::string TestFolder()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path folder = std::filesystem::path(ZT_TEST_BINARY_DIR) / "fixtures" / name;
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    return folder.string();
}

// The wide internal name of a host path, as the movie interfaces take file names.
inline std::wstring WideName(const std::string& hostPath)
{
    std::string internal;
    if (!platform::FromHostPath(hostPath, internal)) return L"";
    std::wstring wide(internal.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, internal.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

inline void Put32(std::string& bytes, std::size_t at, std::uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

// The offset of the first chunk of this name in an AVI file, or npos.
inline std::size_t Chunk(const std::string& avi, const char* name)
{
    const std::size_t at = avi.find(name);
    EXPECT_NE(at, std::string::npos) << name;
    return at;
}

// The movie with its header's length fields (the main header's frame count, the video stream's
// length) set to claim `frames` pictures.
inline std::string ClaimLength(const std::string& avi, std::uint32_t frames)
{
    std::string bytes = avi;
    Put32(bytes, Chunk(bytes, "avih") + 8 + 16, frames);  // dwTotalFrames
    const std::size_t strh = Chunk(bytes, "strh");
    EXPECT_EQ(bytes.substr(strh + 8, 4), "vids");
    Put32(bytes, strh + 8 + 32, frames);  // dwLength
    return bytes;
}

// A clock the tests move by hand.
inline std::atomic<DWORD> g_Milliseconds{1000};
inline DWORD TestClock() { return g_Milliseconds.load(); }

}  // namespace movie_fixtures
