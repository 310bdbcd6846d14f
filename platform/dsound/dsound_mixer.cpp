// The COM objects of the DirectSound subset over the software mixer.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"
#include "platform/dsound/output.h"

using platform::dsound_detail::CSoundMixer;
using platform::dsound_detail::IAudioOutput;
using platform::dsound_detail::PcmFormat;
using platform::dsound_detail::Voice;

namespace {

// Read when a device initialises, so turning it on or off later leaves existing devices as they
// are. An output already opened stays open, and a device made without one never gains one.
std::atomic<bool> g_PullMode{false};
// One switch for each failure a test can ask for, indexed by the enumerator's value. All start
// off, and they are atomic so a test can flip one while another thread creates devices or buffers.
std::array<std::atomic<bool>, static_cast<std::size_t>(platform::test::DirectSoundFailure::Count)> g_Failures{};

// The failure must be a real enumerator, never Count, which is the array's size and so one past
// its last index.
bool Failing(platform::test::DirectSoundFailure failure)
{
    return g_Failures[static_cast<std::size_t>(failure)].load();
}

// Either source is enough: clearing the flag does not turn pull mode off while the environment
// variable is exactly "1".
bool PullModeWanted()
{
    if (g_PullMode.load()) return true;
    const char* env = std::getenv("ZANTORIE_SOUND_PULL");
    return env != nullptr && std::strcmp(env, "1") == 0;
}

// The fields are rate, channels, bits and bytes per frame: 2 channels of 16 bits make 4 bytes.
constexpr PcmFormat kDefaultOutput{44100, 2, 16, 4};

// A PCM format the mixer takes, within the given rate bounds.
bool ToPcmFormat(LPCWAVEFORMATEX format, DWORD minRate, DWORD maxRate, PcmFormat& out)
{
    if (format == nullptr || format->wFormatTag != WAVE_FORMAT_PCM) return false;
    if (format->nChannels != 1 && format->nChannels != 2) return false;
    if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) return false;
    // The block alignment must agree with the other fields: 16-bit stereo gives 2 * 16 / 8 = 4,
    // 8-bit mono gives 1. Later offset arithmetic divides by it, so a zero or odd value must not
    // get through. The average byte rate and cbSize are not looked at.
    if (format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8) return false;
    if (format->nSamplesPerSec < minRate || format->nSamplesPerSec > maxRate) return false;
    // Written only once all checks have passed, so a refused format leaves the caller's value
    // untouched.
    out = PcmFormat{format->nSamplesPerSec, format->nChannels, format->wBitsPerSample, format->nBlockAlign};
    return true;
}

// The inverse of ToPcmFormat. The byte rate is computed afresh, 44100 * 4 = 176400 for the default
// output, and cbSize stays 0 from the initialiser.
WAVEFORMATEX ToWaveFormat(const PcmFormat& format)
{
    WAVEFORMATEX out{};
    out.wFormatTag = WAVE_FORMAT_PCM;
    out.nChannels = static_cast<WORD>(format.channels);
    out.nSamplesPerSec = format.rate;
    out.nAvgBytesPerSec = format.rate * format.block;
    out.nBlockAlign = static_cast<WORD>(format.block);
    out.wBitsPerSample = static_cast<WORD>(format.bits);
    return out;
}

// What a device and its buffers share; outlives the device while buffers remain.
struct DeviceCore {
    CSoundMixer mixer{kDefaultOutput};
    std::mutex outputLock;  // taken before the mixer's lock, never inside it
    // Null in pull mode and after CloseOutput. It is declared after the mixer, so it is destroyed
    // first and never outlives the mixer it was given.
    std::unique_ptr<IAudioOutput> output;
    // 0 until SetCooperativeLevel succeeds; CreateSoundBuffer refuses to work before that.
    std::atomic<DWORD> level{0};
    // Counts live secondary buffers: raised in their constructor, lowered in their destructor.
    // Primary buffers are not counted.
    std::atomic<DWORD> buffers{0};

    // Switches the mixer to a format and restarts the output in it. With no output, as in pull
    // mode, just the mixer changes and the call succeeds. On failure the mixer already has the new
    // format and the output is closed, so a caller that wants the old state must call again with
    // the old format.
    bool OpenOutput(const PcmFormat& format)
    {
        std::lock_guard<std::mutex> lock(outputLock);
        // The output is closed before the mixer's format changes, so that it does not pull frames
        // of the new format while still open in the old one.
        if (output) output->Close();
        mixer.SetOutputFormat(format);
        return !output || output->Open(&mixer, format);
    }
    // Afterwards the mixer still works for buffers that outlive the device, but nothing plays
    // them.
    void CloseOutput()
    {
        std::lock_guard<std::mutex> lock(outputLock);
        if (output) output->Close();
        output.reset();
    }
};

