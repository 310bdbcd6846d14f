// The texture movie: the renderer's two frame buffers and their conversion into surfaces, and the
// player over a filter graph on the test's clock.
#include "media/texture_movie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graphics/surface/memory_surface.h"
#include "platform/com/com.h"
#include "platform/kernel/time.h"
#include "tests/media/sound_fixtures.h"
#include "tests/platform/dshow/movie_fixtures.h"

namespace {

using testing_support::WaitUntil;

// A sample holding exactly the given bytes (so that reading past them is caught).
class CFakeSample final : public platform::CComObject<IMediaSample> {
public:
    explicit CFakeSample(std::vector<BYTE> bytes) : m_Bytes(std::move(bytes)) {}
    // An empty sample succeeds with a null pointer, so a caller has to go by the length before it
    // reads.
    HRESULT GetPointer(BYTE** buffer) override
    {
        *buffer = m_Bytes.empty() ? nullptr : m_Bytes.data();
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

// The header says 24 bits whatever the subtype, so a type made with another subtype differs from
// an accepted one in that single field. The height is passed on with its sign.
CMediaType VideoType(LONG width, LONG height, const GUID& subtype = MEDIASUBTYPE_RGB24)
{
    CMediaType type;
    type.majortype = MEDIATYPE_Video;
    type.subtype = subtype;
    type.formattype = FORMAT_VideoInfo;
    VIDEOINFOHEADER header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = height;
    header.bmiHeader.biBitCount = 24;
    type.SetFormat(reinterpret_cast<const BYTE*>(&header), sizeof header);
    return type;
}

// A bottom-up frame whose every pixel is the same blue-green-red.
std::vector<BYTE> SolidFrame(int width, int height, BYTE r, BYTE g, BYTE b)
{
    // Rows are padded up to a multiple of four bytes: width 3 gives 9 bytes and a pitch of 12,
    // width 4 gives 12 and stays at 12.
    const int pitch = (width * 3 + 3) & ~3;
    std::vector<BYTE> frame(static_cast<std::size_t>(pitch) * height, 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            BYTE* p = &frame[static_cast<std::size_t>(row) * pitch + 3 * x];
            p[0] = b, p[1] = g, p[2] = r;
        }
    return frame;
}

// A bottom-up frame whose pixel in memory row `row`, column x is (red tag, green x, blue row).
std::vector<BYTE> TaggedFrame(int width, int height, BYTE tag)
{
    const int pitch = (width * 3 + 3) & ~3;
    std::vector<BYTE> frame(static_cast<std::size_t>(pitch) * height, 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            BYTE* p = &frame[static_cast<std::size_t>(row) * pitch + 3 * x];
            // Each pixel carries its own origin, so a flipped, shifted or stale copy shows up in
            // the value read back. Row and column must stay below 256 to remain distinct.
            p[0] = static_cast<BYTE>(row), p[1] = static_cast<BYTE>(x), p[2] = tag;
        }
    return frame;
}

// Drives the renderer directly, with no filter graph, clock or thread: a delivery is finished when
// Deliver returns, so tests can count deliveries exactly.
class TextureRenderer : public testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = E_FAIL;
        // The constructor can report failure only through hr, which starts as E_FAIL so that a
        // constructor that leaves it alone fails the assertion.
        renderer = new CTextureRenderer(nullptr, &hr);
        ASSERT_EQ(hr, S_OK);
    }
    void TearDown() override { renderer->Release(); }

    void Deliver(std::vector<BYTE> bytes)
    {
        auto* sample = new CFakeSample(std::move(bytes));
        EXPECT_EQ(renderer->DoRenderSample(sample), S_OK);
        // Gives up the test's own reference straight after the delivery, so the later checks do
        // not depend on the test keeping the sample alive.
        sample->Release();
    }

