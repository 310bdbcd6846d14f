/*
 * Exercises two on-disk records, the read positions of a script and the choices taken, and
 * compares the bytes they leave in the save folder with expected files built by hand. A round trip
 * alone would not notice a changed format; the literal bytes do. Objects write when they are
 * destroyed, so inner scopes close before a file is compared, and a new object then loads it. The
 * damage tests lay the file down first and check what is salvaged, that the original is unchanged
 * and that a .bad copy appears.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/store/choice_history.h"
#include "game/store/read_list.h"
#include "tests/game/store_test_support.h"

using store_test::U32;

namespace {
class HistoryTest : public store_test::SaveFolderTest {};
}  // namespace

TEST_F(HistoryTest, ReadListsAreKeptPerScript)
{
    {
        CReadList list;
        EXPECT_FALSE(list.Save());  // no script yet
        EXPECT_TRUE(list.Switch("scr/a01.scr"));
        // The forward slash has become a backslash, so both spellings of a script lead to one
        // file.
        EXPECT_EQ(list.GetPath(), "save\\read\\scr\\a01.scr");
        list.Set(5, true);
        // A repeated position is kept once: the file compared below starts with the count 2, not
        // 3.
        list.Set(5, true);
        list.Set(9, true);
        list.Set(7, false);  // not there: nothing changes
        EXPECT_EQ(list.GetPositions(), (std::vector<std::int32_t>{5, 9}));
        // Switching to the script in play saves and reloads the same list.
        EXPECT_TRUE(list.Switch("scr\\a01.scr"));
        EXPECT_EQ(list.GetPositions(), (std::vector<std::int32_t>{5, 9}));
        EXPECT_TRUE(list.Switch("scr\\a02.scr"));
        // The second script has no file yet, so its list starts empty instead of inheriting 5 and
        // 9.
        EXPECT_TRUE(list.GetPositions().empty());
        list.Set(0, true);
    }  // the destructor saves the list in play
    EXPECT_EQ(Read("save\\read\\scr\\a01.scr"), U32(2) + U32(5) + U32(9));
    EXPECT_EQ(Read("save\\read\\scr\\a02.scr"), U32(1) + U32(0));

    CReadList list;
    list.Switch("scr\\a01.scr");
    EXPECT_TRUE(list.Contains(9));
    list.Set(5, false);
    EXPECT_FALSE(list.Contains(5));
    list.Clear();
    EXPECT_EQ(list.GetPath(), "");
    EXPECT_FALSE(list.Contains(9));
}

TEST_F(HistoryTest, AScriptPathThatWouldLeaveTheReadFolderGetsNoList)
{
    // These files sit where the paths below would lead if followed from save\read: "..\cfg.sav"
    // reaches save\cfg.sav, and "..\..\data\x.scr" reaches data\x.scr.
    Write("save\\cfg.sav", "settings");
    Write("data\\x.scr", "data");
    for (const char* script : {"..\\cfg.sav", "scr\\..\\..\\cfg.sav", "..\\..\\data\\x.scr", "Z:\\tmp\\x", "\\x"}) {
        CReadList list;
        // Switch returns true even for a refused path; the empty GetPath and the failing Save are
        // what show the refusal.
        EXPECT_TRUE(list.Switch(script));
        EXPECT_EQ(list.GetPath(), "") << script;
        EXPECT_TRUE(list.GetPositions().empty()) << script;
        list.Set(3, true);
        EXPECT_FALSE(list.Save()) << script;
    }
    EXPECT_EQ(Read("save\\cfg.sav"), "settings");
    EXPECT_EQ(Read("data\\x.scr"), "data");
    EXPECT_EQ(Files(), (std::vector<std::string>{"data/x.scr", "save/cfg.sav"}));
}

TEST_F(HistoryTest, ADamagedReadListStaysAsItWas)
{
    // The count claims 1000 positions but two follow, so loading keeps 4 and 8.
    const std::string damaged = U32(1000) + U32(4) + U32(8);
    Write("save\\read\\scr\\a01.scr", damaged);
    CReadList list;
    list.Switch("scr\\a01.scr");
    EXPECT_EQ(list.GetPositions(), (std::vector<std::int32_t>{4, 8}));
    EXPECT_EQ(Read("save\\read\\scr\\a01.scr"), damaged);
    EXPECT_EQ(Read("save\\read\\scr\\a01.scr.bad"), damaged);
    list.Clear();  // nothing saved on destruction
}

TEST_F(HistoryTest, TheChoiceHistoryLoadsAtConstructionAndWritesAtTheEnd)
{
    {
        CChoiceHistory history;
        EXPECT_EQ(history.GetPath(), "save\\read\\selection.sav");
        EXPECT_TRUE(history.GetEntries().empty());
        history.Add(3, "sel_a");
        history.Add(3, "sel_a");
        history.Add(3, "sel_b");  // same id, other text: another entry
        history.Add(4, "");
        EXPECT_TRUE(history.Contains(3, "sel_b"));
        EXPECT_FALSE(history.Contains(4, "sel_a"));
        EXPECT_EQ(history.GetEntries().size(), 3u);
    }
    // An entry is its id, the text length with the terminating zero, then the bytes: "sel_a" gives
    // 6 and the empty text gives 1. No entry count comes first.
    EXPECT_EQ(Read("save\\read\\selection.sav"), U32(3) + U32(6) + std::string("sel_a\0", 6) + U32(3) + U32(6) +
                                                     std::string("sel_b\0", 6) + U32(4) + U32(1) + std::string(1, '\0'));
    CChoiceHistory history;
    EXPECT_TRUE(history.Contains(3, "sel_a"));
    EXPECT_TRUE(history.Contains(4, ""));
}

TEST_F(HistoryTest, ADamagedChoiceHistoryKeepsTheEntriesBeforeTheDamageAndTheFile)
{
    // The first entry is whole; the second announces 500 bytes of text and has three, so loading
    // stops there.
    const std::string damaged = U32(3) + U32(2) + std::string("a\0", 2) + U32(4) + U32(500) + "xyz";
    Write("save\\read\\selection.sav", damaged);
    CChoiceHistory history;
    EXPECT_EQ(history.GetEntries(), (std::vector<CChoiceHistory::Entry>{{3, "a"}}));
    EXPECT_EQ(Read("save\\read\\selection.sav"), damaged);
    EXPECT_EQ(Read("save\\read\\selection.sav.bad"), damaged);
    EXPECT_FALSE(history.Load());
}

TEST_F(HistoryTest, ADoubleByteCharacterEndingInABackslashIsNoSeparator)
{
    // "\x81\x5C" is one character: its trail byte equals "\" but never splits the name, so the ".."
    // after it is part of that name and the list stays in the read folder.
    CReadList list;
    list.Switch("\x81\\..\\a.scr");
    EXPECT_EQ(list.GetPath(), "save\\read\\\x81\\..\\a.scr");
    list.Set(1, true);
    EXPECT_TRUE(list.Save());
    // A match at index 0 means the path begins with save/read/.
    for (const std::string& file : Files()) EXPECT_EQ(file.rfind("save/read/", 0), 0u) << file;
    EXPECT_EQ(Files().size(), 1u);
}
