// The opening movie's player: a multimedia stream that decodes the movie into a DirectDraw surface
// of the application window's device, with its sound on the default renderer. The caller advances
// it once a frame with Update and blits the frame surface itself, or lets it draw into a device
// context or a surface that has one. It pauses while the window is inactive.
#pragma once

#include <string>

#include "platform/ddraw/ddraw.h"
#include "platform/dshow/amstream.h"
#include "platform/types.h"
#include "runtime/app_interfaces.h"

class CDirectDraw;
class ISurface;

class CDirectShowMovie : public IMessageListener {
public:
    CDirectShowMovie();

    virtual bool Open(const char* fileName);
    virtual void Close();
    virtual bool Play();
    virtual bool Stop();
    virtual bool Pause();
    virtual bool Resume();
    virtual bool IsPlaying();
    virtual bool IsPaused();
    virtual bool NeedsRestore();
    virtual void Reopen();
    virtual bool IsOpen();
    virtual SIZE GetSize();
    virtual void GetSize(int* width, int* height);
    virtual void Draw(HDC dc, int left, int top, int right, int bottom);
    virtual void OnDraw(ISurface* surface);
    virtual void DrawAtFrameRect(HDC dc);
    ~CDirectShowMovie() override;
    virtual bool Update();
    virtual IDirectDrawSurface4* GetSurface();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    CDirectShowMovie(const CDirectShowMovie&) = delete;
    CDirectShowMovie& operator=(const CDirectShowMovie&) = delete;

private:
    bool _Open(const char* fileName);
    static int _ReadDesktopBpp();

    bool m_ComStarted;
    HWND m_hWnd = nullptr;
    CDirectDraw* m_DirectDraw = nullptr;
    bool m_OwnsDevice = false;
    bool m_Open = false;
    bool m_Playing = false;
    bool m_Paused = false;
    bool m_Listening = false;
    RECT m_FrameRect{0, 0, 0, 0};
    STREAM_TIME m_PauseTime = 0;
    std::string m_FileName;
    int m_DesktopBpp;
    IAMMultiMediaStream* m_AMStream = nullptr;
    IMultiMediaStream* m_MMStream = nullptr;
    IMediaStream* m_VideoStream = nullptr;
    IDirectDrawMediaStream* m_DDStream = nullptr;
    IDirectDrawStreamSample* m_Sample = nullptr;
    IDirectDrawSurface* m_Surface = nullptr;
    IDirectDrawSurface4* m_Surface4 = nullptr;
};