    static DWORD Raw(CMemorySurface& s, int x, int y)
    {
        const int bytes = BytesPerPixel(s.GetBpp());
        // Starts from zero and copies just the pixel's own bytes into the low end. A 24-bit pixel
        // thus reads as 0x123456 with a clear top byte, and the last pixel of a surface is read
        // without running past it.
        DWORD v = 0;
        std::memcpy(&v, s.GetBits() + y * s.GetPitch() + x * bytes, static_cast<std::size_t>(bytes));
        return v;
    }

    HRESULT SetType(const CMediaType& type) { return renderer->SetMediaType(&type); }
    HRESULT Check(const CMediaType& type) { return renderer->CheckMediaType(&type); }

    CTextureRenderer* renderer = nullptr;
};

// Each refused type departs from the accepted one in a single field: subtype, major type or format
// type. A refusal therefore pins the check on that field.
TEST_F(TextureRenderer, TakesOnlyVideoInfoRgb24)
{
    EXPECT_EQ(Check(VideoType(8, 8)), S_OK);
    EXPECT_EQ(Check(VideoType(8, 8, MEDIASUBTYPE_RGB32)), E_FAIL);
    CMediaType audio = VideoType(8, 8);
    audio.majortype = MEDIATYPE_Audio;
    EXPECT_EQ(renderer->CheckMediaType(&audio), E_FAIL);
    CMediaType otherFormat = VideoType(8, 8);
    otherFormat.formattype = GUID_NULL;
    EXPECT_EQ(renderer->CheckMediaType(&otherFormat), E_FAIL);
}

// The media type's width and signed height, then the pitch in bytes and the positive row count
// expected from the renderer.
struct PitchCase {
    LONG width, height;
    int pitch, rows;
};

class RendererPitch : public TextureRenderer, public testing::WithParamInterface<PitchCase> {};

TEST_P(RendererPitch, RowsArePaddedToFourBytesAndTheHeightIsItsSize)
{
    const PitchCase c = GetParam();
    ASSERT_EQ(SetType(VideoType(c.width, c.height)), S_OK);
    EXPECT_EQ(renderer->GetWidth(), c.width);
    EXPECT_EQ(renderer->GetHeight(), c.rows);
    EXPECT_EQ(renderer->GetPitch(), c.pitch);
}

// Width 799 needs 2397 bytes and is padded to 2400, the same pitch as 800 has without padding; 37
// needs 111 and gets 112. The height of -23, which a bitmap header uses for top-down rows, must be
// reported as 23.
INSTANTIATE_TEST_SUITE_P(Widths, RendererPitch,
                         testing::Values(PitchCase{799, 600, 2400, 600}, PitchCase{800, 600, 2400, 600},
                                         PitchCase{1, 1, 4, 1}, PitchCase{37, -23, 112, 23}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so a
                             // negative height is spelled out: 37 by -23 becomes "37xMinus23".
                             const LONG h = info.param.height;
                             return std::to_string(info.param.width) + "x" + (h < 0 ? "Minus" : "") +
                                    std::to_string(h < 0 ? -h : h);
                         });

TEST_F(TextureRenderer, ThePictureShownIsOneDeliveryBehind)
{
    ASSERT_EQ(SetType(VideoType(4, 2)), S_OK);
    CMemorySurface surface;
    ASSERT_TRUE(surface.Create(4, 2, 32, false));
    surface.FillAll(0x00112233);
    // Taken from the surface instead of assuming how FillAll stores the colour, so the comparisons
    // below hold whatever it does with the top byte.
    const DWORD untouched = Raw(surface, 0, 0);
    renderer->CopyToSurface(&surface);  // nothing delivered
    EXPECT_EQ(Raw(surface, 0, 0), untouched);
    Deliver(TaggedFrame(4, 2, 10));
    renderer->CopyToSurface(&surface);  // one delivered: still nothing to show
    EXPECT_EQ(Raw(surface, 0, 0), untouched);
    Deliver(TaggedFrame(4, 2, 20));
    renderer->CopyToSurface(&surface);
    // The tag sits in the red byte, bits 16 to 23 of a 32-bit pixel, and tells which delivery is
    // on show.
    EXPECT_EQ(Raw(surface, 0, 0) >> 16 & 0xFF, 10u);
    Deliver(TaggedFrame(4, 2, 30));
    renderer->CopyToSurface(&surface);
    EXPECT_EQ(Raw(surface, 0, 0) >> 16 & 0xFF, 20u);
}

// A colour by its 8-bit components and the raw pixel value it must become at the given surface
// depth.
struct DepthCase {
    int bpp;
    BYTE r, g, b;
    DWORD expected;
};

class RendererDepth : public TextureRenderer, public testing::WithParamInterface<DepthCase> {};

TEST_P(RendererDepth, PixelsArePackedAsTheSurfaceDepthSays)
{
    const DepthCase c = GetParam();
    for (int width = 1; width <= 9; ++width) {  // the four-pixel steps and the rest of the row
        ASSERT_EQ(SetType(VideoType(width, 3)), S_OK);
        // Delivered twice because a single delivery leaves nothing to show; with equal frames it
        // does not matter which of the two buffers is copied.
        Deliver(SolidFrame(width, 3, c.r, c.g, c.b));
        Deliver(SolidFrame(width, 3, c.r, c.g, c.b));
        CMemorySurface surface;
        ASSERT_TRUE(surface.Create(width, 3, c.bpp, false));
        renderer->CopyToSurface(&surface);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(Raw(surface, x, y), c.expected) << "width " << width << " at " << x << "," << y;
    }
}

// For (0x12, 0x34, 0x56), 16 bits keep 5, 6 and 5 bits: 2 << 11 | 13 << 5 | 10 is 0x11AA. 15 bits
// keep 5 of each and set the top bit: 0x8000 | 2 << 10 | 6 << 5 | 10 is 0x88CA, which is also why
// black is 0x8000 there. At 32 bits the top byte is 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Colours, RendererDepth,
    testing::Values(DepthCase{32, 0x12, 0x34, 0x56, 0xFF123456}, DepthCase{24, 0x12, 0x34, 0x56, 0x123456},
                    DepthCase{16, 255, 255, 255, 0xFFFF}, DepthCase{16, 0, 0, 0, 0x0000},
                    DepthCase{16, 0x12, 0x34, 0x56, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | 0x56 >> 3},
                    DepthCase{15, 0, 0, 0, 0x8000}, DepthCase{15, 255, 255, 255, 0xFFFF},
                    DepthCase{15, 0x12, 0x34, 0x56, 0x8000 | (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | 0x56 >> 3}),
    [](const auto& info) {
        const DepthCase& c = info.param;
        return "Bpp" + std::to_string(c.bpp) + "_R" + std::to_string(c.r) + "G" + std::to_string(c.g) + "B" +
               std::to_string(c.b);
    });

// The frame is stored bottom-up, so its first memory row belongs on the surface's last row. Tag 7
// is expected, not 8, because the older delivery is the one shown.
TEST_F(TextureRenderer, ASmallerFrameLandsBottomLeftAndTheRestKeepsWhatItHeld)
{
    ASSERT_EQ(SetType(VideoType(3, 2)), S_OK);
    Deliver(TaggedFrame(3, 2, 7));
    Deliver(TaggedFrame(3, 2, 8));
    CMemorySurface surface;
    ASSERT_TRUE(surface.Create(5, 4, 32, false));
    surface.FillAll(0x00000000);
    renderer->CopyToSurface(&surface);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            const DWORD v = Raw(surface, x, y);
            if (x < 3 && y >= 2) {
                const int row = 3 - y;  // frame row r goes to surface row height - 1 - r
                // Surface pixel (1, 2) comes from frame row 1, column 1, and must read 0xFF070101.
                EXPECT_EQ(v, 0xFF000000u | 7u << 16 | static_cast<DWORD>(x) << 8 | static_cast<DWORD>(row)) << x << "," << y;
            } else {
                EXPECT_EQ(v, 0u) << x << "," << y;
            }
        }
    }
}

