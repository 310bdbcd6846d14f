// The file facade: where a game file comes from, what it may name, and writing files on disk.
#include "files/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/files/scratch.h"
#include "tools/archive/archive_writer.h"

namespace {

class FileTest : public ScratchGame {
protected:
    // The whole file through the facade, or "<none>".
    static std::string LoadText(const std::string& path)
    {
        CFile file;
        if (!file.Load(path)) return "<none>";
        std::string text(file.GetSize(), '\0');
        // Reads the file as one element of its full size, so 1 means every byte arrived. An empty
        // file skips the read, because an element size of 0 would answer 0 and look like a short
        // one.
        if (!text.empty() && file.Read(text.data(), file.GetSize(), 1) != 1) return "<short>";
        return text;
    }
    // Returns void because ASSERT_TRUE can only be used in such a function. The path is relative
    // to root, while LoadText takes a game path relative to the data folder.
    void PutPak(const std::string& relative, const std::vector<CArchiveMember>& members) const
    {
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(BuildPakArchive(members, bytes, error)) << error;
        PutBytes(root + "/" + relative, bytes);
    }
    // The stored name and the archive's file name are given apart; the archive is found only if
    // its name carries the extension's byte values, such as 116120116 for "txt".
    void PutSingle(const std::string& relative, const std::string& storedName, const std::string& text) const
    {
        std::vector<BYTE> bytes;
        std::string error;
        ASSERT_TRUE(BuildPakSingle(storedName, Bytes(text), bytes, error)) << error;
        PutBytes(root + "/" + relative, bytes);
    }
};

TEST_F(FileTest, LooseFilesAreFoundWithEitherSlashAndInAnyCase)
{
    Put("game/BG/Ev01.bmp", "picture");
    Put("game/背景/立ち絵.BMP", "double-byte");
    // The variants cover doubled separators, "." and ".." steps that stay inside the data folder,
    // and an absolute path into it.
    const std::string cases[] = {"bg\\ev01.bmp", "BG/EV01.BMP", "bg\\\\Ev01.bmp", ".\\bg\\..\\bg\\ev01.bmp",
                                 Win(data) + "\\bg\\ev01.bmp"};
    for (const std::string& path : cases) EXPECT_EQ(LoadText(path), "picture") << path;
    EXPECT_EQ(LoadText(CodePage("背景\\立ち絵.bmp")), "double-byte");
    EXPECT_EQ(LoadText(CodePage("背景/立ち絵.BMP")), "double-byte");
}

TEST_F(FileTest, LooseBeatsSingleFileBeatsMultiFileBeatsCdRom)
{
    // Set up before the first load, because the drives are looked for just once.
    UseCdRom();
    Put("game/bg/a.txt", "loose");
    PutSingle("game/bg/a116120116.pak", "A.TXT", "single");
    PutPak("game/bg.pak", {{"a.txt", Bytes("multi")}});
    Put("cd/data/gamedata/bg/a.txt", "cdrom");

    EXPECT_EQ(LoadText("bg\\a.txt"), "loose");
    // Each removal takes away the source that won, so the next in order must answer for the same
    // path.
    std::filesystem::remove(data + "/bg/a.txt");
    EXPECT_EQ(LoadText("bg\\a.txt"), "single");
    std::filesystem::remove(data + "/bg/a116120116.pak");
    EXPECT_EQ(LoadText("bg\\a.txt"), "multi");
    std::filesystem::remove(data + "/bg.pak");
    EXPECT_EQ(LoadText("bg\\a.txt"), "cdrom");
}

TEST_F(FileTest, AnArchiveThatLacksTheMemberEndsTheSearch)
{
    UseCdRom();
    PutPak("game/bg.pak", {{"a.txt", Bytes("multi")}});
    Put("cd/data/gamedata/bg/b.txt", "cdrom");
    Put("cd/data/gamedata/other/c.txt", "cdrom");
    EXPECT_EQ(LoadText("bg\\b.txt"), "<none>");  // found the archive, not the member: no CD-ROM
    EXPECT_EQ(LoadText("other\\c.txt"), "cdrom");  // nothing found at all: the CD-ROM
}

TEST_F(FileTest, TheDrivesAreScannedOnceOnTheFirstFallback)
{
    // The file is there from the start, so only the absence of the drive can explain the misses
    // below.
    Put("cd/data/gamedata/bg/a.txt", "cdrom");
    EXPECT_EQ(LoadText("bg\\a.txt"), "<none>");  // no CD-ROM folder: no drive
    UseCdRom();
    EXPECT_EQ(LoadText("bg\\a.txt"), "<none>");  // a drive that appears later is not seen
}

TEST_F(FileTest, TheCdRomIsTriedOnlyForRelativePathsWithTheFallbackOn)
{
    UseCdRom();
    Put("cd/data/gamedata/bg/a.txt", "cdrom");
    // A global switch, turned on again two lines down so that the remaining checks run with the
    // fallback.
    g_CdRomFallback = false;
    EXPECT_EQ(LoadText("bg\\a.txt"), "<none>");
    g_CdRomFallback = true;
    // The same file asked for by its absolute path in the data folder is not looked up on the
    // CD-ROM.
    EXPECT_EQ(LoadText(Win(data) + "\\bg\\a.txt"), "<none>");
    EXPECT_EQ(LoadText("BG\\A.TXT"), "cdrom");
    EXPECT_EQ(LoadText("bg\\..\\..\\a.txt"), "<none>");  // never above the drive's data folder
}

TEST_F(FileTest, PathsOutsideTheGameFoldersAreMissing)
{
    UseCdRom();
    Put("outside.txt", "secret");
    Put("cd/secret.txt", "secret");
    Put("cd/data/gamedata/ok.txt", "ok");
    Put("saves/slot.sav", "save");
    // The folders reached through special names must hold too: "save\\..\\..\\" climbs out of the
    // save folder, and "..\\..\\secret.txt", taken from cd/data/gamedata, would end at
    // cd/secret.txt.
    const std::string cases[] = {"..\\outside.txt", Win(root) + "\\outside.txt", "C:\\outside.txt",
                                 "\\\\server\\share\\x", "..\\..\\..\\..\\..\\..\\etc\\passwd",
                                 "save\\..\\..\\outside.txt", "..\\..\\secret.txt"};
    for (const std::string& path : cases) EXPECT_EQ(LoadText(path), "<none>") << path;
    // The counterpart to the refusals: the save folder, the CD-ROM fallback and an absolute path
    // on the CD-ROM drive do load, so the misses above are not due to unreachable folders.
    EXPECT_EQ(LoadText("save\\slot.sav"), "save");
    EXPECT_EQ(LoadText("ok.txt"), "ok");
    EXPECT_EQ(LoadText("Q:\\data\\gamedata\\ok.txt"), "ok");
}

TEST_F(FileTest, AnArchiveBesideTheDataFolderIsNotGameData)
{
    // root/game.pak would stand for the data folder itself.
    PutPak("game.pak", {{"a.txt", Bytes("outside")}});
    EXPECT_EQ(LoadText("a.txt"), "<none>");
    // The same kind of archive one level down, inside the data folder, is accepted.
    PutPak("game/sub.pak", {{"a.txt", Bytes("inside")}});
    EXPECT_EQ(LoadText("sub\\a.txt"), "inside");
}

TEST_F(FileTest, FoldersAndEmptyPathsDoNotLoad)
{
    std::filesystem::create_directories(data + "/bg");
    CFile file;
    EXPECT_FALSE(file.Load(""));
    EXPECT_FALSE(file.Load("bg"));
    // With nothing loaded the facade answers 0 for the size, whereas a closed CDiskFile gives
    // 0xFFFFFFFF.
    EXPECT_EQ(file.GetSize(), 0u);
    char byte;
    EXPECT_EQ(file.Read(&byte, 1, 1), 0u);
    EXPECT_FALSE(file.Seek(0, 0));
    EXPECT_EQ(file.Tell(), 0u);
}

TEST_F(FileTest, ReadSeekAndTellThroughEveryKind)
{
    Put("game/loose.bin", "0123456789");
    PutPak("game/pak.pak", {{"member.bin", Bytes("0123456789")}});
    // 98, 105 and 110 are the byte values of "bin", so this archive answers for single.bin.
    PutSingle("game/single98105110.pak", "single.bin", "0123456789");
    // One loose file, one member of a multi-file archive and one single-file archive, all with the
    // same ten bytes, must behave alike.
    for (const char* path : {"loose.bin", "pak\\member.bin", "single.bin"}) {
        CFile file;
        ASSERT_TRUE(file.Load(path)) << path;
        EXPECT_EQ(file.GetSize(), 10u);
        char buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, 4, 3), 2u) << path;  // 10 bytes: two whole elements, all bytes read
        EXPECT_EQ(std::string(buffer, 10), "0123456789");
        EXPECT_EQ(file.Tell(), 10u);
        // Three before the end is 7, so the next read gives "789".
        EXPECT_TRUE(file.Seek(-3, 2));
        EXPECT_EQ(file.Read(buffer, 1, 3), 3u);
        EXPECT_EQ(std::string(buffer, 3), "789");
        EXPECT_FALSE(file.Seek(0, 3));
        file.Rewind();
        EXPECT_EQ(file.Read(buffer, 10, 1), 1u);
        EXPECT_EQ(file.Write(buffer, 1, 1), 0u) << path;  // opened for reading
    }
}

