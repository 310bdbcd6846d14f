// The multimedia stream: a movie read into DirectDraw surfaces by samples the caller updates.
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/dshow/amstream.h"
#include "platform/dshow/movie_playback.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/log.h"

namespace platform::dshow_detail {

namespace {

// What the stream and its media streams and samples share.
struct StreamCore {
    // Guards the flags and the state below, not playback, which has its own lock and is called
    // with this one released.
    std::mutex lock;
    CMoviePlayback playback;
    // Initialize() sets this and OpenFile() then sets opened; neither is cleared again, so one
    // object plays one file.
    bool initialized = false;
    bool opened = false;
    // Remembers a request for sound made before the file is open; OpenFile() acts on it.
    bool wantSound = false;
    STREAM_STATE state = STREAMSTATE_STOP;
};
using CorePtr = std::shared_ptr<StreamCore>;

class CDirectDrawMediaStream;

// Ties a rectangle of one surface to the movie and draws the due picture there on each Update().
// It shares the core, so it may outlive the multimedia stream that led to it.
class CDirectDrawStreamSample final : public platform::CComObject<IDirectDrawStreamSample> {
public:
    // Takes its own reference to the surface; the caller keeps and releases theirs. The rectangle
    // and layout must already be checked, as CreateSample() does.
    CDirectDrawStreamSample(CorePtr core, IDirectDrawSurface7* surface, const RECT& rect, PixelLayout layout)
        : m_Core(std::move(core)), m_Surface(surface), m_Rect(rect), m_Layout(layout)
    {
        m_Surface->AddRef();
    }

    // Start and end belong to the picture last drawn and are 0 before the first; current is the
    // movie's position now, so it can lie past end.
    HRESULT GetSampleTimes(STREAM_TIME* start, STREAM_TIME* end, STREAM_TIME* current) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (start != nullptr) *start = m_Start;
        if (end != nullptr) *end = m_End;
        if (current != nullptr) *current = m_Core->playback.GetPosition();
        return S_OK;
    }

    // Works synchronously only: the picture is in the surface when the call returns, so flags, an
    // event or a completion routine are refused.
    HRESULT Update(DWORD flags, HANDLE event, void* completion, DWORD_PTR) override
    {
        if (flags != 0 || event != nullptr || completion != nullptr) return E_NOTIMPL;
        {
            std::lock_guard<std::mutex> lock(m_Core->lock);
            if (m_Core->state != STREAMSTATE_RUN) return MS_E_NOTRUNNING;
        }
        // Keeps two updates of this sample from sharing the converter or mixing the times of
        // different pictures. The core's lock is already released, so drawing does not hold up the
        // other objects.
        std::lock_guard<std::mutex> lock(m_Lock);
        bool ended = false;
        const VideoFramePtr frame = m_Core->playback.TakeDueFrame(&ended);
        // No picture is due before the first one, and one that is already in the surface is not
        // drawn again. Both cases still succeed.
        if (frame && frame->sequence != m_Shown) {
            const HRESULT hr = _Draw(*frame);
            // Leaves m_Shown as it was, so the next call tries this picture again if it is still
            // the newest.
            if (FAILED(hr)) return hr;
            m_Shown = frame->sequence;
            m_Start = frame->start;
            m_End = frame->end;
        }
        // MS_S_ENDOFSTREAM is a success code that FAILED() does not catch; callers have to compare
        // for it. A last picture is drawn before it is reported.
        return ended ? MS_S_ENDOFSTREAM : S_OK;
    }

