// The pixel blitters at 800x600 in 15, 16, 24 and 32 bits, each beside pixman's and SDL2's
// comparable operation and memcpy of the same bytes, measured in the same program and run and timed
// the same way (bench_compare.h). Counters: MPix/s (ours), ratio_vs_pixman, ratio_vs_sdl,
// ratio_vs_memcpy and ratio_vs_best_peer (ours / theirs: above 1 ours is faster); where a library has
// no comparable operation its counter is left out.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "graphics/blit/blend_blit.h"
#include "graphics/blit/effect_blit.h"
#include "graphics/blit/stretch_blit.h"
#include "graphics/surface/surface.h"
#include "graphics/surface/tables/blend_tables.h"

namespace {

// The destination size in every benchmark. Both sides divide by 8, which BM_Mosaic needs for its
// block corners, and by 2 for the half-size source of BM_Stretch.
constexpr int kW = 800, kH = 600;

// A memory surface for the measurements.
class CBenchSurface : public ISurface {
public:
    // A virtual call in a constructor runs this class's own Create, so the buffers are ready as
    // soon as the object exists.
    CBenchSurface(int w, int h, int bpp) { Create(w, h, bpp, false); }
    bool Create(int w, int h, int bpp, bool) override
    {
        // Rows are rounded up to 4 bytes, as pixman requires of a stride: 101 pixels of 3 bytes
        // take 303 and get 304. The widths used here, 800, 400 and 100, need no padding.
        m_W = w, m_H = h, m_Bpp = bpp, m_Pitch = (w * BytesPerPixel(bpp) + 3) & ~3;
        m_Pixels.assign(static_cast<size_t>(m_Pitch) * h, 0);
        // The alpha plane holds one byte per pixel without padding, so its pitch is the width. It
        // starts opaque at 255.
        m_Alpha.assign(static_cast<size_t>(w) * h, 255);
        return true;
    }
    bool Load(const char*, int, bool) override { return false; }
    bool SaveBmp(const char*) override { return false; }
    void Release() override {}
    void SetColorKeyEnabled(bool) override {}
    void SetAlphaEnabled(bool e) override { m_AlphaOn = e; }
    bool IsColorKeyEnabled() override { return false; }
    bool IsAlphaEnabled() override { return m_AlphaOn; }
    void SetColorKey(COLORREF) override {}
    DWORD GetColorKey() override { return 0; }
    bool IsCreated() override { return true; }
    bool HasAlphaPlane() override { return true; }
    // Worked out on each call from the depth and the alpha switch, so SetAlphaEnabled has to come
    // before the draw it is meant to affect.
    BlitKind GetBlitKind() override { return CalcBlitKind(kBlitBaseMemory, true, m_Bpp, m_AlphaOn, true, false); }
    SIZE GetSize() override { return SIZE{m_W, m_H}; }
    void GetDimensions(int* w, int* h) override { *w = m_W, *h = m_H; }
    int GetBpp() override { return m_Bpp; }
    HBITMAP GetBitmap() override { return nullptr; }
    HDC GetDC() override { return nullptr; }
    void ReleaseDC() override {}
    // The pixels are ordinary memory owned by a vector and stay addressable, so locking has
    // nothing to do.
    bool Lock() override { return true; }
    void Unlock() override {}
    BYTE* GetBits() override { return m_Pixels.data(); }
    int GetPitch() override { return m_Pitch; }
    BYTE* GetAlphaBits() override { return m_Alpha.data(); }
    int GetAlphaPitch() override { return m_W; }
    void FillAll(COLORREF) override {}
    void Fill(COLORREF, int, int, int, int) override {}
    void FillAlpha(int) override {}
    void FillAlphaRect(int, int, int, int, int) override {}
    void CopyAlpha(ISurface*, int, int, int, int, int, int, int, int) override {}
    bool Restore() override { return true; }
    void SetAutoRestore(bool) override {}
    bool IsAutoRestore() override { return false; }
    void SetOwner(HWND) override {}
    HWND GetOwner() override { return nullptr; }

