// The multimedia-stream movie player.
#include "media/direct_show_movie.h"

#include "graphics/surface/direct_draw.h"
#include "graphics/surface/surface.h"
#include "platform/dshow/wide_string.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/log.h"
#include "platform/user/message.h"
#include "runtime/app_manager.h"
#include "runtime/com_apartment.h"

namespace {

// Nulling the pointer lets Close run on a movie that opened fully, partly or not at all.
template <class T>
void ReleaseAndClear(T*& p)
{
    if (p != nullptr) p->Release();
    p = nullptr;
}

}  // namespace

CDirectShowMovie::CDirectShowMovie() : m_ComStarted(ComInitialize()), m_DesktopBpp(_ReadDesktopBpp())
{
    platform::RegisterDirectShow();
}

CDirectShowMovie::~CDirectShowMovie()
{
    // The interfaces must be released while COM is still up, so Close comes before
    // ComUninitialize.
    Close();
    if (m_ComStarted) ComUninitialize();
}

int CDirectShowMovie::_ReadDesktopBpp()
{
    HDC screen = ::GetDC(nullptr);
    const int bpp = GetDeviceCaps(screen, BITSPIXEL);
    ::ReleaseDC(nullptr, screen);
    return bpp;
}

// A failed _Open is followed by Close, so streams built halfway and a device made on the way are
// given back.
bool CDirectShowMovie::Open(const char* fileName)
{
    Close();
    if (!_Open(fileName)) {
        Close();
        return false;
    }
    m_FileName = fileName;
    m_Open = true;
    m_Playing = m_Paused = false;
    m_PauseTime = 0;
    CAppManager::AddMessageListener(this);
    m_Listening = true;
    return true;
}

bool CDirectShowMovie::_Open(const char* fileName)
{
    if (fileName == nullptr) return false;
    m_hWnd = CAppManager::GetHWnd();
    if (m_hWnd == nullptr) return false;
    m_DirectDraw = CDirectDrawManager::GetDirectDraw(m_hWnd);
    if (m_DirectDraw == nullptr) {
        // m_OwnsDevice is set only when the device was made here, so Close leaves alone a device
        // the window already had.
        if (CDirectDrawManager::Initialize(m_hWnd)) m_OwnsDevice = true;
        m_DirectDraw = CDirectDrawManager::GetDirectDraw(m_hWnd);
    }
    if (m_DirectDraw == nullptr || m_DirectDraw->GetInterface() == nullptr) return false;
    WCHAR wide[MAX_PATH];
    // The length -1 converts the terminator too, so at most 259 wide characters fit; a longer name
    // gives 0 and fails the opening.
    if (MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, MAX_PATH) == 0) return false;

    if (FAILED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                                reinterpret_cast<void**>(&m_AMStream))))
        return false;
    if (FAILED(m_AMStream->Initialize(STREAMTYPE_READ, 0, nullptr))) return false;
    // Both streams are added before OpenFile, which connects the file to them. Video gets this
    // device for its surfaces; audio passes no object and asks for the default renderer.
    if (FAILED(m_AMStream->AddMediaStream(m_DirectDraw->GetInterface(), &MSPID_PrimaryVideo, 0, nullptr))) return false;
    if (FAILED(m_AMStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr))) return false;
    if (FAILED(m_AMStream->OpenFile(wide, 0))) {
        LogDiagnostic("CDirectShowMovie::Open() %s cannot be opened", fileName);
        return false;
    }
    if (FAILED(m_AMStream->QueryInterface(IID_IMultiMediaStream, reinterpret_cast<void**>(&m_MMStream)))) return false;
    if (FAILED(m_MMStream->GetMediaStream(MSPID_PrimaryVideo, &m_VideoStream))) return false;
    if (FAILED(m_VideoStream->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&m_DDStream))))
        return false;
    // Given no surface, the stream makes its own for the sample; GetSurface then reports it with
    // the rectangle of the frame.
    if (FAILED(m_DDStream->CreateSample(nullptr, nullptr, 0, &m_Sample))) return false;
    if (FAILED(m_Sample->GetSurface(&m_Surface, &m_FrameRect))) return false;
    return SUCCEEDED(m_Surface->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&m_Surface4)));
}