// A secondary buffer keeps two copies of its sound. Lock hands out pointers into m_Data, and
// Unlock copies the written ranges to the voice's data under the mixer's lock. The caller can
// therefore take its time between the two calls without holding up the mixer or letting it read
// half-written sound. Playback state lives in the Voice and is touched under that same lock.
class CSecondaryBuffer final : public platform::CComObject<IDirectSoundBuffer> {
public:
    CSecondaryBuffer(std::shared_ptr<DeviceCore> core, const PcmFormat& format, DWORD flags, DWORD bytes)
        : m_Core(std::move(core)), m_Format(format), m_Flags(flags), m_Size(bytes),
          m_Data(bytes, format.bits == 8 ? 0x80 : 0)
    {
        // The voice belongs to the mixer from here until the destructor hands it back with
        // RemoveVoice. The shared core keeps that mixer alive even when the device has gone.
        m_Voice = m_Core->mixer.AddVoice(format, bytes);
        m_Core->buffers.fetch_add(1);
    }

    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override
    {
        // Counted before the cursors are read. Lock with DSBLOCK_FROMWRITECURSOR comes through
        // here too, so it adds to the count.
        m_Core->mixer.cursorReads.fetch_add(1);
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        // The position is fixed point with the whole frame in the upper 32 bits. It is capped at
        // the frame count, so a buffer that ran to its end reports the offset just past its last
        // whole frame.
        const DWORD frame = static_cast<DWORD>(std::min<std::uint64_t>(m_Voice->position >> 32, m_Voice->frames));
        const DWORD play = frame * m_Format.block;
        DWORD write = play;
        if (m_Voice->playing) {
            // Ahead of the play cursor by about one output block, as a device's write cursor is.
            const DWORD lead = (m_Format.rate / 100 + 1) * m_Format.block;
            // At 44100 Hz with 4-byte frames the lead is (441 + 1) * 4 = 1768 bytes; in a
            // 4096-byte ring with play at 4000, write becomes 5768 % 4096 = 1672. The lead is
            // capped one frame short of the ring's size, since a full lap would put the write
            // cursor back on the play cursor. While stopped, both cursors are equal.
            write = static_cast<DWORD>((std::uint64_t(play) + std::min(lead, m_Size - m_Format.block)) % m_Size);
        }
        if (playCursor) *playCursor = play;
        if (writeCursor) *writeCursor = write;
        return DS_OK;
    }

    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override
    {
        // Either pointer may be null but not both. A null format with a size pointer asks for the
        // full size, 18.
        if (format == nullptr && sizeWritten == nullptr) return DSERR_INVALIDPARAM;
        const WAVEFORMATEX record = ToWaveFormat(m_Format);
        // A smaller allocation gets the leading bytes alone: with 16 bytes the record is copied
        // without its cbSize, and 16 is reported.
        const DWORD n = format ? std::min<DWORD>(sizeAllocated, sizeof(record)) : sizeof(record);
        if (format) std::memcpy(format, &record, n);
        if (sizeWritten) *sizeWritten = n;
        return DS_OK;
    }

    HRESULT GetVolume(LPLONG volume) override
    {
        if (volume == nullptr) return DSERR_INVALIDPARAM;
        if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        *volume = static_cast<LONG>(m_Voice->volume);
        return DS_OK;
    }