    // Either pointer may be null. The surface comes with a reference that the caller releases.
    HRESULT GetSurface(IDirectDrawSurface** surface, RECT* rect) override
    {
        if (surface != nullptr) {
            *surface = m_Surface;
            m_Surface->AddRef();
        }
        if (rect != nullptr) *rect = m_Rect;
        return S_OK;
    }

protected:
    ~CDirectDrawStreamSample() override { m_Surface->Release(); }

    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectDrawStreamSample || iid == IID_IStreamSample)
            return static_cast<IDirectDrawStreamSample*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    HRESULT _Draw(const CVideoFrame& frame)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        // With a rectangle given, lpSurface points at its top left corner, so the converter needs
        // only its size: 100,50 to 420,290 is 320 x 240 pixels. The pitch is still that of the
        // whole surface.
        const HRESULT hr = m_Surface->Lock(&m_Rect, &desc, DDLOCK_WAIT, nullptr);
        if (FAILED(hr)) return hr;
        m_Converter.Convert(frame, m_Layout, static_cast<BYTE*>(desc.lpSurface), desc.lPitch, m_Rect.right - m_Rect.left,
                            m_Rect.bottom - m_Rect.top);
        m_Surface->Unlock(&m_Rect);
        return S_OK;
    }

    CorePtr m_Core;
    IDirectDrawSurface7* m_Surface;
    RECT m_Rect;
    PixelLayout m_Layout;
    std::mutex m_Lock;
    CFrameConverter m_Converter;
    std::uint64_t m_Shown = 0;
    STREAM_TIME m_Start = 0, m_End = 0;
};

// Makes the samples for the video. It holds the DirectDraw object to create a surface when the
// caller brings none.
class CDirectDrawMediaStream final : public platform::CComObject<IDirectDrawMediaStream> {
public:
    CDirectDrawMediaStream(CorePtr core, IDirectDraw7* directDraw) : m_Core(std::move(core)), m_DirectDraw(directDraw)
    {
        m_DirectDraw->AddRef();
    }

    HRESULT GetInformation(MSPID* purposeId, STREAM_TYPE* type) override
    {
        if (purposeId != nullptr) *purposeId = MSPID_PrimaryVideo;
        if (type != nullptr) *type = STREAMTYPE_READ;
        return S_OK;
    }

    // Needs an open file, because the picture size comes from it. Whether target is created or
    // passed in, this method holds one reference to it, the sample adds another, and the Release
    // at the end drops the first; on failure that frees a surface created here.
    HRESULT CreateSample(IDirectDrawSurface* surface, const RECT* rect, DWORD, IDirectDrawStreamSample** sample) override
    {
        if (sample == nullptr) return E_POINTER;
        *sample = nullptr;
        MovieInfo info;
        {
            std::lock_guard<std::mutex> lock(m_Core->lock);
            if (!m_Core->opened) return MS_E_NOTINIT;
        }
        info = m_Core->playback.Info();
        if (!info.hasVideo) return MS_E_NOSTREAM;
        IDirectDrawSurface7* target = surface;
        if (target == nullptr) {
            DDSURFACEDESC2 desc{};
            desc.dwSize = sizeof desc;
            // No pixel format is asked for; the layout is read back from the finished surface
            // below, just as for a caller's surface.
            desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
            desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
            desc.dwWidth = static_cast<DWORD>(info.width);
            desc.dwHeight = static_cast<DWORD>(info.height);
            const HRESULT hr = m_DirectDraw->CreateSurface(&desc, &target, nullptr);
            if (FAILED(hr)) return hr;
        } else {
            target->AddRef();
        }
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        HRESULT hr = target->GetSurfaceDesc(&desc);
        PixelLayout layout = PixelLayout::Bgrx32;
        if (SUCCEEDED(hr) &&
            !LayoutOfMasks(static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount), desc.ddpfPixelFormat.dwRBitMask,
                           desc.ddpfPixelFormat.dwGBitMask, desc.ddpfPixelFormat.dwBBitMask, &layout))
            hr = MS_E_INCOMPATIBLE;
        const RECT whole{0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
        const RECT area = rect != nullptr ? *rect : whole;
        // The first failure is kept, as each step runs only while hr is a success. Right and
        // bottom are exclusive: on a surface 640 wide, right may be 640 but not 641, and an empty
        // rectangle is refused.
        if (SUCCEEDED(hr) && (area.left < 0 || area.top < 0 || area.right > whole.right || area.bottom > whole.bottom ||
                              area.right <= area.left || area.bottom <= area.top))
            hr = E_INVALIDARG;
        if (SUCCEEDED(hr)) {
            *sample = new (std::nothrow) CDirectDrawStreamSample(m_Core, target, area, layout);
            if (*sample == nullptr) hr = E_OUTOFMEMORY;
        }
        target->Release();
        return hr;
    }