// Interfaces go in the reverse order of their creation, and the DirectDraw device is finalized
// after them because the frame surface belongs to it.
void CDirectShowMovie::Close()
{
    if (m_Listening) CAppManager::RemoveMessageListener(this);
    m_Listening = false;
    ReleaseAndClear(m_Surface4);
    ReleaseAndClear(m_Surface);
    ReleaseAndClear(m_Sample);
    ReleaseAndClear(m_DDStream);
    ReleaseAndClear(m_VideoStream);
    ReleaseAndClear(m_MMStream);
    ReleaseAndClear(m_AMStream);
    m_Open = m_Playing = m_Paused = false;
    m_FrameRect = RECT{0, 0, 0, 0};
    m_PauseTime = 0;
    if (m_OwnsDevice) CDirectDrawManager::Finalize(m_hWnd);
    m_OwnsDevice = false;
    m_DirectDraw = nullptr;
}

bool CDirectShowMovie::Play()
{
    if (!m_Open) return false;
    m_MMStream->Seek(0);
    m_MMStream->SetState(STREAMSTATE_RUN);
    m_Playing = true;
    return true;
}

bool CDirectShowMovie::Stop()
{
    if (!m_Open) return false;
    m_MMStream->SetState(STREAMSTATE_STOP);
    m_Playing = false;
    return true;
}

// The stream is stopped before its time is read, so the saved position no longer moves. m_Playing
// stays true, so a paused movie still answers true to IsPlaying.
bool CDirectShowMovie::Pause()
{
    if (!m_Open || !m_Playing || m_Paused) return false;
    m_MMStream->SetState(STREAMSTATE_STOP);
    m_MMStream->GetTime(&m_PauseTime);
    m_Paused = true;
    return true;
}

bool CDirectShowMovie::Resume()
{
    if (!m_Open || !m_Paused) return false;
    m_MMStream->Seek(m_PauseTime);
    m_MMStream->SetState(STREAMSTATE_RUN);
    m_Paused = false;
    return true;
}

bool CDirectShowMovie::IsPlaying() { return m_Open && m_Playing; }
bool CDirectShowMovie::IsPaused() { return m_Open && m_Paused; }

// Not a plain query: the depth just read replaces the stored one, so a desktop going from 32 to 16
// bits gives true once and false on the next call. The caller has to act on that answer, as Draw
// and Update do by reopening.
bool CDirectShowMovie::NeedsRestore()
{
    if (!m_Open) return false;
    if (m_Surface4->IsLost() == DDERR_SURFACELOST) return true;
    const int bpp = _ReadDesktopBpp();
    const bool changed = bpp != m_DesktopBpp;
    m_DesktopBpp = bpp;
    return changed;
}

// A running movie continues from the time it had; a paused one comes back stopped at the start,
// since Open clears the flags and m_PauseTime. If opening fails, the movie stays closed.
void CDirectShowMovie::Reopen()
{
    if (!m_Open) return;
    const bool running = m_Playing && !m_Paused;
    STREAM_TIME at = 0;
    if (running) {
        m_MMStream->SetState(STREAMSTATE_STOP);
        m_MMStream->GetTime(&at);
    }
    const std::string name = m_FileName;
    if (Open(name.c_str()) && running) {
        m_MMStream->Seek(at);
        m_MMStream->SetState(STREAMSTATE_RUN);
        m_Playing = true;
    }
}

bool CDirectShowMovie::IsOpen() { return m_hWnd != nullptr && m_DirectDraw != nullptr && m_Surface4 != nullptr && m_Open; }

