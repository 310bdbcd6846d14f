// Movie pictures at 800x600: decoding one MPEG-4 picture and converting it into a DirectDraw
// surface of 32, 24 and 16 bits (the opening movie's road: multimedia-stream sample updates), and
// the texture renderer's conversion of a 24-bit frame into a 32 or 16-bit surface, beside SDL2's
// SDL_ConvertPixels doing the same conversion. The time is per picture; ratio_vs_sdl is SDL's time
// over ours (above 1 ours is faster).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "graphics/surface/memory_surface.h"
#include "media/texture_movie.h"
#include "platform/com/com.h"
#include "platform/ddraw/ddraw.h"
#include "platform/dshow/amstream.h"
#include "platform/dshow/movie_writer.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/time.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kFrames = 48, kRate = 30;

std::atomic<DWORD> g_Milliseconds{1000};
DWORD BenchClock() { return g_Milliseconds.load(); }

// A movie with moving shapes over a textured, drifting gradient, as game movies look.
const std::string& MoviePath()
{
    static const std::string path = [] {
        const std::string folder = std::filesystem::temp_directory_path() / ("zt-movie-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/bench.avi";
        platform::MovieWriterSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.framesPerSecond = kRate;
        settings.quantizer = 3;
        settings.keyInterval = 12;
        platform::CMovieWriter writer;
        std::vector<DWORD> pixels(static_cast<std::size_t>(kWidth) * kHeight);
        std::mt19937 random(7);
        std::vector<int> grain(static_cast<std::size_t>(kWidth) * kHeight);
        for (int& g : grain) g = static_cast<int>(random() % 24);
        if (!writer.Open(file, settings)) std::abort();
        for (int n = 0; n < kFrames; ++n) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const int g = grain[static_cast<std::size_t>(y) * kWidth + x];
                    int r = (x + n * 6) % 256, gr = (y + n * 3) % 256, b = 128 + g;
                    const double dx = x - (200 + n * 8), dy = y - 300;
                    if (dx * dx + dy * dy < 120 * 120) r = 240, gr = 200 - g, b = 40;
                    if (std::abs(x - 600) < 80 && std::abs(y - (100 + n * 7)) < 60) r = 30 + g, gr = 60, b = 220;
                    pixels[static_cast<std::size_t>(y) * kWidth + x] =
                        static_cast<DWORD>(std::min(r, 255) << 16 | std::min(gr, 255) << 8 | std::min(b, 255));
                }
            }
            writer.WriteFrame(pixels.data(), kWidth);
        }
        if (!writer.Close()) std::abort();
        static const std::string* removed = new std::string(folder);  // outlives the exit handler
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*removed, ignored);
        });
        return file;
    }();
    return path;
}

std::wstring WideName(const std::string& hostPath)
{
    std::string internal;
    platform::FromHostPath(hostPath, internal);
    std::wstring wide(internal.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, internal.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return wide;
}

DDPIXELFORMAT FormatOf(int bpp)
{
    switch (bpp) {
    case 16: return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0};
    case 24: return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0};
    default: return DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    }
}

