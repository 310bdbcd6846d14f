/*
 * Checks two byte formats and one path rule without touching the disk. MakePath must turn a script
 * name into a path under save\read, or an empty string when the name could lead elsewhere. For the
 * read list and the choice history, expected files are built by hand from little-endian words,
 * compared with Encode, then handed whole or damaged to Decode. Decode returns false on damage but
 * still hands over the entries it read whole before that point.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/store/choice_history.h"
#include "game/store/read_list.h"

namespace {
// Lowest byte first, whatever the host's order: 0x80000000 becomes 00 00 00 80.
std::string U32(std::uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}
// The pointer borrows from the string; a temporary passed here lasts just until the end of the
// full expression, long enough for the Decode call around it.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }
}  // namespace

TEST(ReadListPath, StaysInsideTheReadFolder)
{
    const struct {
        const char* script;
        const char* path;
    } cases[] = {
        {"scr/a01.scr", "save\\read\\scr\\a01.scr"},
        {"scr\\\\sub//a01.scr", "save\\read\\scr\\sub\\a01.scr"},
        {"a.scr", "save\\read\\a.scr"},
        {"scr\\\x95\x5C.scr", "save\\read\\scr\\\x95\x5C.scr"},  // a trail byte equal to "\" is no separator
        {"scr\\..x\\a.scr", "save\\read\\scr\\..x\\a.scr"},
        {"", ""},
        {"..\\cfg.sav", ""},
        {"scr\\..\\..\\cfg.sav", ""},
        {"scr/../a.scr", ""},
        {".\\a.scr", ""},
        {"\\etc\\passwd", ""},
        {"/etc/passwd", ""},
        {"C:\\a.scr", ""},
        {"C:a.scr", ""},
        {"Z:/tmp/a", ""},
        {"\\\\server\\share\\a", ""},
        {"scr\\", ""},
        {"scr\\..", ""},
    };
    // Either slash separates and runs of them collapse into one backslash. A component of . or ..
    // refuses the name even if the result would stay inside, as in scr/../a.scr, while ..x is an
    // ordinary name.
    for (const auto& c : cases) EXPECT_EQ(CReadList::MakePath(c.script), c.path) << c.script;
}

TEST(ReadListCodec, CountsAreCheckedAgainstTheFile)
{
    std::vector<std::int32_t> ids;
    const std::string file = CReadList::Encode({5, -1, 3});
    EXPECT_EQ(file, U32(3) + U32(5) + U32(0xFFFFFFFF) + U32(3));
    ASSERT_TRUE(CReadList::Decode(Bytes(file), file.size(), ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{5, -1, 3}));
    // The list still holds three ids from the call before, so the empty result also shows that
    // Decode clears its output.
    EXPECT_TRUE(CReadList::Decode(Bytes(U32(0)), 4, ids));
    EXPECT_TRUE(ids.empty());

    // Cut short, or a count beyond the file: damaged, with the whole ids that are there.
    EXPECT_FALSE(CReadList::Decode(Bytes(file), file.size() - 1, ids));
    // The file is 16 bytes; at 15 the count still says 3, but just two whole ids follow it.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{5, -1}));
    const std::string huge = U32(0x7FFFFFFF) + U32(8);
    EXPECT_FALSE(CReadList::Decode(Bytes(huge), huge.size(), ids));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{8}));
    const std::string negative = U32(0x80000000) + U32(8);
    EXPECT_FALSE(CReadList::Decode(Bytes(negative), negative.size(), ids));
    // A count with the top bit set yields no ids, although one whole id follows it.
    EXPECT_TRUE(ids.empty());
    // Three bytes cannot even hold the count.
    EXPECT_FALSE(CReadList::Decode(Bytes(file), 3, ids));
}

TEST(ChoiceHistoryCodec, RecordsUntilTheEndAndDamageEndsTheReading)
{
    using Entry = CChoiceHistory::Entry;
    const std::vector<Entry> entries = {{7, "sel_a"}, {-2, ""}, {7, "sel_b"}};
    const std::string file = CChoiceHistory::Encode(entries);
    // An empty text is stored with a length of 1: the zero alone.
    EXPECT_EQ(file, U32(7) + U32(6) + std::string("sel_a\0", 6) + U32(0xFFFFFFFE) + U32(1) + std::string(1, '\0') +
                        U32(7) + U32(6) + std::string("sel_b\0", 6));
    std::vector<Entry> read;
    ASSERT_TRUE(CChoiceHistory::Decode(Bytes(file), file.size(), read));
    EXPECT_EQ(read, entries);
    EXPECT_TRUE(CChoiceHistory::Decode(Bytes(file), 0, read));
    EXPECT_TRUE(read.empty());

    // The records take 14, 9 and 14 bytes, 37 in all. The cuts at 36, 31 and 27 leave the third
    // without its last byte, without its text, and without its length.
    for (std::size_t cut : {file.size() - 1, file.size() - 6, file.size() - 10}) {
        EXPECT_FALSE(CChoiceHistory::Decode(Bytes(file), cut, read)) << cut;
        EXPECT_EQ(read, (std::vector<Entry>{entries[0], entries[1]})) << cut;
    }
    // The length claims far more than the three bytes left, so the record is dropped whole.
    const std::string huge = U32(1) + U32(0xFFFFFFFF) + "abc";
    EXPECT_FALSE(CChoiceHistory::Decode(Bytes(huge), huge.size(), read));
    EXPECT_TRUE(read.empty());
    // A length of 0 (never written) is an empty text.
    const std::string zero = U32(1) + U32(0) + U32(2) + U32(2) + std::string("x\0", 2);
    EXPECT_TRUE(CChoiceHistory::Decode(Bytes(zero), zero.size(), read));
    EXPECT_EQ(read, (std::vector<Entry>{{1, ""}, {2, "x"}}));
}
