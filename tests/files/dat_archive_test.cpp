// .dat files and archives: round trips, lookups, damage and the damaged-data messages.
#include "files/dat_archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "files/dat_format.h"
#include "files/pak_format.h"
#include "tests/files/scratch.h"
#include "tools/archive/archive_writer.h"

namespace {

// Global because the reporter is a plain function pointer and cannot carry the fixture with it;
// SetUp empties it for each test.
std::vector<std::string> g_Messages;
// Joins caption and text with "|", the form ExpectedMessage builds, so one comparison covers both.
void Record(const char* caption, const char* text) { g_Messages.push_back(std::string(caption) + "|" + text); }

class DatTest : public ScratchGame {
protected:
    void SetUp() override
    {
        ScratchGame::SetUp();
        g_Messages.clear();
        SetDatErrorReporter(&Record);
    }
    // Opens a path below the data folder and hands back the reader's own answer. The content is
    // filled only on 1 and otherwise left as it was. CLZSSArchiveFile answers 0 when there is no
    // archive and -1 when there is one but the member fails; CLZSSSingleFile answers 0 for a
    // missing and for a damaged file alike.
    template <class Reader>
    int Open(const std::string& relative, std::vector<BYTE>* content = nullptr)
    {
        Reader file;
        const int result = file.Open(Win(data) + "\\" + relative);
        if (result == 1 && content) {
            content->resize(file.GetSize());
            file.Read(content->data(), 1, file.GetSize());
        }
        return result;
    }
    std::vector<BYTE> Archive(const std::vector<CArchiveMember>& members)
    {
        std::vector<BYTE> bytes;
        std::string error;
        EXPECT_TRUE(BuildDatArchive(members, bytes, error)) << error;
        return bytes;
    }
    // The whole message as Record stores it: caption, error kind, fixed text, and the requested
    // path in brackets. The path is the one asked for, without the .dat of the file that was
    // really read.
    std::string ExpectedMessage(const char* kind, const std::string& relative) const
    {
        return std::string("ゲーム内部エラー|") + kind +
               "\nファイルの読み込みに失敗しました。データ破損の可能性があります。\n"
               "お手数ですが、一旦ゲームを終了して頂き、再度ゲームのインストールを行って下さい。\n[" +
               Win(data) + "\\" + relative + "]";
    }
};

TEST_F(DatTest, SingleFilesRoundTrip)
{
    // CLZSSEncoder does not encode 16 bytes or fewer, so 0, 1 and 16 test content below that limit
    // and 17 the first size above it.
    for (size_t size : {0u, 1u, 16u, 17u, 5000u}) {
        const std::vector<BYTE> content = Noise(size, static_cast<unsigned>(size) + 1);
        PutBytes(data + "/se/a.ogg.dat", BuildDatSingle(content));
        std::vector<BYTE> read;
        EXPECT_EQ(Open<CLZSSSingleFile>("se\\a.ogg", &read), 1) << size;
        EXPECT_EQ(read, content) << size;
    }
    // A file that does not exist is an ordinary miss: 0 and no message.
    EXPECT_EQ(Open<CLZSSSingleFile>("se\\b.ogg"), 0);
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(DatTest, ArchiveMembersAreFoundByTheirLowerCaseNames)
{
    const std::string dbcs = CodePage("背景\\立ち絵.bmp");
    // Stored names are compared as they stand, as the next test shows, so finding "A.bmp" with a
    // lower-cased request means the builder wrote its name in lower case, and "Sub/B.bmp" with a
    // backslash.
    PutBytes(data + "/bg.dat", Archive({{"A.bmp", Bytes("first")}, {"Sub/B.bmp", Noise(4000, 2)}, {dbcs, Bytes("dbcs")}}));
    std::vector<BYTE> read;
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\a.bmp", &read), 1);
    EXPECT_EQ(Text(read), "first");
    EXPECT_EQ(Open<CLZSSArchiveFile>("BG\\A.BMP", &read), 1);  // the request is lower-cased
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg/sub/b.bmp", &read), 1);
    EXPECT_EQ(read, Noise(4000, 2));
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\" + CodePage("背景/立ち絵.BMP"), &read), 1);
    EXPECT_EQ(Text(read), "dbcs");
    // bg.dat exists but lacks the member, hence -1; for se there is no archive at all, hence 0.
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\c.bmp"), -1);
    EXPECT_EQ(Open<CLZSSArchiveFile>("se\\c.ogg"), 0);
    std::string archive, member;
    // Only the archive has to exist, not the member. There is no bg\sub.dat, so the split falls
    // after bg and the rest, folder included, is the member name.
    ASSERT_TRUE(FindDatArchive(Win(data) + "\\bg\\sub\\x.bmp", archive, member));
    EXPECT_EQ(archive, Win(data) + "\\bg.dat");
    EXPECT_EQ(member, "sub\\x.bmp");
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(DatTest, StoredNamesAreComparedAsTheyStandWithinTheirField)
{
    // Room for four entries, of which three are written; the last stays zero and the stream
    // follows it.
    std::vector<BYTE> bytes(4 * kDatEntrySize, 0);
    const std::string full(128, 'n');  // no NUL in the field
    const std::vector<BYTE> stream = MakeLzssStream(Bytes("payload"));
    const auto offset = static_cast<DWORD>(bytes.size());
    // All three entries point at the same stream, so whether an open succeeds depends on the name
    // alone. 7 is the length of "payload".
    WriteDatEntry(bytes.data(), {"Upper.bmp", 7, static_cast<DWORD>(stream.size()), offset});
    WriteDatEntry(bytes.data() + kDatEntrySize, {"x", 7, static_cast<DWORD>(stream.size()), offset});
    // Fills the whole 128-byte name field, so a reader that looks for a NUL would run on into the
    // size fields.
    std::memcpy(bytes.data() + kDatEntrySize, full.data(), 128);
    WriteDatEntry(bytes.data() + 2 * kDatEntrySize, {"lower.bmp", 7, static_cast<DWORD>(stream.size()), offset});
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    PutBytes(data + "/bg.dat", bytes);
    // Requests are lower-cased and stored names are not, so both spellings ask for "upper.bmp" and
    // neither meets "Upper.bmp".
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\upper.bmp"), -1);
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\Upper.bmp"), -1);
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\" + full), 1);
    // One character more than the field can hold must not match on its first 128.
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\" + full + "n"), -1);
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\lower.bmp"), 1);
}

TEST_F(DatTest, DamageIsReportedAndFails)
{
    const std::vector<BYTE> good = Archive({{"a.bin", Noise(3000, 5)}});
    CDatEntry entry;
    ASSERT_TRUE(ParseDatEntry(good.data(), entry));
    // Rewrites the first entry's numbers and leaves the stream as it is, so each case below has
    // one wrong value.
    auto with = [&](DWORD decoded, DWORD stored, DWORD offset) {
        std::vector<BYTE> bytes = good;
        WriteDatEntry(bytes.data(), {"a.bin", decoded, stored, offset});
        return bytes;
    };
    // Ranges outside the file give a read error, a wrong decoded size a decode error. With a
    // stored size of 0xFFFFFFF9 the sum offset + size wraps to offset - 7 in 32 bits, which looks
    // as if it lay inside the file. A decoded size of 3001 or 2999 fails because the stream yields
    // exactly 3000 bytes.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        const char* message;
    } cases[] = {
        {"offset past the end", with(entry.decodedSize, entry.storedSize, static_cast<DWORD>(good.size())), "[ReadError]"},
        {"stored size past the end", with(entry.decodedSize, 0xFFFFFFF9, entry.offset), "[ReadError]"},
        {"stream cut", std::vector<BYTE>(good.begin(), good.end() - 10), "[ReadError]"},
        {"decoded size too large", with(entry.decodedSize + 1, entry.storedSize, entry.offset), "[DecodeError]"},
        {"decoded size near 4 GiB", with(0xFFFFFFF9, entry.storedSize, entry.offset), "[DecodeError]"},
        {"decoded size too small", with(entry.decodedSize - 1, entry.storedSize, entry.offset), "[DecodeError]"},
    };
    for (const auto& c : cases) {
        g_Messages.clear();
        PutBytes(data + "/bg.dat", c.bytes);
        EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\a.bin"), -1) << c.what;
        // Asserted rather than expected, since the next line reads the first message.
        ASSERT_EQ(g_Messages.size(), 1u) << c.what;
        EXPECT_EQ(g_Messages[0], ExpectedMessage(c.message, "bg\\a.bin")) << c.what;
    }
    // Entries cut short or missing fail without a message.
    g_Messages.clear();
    // 100 bytes do not even hold the 128-byte name field of the first entry.
    PutBytes(data + "/bg.dat", std::vector<BYTE>(good.begin(), good.begin() + 100));
    EXPECT_EQ(Open<CLZSSArchiveFile>("bg\\a.bin"), -1);
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(DatTest, DamagedSingleFilesAreReported)
{
    const std::vector<BYTE> content = Noise(2000, 8);
    std::vector<BYTE> bytes = BuildDatSingle(content);
    // The first four bytes are the decoded size. The stream yields 2000 bytes, so 2001 can't be
    // met.
    WriteLe32(bytes.data(), 2001);
    PutBytes(data + "/a.bin.dat", bytes);
    // Unlike the archive reader's -1, damage here answers 0, and only the message tells it from a
    // missing file.
    EXPECT_EQ(Open<CLZSSSingleFile>("a.bin"), 0);
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_EQ(g_Messages[0], ExpectedMessage("[DecodeError]", "a.bin"));
    g_Messages.clear();
    WriteLe32(bytes.data(), 0xFFFFFFF0);
    PutBytes(data + "/a.bin.dat", bytes);
    EXPECT_EQ(Open<CLZSSSingleFile>("a.bin"), 0);
    // Only the number of messages is checked here; which kind it is stays open.
    EXPECT_EQ(g_Messages.size(), 1u);
    g_Messages.clear();
    PutBytes(data + "/a.bin.dat", {1, 0});
    EXPECT_EQ(Open<CLZSSSingleFile>("a.bin"), 0);  // shorter than its size field
    EXPECT_TRUE(g_Messages.empty());
}

TEST_F(DatTest, AnArchiveBesideTheDataFolderIsNotGameData)
{
    // The data folder is root/game, so game.dat would stand for the folder itself if the search
    // climbed one level too far.
    PutBytes(root + "/game.dat", Archive({{"a.bin", Bytes("outside")}}));
    EXPECT_EQ(Open<CLZSSArchiveFile>("a.bin"), 0);
}

}  // namespace
