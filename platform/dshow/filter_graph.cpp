// The filter graph: one movie source, the renderers added to it, the connection that converts
// the source's pictures to 24-bit RGB for a renderer, position and events.
#include <unistd.h>

#include <algorithm>
#include <cwchar>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/dshow/movie_playback.h"
#include "platform/kernel/event.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/log.h"

namespace platform::dshow_detail {

namespace {

// REFTIME is a double, so the cast comes first and fractions of a second survive the division.
REFTIME ToSeconds(StreamTime time) { return static_cast<REFTIME>(time) / kStreamTimePerSecond; }
StreamTime FromSeconds(REFTIME seconds)
{
    // Each comparison with NaN is false, so the negated test catches it where seconds <= 0 would
    // let it through to the integer cast.
    if (!(seconds > 0)) return 0;  // NaN and negatives too
    // Converting a double too large for the integer type is undefined, so huge times, infinity
    // included, are capped at 1e9 seconds.
    if (seconds > 1e9) return static_cast<StreamTime>(1e9) * kStreamTimePerSecond;
    // Adding 0.5 before the truncating cast rounds to the nearest unit, so a time that went
    // through ToSeconds does not slip down by one.
    return static_cast<StreamTime>(seconds * kStreamTimePerSecond + 0.5);
}

// Bytes of one row of 24-bit pixels, padded to 4.
LONG Rgb24Pitch(int width) { return (width * 3 + 3) & ~3; }

// The host path of a movie named in wide characters.
bool HostPathOf(LPCWSTR fileName, std::string& hostPath)
{
    std::string name;
    // The steps run left to right and stop at the first failure: null name, characters the code
    // page lacks, then a path with no host equivalent. AddSourceFilter reports each of them as a
    // missing file.
    return fileName != nullptr && platform::WideToCodePage(fileName, name) && platform::ToHostPath(name.c_str(), hostPath);
}

class CSourceFilter;

// The source's pin "Output"; its references are the filter's.
class CSourcePin final : public IPin {
public:
    // The pin is a member of the filter and shares its lifetime, so it keeps a plain pointer.
    explicit CSourcePin(CSourceFilter* filter) : m_Filter(filter) {}

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT ConnectedTo(IPin** pin) override
    {
        if (pin == nullptr) return E_POINTER;
        // The pin has its own lock, apart from the graph's, so ConnectedTo can be called while the
        // graph is busy inside Render.
        std::lock_guard<std::mutex> lock(m_Lock);
        *pin = m_Peer;
        if (m_Peer == nullptr) return VFW_E_NOT_CONNECTED;
        m_Peer->AddRef();
        return S_OK;
    }
    HRESULT QueryDirection(PIN_DIRECTION* direction) override
    {
        if (direction == nullptr) return E_POINTER;
        *direction = PINDIR_OUTPUT;
        return S_OK;
    }
    // No type can be proposed to this pin; the one it offers is built by Rgb24Type and handed to
    // the renderer in Render.
    HRESULT QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }

    CSourceFilter* Filter() { return m_Filter; }
    // The peer is not referenced: the graph's connection keeps the renderer.
    void SetPeer(IPin* peer)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Peer = peer;
    }

private:
    CSourceFilter* m_Filter;
    std::mutex m_Lock;
    // Set by Render and cleared by _Disconnect before the connection lets go of the renderer, so
    // it does not outlive the pin it points to.
    IPin* m_Peer = nullptr;
};

// The movie file as a filter; the graph drives its playback.
class CSourceFilter final : public platform::CComObject<IBaseFilter> {
public:
    CSourceFilter() : m_Pin(this) {}