// A frame larger than the surface is cut to it: its bottom rows and left columns are shown.
TEST_F(TextureRenderer, ALargerFrameIsCutToTheSurface)
{
    // Frame rows 0 to 2 fill surface rows 2 to 0, and columns 0 to 3 are kept. Copying does not
    // use up the picture, so the same two deliveries serve all four depths.
    ASSERT_EQ(SetType(VideoType(9, 7)), S_OK);
    Deliver(TaggedFrame(9, 7, 1));
    Deliver(TaggedFrame(9, 7, 2));
    for (int bpp : {15, 16, 24, 32}) {
        CMemorySurface surface;
        ASSERT_TRUE(surface.Create(4, 3, bpp, false));
        renderer->CopyToSurface(&surface);  // writes nothing outside (the sanitizer run checks it)
        // Pixel values are compared at 32 bits only, where the row and column tags survive without
        // losing bits.
        if (bpp == 32) {
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(Raw(surface, x, y), 0xFF000000u | 1u << 16 | static_cast<DWORD>(x) << 8 | static_cast<DWORD>(2 - y));
        }
    }
}

// A sample shorter than a frame gives only what it holds; the rest of the buffer stays.
TEST_F(TextureRenderer, ASampleShorterThanAFrameGivesOnlyWhatItHolds)
{
    ASSERT_EQ(SetType(VideoType(4, 4)), S_OK);  // pitch 12, 48 bytes a frame
    Deliver(SolidFrame(4, 4, 0, 0, 0));
    Deliver(SolidFrame(4, 4, 0, 0, 0));  // both buffers black
    std::vector<BYTE> half = SolidFrame(4, 4, 255, 255, 255);
    // 24 bytes are two rows of pitch 12. Being first in memory they are the picture's lower half,
    // surface rows 2 and 3, while rows 0 and 1 keep the earlier black.
    half.resize(24);  // the two bottom rows only
    Deliver(half);
    Deliver(half);
    // Both buffers hold the same half-white picture by now, so the expected result is the same
    // whichever of them is shown after this.
    Deliver(std::vector<BYTE>{});  // an empty sample changes nothing
    CMemorySurface surface;
    ASSERT_TRUE(surface.Create(4, 4, 32, false));
    renderer->CopyToSurface(&surface);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(Raw(surface, 1, y), y >= 2 ? 0xFFFFFFFFu : 0xFF000000u) << y;
}

