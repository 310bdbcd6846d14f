// The texture movie player, its renderer filter and the movie COM list.
#include "media/texture_movie.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "graphics/surface/surface.h"
#include "platform/com/com.h"
#include "platform/dshow/wide_string.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/log.h"
#include "runtime/app_manager.h"

namespace {

// {71771540-2017-11CF-AE26-0020AFD79767}
constexpr CLSID CLSID_TextureRenderer = {0x71771540, 0x2017, 0x11CF, {0xAE, 0x26, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};

// Takes the pointer by reference to clear the caller's own copy, so releasing a half-built or
// already closed movie does nothing for the missing parts.
template <class T>
void ReleaseAndClear(T*& p)
{
    if (p != nullptr) p->Release();
    p = nullptr;
}

// One frame row, blue-green-red bytes, to one surface row of `width` pixels.
void ConvertRow32(const BYTE* from, BYTE* to, int width)
{
    auto* out = reinterpret_cast<DWORD*>(to);
    int x = 0;
    // Four pixels from three words at a time.
    for (; x + 4 <= width; x += 4, from += 12) {
        // Twelve bytes hold four pixels, read as little-endian words: w0 is B0 G0 R0 B1, w1 is G1
        // R1 B2 G2 and w2 is R2 B3 G3 R3. Pixel 1 thus joins the top byte of w0 with the low half
        // of w1. memcpy is used because the row need not be word-aligned, and 0xFF000000 makes
        // each pixel opaque.
        DWORD w0, w1, w2;
        std::memcpy(&w0, from, 4);
        std::memcpy(&w1, from + 4, 4);
        std::memcpy(&w2, from + 8, 4);
        out[x] = 0xFF000000u | (w0 & 0x00FFFFFFu);
        out[x + 1] = 0xFF000000u | (w0 >> 24) | (w1 & 0x0000FFFFu) << 8;
        out[x + 2] = 0xFF000000u | (w1 >> 16) | (w2 & 0x000000FFu) << 16;
        out[x + 3] = 0xFF000000u | (w2 >> 8);
    }
    // The last one to three pixels go byte by byte, as another set of words would read past the
    // row's pixels.
    for (; x < width; ++x, from += 3) out[x] = 0xFF000000u | from[2] << 16 | from[1] << 8 | from[0];
}

void ConvertRow24(const BYTE* from, BYTE* to, int width) { std::memcpy(to, from, static_cast<std::size_t>(width) * 3); }

// Packs 5 bits red, 6 green and 5 blue by dropping the low bits: red 200, green 100, blue 50
// become 25, 25 and 6, which is 0xCB26.
void ConvertRow16(const BYTE* from, BYTE* to, int width)
{
    auto* out = reinterpret_cast<WORD*>(to);
    for (int x = 0; x < width; ++x, from += 3)
        out[x] = static_cast<WORD>((from[2] >> 3) << 11 | (from[1] >> 2) << 5 | (from[0] >> 3));
}

// Five bits per colour with the top bit set: red 200, green 100, blue 50 become 25, 12 and 6,
// which is 0xE586.
void ConvertRow15(const BYTE* from, BYTE* to, int width)
{
    auto* out = reinterpret_cast<WORD*>(to);
    for (int x = 0; x < width; ++x, from += 3)
        out[x] = static_cast<WORD>(0x8000 | (from[2] >> 3) << 10 | (from[1] >> 3) << 5 | (from[0] >> 3));
}

}  // namespace

// ---- the renderer ----

CTextureRenderer::CTextureRenderer(IUnknown* outer, HRESULT* result)
    : CBaseVideoRenderer(CLSID_TextureRenderer, nullptr, outer, result)
{
}

CTextureRenderer::~CTextureRenderer() { _FreeBuffers(); }

void CTextureRenderer::_FreeBuffers()
{
    for (int i = 0; i < 2; ++i) {
        delete[] m_Buffers[i];
        m_Buffers[i] = nullptr;
        // A stride of 0 marks a buffer that holds no frame yet; CopyToSurface relies on it.
        m_Strides[i] = 0;
    }
}

// The row converters read three bytes per pixel, so RGB24 is the only subtype accepted and the
// graph has to convert other formats before this filter.
HRESULT CTextureRenderer::CheckMediaType(const CMediaType* type)
{
    if (type == nullptr) return E_POINTER;
    if (*type->Type() != MEDIATYPE_Video || *type->FormatType() != FORMAT_VideoInfo ||
        *type->Subtype() != MEDIASUBTYPE_RGB24)
        return E_FAIL;
    return S_OK;
}

HRESULT CTextureRenderer::SetMediaType(const CMediaType* type)
{
    // The length is checked before the cast, since a shorter format block would be read past its
    // end.
    if (type == nullptr || type->Format() == nullptr || type->FormatLength() < sizeof(VIDEOINFOHEADER))
        return VFW_E_INVALIDMEDIATYPE;
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
    const long long width = info->bmiHeader.biWidth;
    // A negative height only marks a top-down picture. The value is widened first because the
    // lowest LONG has no positive counterpart in 32 bits.
    const long long height = std::llabs(static_cast<long long>(info->bmiHeader.biHeight));
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and a pitch of 16.
    const long long pitch = (width * 3 + 3) & ~3LL;
    if (width <= 0 || height <= 0 || pitch * height > (1LL << 30)) return VFW_E_INVALIDMEDIATYPE;
    // Taken only after the checks, so a refused type leaves the present buffers as they were.
    CCriticalLock lock(&m_Lock);
    _FreeBuffers();
    m_Width = static_cast<int>(width);
    m_Height = static_cast<int>(height);
    m_Pitch = static_cast<int>(pitch);
    const auto bytes = static_cast<std::size_t>(pitch * height);
    for (BYTE*& buffer : m_Buffers) {
        // The bytes are not initialised; the zero strides left by _FreeBuffers keep them from
        // being shown before a sample arrives.
        buffer = new (std::nothrow) BYTE[bytes];
        if (buffer == nullptr) {
            _FreeBuffers();
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(IMediaSample* sample)
{
    if (sample == nullptr) return E_POINTER;
    CCriticalLock lock(&m_Lock);
    // Flips first and then writes the other buffer, so m_Index names the one filled by the sample
    // before. The picture shown is one sample behind, and after the first sample there is nothing
    // to copy yet.
    m_Index = (m_Index + 1) % 2;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    const LONG size = sample->GetActualDataLength();
    BYTE* target = m_Buffers[m_Index ^ 1];
    if (data != nullptr && size > 0 && target != nullptr) {
        // Only what the sample holds, never more than a frame.
        const std::size_t frame = static_cast<std::size_t>(m_Pitch) * static_cast<std::size_t>(m_Height);
        std::memcpy(target, data, std::min(frame, static_cast<std::size_t>(size)));
        // Marks the buffer as holding a frame. An empty sample skips this and still returns S_OK.
        m_Strides[m_Index ^ 1] = m_Pitch;
    }
    return S_OK;
}

void CTextureRenderer::CopyToSurface(ISurface* surface)
{
    // Held during the whole copy, so that the next sample cannot overwrite the frame while it is
    // read.
    CCriticalLock lock(&m_Lock);
    const BYTE* frame = m_Buffers[m_Index];
    if (frame == nullptr || surface == nullptr || m_Strides[m_Index] == 0) return;
    CSurfaceLock surfaceLock(surface);
    if (!surfaceLock.IsLocked()) return;
    int width = 0, height = 0;
    surface->GetDimensions(&width, &height);
    BYTE* bits = surface->GetBits();
    const int pitch = surface->GetPitch();
    const int bpp = surface->GetBpp();
    if (bits == nullptr) return;
    void (*convert)(const BYTE*, BYTE*, int) = nullptr;
    switch (bpp) {
    case 32: convert = &ConvertRow32; break;
    case 24: convert = &ConvertRow24; break;
    case 16: convert = &ConvertRow16; break;
    case 15: convert = &ConvertRow15; break;
    default: return;  // other depths are not converted
    }
    // Frame rows and columns outside the surface are cut off.
    const int columns = std::min(m_Width, width);
    const int rows = std::min(m_Height, height);
    const int stride = m_Strides[m_Index];
    // Frame rows are stored bottom-up, so row 0 goes to the lowest surface row. On a surface 480
    // high, a frame of 360 rows fills rows 479 down to 120; a frame that is too tall loses the top
    // of its picture.
    for (int r = 0; r < rows; ++r)
        convert(frame + static_cast<std::ptrdiff_t>(r) * stride, bits + static_cast<std::ptrdiff_t>(height - 1 - r) * pitch,
                columns);
}

// ---- the player ----

CTextureMovie::CTextureMovie()
{
    platform::RegisterDirectShow();
    // The first entry added starts COM, which _BuildGraph needs for CoCreateInstance.
    CMovieComManager::Add(CAppManager::GetHWnd());
}

CTextureMovie::~CTextureMovie() { Close(); }

bool CTextureMovie::Open(const char* fileName)
{
    Close();
    if (!_BuildGraph(fileName)) {
        // A failed build may have stored some of the interfaces already; Close releases those.
        Close();
        return false;
    }
    if (m_Position != nullptr) {
        REFTIME duration = 0;
        // Sets the stop time to the full length. A graph without a position interface still counts
        // as open.
        if (SUCCEEDED(m_Position->get_Duration(&duration))) m_Position->put_StopTime(duration);
    }
    return true;
}

bool CTextureMovie::_BuildGraph(const char* fileName)
{
    CMovieComManager::Find(CAppManager::GetHWnd());
    // The name comes from game data: it may not reach outside the game's folders.
    std::string confined;
    if (fileName == nullptr || !platform::ConfineGameDataPath(fileName, confined)) return false;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_Graph))))
        return false;
    WCHAR wide[MAX_PATH];
    // The length -1 converts the terminator as well. The result is 0 when the name does not fit
    // MAX_PATH characters, and the open fails.
    if (MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, MAX_PATH) == 0) return false;
    HRESULT hr = S_OK;
    m_Renderer = new (std::nothrow) CTextureRenderer(nullptr, &hr);
    if (m_Renderer == nullptr) return false;
    m_RendererFilter = m_Renderer;  // the creation reference
    // Checked only after the filter is stored, so that Close releases it on this path too.
    if (FAILED(hr)) return false;
    // The renderer has to be in the graph before anything is rendered, because the graph tries the
    // filters it already holds when it connects pins.
    if (FAILED(m_Graph->AddFilter(m_RendererFilter, L"TextureRenderer"))) return false;
    if (FAILED(m_Graph->AddSourceFilter(wide, L"SOURCE", &m_Source))) return false;
    // A source with a pin named Output is rendered from that pin; for other sources the graph
    // builds the chain from the file name.
    if (SUCCEEDED(m_Source->FindPin(L"Output", &m_SourcePin))) {
        if (FAILED(m_RendererFilter->FindPin(L"In", &m_RendererPin))) return false;
        hr = m_Graph->Render(m_SourcePin);
    } else {
        hr = m_Graph->RenderFile(wide, nullptr);
    }
    // Partial success codes pass this test, so a movie with one stream that cannot be rendered may
    // still open.
    if (FAILED(hr)) {
        LogDiagnostic("CTextureMovie::Open() %s cannot be rendered (0x%08x)", fileName, static_cast<unsigned>(hr));
        return false;
    }
    m_Graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_Control));
    m_Graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_Event));
    m_Graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&m_Position));
    // Only the control interface is required; the methods that use the position check for null.
    return m_Control != nullptr;
}

