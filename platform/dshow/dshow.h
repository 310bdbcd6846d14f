// The DirectShow filter-graph subset, over FFmpeg. A graph (CoCreateInstance of CLSID_FilterGraph,
// IID_IGraphBuilder) takes one movie source (AddSourceFilter: the file is recognised by its
// content, never by its name) and renderer filters derived from CBaseVideoRenderer. Render of the
// source's "Output" pin connects the video to the first renderer in the graph that accepts
// 24-bit RGB (bottom-up, blue first, rows padded to 4 bytes), and the sound to the default audio
// renderer: the DirectSound device the game made (FindDirectSoundDevice), mixed with the game's
// own sounds. A thread of the graph decodes, hands each frame to the renderer at its time stamp
// and feeds the sound. The clock is the sound's position when the movie has sound and a device
// plays it, else the monotonic clock (GetTickCount's, which tests can replace). When the position
// reaches the stop time (the duration unless set) the graph posts EC_COMPLETE and the position
// stays there until it is set again; the state stays State_Running, as the graph's does.
//
// Not supported: more than one source in a graph, graphs of other filters (splitters, decoders,
// the default video renderer), renderers other than CBaseVideoRenderer's, rates other than 1,
// IMediaSeeking, allocators. Call platform::RegisterDirectShow once before creating objects.
#pragma once

#include <string>

#include "platform/com/com.h"
#include "platform/dshow/wide_string.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/sync.h"
#include "platform/types.h"

using REFERENCE_TIME = LONGLONG;  // 100 ns units
using REFTIME = double;           // seconds
using OAFilterState = LONG;
using OAEVENT = LONG_PTR;

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

inline constexpr LONG INFINITE_TIMEOUT = -1;  // IMediaEvent's "wait for ever"

