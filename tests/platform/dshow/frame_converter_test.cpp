// The picture converter at widths that are no multiple of 16: every pixel lands in its own row and
// nothing is written outside the rows asked for, whatever the direction of the rows. The movies
// come from the layer's own writer and, when it is installed, from ffmpeg's command line.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dshow/movie_decoder.h"
#include "tests/platform/dshow/movie_fixtures.h"

namespace {

using namespace movie_fixtures;
using platform::dshow_detail::CFrameConverter;
using platform::dshow_detail::CMovieDecoder;
using platform::dshow_detail::PixelLayout;

bool Installed(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

constexpr int kGuard = 256;   // bytes kept on either side of the rows
constexpr BYTE kUntouched = 0xA5;

struct Layout {
    PixelLayout layout;
    int bytes;
    const char* name;
};

const Layout kLayouts[] = {{PixelLayout::Bgr24, 3, "Bgr24"},
                           {PixelLayout::Rgb565, 2, "Rgb565"},
                           {PixelLayout::Rgb555, 2, "Rgb555"},
                           {PixelLayout::Bgrx32, 4, "Bgrx32"}};

// Blue, green, red of a converted pixel in 8-bit scale.
void Channels(const BYTE* p, PixelLayout layout, int out[3])
{
    switch (layout) {
    case PixelLayout::Bgr24: out[0] = p[0], out[1] = p[1], out[2] = p[2]; return;
    case PixelLayout::Bgrx32: out[0] = p[0], out[1] = p[1], out[2] = p[2]; return;
    case PixelLayout::Rgb565: {
        const int w = p[0] | p[1] << 8;
        out[0] = (w & 0x1F) << 3, out[1] = (w >> 5 & 0x3F) << 2, out[2] = (w >> 11 & 0x1F) << 3;
        return;
    }
    case PixelLayout::Rgb555: {
        const int w = p[0] | p[1] << 8;
        out[0] = (w & 0x1F) << 3, out[1] = (w >> 5 & 0x1F) << 3, out[2] = (w >> 10 & 0x1F) << 3;
        return;
    }
    }
}

// Converts the first picture of the movie into rows of exactly their pitch, with guard bytes around,
// bottom-up (negative pitch) and top-down; answers the pictures as top-down BGR rows of width x height.
void ConvertBothWays(const std::string& path, int width, int height, std::vector<std::vector<int>>& pictures)
{
    auto decoder = CMovieDecoder::Open(path);
    ASSERT_TRUE(decoder) << path;
    ASSERT_EQ(decoder->Info().width, width);
    ASSERT_EQ(decoder->Info().height, height);
    const auto frame = decoder->NextVideoFrame();
    ASSERT_TRUE(frame);
    for (const Layout& l : kLayouts) {
        for (bool bottomUp : {true, false}) {
            SCOPED_TRACE(std::string(l.name) + (bottomUp ? " bottom-up" : " top-down"));
            const std::ptrdiff_t pitch = (static_cast<std::ptrdiff_t>(width) * l.bytes + 3) & ~3;
            std::vector<BYTE> block(static_cast<std::size_t>(pitch) * height + 2 * kGuard, kUntouched);
            BYTE* rows = block.data() + kGuard;
            BYTE* first = bottomUp ? rows + (height - 1) * pitch : rows;
            CFrameConverter converter;
            ASSERT_TRUE(converter.Convert(*frame, l.layout, first, bottomUp ? -pitch : pitch, width, height));
            int outside = 0;
            for (int i = 0; i < kGuard; ++i) outside += block[i] != kUntouched;
            for (std::size_t i = block.size() - kGuard; i < block.size(); ++i) outside += block[i] != kUntouched;
            // The padding at the end of each row is not the picture's either.
            for (int r = 0; r < height; ++r)
                for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(width) * l.bytes; i < pitch; ++i)
                    outside += rows[r * pitch + i] != kUntouched;
            EXPECT_EQ(outside, 0) << "bytes written outside the rows";
            std::vector<int> picture(static_cast<std::size_t>(width) * height * 3);
            for (int y = 0; y < height; ++y) {
                const BYTE* row = bottomUp ? rows + (height - 1 - y) * pitch : rows + y * pitch;
                for (int x = 0; x < width; ++x) Channels(row + x * l.bytes, l.layout, &picture[(y * width + x) * 3]);
            }
            pictures.push_back(std::move(picture));
        }
    }
}

// The largest difference of any channel of any pixel from the expected colour 0x00RRGGBB.
int WorstDifference(const std::vector<int>& picture, int width, int height, DWORD (*expected)(int x, int y))
{
    int worst = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const DWORD c = expected(x, y);
            const int* p = &picture[(y * width + x) * 3];
            worst = std::max({worst, std::abs(p[0] - static_cast<int>(c & 0xFF)), std::abs(p[1] - static_cast<int>(c >> 8 & 0xFF)),
                              std::abs(p[2] - static_cast<int>(c >> 16 & 0xFF))});
        }
    return worst;
}

class FrameConverter : public testing::Test {
protected:
    void SetUp() override { m_Folder = TestFolder(); }
    std::string m_Folder;
};