// ---- the player ----

using movie_fixtures::MakeMovie;
using movie_fixtures::MovieSpec;

// Adds a hand-driven clock to the sound device fixture. A movie's time moves only through Advance,
// while its pictures are delivered by its own thread, so a test advances the clock, settles, and
// then looks at the surface.
class TextureMovie : public sound_test::SoundDevice {
protected:
    void SetUp() override
    {
        SoundDevice::SetUp();
        // Set before the clock is installed, so that no reader sees the time an earlier test left
        // behind.
        movie_fixtures::g_Milliseconds = 1000;
        platform::SetTestClock(&movie_fixtures::TestClock);
    }
    void TearDown() override
    {
        // Movies are locals of the test bodies and are already destroyed here, so none is left
        // running when the clock is taken away.
        platform::SetTestClock(nullptr);
        SoundDevice::TearDown();
    }

    // Writes the movie by its host path but returns the relative name, which is what Open takes.
    static std::string Movie(const std::string& name, const MovieSpec& spec)
    {
        MakeMovie(sound_test::TempPath(name), spec);
        return name;
    }
    static void Advance(int ms) { movie_fixtures::g_Milliseconds += static_cast<DWORD>(ms); }
    // Waits until a running movie's thread has acted on the clock as it stands.
    static void Settle()
    {
        // Two more passes are needed: the first one counted may have begun before the clock was
        // changed, but the second began after it. This works only while a movie's thread is
        // running; otherwise the wait fails.
        const unsigned long passes = platform::test::GetMovieThreadPasses();
        ASSERT_TRUE(WaitUntil([&] { return platform::test::GetMovieThreadPasses() >= passes + 2; }));
    }