    std::vector<BYTE> m_Pixels, m_Alpha;
    int m_W = 0, m_H = 0, m_Bpp = 0, m_Pitch = 0;
    bool m_AlphaOn = false;
};

void Randomize(CBenchSurface& s, std::mt19937& rng)
{
    // Keeps the low byte of each random number. Each benchmark seeds its generator with a
    // constant, so the pictures are the same from run to run.
    for (auto& b : s.m_Pixels) b = static_cast<BYTE>(rng());
}

pixman_format_code_t PixmanFormat(int bpp, bool alpha)
{
    // The alpha flag matters only at 32 bits; the other three formats have no alpha bits.
    switch (bpp) {
    case 15: return PIXMAN_x1r5g5b5;
    case 16: return PIXMAN_r5g6b5;
    case 24: return PIXMAN_r8g8b8;
    default: return alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
    }
}
pixman_image_t* PixmanOf(CBenchSurface& s, bool alpha = false)
{
    // Wraps the surface's memory without copying it. The surface must outlive the image and its
    // pixel vector must not be reallocated meanwhile; releasing the image leaves the pixels alone.
    return pixman_image_create_bits(PixmanFormat(s.m_Bpp, alpha), s.m_W, s.m_H, reinterpret_cast<uint32_t*>(s.GetBits()),
                                    s.m_Pitch);
}
SDL_Surface* SdlOf(CBenchSurface& s, bool alpha = false)
{
    // 24-bit pictures keep blue first in memory, as SDL's BGR24 does.
    const Uint32 format = s.m_Bpp == 15   ? SDL_PIXELFORMAT_RGB555
                          : s.m_Bpp == 16 ? SDL_PIXELFORMAT_RGB565
                          : s.m_Bpp == 24 ? SDL_PIXELFORMAT_BGR24
                          : alpha         ? SDL_PIXELFORMAT_ARGB8888
                                          : SDL_PIXELFORMAT_RGB888;
    // Shares the pixels as PixmanOf does, so both libraries and our blitter work on the same
    // buffers; SDL_FreeSurface does not free them.
    return SDL_CreateRGBSurfaceWithFormatFrom(s.GetBits(), s.m_W, s.m_H, s.m_Bpp, s.m_Pitch, format);
}

// Rates count destination pixels, 480,000 a call, even where the source is smaller.
constexpr double kPixels = double(kW) * kH;
using bench::Rate;

// Copies the bytes of one full picture but reports pixels, so the figure compares directly with
// the blitters at that depth.
double MemcpyRate(int bpp) { return bench::MemcpyRate(static_cast<size_t>(kW) * kH * BytesPerPixel(bpp), kPixels); }

const RECT kFull{0, 0, kW, kH};
const POINT kOrigin{0, 0};

// The order is part of the benchmark's arguments: BM_AlphaPlane casts its second argument, 0, 1 or
// 2, to this type.
enum class AlphaKind { kZero, kOpaque, kRandom };

void FillAlphaPlane(CBenchSurface& s, AlphaKind kind, std::mt19937& rng)
{
    for (auto& a : s.m_Alpha) a = kind == AlphaKind::kZero ? 0 : kind == AlphaKind::kOpaque ? 255 : static_cast<BYTE>(rng());
}

void BM_Copy(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    std::mt19937 rng(1);
    CBenchSurface d(kW, kH, bpp), s(kW, kH, bpp);
    Randomize(s, rng);
    pixman_image_t *pd = PixmanOf(d), *ps = PixmanOf(s);
    SDL_Surface *sd = SdlOf(d), *ss = SdlOf(s);
    // With blending off SDL copies the pixels, matching pixman's SRC operator and our draw at
    // opacity 255.
    SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_NONE);
    double pixman = 0, sdl = 0;
    pixman = Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    // SDL prepares its blit routine on the first blit between two surfaces; the warm-up call
    // inside Rate absorbs that cost.
    sdl = Rate([&] { SDL_BlitSurface(ss, nullptr, sd, nullptr); }, kPixels);
    bench::Report(state, kPixels, [&] { BlendBlt(&d, &s, &kOrigin, &kFull, &kFull, 255, 0); }, {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}});
    // The library images go first; the surfaces whose memory they wrap are destroyed at the end of
    // the function.
    pixman_image_unref(pd), pixman_image_unref(ps), SDL_FreeSurface(sd), SDL_FreeSurface(ss);
}