// Each iteration moves the clock one picture on and updates the sample: one picture decoded and
// converted into the surface on the calling thread.
void BM_DecodeIntoSurface(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    CoInitialize(nullptr);
    platform::RegisterDirectShow();
    platform::SetTestClock(&BenchClock);
    IDirectDraw7* dd = nullptr;
    CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7, reinterpret_cast<void**>(&dd));
    dd->Initialize(nullptr);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = kWidth;
    desc.dwHeight = kHeight;
    desc.ddpfPixelFormat = FormatOf(bpp);
    IDirectDrawSurface7* surface = nullptr;
    dd->CreateSurface(&desc, &surface, nullptr);
    IAMMultiMediaStream* stream = nullptr;
    CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                     reinterpret_cast<void**>(&stream));
    stream->Initialize(STREAMTYPE_READ, 0, nullptr);
    IMediaStream* video = nullptr;
    stream->AddMediaStream(dd, &MSPID_PrimaryVideo, 0, &video);
    if (FAILED(stream->OpenFile(WideName(MoviePath()).c_str(), 0))) {
        state.SkipWithError("the movie does not open");
        return;
    }
    IDirectDrawMediaStream* ddStream = nullptr;
    video->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&ddStream));
    IDirectDrawStreamSample* sample = nullptr;
    ddStream->CreateSample(surface, nullptr, 0, &sample);
    stream->SetState(STREAMSTATE_RUN);
    int picture = 0;
    sample->Update(0, nullptr, nullptr, 0);
    for (auto _ : state) {
        if (++picture == kFrames) {
            state.PauseTiming();
            stream->Seek(0);
            sample->Update(0, nullptr, nullptr, 0);
            picture = 1;
            state.ResumeTiming();
        }
        // Picture n starts at n / 30 s; the clock moves in whole milliseconds onto it.
        g_Milliseconds = 1000 + static_cast<DWORD>((picture * 1000 + kRate - 1) / kRate);
        benchmark::DoNotOptimize(sample->Update(0, nullptr, nullptr, 0));
    }
    sample->Release();
    ddStream->Release();
    video->Release();
    stream->Release();
    surface->Release();
    dd->Release();
    platform::SetTestClock(nullptr);
    CoUninitialize();
}
BENCHMARK(BM_DecodeIntoSurface)->Arg(32)->Arg(24)->Arg(16)->ArgName("bpp")->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame sample for the renderer.
class CFrameSample final : public platform::CComObject<IMediaSample> {
public:
    explicit CFrameSample(std::vector<BYTE> bytes) : m_Bytes(std::move(bytes)) {}
    HRESULT GetPointer(BYTE** buffer) override
    {
        *buffer = m_Bytes.data();
        return S_OK;
    }
    LONG GetSize() override { return static_cast<LONG>(m_Bytes.size()); }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override
    {
        *start = *end = 0;
        return S_OK;
    }
    LONG GetActualDataLength() override { return static_cast<LONG>(m_Bytes.size()); }

private:
    std::vector<BYTE> m_Bytes;
};

// The texture renderer's conversion of its 24-bit frame into the screen image; SDL converts the
// same bytes (flipped rows aside, which cost it nothing) for the ratio (above 1 ours is faster).
void BM_TextureCopy(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    HRESULT hr = S_OK;
    auto* renderer = new CTextureRenderer(nullptr, &hr);
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = MEDIASUBTYPE_RGB24;
    type.formattype = FORMAT_VideoInfo;
    VIDEOINFOHEADER header{};
    header.bmiHeader.biWidth = kWidth;
    header.bmiHeader.biHeight = kHeight;
    type.SetFormat(reinterpret_cast<const BYTE*>(&header), sizeof header);
    renderer->SetMediaType(&type);
    std::vector<BYTE> frame(static_cast<std::size_t>(renderer->GetPitch()) * kHeight);
    std::mt19937 random(3);
    for (BYTE& b : frame) b = static_cast<BYTE>(random());
    for (int i = 0; i < 2; ++i) {
        auto* sample = new CFrameSample(frame);
        renderer->DoRenderSample(sample);
        sample->Release();
    }
    CMemorySurface surface;
    surface.Create(kWidth, kHeight, bpp, false);
    for (auto _ : state) renderer->CopyToSurface(&surface);

    // SDL's time for the same conversion, in the same run and timed alike; above 1 ours is faster.
    const Uint32 target = bpp == 32 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB565;
    const double sdl = bench::SecondsPerCall([&] {
        SDL_ConvertPixels(kWidth, kHeight, SDL_PIXELFORMAT_BGR24, frame.data(), renderer->GetPitch(), target, surface.GetBits(),
                          surface.GetPitch());
    });
    const double ours = bench::SecondsPerCall([&] { renderer->CopyToSurface(&surface); });
    state.counters["ratio_vs_sdl"] = sdl / ours;
    renderer->Release();
}
BENCHMARK(BM_TextureCopy)->Arg(32)->Arg(16)->ArgName("bpp")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
