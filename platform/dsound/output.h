// Where a device's mix goes (internal to platform/dsound): a small interface with one backend over
// SDL2 audio; pull mode has no output at all.
#pragma once

#include <memory>

#include "platform/dsound/mixer.h"

namespace platform::dsound_detail {

class IAudioOutput {
public:
    // Starts pulling from the mixer in its output format; false when the system refuses it.
    virtual bool Open(CSoundMixer* mixer, const PcmFormat& format) = 0;
    // Stops pulling; once it returns the mixer is no longer called.
    virtual void Close() = 0;
    virtual ~IAudioOutput() = default;
};

std::unique_ptr<IAudioOutput> CreateSdlAudioOutput();

}  // namespace platform::dsound_detail
