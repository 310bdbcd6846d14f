/*
 * Saves command scripts to disk and loads them back through the platform's data folder, checking
 * the contents, the current command and what a failed load leaves behind. Each test gets its own
 * temporary root, which the fixture makes the data folder before a script is touched and deletes
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "adv/adv_command_control.h"
#include "platform/kernel/folders.h"

namespace {

class ScriptFileTest : public ::testing::Test {
protected:
    ScriptFileTest()
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/zt-adv-XXXXXX";
        m_Root = mkdtemp(pattern);
        std::filesystem::create_directories(m_Root + "/data/scr");
        platform::SetDataFolder(m_Root + "/data");
        platform::SetSaveFolder(m_Root + "/save");
    }
    ~ScriptFileTest() override { std::filesystem::remove_all(m_Root); }

    void Write(const std::string& relative, const std::string& content)
    {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before a following Load.
        std::ofstream(m_Root + "/data/" + relative, std::ios::binary) << content;
    }

    std::string m_Root;
};

}  // namespace

TEST_F(ScriptFileTest, ScriptsLoadThroughTheFileLayerAndSaveWhole)
{
    CAdvCommandControl written;
    CAdvCommand start, text;
    // Names the text command before it exists: new ids are the largest so far, but at least 2,
    // plus 1, so after start id 1 comes 3.
    start.m_NextId = 3;
    written.AddStartCommand(start);
    text.m_Kind = 10;
    text.m_Strings[0] = "hello";
    written.AddCommand(text);
    ASSERT_TRUE(written.Save("scr\\a01.scr"));
    EXPECT_EQ(written.GetFileName(), "scr\\a01.scr");

    CAdvCommandControl read;
    ASSERT_TRUE(read.Load("SCR/A01.SCR"));  // any case, either separator
    EXPECT_EQ(read.GetFileName(), "SCR/A01.SCR");
    EXPECT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetCurrentId(), 1u);
    EXPECT_EQ(read.FindCommand(3)->m_Strings[0], "hello");
    EXPECT_FALSE(std::filesystem::exists(m_Root + "/data/scr/a01.scr.tmp"));
}

TEST_F(ScriptFileTest, AMissingOrDamagedFileLeavesTheScriptEmpty)
{
    CAdvCommandControl control;
    CAdvCommand start;
    control.AddStartCommand(start);
    control.SetCurrent(1);
    EXPECT_FALSE(control.Load("scr\\missing.scr"));
    EXPECT_EQ(control.GetCount(), 0);
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);

    ASSERT_TRUE(control.Save("scr\\whole.scr"));
    std::ifstream in(m_Root + "/data/scr/whole.scr", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The script saved here is empty, 19 bytes of magic and a 4-byte count, so 22 of 23 bytes
    // remain and the count is incomplete.
    Write("scr/cut.scr", whole.substr(0, whole.size() - 1));
    EXPECT_FALSE(control.Load("scr\\cut.scr"));
    EXPECT_EQ(control.GetCount(), 0);
    EXPECT_FALSE(control.Load("..\\..\\etc\\passwd"));  // outside the game's folders
}