void CTextureMovie::Close()
{
    // Stopped first, so that samples no longer arrive while the filters are released.
    if (m_Graph != nullptr && m_Control != nullptr) m_Control->Stop();
    ReleaseAndClear(m_Control);
    ReleaseAndClear(m_Event);
    ReleaseAndClear(m_Position);
    ReleaseAndClear(m_RendererPin);
    ReleaseAndClear(m_RendererFilter);
    // A second pointer to the filter released above, without a reference of its own, so it must
    // not outlive that release.
    m_Renderer = nullptr;
    ReleaseAndClear(m_Source);
    ReleaseAndClear(m_SourcePin);
    ReleaseAndClear(m_Graph);
}

bool CTextureMovie::IsOpen() { return m_Graph != nullptr; }

// SUCCEEDED also accepts S_FALSE, the answer while the graph is still changing state, so true does
// not mean the movie is already running.
bool CTextureMovie::Run() { return m_Graph != nullptr && m_Control != nullptr && SUCCEEDED(m_Control->Run()); }
bool CTextureMovie::Pause() { return m_Graph != nullptr && m_Control != nullptr && SUCCEEDED(m_Control->Pause()); }
bool CTextureMovie::Stop() { return m_Graph != nullptr && m_Control != nullptr && SUCCEEDED(m_Control->Stop()); }

