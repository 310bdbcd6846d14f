/*
 * Resamples the playing voices, sums them and converts the sum to the output format. Render works
 * in blocks: for each one _MixBlock has RenderVoice fill a scratch buffer per voice, adds it to a
 * stereo float mix under gliding gains, and _Convert applies the master gain, clips and writes the
 * bytes. Samples stay in floats at 16-bit scale until that last step, whatever the source width. A
 * voice's position and applied gains carry over from block to block, so the sound continues where
 * the last block stopped.
 */
#include "platform/dsound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::dsound_detail {

// Both ends are clamped, so a positive value never amplifies. For example -2000 gives 10^-1 = 0.1,
// and -600 gives about 0.5.
float AttenuationGain(long hundredthsOfDb)
{
    if (hundredthsOfDb <= -10000) return 0.0f;
    if (hundredthsOfDb >= 0) return 1.0f;
    return std::pow(10.0f, static_cast<float>(hundredthsOfDb) / 2000.0f);
}

namespace {

constexpr std::uint64_t kOne = std::uint64_t(1) << 32;
constexpr float kFraction = 1.0f / 4294967296.0f;

// Both widths come out on the 16-bit scale: 8-bit data is unsigned around 128, so 128 becomes 0, 0
// becomes -32768 and 255 becomes 32512. The memcpy reads a 16-bit sample without needing an
// aligned address.
template <int Bits>
inline float Sample(const std::uint8_t* data, std::size_t index)
{
    if constexpr (Bits == 8) {
        return (static_cast<float>(data[index]) - 128.0f) * 256.0f;
    } else {
        std::int16_t value;
        std::memcpy(&value, data + index * 2, 2);
        return static_cast<float>(value);
    }
}

template <int Bits, int Channels>
inline void Put(const std::uint8_t* data, std::uint32_t frame, float* out)
{
    out[0] = Sample<Bits>(data, std::size_t(frame) * Channels);
    out[1] = Channels == 2 ? Sample<Bits>(data, std::size_t(frame) * Channels + 1) : out[0];
}

// Blends frames a and b linearly, f being the way from a to b. The caller names both frames, which
// lets a loop pair its last frame with frame 0. A mono source feeds channel 0 to both sides.
template <int Bits, int Channels>
inline void PutInterpolated(const std::uint8_t* data, std::uint32_t a, std::uint32_t b, float f, float* out)
{
    for (int c = 0; c < 2; ++c) {
        const int ch = Channels == 2 ? c : 0;
        const float s0 = Sample<Bits>(data, std::size_t(a) * Channels + ch);
        const float s1 = Sample<Bits>(data, std::size_t(b) * Channels + ch);
        out[c] = s0 + (s1 - s0) * f;
    }
}

template <int Bits, int Channels>
std::size_t RenderFormat(Voice& voice, std::uint32_t outputRate, float* out, std::size_t n)
{
    const std::uint32_t frames = voice.frames;
    // Stopping here also keeps frames - 1 below from wrapping and the step from dividing by zero.
    if (frames == 0 || outputRate == 0) {
        voice.playing = false;
        return 0;
    }
    const std::uint64_t rate = voice.frequency ? voice.frequency : voice.format.rate;
    // Source frames per output frame in 32.32 fixed point: 22050 into 44100 gives half a frame, 1
    // << 31. The minimum of 1 keeps a zero rate from making a zero step, by which the run length
    // below is divided.
    const std::uint64_t step = std::max<std::uint64_t>(1, (rate << 32) / outputRate);
    const std::uint8_t* data = voice.data.data();
    const std::uint64_t end = std::uint64_t(frames) << 32;
    const std::uint64_t last = std::uint64_t(frames - 1) << 32;
    std::uint64_t pos = voice.position;
    std::size_t i = 0;
    while (i < n) {
        if (pos >= end) {
            // A voice that ends exactly with the block is still marked playing; it stops here on
            // the next call, which then produces 0 frames.
            if (!voice.looping) {
                voice.playing = false;
                pos = end;
                break;
            }
            // The remainder keeps the overshoot, so the loop stays in time: with 4 frames,
            // position 5.25 goes on at 1.25.
            pos %= end;
        }
        if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
            // Same rate, on a frame: a plain copy up to the end of the data.
            const std::uint32_t index = static_cast<std::uint32_t>(pos >> 32);
            const std::size_t m = std::min<std::size_t>(n - i, frames - index);
            for (std::size_t k = 0; k < m; ++k) Put<Bits, Channels>(data, index + std::uint32_t(k), out + 2 * (i + k));
            i += m;
            pos += std::uint64_t(m) << 32;
            continue;
        }
        if (pos < last) {
            // Every frame of this run has its successor inside the data.
            const std::size_t m = static_cast<std::size_t>(std::min<std::uint64_t>(n - i, (last - pos + step - 1) / step));
            for (std::size_t k = 0; k < m; ++k) {
                const std::uint32_t index = static_cast<std::uint32_t>(pos >> 32);
                const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFraction;
                PutInterpolated<Bits, Channels>(data, index, index + 1, f, out + 2 * (i + k));
                pos += step;
            }
            i += m;
            continue;
        }
        // The last frame leads into the first one of a loop, or into silence.
        const float f = static_cast<float>(static_cast<std::uint32_t>(pos)) * kFraction;
        if (voice.looping) {
            PutInterpolated<Bits, Channels>(data, frames - 1, 0, f, out + 2 * i);
        } else {
            // A non-looping voice has no next frame to blend with, so the last one fades towards
            // zero as the fraction grows.
            Put<Bits, Channels>(data, frames - 1, out + 2 * i);
            out[2 * i] *= 1.0f - f;
            out[2 * i + 1] *= 1.0f - f;
        }
        pos += step;
        ++i;
    }
    voice.position = pos;
    return i;
}

}  // namespace