void BM_Blend128(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    std::mt19937 rng(2);
    CBenchSurface d(kW, kH, bpp), s(kW, kH, bpp);
    // Blending also reads the destination, so both pictures get random content, where BM_Copy
    // fills only the source.
    Randomize(s, rng), Randomize(d, rng);
    pixman_image_t *pd = PixmanOf(d), *ps = PixmanOf(s);
    // Pixman colours have 16 bits a channel. Multiplying by 257 repeats the byte: 128 becomes
    // 32896, or 0x8080, the same fraction of full scale as 128/255.
    const pixman_color_t half{0, 0, 0, 128 * 257};
    // A solid image has no edges, so this one mask covers the whole destination and only its alpha
    // counts.
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    SDL_Surface *sd = SdlOf(d), *ss = SdlOf(s);
    SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_BLEND);
    // Together with the blend mode this weights the source by 128/255, about 0.502, as the pixman
    // mask does.
    SDL_SetSurfaceAlphaMod(ss, 128);
    double pixman = 0, sdl = 0;
    pixman = Rate([&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    sdl = Rate([&] { SDL_BlitSurface(ss, nullptr, sd, nullptr); }, kPixels);
    bench::Report(state, kPixels, [&] { BlendBlt(&d, &s, &kOrigin, &kFull, &kFull, 128, 0); }, {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}});
    pixman_image_unref(pd), pixman_image_unref(ps), pixman_image_unref(mask), SDL_FreeSurface(sd), SDL_FreeSurface(ss);
}

void BM_AlphaPlane(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    const auto kind = static_cast<AlphaKind>(state.range(1));
    std::mt19937 rng(3);
    CBenchSurface d(kW, kH, bpp), s(kW, kH, bpp);
    Randomize(s, rng), Randomize(d, rng);
    FillAlphaPlane(s, kind, rng);
    // The switch is off by default; without it GetBlitKind would be computed as for a surface
    // without alpha.
    s.SetAlphaEnabled(true);
    pixman_image_t *pd = PixmanOf(d), *ps = PixmanOf(s);
    // Pixman gets the plane as a separate mask over the same memory our blitter reads. The stride
    // is the width, 800, a multiple of 4 as required.
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(s.m_Alpha.data()), kW);
    double pixman = 0, sdl = 0;
    pixman = Rate([&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    // At the other depths sdl stays 0, and Report leaves out a peer whose rate is 0.
    if (bpp == 32) {
        // SDL keeps per-pixel alpha in the pixel: an ARGB copy of the source with the plane in it.
        static CBenchSurface argb(kW, kH, 32);
        // The static surface is kept between runs, so its colours are copied anew each time,
        // before SdlOf takes the pixel pointer below.
        argb.m_Pixels = s.m_Pixels;
        // Alpha is the fourth byte of a little-endian ARGB pixel: for pixel 10 the plane's byte 10
        // goes to byte 43.
        for (int i = 0; i < kW * kH; ++i) argb.m_Pixels[4 * i + 3] = s.m_Alpha[i];
        SDL_Surface *sd = SdlOf(d), *ss = SdlOf(argb, true);
        SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_BLEND);
        sdl = Rate([&] { SDL_BlitSurface(ss, nullptr, sd, nullptr); }, kPixels);
        SDL_FreeSurface(sd), SDL_FreeSurface(ss);
    }
    bench::Report(state, kPixels, [&] { BlendBlt(&d, &s, &kOrigin, &kFull, &kFull, 255, 0); }, {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}});
    pixman_image_unref(pd), pixman_image_unref(ps), pixman_image_unref(mask);
}

