// The movie's clock, state and streaming thread.
#include "platform/dshow/movie_playback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include "platform/dsound/dsound.h"
#include "platform/kernel/time.h"

namespace platform::dshow_detail {

namespace {

// Stands for "no stop time" when the movie gives no positive duration. As the largest value it
// leaves the clamp in _Now without effect, while _CheckEnd and GetStopTime test for it explicitly.
constexpr StreamTime kNoEnd = std::numeric_limits<StreamTime>::max();
constexpr auto kLongestNap = std::chrono::milliseconds(10);  // the sound is refilled at least this often

// Counts worker passes over all playback objects together. It is atomic because
// GetMovieThreadPasses reads it without taking any m_Lock.
std::atomic<unsigned long> s_Passes{0};

}  // namespace

CMoviePlayback::CMoviePlayback() = default;

CMoviePlayback::~CMoviePlayback() { Shutdown(); }

// Succeeds at most once per object: a second call, or one after Shutdown, returns false. The
// thread starts last and blocks on m_Lock until this returns, so the worker always finds a
// decoder.
bool CMoviePlayback::Open(const std::string& hostPath)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    if (m_Decoder || m_Quit) return false;
    m_Decoder = CMovieDecoder::Open(hostPath);
    if (!m_Decoder) return false;
    m_Decoder->SetAudioEnabled(false);  // until something plays it
    m_Info = m_Decoder->Info();
    m_StopTime = m_Info.duration > 0 ? m_Info.duration : kNoEnd;
    m_Thread = std::thread([this] { _Worker(); });
    return true;
}

MovieInfo CMoviePlayback::Info()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Info;
}

// Refused while running, because _Now switches from the tick count to the sound's own time as soon
// as m_Audio is set. m_Audio is therefore assigned last, and a failure on the way leaves the tick
// clock in use.
bool CMoviePlayback::EnableSound()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Decoder || !m_Info.hasAudio || m_State == PlaybackState::Running) return false;
    if (m_Audio) return true;
    IDirectSound* device = FindDirectSoundDevice();
    if (device == nullptr) return false;
    std::unique_ptr<CMovieAudioOutput> audio = CMovieAudioOutput::Create(device);
    device->Release();
    if (!audio || !m_Decoder->SetAudioOutput(audio->Rate(), audio->Channels())) return false;
    // The sound read so far was skipped: start it again at the position.
    if (!m_Decoder->Seek(m_Frozen)) return false;
    m_Decoder->SetAudioEnabled(true);
    // Pictures decoded ahead belong to the read position before the seek. _AdvanceVideo fetches
    // them afresh.
    m_Current.reset();
    m_Next.reset();
    m_VideoEnded = false;
    audio->Reset(m_Frozen);
    m_Audio = std::move(audio);
    return true;
}

bool CMoviePlayback::HasSound()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Audio != nullptr;
}

void CMoviePlayback::SetVideoSink(IVideoSink* sink)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // Once a null sink has been set, no call into the old one is still under way, unless this runs
    // on the worker thread itself.
    if (sink == nullptr) _WaitIdle(lock);
    m_Sink = sink;
    // Forgetting the last delivered sequence lets a new sink receive the current picture even if
    // the previous one already had it.
    m_Delivered = 0;
    m_Wake.notify_all();
}

void CMoviePlayback::SetEndCallback(std::function<void()> callback)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    _WaitIdle(lock);
    m_OnEnd = std::move(callback);
}

void CMoviePlayback::SetState(PlaybackState state)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    if (!m_Decoder || state == m_State) return;
    // Must come before m_State changes: outside Running, _Now returns the old m_Frozen instead of
    // the live clock.
    if (m_State == PlaybackState::Running) m_Frozen = _Now();
    m_State = state;
    if (state == PlaybackState::Running) {
        // The clock resumes where it froze. With m_Frozen at 50000000 and the anchor at tick 1000,
        // tick 1200 gives 52000000.
        m_ClockBase = m_Frozen;
        m_TickAnchor = GetTickCount();
        if (m_Audio && !m_Ended) {
            m_Audio->Refill(*m_Decoder);
            m_Audio->Play();
        }
    } else {
        if (m_Audio) m_Audio->Stop();
        m_PrerollPending = state == PlaybackState::Paused;
        // Waiting releases the lock until a delivery in progress has returned, so after a pause or
        // stop the caller sees no call still running from before.
        _WaitIdle(lock);
    }
    m_Wake.notify_all();
}

PlaybackState CMoviePlayback::GetState()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_State;
}