    bool Open(const std::string& hostPath) { return m_Playback.Open(hostPath); }
    CMoviePlayback& Playback() { return m_Playback; }
    CSourcePin& Pin() { return m_Pin; }
    IFilterGraph* Graph()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Graph;
    }

    // These calls only record the state for GetState. Playback itself is moved by
    // CFilterGraph::_SetState through Playback().
    HRESULT Stop() override { return SetState(State_Stopped); }
    HRESULT Pause() override { return SetState(State_Paused); }
    HRESULT Run(REFERENCE_TIME) override { return SetState(State_Running); }
    HRESULT GetState(DWORD, FILTER_STATE* state) override
    {
        if (state == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_Lock);
        *state = m_State;
        return S_OK;
    }
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (clsid == nullptr) return E_POINTER;
        *clsid = GUID_NULL;
        return S_OK;
    }
    HRESULT FindPin(LPCWSTR id, IPin** pin) override
    {
        if (id == nullptr || pin == nullptr) return E_POINTER;
        *pin = nullptr;
        if (std::wcscmp(id, L"Output") != 0) return VFW_E_NOT_FOUND;
        *pin = &m_Pin;
        // A reference to the filter is a reference to the pin, so the caller's later Release on
        // the pin balances this one.
        AddRef();
        return S_OK;
    }
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Graph = graph;
        return S_OK;
    }

protected:
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IBaseFilter) return static_cast<IBaseFilter*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    HRESULT SetState(FILTER_STATE state)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_State = state;
        return S_OK;
    }

    CMoviePlayback m_Playback;
    CSourcePin m_Pin;
    std::mutex m_Lock;
    FILTER_STATE m_State = State_Stopped;
    IFilterGraph* m_Graph = nullptr;
};

HRESULT CSourcePin::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr) return E_POINTER;
    if (iid == IID_IPin || iid == IID_IUnknown) {
        *object = static_cast<IPin*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}
// These bodies stand after CSourceFilter because they call its methods and need the complete
// class.
ULONG CSourcePin::AddRef() { return m_Filter->AddRef(); }
ULONG CSourcePin::Release() { return m_Filter->Release(); }

// One picture as handed to a renderer.
class CMediaSampleObject final : public platform::CComObject<IMediaSample> {
public:
    explicit CMediaSampleObject(std::size_t bytes) : m_Data(bytes) {}

    HRESULT GetPointer(BYTE** buffer) override
    {
        if (buffer == nullptr) return E_POINTER;
        *buffer = m_Data.data();
        return S_OK;
    }
    // The buffer is made for exactly one picture and is filled whole, so its size and its data
    // length are the same.
    LONG GetSize() override { return static_cast<LONG>(m_Data.size()); }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        if (start == nullptr || end == nullptr) return E_POINTER;
        *start = m_Start;
        *end = m_End;
        return S_OK;
    }
    LONG GetActualDataLength() override { return static_cast<LONG>(m_Data.size()); }

    BYTE* Data() { return m_Data.data(); }
    void SetTimes(REFERENCE_TIME start, REFERENCE_TIME end)
    {
        m_Start = start;
        m_End = end;
    }
    // True while only the connection holds the sample, so that it may be written again.
    bool IsFree()
    {
        AddRef();
        return Release() == 1;
    }

protected:
    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IMediaSample) return static_cast<IMediaSample*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    std::vector<BYTE> m_Data;
    REFERENCE_TIME m_Start = 0, m_End = 0;
};

// The source's pictures converted for one renderer: bottom-up 24-bit RGB.
class CVideoConnection final : public IVideoSink {
public:
    // The renderer is referenced for the life of the connection, so frames can be handed to it
    // even if everyone else has released it.
    CVideoConnection(CBaseVideoRenderer* renderer, int width, int height)
        : m_Renderer(renderer), m_Width(width), m_Height(height), m_Pitch(Rgb24Pitch(width))
    {
        m_Renderer->AddRef();
    }
    ~CVideoConnection() override
    {
        if (m_Sample != nullptr) m_Sample->Release();
        m_Renderer->Release();
    }

    CBaseVideoRenderer* Renderer() { return m_Renderer; }

