// A movie's sound through the DirectSound mixer.
#include "platform/dshow/movie_audio.h"

#include <algorithm>
#include <cstring>


namespace platform::dshow_detail {

namespace {

// Plays a movie's sound from a looping DirectSound buffer and takes the movie's clock from its
// play cursor. Positions are running frame counts since Reset: Refill pulls decoded sound and
// writes it at the written count, _TakeCursor advances the played count, and the difference is
// what is still queued. Time turns the played count into stream time, and Finished compares it
// with the end of the decoder's sound. After Reset, Refill has to run before Play, or the device
// starts on whatever the ring held before.
constexpr int kRingMilliseconds = 1000;
constexpr int kGuardMilliseconds = 20;        // kept free before the play cursor
constexpr std::int64_t kLongestGap = 10;      // seconds of silence put before sound that starts late

StreamTime FramesToTime(std::int64_t frames, int rate) { return frames * kStreamTimePerSecond / rate; }
std::int64_t TimeToFrames(StreamTime time, int rate) { return time * rate / kStreamTimePerSecond; }

}  // namespace

std::unique_ptr<CMovieAudioOutput> CMovieAudioOutput::Create(IDirectSound* device)
{
    WAVEFORMATEX output{};
    if (device == nullptr || !GetDirectSoundOutputFormat(device, &output) || output.nSamplesPerSec == 0) return nullptr;
    const int rate = static_cast<int>(output.nSamplesPerSec);
    const int channels = output.nChannels >= 2 ? 2 : 1;
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    // Global focus keeps the sound, and with it the movie's clock, running while another window is
    // active.
    desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    // The constructor derives the same size again for its wrap arithmetic, so the two must change
    // together: 44100 Hz stereo gives 44100 * 4 = 176400 bytes.
    desc.dwBufferBytes = static_cast<DWORD>(rate * kRingMilliseconds / 1000) * format.nBlockAlign;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device->CreateSoundBuffer(&desc, &buffer, nullptr)) || buffer == nullptr) return nullptr;
    // Balanced by the Release in the destructor; the buffer's own reference comes from
    // CreateSoundBuffer.
    device->AddRef();
    return std::unique_ptr<CMovieAudioOutput>(new CMovieAudioOutput(device, buffer, rate, channels));
}

CMovieAudioOutput::CMovieAudioOutput(IDirectSound* device, IDirectSoundBuffer* buffer, int rate, int channels)
    : m_Device(device), m_Buffer(buffer), m_Rate(rate), m_Channels(channels),
      m_RingFrames(static_cast<std::int64_t>(rate) * kRingMilliseconds / 1000),
      m_RingBytes(static_cast<DWORD>(m_RingFrames * channels * 2))
{
}

CMovieAudioOutput::~CMovieAudioOutput()
{
    m_Buffer->Stop();
    m_Buffer->Release();
    m_Device->Release();
}

void CMovieAudioOutput::Reset(StreamTime at)
{
    Stop();
    // Frame count 0 has to lie at byte 0 of the ring, because _Write derives its offset from the
    // count alone.
    m_Buffer->SetCurrentPosition(0);
    m_LastCursor = 0;
    m_Written = m_DataWritten = m_Played = 0;
    m_Base = at;
    m_NeedAlign = true;
    m_SourceEnded = false;
    m_Pending.clear();
    m_PendingAt = 0;
}

