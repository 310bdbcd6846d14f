// .pak archives: naming, member lookup, nesting, damage, and the reuse of parsed directories.
#include "files/pak_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "files/file.h"
#include "files/pak_format.h"
#include "tests/files/scratch.h"
#include "tools/archive/archive_writer.h"

namespace {

class PakTest : public ScratchGame {
protected:
    std::vector<BYTE> Archive(const std::vector<CArchiveMember>& members)
    {
        std::vector<BYTE> bytes;
        std::string error;
        EXPECT_TRUE(BuildPakArchive(members, bytes, error)) << error;
        return bytes;
    }
    // The stored name is separate from the archive's file name, so a test can make the two
    // disagree.
    std::vector<BYTE> Single(const std::string& storedName, const std::string& text)
    {
        std::vector<BYTE> bytes;
        std::string error;
        EXPECT_TRUE(BuildPakSingle(storedName, Bytes(text), bytes, error)) << error;
        return bytes;
    }
    // Opens a member through the multi-file reader: 1, 0 or -1, and the text on 1.
    int OpenMember(const std::string& relative, std::string* text = nullptr)
    {
        // Uses the reader directly because CFile::Load answers only true or false and would hide
        // the difference between 0, no archive, and -1, an archive that fails.
        CZipArchiveFile file;
        const int result = file.Open(Win(data) + "\\" + relative);
        if (result == 1 && text) {
            text->assign(file.GetSize(), '\0');
            file.Read(text->data(), 1, file.GetSize());
        }
        return result;
    }
    // The single-file reader has no -1 in these tests: a missing archive, a wrong stored name and
    // damage all answer 0.
    int OpenSingle(const std::string& relative)
    {
        CZipSingleFile file;
        return file.Open(Win(data) + "\\" + relative);
    }
    static std::string LoadText(const std::string& path)
    {
        CFile file;
        if (!file.Load(path)) return "<none>";
        std::string text(file.GetSize(), '\0');
        file.Read(text.data(), 1, file.GetSize());
        return text;
    }
    // Archive files made in the test are older than the reuse rule's settling time.
    void Age(const std::string& host, int seconds)
    {
        // Moves the time of last write into the past. Without it a file just written would count
        // as unsettled and its parsed directory would not be reused.
        std::filesystem::last_write_time(host, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(seconds));
    }
};

TEST(PakNaming, SingleFileArchivesAreNamedByTheExtensionsBytes)
{
    // The extension after the last dot is replaced by its bytes in decimal, run together: b, m, p
    // are 98, 109, 112, but B, M, P are 66, 77, 80, so the case of the request decides which
    // archive is looked for. 0xB1 as a signed byte is 177 - 256 = -79, minus sign included in the
    // name.
    const struct {
        std::string request;
        std::string archive;
    } cases[] = {
        {"Z:\\g\\bg\\ev01.bmp", "Z:\\g\\bg\\ev0198109112.pak"},
        {"Z:\\g\\bg\\ev01.BMP", "Z:\\g\\bg\\ev01667780.pak"},  // the extension as it stands
        {"Z:\\g\\se\\a.b.ogg", "Z:\\g\\se\\a.b111103103.pak"},
        {"Z:\\g\\readme", "Z:\\g\\readme.pak"},
        {"Z:\\g\\x.\xB1\xB3", "Z:\\g\\x-79-77.pak"},  // bytes above 0x7F count as negative
    };
    for (const auto& c : cases) EXPECT_EQ(PakSingleArchiveName(c.request), c.archive) << c.request;
}

TEST(PakNaming, TheKeyIsTheSignedByteSumOfTheName)
{
    // The sum is 681, taken over the name as it stands.
    EXPECT_EQ(PakNameKey("ev01.bmp"), 'e' + 'v' + '0' + '1' + '.' + 'b' + 'm' + 'p');
    // Counting stops at the NUL, so c and d add nothing.
    EXPECT_EQ(PakNameKey(std::string("ab\0cd", 5)), 'a' + 'b');
    // The sum is -156, which becomes 0xFFFFFF64 where the key is used as a DWORD.
    EXPECT_EQ(PakNameKey("\xB1\xB3"), -79 - 77);
}

TEST_F(PakTest, MembersAreFoundInAnyCaseWithEitherSeparator)
{
    const std::string dbcs = CodePage("背景\\立ち絵.bmp");
    // 0x5C is also the backslash. Code that went byte by byte would split the character or turn
    // half of it into a slash, and the name would no longer match.
    const std::string trail5c = "\x95\x5C" "x.bmp";  // the second byte of a character is 0x5C
    PutBytes(data + "/bg.pak", Archive({{"sub\\A.bmp", Bytes("a")},
                                        {"sub2/b.bmp", Bytes("b")},
                                        {"mix\\x/y.bmp", Bytes("mixed")},
                                        {dbcs, Bytes("dbcs")},
                                        {trail5c, Bytes("trail")}}));
    // A request is tried with all backslashes and with all slashes, so "sub2/b.bmp" is found
    // either way. "mix\\x/y.bmp" equals neither "mix\\x\\y.bmp" nor "mix/x/y.bmp".
    const struct {
        std::string request;
        int result;
        std::string text;
    } cases[] = {
        {"bg\\sub\\a.BMP", 1, "a"},
        {"bg/sub/A.bmp", 1, "a"},
        {"bg\\sub\\\\a.bmp", 1, "a"},
        {"BG\\SUB2\\B.BMP", 1, "b"},
        {"bg\\sub2\\b.bmp", 1, "b"},
        {"bg\\mix\\x\\y.bmp", -1, ""},  // a stored name that mixes separators matches neither form
        {"bg\\mix/x/y.bmp", -1, ""},
        {"bg\\" + dbcs, 1, "dbcs"},
        {"bg\\" + CodePage("背景/立ち絵.BMP"), 1, "dbcs"},
        {"bg\\" + trail5c, 1, "trail"},
        {"bg\\" + std::string("\x95\x5C") + "X.BMP", 1, "trail"},
        {"bg\\sub\\c.bmp", -1, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(OpenMember(c.request, &text), c.result) << c.request;
        // OpenMember fills the text only on 1, so there is nothing to compare otherwise.
        if (c.result == 1) {
            EXPECT_EQ(text, c.text) << c.request;
        }
    }
    EXPECT_EQ(OpenMember("other\\a.bmp"), 0);  // no archive at all
}

TEST_F(PakTest, TheNearestArchiveIsTheOneUsed)
{
    // Both archives could serve bg\sub\a.bmp: the outer one as "sub\\a.bmp", the inner one as
    // "a.bmp".
    PutBytes(data + "/bg.pak", Archive({{"sub\\a.bmp", Bytes("outer")}, {"b.bmp", Bytes("outer b")}}));
    PutBytes(data + "/bg/sub.pak", Archive({{"a.bmp", Bytes("inner")}}));
    std::string archive, member;
    // The search goes from the deepest folder upwards, so bg\sub.pak comes before bg.pak, and the
    // member name is what follows the folder that matched.
    ASSERT_TRUE(FindPakArchive(Win(data) + "\\bg\\sub\\a.bmp", archive, member));
    EXPECT_EQ(archive, Win(data) + "\\bg\\sub.pak");
    EXPECT_EQ(member, "a.bmp");
    EXPECT_EQ(LoadText("bg\\sub\\a.bmp"), "inner");
    EXPECT_EQ(LoadText("bg\\sub\\b.bmp"), "<none>");  // only bg\sub.pak is looked at
    EXPECT_EQ(LoadText("bg\\b.bmp"), "outer b");
    // Neither x nor y nor the member has to exist; climbing from bg\x\y reaches bg.pak, and that
    // is enough.
    EXPECT_TRUE(IsInPakArchive(Win(data) + "\\bg\\x\\y\\z.bmp"));
    EXPECT_FALSE(IsInPakArchive(Win(data) + "\\se\\a.ogg"));
}

TEST_F(PakTest, SingleFileArchivesStoreTheirFileName)
{
    // 98109112 is "bmp" and 667780 is "BMP", so these two archives answer for requests that differ
    // only in the case of the extension. The stored name is compared without regard to case.
    PutBytes(data + "/bg/ev0198109112.pak", Single("EV01.bmp", "lower"));
    PutBytes(data + "/bg/ev01667780.pak", Single("ev01.BMP", "upper"));
    // The file name fits ev02.bmp but the stored name doesn't, so the archive must count as not
    // there.
    PutBytes(data + "/bg/ev0298109112.pak", Single("other.bmp", "wrong name"));
    EXPECT_TRUE(IsPakSingleFile(Win(data) + "\\bg\\ev01.bmp"));
    EXPECT_EQ(LoadText("bg\\ev01.bmp"), "lower");
    EXPECT_EQ(LoadText("bg\\ev01.BMP"), "upper");
    EXPECT_EQ(LoadText("BG\\EV01.bmp"), "lower");  // only the extension picks the archive
    EXPECT_FALSE(IsPakSingleFile(Win(data) + "\\bg\\ev02.bmp"));
    EXPECT_EQ(OpenSingle("bg\\ev02.bmp"), 0);
    PutBytes(data + "/bg/ev0398109112.pak", Archive({{"ev03.bmp", Bytes("multi")}}));
    EXPECT_FALSE(IsPakSingleFile(Win(data) + "\\bg\\ev03.bmp"));  // "4A" where "4S" is wanted
}

TEST_F(PakTest, DamagedMultiFileArchivesFailWithoutReadingPastThem)
{
    // Two members, so that the directory has an entry beyond the one being damaged and the first
    // block is not the last.
    const std::vector<BYTE> good = Archive({{"a.txt", Bytes("first member")}, {"b.txt", Noise(3000, 1)}});
    DWORD directorySize = 0;
    ParsePakHeader(good.data(), directorySize);
    // Member data starts right behind the header and the directory.
    const DWORD firstBlock = kPakHeaderSize + directorySize;
    // Offset and size are stored XORed with the key of the member's name. A test value must be
    // XORed the same way, or the reader would decode some other number.
    const auto keyA = static_cast<DWORD>(PakNameKey("a.txt"));
    // Puts a 32-bit value at a byte position in a fresh copy, so the cases do not add up.
    auto with = [&](size_t at, DWORD value) {
        std::vector<BYTE> bytes = good;
        WriteLe32(bytes.data() + at, value);
        return bytes;
    };
    const size_t offsetOfA = kPakHeaderSize + 4 + 6;  // after the header, the length and "a.txt\0"
    // The answer is 0 as long as the header is not that of a "4A" archive and -1 once it is.
    // Position 10 holds the directory size and 14 the first name length. A size of 0xFFFFFFF9 plus
    // 8 is 1 in 32 bits, so a check on that sum would find it small enough.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
        int result;
    } cases[] = {
        {"shorter than a header", std::vector<BYTE>(good.begin(), good.begin() + 10), 0},
        {"a foreign header", with(0, 0x12345678), 0},
        {"kind 4S", [&] { auto b = good; b[9] = 'S'; return b; }(), 0},
        {"directory past the end", with(10, static_cast<DWORD>(good.size())), -1},
        {"directory size near 4 GiB", with(10, 0xFFFFFFF0), -1},
        {"cut inside the directory", std::vector<BYTE>(good.begin(), good.begin() + 20), -1},
        {"first name length 0", with(14, 0), -1},
        {"name longer than the buffer", with(14, 265), -1},
        {"name past the directory", with(14, directorySize), -1},
        {"member offset past the end", with(offsetOfA, static_cast<DWORD>(good.size()) ^ keyA), -1},
        {"member size past the end", with(offsetOfA + 4, static_cast<DWORD>(good.size()) ^ keyA), -1},
        {"size + 8 wraps", with(offsetOfA + 4, 0xFFFFFFF9 ^ keyA), -1},
        {"member cut short", std::vector<BYTE>(good.begin(), good.begin() + firstBlock + 5), -1},
        {"block garbled", [&] { auto b = good; b[firstBlock + 4] ^= 0x55; return b; }(), -1},
        {"trailer too large", [&] { auto b = with(firstBlock, 0); return b; }(), -1},
    };
    // The cases share one path and are written right after each other, so a directory kept from
    // the previous case would show up as a wrong answer.
    for (const auto& c : cases) {
        PutBytes(data + "/bg.pak", c.bytes);
        EXPECT_EQ(OpenMember("bg\\a.txt"), c.result) << c.what;
        EXPECT_EQ(LoadText("bg\\a.txt"), "<none>") << c.what;
    }
    // The intact archive at the same path loads again, so nothing is remembered from the failures.
    PutBytes(data + "/bg.pak", good);
    std::string text;
    EXPECT_EQ(OpenMember("bg\\a.txt", &text), 1);
    EXPECT_EQ(text, "first member");
}

TEST_F(PakTest, EntriesBeforeDamageInTheDirectoryStillLoad)
{
    // An entry is the name length (4), the name with its NUL (6 for "a.txt") and the offset and
    // size (8), so the second entry begins 18 bytes into the directory.
    std::vector<BYTE> bytes = Archive({{"a.txt", Bytes("first")}, {"b.txt", Bytes("second")}});
    // The second entry's name length: past the directory.
    WriteLe32(bytes.data() + kPakHeaderSize + 4 + 6 + 8, 0x1000);
    PutBytes(data + "/bg.pak", bytes);
    EXPECT_EQ(LoadText("bg\\a.txt"), "first");
    // The archive is there, but the search for b.txt runs into the damage before it can find the
    // name.
    EXPECT_EQ(OpenMember("bg\\b.txt"), -1);
}

TEST_F(PakTest, DamagedSingleFileArchivesAnswerNotFound)
{
    const std::vector<BYTE> good = Single("a.txt", "content");
    const auto key = static_cast<DWORD>(PakNameKey("a.txt"));
    // As in the multi-file test, one 32-bit value is changed in a copy.
    auto with = [&](size_t at, DWORD value) {
        std::vector<BYTE> bytes = good;
        WriteLe32(bytes.data() + at, value);
        return bytes;
    };
    // Here the name length is at 10 and the name at 14; "a.txt" with its NUL takes six bytes,
    // which puts the offset at 20 and the size at 24, both XORed with the key. Thirteen bytes end
    // inside the name length.
    const struct {
        const char* what;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"short", std::vector<BYTE>(good.begin(), good.begin() + 13)},
        {"name length past the end", with(10, 0x7FFFFFFF)},
        {"name longer than the buffer", with(10, 300)},
        {"offset past the end", with(20, static_cast<DWORD>(good.size()) ^ key)},
        {"size past the end", with(24, 0xFFFFFFFF ^ key)},
        {"cut inside the block", std::vector<BYTE>(good.begin(), good.end() - 3)},
    };
    for (const auto& c : cases) {
        // 116120116 is "txt", so this is the archive looked up for a.txt.
        PutBytes(data + "/a116120116.pak", c.bytes);
        EXPECT_EQ(OpenSingle("a.txt"), 0) << c.what;
        EXPECT_EQ(LoadText("a.txt"), "<none>") << c.what;
    }
}

