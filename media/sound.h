// The playable-sound interface every sound object implements, from the game's channel down to the
// two buffer players. Volume in hundredths of a decibel of attenuation (-10000 silent to 0 full), pan
// -10000 (left) to 10000 (right), frequency in samples per second, positions and lengths in ms.
#pragma once

#include <string>

#include "platform/types.h"

class ISound {
public:
    virtual bool Load(const std::string& file) = 0;
    virtual void Close() = 0;
    virtual bool Play(bool loop, int from) = 0;
    virtual bool Stop() = 0;
    virtual bool Pause() = 0;
    virtual bool Replay() = 0;  // resumes after Pause
    virtual bool SetPosition(int milliseconds) = 0;
    virtual int GetPosition() = 0;
    virtual bool SetVolume(LONG attenuation) = 0;
    virtual LONG GetVolume() = 0;  // 0 when nothing is loaded
    virtual bool SetPan(LONG pan) = 0;
    virtual LONG GetPan() = 0;
    virtual bool SetFrequency(DWORD hertz) = 0;
    virtual DWORD GetFrequency() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsPause() = 0;
    virtual bool IsLoop() = 0;
    virtual int GetLength() = 0;
    virtual std::string GetFileName() = 0;  // empty when nothing is loaded
    virtual ~ISound() = default;
};

// The device-side sounds: a lost buffer can be rebuilt.
class IRestorableSound : public ISound {
public:
    virtual bool Restore() = 0;
};