constexpr HRESULT MakeVfwError(unsigned code) { return static_cast<HRESULT>(0x80040000u | code); }
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeVfwError(0x200);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeVfwError(0x204);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = MakeVfwError(0x209);
inline constexpr HRESULT VFW_E_NOT_FOUND = MakeVfwError(0x216);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = MakeVfwError(0x218);
inline constexpr HRESULT VFW_E_WRONG_STATE = MakeVfwError(0x227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = MakeVfwError(0x22A);
inline constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = MakeVfwError(0x240);
inline constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = MakeVfwError(0x256);
inline constexpr HRESULT VFW_S_AUDIO_NOT_RENDERED = static_cast<HRESULT>(0x00040258u);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeVfwError(0x25F);
inline constexpr HRESULT HRESULT_FILE_NOT_FOUND = static_cast<HRESULT>(0x80070002u);

// Event codes of IMediaEvent.
inline constexpr LONG EC_COMPLETE = 0x01;

inline constexpr CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IFilterGraph = {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaControl = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaPosition = {0x56A868B2, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaEvent = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IBaseFilter = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IPin = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IMediaSample = {0x56A8689A, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

inline constexpr GUID MEDIATYPE_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIATYPE_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIASUBTYPE_RGB24 = {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB32 = {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID FORMAT_VideoInfo = {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;
};

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};

// A media type that owns a copy of its format block.
class CMediaType : public AM_MEDIA_TYPE {
public:
    CMediaType();
    explicit CMediaType(const AM_MEDIA_TYPE& type);
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    const GUID* Type() const { return &majortype; }
    const GUID* Subtype() const { return &subtype; }
    const GUID* FormatType() const { return &formattype; }
    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // Copies length bytes as the format block; false when memory cannot be had.
    bool SetFormat(const BYTE* format, ULONG length);

private:
    void _Assign(const AM_MEDIA_TYPE& type);
};

class IMediaSample : public IUnknown {
public:
    virtual HRESULT GetPointer(BYTE** buffer) = 0;
    virtual LONG GetSize() = 0;  // bytes the buffer holds
    // Start and end in stream time; VFW_E_SAMPLE_TIME_NOT_SET is never answered here.
    virtual HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) = 0;
    virtual LONG GetActualDataLength() = 0;  // bytes of it that are data

protected:
    ~IMediaSample() = default;
};

class IPin : public IUnknown {
public:
    virtual HRESULT ConnectedTo(IPin** pin) = 0;
    virtual HRESULT QueryDirection(PIN_DIRECTION* direction) = 0;
    // S_OK when the pin would take the type, S_FALSE otherwise.
    virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;

protected:
    ~IPin() = default;
};

class IFilterGraph;

class IBaseFilter : public IUnknown {
public:
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) = 0;
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    // The pin of that name, with a reference; VFW_E_NOT_FOUND.
    virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
    // Called by the graph when the filter joins it (graph null: leaves); the graph is not referenced.
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;

protected:
    ~IBaseFilter() = default;
};

class IFilterGraph : public IUnknown {
public:
    virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;

protected:
    ~IFilterGraph() = default;
};

class IGraphBuilder : public IFilterGraph {
public:
    // Opens the file as the graph's movie source: VFW_E_UNKNOWN_FILE_TYPE when its content is no
    // movie this layer decodes, HRESULT_FILE_NOT_FOUND when it cannot be read.
    virtual HRESULT AddSourceFilter(LPCWSTR fileName, LPCWSTR filterName, IBaseFilter** filter) = 0;
    // Connects a source's output: VFW_E_CANNOT_RENDER when no renderer in the graph takes its video;
    // VFW_S_AUDIO_NOT_RENDERED when its sound has no device to play on.
    virtual HRESULT Render(IPin* output) = 0;
    virtual HRESULT RenderFile(LPCWSTR fileName, LPCWSTR playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

class IMediaControl : public IUnknown {
public:
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Keeps the position; once it returns no frame is being handed to a renderer.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG milliseconds, OAFilterState* state) = 0;

protected:
    ~IMediaControl() = default;
};

class IMediaPosition : public IUnknown {
public:
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
    virtual HRESULT get_StopTime(REFTIME* time) = 0;
    virtual HRESULT put_StopTime(REFTIME time) = 0;

protected:
    ~IMediaPosition() = default;
};

class IMediaEvent : public IUnknown {
public:
    // A manual-reset event, set while events wait to be read; the graph owns it.
    virtual HRESULT GetEventHandle(OAEVENT* event) = 0;
    // The oldest event; E_ABORT when none comes within the time-out (INFINITE_TIMEOUT waits).
    virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG milliseconds) = 0;
    // Waits for EC_COMPLETE while running; E_ABORT on time-out, VFW_E_WRONG_STATE when not running.
    virtual HRESULT WaitForCompletion(LONG milliseconds, LONG* code) = 0;
    virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;

protected:
    ~IMediaEvent() = default;
};

// Re-entrant lock of the renderer classes.
class CCritSec {
public:
    CCritSec();
    ~CCritSec();
    void Lock();
    void Unlock();

    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

private:
    CRITICAL_SECTION m_Section;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec* lock) : m_Lock(lock) { m_Lock->Lock(); }
    ~CAutoLock() { m_Lock->Unlock(); }

    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* m_Lock;
};

namespace platform::dshow_detail {
class CRendererPin;
}

// The base of the system's video renderer filters: one input pin named "In". The graph offers a
// type through CheckMediaType, fixes it with SetMediaType, and hands every frame to
// DoRenderSample on its streaming thread, at the frame's time, holding m_RendererLock. The object
// starts with one reference, the creator's.
class CBaseVideoRenderer : public platform::CComObject<IBaseFilter> {
public:
    // Aggregation is not supported: an outer object answers CLASS_E_NOAGGREGATION in *result.
    // *result is S_OK otherwise.
    CBaseVideoRenderer(REFCLSID clsid, LPCSTR name, IUnknown* outer, HRESULT* result);

    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    virtual HRESULT SetMediaType(const CMediaType* type);
    virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;

    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME start) override;
    HRESULT GetState(DWORD milliseconds, FILTER_STATE* state) override;
    HRESULT GetClassID(CLSID* clsid) override;
    HRESULT FindPin(LPCWSTR id, IPin** pin) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;

    bool IsConnected();
    // The type of the connection (empty when not connected).
    CMediaType GetConnectionType();

    // Used by the filter graph. ReceiveConnection checks and sets the type (VFW_E_TYPE_NOT_ACCEPTED,
    // VFW_E_ALREADY_CONNECTED); Receive renders a sample when connected and not stopped
    // (VFW_E_WRONG_STATE otherwise).
    HRESULT ReceiveConnection(IPin* peer, const CMediaType& type);
    HRESULT Receive(IMediaSample* sample);
    void BreakConnection();

protected:
    ~CBaseVideoRenderer() override;
    void* FindInterface(REFIID iid) override;

    CCritSec m_InterfaceLock;  // state and connection
    CCritSec m_RendererLock;   // held around DoRenderSample
    std::string m_Name;

private:
    friend class platform::dshow_detail::CRendererPin;

    CLSID m_ClassId;
    FILTER_STATE m_State = State_Stopped;
    IFilterGraph* m_Graph = nullptr;
    IPin* m_Peer = nullptr;
    CMediaType m_Type;
    platform::dshow_detail::CRendererPin* m_Pin;
};

namespace platform {

// Registers the graph and the multimedia stream (amstream.h) for CoCreateInstance. Idempotent.
void RegisterDirectShow();

}  // namespace platform

namespace platform::test {
// How many passes the movies' streaming threads have finished (each reads the clock, hands over
// what is due and feeds the sound). A running movie whose count has grown by two since the clock
// was moved has acted on it.
unsigned long GetMovieThreadPasses();
}  // namespace platform::test
