// Story movies: a filter graph whose video ends in the system's own renderer, which keeps the
// latest pictures as 24-bit RGB so that the movie layer can convert one into an ordinary surface
// of the screen's format each frame. CMovieComManager makes sure COM is initialised for the
// windows that play such movies.
#pragma once

#include <memory>
#include <vector>

#include "platform/dshow/dshow.h"
#include "platform/types.h"
#include "runtime/lock.h"

class ISurface;

// The renderer filter: two frame buffers of bottom-up blue-green-red rows, written in turn.
class CTextureRenderer : public CBaseVideoRenderer {
public:
    // *result is the base's construction result.
    CTextureRenderer(IUnknown* outer, HRESULT* result);

    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT DoRenderSample(IMediaSample* sample) override;

    // Converts the picture delivered before the latest one into the surface (15, 16, 24 or 32
    // bits): frame row r goes to surface row height - 1 - r from column 0; what falls outside the
    // surface is cut off, and the rest of the surface keeps what it held. Nothing before two
    // pictures have been delivered.
    void CopyToSurface(ISurface* surface);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetPitch() const { return m_Pitch; }

protected:
    ~CTextureRenderer() override;

private:
    void _FreeBuffers();

    int m_Width = 0;
    int m_Height = 0;
    int m_Pitch = 0;
    BYTE* m_Buffers[2] = {nullptr, nullptr};
    int m_Strides[2] = {0, 0};  // the pitch once the buffer holds a picture, else 0
    int m_Index = 0;
    CCriticalSection m_Lock;
};

class CTextureMovie {
public:
    CTextureMovie();
    virtual ~CTextureMovie();

    bool Open(const char* fileName);
    void Close();
    bool IsOpen();
    bool Run();
    bool Pause();
    bool Stop();
    bool IsRunning();
    bool IsPaused();
    bool IsStopped();
    bool SetPosition(double seconds);
    double GetPosition();
    double GetDuration();
    bool SetStopTime(double seconds);
    double GetStopTime();
    bool CopyToSurface(ISurface* surface);

    CTextureMovie(const CTextureMovie&) = delete;
    CTextureMovie& operator=(const CTextureMovie&) = delete;

private:
    bool _BuildGraph(const char* fileName);
    OAFilterState _GetState(OAFilterState closed);

    IGraphBuilder* m_Graph = nullptr;
    IMediaControl* m_Control = nullptr;
    IMediaPosition* m_Position = nullptr;
    IMediaEvent* m_Event = nullptr;
    CTextureRenderer* m_Renderer = nullptr;  // the object behind m_RendererFilter
    IBaseFilter* m_RendererFilter = nullptr;
    IPin* m_RendererPin = nullptr;
    IBaseFilter* m_Source = nullptr;
    IPin* m_SourcePin = nullptr;
};

// The windows whose threads play texture movies; the first one ever initialises COM for good.
class CMovieComManager {
public:
    struct Entry {
        HWND window;
    };

    static void Add(HWND window);
    static Entry* Find(HWND window);
    static void Remove(HWND window);

    CMovieComManager() = default;
    virtual ~CMovieComManager() = default;

private:
    static CMovieComManager* GetInstance();

    std::vector<std::unique_ptr<Entry>> m_Entries;
    bool m_ComStarted = false;
    CCriticalSection m_Lock;
};
