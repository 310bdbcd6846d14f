// The multimedia stream: the opening movie's road into a DirectDraw surface of the desktop's format.
#include <gtest/gtest.h>

#include "platform/ddraw/ddraw.h"
#include "platform/dshow/amstream.h"
#include "platform/gdi/gdi.h"
#include "tests/platform/dshow/graph_harness.h"

namespace {

using namespace movie_fixtures;

// Red keeps its top 5 bits in bits 11 to 15, green its top 6 in bits 5 to 10, blue its top 5 in
// bits 0 to 4. The low bits are cut, not rounded: 0x002414 gives 0x0120 for green and 2 for blue,
// so 0x0122.
WORD To565(DWORD c) { return static_cast<WORD>(((c >> 16) & 0xF8) << 8 | ((c >> 8) & 0xFC) << 3 | (c & 0xFF) >> 3); }
// Green keeps 5 bits here and bit 15 stays clear, so white becomes 0x7FFF and 0x002414 becomes
// 0x0082.
WORD To555(DWORD c) { return static_cast<WORD>(((c >> 16) & 0xF8) << 7 | ((c >> 8) & 0xF8) << 2 | (c & 0xFF) >> 3); }

// The stream opened as the opening movie opens it, on a DirectDraw object of its own.
class StreamTest : public GraphTest {
protected:
    // The stream's objects are released first, because GraphTest::TearDown ends with
    // CoUninitialize. The depth is put back so that a value set by one SampleDepth case does not
    // carry over to the next test.
    void TearDown() override
    {
        CloseStream();
        platform::test::SetDesktopBpp(0);
        GraphTest::TearDown();
    }

    // Answers the first failure and leaves whatever was acquired until then in the members, for
    // CloseStream to release. It does not close an earlier stream itself: a second call without
    // CloseStream would overwrite the pointers and leak their references. The file must be opened
    // before CreateSample, which otherwise answers MS_E_NOTINIT.
    HRESULT OpenStream(const std::string& hostPath)
    {
        HRESULT hr = CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_INPROC_SERVER, IID_IDirectDraw7,
                                      reinterpret_cast<void**>(&directDraw));
        if (FAILED(hr) || FAILED(hr = directDraw->Initialize(nullptr))) return hr;
        if (FAILED(hr = CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IAMMultiMediaStream, reinterpret_cast<void**>(&amStream))))
            return hr;
        if (FAILED(hr = amStream->Initialize(STREAMTYPE_READ, 0, nullptr))) return hr;
        if (FAILED(hr = amStream->AddMediaStream(directDraw, &MSPID_PrimaryVideo, 0, nullptr))) return hr;
        // With no object of its own, the audio stream needs AMMSF_ADDDEFAULTRENDERER; the same
        // call with flags of 0 is refused with E_NOTIMPL.
        if (FAILED(hr = amStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, AMMSF_ADDDEFAULTRENDERER, nullptr)))
            return hr;
        if (FAILED(hr = amStream->OpenFile(WideName(hostPath).c_str(), 0))) return hr;
        if (FAILED(hr = amStream->QueryInterface(IID_IMultiMediaStream, reinterpret_cast<void**>(&stream)))) return hr;
        if (FAILED(hr = stream->GetMediaStream(MSPID_PrimaryVideo, &video))) return hr;
        if (FAILED(hr = video->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&ddStream)))) return hr;
        // Null surface and rectangle make the sample create its own surface, the size of the
        // picture; GetSurface then hands out both.
        if (FAILED(hr = ddStream->CreateSample(nullptr, nullptr, 0, &sample))) return hr;
        if (FAILED(hr = sample->GetSurface(&surface, &rect))) return hr;
        // The later interface is needed because its GetSurfaceDesc and Lock take the
        // DDSURFACEDESC2 that Describe and Raw pass.
        return surface->QueryInterface(IID_IDirectDrawSurface4, reinterpret_cast<void**>(&surface4));
    }

    // Releases in the reverse order of OpenStream. Null pointers are skipped and released ones set
    // to null, so it works after an open that failed halfway, and TearDown may call it again after
    // a test has.
    void CloseStream()
    {
        for (IUnknown** p :
             {reinterpret_cast<IUnknown**>(&surface4), reinterpret_cast<IUnknown**>(&surface),
              reinterpret_cast<IUnknown**>(&sample), reinterpret_cast<IUnknown**>(&ddStream),
              reinterpret_cast<IUnknown**>(&video), reinterpret_cast<IUnknown**>(&stream),
              reinterpret_cast<IUnknown**>(&amStream), reinterpret_cast<IUnknown**>(&directDraw)}) {
            if (*p != nullptr) (*p)->Release();
            *p = nullptr;
        }
    }

    DDSURFACEDESC2 Describe()
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        EXPECT_EQ(surface4->GetSurfaceDesc(&desc), DD_OK);
        return desc;
    }

    // The surface's pixel at (x, y) as stored.
    DWORD Raw(int x, int y)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        EXPECT_EQ(surface4->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        // Rounds bits up to whole bytes: 16 gives 2, 24 gives 3, 32 gives 4.
        const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount + 7) / 8;
        // Zeroed first because a pixel of 2 or 3 bytes fills only the low bytes of v; the rest
        // would otherwise be stray values in the comparison.
        DWORD v = 0;
        std::memcpy(&v, static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch + x * bytes, static_cast<std::size_t>(bytes));
        surface4->Unlock(nullptr);
        return v;
    }

    STREAM_TIME Time()
    {
        // Starts at -1 so that a call that leaves it unwritten cannot pass for time 0.
        STREAM_TIME t = -1;
        EXPECT_EQ(stream->GetTime(&t), S_OK);
        return t;
    }

    // The picture the sample holds, by its start.
    STREAM_TIME SampleStart()
    {
        STREAM_TIME start = -1, end = -1;
        sample->GetSampleTimes(&start, &end, nullptr);
        return start;
    }

    // Each interface pointer here owns one reference, which CloseStream gives back.
    IDirectDraw7* directDraw = nullptr;
    IAMMultiMediaStream* amStream = nullptr;
    IMultiMediaStream* stream = nullptr;
    IMediaStream* video = nullptr;
    IDirectDrawMediaStream* ddStream = nullptr;
    IDirectDrawStreamSample* sample = nullptr;
    IDirectDrawSurface* surface = nullptr;
    IDirectDrawSurface4* surface4 = nullptr;
    RECT rect{};
};

