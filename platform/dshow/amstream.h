// The multimedia-stream subset, over FFmpeg: a movie read into a DirectDraw surface one picture
// at a time. CoCreateInstance of CLSID_AMMultiMediaStream (IID_IAMMultiMediaStream); Initialize
// for reading; AddMediaStream of the primary video on an IDirectDraw7 and of the primary audio with
// AMMSF_ADDDEFAULTRENDERER (the sound then plays on the game's DirectSound device, see dshow.h;
// without a device the movie plays silent); OpenFile (the file is recognised by its content);
// CreateSample makes the sample and, without a surface given, an off-screen surface of the movie's
// size in the desktop's pixel format (15, 16, 24 or 32 bits).
//
// IStreamSample::Update is synchronous and answers at once: it decodes up to the stream's clock
// and puts the newest picture due into the sample's rectangle (scaled to it), keeping the last one
// while no newer is due; MS_S_ENDOFSTREAM once the last picture was shown and the clock reached the
// end; MS_E_NOTRUNNING while the stream is stopped. The clock is as in dshow.h.
//
// Not supported: writing streams, audio data streams for the caller, asynchronous updates,
// SetFormat, more than one sample per stream being useful at a time.
#pragma once

#include "platform/com/com.h"
#include "platform/ddraw/ddraw.h"
#include "platform/dshow/dshow.h"
#include "platform/types.h"

using STREAM_TIME = LONGLONG;  // 100 ns units
using MSPID = GUID;
using REFMSPID = const MSPID&;

enum STREAM_TYPE { STREAMTYPE_READ = 0, STREAMTYPE_WRITE = 1, STREAMTYPE_TRANSFORM = 2 };
enum STREAM_STATE { STREAMSTATE_STOP = 0, STREAMSTATE_RUN = 1 };

inline constexpr DWORD AMMSF_ADDDEFAULTRENDERER = 0x00000001;
inline constexpr DWORD SSUPDATE_ASYNC = 0x00000001;

constexpr HRESULT MakeMsError(unsigned code) { return static_cast<HRESULT>(0x80040400u | code); }
inline constexpr HRESULT MS_S_PENDING = static_cast<HRESULT>(0x00040001u);
inline constexpr HRESULT MS_S_ENDOFSTREAM = static_cast<HRESULT>(0x00040003u);
inline constexpr HRESULT MS_E_PURPOSEID = MakeMsError(0x02);
inline constexpr HRESULT MS_E_NOSTREAM = MakeMsError(0x03);
inline constexpr HRESULT MS_E_INCOMPATIBLE = MakeMsError(0x05);
inline constexpr HRESULT MS_E_NOTINIT = MakeMsError(0x07);
inline constexpr HRESULT MS_E_SOURCEALREADYDEFINED = MakeMsError(0x08);
inline constexpr HRESULT MS_E_INVALIDSTREAMTYPE = MakeMsError(0x09);
inline constexpr HRESULT MS_E_NOTRUNNING = MakeMsError(0x0A);

inline constexpr CLSID CLSID_AMMultiMediaStream = {0x49C47CE5, 0x9BA4, 0x11D0, {0x82, 0x12, 0x00, 0xC0, 0x4F, 0xC3, 0x2C, 0x45}};
inline constexpr IID IID_IAMMultiMediaStream = {0xBEBE595C, 0x9A6F, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IMultiMediaStream = {0xB502D1BC, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IMediaStream = {0xB502D1BD, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IStreamSample = {0xB502D1BE, 0x9A57, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IDirectDrawMediaStream = {0xF4104FCE, 0x9A70, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr IID IID_IDirectDrawStreamSample = {0xF4104FCF, 0x9A70, 0x11D0, {0x8F, 0xDE, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr MSPID MSPID_PrimaryVideo = {0xA35FF56A, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};
inline constexpr MSPID MSPID_PrimaryAudio = {0xA35FF56B, 0x9FDA, 0x11D0, {0x8F, 0xDF, 0x00, 0xC0, 0x4F, 0xD9, 0x18, 0x9D}};

class IMediaStream : public IUnknown {
public:
    virtual HRESULT GetInformation(MSPID* purposeId, STREAM_TYPE* type) = 0;

protected:
    ~IMediaStream() = default;
};

class IMultiMediaStream : public IUnknown {
public:
    virtual HRESULT GetMediaStream(REFMSPID purposeId, IMediaStream** stream) = 0;
    virtual HRESULT GetState(STREAM_STATE* state) = 0;
    virtual HRESULT SetState(STREAM_STATE state) = 0;
    virtual HRESULT GetTime(STREAM_TIME* time) = 0;
    virtual HRESULT GetDuration(STREAM_TIME* duration) = 0;
    virtual HRESULT Seek(STREAM_TIME time) = 0;

protected:
    ~IMultiMediaStream() = default;
};

class IAMMultiMediaStream : public IMultiMediaStream {
public:
    // Only STREAMTYPE_READ without a graph of the caller's.
    virtual HRESULT Initialize(STREAM_TYPE type, DWORD flags, IGraphBuilder* graph) = 0;
    // MSPID_PrimaryVideo: object is the IDirectDraw7 the samples' surfaces are made on (null: one
    // of the stream's own). MSPID_PrimaryAudio: only with AMMSF_ADDDEFAULTRENDERER; no stream is
    // answered for it.
    virtual HRESULT AddMediaStream(IUnknown* object, const MSPID* purposeId, DWORD flags, IMediaStream** stream) = 0;
    virtual HRESULT OpenFile(LPCWSTR fileName, DWORD flags) = 0;

protected:
    ~IAMMultiMediaStream() = default;
};

class IStreamSample : public IUnknown {
public:
    // The times of the picture the sample holds and the stream's time now.
    virtual HRESULT GetSampleTimes(STREAM_TIME* start, STREAM_TIME* end, STREAM_TIME* current) = 0;
    // Only synchronous updates: flags 0, no event and no completion routine.
    virtual HRESULT Update(DWORD flags, HANDLE event, void* completion, DWORD_PTR completionData) = 0;

protected:
    ~IStreamSample() = default;
};

class IDirectDrawStreamSample : public IStreamSample {
public:
    // The surface with a reference, and the rectangle of it the pictures go to.
    virtual HRESULT GetSurface(IDirectDrawSurface** surface, RECT* rect) = 0;

protected:
    ~IDirectDrawStreamSample() = default;
};

class IDirectDrawMediaStream : public IMediaStream {
public:
    // surface null: a new off-screen surface of the movie's size in the desktop's format. rect
    // null: the whole surface. MS_E_NOTINIT before OpenFile, MS_E_NOSTREAM for a movie without
    // pictures, MS_E_INCOMPATIBLE for a surface format other than 15, 16, 24 and 32-bit RGB.
    virtual HRESULT CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD flags,
                                 IDirectDrawStreamSample** sample) = 0;
    virtual HRESULT GetTimePerFrame(STREAM_TIME* frameTime) = 0;

protected:
    ~IDirectDrawMediaStream() = default;
};
