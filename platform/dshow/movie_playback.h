// One movie being played (internal to platform/dshow): the decoder, the clock, the sound and the
// thread that keeps them going, shared by the filter graph and the multimedia stream.
//
// The thread feeds the sound while running and, when a video sink is set, hands the sink each
// picture as its time comes (outside the lock; a picture whose successor is already due is
// skipped). Without a sink the caller takes pictures itself with TakeDueFrame. Positions are
// clamped to the stop time; reaching it, or the end of the pictures and sound played, ends the
// movie: the end callback runs once on the thread and the position stays at the stop time until it
// is set again.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/dshow/movie_audio.h"
#include "platform/dshow/movie_decoder.h"

namespace platform::dshow_detail {

class IVideoSink {
public:
    virtual void OnVideoFrame(const VideoFramePtr& frame) = 0;
    virtual ~IVideoSink() = default;
};

enum class PlaybackState { Stopped, Paused, Running };

class CMoviePlayback {
public:
    CMoviePlayback();
    ~CMoviePlayback();  // Shutdown

    bool Open(const std::string& hostPath);
    MovieInfo Info();

    // Plays the sound on the device the game made (FindDirectSoundDevice); false, the movie then
    // being silent, when it has no sound, there is no device, or it is running.
    bool EnableSound();
    bool HasSound();

    // While paused, the picture at the position is handed over once. Setting null waits for a
    // hand-over in progress.
    void SetVideoSink(IVideoSink* sink);
    void SetEndCallback(std::function<void()> callback);

    // Leaving the running state waits for a hand-over in progress.
    void SetState(PlaybackState state);
    PlaybackState GetState();

    StreamTime GetPosition();
    // Clamped to 0 and the duration; false when the movie cannot seek there.
    bool SetPosition(StreamTime time);
    StreamTime GetDuration();
    StreamTime GetStopTime();
    bool SetStopTime(StreamTime time);
    bool IsEnded();

    // For callers without a sink: decodes up to the position and answers the newest picture due
    // (null before the first); *ended once the movie has ended.
    VideoFramePtr TakeDueFrame(bool* ended);

    // Ends the thread and lets go of the sound and the decoder.
    void Shutdown();

    CMoviePlayback(const CMoviePlayback&) = delete;
    CMoviePlayback& operator=(const CMoviePlayback&) = delete;

private:
    StreamTime _Now();
    void _AdvanceVideo(StreamTime now);
    void _CheckEnd(StreamTime now);
    void _WaitIdle(std::unique_lock<std::mutex>& lock);
    void _Worker();

    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::thread m_Thread;
    std::unique_ptr<CMovieDecoder> m_Decoder;
    std::unique_ptr<CMovieAudioOutput> m_Audio;
    MovieInfo m_Info;
    IVideoSink* m_Sink = nullptr;
    std::function<void()> m_OnEnd;

    PlaybackState m_State = PlaybackState::Stopped;
    bool m_Quit = false;
    bool m_Delivering = false;
    bool m_Ended = false;
    bool m_EndPending = false;
    bool m_PrerollPending = false;
    StreamTime m_Frozen = 0;  // the position while not running
    StreamTime m_ClockBase = 0;
    DWORD m_TickAnchor = 0;
    StreamTime m_StopTime = 0;

    VideoFramePtr m_Current;
    VideoFramePtr m_Next;
    bool m_VideoEnded = false;
    std::uint64_t m_Delivered = 0;
};

}  // namespace platform::dshow_detail