    HRESULT GetTimePerFrame(STREAM_TIME* frameTime) override
    {
        if (frameTime == nullptr) return E_POINTER;
        {
            std::lock_guard<std::mutex> lock(m_Core->lock);
            if (!m_Core->opened) return MS_E_NOTINIT;
        }
        *frameTime = m_Core->playback.Info().frameDuration;
        return S_OK;
    }

protected:
    ~CDirectDrawMediaStream() override { m_DirectDraw->Release(); }

    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IDirectDrawMediaStream || iid == IID_IMediaStream) return static_cast<IDirectDrawMediaStream*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    CorePtr m_Core;
    IDirectDraw7* m_DirectDraw;
};

// The object the caller controls. Initialize() comes first, then AddMediaStream() and OpenFile();
// running, seeking and asking for times need the open file. Sound may be added before or after
// opening.
class CAMMultiMediaStream final : public platform::CComObject<IAMMultiMediaStream> {
public:
    CAMMultiMediaStream() : m_Core(std::make_shared<StreamCore>()) {}

    HRESULT GetMediaStream(REFMSPID purposeId, IMediaStream** stream) override
    {
        if (stream == nullptr) return E_POINTER;
        *stream = nullptr;
        std::lock_guard<std::mutex> lock(m_Core->lock);
        if (purposeId != MSPID_PrimaryVideo || m_Video == nullptr) return MS_E_NOSTREAM;
        *stream = m_Video;
        m_Video->AddRef();
        return S_OK;
    }

    HRESULT GetState(STREAM_STATE* state) override
    {
        if (state == nullptr) return E_POINTER;
        std::lock_guard<std::mutex> lock(m_Core->lock);
        *state = m_Core->state;
        return S_OK;
    }

    HRESULT SetState(STREAM_STATE state) override
    {
        if (state != STREAMSTATE_STOP && state != STREAMSTATE_RUN) return E_INVALIDARG;
        {
            std::lock_guard<std::mutex> lock(m_Core->lock);
            if (!m_Core->opened) return MS_E_NOTINIT;
            // Set before playback changes, so that an Update() starting after a stop is refused at
            // once.
            m_Core->state = state;
        }
        // Outside the lock, since leaving the running state can wait for a picture being handed
        // over.
        m_Core->playback.SetState(state == STREAMSTATE_RUN ? PlaybackState::Running : PlaybackState::Stopped);
        return S_OK;
    }

    HRESULT GetTime(STREAM_TIME* time) override
    {
        if (time == nullptr) return E_POINTER;
        if (!_IsOpen()) return MS_E_NOTINIT;
        *time = m_Core->playback.GetPosition();
        return S_OK;
    }

    HRESULT GetDuration(STREAM_TIME* duration) override
    {
        if (duration == nullptr) return E_POINTER;
        if (!_IsOpen()) return MS_E_NOTINIT;
        *duration = m_Core->playback.GetDuration();
        return S_OK;
    }

    HRESULT Seek(STREAM_TIME time) override
    {
        if (!_IsOpen()) return MS_E_NOTINIT;
        return m_Core->playback.SetPosition(time) ? S_OK : E_FAIL;
    }

    HRESULT Initialize(STREAM_TYPE type, DWORD, IGraphBuilder* graph) override
    {
        if (type != STREAMTYPE_READ) return E_NOTIMPL;
        if (graph != nullptr) return E_NOTIMPL;
        std::lock_guard<std::mutex> lock(m_Core->lock);
        if (m_Core->initialized) return E_FAIL;
        m_Core->initialized = true;
        return S_OK;
    }