TEST_F(PakTest, AParsedDirectoryIsReusedOnlyWhileTheArchiveIsUnchanged)
{
    const std::string pak = data + "/bg.pak";
    PutBytes(pak, Archive({{"a.txt", Bytes("one")}}));
    // Old enough to count as settled, so the directory parsed by the first load may serve the
    // second.
    Age(pak, 60);
    EXPECT_EQ(LoadText("bg\\a.txt"), "one");
    EXPECT_EQ(LoadText("bg\\a.txt"), "one");

    // Rewritten in place, same size, another name: a new time of last write.
    PutBytes(pak, Archive({{"b.txt", Bytes("two")}}));
    // 30 seconds instead of 60 gives another time of last write, the one sign of change here
    // because path and size stay the same.
    Age(pak, 30);
    EXPECT_EQ(LoadText("bg\\a.txt"), "<none>");
    EXPECT_EQ(LoadText("bg\\b.txt"), "two");

    // Rewritten just now (the time stamp may not have moved on yet): never trusted.
    PutBytes(pak, Archive({{"c.txt", Bytes("333")}}));
    EXPECT_EQ(LoadText("bg\\c.txt"), "333");
    // Written again without ageing, with the same size and perhaps the same time stamp as the
    // version before, so only a fresh parse can tell that c.txt is gone.
    PutBytes(pak, Archive({{"d.txt", Bytes("444")}}));
    EXPECT_EQ(LoadText("bg\\c.txt"), "<none>");
    EXPECT_EQ(LoadText("bg\\d.txt"), "444");

    // Replaced by another file.
    const std::string fresh = root + "/fresh.pak";
    PutBytes(fresh, Archive({{"e.txt", Bytes("555")}}));
    // Aged before the move, so the path receives a finished archive with an old time stamp, as
    // when a file is copied in from elsewhere.
    Age(fresh, 60);
    std::filesystem::rename(fresh, pak);
    EXPECT_EQ(LoadText("bg\\e.txt"), "555");
}

}  // namespace
