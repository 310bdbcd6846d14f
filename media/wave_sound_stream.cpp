/*
 * Plays a sound through a looping ring buffer that a thread refills from the file. Play and Replay
 * place the source, set m_StartPending and start the thread; it fills the ring, starts the buffer
 * and tops it up, and when a sound without loop runs out it writes silence until the last data is
 * heard. The position heard is worked out from the source position, m_DataEnd and the play cursor.
 * A lost buffer is made again by Restore for callers and by _Rebuild for the thread, which must
 * not wait for itself.
 */
#include <chrono>
#include <cstring>

#include "media/direct_sound.h"
#include "media/wave_sound_player.h"
#include "platform/kernel/log.h"
#include "platform/kernel/thread.h"

namespace {

constexpr DWORD kPlayingBits = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;

// Measures how long one step of the thread holds the player's lock.
class CHoldTimer {
public:
    // Made after the lock is taken and destroyed before it is released, so waiting for the lock is
    // not counted.
    explicit CHoldTimer(std::atomic<unsigned>& longest) : m_Longest(longest), m_Start(std::chrono::steady_clock::now()) {}
    ~CHoldTimer()
    {
        const auto held = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_Start);
        const auto us = static_cast<unsigned>(held.count());
        unsigned seen = m_Longest.load();
        // A failed exchange loads the current maximum into seen, so the loop also ends when
        // another value is at least as large.
        while (us > seen && !m_Longest.compare_exchange_weak(seen, us)) {
        }
    }

private:
    std::atomic<unsigned>& m_Longest;
    std::chrono::steady_clock::time_point m_Start;
};

}  // namespace

CWaveSoundDSStream::CWaveSoundDSStream(CDirectSound* device) : m_Device(device) {}

CWaveSoundDSStream::~CWaveSoundDSStream() { Close(); }

bool CWaveSoundDSStream::Load(const std::string& file)
{
    CCriticalLock control(&m_ControlLock);
    Close();
    // No thread runs from here on; the lock keeps the calls that read the fields out while they change.
    CCriticalLock lock(&m_Lock);
    if (!m_Source.Open(file)) return false;
    const WAVEFORMATEX* format = m_Source.GetFormat();
    if (format == nullptr || m_Device == nullptr) return false;
    m_BytesPerSecond = format->nAvgBytesPerSec;
    // At 176400 bytes per second the ring is 529200 bytes, the threshold 264600 (1.5 seconds) and
    // the fill target 352800 (2 seconds).
    m_RingBytes = 3 * m_BytesPerSecond;
    m_Threshold = m_RingBytes / 3 + m_RingBytes / 6;
    m_FillTarget = 2 * m_RingBytes / 3;
    if (!m_Buffer) m_Buffer = std::make_unique<CDirectSoundSecondaryBuffer>(m_Device);
    if (!m_Buffer->Create(format, m_RingBytes)) {
        LogRefusedFormat("CWaveSoundDSStream::Load()", file, format, m_RingBytes);
        m_Buffer.reset();
        return false;
    }
    m_FileName = file;
    m_Length = m_Source.GetLength();
    _ClearPlayback(false);
    m_Source.SetPosition(0);
    return true;
}

bool CWaveSoundDSStream::_LoadSource(const std::string& file, IWaveSource* source)
{
    if (source == nullptr || source->GetFormat() == nullptr) return false;
    return Load(file);  // the player reads on its own thread from a source of its own
}

void CWaveSoundDSStream::Close()
{
    CCriticalLock control(&m_ControlLock);
    if (IsPlaying()) Stop();
    {
        CCriticalLock lock(&m_Lock);
        // IsPlaying can be false while the thread is still on its way out, so it is waited for
        // even when Stop was not called.
        _StopThreadAndWait();
        m_Buffer.reset();
        m_FileName.clear();
        m_Length = 0;
        _ClearPlayback(false);
    }
}

// The caller holds m_Lock. Pause keeps the loop flag because Replay starts with it.
void CWaveSoundDSStream::_ClearPlayback(bool keepLoop)
{
    if (!keepLoop) m_Loop = false;
    m_Paused = false;
    m_StartPending = false;
    m_DataEnd = 0;
    m_SavedPosition = 0;
}