    // The picture number a 32-bit surface shows (the lossless pattern's red), -1 for none.
    static int Shown(CTextureMovie& movie, CMemorySurface& surface)
    {
        // Magenta marks a surface the movie did not write. If the first pixel still has that
        // colour, ignoring the top byte, there was no picture to copy; otherwise its red is the
        // picture number.
        surface.FillAll(0x00FF00FF);
        movie.CopyToSurface(&surface);
        const DWORD v = reinterpret_cast<const DWORD*>(surface.GetBits())[0];
        return (v & 0xFFFFFF) == 0xFF00FF ? -1 : static_cast<int>(v >> 16 & 0xFF);
    }
};

TEST_F(TextureMovie, AClosedOrUnplayableMovieAnswersFalseAndZero)
{
    CTextureMovie movie;
    CMemorySurface surface;
    ASSERT_TRUE(surface.Create(8, 8, 32, false));
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_FALSE(movie.Run());
    EXPECT_TRUE(movie.IsStopped());
    EXPECT_FALSE(movie.IsRunning());
    EXPECT_EQ(movie.GetDuration(), 0);
    EXPECT_FALSE(movie.CopyToSurface(&surface));
    // The file exists but holds one repeated byte, so this open fails on the content, whereas the
    // next one fails on the missing file.
    sound_test::WriteFile("broken.avi", std::vector<std::uint8_t>(4096, 0x5A));
    EXPECT_FALSE(movie.Open("broken.avi"));
    EXPECT_FALSE(movie.Open("missing.avi"));
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(movie.GetPosition(), 0);
    EXPECT_FALSE(movie.SetPosition(0));
}

// Movie names come from the story's scripts: none reaches outside the game's folders.
TEST_F(TextureMovie, ANameOutsideTheGamesFoldersDoesNotOpen)
{
    // Placed directly in the data folder's parent, so that "..\" plus the name really leads to it.
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::string outside = std::filesystem::path(sound_test::DataFolder()).parent_path() /
                                ("zt-outside-" + std::to_string(getpid()) + ".avi");
    MakeMovie(outside, MovieSpec{});
    std::string internal;
    ASSERT_TRUE(platform::FromHostPath(outside, internal));
    const std::string name = std::filesystem::path(outside).filename();
    CTextureMovie movie;
    EXPECT_FALSE(movie.Open(internal.c_str()));
    EXPECT_FALSE(movie.Open(("..\\" + name).c_str()));
    // The same bytes open from inside the data folder, which shows that the refusals above were
    // due to the place and not to the file.
    std::filesystem::copy_file(outside, sound_test::TempPath(name));
    EXPECT_TRUE(movie.Open(name.c_str()));
    std::filesystem::remove(outside);
}

TEST_F(TextureMovie, OpensStoppedWithTheStopTimeAtTheDuration)
{
    CTextureMovie movie;
    MovieSpec spec;
    spec.frames = 15;
    ASSERT_TRUE(movie.Open(Movie("clip.avi", spec).c_str()));
    EXPECT_TRUE(movie.IsOpen());
    EXPECT_TRUE(movie.IsStopped());
    // 15 pictures last half a second, so the fixture movies run at 30 pictures a second unless
    // told otherwise.
    EXPECT_NEAR(movie.GetDuration(), 0.5, 1e-6);
    EXPECT_EQ(movie.GetStopTime(), movie.GetDuration());
    // A stop time of 0 is refused and leaves the earlier one standing, while 0.25 lies within the
    // clip and is taken.
    EXPECT_FALSE(movie.SetStopTime(0));
    EXPECT_TRUE(movie.SetStopTime(0.25));
    EXPECT_NEAR(movie.GetStopTime(), 0.25, 1e-9);
    EXPECT_TRUE(movie.Run());
    EXPECT_TRUE(movie.IsRunning());
    EXPECT_TRUE(movie.Pause());
    EXPECT_TRUE(movie.IsPaused());
    movie.Close();
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_TRUE(movie.IsStopped());
}