// Picks the instance once per call, so the sample loops carry no format tests. A width other than
// 8 is read as 16 bits, and a channel count other than 2 as mono.
std::size_t RenderVoice(Voice& voice, std::uint32_t outputRate, float* stereo, std::size_t frames)
{
    const bool stereoSource = voice.format.channels == 2;
    if (voice.format.bits == 8)
        return stereoSource ? RenderFormat<8, 2>(voice, outputRate, stereo, frames)
                            : RenderFormat<8, 1>(voice, outputRate, stereo, frames);
    return stereoSource ? RenderFormat<16, 2>(voice, outputRate, stereo, frames)
                        : RenderFormat<16, 1>(voice, outputRate, stereo, frames);
}

// Both buffers hold one block of stereo floats, even for mono output, so _MixBlock must not be
// asked for more than BlockFrames.
CSoundMixer::CSoundMixer(const PcmFormat& output)
    : m_Output(output), m_Mix(BlockFrames * 2), m_Scratch(BlockFrames * 2)
{
}

Voice* CSoundMixer::AddVoice(const PcmFormat& format, std::uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A list keeps its elements in place, so the pointer returned stays valid until RemoveVoice,
    // however many other voices come and go.
    Voice& voice = m_Voices.emplace_back();
    voice.format = format;
    // Fills with silence, which is 0x80 for unsigned 8-bit samples.
    voice.data.assign(bytes, format.bits == 8 ? 0x80 : 0);
    // Bytes beyond the last whole frame are not played: 1001 bytes at 4 a frame make 250 frames. A
    // zero block gives 0 frames, and RenderFormat then stops the voice.
    voice.frames = format.block ? bytes / format.block : 0;
    UpdateGains(voice);
    return &voice;
}

// Takes the lock itself, and the mutex is not recursive, so the caller must not already hold
// Lock(). An unknown pointer removes nothing.
void CSoundMixer::RemoveVoice(Voice* voice)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Voices.remove_if([voice](const Voice& v) { return &v == voice; });
}

// Pan only ever lowers the opposite side: pan 2000 leaves the right gain alone and takes the left
// to a tenth. These are targets; _MixBlock moves the applied gains towards them.
void CSoundMixer::UpdateGains(Voice& voice)
{
    const float gain = AttenuationGain(voice.volume);
    voice.gainLeft = gain * (voice.pan > 0 ? AttenuationGain(-voice.pan) : 1.0f);
    voice.gainRight = gain * (voice.pan < 0 ? AttenuationGain(voice.pan) : 1.0f);
}

PcmFormat CSoundMixer::GetOutputFormat()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Output;
}

void CSoundMixer::SetOutputFormat(const PcmFormat& output)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Output = output;
}

void CSoundMixer::SetMasterVolume(long volume)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_MasterVolume = volume;
    m_Master = AttenuationGain(volume);
}

long CSoundMixer::GetMasterVolume()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_MasterVolume;
}