// The request to end goes out before the lock is let go, so a thread waiting for the lock finds it
// on getting in. IsPlaying calling Restore holds two levels, and one left held would block the
// thread for good. The thread may still finish a step meanwhile, so callers reset the playback
// fields only afterwards.
void CWaveSoundDSStream::_StopThreadAndWait()
{
    m_Thread.Stop();
    const int depth = m_Lock.GetEnterCount();
    for (int i = 0; i < depth; ++i) m_Lock.Leave();
    m_Thread.StopAndWait();
    for (int i = 0; i < depth; ++i) m_Lock.Enter();
}

bool CWaveSoundDSStream::_StartThread(const char* diagnostic)
{
    if (!m_Thread.StartRunnable(create_member_function_callback(this, &CWaveSoundDSStream::ThreadProc))) {
        // Otherwise IsPlaying would go on answering true for a playback that never began.
        m_StartPending = false;
        LogDiagnostic("%s", diagnostic);
        return false;
    }
    m_Thread.SetPriority(THREAD_PRIORITY_TIME_CRITICAL);
    return true;
}

// True means that the thread was started, not that sound is heard: the buffer starts after the
// first fill, and until then m_StartPending makes IsPlaying answer true.
bool CWaveSoundDSStream::Play(bool loop, int from)
{
    CCriticalLock control(&m_ControlLock);
    if (!_Ready()) return false;
    if (IsPlaying()) Stop();
    CCriticalLock lock(&m_Lock);
    // A thread that ended by itself may not have returned yet: it goes before the new playback is
    // set up, so that nothing it does last (it clears the start-pending flag) touches the new one.
    _StopThreadAndWait();
    m_Loop = loop;
    m_Paused = false;
    m_StartPending = true;
    m_DataEnd = 0;
    m_SavedPosition = 0;
    m_Source.SetPosition(from);
    m_Buffer->SetCurrentPosition(0);
    return _StartThread("CWaveSoundDSStream::Play() サウンド再生スレッド作成失敗");
}

bool CWaveSoundDSStream::Stop()
{
    CCriticalLock control(&m_ControlLock);
    CCriticalLock lock(&m_Lock);
    const bool stopped = _Ready() && m_Buffer->Stop();
    _StopThreadAndWait();
    // Only now, since the thread's last step could still move the source or change these fields.
    _ClearPlayback(false);
    m_Source.SetPosition(0);
    if (m_Buffer) m_Buffer->SetCurrentPosition(0);
    return stopped;
}

bool CWaveSoundDSStream::Pause()
{
    CCriticalLock control(&m_ControlLock);
    CCriticalLock lock(&m_Lock);
    const bool stopped = _Ready() && m_Buffer->Stop();
    _StopThreadAndWait();
    // Asked once the source has stopped moving, and before _ClearPlayback zeroes the m_DataEnd it
    // needs. On a second Pause m_Paused is still set, so the saved position is returned and kept.
    const int position = GetPosition();
    _ClearPlayback(true);
    m_SavedPosition = position;
    // Unlike a plain stop, a pause is reported, as the static player reports it.
    m_Paused = stopped;
    m_Source.SetPosition(0);
    if (m_Buffer) m_Buffer->SetCurrentPosition(0);
    return stopped;
}

bool CWaveSoundDSStream::Replay()
{
    CCriticalLock control(&m_ControlLock);
    if (!_Ready()) return false;
    if (IsPlaying()) Stop();
    CCriticalLock lock(&m_Lock);
    _StopThreadAndWait();  // as in Play
    m_Paused = false;
    m_StartPending = true;
    m_DataEnd = 0;
    // After a plain stop the saved position is 0, so the sound starts from its beginning.
    m_Source.SetPosition(m_SavedPosition);
    m_SavedPosition = 0;
    m_Buffer->SetCurrentPosition(0);
    return _StartThread("CWaveSoundDSStream::Replay() サウンド再生スレッド作成失敗");
}

// Moves only the source: what already lies in the ring is heard first.
bool CWaveSoundDSStream::SetPosition(int milliseconds)
{
    CCriticalLock lock(&m_Lock);
    return m_Source.SetPosition(milliseconds);
}

