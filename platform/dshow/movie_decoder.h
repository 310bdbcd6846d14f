// The movie engine behind the filter graph and the multimedia stream (internal to platform/dshow):
// a file recognised by its content, demultiplexed and decoded with FFmpeg, pictures converted with
// libswscale, sound resampled with libswresample. Nothing here is thread-safe; the playback
// (movie_playback.h) serialises every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform::dshow_detail {

using StreamTime = std::int64_t;  // 100 ns units from the movie's start
inline constexpr StreamTime kStreamTimePerSecond = 10000000;

// Memory layouts a picture converts to.
enum class PixelLayout {
    Bgr24,   // bytes blue, green, red
    Rgb555,  // 16-bit words, bit 15 zero
    Rgb565,  // 16-bit words
    Bgrx32,  // 32-bit words 0x00RRGGBB
};

// The layout of a DirectDraw-style pixel format; false for any other.
bool LayoutOfMasks(int bitCount, DWORD red, DWORD green, DWORD blue, PixelLayout* layout);

// One decoded picture; shared between the decoder and whoever shows it.
class CVideoFrame {
public:
    CVideoFrame(void* frame, StreamTime start, StreamTime end, std::uint64_t sequence);
    ~CVideoFrame();

    StreamTime start;
    StreamTime end;
    std::uint64_t sequence;  // grows with every decoded picture, across seeks
    int Width() const;
    int Height() const;
    void* Native() const { return m_Frame; }

    CVideoFrame(const CVideoFrame&) = delete;
    CVideoFrame& operator=(const CVideoFrame&) = delete;

private:
    void* m_Frame;  // AVFrame
};
using VideoFramePtr = std::shared_ptr<const CVideoFrame>;

// Converts pictures into memory, keeping its scaler between calls; one per thread that converts.
class CFrameConverter {
public:
    CFrameConverter();
    ~CFrameConverter();
    // Writes the picture scaled to width x height pixels at firstRow, rows pitch bytes apart
    // (a negative pitch walks up: bottom-up memory).
    bool Convert(const CVideoFrame& frame, PixelLayout layout, BYTE* firstRow, std::ptrdiff_t pitch, int width,
                 int height);

    CFrameConverter(const CFrameConverter&) = delete;
    CFrameConverter& operator=(const CFrameConverter&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

struct MovieInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    StreamTime frameDuration = 0;
    StreamTime duration = 0;  // stated by the file, else where its content ends; 0 when neither is known
    int audioRate = 0;
    int audioChannels = 0;
};

class CMovieDecoder {
public:
    // Null when the file cannot be read, its content is no movie FFmpeg knows, or its pictures
    // cannot be decoded (the first one is decoded here to find out) or are larger than any surface
    // can be (more than 16384 on a side, or 256 MiB or more at 32 bits). A file that does not state its
    // length is read through once to find where its content ends.
    static std::unique_ptr<CMovieDecoder> Open(const std::string& hostPath);
    ~CMovieDecoder();

    const MovieInfo& Info() const;

    // Off: sound is skipped when read (nobody plays it). On by default when there is sound.
    void SetAudioEnabled(bool enabled);
    // Sound comes out as interleaved 16-bit samples at this rate and channel count.
    bool SetAudioOutput(int rate, int channels);

    // The next picture in time; null at the end.
    VideoFramePtr NextVideoFrame();
    // Appends the next decoded sound to samples; *start is the time of its first frame. False at
    // the end of the sound.
    bool NextAudio(std::vector<std::int16_t>& samples, StreamTime* start);
    // The next pictures and sound are those at and after time (the picture that covers it first).
    bool Seek(StreamTime time);

    // The packets waiting for the stream that is not being read, and those dropped from them (a
    // queue keeps about ten seconds; older packets of a stream nobody reads are let go).
    struct QueueState {
        std::size_t videoPackets = 0, videoBytes = 0, audioPackets = 0, audioBytes = 0;
        std::uint64_t videoDropped = 0, audioDropped = 0;
    };
    QueueState GetQueueState() const;

    CMovieDecoder(const CMovieDecoder&) = delete;
    CMovieDecoder& operator=(const CMovieDecoder&) = delete;

private:
    struct Impl;
    explicit CMovieDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace platform::dshow_detail