    // Sound gets no stream object: *stream stays null although the call succeeds. Video creates
    // the one media stream that GetMediaStream() later answers.
    HRESULT AddMediaStream(IUnknown* object, const MSPID* purposeId, DWORD flags, IMediaStream** stream) override
    {
        if (stream != nullptr) *stream = nullptr;
        if (purposeId == nullptr) return E_POINTER;
        {
            std::lock_guard<std::mutex> lock(m_Core->lock);
            if (!m_Core->initialized) return MS_E_NOTINIT;
        }
        if (*purposeId == MSPID_PrimaryAudio) {
            if (!(flags & AMMSF_ADDDEFAULTRENDERER)) return E_NOTIMPL;
            bool opened;
            {
                std::lock_guard<std::mutex> lock(m_Core->lock);
                // Test and set happen under one lock, so of two callers only one adds the sound.
                if (m_Core->wantSound) return MS_E_PURPOSEID;
                m_Core->wantSound = true;
                opened = m_Core->opened;
            }
            // Before the file is open there is nothing to enable yet. The result is ignored
            // because a movie without a sound device still plays, silently.
            if (opened) m_Core->playback.EnableSound();
            return S_OK;
        }
        if (*purposeId != MSPID_PrimaryVideo) return MS_E_PURPOSEID;
        IDirectDraw7* directDraw = nullptr;
        if (object != nullptr) {
            // QueryInterface adds a reference, as creation does in the other branch, so each path
            // below releases directDraw once.
            if (FAILED(object->QueryInterface(IID_IDirectDraw7, reinterpret_cast<void**>(&directDraw)))) return E_NOINTERFACE;
        } else if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                                           reinterpret_cast<void**>(&directDraw))) ||
                   FAILED(directDraw->Initialize(nullptr))) {
            // Null if the creation failed, set if only Initialize() did.
            if (directDraw != nullptr) directDraw->Release();
            return E_FAIL;
        }
        std::lock_guard<std::mutex> lock(m_Core->lock);
        // Checked only now, so that DirectDraw is created without holding the lock; a second
        // request gives its object back here.
        if (m_Video != nullptr) {
            directDraw->Release();
            return MS_E_PURPOSEID;
        }
        m_Video = new (std::nothrow) CDirectDrawMediaStream(m_Core, directDraw);
        directDraw->Release();
        if (m_Video == nullptr) return E_OUTOFMEMORY;
        if (stream != nullptr) {
            *stream = m_Video;
            m_Video->AddRef();
        }
        return S_OK;
    }

    // The lock is not held while the file is opened. A failed attempt leaves opened false, so
    // another name can be tried.
    HRESULT OpenFile(LPCWSTR fileName, DWORD) override
    {
        if (fileName == nullptr) return E_POINTER;
        bool wantSound;
        {
            std::lock_guard<std::mutex> lock(m_Core->lock);
            if (!m_Core->initialized) return MS_E_NOTINIT;
            if (m_Core->opened) return MS_E_SOURCEALREADYDEFINED;
            wantSound = m_Core->wantSound;
        }
        std::string name, hostPath;
        if (!platform::WideToCodePage(fileName, name) || !platform::ToHostPath(name.c_str(), hostPath))
            return HRESULT_FILE_NOT_FOUND;
        if (!m_Core->playback.Open(hostPath)) {
            LogDiagnostic("IAMMultiMediaStream::OpenFile() %s is no movie that can be played", hostPath.c_str());
            return VFW_E_UNKNOWN_FILE_TYPE;
        }
        if (wantSound) m_Core->playback.EnableSound();  // without a device the movie is silent
        std::lock_guard<std::mutex> lock(m_Core->lock);
        // Set last, so that the other methods use the playback only once it is ready.
        m_Core->opened = true;
        return S_OK;
    }

protected:
    // Media streams and samples can outlive this object through their shared core, so playback is
    // shut down explicitly instead of waiting for the last of them.
    ~CAMMultiMediaStream() override
    {
        if (m_Video != nullptr) m_Video->Release();
        m_Core->playback.Shutdown();  // samples still held see a closed movie
    }

    void* FindInterface(REFIID iid) override
    {
        if (iid == IID_IAMMultiMediaStream || iid == IID_IMultiMediaStream) return static_cast<IAMMultiMediaStream*>(this);
        return CComObject::FindInterface(iid);
    }

private:
    bool _IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_Core->lock);
        return m_Core->opened;
    }

    CorePtr m_Core;
    // Null until video is added, then owned with one reference. Read and set under the core's
    // lock.
    CDirectDrawMediaStream* m_Video = nullptr;
};

}  // namespace

HRESULT CreateMultiMediaStream(REFIID iid, void** object)
{
    auto* stream = new (std::nothrow) CAMMultiMediaStream;
    if (stream == nullptr) return E_OUTOFMEMORY;
    // On success the caller has a reference of its own and the Release below drops only the first
    // one; on failure that Release destroys the object.
    const HRESULT hr = stream->QueryInterface(iid, object);
    stream->Release();
    return hr;
}

}  // namespace platform::dshow_detail
