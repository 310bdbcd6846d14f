// The software mixer behind the DirectSound subset (internal to platform/dsound). Every secondary
// buffer has a voice here holding the mixer's own copy of its bytes; Unlock copies what the caller
// wrote into it, so the mixer never reads memory that another thread is writing. All voice state is
// guarded by the mixer's one lock, which Render holds only while it mixes one block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

namespace platform::dsound_detail {

struct PcmFormat {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::uint32_t bits = 0;
    std::uint32_t block = 0;  // bytes a frame
};

// Gain of an attenuation in hundredths of a decibel: 10^(v/2000); -10000 and below is silence.
float AttenuationGain(long hundredthsOfDb);

struct Voice {
    PcmFormat format;
    std::vector<std::uint8_t> data;  // the mixer's copy
    std::uint32_t frames = 0;        // whole frames in data
    std::uint32_t frequency = 0;     // 0: the format's rate
    long volume = 0;
    long pan = 0;
    bool playing = false;
    bool looping = false;
    bool lost = false;
    std::uint64_t position = 0;  // frames in 32.32 fixed point; frames << 32 means "at the end"
    float gainLeft = 1.0f, gainRight = 1.0f;        // targets from volume and pan
    float appliedLeft = 1.0f, appliedRight = 1.0f;  // what the last block ended with
    bool rampStarted = false;                       // applied gains are meaningful
};

class CSoundMixer {
public:
    explicit CSoundMixer(const PcmFormat& output);

    Voice* AddVoice(const PcmFormat& format, std::uint32_t bytes);
    void RemoveVoice(Voice* voice);

    // Renders frames of the output format (the master gain applies). Takes the lock per block.
    void Render(void* output, std::size_t frames);

    PcmFormat GetOutputFormat();
    void SetOutputFormat(const PcmFormat& output);
    void SetMasterVolume(long volume);
    long GetMasterVolume();

    // Every voice operation below runs with this lock held by the caller.
    std::mutex& Lock() { return m_Lock; }
    static void UpdateGains(Voice& voice);
    std::list<Voice>& Voices() { return m_Voices; }

    std::atomic<std::uint32_t> cursorReads{0};

    static constexpr std::size_t BlockFrames = 512;  // output frames mixed per lock
    static constexpr std::size_t RampFrames = 64;    // a gain change glides over this many frames

private:
    void _MixBlock(float* mix, std::size_t frames);
    void _Convert(const float* mix, void* output, std::size_t frames);

    std::mutex m_Lock;
    std::list<Voice> m_Voices;
    PcmFormat m_Output;
    float m_Master = 1.0f;
    long m_MasterVolume = 0;
    std::vector<float> m_Mix;
    std::vector<float> m_Scratch;
};

// Mixes one voice's next frames (resampled to outputRate) into interleaved stereo floats at unity
// gain, advancing its position; answers the frames produced (fewer when a non-looping voice ends).
std::size_t RenderVoice(Voice& voice, std::uint32_t outputRate, float* stereo, std::size_t frames);

}  // namespace platform::dsound_detail