void BM_AlphaToAlpha(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    std::mt19937 rng(4);
    CBenchSurface d(kW, kH, bpp), s(kW, kH, bpp);
    Randomize(s, rng), Randomize(d, rng);
    FillAlphaPlane(s, AlphaKind::kRandom, rng);
    FillAlphaPlane(d, AlphaKind::kRandom, rng);
    s.SetAlphaEnabled(true), d.SetAlphaEnabled(true);
    // Every draw moves the destination alpha towards opaque, so each call, ours and theirs, starts
    // from the same destination again; the restoring itself is timed apart and taken off.
    const std::vector<BYTE> firstPixels = d.m_Pixels, firstAlpha = d.m_Alpha;
    // Copies into the existing buffers instead of assigning new vectors, so the pointers held by
    // the pixman and SDL images stay valid.
    const auto reset = [&] {
        std::memcpy(d.m_Pixels.data(), firstPixels.data(), firstPixels.size());
        std::memcpy(d.m_Alpha.data(), firstAlpha.data(), firstAlpha.size());
    };
    // The flag selects the format with alpha at 32 bits, where the fourth byte of each pixel,
    // filled by Randomize, then counts as alpha. At other depths it changes nothing.
    pixman_image_t *pd = PixmanOf(d, true), *ps = PixmanOf(s, true);
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(s.m_Alpha.data()), kW);
    // If restoring and drawing take 1.5 ms and restoring alone 0.5 ms, the draw counts as 1 ms,
    // which is 480 MPix/s.
    const double pixman = bench::RateAfterReset(
        [&] { pixman_image_composite32(PIXMAN_OP_OVER, ps, mask, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, reset, kPixels);
    double sdl = 0;
    if (bpp == 32) {
        SDL_Surface *sd = SdlOf(d, true), *ss = SdlOf(s, true);
        SDL_SetSurfaceBlendMode(ss, SDL_BLENDMODE_BLEND);
        sdl = bench::RateAfterReset([&] { SDL_BlitSurface(ss, nullptr, sd, nullptr); }, reset, kPixels);
        SDL_FreeSurface(sd), SDL_FreeSurface(ss);
    }
    // Passing reset makes Report restore the destination before each draw. The framework's own
    // time includes that work, while the MPix/s counter has it taken off.
    bench::Report(state, kPixels, [&] { BlendBlt(&d, &s, &kOrigin, &kFull, &kFull, 255, 0); },
                  {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}}, reset);
    pixman_image_unref(pd), pixman_image_unref(ps), pixman_image_unref(mask);
}

void SetScale(pixman_image_t* image, double sx, double sy, pixman_filter_t filter)
{
    pixman_transform_t tr;
    // Pixman transforms lead from destination to source, so an enlargement takes a factor below 1:
    // at 0.5 the centre of destination pixel 799, 799.5, falls at 399.75 in a source 400 wide.
    pixman_transform_init_scale(&tr, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
    // Pixman keeps its own copy of the transform, so the local variable may go out of scope.
    pixman_image_set_transform(image, &tr);
    pixman_image_set_filter(image, filter, nullptr, 0);
}

void BM_Stretch(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    const bool smooth = state.range(1) != 0;
    std::mt19937 rng(5);
    // The source is 400x300, so every draw doubles both sides.
    CBenchSurface d(kW, kH, bpp), s(kW / 2, kH / 2, bpp);
    Randomize(s, rng);
    pixman_image_t *pd = PixmanOf(d), *ps = PixmanOf(s);
    SetScale(ps, 0.5, 0.5, smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST);
    SDL_Surface *sd = SdlOf(d), *ss = SdlOf(s);
    double pixman = 0, sdl = 0;
    pixman = Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    // SDL's linear stretch handles only 32-bit surfaces, so the smooth case has no SDL figure at
    // lower depths. The nearest one runs at all four.
    if (!smooth || bpp == 32) {
        SDL_Rect dr{0, 0, kW, kH};
        sdl = Rate([&] { smooth ? SDL_SoftStretchLinear(ss, nullptr, sd, &dr) : SDL_SoftStretch(ss, nullptr, sd, &dr); },
                     kPixels);
    }
    const RECT sr{0, 0, kW / 2, kH / 2};
    // Picks our smooth or plain routine to match the filter given to the libraries; both take the
    // same arguments.
    bench::Report(state, kPixels, [&] { (smooth ? SmoothStretchBlit : StretchBlit)(&d, &s, &kFull, &sr, &kFull, 255, 0); }, {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}});
    pixman_image_unref(pd), pixman_image_unref(ps), SDL_FreeSurface(sd), SDL_FreeSurface(ss);
}