    void OnVideoFrame(const VideoFramePtr& frame) override
    {
        // One sample is reused from frame to frame as long as the renderer does not hold on to it.
        // Writing into a kept sample would change a picture the renderer still uses.
        if (m_Sample != nullptr && !m_Sample->IsFree()) {
            m_Sample->Release();  // the renderer kept it; it is its own now
            m_Sample = nullptr;
        }
        if (m_Sample == nullptr) {
            m_Sample = new (std::nothrow) CMediaSampleObject(static_cast<std::size_t>(m_Pitch) * m_Height);
            // Without memory this frame is skipped; m_Sample stays null, so the next frame tries
            // again.
            if (m_Sample == nullptr) return;
        }
        // Writing starts at the last row in memory and steps backwards, which turns the picture
        // bottom-up. For 5 by 3 pixels the pitch is 16, so the top row goes to byte 32, the next
        // to 16 and the bottom one to 0.
        BYTE* bottomRow = m_Sample->Data() + static_cast<std::ptrdiff_t>(m_Height - 1) * m_Pitch;
        if (!m_Converter.Convert(*frame, PixelLayout::Bgr24, bottomRow, -static_cast<std::ptrdiff_t>(m_Pitch), m_Width,
                                 m_Height))
            return;
        m_Sample->SetTimes(frame->start, frame->end);
        // The result is ignored: a renderer that is stopped or disconnected answers
        // VFW_E_WRONG_STATE and the frame is simply dropped.
        m_Renderer->Receive(m_Sample);
    }

private:
    CBaseVideoRenderer* m_Renderer;
    int m_Width;
    int m_Height;
    LONG m_Pitch;
    CFrameConverter m_Converter;
    CMediaSampleObject* m_Sample = nullptr;
};

// The type the connection offers: 24-bit RGB of the movie's size, bottom-up.
CMediaType Rgb24Type(const MovieInfo& info)
{
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    type.bFixedSizeSamples = TRUE;
    // Padding counts in the size: 5 by 3 pixels give a pitch of 16 and 48 bytes, the same number
    // OnVideoFrame allocates.
    type.lSampleSize = static_cast<ULONG>(Rgb24Pitch(info.width) * info.height);
    VIDEOINFOHEADER header{};
    header.rcSource = RECT{0, 0, info.width, info.height};
    header.rcTarget = header.rcSource;
    header.AvgTimePerFrame = info.frameDuration;
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = info.width;
    header.bmiHeader.biHeight = info.height;  // positive: bottom-up
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    header.bmiHeader.biSizeImage = type.lSampleSize;
    // SetFormat copies the header into a block owned by the type, so the local variable may go out
    // of scope.
    type.SetFormat(reinterpret_cast<const BYTE*>(&header), sizeof header);
    return type;
}