int CWaveSoundDSStream::GetPosition()
{
    CCriticalLock lock(&m_Lock);
    DWORD play = 0, write = 0;
    if (!_Ready() || m_Source.GetFormat() == nullptr || m_BytesPerSecond == 0) return 0;
    if (m_Paused) return m_SavedPosition;  // where Replay goes on, as a paused static sound answers
    if (!m_Buffer->GetCurrentPosition(&play, &write)) return 0;
    // Bytes written but not yet heard. In a ring of 529200, data ending at 88200 with the play
    // cursor at 441000 leaves 176400, or 1000 ms at 176400 bytes per second; a source at 5000 ms
    // then gives 4000.
    DWORD buffered = m_DataEnd - play;
    if (m_DataEnd < play) buffered = m_DataEnd + m_RingBytes - play;
    int position = m_Source.GetPosition() -
                   static_cast<int>(static_cast<std::uint64_t>(buffered) * 1000 / m_BytesPerSecond);
    // A looping source may have wrapped while its end is still unheard: 300 ms less 1000 ms
    // buffered is -700, which in a sound of 10000 ms means 9300.
    if (position < 0) position += m_Source.GetLength();
    return position;
}

bool CWaveSoundDSStream::SetVolume(LONG attenuation)
{
    CCriticalLock lock(&m_Lock);
    return _Ready() && m_Buffer->SetVolume(attenuation);
}

bool CWaveSoundDSStream::SetPan(LONG pan)
{
    CCriticalLock lock(&m_Lock);
    return _Ready() && m_Buffer->SetPan(pan);
}

bool CWaveSoundDSStream::SetFrequency(DWORD hertz)
{
    CCriticalLock lock(&m_Lock);
    return _Ready() && m_Buffer->SetFrequency(hertz);
}

LONG CWaveSoundDSStream::GetVolume()
{
    CCriticalLock lock(&m_Lock);
    LONG value = 0;
    return _Ready() && m_Buffer->GetVolume(&value) ? value : 0;
}

LONG CWaveSoundDSStream::GetPan()
{
    CCriticalLock lock(&m_Lock);
    LONG value = 0;
    return _Ready() && m_Buffer->GetPan(&value) ? value : 0;
}

DWORD CWaveSoundDSStream::GetFrequency()
{
    CCriticalLock lock(&m_Lock);
    DWORD value = 0;
    return _Ready() && m_Buffer->GetFrequency(&value) ? value : 0;
}

bool CWaveSoundDSStream::IsPlaying()
{
    CCriticalLock control(&m_ControlLock);  // it may restore the buffer, which ends the thread
    CCriticalLock lock(&m_Lock);
    if (!_Ready()) return false;
    DWORD status = 0;
    int read = m_Buffer->GetStatus(&status);
    if (read == -1) {
        // Restore may start a thread whose buffer is not playing yet; the pending flag then makes
        // the answer true.
        if (!Restore()) return false;
        read = m_Buffer->GetStatus(&status);
    }
    return (read == 1 && (status & kPlayingBits) != 0) || m_StartPending;
}

int CWaveSoundDSStream::GetLength()
{
    CCriticalLock lock(&m_Lock);
    return _Ready() ? m_Length : 0;
}

std::string CWaveSoundDSStream::GetFileName()
{
    CCriticalLock lock(&m_Lock);
    return m_FileName;
}

bool CWaveSoundDSStream::Restore()
{
    CCriticalLock control(&m_ControlLock);
    CCriticalLock lock(&m_Lock);
    const WAVEFORMATEX* format = m_Source.GetFormat();
    if (!_Ready() || format == nullptr) return false;
    DWORD status = 0;
    const int read = m_Buffer->GetStatus(&status);
    if (read == 1) return true;
    // Read before the thread ends, because its last act is to clear m_StartPending.
    const bool wasPlaying = (read != 0 && (status & kPlayingBits) != 0) || m_StartPending;
    if (wasPlaying) m_Buffer->Stop();
    // Every level of the lock is released while the thread ends: the caller (IsPlaying, say) may
    // hold it too, and the thread may be waiting for it.
    _StopThreadAndWait();
    if (!_RecreateBuffer(format)) return false;
    m_StartPending = wasPlaying;
    if (wasPlaying && !_StartThread("CWaveSoundDSStream::Restore() サウンド再生スレッド作成失敗")) return false;
    return true;
}

