// The filter graph: pictures to a renderer as bottom-up 24-bit RGB at their times, state and
// position, the end, stop times and seeking, and files recognised by their content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/platform/dshow/graph_harness.h"

namespace {

using namespace movie_fixtures;
using testing_support::WaitUntil;

// One picture size with the bytes a row of it takes: width times 3, rounded up to a multiple of 4.
// So 37 pixels need 111 bytes and get a pitch of 112, while 800 pixels need exactly 2400 and get
// no padding.
struct SizeCase {
    int width, height;
    LONG pitch;
};

class PictureLayout : public GraphTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(PictureLayout, RowsAreBottomUpBlueFirstAndPaddedToFourBytes)
{
    const SizeCase c = GetParam();
    MovieSpec spec;
    spec.width = c.width;
    spec.height = c.height;
    spec.frames = 3;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    const VIDEOINFOHEADER header = renderer->Header();
    EXPECT_EQ(header.bmiHeader.biWidth, c.width);
    EXPECT_EQ(header.bmiHeader.biHeight, c.height);  // positive: bottom-up
    EXPECT_EQ(header.bmiHeader.biBitCount, 24);
    // The image size counts the padding: 37x23 gives 112 * 23 = 2576 bytes, not 111 * 23.
    EXPECT_EQ(header.bmiHeader.biSizeImage, static_cast<DWORD>(c.pitch * c.height));