void CMovieAudioOutput::Play()
{
    if (m_Playing) return;
    if (m_Buffer->Play(0, 0, DSBPLAY_LOOPING) == DSERR_BUFFERLOST) {
        // The ring comes back as silence; what was in it is lost with it.
        m_Buffer->Restore();
        m_Buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    m_Playing = true;
}

void CMovieAudioOutput::Stop()
{
    m_Buffer->Stop();
    m_Playing = false;
}

void CMovieAudioOutput::_TakeCursor()
{
    DWORD play = 0;
    if (FAILED(m_Buffer->GetCurrentPosition(&play, nullptr))) return;
    const DWORD block = static_cast<DWORD>(m_Channels * 2);
    // The distance is taken modulo the ring: from 176000 to 400 in 176400 bytes is 800 bytes, or
    // 200 stereo frames. A whole lap between two calls goes unseen, so they must come less than a
    // second apart.
    const DWORD moved = (play + m_RingBytes - m_LastCursor) % m_RingBytes;
    m_LastCursor = play;
    // Capped so that the clock cannot pass the sound written so far when the ring runs dry.
    m_Played = std::min(m_Played + moved / block, m_Written);
}

bool CMovieAudioOutput::_Write(const std::int16_t* samples, std::int64_t frames)
{
    const DWORD block = static_cast<DWORD>(m_Channels * 2);
    const DWORD offset = static_cast<DWORD>(m_Written % m_RingFrames) * block;
    const DWORD bytes = static_cast<DWORD>(frames) * block;
    void *part1 = nullptr, *part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    // A range that crosses the ring's end comes back in two parts, the second starting at byte 0;
    // otherwise part2 is null.
    HRESULT hr = m_Buffer->Lock(offset, bytes, &part1, &size1, &part2, &size2, 0);
    if (hr == DSERR_BUFFERLOST && SUCCEEDED(m_Buffer->Restore()))
        hr = m_Buffer->Lock(offset, bytes, &part1, &size1, &part2, &size2, 0);
    // Nothing has been counted yet, so the next Refill tries the same samples again.
    if (FAILED(hr)) return false;
    const auto* source = reinterpret_cast<const std::uint8_t*>(samples);
    if (source != nullptr) {
        std::memcpy(part1, source, size1);
        if (part2 != nullptr) std::memcpy(part2, source + size1, size2);
    } else {
        std::memset(part1, 0, size1);
        if (part2 != nullptr) std::memset(part2, 0, size2);
    }
    m_Buffer->Unlock(part1, size1, part2, size2);
    m_Written += frames;
    return true;
}

void CMovieAudioOutput::Refill(CMovieDecoder& decoder)
{
    _TakeCursor();
    const std::int64_t guard = static_cast<std::int64_t>(m_Rate) * kGuardMilliseconds / 1000;
    // At 44100 Hz an empty ring takes 44100 - 882 = 43218 frames; the guard stops a write from
    // reaching the cursor from behind.
    std::int64_t room = m_RingFrames - guard - (m_Written - m_Played);
    const auto channels = static_cast<std::size_t>(m_Channels);
    while (room > 0) {
        if (m_PendingAt == m_Pending.size() && !m_SourceEnded) {
            m_Pending.clear();
            m_PendingAt = 0;
            StreamTime start = 0;
            if (!decoder.NextAudio(m_Pending, &start)) {
                m_SourceEnded = true;
                continue;
            }
            if (m_NeedAlign) {
                // Sound that starts after the position waits behind silence; sound before it is cut.
                m_NeedAlign = false;
                // With a base of 0 and sound starting at 5000000 (half a second), the gap at 44100
                // Hz is 22050 frames of silence.
                const std::int64_t gap = TimeToFrames(start - m_Base, m_Rate) - m_Written;
                if (gap > 0) {
                    const std::int64_t frames = std::min(gap, kLongestGap * m_Rate);
                    m_Pending.insert(m_Pending.begin(), static_cast<std::size_t>(frames) * channels, 0);
                } else if (gap < 0) {
                    m_PendingAt = std::min(m_Pending.size(), static_cast<std::size_t>(-gap) * channels);
                }
            }
            continue;
        }
        const std::int64_t pending = static_cast<std::int64_t>((m_Pending.size() - m_PendingAt) / channels);
        if (pending > 0) {
            const std::int64_t n = std::min(room, pending);
            if (!_Write(m_Pending.data() + m_PendingAt, n)) return;
            m_PendingAt += static_cast<std::size_t>(n) * channels;
            // Trailing silence is not counted here, so Finished does not wait for it.
            m_DataWritten = m_Written;
            room -= n;
        } else {
            if (!_Write(nullptr, room)) return;
            room = 0;
        }
    }
}

StreamTime CMovieAudioOutput::Time()
{
    // The mixer moves the cursor a block (about 12 ms) at a time: fine enough for pictures.
    _TakeCursor();
    return m_Base + FramesToTime(m_Played, m_Rate);
}

bool CMovieAudioOutput::Finished()
{
    return m_SourceEnded && m_PendingAt == m_Pending.size() && m_Played >= m_DataWritten;
}

}  // namespace platform::dshow_detail