// A calm picture, so that a lossy codec keeps it close: a gradient over the whole width.
DWORD Gradient(int x, int y) { return static_cast<DWORD>((x / 4) & 0xFF) << 16 | static_cast<DWORD>((y / 2) & 0xFF) << 8 | 0x60; }

TEST_F(FrameConverter, WidthsThatAreNoMultipleOfSixteenStayInTheirRows)
{
    for (int width : {636, 642, 650, 17}) {
        SCOPED_TRACE(width);
        const int height = width == 17 ? 9 : 482;
        platform::MovieWriterSettings settings;
        settings.width = width;
        settings.height = height;
        settings.codec = platform::MovieVideoCodec::Mpeg4;
        const std::string path = m_Folder + "/w" + std::to_string(width) + ".avi";
        {
            platform::CMovieWriter writer;
            ASSERT_TRUE(writer.Open(path, settings));
            std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = Gradient(x, y);
            ASSERT_TRUE(writer.WriteFrame(pixels.data(), width));
            ASSERT_TRUE(writer.Close());
        }
        std::vector<std::vector<int>> pictures;
        ConvertBothWays(path, width, height, pictures);
        ASSERT_EQ(pictures.size(), 8u);
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            // 4:2:0 and 5-bit channels: within 12 of the gradient everywhere, the first columns too.
            EXPECT_LE(WorstDifference(pictures[i], width, height, Gradient), 12) << kLayouts[i / 2].name;
        }
    }
}

// Rows that end where a page nobody may touch begins: a write past them faults at once (in any build;
// the sanitizer builds cannot see writes made inside the prebuilt FFmpeg otherwise).
class CGuardedRows {
public:
    explicit CGuardedRows(std::size_t bytes)
    {
        const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_Used = (bytes + page - 1) / page * page;
        m_Size = m_Used + page;
        void* base = mmap(nullptr, m_Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base == MAP_FAILED) return;
        m_Base = static_cast<BYTE*>(base);
        if (mprotect(m_Base + m_Used, page, PROT_NONE) != 0) return;
        m_Rows = m_Base + m_Used - bytes;
    }
    ~CGuardedRows()
    {
        if (m_Base != nullptr) munmap(m_Base, m_Size);
    }
    BYTE* Rows() { return m_Rows; }

    CGuardedRows(const CGuardedRows&) = delete;
    CGuardedRows& operator=(const CGuardedRows&) = delete;

private:
    BYTE* m_Base = nullptr;
    BYTE* m_Rows = nullptr;
    std::size_t m_Used = 0, m_Size = 0;
};

TEST_F(FrameConverter, NothingIsWrittenPastTheLastRowOfAnyLayout)
{
    for (int width : {636, 642, 650}) {
        SCOPED_TRACE(width);
        MovieSpec spec;
        spec.width = width;
        spec.height = 482;
        spec.frames = 1;
        spec.codec = platform::MovieVideoCodec::Mpeg4;
        auto decoder = CMovieDecoder::Open(MakeMovie(m_Folder + "/guarded.avi", spec));
        ASSERT_TRUE(decoder);
        const auto frame = decoder->NextVideoFrame();
        ASSERT_TRUE(frame);
        CFrameConverter converter;
        for (const Layout& l : kLayouts) {
            const std::ptrdiff_t pitch = (static_cast<std::ptrdiff_t>(width) * l.bytes + 3) & ~3;
            CGuardedRows block(static_cast<std::size_t>(pitch) * 482);
            ASSERT_NE(block.Rows(), nullptr);
            // Bottom-up as the filter graph's samples, top-down as the multimedia stream's surfaces.
            EXPECT_TRUE(converter.Convert(*frame, l.layout, block.Rows() + 481 * pitch, -pitch, width, 482)) << l.name;
            EXPECT_TRUE(converter.Convert(*frame, l.layout, block.Rows(), pitch, width, 482)) << l.name;
        }
    }
}

// Movies as ffmpeg writes them, with the codecs and 4:2:x layouts it uses by default.
TEST_F(FrameConverter, MoviesMadeByFfmpegStayInTheirRows)
{
    if (!Installed("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        const char* file;
        const char* options;
    };
    for (const Case& c : {Case{"mpeg4.avi", "-c:v mpeg4 -q:v 2"}, Case{"mjpeg.avi", "-c:v mjpeg -q:v 2"},
                          Case{"h264.mp4", "-c:v libx264 -crf 10 -pix_fmt yuv420p"}}) {
        for (int width : {636, 642, 650}) {
            SCOPED_TRACE(std::string(c.file) + " " + std::to_string(width));
            const std::string path = m_Folder + "/" + std::to_string(width) + c.file;
            // A solid grey: every pixel of every layout is known whatever the codec.
            if (!RunTool("ffmpeg -nostdin -y -f lavfi -i color=c=0x808080:size=" + std::to_string(width) +
                         "x482:rate=30 -frames:v 2 " + c.options + " '" + path + "'")) {
                ADD_FAILURE() << "ffmpeg cannot write " << path;
                continue;
            }
            std::vector<std::vector<int>> pictures;
            ConvertBothWays(path, width, 482, pictures);
            for (const auto& picture : pictures)
                EXPECT_LE(WorstDifference(picture, width, 482, [](int, int) { return DWORD{0x808080}; }), 10);
        }
    }
}

}  // namespace
