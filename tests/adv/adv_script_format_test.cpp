#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "adv/adv_command_control.h"
#include "adv/adv_script_format.h"

namespace {

void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A record with the given id and next id, every other field empty, as the tool writes it.
std::string Record(std::uint32_t id, std::uint32_t next = 0)
{
    std::string out;
    PutU32(out, id);
    for (int i = 0; i < 3 + 32; ++i) PutU32(out, 0);  // grid x, grid y, kind, ints
    PutU32(out, next);
    for (int i = 0; i < 16; ++i) PutU32(out, 0);
    for (int i = 0; i < 33; ++i) {
        PutU32(out, 1);
        out.push_back('\0');
    }
    return out;
}

std::string File(std::uint32_t count, const std::string& records)
{
    std::string out(adv_script_format::Magic, adv_script_format::MagicSize);
    PutU32(out, count);
    return out + records;
}

CAdvCommand FullCommand()
{
    CAdvCommand command;
    command.m_Kind = 34;
    for (int i = 0; i < CAdvCommand::IntCount; ++i) command.m_Ints[i] = i * 1000 - 7;
    for (int i = 0; i < CAdvCommand::StringCount; ++i) command.m_Strings[i] = "s" + std::to_string(i);
    command.m_Strings[5] = "\xC4\xE3\xBA\xC3";  // double-byte text stays as it is
    command.m_Strings[6].clear();
    command.m_NextId = 9;
    for (int i = 0; i < CAdvCommand::LinkCount; ++i) command.m_Links[i] = static_cast<std::uint32_t>(100 + i);
    command.m_GridX = -3;
    command.m_GridY = 12;
    command.m_Label = "label";
    return command;
}

}  // namespace

TEST(ScriptFormat, GoldenSizes)
{
    CAdvCommandControl control;
    EXPECT_EQ(control.SaveToMemory().size(), 23u);
    CAdvCommand start;
    control.AddStartCommand(start);
    const std::string image = control.SaveToMemory();
    EXPECT_EQ(image.size(), 400u);  // the header and one empty record of 377 bytes
    EXPECT_EQ(image, File(1, Record(1)));
    EXPECT_EQ(std::memcmp(image.data(), "TAVOSDK_ADVSCRIPT2\0\x01\0\0\0", 23), 0);

    CAdvCommand labelled;
    labelled.m_Label = "abc";
    control.AddCommand(labelled);
    EXPECT_EQ(control.SaveToMemory().size(), 400u + 377u + 3u);
}

TEST(ScriptFormat, EveryFieldRoundTrips)
{
    CAdvCommandControl written;
    CAdvCommand start;
    start.m_Label = "\xA1\xF6\xA1\xF6";
    written.AddStartCommand(start);
    const CAdvCommand full = FullCommand();
    const std::uint32_t id = written.AddCommand(full);
    EXPECT_EQ(id, 3u);

    const std::string image = written.SaveToMemory();
    CAdvCommandControl read;
    ASSERT_TRUE(read.LoadFromMemory(image.data(), image.size()));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetCurrentId(), 1u);  // the start node is current after a load
    EXPECT_TRUE(read.GetCommandAt(0)->HasSameContent(*written.GetCommandAt(0)));
    EXPECT_TRUE(read.GetCommandAt(1)->HasSameContent(*written.GetCommandAt(1)));
    EXPECT_EQ(read.GetCommandAt(1)->m_Strings[5], "\xC4\xE3\xBA\xC3");
    EXPECT_EQ(read.SaveToMemory(), image);
}