SIZE CDirectShowMovie::GetSize() { return SIZE{m_FrameRect.right - m_FrameRect.left, m_FrameRect.bottom - m_FrameRect.top}; }

void CDirectShowMovie::GetSize(int* width, int* height)
{
    const SIZE size = GetSize();
    if (width != nullptr) *width = size.cx;
    if (height != nullptr) *height = size.cy;
}

void CDirectShowMovie::Draw(HDC dc, int left, int top, int right, int bottom)
{
    if (!m_Open || !m_Playing || m_Paused) return;
    if (NeedsRestore()) {
        Reopen();
        return;
    }
    // With flags 0 the call waits for the sample. The end of the stream is a success code other
    // than S_OK, which a FAILED test would miss.
    if (m_Sample->Update(0, nullptr, nullptr, 0) != S_OK) m_Playing = false;
    HDC frame = nullptr;
    if (FAILED(m_Surface4->GetDC(&frame)) || frame == nullptr) return;
    const SIZE size = GetSize();
    const int width = right - left, height = bottom - top;
    if (width == size.cx && height == size.cy) {
        BitBlt(dc, 0, 0, size.cx, size.cy, frame, 0, 0, SRCCOPY);
    } else {
        StretchBlt(dc, 0, 0, width, height, frame, 0, 0, size.cx, size.cy, SRCCOPY);
    }
    m_Surface4->ReleaseDC(frame);
}

void CDirectShowMovie::OnDraw(ISurface* surface)
{
    if (!m_Open || !m_Playing || m_Paused || surface == nullptr) return;
    const BlitKind kind = surface->GetBlitKind();
    // Relies on the order of the BlitKind values: kBlitBaseDIB is accepted, kBlitBaseText is the
    // first one refused.
    if (kind < kBlitBaseDIB || kind >= kBlitBaseText) {
        LogDiagnostic("CDirectShowMovie::OnDraw() HDC使用可能サーフェース以外でのムービーのレンダリングはできません");
        return;
    }
    if (NeedsRestore()) {
        Reopen();
        return;
    }
    if (m_Sample->Update(0, nullptr, nullptr, 0) != S_OK) m_Playing = false;
    HDC dc = surface->GetDC();
    if (dc == nullptr) return;
    const SIZE size = surface->GetSize();
    Draw(dc, 0, 0, size.cx, size.cy);
    surface->ReleaseDC();
}

void CDirectShowMovie::DrawAtFrameRect(HDC dc)
{
    Draw(dc, m_FrameRect.left, m_FrameRect.top, m_FrameRect.right, m_FrameRect.bottom);
}

// True means a new frame is in the surface. False covers a closed movie, the end or an error, and
// also a call spent on reopening, which decodes no frame.
bool CDirectShowMovie::Update()
{
    if (!m_Open) return false;
    if (NeedsRestore()) {
        Reopen();
        return false;
    }
    if (m_Sample->Update(0, nullptr, nullptr, 0) != S_OK) {
        m_Playing = false;
        return false;
    }
    return true;
}

// No reference is added, and Close or Reopen releases the surface, so the pointer must be fetched
// again after either.
IDirectDrawSurface4* CDirectShowMovie::GetSurface() { return m_Surface4; }

LRESULT CDirectShowMovie::OnMessage(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message != WM_ACTIVATE) return 0;
    // The low word holds the activation state; the high word tells whether the window is minimized
    // and is masked off.
    if ((wParam & 0xFFFF) == WA_INACTIVE) {
        Pause();
    } else if (m_Paused) {
        // Open sets m_PauseTime to 0, so the position is kept across Reopen and put back for the
        // Seek in Resume.
        const STREAM_TIME at = m_PauseTime;
        if (NeedsRestore()) {
            Reopen();
            // Opening again forgets the pause; the movie was playing, paused, when it went.
            m_Playing = m_Paused = m_Open;
        }
        m_PauseTime = at;
        Resume();
    }
    return 0;
}