// Two locks divide the work: m_Lock guards filters, source, connection and state, and m_EventLock
// guards the event queue and the completion flag. Where both are needed m_Lock is taken first. The
// end callback takes only m_EventLock, so playback can post an event while a control call holds
// m_Lock.
class CFilterGraph final : public platform::CComObject<IGraphBuilder>,
                           public IMediaControl,
                           public IMediaPosition,
                           public IMediaEvent {
public:
    CFilterGraph() : m_EventHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

    // Each of the four interfaces brings its own IUnknown. These overrides send all of them to the
    // one count in CComObject, so a reference taken through IMediaControl can be released through
    // IGraphBuilder.
    HRESULT QueryInterface(REFIID iid, void** object) override { return CComObject::QueryInterface(iid, object); }
    ULONG AddRef() override { return CComObject::AddRef(); }
    ULONG Release() override { return CComObject::Release(); }

    // ---- IFilterGraph, IGraphBuilder ----

    HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override
    {
        if (filter == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_Lock);
        // A second entry for the same filter would start, stop and release it twice.
        for (const Entry& e : m_Filters)
            if (e.filter == filter) return E_INVALIDARG;  // already in the graph
        filter->AddRef();
        m_Filters.push_back(Entry{filter, name != nullptr ? name : L""});
        // The filter is called with m_Lock held, and std::mutex is not re-entrant, so
        // JoinFilterGraph, Run and Pause of a filter must not call back into graph methods that
        // lock.
        filter->JoinFilterGraph(this, name);
        // A filter added late is brought to the graph's present state, as _SetState only reaches
        // filters when the state changes.
        switch (m_State) {
        case State_Running: filter->Run(0); break;
        case State_Paused: filter->Pause(); break;
        case State_Stopped: break;
        }
        return S_OK;
    }

    HRESULT RemoveFilter(IBaseFilter* filter) override
    {
        if (filter == nullptr) return E_POINTER;
        std::unique_lock<std::mutex> lock(m_Lock);
        auto it = std::find_if(m_Filters.begin(), m_Filters.end(), [&](const Entry& e) { return e.filter == filter; });
        if (it == m_Filters.end()) return VFW_E_NOT_FOUND;
        // Removing either end of the connection breaks it. This comes before the filter is
        // released, since _Disconnect still uses both the source and the renderer.
        if (m_Source != nullptr && (static_cast<IBaseFilter*>(m_Source) == filter ||
                                    (m_Connection && static_cast<IBaseFilter*>(m_Connection->Renderer()) == filter)))
            _Disconnect();
        if (m_Source != nullptr && static_cast<IBaseFilter*>(m_Source) == filter) {
            // The source may live on through a caller's reference, so its playback is shut down
            // here and not left to its destructor. m_Source is uncounted and must be cleared
            // before the entry's reference goes.
            m_Source->Playback().Shutdown();
            m_Source = nullptr;
        }
        m_Filters.erase(it);
        filter->Stop();
        filter->JoinFilterGraph(nullptr, nullptr);
        // This gives back the reference AddFilter took and may destroy the filter, so nothing
        // touches it afterwards.
        filter->Release();
        return S_OK;
    }

    HRESULT AddSourceFilter(LPCWSTR fileName, LPCWSTR filterName, IBaseFilter** filter) override
    {
        if (fileName == nullptr || filter == nullptr) return E_POINTER;
        *filter = nullptr;
        {
            // The lock is dropped again at the end of the block because AddFilter below takes it
            // itself, and opening the file does not hold up other calls.
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Source != nullptr) return E_NOTIMPL;  // one movie a graph
        }
        std::string hostPath;
        if (!HostPathOf(fileName, hostPath)) return HRESULT_FILE_NOT_FOUND;
        auto* source = new (std::nothrow) CSourceFilter;
        if (source == nullptr) return E_OUTOFMEMORY;
        if (!source->Open(hostPath)) {
            source->Release();
            LogDiagnostic("IGraphBuilder::AddSourceFilter() %s is no movie that can be played", hostPath.c_str());
            std::error_code error;
            // Open reports only failure, so the file is looked at again to choose the code: a
            // readable regular file has the wrong content, anything else counts as not found. The
            // error_code overload keeps a bad path from throwing.
            const bool readable = std::filesystem::is_regular_file(hostPath, error) && access(hostPath.c_str(), R_OK) == 0;
            return readable ? VFW_E_UNKNOWN_FILE_TYPE : HRESULT_FILE_NOT_FOUND;
        }
        // The graph takes its own reference here, beside the creation reference. On failure
        // releasing the latter destroys the source.
        const HRESULT hr = AddFilter(source, filterName != nullptr ? filterName : fileName);
        if (FAILED(hr)) {
            source->Release();
            return hr;
        }
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Source = source;
        }
        // The callback holds a plain pointer to the graph. The destructor therefore shuts playback
        // down before the event queue and its lock are gone.
        source->Playback().SetEndCallback([this] { _PostEvent(EC_COMPLETE, S_OK, 0); });
        *filter = source;  // the creation reference becomes the caller's
        return S_OK;
    }

    HRESULT Render(IPin* output) override
    {
        // A pin of some other class becomes null here and is answered as not in the graph. A null
        // output also casts to null, so it is told apart by its own check.
        auto* pin = dynamic_cast<CSourcePin*>(output);
        if (output == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (pin == nullptr || m_Source == nullptr || pin->Filter() != m_Source) return VFW_E_NOT_IN_GRAPH;
        if (m_Connection) return VFW_E_ALREADY_CONNECTED;
        if (m_State != State_Stopped) return VFW_E_WRONG_STATE;
        CMoviePlayback& playback = m_Source->Playback();
        const MovieInfo info = playback.Info();
        if (info.hasVideo) {
            const CMediaType type = Rgb24Type(info);
            // Filters are tried in the order they were added and the first renderer to accept
            // wins. Other filters, the source among them, fail the cast and are passed over.
            for (const Entry& e : m_Filters) {
                auto* renderer = dynamic_cast<CBaseVideoRenderer*>(e.filter);
                if (renderer == nullptr || renderer->IsConnected()) continue;
                // A refusal leaves the renderer unconnected, so the search just goes on. The
                // renderer's CheckMediaType and SetMediaType run here under m_Lock.
                if (renderer->ReceiveConnection(pin, type) != S_OK) continue;
                m_Connection = std::make_unique<CVideoConnection>(renderer, info.width, info.height);
                IPin* in = nullptr;
                renderer->FindPin(L"In", &in);
                pin->SetPeer(in);
                if (in != nullptr) in->Release();  // the connection holds the renderer
                break;
            }
            if (!m_Connection) {
                LogDiagnostic("IGraphBuilder::Render() no renderer takes 24-bit RGB pictures");
                return VFW_E_CANNOT_RENDER;
            }
            // Playback gets a plain pointer while m_Connection keeps ownership, so the sink must
            // be taken away again before the connection is destroyed.
            playback.SetVideoSink(m_Connection.get());
        }
        if (!info.hasAudio) return S_OK;
        // Missing sound is an error only for a movie without pictures. With video connected the
        // answer is a success code, so callers testing FAILED carry on with a silent movie.
        if (playback.EnableSound()) return S_OK;
        if (!info.hasVideo) return VFW_E_NO_AUDIO_HARDWARE;
        return VFW_S_AUDIO_NOT_RENDERED;
    }

    HRESULT RenderFile(LPCWSTR fileName, LPCWSTR) override
    {
        IBaseFilter* source = nullptr;
        HRESULT hr = AddSourceFilter(fileName, fileName, &source);
        if (FAILED(hr)) return hr;
        IPin* output = nullptr;
        hr = source->FindPin(L"Output", &output);
        if (SUCCEEDED(hr)) {
            hr = Render(output);
            // Both references belong to this method alone; the graph's own keeps the source alive
            // after they are released.
            output->Release();
        }
        source->Release();
        return hr;
    }

    // ---- IMediaControl ----

    HRESULT Run() override { return _SetState(State_Running); }
    HRESULT Pause() override { return _SetState(State_Paused); }
    HRESULT Stop() override { return _SetState(State_Stopped); }
    HRESULT GetState(LONG, OAFilterState* state) override
    {
        if (state == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_Lock);
        *state = m_State;
        return S_OK;
    }

    // ---- IMediaPosition ----

    HRESULT get_Duration(REFTIME* length) override
    {
        if (length == nullptr) return E_POINTER;
        // Without a source the duration is 0 and still S_OK. The other position getters answer the
        // same way, while the setters return VFW_E_NOT_CONNECTED.
        CMoviePlayback* playback = _Playback();
        *length = playback != nullptr ? ToSeconds(playback->GetDuration()) : 0;
        return S_OK;
    }
    HRESULT put_CurrentPosition(REFTIME time) override
    {
        CMoviePlayback* playback = _Playback();
        if (playback == nullptr) return VFW_E_NOT_CONNECTED;
        // The flag is cleared before the move. Done afterwards, it could wipe out a completion
        // that the new position itself brings about at once.
        _ClearCompletion();
        return playback->SetPosition(FromSeconds(time)) ? S_OK : E_FAIL;
    }
    HRESULT get_CurrentPosition(REFTIME* time) override
    {
        if (time == nullptr) return E_POINTER;
        CMoviePlayback* playback = _Playback();
        *time = playback != nullptr ? ToSeconds(playback->GetPosition()) : 0;
        return S_OK;
    }
    HRESULT get_StopTime(REFTIME* time) override
    {
        if (time == nullptr) return E_POINTER;
        CMoviePlayback* playback = _Playback();
        *time = playback != nullptr ? ToSeconds(playback->GetStopTime()) : 0;
        return S_OK;
    }
    HRESULT put_StopTime(REFTIME time) override
    {
        CMoviePlayback* playback = _Playback();
        if (playback == nullptr) return VFW_E_NOT_CONNECTED;
        return playback->SetStopTime(FromSeconds(time)) ? S_OK : E_INVALIDARG;
    }

    // ---- IMediaEvent ----

    HRESULT GetEventHandle(OAEVENT* event) override
    {
        if (event == nullptr) return E_POINTER;
        *event = reinterpret_cast<OAEVENT>(m_EventHandle);
        return m_EventHandle != nullptr ? S_OK : E_FAIL;
    }
    HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG milliseconds) override
    {
        if (code == nullptr || param1 == nullptr || param2 == nullptr) return E_POINTER;
        std::unique_lock<std::mutex> lock(m_EventLock);
        // The wait tests the queue itself, so it returns at once for an event already there and
        // sleeps on after a spurious wake-up or when another thread took the event first.
        auto ready = [this] { return !m_Events.empty(); };
        if (milliseconds < 0) {
            m_EventReady.wait(lock, ready);
        } else if (!m_EventReady.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
            return E_ABORT;
        }
        const Event e = m_Events.front();
        m_Events.pop_front();
        // The handle stays set while events remain. Resetting it under m_EventLock keeps it in
        // step with the queue, since _PostEvent sets it under the same lock.
        if (m_Events.empty() && m_EventHandle != nullptr) ResetEvent(m_EventHandle);
        *code = e.code;
        *param1 = e.param1;
        *param2 = e.param2;
        return S_OK;
    }
    HRESULT WaitForCompletion(LONG milliseconds, LONG* code) override
    {
        if (code == nullptr) return E_POINTER;
        *code = 0;
        {
            // m_Lock is released before the wait; held through it, no other thread could stop the
            // graph or even read its state.
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_State != State_Running) return VFW_E_WRONG_STATE;
        }
        std::unique_lock<std::mutex> lock(m_EventLock);
        // Completion is a flag apart from the queue, so this call works even when GetEvent has
        // already taken the EC_COMPLETE, and it leaves a queued one for GetEvent to read.
        auto done = [this] { return m_Completed; };
        if (milliseconds < 0) {
            m_EventReady.wait(lock, done);
        } else if (!m_EventReady.wait_for(lock, std::chrono::milliseconds(milliseconds), done)) {
            return E_ABORT;
        }
        *code = EC_COMPLETE;
        return S_OK;
    }
    HRESULT FreeEventParams(LONG, LONG_PTR, LONG_PTR) override { return S_OK; }

