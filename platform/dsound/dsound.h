// The DirectSound subset: a device per window with a primary buffer that fixes the output format,
// and secondary buffers of PCM (8 or 16 bits, 1 or 2 channels, any rate from 100 to 200000 Hz) that a
// software mixer of this layer resamples and mixes into the output. Buffers are rings with a
// two-part Lock, play and write cursors, status bits, volume in hundredths of a decibel (gain
// 10^(v/2000)), pan that attenuates the far side, and frequency where the buffer has that control.
// Objects are made through COM (CoCreateInstance of CLSID_DirectSound) once RegisterDirectSound has
// run. The output goes to SDL2 audio (any driver, "dummy" and "disk" included); in pull mode it is
// rendered into memory by the caller instead, for tests and benchmarks.
//
// Not supported: 3D buffers, capture, hardware buffers, effects, notification positions, and
// formats other than PCM.
#pragma once

#include "platform/com/com.h"
#include "platform/types.h"

#pragma pack(push, 1)
// The PCM format record: 18 bytes, packed as stored in wave files.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// The buffer description. On x86-64 it is 24 bytes (the pointer is 8): dwSize must be
// sizeof(DSBUFFERDESC).
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
};
using LPDSBUFFERDESC = DSBUFFERDESC*;
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
inline constexpr DWORD DSBCAPS_STATIC = 0x00000002;
inline constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;

inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr HRESULT DS_OK = S_OK;
inline constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
inline constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
inline constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
inline constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);

inline constexpr CLSID CLSID_DirectSound = {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
inline constexpr IID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
inline constexpr IID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

class IDirectSoundBuffer : public IUnknown {
public:
    virtual HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) = 0;
    // Fills up to sizeAllocated bytes of the format; *sizeWritten (when not null) gets the count.
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) = 0;
    virtual HRESULT GetVolume(LPLONG volume) = 0;
    virtual HRESULT GetPan(LPLONG pan) = 0;
    virtual HRESULT GetFrequency(LPDWORD frequency) = 0;
    virtual HRESULT GetStatus(LPDWORD status) = 0;
    // Locks bytes from offset on; the range wraps into a second part at the buffer's end. The parts
    // are the caller's until Unlock, which hands what was written over to the mixer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, LPDWORD size1, LPVOID* part2, LPDWORD size2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    // The offset is rounded down to the block alignment; the buffer's size itself means "at the end".
    virtual HRESULT SetCurrentPosition(DWORD offset) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    // Keeps the cursor where it is.
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(LPVOID part1, DWORD size1, LPVOID part2, DWORD size2) = 0;
    // Makes a lost buffer usable again: stopped where it was, its contents silence.
    virtual HRESULT Restore() = 0;

protected:
    ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

class IDirectSound : public IUnknown {
public:
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    // Opens the output; device must be null (the default device).
    virtual HRESULT Initialize(const GUID* device) = 0;

protected:
    ~IDirectSound() = default;
};
using LPDIRECTSOUND = IDirectSound*;

namespace platform {

// Registers CLSID_DirectSound for CoCreateInstance. Idempotent; called by the sound code before it
// creates its first device.
void RegisterDirectSound();

// The output format of a device (44100 Hz, 16 bits, stereo until its primary buffer sets another).
bool GetDirectSoundOutputFormat(IDirectSound* device, WAVEFORMATEX* format);

// The device that sound from outside the game's own buffers (a movie's) plays through: the oldest
// live device that has a cooperative level, with a reference for the caller; null when none.
IDirectSound* FindDirectSoundDevice();

// Pull mode: devices initialised while it is on open no output; their mix is rendered only by
// RenderDirectSound, and their cursors move only then. Also on when ZANTORIE_SOUND_PULL=1.
void SetDirectSoundPullMode(bool on);
// Renders the next frames of a device's mix in its output format; false for a device without an
// output format (not initialised).
bool RenderDirectSound(IDirectSound* device, void* output, DWORD frames);

}  // namespace platform

namespace platform::test {

enum class DirectSoundFailure {
    Initialize,        // Initialize answers DSERR_NODRIVER
    PriorityLevel,     // SetCooperativeLevel(DSSCL_PRIORITY) answers DSERR_ALLOCATED
    NormalLevel,       // SetCooperativeLevel(DSSCL_NORMAL) answers DSERR_ALLOCATED
    PrimaryBuffer,     // creating the primary buffer answers DSERR_OUTOFMEMORY
    SecondaryBuffer,   // creating a secondary buffer answers DSERR_OUTOFMEMORY
    Count
};
void SetDirectSoundFailure(DirectSoundFailure failure, bool on);

// Marks a secondary buffer lost, as when another application took the device: it is no longer
// heard, its Play and Lock answer DSERR_BUFFERLOST and its status adds DSBSTATUS_BUFFERLOST to the
// playing bits it had, until Restore.
void LoseDirectSoundBuffer(IDirectSoundBuffer* buffer);
// The same for every secondary buffer of a device.
void LoseAllDirectSoundBuffers(IDirectSound* device);

// How many times GetCurrentPosition was called on any secondary buffer of the device: a test that
// renders in pull mode waits on it to know that a streaming thread has seen the new cursors.
DWORD GetDirectSoundCursorReads(IDirectSound* device);
// Secondary buffers of the device now alive.
DWORD GetDirectSoundBufferCount(IDirectSound* device);

}  // namespace platform::test
