// What a file's header claims against what it holds: a movie ends with its content whatever length
// it claims, a file that states no length (a picture) lasts as long as its content, and pictures
// larger than a surface can be are refused from the claim, before anything is decoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dshow/movie_decoder.h"
#include "tests/platform/dshow/graph_harness.h"

namespace {

using namespace movie_fixtures;
using platform::dshow_detail::CMovieDecoder;

// The movie with its header claiming pictures of width x height (main header and the video format).
std::string ClaimSize(const std::string& avi, std::uint32_t width, std::uint32_t height)
{
    std::string bytes = avi;
    const std::size_t avih = Chunk(bytes, "avih");
    Put32(bytes, avih + 8 + 32, width);
    Put32(bytes, avih + 8 + 36, height);
    const std::size_t strf = Chunk(bytes, "strf");
    Put32(bytes, strf + 8 + 4, width);   // biWidth
    Put32(bytes, strf + 8 + 8, height);  // biHeight
    Put32(bytes, strf + 8 + 20, width * height * 3);  // biSizeImage
    return bytes;
}

// A 24-bit BMP of a solid colour, as any paint program writes it.
std::string Bmp(int width, int height, DWORD colour)
{
    const int pitch = (width * 3 + 3) & ~3;
    std::string bytes(54 + static_cast<std::size_t>(pitch) * height, '\0');
    bytes[0] = 'B', bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    Put32(bytes, 22, static_cast<std::uint32_t>(height));
    bytes[26] = 1, bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* p = &bytes[54 + static_cast<std::size_t>(y) * pitch + 3 * x];
            p[0] = static_cast<char>(colour), p[1] = static_cast<char>(colour >> 8), p[2] = static_cast<char>(colour >> 16);
        }
    return bytes;
}

class MovieContent : public GraphTest {
protected:
    // Runs the movie with the stop time at its duration, as the texture movie sets it, moving the
    // clock on until it completes; false when it does not.
    bool RunsToCompletion(int milliseconds)
    {
        REFTIME duration = 0;
        EXPECT_EQ(position->get_Duration(&duration), S_OK);
        EXPECT_EQ(position->put_StopTime(duration), S_OK);
        EXPECT_EQ(control->Run(), S_OK);
        for (int waited = 0; waited < milliseconds; waited += 100) {
            Advance(100);
            LONG code = 0;
            if (events->WaitForCompletion(waited == 0 ? 0 : 5, &code) == S_OK) return true;
        }
        LONG code = 0;
        return events->WaitForCompletion(2000, &code) == S_OK;
    }
};

// Its header claims some twenty years: the movie ends after its ten pictures all the same, at the
// stop time, so that a caller looping at the duration starts it again.
TEST_F(MovieContent, AMovieWhoseHeaderClaimsAnEnormousLengthEndsWithItsContent)
{
    MovieSpec spec;
    spec.frames = 10;
    const std::string path = m_Folder + "/claims.avi";
    WriteBytes(path, ClaimLength(ReadBytes(Movie("real.avi", spec)), 0x7FFFFFFF));
    ASSERT_EQ(Build(path), S_OK);
    REFTIME duration = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_GT(duration, 1e7);  // what the header claims
    ASSERT_TRUE(RunsToCompletion(3000));
    EXPECT_EQ(renderer->LastPictureNumber(), 9);
    EXPECT_EQ(Position(), duration);
    // And again from the start, as the movie layer loops it.
    ASSERT_EQ(position->put_CurrentPosition(0.0), S_OK);
    ASSERT_TRUE(WaitForPicture(0));
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
    Advance(1000);
    EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(renderer->LastPictureNumber(), 9);
}