// Checks for the end itself, so a polling caller needn't wait for the worker to notice it.
// _CheckEnd may move m_Frozen on to the stop time, which is why that is returned rather than now.
StreamTime CMoviePlayback::GetPosition()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Decoder) return 0;
    const StreamTime now = _Now();
    _CheckEnd(now);
    return m_Ended ? m_Frozen : now;
}

bool CMoviePlayback::SetPosition(StreamTime time)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Decoder) return false;
    time = std::max<StreamTime>(time, 0);
    if (m_Info.duration > 0) time = std::min(time, m_Info.duration);
    // The seek comes first, so that a failure leaves position, pictures and end state as they
    // were.
    if (!m_Decoder->Seek(time)) return false;
    m_Current.reset();
    m_Next.reset();
    m_VideoEnded = false;
    m_Ended = false;
    // Drops an end that the worker has not yet reported, since playback goes on from the new
    // position.
    m_EndPending = false;
    // Both are set because _Now reads m_Frozen when halted and m_ClockBase when running without
    // sound.
    m_Frozen = m_ClockBase = time;
    m_TickAnchor = GetTickCount();
    m_PrerollPending = true;
    if (m_Audio) {
        m_Audio->Reset(time);
        if (m_State == PlaybackState::Running) {
            m_Audio->Refill(*m_Decoder);
            m_Audio->Play();
        }
    }
    m_Wake.notify_all();
    return true;
}

StreamTime CMoviePlayback::GetDuration()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Info.duration;
}

StreamTime CMoviePlayback::GetStopTime()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_StopTime == kNoEnd ? m_Info.duration : m_StopTime;
}

bool CMoviePlayback::SetStopTime(StreamTime time)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Decoder || time < 0) return false;
    if (m_State == PlaybackState::Running && !m_Ended) {
        // The clock goes on from where it is under the new limit.
        m_Frozen = m_ClockBase = _Now();
        m_TickAnchor = GetTickCount();
    }
    // Assigned after the clock is rebased, since _Now clamps to the old limit. Without sound, a
    // clock held at 10 s then continues from 10 s when the limit rises to 20 s, instead of jumping
    // ahead by the time spent waiting.
    m_StopTime = time;
    m_Wake.notify_all();
    return true;
}

bool CMoviePlayback::IsEnded()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Decoder && !m_Ended) _CheckEnd(_Now());
    return m_Ended;
}

// The pull counterpart to a sink: it works in any state and returns the same picture again until a
// newer one is due. Without a decoder it reports the end. Pictures advance before the end check,
// because _CheckEnd reads m_VideoEnded and m_Current.
VideoFramePtr CMoviePlayback::TakeDueFrame(bool* ended)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Decoder) {
        if (ended != nullptr) *ended = true;
        return nullptr;
    }
    const StreamTime now = _Now();
    _AdvanceVideo(now);
    _CheckEnd(now);
    if (ended != nullptr) *ended = m_Ended;
    return m_Current;
}

// The first lock is released before the join, because the worker needs it to see m_Quit. Repeated
// calls are harmless, but the worker thread must not call this, as a thread cannot join itself.
void CMoviePlayback::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Quit = true;
        m_Wake.notify_all();
    }
    if (m_Thread.joinable()) m_Thread.join();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Sink = nullptr;
    m_OnEnd = nullptr;
    m_Current.reset();
    m_Next.reset();
    m_Audio.reset();
    m_Decoder.reset();
}

StreamTime CMoviePlayback::_Now()
{
    if (m_State != PlaybackState::Running || m_Ended) return std::min(m_Frozen, m_StopTime);
    StreamTime now;
    if (m_Audio) {
        now = m_Audio->Time();
    } else {
        // Unsigned subtraction survives the wrap: from 0xFFFFFFF0 to 0x10 is 32 ms, or 320000
        // stream units.
        const DWORD elapsed = GetTickCount() - m_TickAnchor;  // wraps like the tick count
        now = m_ClockBase + static_cast<StreamTime>(elapsed) * 10000;
    }
    return std::min(now, m_StopTime);
}

// Keeps m_Current as the latest picture due and m_Next one ahead of it. Late pictures are skipped:
// with starts at 0, 400000 and 800000 and now at 900000, only the third remains current. Call with
// the lock held and a decoder open.
void CMoviePlayback::_AdvanceVideo(StreamTime now)
{
    if (!m_Info.hasVideo) return;
    auto fetch = [this] {
        m_Next = m_Decoder->NextVideoFrame();
        m_VideoEnded = !m_Next;
    };
    if (!m_Next && !m_VideoEnded) fetch();
    // The first picture after an open or a seek is shown at once, even if it starts a little later.
    if (!m_Current && m_Next) {
        m_Current = std::move(m_Next);
        fetch();
    }
    while (m_Next && m_Next->start <= now) {
        m_Current = std::move(m_Next);
        fetch();
    }
}