// Restore's counterpart for the playing thread: it takes only m_Lock and leaves the thread
// running. The pending flag keeps IsPlaying true until ThreadProc starts the new buffer.
bool CWaveSoundDSStream::_Rebuild()
{
    CCriticalLock lock(&m_Lock);
    const WAVEFORMATEX* format = m_Source.GetFormat();
    if (!_Ready() || format == nullptr) return false;
    DWORD status = 0;
    if (m_Buffer->GetStatus(&status) == 1) return true;
    m_Buffer->Stop();
    if (!_RecreateBuffer(format)) return false;
    m_StartPending = true;
    return true;
}

bool CWaveSoundDSStream::_RecreateBuffer(const WAVEFORMATEX* format)
{
    const bool panSwitch = CDirectSoundSetting::IsPanControl();
    const bool frequencySwitch = CDirectSoundSetting::IsFrequencyControl();
    // Levels and position are read before Create remakes the buffer and before m_DataEnd is
    // zeroed.
    const LONG volume = GetVolume();
    const LONG pan = panSwitch ? GetPan() : 0;
    const DWORD frequency = frequencySwitch ? GetFrequency() : 0;
    const int position = GetPosition();
    if (!m_Buffer->Create(format, m_RingBytes)) return false;
    m_Source.SetPosition(position);
    m_Buffer->SetCurrentPosition(0);
    m_Buffer->SetVolume(volume);
    if (panSwitch) m_Buffer->SetPan(pan);
    if (frequencySwitch) m_Buffer->SetFrequency(frequency);
    m_DataEnd = 0;
    return true;
}

// Returns -1 when the buffer cannot be locked, 1 when a sound without loop has reached its end,
// else 0. The count covers sound data without the silence behind it, so that m_DataEnd marks where
// the sound stops.
int CWaveSoundDSStream::_FillBuffer(DWORD offset, DWORD bytes, DWORD& count)
{
    count = 0;
    if (!_Ready()) return -1;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    if (m_Buffer->Lock(offset, bytes, &part1, &size1, &part2, &size2) != 1) return -1;
    const BYTE silence = SilenceByte(m_Source.GetFormat());
    const bool loop = m_Loop;
    bool sourceEnded = false;
    DWORD read = m_Source.Read(part1, size1, loop, &sourceEnded);
    count += read;
    bool ended = !loop && sourceEnded;
    if (read < size1) std::memset(static_cast<BYTE*>(part1) + read, silence, size1 - read);
    // A range past the ring's end comes in two parts: 176400 bytes from 441000 in a ring of 529200
    // are 88200 at its end and 88200 at its start.
    if (part2 != nullptr && size2 > 0) {
        if (ended) {
            std::memset(part2, silence, size2);
        } else {
            sourceEnded = false;
            read = m_Source.Read(part2, size2, loop, &sourceEnded);
            count += read;
            ended = !loop && sourceEnded;
            if (read < size2) std::memset(static_cast<BYTE*>(part2) + read, silence, size2 - read);
        }
    }
    m_Buffer->Unlock(part1, size1, part2, size2);
    return ended ? 1 : 0;
}

int CWaveSoundDSStream::_WriteBufferZero(DWORD offset, DWORD bytes)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD size1 = 0, size2 = 0;
    if (!_Ready() || m_Buffer->Lock(offset, bytes, &part1, &size1, &part2, &size2) != 1) {
        LogDiagnostic("CWaveSoundDSStream::_WriteBufferZero() Lock()に失敗しました");
        return -1;
    }
    // Silence is 0x80 in 8-bit PCM.
    const BYTE silence = SilenceByte(m_Source.GetFormat());
    std::memset(part1, silence, size1);
    if (part2) std::memset(part2, silence, size2);
    m_Buffer->Unlock(part1, size1, part2, size2);
    return 0;
}

