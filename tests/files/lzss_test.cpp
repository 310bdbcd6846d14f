// The LZSS codec: the stream format, bounded decoding and round trips.
#include "files/lzss.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/files/scratch.h"

namespace {

// Decodes into a buffer of exactly destinationSize bytes, so a write past it is caught.
int DecodeExact(const std::vector<BYTE>& stream, DWORD destinationSize, std::vector<BYTE>* out = nullptr)
{
    auto decoder = std::make_unique<CLZSSDecoder>();
    std::vector<BYTE> destination(destinationSize);
    // Decode answers the number of bytes only if the stream yields exactly destinationSize; both
    // more and fewer give -1.
    const int n = decoder->Decode(stream.data(), static_cast<DWORD>(stream.size()), destination.data(), destinationSize);
    // Copied whatever the answer was, so after -1 it may hold a partly filled buffer.
    if (out) *out = destination;
    return n;
}

// An empty vector stands for the encoder's answer 0. The bytes are copied out here because the
// encoder that holds them is destroyed on return.
std::vector<BYTE> Encode(const std::vector<BYTE>& data)
{
    auto encoder = std::make_unique<CLZSSEncoder>();
    const DWORD n = encoder->Encode(data.data(), static_cast<DWORD>(data.size()));
    return n ? std::vector<BYTE>(encoder->GetOutput(), encoder->GetOutput() + n) : std::vector<BYTE>();
}

TEST(LzssTest, TheStreamFormat)
{
    // A flag byte covers eight items, lowest bit first: 1 is a literal, 0 a match of two bytes.
    // The first match byte is the low part of the ring position, the high half of the second its
    // top four bits, and the low half the length less 3. So EE F2 is position 0xFEE and length 2 +
    // 3 = 5: after "ab" it adds "ababa". An item cut off by the end of the stream is dropped.
    const struct {
        const char* what;
        std::vector<BYTE> stream;
        std::vector<BYTE> output;
    } cases[] = {
        {"eight literals", {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, ScratchGame::Bytes("abcdefgh")},
        {"a match of ring bytes never written", {0x00, 0x10, 0x00}, std::vector<BYTE>(3, 0)},
        // A literal at 4078 (0xFEE), then p = 4078, length 18: the last byte 18 more times.
        {"an overlapping match", {0x01, 'x', 0xEE, 0xFF}, std::vector<BYTE>(19, 'x')},
        {"a match of two literals", {0x03, 'a', 'b', 0xEE, 0xF2}, ScratchGame::Bytes("abababa")},
        {"a truncated match", {0x01, 'x', 0xEE}, ScratchGame::Bytes("x")},
        {"a flag byte only", {0xFF}, {}},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> out;
        EXPECT_EQ(DecodeExact(c.stream, static_cast<DWORD>(c.output.size()), &out), static_cast<int>(c.output.size()))
            << c.what;
        EXPECT_EQ(out, c.output) << c.what;
        // DecodeToBlock is given no size, so it must find the same output length from the stream
        // alone.
        auto decoder = std::make_unique<CLZSSDecoder>();
        EXPECT_EQ(decoder->DecodeToBlock(c.stream.data(), static_cast<DWORD>(c.stream.size())), c.output.size());
        EXPECT_EQ(std::vector<BYTE>(decoder->GetOutput(), decoder->GetOutput() + decoder->GetOutputSize()), c.output);
    }
}

TEST(LzssTest, DecodingIsBoundedByTheDestination)
{
    const std::vector<BYTE> stream = {0x01, 'x', 0xEE, 0xFF};  // 19 bytes
    EXPECT_EQ(DecodeExact(stream, 19), 19);
    EXPECT_EQ(DecodeExact(stream, 18), -1);  // would produce more
    EXPECT_EQ(DecodeExact(stream, 20), -1);  // produces fewer
    // An empty stream for an empty destination succeeds with 0, so only -1 can be read as failure.
    EXPECT_EQ(DecodeExact({}, 0), 0);
    EXPECT_EQ(DecodeExact({}, 1), -1);
    EXPECT_EQ(DecodeExact(stream, 0), -1);
}

TEST(LzssTest, SixteenBytesAndFewerAreNotEncoded)
{
    // The encoder answers 0 for 16 bytes, which Encode turns into an empty vector; a caller must
    // not take that for a stream.
    EXPECT_TRUE(Encode(ScratchGame::Bytes("0123456789abcdef")).empty());
    const std::vector<BYTE> seventeen = ScratchGame::Bytes("0123456789abcdefg");
    const std::vector<BYTE> stream = Encode(seventeen);
    ASSERT_FALSE(stream.empty());
    std::vector<BYTE> out;
    EXPECT_EQ(DecodeExact(stream, 17, &out), 17);
    EXPECT_EQ(out, seventeen);
}

TEST(LzssTest, EncodedDataRoundTrips)
{
    // The sizes lie around 18, the longest match (15 + 3), and around 4096, the reach of a 12-bit
    // ring position, where wrapping sets in.
    for (size_t size : {17u, 18u, 19u, 100u, 4095u, 4096u, 4097u, 20000u, 100000u}) {
        // Kind 0 is noise with little to match, kind 1 a repeated phrase, and kind 2 swaps between
        // noise and zeros.
        for (int kind = 0; kind < 3; ++kind) {
            std::vector<BYTE> data = ScratchGame::Noise(size, static_cast<unsigned>(size));
            if (kind == 1) {
                // The phrase has 19 characters, so % 19 goes round without ever taking the closing
                // NUL.
                for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>("to be or not to be "[i % 19]);
            } else if (kind == 2) {
                // Runs of 300: bytes 0 to 299 stay noise, 300 to 599 become 0, and so on.
                for (size_t i = 0; i < size; ++i) data[i] = static_cast<BYTE>((i / 300) & 1 ? 0 : data[i]);
            }
            const std::vector<BYTE> stream = Encode(data);
            std::vector<BYTE> out;
            ASSERT_EQ(DecodeExact(stream, static_cast<DWORD>(size), &out), static_cast<int>(size)) << size << " " << kind;
            EXPECT_EQ(out, data) << size << " " << kind;
            // At best a match turns 18 bytes into 2 plus a flag bit, about an eighth. A quarter
            // leaves room for the literals at the start, and small sizes are left out because
            // those weigh too much there.
            if (kind == 1 && size >= 1000) {
                EXPECT_LT(stream.size(), size / 4) << size;
            }
            // DecodeUnbounded is not told the buffer's size, so the caller must provide for the
            // whole output beforehand.
            std::vector<BYTE> unbounded(size + 1);
            auto decoder = std::make_unique<CLZSSDecoder>();
            EXPECT_EQ(decoder->DecodeUnbounded(stream.data(), static_cast<DWORD>(stream.size()), unbounded.data()), size);
        }
    }
}

TEST(LzssTest, TruncatedAndGarbledStreamsNeverWritePastTheDestination)
{
    std::vector<BYTE> data(3000);
    // The values repeat every 13 bytes, which makes the encoder use matches, so cuts and flipped
    // bits hit these as well as literals.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>((i * 7) % 13);
    const std::vector<BYTE> stream = Encode(data);
    // Each cut drops at least the last byte, so the output falls short of 3000 and Decode must
    // refuse it.
    for (size_t cut = 0; cut < stream.size(); cut += 7) {
        const std::vector<BYTE> shorter(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(DecodeExact(shorter, static_cast<DWORD>(data.size())), -1) << cut;
        auto decoder = std::make_unique<CLZSSDecoder>();
        const DWORD n = decoder->DecodeToBlock(shorter.data(), static_cast<DWORD>(shorter.size()));
        // Asserted first, because the comparison below reads n bytes of data.
        ASSERT_LE(n, data.size());
        // What comes before the cut must still be decoded correctly: a prefix of the original,
        // just shorter.
        EXPECT_TRUE(std::equal(decoder->GetOutput(), decoder->GetOutput() + n, data.begin())) << cut;
    }
    for (size_t at = 0; at < stream.size(); at += 11) {
        std::vector<BYTE> garbled = stream;
        // Flips bits 0, 2, 5 and 7. In a flag byte that turns literals into matches and back,
        // which shifts the meaning of everything after it and can make the output longer than the
        // destination.
        garbled[at] ^= 0xA5;
        DecodeExact(garbled, static_cast<DWORD>(data.size()));  // any answer, never out of bounds
    }
}

}  // namespace