// The values white and black must have in the surface at this depth, compared after the unused top
// byte of a 32-bit pixel is masked off.
struct DepthCase {
    int bpp;
    DWORD white, black;
};

class SampleDepth : public StreamTest, public testing::WithParamInterface<DepthCase> {};

// The sample's own surface has the desktop's format, and pictures are packed for it.
TEST_P(SampleDepth, PicturesArePackedInTheDesktopsFormat)
{
    const DepthCase c = GetParam();
    // Must come before OpenStream, since the sample's surface takes its format from the desktop
    // when it is created there.
    platform::test::SetDesktopBpp(c.bpp);
    MovieSpec spec;
    // A row of 37 pixels is 111 bytes at 24 bits and 74 at 16, neither a multiple of 4, so mixing
    // up row length and pitch shows wherever rows are padded.
    spec.width = 37;
    spec.height = 21;
    spec.frames = 3;
    ASSERT_EQ(OpenStream(Movie("pattern.avi", spec)), S_OK);
    const DDSURFACEDESC2 desc = Describe();
    EXPECT_EQ(desc.dwWidth, 37u);
    EXPECT_EQ(desc.dwHeight, 21u);
    EXPECT_EQ(rect.right, 37);
    EXPECT_EQ(rect.bottom, 21);
    // A 15-bit desktop still stores each pixel in two bytes, so its surface reports 16.
    EXPECT_EQ(static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount), c.bpp == 15 ? 16 : c.bpp);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    // Mismatches are counted so that a wrong format gives one failure, not one for each pixel. The
    // steps of 4 and 3 reach the last row, 20, and the last column, 36.
    int wrong = 0;
    for (int y = 0; y < 21; y += 4) {
        for (int x = 0; x < 37; x += 3) {
            const DWORD rgb = PatternPixel(0, x, y);
            DWORD want = rgb;
            if (c.bpp == 16) want = To565(rgb);
            if (c.bpp == 15) want = To555(rgb);
            const DWORD mask = c.bpp == 32 ? 0xFFFFFF : 0xFFFFFFFF;
            wrong += (Raw(x, y) & mask) != want;
        }
    }
    EXPECT_EQ(wrong, 0);

    // Pure white and pure black, as the depth packs them (no dithering).
    for (DWORD colour : {0xFFFFFFu, 0x000000u}) {
        CloseStream();
        MovieSpec solid;
        // White is 0x00FFFFFF here, which differs from MovieSpec's 0xFFFFFFFF for "no solid
        // colour", so it does not bring back the pattern.
        solid.solid = colour;
        ASSERT_EQ(OpenStream(Movie(colour ? "white.avi" : "black.avi", solid)), S_OK);
        ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
        ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
        const DWORD mask = c.bpp == 32 ? 0xFFFFFF : 0xFFFFFFFF;
        EXPECT_EQ(Raw(5, 5) & mask, colour ? c.white : c.black) << std::hex << colour;
    }
}