void BM_Rotate(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    std::mt19937 rng(6);
    CBenchSurface d(kW, kH, bpp), s(kW, kH, bpp);
    Randomize(s, rng);
    const int progress = 60;  // about 21 degrees
    pixman_image_t *pd = PixmanOf(d), *ps = PixmanOf(s);
    // Computes the angle for pixman with 512 steps to the circle and the lowest bit of progress
    // dropped: 60 gives 30 * 2 * pi / 512, about 0.368 radians, and 61 would give the same.
    const double angle = (progress >> 1) * 2 * M_PI / 512;
    pixman_f_transform_t ft;
    // The order makes the picture turn about its middle: the centre moves to the origin, the
    // rotation is applied, then the centre moves back. The point (400, 300) thus maps to itself.
    pixman_f_transform_init_translate(&ft, -kW / 2.0, -kH / 2.0);
    pixman_f_transform_rotate(&ft, nullptr, std::cos(angle), std::sin(angle));
    pixman_f_transform_translate(&ft, nullptr, kW / 2.0, kH / 2.0);
    pixman_transform_t tr;
    // The matrix is built in floating point, but images take 16.16 fixed point, so it is converted
    // before use.
    pixman_transform_from_pixman_f_transform(&tr, &ft);
    pixman_image_set_transform(ps, &tr);
    pixman_image_set_filter(ps, PIXMAN_FILTER_NEAREST, nullptr, 0);
    double pixman = 0, sdl = 0;
    // Destination corners that map outside the source read as zero, and SRC still writes them, so
    // the whole frame is drawn. No SDL call is timed here, so its rate stays 0.
    pixman = Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    bench::Report(state, kPixels, [&] { EffectBlit(Rotate, &d, &s, &kOrigin, &kFull, &kFull, 255, progress); }, {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}});
    pixman_image_unref(pd), pixman_image_unref(ps);
}

// A mosaic of 8-pixel blocks is what a nearest-neighbour enlargement of the picture's 100x75
// block corners gives: the libraries draw that.
void BM_Mosaic(benchmark::State& state)
{
    const int bpp = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    // The corners picture has its own random content and is not sampled from s; only the speed is
    // compared, not the pixels.
    CBenchSurface d(kW, kH, bpp), s(kW, kH, bpp), corners(kW / 8, kH / 8, bpp);
    Randomize(s, rng), Randomize(corners, rng);
    pixman_image_t *pd = PixmanOf(d), *pc = PixmanOf(corners);
    // One source pixel covers 8 destination pixels each way: destination columns 8 to 15 all read
    // source column 1.
    SetScale(pc, 0.125, 0.125, PIXMAN_FILTER_NEAREST);
    SDL_Surface *sd = SdlOf(d), *sc = SdlOf(corners);
    double pixman = 0, sdl = 0;
    pixman = Rate([&] { pixman_image_composite32(PIXMAN_OP_SRC, pc, nullptr, pd, 0, 0, 0, 0, 0, 0, kW, kH); }, kPixels);
    SDL_Rect dr{0, 0, kW, kH};
    sdl = Rate([&] { SDL_SoftStretch(sc, nullptr, sd, &dr); }, kPixels);
    bench::Report(state, kPixels, [&] { EffectBlit(Mosaic, &d, &s, &kOrigin, &kFull, &kFull, 255, 8); }, {{"pixman", pixman}, {"sdl", sdl}, {"memcpy", MemcpyRate(bpp)}});
    pixman_image_unref(pd), pixman_image_unref(pc), SDL_FreeSurface(sd), SDL_FreeSurface(sc);
}

void Depths(benchmark::internal::Benchmark* b)
{
    b->ArgName("bpp");
    // Registers one run per depth; the benchmark reads the value back as state.range(0).
    for (int bpp : {15, 16, 24, 32}) b->Arg(bpp);
}

BENCHMARK(BM_Copy)->Apply(Depths);
BENCHMARK(BM_Blend128)->Apply(Depths);
// Every depth is paired with every alpha kind, 4 * 3 = 12 runs. The second list must stay in step
// with AlphaKind.
BENCHMARK(BM_AlphaPlane)->ArgNames({"bpp", "alpha0_255_rand"})->ArgsProduct({{15, 16, 24, 32}, {0, 1, 2}});
BENCHMARK(BM_AlphaToAlpha)->Apply(Depths);
// Gives 4 * 2 = 8 runs; the second argument, 0 or 1, chooses nearest or bilinear.
BENCHMARK(BM_Stretch)->ArgNames({"bpp", "bilinear"})->ArgsProduct({{15, 16, 24, 32}, {0, 1}});
BENCHMARK(BM_Rotate)->Apply(Depths);
BENCHMARK(BM_Mosaic)->Apply(Depths);

}  // namespace

int main(int argc, char** argv)
{
    // Done once before any benchmark starts, so building the tables is not part of a measured
    // time.
    BuildBlendTables();
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the program with 1 before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