void CSoundMixer::Render(void* output, std::size_t frames)
{
    auto* out = static_cast<std::uint8_t*>(output);
    while (frames > 0) {
        const std::size_t n = std::min(frames, BlockFrames);
        // Locked anew for each block, so other threads can get at the voices in between: 1200
        // frames go out as 512, 512 and 176.
        std::lock_guard<std::mutex> lock(m_Lock);
        _MixBlock(m_Mix.data(), n);
        _Convert(m_Mix.data(), out, n);
        out += n * m_Output.block;
        frames -= n;
    }
}

void CSoundMixer::_MixBlock(float* mix, std::size_t frames)
{
    std::fill(mix, mix + frames * 2, 0.0f);
    float* scratch = m_Scratch.data();
    for (Voice& voice : m_Voices) {
        // A skipped voice keeps its position and goes on from there when it is mixed again.
        if (!voice.playing || voice.lost) continue;
        const std::size_t produced = RenderVoice(voice, m_Output.rate, scratch, frames);
        const float targetLeft = voice.gainLeft, targetRight = voice.gainRight;
        // On its first block a voice takes its gains at once instead of gliding from the defaults.
        if (!voice.rampStarted) {
            voice.appliedLeft = targetLeft;
            voice.appliedRight = targetRight;
            voice.rampStarted = true;
        }
        std::size_t k = 0;
        if (voice.appliedLeft != targetLeft || voice.appliedRight != targetRight) {
            // Glide to the new gains so that a volume step does not click.
            float left = voice.appliedLeft, right = voice.appliedRight;
            const float stepLeft = (targetLeft - left) / RampFrames, stepRight = (targetRight - right) / RampFrames;
            const std::size_t ramp = std::min(produced, RampFrames);
            for (; k < ramp; ++k) {
                left += stepLeft;
                right += stepRight;
                mix[2 * k] += scratch[2 * k] * left;
                mix[2 * k + 1] += scratch[2 * k + 1] * right;
            }
            // A full ramp stores the exact target, since accumulated rounding could otherwise
            // leave a difference that starts another glide. A ramp cut short by the voice's end
            // stores the gain it reached.
            voice.appliedLeft = ramp == RampFrames ? targetLeft : left;
            voice.appliedRight = ramp == RampFrames ? targetRight : right;
        }
        for (; k < produced; ++k) {
            mix[2 * k] += scratch[2 * k] * targetLeft;
            mix[2 * k + 1] += scratch[2 * k + 1] * targetRight;
        }
    }
}

void CSoundMixer::_Convert(const float* mix, void* output, std::size_t frames)
{
    // Applied to the sum before clipping, so loud mixes can still fit: 40000 at a master gain of
    // 0.5 comes out as 20000.
    const float master = m_Master;
    auto round = [](float x) { return static_cast<int>(x < 0 ? x - 0.5f : x + 0.5f); };
    if (m_Output.bits == 16) {
        auto* out = static_cast<std::int16_t*>(output);
        for (std::size_t k = 0; k < frames; ++k) {
            if (m_Output.channels == 2) {
                out[2 * k] = static_cast<std::int16_t>(std::clamp(round(mix[2 * k] * master), -32768, 32767));
                out[2 * k + 1] = static_cast<std::int16_t>(std::clamp(round(mix[2 * k + 1] * master), -32768, 32767));
            } else {
                // Mono output is the average of both sides.
                out[k] = static_cast<std::int16_t>(
                    std::clamp(round((mix[2 * k] + mix[2 * k + 1]) * 0.5f * master), -32768, 32767));
            }
        }
        return;
    }
    auto* out = static_cast<std::uint8_t*>(output);
    for (std::size_t k = 0; k < frames; ++k) {
        if (m_Output.channels == 2) {
            // Back to unsigned 8-bit around 128: -32768 becomes 0, while 32767 rounds to 256 and
            // is clamped to 255.
            out[2 * k] = static_cast<std::uint8_t>(std::clamp(round(mix[2 * k] * master / 256.0f) + 128, 0, 255));
            out[2 * k + 1] = static_cast<std::uint8_t>(std::clamp(round(mix[2 * k + 1] * master / 256.0f) + 128, 0, 255));
        } else {
            out[k] = static_cast<std::uint8_t>(
                std::clamp(round((mix[2 * k] + mix[2 * k + 1]) * 0.5f * master / 256.0f) + 128, 0, 255));
        }
    }
}

}  // namespace platform::dsound_detail