// The suffix, such as Bpp15, becomes part of the test's name and so of its TestFolder, which keeps
// the cases' movies apart.
INSTANTIATE_TEST_SUITE_P(Depths, SampleDepth,
                         testing::Values(DepthCase{15, 0x7FFF, 0}, DepthCase{16, 0xFFFF, 0},
                                         DepthCase{24, 0xFFFFFF, 0}, DepthCase{32, 0xFFFFFF, 0}),
                         [](const auto& info) { return "Bpp" + std::to_string(info.param.bpp); });

// Pictures start at 0, 333333, 666667 and so on, in units of 100 ns. The clock is moved to 20 ms
// (still picture 0), 70 ms (700000, picture 2, with picture 1 skipped) and 1070 ms (past the end
// at 3333333). Red holds the picture's number and is read from bits 16 to 23, which needs a
// surface of 24 or 32 bits.
TEST_F(StreamTest, UpdateTakesThePictureDueAndEndsAtTheEnd)
{
    MovieSpec spec;
    spec.frames = 10;
    ASSERT_EQ(OpenStream(Movie("pattern.avi", spec)), S_OK);
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_E_NOTRUNNING);
    EXPECT_EQ(sample->Update(SSUPDATE_ASYNC, nullptr, nullptr, 0), E_NOTIMPL);
    STREAM_TIME duration = 0, frameTime = 0;
    ASSERT_EQ(stream->GetDuration(&duration), S_OK);
    EXPECT_EQ(duration, PictureStart(10));
    ASSERT_EQ(ddStream->GetTimePerFrame(&frameTime), S_OK);
    EXPECT_EQ(frameTime, kSecond / 30);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(SampleStart(), 0);
    EXPECT_EQ(Raw(0, 0) >> 16 & 0xFF, 0u);
    Advance(20);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);  // nothing newer: the picture stays
    EXPECT_EQ(SampleStart(), 0);
    Advance(50);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(SampleStart(), PictureStart(2));
    EXPECT_EQ(Raw(3, 3) >> 16 & 0xFF, 2u);
    Advance(1000);
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);
    EXPECT_EQ(Raw(3, 3) >> 16 & 0xFF, 9u);  // the last picture is shown at the end
    EXPECT_EQ(Time(), duration);
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), MS_S_ENDOFSTREAM);

    // Play again from 0, as the player's Play does.
    ASSERT_EQ(stream->Seek(0), S_OK);
    // The stream was never stopped, so after the seek Update works without another SetState.
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(SampleStart(), 0);
}

// The player pauses by stopping the stream and noting its time, and resumes by seeking there.
TEST_F(StreamTest, AStreamStoppedAndSeekedBackResumesWhereItWas)
{
    MovieSpec spec;
    spec.frames = 30;
    ASSERT_EQ(OpenStream(Movie("pattern.avi", spec)), S_OK);
    ASSERT_EQ(stream->Seek(0), S_OK);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    // 140 ms is 1400000 units, between the starts of picture 4 (1333333) and picture 5 (1666667).
    Advance(140);
    ASSERT_EQ(stream->SetState(STREAMSTATE_STOP), S_OK);
    STREAM_STATE state;
    stream->GetState(&state);
    EXPECT_EQ(state, STREAMSTATE_STOP);
    const STREAM_TIME paused = Time();
    EXPECT_EQ(paused, 1400000);
    // Time that passes while the stream is stopped must not count, either now or once it runs
    // again.
    Advance(3000);
    EXPECT_EQ(Time(), paused);
    ASSERT_EQ(stream->Seek(paused), S_OK);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    EXPECT_EQ(Time(), paused);
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(SampleStart(), PictureStart(4));  // 140 ms lies in picture 4
    Advance(60);
    EXPECT_EQ(Time(), paused + 600000);
}

TEST_F(StreamTest, ALostSurfaceFailsTheUpdateUntilItIsMadeAgain)
{
    ASSERT_EQ(OpenStream(Movie("pattern.avi", MovieSpec{})), S_OK);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    // A first update that succeeds shows that the later failure comes from the loss and not from
    // the set-up.
    ASSERT_EQ(sample->Update(0, nullptr, nullptr, 0), S_OK);
    platform::test::LoseDirectDrawSurfaces();
    EXPECT_EQ(surface4->IsLost(), DDERR_SURFACELOST);
    // At 100 ms picture 3 is due, so the update has a new picture to put on the lost surface.
    Advance(100);
    EXPECT_EQ(sample->Update(0, nullptr, nullptr, 0), DDERR_SURFACELOST);
}