// Callable from the worker and the getters alike: m_Ended makes the end register once, and
// m_EndPending leaves the callback to the worker. m_VideoEnded is only set by fetching, so while
// nobody takes a movie's pictures, it ends at the stop time alone.
void CMoviePlayback::_CheckEnd(StreamTime now)
{
    if (m_Ended || m_State != PlaybackState::Running) return;
    bool ended = m_StopTime != kNoEnd && now >= m_StopTime;
    if (!ended) {
        // The movie also ends when its pictures and sound have all been shown, whatever length its
        // file claims. When neither is played, nothing tells where the content ends: the clock
        // alone runs to the stop time.
        const bool picturesDone = !m_Info.hasVideo || (m_VideoEnded && !m_Next && (!m_Current || now >= m_Current->end));
        const bool soundDone = !m_Audio || m_Audio->Finished();
        const bool played = m_Info.hasVideo || m_Audio != nullptr;
        // With nothing played and no stop time either, the movie ends at the first check, since
        // nothing could end it later.
        ended = picturesDone && soundDone && (played || m_StopTime == kNoEnd);
    }
    if (!ended) return;
    // Ended early, the position is the stop time all the same, so that a caller looping at the
    // duration starts again.
    m_Frozen = m_StopTime != kNoEnd ? m_StopTime : now;
    m_Ended = true;
    m_EndPending = true;
    if (m_Audio) m_Audio->Stop();
    m_Wake.notify_all();
}

// Needs the lock held, and gives it up while waiting, so other members may have changed on return.
// The worker must not wait here: m_Delivering stays set until its own call out returns.
void CMoviePlayback::_WaitIdle(std::unique_lock<std::mutex>& lock)
{
    if (std::this_thread::get_id() == m_Thread.get_id()) return;  // a sink or callback calling back
    m_Idle.wait(lock, [this] { return !m_Delivering; });
}

void CMoviePlayback::_Worker()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    while (!m_Quit) {
        const bool running = m_State == PlaybackState::Running && !m_Ended;
        VideoFramePtr deliver;
        StreamTime now = 0;
        if (running && m_Audio) m_Audio->Refill(*m_Decoder);
        if (m_State == PlaybackState::Running) {
            // Also once ended: the pictures up to the end are still handed over.
            now = _Now();
            if (m_Sink) _AdvanceVideo(now);
        } else if (m_Sink && m_State == PlaybackState::Paused && m_PrerollPending) {
            _AdvanceVideo(m_Frozen);
        }
        if (m_State == PlaybackState::Paused) m_PrerollPending = false;
        // The sequence check keeps a picture that stays current over several passes from being
        // delivered twice.
        if (m_Sink && m_State != PlaybackState::Stopped && m_Current && m_Current->sequence != m_Delivered) {
            deliver = m_Current;
            m_Delivered = m_Current->sequence;
        }
        if (running) _CheckEnd(now);
        // Taken and cleared under the lock, so each registered end is reported once.
        const bool notifyEnd = m_EndPending;
        m_EndPending = false;
        if (deliver || notifyEnd) {
            // Sink and callback are copied under the lock but called without it, so they can call
            // back into this object without deadlock. m_Delivering marks that span for _WaitIdle.
            m_Delivering = true;
            IVideoSink* sink = m_Sink;
            std::function<void()> onEnd = notifyEnd ? m_OnEnd : nullptr;
            lock.unlock();
            if (deliver && sink != nullptr) sink->OnVideoFrame(deliver);
            if (onEnd) onEnd();
            lock.lock();
            m_Delivering = false;
            m_Idle.notify_all();
            ++s_Passes;
            // Goes round again without sleeping: a wake sent while the lock was released found
            // nobody waiting, so the state has to be read anew.
            continue;
        }
        ++s_Passes;
        if (!running) {
            // There is no timeout here, so any method that gives a halted worker something to do
            // must notify m_Wake.
            m_Wake.wait(lock);
            continue;
        }
        auto nap = kLongestNap;
        if (m_Sink && m_Next && m_Next->start > now) {
            // The extra millisecond rounds up so that the worker does not wake just before the
            // picture is due: 45000 units ahead gives 4 + 1 = 5 ms.
            const auto untilDue = std::chrono::milliseconds((m_Next->start - now) / 10000 + 1);
            nap = std::min(nap, untilDue);
        }
        m_Wake.wait_for(lock, nap);
    }
}

}  // namespace platform::dshow_detail

namespace platform::test {

unsigned long GetMovieThreadPasses() { return dshow_detail::s_Passes.load(); }

}  // namespace platform::test