protected:
    ~CFilterGraph() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            // Playback stops first, then the connection it feeds is taken apart, and last the
            // plain pointer is cleared. The entries still hold the filters throughout.
            if (m_Source != nullptr) m_Source->Playback().Shutdown();
            _Disconnect();
            m_Source = nullptr;
        }
        // Filters that callers still hold outlive the graph, so each is stopped and told to forget
        // it before its reference is given back.
        for (Entry& e : m_Filters) {
            e.filter->Stop();
            e.filter->JoinFilterGraph(nullptr, nullptr);
            e.filter->Release();
        }
        if (m_EventHandle != nullptr) CloseHandle(m_EventHandle);
    }

    void* FindInterface(REFIID iid) override
    {
        // IGraphBuilder derives from IFilterGraph, so one pointer serves both. The casts matter
        // because the bases lie at different addresses and the result is a bare void pointer.
        if (iid == IID_IGraphBuilder || iid == IID_IFilterGraph) return static_cast<IGraphBuilder*>(this);
        if (iid == IID_IMediaControl) return static_cast<IMediaControl*>(this);
        if (iid == IID_IMediaPosition) return static_cast<IMediaPosition*>(this);
        if (iid == IID_IMediaEvent) return static_cast<IMediaEvent*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    struct Entry {
        IBaseFilter* filter;
        std::wstring name;
    };
    struct Event {
        LONG code;
        LONG_PTR param1, param2;
    };

    CMoviePlayback* _Playback()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Source != nullptr ? &m_Source->Playback() : nullptr;
    }

    // With m_Lock held.
    void _Disconnect()
    {
        if (!m_Connection) return;
        if (m_Source != nullptr) {
            // The sink goes first so that playback no longer points at the connection.
            // BreakConnection then releases the renderer's reference to the source pin, and only
            // after that is the connection, with its hold on the renderer, destroyed.
            m_Source->Playback().SetVideoSink(nullptr);
            m_Source->Pin().SetPeer(nullptr);
        }
        m_Connection->Renderer()->BreakConnection();
        m_Connection.reset();
    }

    HRESULT _SetState(FILTER_STATE state)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Running again while already running changes nothing, so a completion reached earlier is
        // still seen by WaitForCompletion.
        if (state == m_State) return S_OK;
        // A new run must not be taken as finished because of the last one. Events already queued
        // stay there for GetEvent.
        if (state == State_Running) _ClearCompletion();
        PlaybackState playback = PlaybackState::Stopped;
        if (state == State_Paused) playback = PlaybackState::Paused;
        if (state == State_Running) playback = PlaybackState::Running;
        // Renderers take pictures before the movie moves and stop only after it has.
        if (state != State_Stopped) {
            for (Entry& e : m_Filters) state == State_Running ? e.filter->Run(0) : e.filter->Pause();
        }
        // A renderer still in State_Stopped would refuse the first frame and it would be lost, so
        // the filters have already been started here when the graph pauses or runs.
        if (m_Source != nullptr) m_Source->Playback().SetState(playback);
        if (state == State_Stopped) {
            for (Entry& e : m_Filters) e.filter->Stop();
        }
        m_State = state;
        return S_OK;
    }

    void _PostEvent(LONG code, LONG_PTR param1, LONG_PTR param2)
    {
        std::lock_guard<std::mutex> lock(m_EventLock);
        m_Events.push_back(Event{code, param1, param2});
        if (code == EC_COMPLETE) m_Completed = true;
        if (m_EventHandle != nullptr) SetEvent(m_EventHandle);
        // GetEvent and WaitForCompletion wait on the same condition for different things. Waking a
        // single thread could pick one whose test still fails and leave the other asleep.
        m_EventReady.notify_all();
    }

    void _ClearCompletion()
    {
        std::lock_guard<std::mutex> lock(m_EventLock);
        m_Completed = false;
    }

    std::mutex m_Lock;
    // Each entry owns one reference, taken in AddFilter and given back in RemoveFilter or the
    // destructor.
    std::vector<Entry> m_Filters;
    CSourceFilter* m_Source = nullptr;  // one of m_Filters
    std::unique_ptr<CVideoConnection> m_Connection;
    FILTER_STATE m_State = State_Stopped;

    std::mutex m_EventLock;
    std::condition_variable m_EventReady;
    std::deque<Event> m_Events;
    bool m_Completed = false;
    HANDLE m_EventHandle;
};

}  // namespace

HRESULT CreateFilterGraph(REFIID iid, void** object)
{
    auto* graph = new (std::nothrow) CFilterGraph;
    if (graph == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = graph->QueryInterface(iid, object);
    // QueryInterface has added the caller's reference, so the creation reference is dropped. If
    // the interface is unknown this was the only one and the graph is destroyed.
    graph->Release();
    return hr;
}

}  // namespace platform::dshow_detail