    HRESULT GetPan(LPLONG pan) override
    {
        if (pan == nullptr) return DSERR_INVALIDPARAM;
        if (!(m_Flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        *pan = static_cast<LONG>(m_Voice->pan);
        return DS_OK;
    }

    HRESULT GetFrequency(LPDWORD frequency) override
    {
        if (frequency == nullptr) return DSERR_INVALIDPARAM;
        if (!(m_Flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        *frequency = m_Voice->frequency ? m_Voice->frequency : m_Format.rate;
        return DS_OK;
    }

    HRESULT GetStatus(LPDWORD status) override
    {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        DWORD flags = 0;
        // Looping is reported just while playing; a stopped buffer may still have the looping flag
        // set from its last Play.
        if (m_Voice->playing) flags |= DSBSTATUS_PLAYING | (m_Voice->looping ? DSBSTATUS_LOOPING : 0);
        if (m_Voice->lost) flags |= DSBSTATUS_BUFFERLOST;
        *status = flags;
        return DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD size1, LPVOID* part2, LPDWORD size2,
                 DWORD flags) override
    {
        // The second part's pointers are optional. A caller that leaves either out and locks a
        // wrapping range gets the first part alone.
        if (part1 == nullptr || size1 == nullptr) return DSERR_INVALIDPARAM;
        *part1 = nullptr;
        *size1 = 0;
        if (part2) *part2 = nullptr;
        if (size2) *size2 = 0;
        // GetCurrentPosition takes the mixer's lock itself, and that mutex is not recursive, so
        // this must happen before the lock is taken below.
        if (flags & DSBLOCK_FROMWRITECURSOR) {
            DWORD write = 0;
            GetCurrentPosition(nullptr, &write);
            offset = write;
        }
        // Replaces the byte count but not the offset: locking the entire buffer from a nonzero
        // offset still returns two parts.
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = m_Size;
        if (offset >= m_Size || bytes == 0 || bytes > m_Size) return DSERR_INVALIDPARAM;
        {
            // Held just for the lost check. Nothing stays locked when this method returns, because
            // the caller writes to m_Data, not to the mixer's copy.
            std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
            if (m_Voice->lost) return DSERR_BUFFERLOST;
        }
        // The first part runs at most to the end of the ring and the rest starts again at its
        // beginning. In a 1000-byte buffer, 300 bytes from offset 900 give 100 bytes at 900 and
        // 200 at 0.
        const DWORD first = std::min(bytes, m_Size - offset);
        *part1 = m_Data.data() + offset;
        *size1 = first;
        if (part2 && size2 && bytes > first) {
            *part2 = m_Data.data();
            *size2 = bytes - first;
        }
        return DS_OK;
    }

    HRESULT Play(DWORD, DWORD, DWORD flags) override
    {
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        if (m_Voice->lost) return DSERR_BUFFERLOST;
        // Cleared only on a start from rest. Play on a buffer that is already playing keeps its
        // position and ramp state and merely updates the looping flag.
        if (!m_Voice->playing) m_Voice->rampStarted = false;
        m_Voice->playing = true;
        m_Voice->looping = (flags & DSBPLAY_LOOPING) != 0;
        // A looping buffer left at its end restarts at the beginning. Without looping the position
        // stays at the end, so the caller must rewind with SetCurrentPosition to hear it again.
        if (m_Voice->looping && (m_Voice->position >> 32) >= m_Voice->frames) m_Voice->position = 0;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD offset) override
    {
        if (offset > m_Size) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        // Dividing by the block drops a partial frame: with 4-byte frames, offset 10 becomes frame
        // 2, byte 8. The shift also clears the fraction in the lower 32 bits.
        m_Voice->position = std::uint64_t(offset / m_Format.block) << 32;
        return DS_OK;
    }

    // A secondary buffer's format is fixed when it is created.
    HRESULT SetFormat(LPCWAVEFORMATEX) override { return DSERR_INVALIDCALL; }

    HRESULT SetVolume(LONG volume) override
    {
        if (!(m_Flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        m_Voice->volume = volume;
        // The gains derive from the stored settings, so they are refreshed under the same lock;
        // otherwise another holder of the lock could see the new volume with the old gains. SetPan
        // does the same.
        CSoundMixer::UpdateGains(*m_Voice);
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override
    {
        if (!(m_Flags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        m_Voice->pan = pan;
        CSoundMixer::UpdateGains(*m_Voice);
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override
    {
        if (!(m_Flags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        // DSBFREQUENCY_ORIGINAL, 0, is stored as it is; GetFrequency translates it to the format's
        // rate.
        m_Voice->frequency = frequency;
        return DS_OK;
    }

    HRESULT Stop() override
    {
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        m_Voice->playing = false;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID part1, DWORD size1, LPVOID part2, DWORD size2) override
    {
        // Both parts are checked before either is copied, so a bad second part leaves the mixer's
        // data unchanged. Null parts pass, as a lock that did not wrap has no second part.
        if (!_InData(part1, size1) || !_InData(part2, size2)) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        _Publish(part1, size1);
        _Publish(part2, size2);
        return DS_OK;
    }

    HRESULT Restore() override
    {
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        // A buffer that was not lost is left alone: it keeps its contents and goes on playing.
        if (!m_Voice->lost) return DS_OK;
        m_Voice->lost = false;
        m_Voice->playing = false;
        // 8-bit PCM is unsigned with its midpoint at 0x80, while 16-bit samples are signed and
        // rest at 0.
        const std::uint8_t silence = m_Format.bits == 8 ? 0x80 : 0;
        // Both copies are silenced. If m_Data kept the old sound, a later Lock and Unlock of a
        // range written only in part would publish stale bytes. The position is not reset.
        std::fill(m_Voice->data.begin(), m_Voice->data.end(), silence);
        std::fill(m_Data.begin(), m_Data.end(), silence);
        return DS_OK;
    }

    // A lost buffer is no longer mixed; its status keeps the playing bits until it is restored.
    void Lose()
    {
        std::lock_guard<std::mutex> lock(m_Core->mixer.Lock());
        m_Voice->lost = true;
    }

    DeviceCore* Core() const { return m_Core.get(); }

protected:
    ~CSecondaryBuffer() override
    {
        m_Core->mixer.RemoveVoice(m_Voice);
        m_Core->buffers.fetch_sub(1);
    }

    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectSoundBuffer) return static_cast<IDirectSoundBuffer*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    bool _InData(LPVOID part, DWORD size) const
    {
        if (part == nullptr) return true;
        const auto* p = static_cast<const std::uint8_t*>(part);
        return p >= m_Data.data() && size <= m_Size && p + size <= m_Data.data() + m_Size;
    }
    void _Publish(LPVOID part, DWORD size)
    {
        if (part == nullptr || size == 0) return;
        // Both copies have the same size and layout, so an offset into m_Data is also the offset
        // in the voice's data. The caller must hold the mixer's lock and have passed the part
        // through _InData.
        const auto offset = static_cast<std::size_t>(static_cast<const std::uint8_t*>(part) - m_Data.data());
        std::memcpy(m_Voice->data.data() + offset, part, size);
    }

    std::shared_ptr<DeviceCore> m_Core;
    PcmFormat m_Format;
    DWORD m_Flags;
    DWORD m_Size;
    std::vector<std::uint8_t> m_Data;  // the caller's side; the mixer has its own copy
    Voice* m_Voice;
};

// The primary buffer only fixes the output format and the master volume.
class CPrimaryBuffer final : public platform::CComObject<IDirectSoundBuffer> {
public:
    // The object has no state but the shared core, so several primary buffers of one device all
    // act on the same format and volume.
    explicit CPrimaryBuffer(std::shared_ptr<DeviceCore> core) : m_Core(std::move(core)) {}

    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override
    {
        if (playCursor) *playCursor = 0;
        if (writeCursor) *writeCursor = 0;
        return DS_OK;
    }
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override
    {
        if (format == nullptr && sizeWritten == nullptr) return DSERR_INVALIDPARAM;
        const WAVEFORMATEX record = ToWaveFormat(m_Core->mixer.GetOutputFormat());
        const DWORD n = format ? std::min<DWORD>(sizeAllocated, sizeof(record)) : sizeof(record);
        if (format) std::memcpy(format, &record, n);
        if (sizeWritten) *sizeWritten = n;
        return DS_OK;
    }
    HRESULT GetVolume(LPLONG volume) override
    {
        if (volume == nullptr) return DSERR_INVALIDPARAM;
        *volume = static_cast<LONG>(m_Core->mixer.GetMasterVolume());
        return DS_OK;
    }
    HRESULT GetPan(LPLONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetFrequency(LPDWORD) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetStatus(LPDWORD status) override
    {
        if (status == nullptr) return DSERR_INVALIDPARAM;
        *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;  // the output always runs
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, LPVOID*, LPDWORD, LPVOID*, LPDWORD, DWORD) override { return DSERR_PRIOLEVELNEEDED; }
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(LPCWAVEFORMATEX format) override
    {
        // Setting the output format needs DSSCL_PRIORITY; with DSSCL_NORMAL the output stays in
        // its present format.
        if (m_Core->level.load() != DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
        PcmFormat pcm;
        if (!ToPcmFormat(format, 8000, 192000, pcm)) return DSERR_BADFORMAT;
        const PcmFormat previous = m_Core->mixer.GetOutputFormat();
        // An unchanged format returns early, which spares a running output from being closed and
        // reopened. The block size needs no comparison, as ToPcmFormat has tied it to channels and
        // bits.
        if (previous.rate == pcm.rate && previous.channels == pcm.channels && previous.bits == pcm.bits) return DS_OK;
        if (m_Core->OpenOutput(pcm)) return DS_OK;
        // OpenOutput has already closed the output and switched the mixer, so the previous format
        // is put back before the failure is reported.
        m_Core->OpenOutput(previous);
        return DSERR_BADFORMAT;
    }
    HRESULT SetVolume(LONG volume) override
    {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        m_Core->mixer.SetMasterVolume(volume);
        return DS_OK;
    }
    HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFrequency(DWORD) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Restore() override { return DS_OK; }

protected:
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectSoundBuffer) return static_cast<IDirectSoundBuffer*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    std::shared_ptr<DeviceCore> m_Core;
};

// Devices that have a cooperative level, oldest first, for FindDirectSoundDevice. The lock is
// held across a device's last Release, so a device found under it still has a reference to take.
std::recursive_mutex& DeviceListLock()
{
    // Allocated once and never deleted, so the lock and the list stay usable while other static
    // objects are destroyed at exit. It is recursive because the device's destructor takes it
    // again inside Release.
    static auto* lock = new std::recursive_mutex;
    return *lock;
}
std::vector<IDirectSound*>& DeviceList()
{
    static auto* list = new std::vector<IDirectSound*>;
    return *list;
}

// A device is created empty and gets its core from Initialize. The order for a caller is
// Initialize, SetCooperativeLevel, then CreateSoundBuffer; the later calls fail until the earlier
// ones have succeeded. Buffers share the core and may outlive the device.
class CDirectSoundDevice final : public platform::CComObject<IDirectSound> {
public:
    ULONG Release() override
    {
        // Spans both the count's drop to zero and the destructor's removal from the list. Without
        // it FindDirectSoundDevice could add a reference to a device already being destroyed. The
        // mutex is not a member, so unlocking it after the object is gone is valid.
        std::lock_guard<std::recursive_mutex> lock(DeviceListLock());
        return CComObject::Release();
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) override
    {
        if (buffer == nullptr) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer != nullptr) return DSERR_NOAGGREGATION;
        if (desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        if (!m_Core) return DSERR_UNINITIALIZED;
        if (m_Core->level.load() == 0) return DSERR_PRIOLEVELNEEDED;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer takes no size or format here; its format is set afterwards through
            // SetFormat.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
            if (Failing(platform::test::DirectSoundFailure::PrimaryBuffer)) return DSERR_OUTOFMEMORY;
            *buffer = new CPrimaryBuffer(m_Core);
            return DS_OK;
        }
        PcmFormat format;
        // Secondary buffers may have rates from 100 to 200000 Hz, a wider range than the 8000 to
        // 192000 that the primary buffer accepts for the output.
        if (!ToPcmFormat(desc->lpwfxFormat, DSBFREQUENCY_MIN, DSBFREQUENCY_MAX, format)) return DSERR_BADFORMAT;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
        if (desc->dwBufferBytes < format.block) return DSERR_INVALIDPARAM;
        if (Failing(platform::test::DirectSoundFailure::SecondaryBuffer)) return DSERR_OUTOFMEMORY;
        // A size that is not whole frames keeps its bytes; the partial frame at the end is not played.
        *buffer = new CSecondaryBuffer(m_Core, format, desc->dwFlags, desc->dwBufferBytes);
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        if (!m_Core) return DSERR_UNINITIALIZED;
        if (window == nullptr || (level != DSSCL_NORMAL && level != DSSCL_PRIORITY)) return DSERR_INVALIDPARAM;
        if (level == DSSCL_PRIORITY && Failing(platform::test::DirectSoundFailure::PriorityLevel)) return DSERR_ALLOCATED;
        if (level == DSSCL_NORMAL && Failing(platform::test::DirectSoundFailure::NormalLevel)) return DSERR_ALLOCATED;
        // Stored after the checks, so a failed call keeps the earlier level.
        m_Core->level.store(level);
        std::lock_guard<std::recursive_mutex> lock(DeviceListLock());
        auto& list = DeviceList();
        // A device enters the list once. Changing its level later keeps its place, so age counts
        // from the first successful call, not from creation.
        if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
        return DS_OK;
    }

    HRESULT Initialize(const GUID* device) override
    {
        if (m_Core) return DSERR_ALREADYINITIALIZED;
        // GUID_NULL is accepted as the default device, like a null pointer.
        if (device != nullptr && *device != GUID_NULL) return DSERR_NODRIVER;
        if (Failing(platform::test::DirectSoundFailure::Initialize)) return DSERR_NODRIVER;
        auto core = std::make_shared<DeviceCore>();
        // In pull mode the output stays null and nothing needs opening, since the mixer was
        // constructed with the default format.
        if (!PullModeWanted()) {
            core->output = platform::dsound_detail::CreateSdlAudioOutput();
            if (!core->OpenOutput(kDefaultOutput)) return DSERR_NODRIVER;
        }
        // Assigned last: if opening the output fails, the device stays uninitialised and
        // Initialize can be tried again.
        m_Core = std::move(core);
        return DS_OK;
    }

    DeviceCore* Core() const { return m_Core.get(); }

protected:
    ~CDirectSoundDevice() override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(DeviceListLock());
            auto& list = DeviceList();
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        // Buffers still alive may keep the core for longer, so the output is closed here
        // explicitly and not left to the core's destructor.
        if (m_Core) m_Core->CloseOutput();
    }

    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectSound) return static_cast<IDirectSound*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    std::shared_ptr<DeviceCore> m_Core;
};

HRESULT MakeDirectSound(REFIID iid, void** object)
{
    auto* device = new CDirectSoundDevice;
    const HRESULT result = device->QueryInterface(iid, object);
    // Drops the creation reference. After a successful query the caller's reference keeps the
    // device alive; after a failed one this destroys it.
    device->Release();
    return result;
}

// Null for a null pointer, for another implementation of the interface and for a device not yet
// initialised. The pointer is borrowed: it is good while the caller keeps its reference to the
// device.
DeviceCore* CoreOf(IDirectSound* device)
{
    auto* impl = dynamic_cast<CDirectSoundDevice*>(device);
    return impl ? impl->Core() : nullptr;
}

}  // namespace

namespace platform {

void RegisterDirectSound() { RegisterComClass(CLSID_DirectSound, &MakeDirectSound); }

bool GetDirectSoundOutputFormat(IDirectSound* device, WAVEFORMATEX* format)
{
    DeviceCore* core = CoreOf(device);
    if (core == nullptr || format == nullptr) return false;
    *format = ToWaveFormat(core->mixer.GetOutputFormat());
    return true;
}

IDirectSound* FindDirectSoundDevice()
{
    std::lock_guard<std::recursive_mutex> lock(DeviceListLock());
    if (DeviceList().empty()) return nullptr;
    IDirectSound* device = DeviceList().front();
    // The reference is taken while the list lock is still held, which is what keeps a concurrent
    // last Release out. The caller must release it.
    device->AddRef();
    return device;
}

void SetDirectSoundPullMode(bool on) { g_PullMode.store(on); }

bool RenderDirectSound(IDirectSound* device, void* output, DWORD frames)
{
    DeviceCore* core = CoreOf(device);
    if (core == nullptr || output == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(core->outputLock);
        // Rendering here as well would take frames away from the output, as both would advance the
        // same voices.
        if (core->output) return false;  // a device with an output is driven by it alone
    }
    core->mixer.Render(output, frames);
    return true;
}

}  // namespace platform

namespace platform::test {

void SetDirectSoundFailure(DirectSoundFailure failure, bool on)
{
    // Count is not a failure, and using it as an index would write past the array.
    if (failure == DirectSoundFailure::Count) return;
    g_Failures[static_cast<std::size_t>(failure)].store(on);
}

void LoseDirectSoundBuffer(IDirectSoundBuffer* buffer)
{
    if (auto* impl = dynamic_cast<CSecondaryBuffer*>(buffer)) impl->Lose();
}

void LoseAllDirectSoundBuffers(IDirectSound* device)
{
    DeviceCore* core = CoreOf(device);
    if (core == nullptr) return;
    std::lock_guard<std::mutex> lock(core->mixer.Lock());
    // Marks the voices directly under one lock, with the same effect as Lose on each buffer; each
    // needs its own Restore.
    for (Voice& voice : core->mixer.Voices()) voice.lost = true;
}

DWORD GetDirectSoundCursorReads(IDirectSound* device)
{
    DeviceCore* core = CoreOf(device);
    return core ? core->mixer.cursorReads.load() : 0;
}

DWORD GetDirectSoundBufferCount(IDirectSound* device)
{
    DeviceCore* core = CoreOf(device);
    return core ? core->buffers.load() : 0;
}

}  // namespace platform::test