TEST(ScriptFormat, RecordsWithoutAnIdAreNumberedAsTheyAreRead)
{
    // The largest id so far, but at least 2, plus 1.
    CAdvCommandControl control;
    std::string records = Record(1) + Record(0);
    ASSERT_TRUE(control.LoadFromMemory(File(2, records).data(), File(2, records).size()));
    EXPECT_EQ(control.GetCommandAt(1)->m_Id, 3u);

    records = Record(40) + Record(0) + Record(7) + Record(0);
    const std::string file = File(4, records);
    ASSERT_TRUE(control.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(control.GetCommandAt(1)->m_Id, 41u);
    EXPECT_EQ(control.GetCommandAt(3)->m_Id, 42u);
    EXPECT_EQ(control.GetCurrentCommand(), nullptr);  // no start node
}

TEST(ScriptFormat, DuplicateIdsAreKeptAndLookupsFindTheFirst)
{
    const std::string file = File(3, Record(1, 5) + Record(5, 1) + Record(5, 2));
    CAdvCommandControl control;
    ASSERT_TRUE(control.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(control.GetCount(), 3);
    EXPECT_EQ(control.FindCommand(5), control.GetCommandAt(1));
    EXPECT_EQ(control.GetNextId(5), 1u);
    // The next cache points only at commands read before: 1 -> 5 came later, 5 -> 1 came before.
    EXPECT_EQ(control.GetCommandAt(0)->m_NextCache, nullptr);
    EXPECT_EQ(control.GetCommandAt(1)->m_NextCache, control.GetCommandAt(0));
}

TEST(ScriptFormat, StringsEndAtTheirFirstZeroAndALengthOfZeroIsEmpty)
{
    std::string record = Record(1);
    // Give the label (just after the fixed fields) a stored length of 6: "ab", a zero, "cd", then the
    // terminator; and the first string a stored length of 0.
    const std::size_t label = adv_script_format::FixedRecordSize;
    std::string changed = record.substr(0, label);
    PutU32(changed, 6);
    changed += std::string("ab\0cd\0", 6);
    PutU32(changed, 0);
    changed += record.substr(label + 10);  // the rest after the label and the first string
    const std::string file = File(1, changed);
    CAdvCommandControl control;
    ASSERT_TRUE(control.LoadFromMemory(file.data(), file.size()));
    EXPECT_EQ(control.GetCommandAt(0)->m_Label, "ab");
    EXPECT_EQ(control.GetCommandAt(0)->m_Strings[0], "");
    EXPECT_EQ(control.GetCommandAt(0)->m_Strings[1], "");
}

TEST(ScriptFormat, ABadMagicIsRefused)
{
    for (const char* magic : {"TAVOSDK_ADVSCRIPT1", "tavosdk_advscript2", "TAVOSDK_ADVSCRIPT"}) {
        std::string file = File(1, Record(1));
        std::memcpy(file.data(), magic, std::strlen(magic) + 1);
        CAdvCommandControl control;
        EXPECT_FALSE(control.LoadFromMemory(file.data(), file.size())) << magic;
        EXPECT_EQ(control.GetCount(), 0);
    }
    // A byte after the magic's zero is part of the 19 bytes compared.
    std::string file = File(1, Record(1));
    file[18] = 'X';
    CAdvCommandControl control;
    EXPECT_FALSE(control.LoadFromMemory(file.data(), file.size()));
}

TEST(ScriptFormat, EveryShortenedFileFailsAsAWhole)
{
    const std::string file = File(2, Record(1, 3) + Record(3));
    CAdvCommandControl control;
    ASSERT_TRUE(control.LoadFromMemory(file.data(), file.size()));
    for (std::size_t size = 0; size < file.size(); ++size) {
        const std::string cut = file.substr(0, size);  // its own allocation, so a read past it is caught
        ASSERT_FALSE(control.LoadFromMemory(cut.data(), cut.size())) << size;
        ASSERT_EQ(control.GetCount(), 0);
        ASSERT_EQ(control.GetCurrentCommand(), nullptr);
    }
}

TEST(ScriptFormat, CountsAndLengthsBeyondTheFileAreRefused)
{
    CAdvCommandControl control;
    const std::string huge = File(0xFFFFFFFFu, Record(1));
    EXPECT_FALSE(control.LoadFromMemory(huge.data(), huge.size()));
    const std::string two = File(2, Record(1));
    EXPECT_FALSE(control.LoadFromMemory(two.data(), two.size()));

    for (std::uint32_t length : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 400u}) {
        std::string record = Record(1);
        std::string changed = record.substr(0, adv_script_format::FixedRecordSize);
        PutU32(changed, length);
        changed += record.substr(adv_script_format::FixedRecordSize + 4);
        const std::string file = File(1, changed);
        EXPECT_FALSE(control.LoadFromMemory(file.data(), file.size())) << length;
    }
}