// A picture file opens as a movie of one picture: it lasts that picture's time, not 0 (at which a
// caller looping at the duration would start it again at every frame, for ever).
TEST_F(MovieContent, APictureFileLastsAsLongAsItsOnePicture)
{
    const std::string path = m_Folder + "/still.bmp";
    WriteBytes(path, Bmp(16, 8, 0x204080));
    ASSERT_EQ(Build(path), S_OK);
    REFTIME duration = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_GT(duration, 0.0);
    EXPECT_LE(duration, 1.0);
    ASSERT_TRUE(RunsToCompletion(3000));
    EXPECT_GE(renderer->count, 1);
    EXPECT_EQ(Position(), duration);
    const std::vector<BYTE> frame = renderer->Last();
    ASSERT_GE(frame.size(), 3u);
    EXPECT_EQ(frame[0], 0x80);
    EXPECT_EQ(frame[2], 0x20);
}

// Pictures and movies made by other programs say how long they are, or are read through to find out.
TEST_F(MovieContent, FilesMadeByFfmpegKnowTheirLength)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* file;
        const char* options;
        double seconds;  // 0: one picture, more than 0 and under a second
    };
    for (const Case& c : {Case{"still.png", "-frames:v 1", 0}, Case{"still.jpg", "-frames:v 1", 0},
                          Case{"raw.m4v", "-t 0.5 -c:v mpeg4", 0.5}, Case{"clip.avi", "-t 0.5 -c:v mpeg4", 0.5}}) {
        SCOPED_TRACE(c.file);
        const std::string path = m_Folder + "/" + c.file;
        ASSERT_EQ(std::system(("ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc=size=32x24:rate=30 " +
                               std::string(c.options) + " '" + path + "'")
                                  .c_str()),
                  0);
        auto decoder = CMovieDecoder::Open(path);
        ASSERT_TRUE(decoder);
        const double seconds = static_cast<double>(decoder->Info().duration) / kSecond;
        if (c.seconds > 0) {
            EXPECT_NEAR(seconds, c.seconds, 0.05);
        } else {
            EXPECT_GT(seconds, 0.0);
            EXPECT_LE(seconds, 1.0);
        }
    }
}

// A real movie of 8192 x 8192 (a black picture, a few hundred KB) took 1.4 GB to open and play; one of
// 16400 x 16 is wider than any surface. Both are refused from what their headers say.
TEST_F(MovieContent, MoviesMadeByFfmpegLargerThanASurfaceCanBeAreRefused)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    for (const char* size : {"8192x8192", "16400x16"}) {
        SCOPED_TRACE(size);
        const std::string path = m_Folder + "/big.avi";
        ASSERT_EQ(std::system(("ffmpeg -nostdin -y -loglevel error -f lavfi -i color=c=black:size=" + std::string(size) +
                               ":rate=1 -frames:v 1 -c:v mjpeg -q:v 31 '" + path + "'")
                                  .c_str()),
                  0);
        EXPECT_FALSE(CMovieDecoder::Open(path));
        EXPECT_EQ(Build(path), VFW_E_UNKNOWN_FILE_TYPE);
    }
}

struct ClaimCase {
    const char* name;
    std::uint32_t width, height;
};

class ClaimedSize : public GraphTest, public testing::WithParamInterface<ClaimCase> {};

// A few kilobytes claiming pictures no surface can hold are refused at once, from the header.
TEST_P(ClaimedSize, PicturesLargerThanASurfaceCanBeAreRefused)
{
    const ClaimCase c = GetParam();
    MovieSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.frames = 2;
    const std::string path = m_Folder + "/claims.avi";
    WriteBytes(path, ClaimSize(ReadBytes(Movie("real.avi", spec)), c.width, c.height));
    EXPECT_FALSE(CMovieDecoder::Open(path));
    EXPECT_EQ(Build(path), VFW_E_UNKNOWN_FILE_TYPE);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ClaimedSize,
                         testing::Values(ClaimCase{"Side16385", 16385, 16}, ClaimCase{"Square8192", 8192, 8192},
                                         ClaimCase{"Area9000x8000", 9000, 8000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
