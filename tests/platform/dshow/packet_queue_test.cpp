// The demultiplexer's queues: packets of a stream nobody reads (pictures not taken while the sound
// plays, or the reverse) are kept only for about ten seconds, so memory stays bounded over a long
// movie; streams that are read together lose nothing and stay in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/movie_decoder.h"
#include "tests/platform/dshow/movie_fixtures.h"

namespace {

using namespace movie_fixtures;
using platform::dshow_detail::CMovieDecoder;
using platform::dshow_detail::StreamTime;

constexpr StreamTime kSecond = 10000000;
constexpr int kRate = 22050;
constexpr int kFrames = 600;  // 20 s at 30 a second

class PacketQueue : public testing::Test {
protected:
    // A long movie: 20 s of small lossless pictures with mono sound.
    void SetUp() override
    {
        MovieSpec spec;
        spec.width = 16;
        spec.height = 8;
        spec.frames = kFrames;
        spec.audioRate = kRate;
        spec.audioChannels = 1;
        m_Movie = MakeMovie(TestFolder() + "/long.avi", spec);
    }

    std::unique_ptr<CMovieDecoder> Open()
    {
        auto decoder = CMovieDecoder::Open(m_Movie);
        EXPECT_TRUE(decoder);
        if (decoder) {
            EXPECT_TRUE(decoder->SetAudioOutput(kRate, 1));
        }
        return decoder;
    }

    std::string m_Movie;
};

// The picture number a start time stands for.
int PictureAt(StreamTime start) { return static_cast<int>((start * 30 + kSecond / 2) / kSecond); }

TEST_F(PacketQueue, PicturesNobodyTakesWhileTheSoundIsReadAreKeptForTenSecondsAtMost)
{
    auto decoder = Open();
    ASSERT_TRUE(decoder);
    std::vector<std::int16_t> samples;
    std::size_t mostQueued = 0;
    StreamTime start = 0;
    while (decoder->NextAudio(samples, &start)) mostQueued = std::max(mostQueued, decoder->GetQueueState().videoPackets);
    EXPECT_NEAR(static_cast<double>(samples.size()), 20.0 * kRate, kRate * 0.05);
    // About ten seconds of the 600 pictures wait; the older ones were let go.
    EXPECT_LE(mostQueued, 10u * 30 + 2);
    EXPECT_GE(mostQueued, 9u * 30);
    EXPECT_GT(decoder->GetQueueState().videoDropped, 0u);
    // Taken now, the pictures are those of the last ten seconds, in order and whole to the end.
    auto first = decoder->NextVideoFrame();  // the one decoded when the movie was opened
    ASSERT_TRUE(first);
    EXPECT_EQ(first->start, 0);
    int expected = -1, count = 0;
    while (auto frame = decoder->NextVideoFrame()) {
        const int n = PictureAt(frame->start);
        if (expected < 0) {
            EXPECT_GE(n, 10 * 30 - 2);
        } else {
            EXPECT_EQ(n, expected);
        }
        expected = n + 1;
        ++count;
    }
    EXPECT_EQ(expected, kFrames);
    EXPECT_LE(count, 10 * 30 + 2);
}

TEST_F(PacketQueue, SoundNobodyTakesWhileThePicturesAreReadIsKeptForTenSecondsAtMost)
{
    auto decoder = Open();
    ASSERT_TRUE(decoder);
    std::size_t mostQueued = 0;
    int pictures = 0;
    while (decoder->NextVideoFrame()) {
        ++pictures;
        mostQueued = std::max(mostQueued, decoder->GetQueueState().audioBytes);
    }
    EXPECT_EQ(pictures, kFrames);
    // Ten seconds of 16-bit mono at 22050 a second, and a packet's worth more.
    EXPECT_LE(mostQueued, static_cast<std::size_t>(10.2 * kRate * 2));
    EXPECT_GT(decoder->GetQueueState().audioDropped, 0u);
    std::vector<std::int16_t> samples;
    StreamTime start = -1;
    ASSERT_TRUE(decoder->NextAudio(samples, &start));
    EXPECT_GE(start, 9 * kSecond);
    while (decoder->NextAudio(samples, nullptr)) {
    }
    // From there on the sound is whole: it ends where the movie's sound ends.
    EXPECT_NEAR(static_cast<double>(start) / kSecond + static_cast<double>(samples.size()) / kRate, 20.0, 0.05);
}

// Read together as a playing movie reads them (the sound somewhat ahead), nothing is dropped.
TEST_F(PacketQueue, StreamsReadTogetherLoseNothing)
{
    auto decoder = Open();
    ASSERT_TRUE(decoder);
    std::vector<std::int16_t> samples;
    StreamTime soundUntil = 0;
    bool soundEnded = false;
    int expected = 0;
    while (auto frame = decoder->NextVideoFrame()) {
        EXPECT_EQ(PictureAt(frame->start), expected);
        ++expected;
        // Sound up to a second past the picture, as the one-second ring is filled.
        while (!soundEnded && soundUntil < frame->start + kSecond) {
            StreamTime start = 0;
            const std::size_t before = samples.size();
            if (!decoder->NextAudio(samples, &start)) {
                soundEnded = true;
                break;
            }
            EXPECT_NEAR(static_cast<double>(start), static_cast<double>(before) * kSecond / kRate, kSecond / 1000.0);
            soundUntil = start + static_cast<StreamTime>(samples.size() - before) * kSecond / kRate;
        }
    }
    while (decoder->NextAudio(samples, nullptr)) {
    }
    EXPECT_EQ(expected, kFrames);
    EXPECT_NEAR(static_cast<double>(samples.size()), 20.0 * kRate, kRate * 0.05);
    EXPECT_EQ(decoder->GetQueueState().videoDropped, 0u);
    EXPECT_EQ(decoder->GetQueueState().audioDropped, 0u);
}

}  // namespace
