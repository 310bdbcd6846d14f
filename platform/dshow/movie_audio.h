// A movie's sound on a DirectSound device (internal to platform/dshow): a looping one-second
// ring buffer in the device's output format, refilled from the decoder, whose play cursor is the
// movie's clock. Called with the playback's lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dshow/movie_decoder.h"
#include "platform/dsound/dsound.h"

namespace platform::dshow_detail {

class CMovieAudioOutput {
public:
    // Null when the device has no output format or refuses the buffer.
    static std::unique_ptr<CMovieAudioOutput> Create(IDirectSound* device);
    ~CMovieAudioOutput();

    int Rate() const { return m_Rate; }
    int Channels() const { return m_Channels; }

    // Empties the ring: the sound written next is heard at stream time `at`.
    void Reset(StreamTime at);
    void Play();
    void Stop();
    // Takes in how far the device has played, then fills the free part of the ring from the decoder
    // (silence once its sound has ended, so the clock runs on to the end of the pictures).
    void Refill(CMovieDecoder& decoder);
    // The stream time of what the device is playing now.
    StreamTime Time();
    // The decoder's sound has ended and all of it has been played.
    bool Finished();

    CMovieAudioOutput(const CMovieAudioOutput&) = delete;
    CMovieAudioOutput& operator=(const CMovieAudioOutput&) = delete;

private:
    CMovieAudioOutput(IDirectSound* device, IDirectSoundBuffer* buffer, int rate, int channels);
    void _TakeCursor();
    bool _Write(const std::int16_t* samples, std::int64_t frames);  // null: silence

    IDirectSound* m_Device;
    IDirectSoundBuffer* m_Buffer;
    int m_Rate;
    int m_Channels;
    std::int64_t m_RingFrames;
    DWORD m_RingBytes;
    DWORD m_LastCursor = 0;
    std::int64_t m_Written = 0;      // frames written since Reset, silence included
    std::int64_t m_DataWritten = 0;  // of which the decoder's sound (and the gap before it) ends here
    std::int64_t m_Played = 0;
    StreamTime m_Base = 0;
    bool m_Playing = false;
    bool m_NeedAlign = true;
    bool m_SourceEnded = false;
    std::vector<std::int16_t> m_Pending;
    std::size_t m_PendingAt = 0;  // samples of m_Pending already written
};

}  // namespace platform::dshow_detail