TEST_F(FileTest, CreateWritesDiskFilesIntoTheSaveFolderOnDemand)
{
    CFile file;
    EXPECT_FALSE(file.Create("save\\missing\\slot.sav", true));  // folders are not made by Create
    // "save\\" leads to root/saves and not to a folder in the data folder; the checks below look
    // at both places.
    ASSERT_TRUE(file.Create("save\\slot.sav", true));
    EXPECT_EQ(file.Write("abc", 1, 3), 3u);
    file.Close();
    EXPECT_EQ(Text(GetBytes(root + "/saves/slot.sav")), "abc");
    EXPECT_FALSE(std::filesystem::exists(data + "/save"));

    ASSERT_TRUE(file.Create("save\\slot.sav", false));  // appends
    // One element of two bytes, so the answer is 1 and not 2.
    EXPECT_EQ(file.Write("de", 2, 1), 1u);
    file.Close();
    EXPECT_EQ(LoadText("save\\slot.sav"), "abcde");
    ASSERT_TRUE(file.Create("save\\SLOT.SAV", true));  // the same file, emptied
    file.Close();
    EXPECT_EQ(LoadText("save\\slot.sav"), "");
}

TEST_F(FileTest, ArchiveMembersCannotBeWritten)
{
    PutPak("game/pak.pak", {{"member.bin", Bytes("data")}});
    CFile file;
    ASSERT_TRUE(file.Load("pak\\member.bin"));
    EXPECT_EQ(file.Write("x", 1, 1), 0u);
    // Loads the member afresh to show that the refused write changed nothing in the archive.
    EXPECT_EQ(LoadText("pak\\member.bin"), "data");
}

}  // namespace