void CWaveSoundDSStream::ThreadProc()
{
    // Read without the lock, since only Load changes them and it ends the thread first.
    const DWORD R = m_RingBytes, T = m_Threshold, F = m_FillTarget;
    // Bytes from the write cursor round the ring to p: with p at 88200 and w at 441000 in a ring
    // of 529200, 176400. Equal offsets count as empty, not full.
    auto aheadOf = [R](DWORD p, DWORD w) { return w > p ? p + R - w : p - w; };
    for (int attempts = 1; attempts <= 5; ++attempts) {
        {
            CCriticalLock lock(&m_Lock);
            if (!_Ready() || m_Source.GetFormat() == nullptr || _StopRequested()) break;
        }
        // First fill, from the write cursor on.
        DWORD p = 0;
        int fill = 0;
        {
            CCriticalLock lock(&m_Lock);
            CHoldTimer hold(m_LongestHold);
            // Without this the third of the ring beyond the first fill could sound with old
            // content.
            _WriteBufferZero(0, R);
            DWORD play = 0, write = 0;
            m_Buffer->GetCurrentPosition(&play, &write);
            // The next write goes to p, which counts silence too; m_DataEnd counts sound only, so
            // they part when the source ends.
            p = (write + F) % R;
            DWORD count = 0;
            fill = _FillBuffer(write, F, count);
            m_DataEnd = (write + count) % R;
        }
        bool rebuild = fill == -1;
        bool drain = fill == 1 && !m_Loop;
        if (!rebuild) {
            CCriticalLock lock(&m_Lock);
            // Asked under the lock: Stop and Pause stop the buffer and ask the thread to end while
            // they hold it, so a thread that was already waiting for the lock must not start the
            // buffer again once they let it go.
            if (_StopRequested()) break;
            // The buffer loops whatever m_Loop says, as the ring must go round; m_Loop governs
            // only the reading of the source.
            if (m_Buffer->Play(true) != 1) {
                LogDiagnostic("CWaveSoundDSStream::ThreadProc() バッファ初期化中にロスト");
                rebuild = true;
            } else {
                m_StartPending = false;
            }
        }
        if (!rebuild && _StopRequested()) break;
        // Refill while no more than T lies ahead of the write cursor.
        while (!rebuild && !drain) {
            {
                CCriticalLock lock(&m_Lock);
                CHoldTimer hold(m_LongestHold);
                DWORD play = 0, write = 0;
                m_Buffer->GetCurrentPosition(&play, &write);
                const DWORD ahead = aheadOf(p, write);
                // At 176400 bytes per second the first 352800 bytes fall to 264600 after about
                // half a second, and 88200 or a little more are then added.
                if (ahead <= T) {
                    const DWORD n = F - ahead;
                    DWORD count = 0;
                    const int result = _FillBuffer(p, n, count);
                    m_DataEnd = (p + count) % R;
                    p = (p + n) % R;
                    if (result == 1 && !m_Loop) drain = true;
                    if (result == -1) rebuild = true;
                }
            }
            if (rebuild || drain) break;
            m_Thread.Sleep(50);
            if (_StopRequested()) break;
        }
        if (_StopRequested()) break;
        if (rebuild) {
            if (!_Rebuild()) break;
            continue;  // start again, at most five times in all
        }
        // Drain: silence follows the data until the play cursor has passed its end.
        DWORD P = 0;
        bool wrapFirst = false;
        {
            CCriticalLock lock(&m_Lock);
            m_Buffer->GetCurrentPosition(&P, nullptr);
            // Data that ends at or behind the play cursor is reached only after the cursor has
            // gone round. With the cursor at 441000 and the end at 88200 in a ring of 529200,
            // comparing offsets alone would stop the sound 176400 bytes early.
            wrapFirst = m_DataEnd <= P;
        }
        if (_StopRequested()) break;
        bool finished = false;
        while (!_StopRequested()) {
            bool again = false;
            {
                CCriticalLock lock(&m_Lock);
                const DWORD previous = P;
                DWORD write = 0;
                m_Buffer->GetCurrentPosition(&P, &write);
                const DWORD ahead = aheadOf(p, write);
                // Silence is kept ahead, or the looping ring would come round to old sound.
                if (ahead <= T) {
                    _WriteBufferZero(p, F - ahead);
                    p = (p + F - ahead) % R;
                }
                if (wrapFirst) {
                    if (previous > P) {
                        wrapFirst = false;
                        again = true;
                    }
                } else if (m_DataEnd < P || previous > P) {
                    // The cursor has passed the end of the data, or has gone round since the last
                    // look, which catches an end so near the ring's end that no offset beyond it
                    // was seen.
                    m_Buffer->Stop();
                    // The state Stop leaves, set here because Stop would wait for this very
                    // thread.
                    _ClearPlayback(false);
                    m_Source.SetPosition(0);
                    m_Buffer->SetCurrentPosition(0);
                    finished = true;
                }
            }
            if (finished) break;
            if (!again) m_Thread.Sleep(10);
        }
        break;
    }
    // However the loop was left, nothing is pending now; a flag left set would make IsPlaying
    // answer true for a thread that has ended.
    m_StartPending = false;
}