// The surface shows the picture delivered before the newest, so a running movie is one behind.
TEST_F(TextureMovie, TheSurfaceFollowsTheMovieOnePictureBehind)
{
    CTextureMovie movie;
    MovieSpec spec;
    spec.frames = 10;
    ASSERT_TRUE(movie.Open(Movie("clip.avi", spec).c_str()));
    CMemorySurface surface;
    ASSERT_TRUE(surface.Create(32, 24, 32, false));
    ASSERT_TRUE(movie.Run());
    // Picture 0 has to be delivered before the clock moves; otherwise the thread might first wake
    // at a later time and pass it over.
    Settle();
    EXPECT_EQ(Shown(movie, surface), -1);  // only picture 0 so far
    // Picture n is due at n * 33.3 ms. At 34 ms picture 1 has arrived and 0 is shown; at 67 ms
    // picture 2 has arrived and 1 is shown.
    Advance(34);
    Settle();
    EXPECT_EQ(Shown(movie, surface), 0);
    Advance(33);
    Settle();
    EXPECT_EQ(Shown(movie, surface), 1);
    // The time is now 167 ms, just past picture 5's 166.7 ms. The delivery before it was picture
    // 2, so that is what the surface shows.
    Advance(100);  // pictures 3 and 4 are passed over for 5
    Settle();
    EXPECT_EQ(Shown(movie, surface), 2);
}

// The movie layer loops by setting the position back to 0 once it has reached the duration.
TEST_F(TextureMovie, AMovieAtItsEndStartsAgainFromZero)
{
    CTextureMovie movie;
    MovieSpec spec;
    spec.frames = 6;
    ASSERT_TRUE(movie.Open(Movie("clip.avi", spec).c_str()));
    CMemorySurface surface;
    ASSERT_TRUE(surface.Create(32, 24, 32, false));
    ASSERT_TRUE(movie.Run());
    Settle();
    // Six pictures last 200 ms, so this goes far past the end; the position must stop exactly at
    // the duration for the layer's comparison to work.
    Advance(1000);
    EXPECT_EQ(movie.GetPosition(), movie.GetDuration());
    // Ended, the thread hands over the last picture and rests: 0 then 5 were delivered.
    EXPECT_TRUE(WaitUntil([&] { return Shown(movie, surface) == 0; }));
    ASSERT_TRUE(movie.SetPosition(0.0));
    EXPECT_EQ(movie.GetPosition(), 0.0);
    Settle();
    // Going back delivers picture 0 again, which moves the last picture, 5, into the place that is
    // shown.
    EXPECT_EQ(Shown(movie, surface), 5);
    Advance(34);
    Settle();
    EXPECT_EQ(Shown(movie, surface), 0);
    EXPECT_TRUE(movie.IsRunning());
    // The position counts from the moment of the rewind, so the 800 ms overshoot is not carried
    // over, and no new Run is needed.
    EXPECT_NEAR(movie.GetPosition(), 0.034, 1e-9);
}