// Waits at most 1 ms for a state change to finish. Without a graph or on failure it returns
// `closed`: -1 matches no state, so IsRunning and IsPaused are false, while IsStopped passes
// State_Stopped and is true for a closed movie.
OAFilterState CTextureMovie::_GetState(OAFilterState closed)
{
    OAFilterState state = closed;
    if (m_Graph == nullptr || m_Control == nullptr || FAILED(m_Control->GetState(1, &state))) return closed;
    return state;
}

bool CTextureMovie::IsRunning() { return _GetState(-1) == State_Running; }
bool CTextureMovie::IsPaused() { return _GetState(-1) == State_Paused; }
bool CTextureMovie::IsStopped() { return _GetState(State_Stopped) == State_Stopped; }

bool CTextureMovie::SetPosition(double seconds)
{
    return m_Position != nullptr && SUCCEEDED(m_Position->put_CurrentPosition(seconds));
}

// Answers in seconds. 0 means the start as well as no movie or a failed query.
double CTextureMovie::GetPosition()
{
    REFTIME t = 0;
    if (m_Position == nullptr || FAILED(m_Position->get_CurrentPosition(&t))) return 0;
    return t;
}

double CTextureMovie::GetDuration()
{
    REFTIME t = 0;
    if (m_Position == nullptr || FAILED(m_Position->get_Duration(&t))) return 0;
    return t;
}

