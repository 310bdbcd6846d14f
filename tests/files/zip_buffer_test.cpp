// Compressed memory blocks: round trips, the scramble, and damaged blocks.
#include "files/zip_buffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <stdlib.h>

#include <cstring>
#include <vector>

#include "files/archive_keys.h"
#include "files/pak_format.h"
#include "tests/files/scratch.h"

namespace {

std::vector<BYTE> Pack(const std::vector<BYTE>& data)
{
    CZipBuffer zip;
    zip.SetCompressSource(data.data(), static_cast<DWORD>(data.size()));
    if (!zip.Compress(9)) return {};
    // The result is copied out because the buffer belongs to the local zip object. It holds the
    // scrambled stream and the four size bytes after it.
    return std::vector<BYTE>(zip.GetCompressedData(), zip.GetCompressedData() + zip.GetCompressedSize());
}

// Unpacks a copy of the block; nullopt-like empty answer with ok = false on failure.
std::vector<BYTE> Unpack(std::vector<BYTE> block, bool& ok)
{
    // The block is taken by value because Decompress undoes the scramble in the source bytes
    // themselves. The caller's block stays as it was and can be unpacked again.
    CZipBuffer zip;
    zip.SetDecompressSource(block.data(), static_cast<DWORD>(block.size()));
    ok = zip.Decompress();
    if (!ok) return {};
    return std::vector<BYTE>(zip.GetDecompressedData(), zip.GetDecompressedData() + zip.GetDecompressedSize());
}

TEST(ZipBufferTest, BlocksRoundTripWithTheirSizeAppended)
{
    for (size_t size : {size_t{1}, size_t{2}, size_t{100}, size_t{65536}, size_t{300001}}) {
        // Odd sizes get noise, which hardly compresses, and even sizes get one repeated letter,
        // which shrinks to very little. Both kinds of stream are covered.
        const std::vector<BYTE> data = size % 2 ? ScratchGame::Noise(size, 7) : std::vector<BYTE>(size, 'a');
        const std::vector<BYTE> block = Pack(data);
        // Four bytes of trailer, and for the zlib stream a two-byte header, a four-byte checksum
        // and at least two bytes of data. A stream that long also keeps the trailer clear of the
        // three scrambled bytes.
        ASSERT_GE(block.size(), 4u + 8u) << size;
        EXPECT_EQ(ReadLe32(block.data() + block.size() - 4), size);  // the trailer is never scrambled here
        bool ok = false;
        EXPECT_EQ(Unpack(block, ok), data) << size;
        EXPECT_TRUE(ok);
    }
}

TEST(ZipBufferTest, NothingToCompressAnswersFalse)
{
    CZipBuffer zip;
    // Three ways to have no input: no source set, a source of length zero, and Decompress without
    // a block.
    EXPECT_FALSE(zip.Compress(9));
    zip.SetCompressSource("x", 0);
    EXPECT_FALSE(zip.Compress(9));
    EXPECT_EQ(zip.GetCompressedData(), nullptr);
    EXPECT_FALSE(zip.Decompress());
}

TEST(ZipBufferTest, TheScrambleUndoesItselfAndTouchesOnlyTheFirstBytes)
{
    // A length of 1 has fewer bytes than the scramble changes, so it must stop at the end of the
    // block. For 2048 and 2055 the shifted length is 256, which no longer fits in the key byte.
    for (DWORD length : {1u, 3u, 6u, 7u, 40u, 2048u, 2055u}) {
        std::vector<BYTE> block = ScratchGame::Noise(length, length);
        const std::vector<BYTE> original = block;
        ScrambleZipBlock(block.data(), length);
        for (DWORD i = 3; i < length; ++i) EXPECT_EQ(block[i], original[i]) << length << " byte " << i;
        ScrambleZipBlock(block.data(), length);
        EXPECT_EQ(block, original) << length;
    }
    // The key: (length >> 3) + K, shifted left by three for each following byte.
    std::vector<BYTE> zeros(16, 0);
    // XOR with zero leaves the key bytes themselves in the block. The length 16 adds 16 >> 3 = 2
    // to K.
    ScrambleZipBlock(zeros.data(), 16);
    const BYTE k = static_cast<BYTE>(2 + GetPakScrambleKey());
    EXPECT_EQ(zeros[0], k);
    // The cast keeps the low eight bits of each shift. With K = 0x3C the three bytes would be
    // 0x3E, 0xF0 and 0x80.
    EXPECT_EQ(zeros[1], static_cast<BYTE>(k << 3));
    EXPECT_EQ(zeros[2], static_cast<BYTE>(k << 6));
}

TEST(ZipBufferTest, DecompressingTheSameBlockTwiceFails)
{
    std::vector<BYTE> block = Pack(ScratchGame::Bytes("the same block twice"));
    CZipBuffer zip;
    zip.SetDecompressSource(block.data(), static_cast<DWORD>(block.size()));
    ASSERT_TRUE(zip.Decompress());
    EXPECT_EQ(zip.GetDecompressedSize(), 20u);
    EXPECT_FALSE(zip.Decompress());  // the caller's block is unscrambled already
    // The failed second call also drops the result of the first one.
    EXPECT_EQ(zip.GetDecompressedData(), nullptr);
}

TEST(ZipBufferTest, DamagedBlocksFailCleanly)
{
    const std::vector<BYTE> data = ScratchGame::Noise(5000, 3);
    const std::vector<BYTE> good = Pack(data);
    // Copies the good block and overwrites its last four bytes, so the stream stays intact and the
    // stated size alone is wrong.
    auto withTrailer = [&](DWORD raw) {
        std::vector<BYTE> b = good;
        WriteLe32(b.data() + b.size() - 4, raw);
        return b;
    };
    // The first two blocks are too short to hold a trailer. The cut stream keeps its first 100
    // bytes and the right trailer, and the garbled one keeps its length, so in both the fault must
    // be found in the stream. The unscrambled block gets scrambled by Decompress, which spoils its
    // start.
    const struct {
        const char* what;
        std::vector<BYTE> block;
    } cases[] = {
        {"one byte", {0x78}},
        {"three bytes", {0x78, 0xDA, 0x01}},
        {"only a trailer", {0, 0, 0, 0}},
        {"trailer says more", withTrailer(5001)},
        {"trailer says less", withTrailer(4999)},
        {"trailer beyond any stream", withTrailer(0xFFFFFFFF)},
        {"trailer says nothing", withTrailer(0)},
        {"stream cut", [&] { auto b = good; b.erase(b.begin() + 100, b.end() - 4); return b; }()},
        {"stream garbled", [&] { auto b = good; b[good.size() / 2] ^= 0xFF; return b; }()},
        {"unscrambled", [&] { auto b = good; ScrambleZipBlock(b.data(), static_cast<DWORD>(b.size())); return b; }()},
    };
    for (const auto& c : cases) {
        // Starts as true, so a false can only have come from Unpack.
        bool ok = true;
        Unpack(c.block, ok);
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST(ZipBufferTest, TheDecompressedBlockHasOneSpareByte)
{
    std::vector<BYTE> block = Pack(ScratchGame::Bytes("x"));
    CZipBuffer zip;
    zip.SetDecompressSource(block.data(), static_cast<DWORD>(block.size()));
    ASSERT_TRUE(zip.Decompress());
    // The reported size leaves the spare byte out.
    EXPECT_EQ(zip.GetDecompressedSize(), 1u);
    EXPECT_EQ(zip.GetDecompressedData()[0], 'x');
    zip.GetDecompressedData()[1] = 0;  // writable: the block holds size + 1 bytes
    zip.FreeDecompressed();
    EXPECT_EQ(zip.GetDecompressedData(), nullptr);
    EXPECT_EQ(zip.GetDecompressedSize(), 0u);
}

TEST(ArchiveKeysTest, SettingsReplaceTheConstants)
{
    // Read once per process: each test case runs in a process of its own.
    setenv("ZANTORIE_PAK_KEY", "0x3c", 1);
    setenv("ZANTORIE_DAT_MASK", "305419896", 1);
    EXPECT_EQ(GetPakScrambleKey(), 0x3C);
    EXPECT_EQ(GetDatEntryMask(), 305419896u);
}

TEST(ArchiveKeysTest, BadSettingsAreIgnored)
{
    // 256 is one more than a byte holds, and "12ab" has hex digits without the 0x in front. Each
    // setting falls back to its own default.
    setenv("ZANTORIE_PAK_KEY", "256", 1);
    setenv("ZANTORIE_DAT_MASK", "12ab", 1);
    EXPECT_EQ(GetPakScrambleKey(), kDefaultPakScrambleKey);
    EXPECT_EQ(GetDatEntryMask(), kDefaultDatEntryMask);
}

TEST(ArchiveKeysTest, SettingsAreDecimalOrHex)
{
    // A text has to be a number from its first character to its last: a sign, a leading blank or a
    // bare "0x" is refused. Values past the maximum are refused and not cut down, so 4294967296,
    // which is 2 to the power 32, does not become 0.
    const struct {
        const char* text;
        DWORD maximum;
        bool ok;
        DWORD value;
    } cases[] = {
        {"0", 255, true, 0},          {"255", 255, true, 255},     {"0xFF", 255, true, 255},
        {"0Xa5", 255, true, 0xA5},    {"256", 255, false, 0},      {"0x", 255, false, 0},
        {"", 255, false, 0},          {"-1", 255, false, 0},       {" 1", 255, false, 0},
        {"0xFFFFFFFF", 0xFFFFFFFF, true, 0xFFFFFFFF}, {"4294967296", 0xFFFFFFFF, false, 0},
        {"0x1FFFFFFFF", 0xFFFFFFFF, false, 0},
    };
    for (const auto& c : cases) {
        DWORD value = 0;
        EXPECT_EQ(ParseArchiveSetting(c.text, c.maximum, value), c.ok) << c.text;
        // After a refusal the value is left unchecked.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ArchiveKeysTest, BlocksMadeWithAnotherKeyReadWithThatKey)
{
    // A block made by another writer with the key 0x11: a zlib stream, its size, the scramble.
    const std::vector<BYTE> data = ScratchGame::Bytes("made elsewhere, made elsewhere");
    std::vector<BYTE> block(compressBound(static_cast<uLong>(data.size())) + 4);
    // Goes in as the room in the block and comes back as the length of the stream.
    uLongf length = static_cast<uLongf>(block.size());
    ASSERT_EQ(compress2(block.data(), &length, data.data(), static_cast<uLong>(data.size()), 9), Z_OK);
    block.resize(length + 4);
    WriteLe32(block.data() + length, static_cast<DWORD>(data.size()));
    // The key is taken from the length with the trailer included, so the block must have its final
    // size before this line.
    const BYTE k = static_cast<BYTE>((block.size() >> 3) + 0x11);
    block[0] ^= k;
    block[1] ^= static_cast<BYTE>(k << 3);
    block[2] ^= static_cast<BYTE>(k << 6);
    // 17 is 0x11 in decimal. It is set before Unpack, the first use of the key in this process.
    setenv("ZANTORIE_PAK_KEY", "17", 1);
    bool ok = false;
    EXPECT_EQ(Unpack(block, ok), data);
    EXPECT_TRUE(ok);
}

}  // namespace