// The movie layer loops a movie whose duration is at or below its position. Neither a file that
// states no length (a picture named as a movie) nor one whose header claims an enormous length may
// keep it from coming round: both end with their content, at their duration.
TEST_F(TextureMovie, FilesThatStateNoLengthOrAFalseOneStillComeToTheirEnd)
{
    // A minimal bitmap: 54 bytes of headers and two rows of 12 bytes, for 4 by 2 pixels at 24
    // bits.
    std::vector<std::uint8_t> bmp(54 + 12 * 2, 0);
    const std::uint32_t fields[][2] = {{2, static_cast<std::uint32_t>(bmp.size())}, {10, 54}, {14, 40}, {18, 4}, {22, 2}};
    // Each pair is a byte offset and a 32-bit value. The offsets are not multiples of four, so the
    // values are copied in bytewise.
    for (const auto& f : fields) std::memcpy(&bmp[f[0]], &f[1], 4);
    bmp[0] = 'B', bmp[1] = 'M', bmp[26] = 1, bmp[28] = 24;
    sound_test::WriteFile("still.bmp", bmp);
    MovieSpec spec;
    spec.frames = 6;
    const std::string real = sound_test::TempPath(Movie("real.avi", spec));
    // A copy of the real six-picture movie with only its claimed length changed, so its content
    // still ends after 200 ms.
    movie_fixtures::WriteBytes(sound_test::TempPath("claims.avi"),
                               movie_fixtures::ClaimLength(movie_fixtures::ReadBytes(real), 0x7FFFFFFF));
    for (const char* name : {"still.bmp", "claims.avi"}) {
        SCOPED_TRACE(name);
        CTextureMovie movie;
        ASSERT_TRUE(movie.Open(name));
        EXPECT_GT(movie.GetDuration(), movie.GetPosition());  // the layer does not rewind it at once
        ASSERT_TRUE(movie.Run());
        Settle();
        Advance(1000);
        // Polled, because the movie's thread takes in the new time only on a later pass.
        EXPECT_TRUE(WaitUntil([&] { return movie.GetPosition() >= movie.GetDuration(); }));
        ASSERT_TRUE(movie.SetPosition(0.0));
        EXPECT_EQ(movie.GetPosition(), 0.0);
    }
}

TEST_F(TextureMovie, PausedAndRunAgainItGoesOnWhereItStood)
{
    CTextureMovie movie;
    MovieSpec spec;
    spec.frames = 30;
    ASSERT_TRUE(movie.Open(Movie("clip.avi", spec).c_str()));
    ASSERT_TRUE(movie.Run());
    // No Settle is needed here: the checks concern the position, which follows the clock directly,
    // and not the delivered pictures.
    Advance(200);
    ASSERT_TRUE(movie.Pause());
    EXPECT_NEAR(movie.GetPosition(), 0.2, 1e-9);
    // Ten seconds of paused time must not count. After the next Run the position goes on from 0.2
    // and reaches 0.3 after another 100 ms.
    Advance(10000);
    EXPECT_NEAR(movie.GetPosition(), 0.2, 1e-9);
    ASSERT_TRUE(movie.Run());
    Advance(100);
    EXPECT_NEAR(movie.GetPosition(), 0.3, 1e-9);
}

// White and black through the whole road: decoder, renderer, 16 and 15-bit surfaces.
TEST_F(TextureMovie, WhiteAndBlackReachSixteenAndFifteenBitSurfaces)
{
    struct Case {
        DWORD colour;
        int bpp;
        WORD expected;
    };
    for (const Case c : {Case{0xFFFFFF, 16, 0xFFFF}, Case{0x000000, 16, 0x0000}, Case{0x000000, 15, 0x8000},
                         Case{0xFFFFFF, 15, 0xFFFF}}) {
        CTextureMovie movie;
        MovieSpec spec;
        spec.solid = c.colour;
        spec.frames = 4;
        ASSERT_TRUE(movie.Open(Movie("solid.avi", spec).c_str()));
        CMemorySurface surface;
        ASSERT_TRUE(surface.Create(32, 24, c.bpp, false));
        ASSERT_TRUE(movie.Run());
        Settle();
        // 40 ms is past the second picture's 33.3 ms, so two have been delivered and the first can
        // be copied.
        Advance(40);
        Settle();
        // Mid-grey matches none of the expected values at either depth, so a pixel the copy left
        // alone cannot pass for white or black.
        surface.FillAll(0x00808080);
        ASSERT_TRUE(movie.CopyToSurface(&surface));
        EXPECT_EQ(reinterpret_cast<const WORD*>(surface.GetBits())[0], c.expected)
            << std::hex << c.colour << " at " << std::dec << c.bpp;
    }
}

}  // namespace