    ASSERT_EQ(control->Pause(), S_OK);  // a paused graph hands over the picture at its position
    ASSERT_TRUE(WaitUntil([&] { return renderer->count >= 1; }));
    const std::vector<BYTE> frame = renderer->Last();
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(c.pitch * c.height));
    int wrong = 0;
    for (int row = 0; row < c.height; ++row) {
        // The first row in memory is the bottom of the picture, so with 24 rows row 0 is compared
        // with y 23 and row 23 with y 0.
        const int y = c.height - 1 - row;
        for (int x = 0; x < c.width; ++x) {
            const BYTE* p = &frame[static_cast<std::size_t>(row) * c.pitch + 3 * x];
            // The pattern puts y in blue and x in green, each cut to a byte (x 798 becomes 30),
            // and red is 0 in the first picture. A swapped channel, a flipped picture or a wrong
            // pitch each breaks the match. Mismatches are counted so that a bad picture gives one
            // failure instead of thousands.
            wrong += p[0] != (y & 255) || p[1] != (x & 255) || p[2] != 0;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The sizes cover rows with 0, 1 and 3 bytes of padding. Widths 799 and 800 share the pitch 2400,
// so a pitch taken from the wrong width rule shows up in one of them.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureLayout,
                         testing::Values(SizeCase{32, 24, 96}, SizeCase{37, 23, 112}, SizeCase{1, 1, 4},
                                         SizeCase{799, 5, 2400}, SizeCase{800, 3, 2400}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A lossy movie of odd size: the 4:2:0 picture comes back near the pattern in every pixel.
TEST_F(GraphTest, AnOddSizedLossyMovieComesBackNearItsPictures)
{
    MovieSpec spec;
    spec.width = 37;
    spec.height = 23;
    spec.frames = 2;
    spec.codec = platform::MovieVideoCodec::Mpeg4;
    ASSERT_EQ(Build(Movie("odd.avi", spec)), S_OK);
    ASSERT_EQ(control->Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return renderer->count >= 1; }));
    const std::vector<BYTE> frame = renderer->Last();
    // 37 * 3 = 111 bytes per row, padded to 112.
    ASSERT_EQ(frame.size(), 112u * 23);
    int worst = 0;
    for (int row = 0; row < 23; ++row) {
        for (int x = 0; x < 37; ++x) {
            const BYTE* p = &frame[static_cast<std::size_t>(row) * 112 + 3 * x];
            const int y = 22 - row;
            // The codec changes values slightly, so the largest error of any channel is kept
            // instead of an exact comparison. One displaced row or column at the edge of the
            // picture is still seen, where an average would hide it.
            worst = std::max({worst, std::abs(p[0] - y), std::abs(p[1] - x), std::abs(p[2] - 0)});
        }
    }
    EXPECT_LE(worst, 12);
}

// Story movies of widths that are no multiple of 16: each sample holds exactly its rows (a write past
// them is a heap overflow the sanitizer run reports) and every pixel, the first columns too, is
// the picture's.
TEST_F(GraphTest, LossyMoviesOfWidthsThatAreNoMultipleOfSixteenFillExactlyTheirRows)
{
    // Divided by 16 these widths leave 12, 2 and 10 columns over, so the last block of each row is
    // only partly used.
    for (int width : {636, 642, 650}) {
        SCOPED_TRACE(width);
        MovieSpec spec;
        spec.width = width;
        spec.height = 482;
        spec.frames = 2;
        spec.codec = platform::MovieVideoCodec::Mpeg4;
        // Red 0x80, green 0x60, blue 0x40. With one colour everywhere the expected value does not
        // depend on the row, so the check below needs no bottom-up flip.
        spec.solid = 0x806040;
        ASSERT_EQ(Build(Movie("wide" + std::to_string(width) + ".avi", spec)), S_OK);
        ASSERT_EQ(control->Pause(), S_OK);
        ASSERT_TRUE(WaitUntil([&] { return renderer->count >= 1; }));
        const std::vector<BYTE> frame = renderer->Last();
        // Rounds up to a multiple of 4 by adding 3 and clearing the two low bits: 636 gives 1908
        // unchanged, 642 gives 1926 and then 1928, 650 gives 1950 and then 1952.
        const std::size_t pitch = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
        ASSERT_EQ(frame.size(), pitch * 482);
        int worst = 0;
        for (std::size_t row = 0; row < 482; ++row)
            for (int x = 0; x < width; ++x) {
                const BYTE* p = &frame[row * pitch + 3 * static_cast<std::size_t>(x)];
                worst = std::max({worst, std::abs(p[0] - 0x40), std::abs(p[1] - 0x60), std::abs(p[2] - 0x80)});
            }
        EXPECT_LE(worst, 6);
    }
}

TEST_F(GraphTest, PicturesArriveAtTheirTimesAndLatePicturesAreSkipped)
{
    MovieSpec spec;
    spec.frames = 12;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // Picture 0 has to be seen before the clock moves on. Otherwise it could already be late when
    // its turn comes and be skipped, and the list of starts at the end would differ.
    ASSERT_TRUE(WaitForPicture(0));
    EXPECT_EQ(renderer->LastStart(), 0);
    EXPECT_EQ(renderer->LastEnd(), PictureStart(1));

    Advance(33);  // 33 ms: picture 1 starts at 33.33 ms
    EXPECT_NEAR(Position(), 0.033, 1e-9);
    // At 34 ms the start of picture 1 has passed.
    Advance(1);
    ASSERT_TRUE(WaitForPicture(1));
    Advance(166);  // 200 ms: picture 6 is due, 2 to 5 are behind it
    ASSERT_TRUE(WaitForPicture(6));
    EXPECT_EQ(renderer->LastStart(), PictureStart(6));
    const std::vector<REFERENCE_TIME> starts = renderer->Starts();
    // The full list is compared, so a late picture handed over between 1 and 6 fails the test even
    // though the last picture is right.
    EXPECT_EQ(starts, (std::vector<REFERENCE_TIME>{0, PictureStart(1), PictureStart(6)}));
}

TEST_F(GraphTest, PauseKeepsThePositionAndRunGoesOnFromIt)
{
    MovieSpec spec;
    spec.frames = 30;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    Advance(100);
    EXPECT_NEAR(Position(), 0.1, 1e-9);
    ASSERT_EQ(control->Pause(), S_OK);
    OAFilterState state = -1;
    // The argument is a timeout in milliseconds; S_OK says the change to paused is complete and
    // not still under way.
    EXPECT_EQ(control->GetState(1, &state), S_OK);
    EXPECT_EQ(state, State_Paused);
    // Time that passes while paused must not count: the position stays at 0.1 s, and the 50 ms
    // after the next Run bring it to 0.15 s.
    Advance(5000);
    EXPECT_NEAR(Position(), 0.1, 1e-9);
    ASSERT_EQ(control->Run(), S_OK);
    Advance(50);
    EXPECT_NEAR(Position(), 0.15, 1e-9);
    // Picture 4 covers 133.33 to 166.67 ms.
    ASSERT_TRUE(WaitForPicture(4));  // 150 ms lies in picture 4
    // Stop keeps the position as well; nothing is handed over while stopped.
    ASSERT_EQ(control->Stop(), S_OK);
    // Taken after Stop has returned, so a picture handed over before that is not mistaken for one
    // delivered while stopped.
    const int handed = renderer->count;
    Advance(1000);
    EXPECT_NEAR(Position(), 0.15, 1e-9);
    EXPECT_EQ(renderer->count, handed);
}

TEST_F(GraphTest, TheEndPostsCompletionAndThePositionStaysAtTheDuration)
{
    MovieSpec spec;
    spec.frames = 10;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    REFTIME duration = 0, stop = 0;
    ASSERT_EQ(position->get_Duration(&duration), S_OK);
    EXPECT_NEAR(duration, 10 / 30.0, 1e-6);
    ASSERT_EQ(position->get_StopTime(&stop), S_OK);
    // Without a stop time set, the stop time is the duration itself, so the two are compared
    // exactly.
    EXPECT_EQ(stop, duration);
    ASSERT_EQ(control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // With a timeout of 0 this only looks at the queue: running alone must not post an event.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    // Far past the end at 333 ms. Every picture is late by now, yet the last one, number 9, must
    // still be handed over.
    Advance(2000);
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 20000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(Position(), duration);
    EXPECT_EQ(renderer->LastPictureNumber(), 9);
    OAFilterState state = -1;
    control->GetState(1, &state);
    // Reaching the end does not stop the graph; it stays running until it is told otherwise.
    EXPECT_EQ(state, State_Running);
    // GetEvent has already taken the event off the queue, but the completion itself is remembered
    // and answers at once.
    EXPECT_EQ(events->WaitForCompletion(0, &code), S_OK);
    Advance(2000);
    EXPECT_EQ(Position(), duration);

    // Looping as the movie layer does: back to 0 while running, and on to the end again.
    ASSERT_EQ(position->put_CurrentPosition(0.0), S_OK);
    ASSERT_TRUE(WaitForPicture(0));
    // The seek back has cleared the completion, so a loop can wait for the next end without seeing
    // the old one.
    EXPECT_EQ(events->WaitForCompletion(0, &code), E_ABORT);
    Advance(100);
    EXPECT_NEAR(Position(), 0.1, 1e-9);
    Advance(1000);
    ASSERT_EQ(events->GetEvent(&code, &p1, &p2, 20000), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_EQ(Position(), duration);
}

TEST_F(GraphTest, AnEarlierStopTimeEndsTheMovieThere)
{
    MovieSpec spec;
    spec.frames = 30;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    ASSERT_EQ(position->put_StopTime(0.2), S_OK);
    REFTIME stop = 0;
    position->get_StopTime(&stop);
    EXPECT_NEAR(stop, 0.2, 1e-9);
    ASSERT_EQ(control->Run(), S_OK);
    Advance(5000);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    EXPECT_NEAR(Position(), 0.2, 1e-9);
    // Picture 6 starts exactly at the stop time of 0.2 s, so it may or may not be handed over, but
    // nothing after it may be.
    EXPECT_LE(renderer->LastPictureNumber(), 6);
}

// A codec with its key picture spacing. With a key every 4 pictures, a seek to picture 7 has to
// decode from picture 4 onwards; with a spacing of 1 each picture stands alone.
struct SeekCase {
    platform::MovieVideoCodec codec;
    int keyInterval;
    const char* name;
};

class Seeking : public GraphTest, public testing::WithParamInterface<SeekCase> {};

TEST_P(Seeking, APausedSeekHandsOverThePictureThatCoversTheNewPosition)
{
    MovieSpec spec;
    spec.frames = 12;
    spec.codec = GetParam().codec;
    spec.keyInterval = GetParam().keyInterval;
    spec.width = 64;
    spec.height = 48;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    ASSERT_EQ(control->Pause(), S_OK);
    ASSERT_TRUE(WaitUntil([&] { return renderer->count == 1; }));
    // The order mixes jumps forwards and backwards and includes 11, the last of the 12 pictures.
    // For picture 7 the position is 7/30 + 1/60 = 0.25 s.
    for (int picture : {7, 2, 11, 5}) {
        // Halfway into the picture, so the one before it does not cover the position.
        ASSERT_EQ(position->put_CurrentPosition((PictureStart(picture) + kSecond / 60.0) / kSecond), S_OK);
        // The start time identifies the picture exactly; the colour check after it allows a
        // difference of 3 and only confirms that the content belongs to that time.
        ASSERT_TRUE(WaitUntil([&] { return renderer->LastStart() == PictureStart(picture); })) << picture;
        // A lossy picture is near the pattern: its red says which picture it is.
        EXPECT_NEAR(renderer->LastPictureNumber(), picture, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, Seeking,
                         testing::Values(SeekCase{platform::MovieVideoCodec::Lossless, 1, "Lossless"},
                                         SeekCase{platform::MovieVideoCodec::Mpeg4, 4, "Mpeg4KeyEvery4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphTest, ARendererThatRefusesRgb24LeavesTheVideoUnrendered)
{
    // The false makes the renderer refuse the format; the source filter is still in the graph
    // afterwards, which is why its pin can be examined below.
    EXPECT_EQ(Build(Movie("pattern.avi", MovieSpec{}), false), VFW_E_CANNOT_RENDER);
    EXPECT_FALSE(renderer->IsConnected());
    IPin* output = nullptr;
    ASSERT_EQ(source->FindPin(L"Output", &output), S_OK);
    IPin* peer = nullptr;
    EXPECT_EQ(output->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
    output->Release();
}

TEST_F(GraphTest, PinsAreFoundByNameAndConnectedToEachOther)
{
    ASSERT_EQ(Build(Movie("pattern.avi", MovieSpec{})), S_OK);
    IPin *in = nullptr, *output = nullptr, *peer = nullptr;
    // Pins are matched by their whole name: "Input" finds nothing where "In" does.
    EXPECT_EQ(renderer->FindPin(L"Input", &in), VFW_E_NOT_FOUND);
    ASSERT_EQ(renderer->FindPin(L"In", &in), S_OK);
    ASSERT_EQ(source->FindPin(L"Output", &output), S_OK);
    ASSERT_EQ(in->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, output);
    // ConnectedTo hands out a counted reference, so it is given back before peer is used for the
    // other direction.
    peer->Release();
    ASSERT_EQ(output->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, in);
    peer->Release();
    PIN_DIRECTION direction;
    in->QueryDirection(&direction);
    EXPECT_EQ(direction, PINDIR_INPUT);
    // A pin that already has a peer is refused instead of being connected a second time.
    EXPECT_EQ(graph->Render(output), VFW_E_ALREADY_CONNECTED);
    in->Release();
    output->Release();
}

TEST_F(GraphTest, ReleasingARunningGraphEndsItsThreadAndLetsGoOfTheRenderer)
{
    MovieSpec spec;
    spec.frames = 30;
    ASSERT_EQ(Build(Movie("pattern.avi", spec)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(WaitForPicture(0));
    // This reference keeps the renderer alive through Close, and the local pointer keeps it
    // reachable, so the count can be read afterwards.
    renderer->AddRef();
    CRecordingRenderer* kept = renderer;
    Close();  // releases the graph while it runs
    // Zero means the test held the last reference: neither the graph nor its thread kept one.
    EXPECT_EQ(kept->Release(), 0u);
}

// ---- files recognised by their content ----

struct FileCase {
    const char* name;
    const char* fileName;
    int kind;  // 0 a movie, 1 text, 2 the movie's first 300 bytes, 3 empty, 4 missing, 5 a folder
    HRESULT expected;
};

class FileContent : public GraphTest, public testing::WithParamInterface<FileCase> {};

TEST_P(FileContent, DecidesWhatOpensWhateverTheName)
{
    const FileCase c = GetParam();
    // The source name differs from the name in every case, so the copy never meets an existing
    // file.
    const std::string movie = Movie("source.avi", MovieSpec{});
    const std::string path = m_Folder + "/" + c.fileName;
    switch (c.kind) {
    case 0: std::filesystem::copy_file(movie, path); break;
    // The text starts with the same four letters as an AVI file, so looking at those alone would
    // not be enough to turn it away.
    case 1: WriteBytes(path, "RIFF this is not a movie, only some words in a file\n"); break;
    case 2: WriteBytes(path, ReadBytes(movie).substr(0, 300)); break;
    case 3: WriteBytes(path, ""); break;
    case 4: break;
    case 5: std::filesystem::create_directory(path); break;
    }
    // Only the opening of the file is tested, so the graph is created directly and nothing is
    // rendered.
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                           reinterpret_cast<void**>(&graph))));
    IBaseFilter* filter = nullptr;
    EXPECT_EQ(graph->AddSourceFilter(WideName(path).c_str(), L"SOURCE", &filter), c.expected);
    // The filter pointer must be set on success and stay null on every failure.
    EXPECT_EQ(filter != nullptr, c.expected == S_OK);
    if (filter != nullptr) filter->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileContent,
    testing::Values(FileCase{"MovieNamedDat", "mv.dat", 0, S_OK}, FileCase{"MovieWithoutExtension", "temp", 0, S_OK},
                    FileCase{"TextNamedAvi", "notes.avi", 1, VFW_E_UNKNOWN_FILE_TYPE},
                    FileCase{"HeaderOnly", "cut.avi", 2, VFW_E_UNKNOWN_FILE_TYPE},
                    FileCase{"Empty", "empty.avi", 3, VFW_E_UNKNOWN_FILE_TYPE},
                    FileCase{"Missing", "missing.avi", 4, HRESULT_FILE_NOT_FOUND},
                    FileCase{"Folder", "folder.avi", 5, HRESULT_FILE_NOT_FOUND}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged movies play what can be decoded and still come to their end.
TEST_F(GraphTest, ATruncatedOrDamagedMoviePlaysToItsEnd)
{
    MovieSpec spec;
    spec.frames = 20;
    spec.codec = platform::MovieVideoCodec::Mpeg4;
    spec.audioRate = 22050;
    const std::string whole = ReadBytes(Movie("whole.avi", spec));
    std::string damaged = whole;
    // Overwrites every seventh byte between a third and half of the file, leaving the start intact
    // so that it can still be recognised. The values come from the offset, so each run damages the
    // same file in the same way.
    for (std::size_t i = whole.size() / 3; i < whole.size() / 2; i += 7) damaged[i] = static_cast<char>(i * 31);
    const std::string cut = m_Folder + "/cut.avi", broken = m_Folder + "/broken.avi";
    // Keeps the first 60 percent, so the file ends early and loses whatever was stored at its end.
    WriteBytes(cut, whole.substr(0, whole.size() * 3 / 5));
    WriteBytes(broken, damaged);
    for (const std::string& path : {cut, broken}) {
        const HRESULT hr = Build(path);
        // Any success code will do here, since a damaged file may be rendered with a result other
        // than S_OK.
        ASSERT_TRUE(SUCCEEDED(hr)) << path;
        ASSERT_EQ(control->Run(), S_OK);
        // 20 pictures last about 667 ms, so this is well past the end even of the whole movie.
        Advance(3000);
        LONG code = 0;
        EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK) << path;
        EXPECT_GE(renderer->count, 1) << path;
        // Both files are played from the same clock reading, whatever the previous pass added to
        // it.
        g_Milliseconds = 1000;
    }
}

}  // namespace