bool CTextureMovie::SetStopTime(double seconds)
{
    // 0 is refused; it is also what GetDuration returns on failure, so such a result passed on
    // here does not become the stop time.
    if (seconds == 0 || m_Position == nullptr) return false;
    return SUCCEEDED(m_Position->put_StopTime(seconds));
}

double CTextureMovie::GetStopTime()
{
    REFTIME t = 0;
    if (m_Position == nullptr || FAILED(m_Position->get_StopTime(&t))) return 0;
    return t;
}

// True means that a movie is open, not that a frame was copied: the renderer returns silently when
// it has none or the surface cannot be locked.
bool CTextureMovie::CopyToSurface(ISurface* surface)
{
    if (m_Graph == nullptr || m_Renderer == nullptr) return false;
    m_Renderer->CopyToSurface(surface);
    return true;
}

// ---- the COM list ----

CMovieComManager* CMovieComManager::GetInstance() { return CLazySingleton<CMovieComManager>::GetInstance(); }

void CMovieComManager::Add(HWND window)
{
    CMovieComManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    for (const auto& e : m->m_Entries)
        if (e->window == window) return;
    m->m_Entries.push_back(std::make_unique<Entry>(Entry{window}));
    // COM is started with the first entry only, and its closing call is registered once to match,
    // however many windows follow.
    if (!m->m_ComStarted) {
        m->m_ComStarted = true;
        CoInitialize(nullptr);
        std::atexit([] { CoUninitialize(); });
    }
}

// The entry stays owned by the list. Its address survives growth of the list, as entries are held
// by pointer, but not Remove of its window.
CMovieComManager::Entry* CMovieComManager::Find(HWND window)
{
    CMovieComManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    for (const auto& e : m->m_Entries)
        if (e->window == window) return e.get();
    return nullptr;
}

// Does nothing for an unknown window. COM stays started even when the list becomes empty.
void CMovieComManager::Remove(HWND window)
{
    CMovieComManager* m = GetInstance();
    CCriticalLock lock(&m->m_Lock);
    m->m_Entries.erase(std::remove_if(m->m_Entries.begin(), m->m_Entries.end(),
                                      [&](const auto& e) { return e->window == window; }),
                       m->m_Entries.end());
}