TEST_F(StreamTest, ASampleOnTheCallersSurfaceScalesThePictureIntoItsRectangle)
{
    MovieSpec spec;
    spec.solid = 0x3366CC;
    spec.width = 16;
    spec.height = 16;
    ASSERT_EQ(OpenStream(Movie("solid.avi", spec)), S_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = 64;
    desc.dwHeight = 40;
    // The format is given outright, 32 bits with red in bits 16 to 23, so the pixel checks do not
    // depend on the desktop's depth.
    desc.ddpfPixelFormat = DDPIXELFORMAT{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0};
    IDirectDrawSurface7* own = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&desc, &own, nullptr), DD_OK);
    // Black everywhere first, so that a pixel written outside the rectangle can be told from one
    // left alone.
    DDBLTFX fill{sizeof(DDBLTFX), 0, 0x000000};
    own->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fill);
    // 40 x 20 for a 16 x 16 picture, so width and height scale by different factors, 2.5 and 1.25.
    // Right and bottom are exclusive: the last pixel inside is (47, 23).
    const RECT area{8, 4, 48, 24};
    IDirectDrawStreamSample* second = nullptr;
    ASSERT_EQ(ddStream->CreateSample(own, &area, 0, &second), S_OK);
    // Its right edge, 80, lies beyond the surface's width of 64.
    const RECT outside{40, 0, 80, 10};
    IDirectDrawStreamSample* refused = nullptr;
    EXPECT_EQ(ddStream->CreateSample(own, &outside, 0, &refused), E_INVALIDARG);
    ASSERT_EQ(stream->SetState(STREAMSTATE_RUN), S_OK);
    ASSERT_EQ(second->Update(0, nullptr, nullptr, 0), S_OK);
    second->Release();
    ASSERT_EQ(own->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    auto pixel = [&](int x, int y) { return reinterpret_cast<DWORD*>(static_cast<BYTE*>(desc.lpSurface) + y * desc.lPitch)[x] & 0xFFFFFF; };
    // The first and last pixels inside the rectangle, then the neighbours just past its left,
    // right and bottom edges.
    EXPECT_EQ(pixel(8, 4), 0x3366CCu);
    EXPECT_EQ(pixel(47, 23), 0x3366CCu);
    EXPECT_EQ(pixel(7, 4), 0u);
    EXPECT_EQ(pixel(48, 23), 0u);
    EXPECT_EQ(pixel(8, 24), 0u);
    own->Unlock(nullptr);
    own->Release();
}

TEST_F(StreamTest, CallsOutOfOrderAreRefused)
{
    // Kept in the fixture's member so that TearDown releases it even when an ASSERT leaves the
    // test early.
    ASSERT_EQ(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_INPROC_SERVER, IID_IAMMultiMediaStream,
                               reinterpret_cast<void**>(&amStream)),
              S_OK);
    EXPECT_EQ(amStream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr), MS_E_NOTINIT);
    EXPECT_EQ(amStream->Initialize(STREAMTYPE_WRITE, 0, nullptr), E_NOTIMPL);
    // The refused write mode above leaves the stream uninitialised, so a proper Initialize is
    // still accepted.
    ASSERT_EQ(amStream->Initialize(STREAMTYPE_READ, 0, nullptr), S_OK);
    EXPECT_EQ(amStream->SetState(STREAMSTATE_RUN), MS_E_NOTINIT);
    EXPECT_EQ(amStream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr), E_NOTIMPL);
    IMediaStream* made = nullptr;
    // A null DirectDraw object is accepted for video; what CreateSample lacks below is an opened
    // file.
    ASSERT_EQ(amStream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, &made), S_OK);
    IDirectDrawMediaStream* dd = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IDirectDrawMediaStream, reinterpret_cast<void**>(&dd)), S_OK);
    IDirectDrawStreamSample* early = nullptr;
    EXPECT_EQ(dd->CreateSample(nullptr, nullptr, 0, &early), MS_E_NOTINIT);
    EXPECT_EQ(amStream->OpenFile(WideName(m_Folder + "/missing.avi").c_str(), 0), VFW_E_UNKNOWN_FILE_TYPE);
    dd->Release();
    made->Release();
}

}  // namespace
