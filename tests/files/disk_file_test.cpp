// Disk files: creating, appending, whole-element reads and the retrying handle.
#include "files/disk_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/files/scratch.h"

namespace {

class DiskFileTest : public ScratchGame {};

TEST_F(DiskFileTest, CreateAppendsOrEmpties)
{
    Put("game/log.txt", "old");
    CDiskFile file;
    ASSERT_TRUE(file.Create("log.txt", false));
    // Opening without emptying puts the position at the end, behind the three bytes of "old".
    EXPECT_EQ(file.Tell(), 3u);
    EXPECT_EQ(file.Write("+new", 4, 1), 1u);
    file.Close();
    EXPECT_EQ(Text(GetBytes(data + "/log.txt")), "old+new");
    // A name in another case opens the existing log.txt, and true empties it. On a host that tells
    // cases apart, a second file LOG.TXT would otherwise appear, which the last check rules out.
    ASSERT_TRUE(file.Create("LOG.TXT", true));
    EXPECT_EQ(file.GetSize(), 0u);
    // A count of 0 writes nothing and answers 0, which is no sign of failure.
    EXPECT_EQ(file.Write("x", 1, 0), 0u);
    EXPECT_EQ(file.Write("abc", 1, 3), 3u);
    file.Close();
    EXPECT_EQ(Text(GetBytes(data + "/log.txt")), "abc");
    EXPECT_FALSE(std::filesystem::exists(data + "/LOG.TXT"));
}

TEST_F(DiskFileTest, ReadsCountWholeElements)
{
    Put("game/ten.bin", "0123456789");
    CDiskFile file;
    ASSERT_EQ(file.Open("ten.bin"), 1);
    char buffer[32] = {};
    EXPECT_EQ(file.Read(buffer, 4, 3), 2u);  // 10 bytes: all read, two whole elements
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file.Tell(), 10u);
    EXPECT_EQ(file.Read(buffer, 1, 1), 0u);
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 0, 3), 0u);
    EXPECT_EQ(file.Read(buffer, 3, 0), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    // A product beyond 32 bits reads the rest, not a wrapped few bytes.
    EXPECT_EQ(file.Read(buffer, 0x80000000u, 2), 0u);
    EXPECT_EQ(file.Tell(), 10u);
    file.Rewind();
    // The full product is 0x100000010. The buffer has 32 bytes, enough because no more than the
    // file's ten can arrive.
    EXPECT_EQ(file.Read(buffer, 0x10000001u, 0x10), 0u);
    EXPECT_EQ(file.Tell(), 10u);
    // Two before the end is 8, where "89" is left.
    EXPECT_TRUE(file.Seek(-2, 2));
    EXPECT_EQ(file.Read(buffer, 2, 1), 1u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_FALSE(file.Seek(0, 3));
    EXPECT_EQ(file.Write("x", 1, 1), 0u);  // opened for reading
}

TEST_F(DiskFileTest, AFailedReadLeavesThePosition)
{
    Put("game/six.bin", "abcdef");
    CFileHandle handle;
    ASSERT_TRUE(handle.Open("six.bin"));
    char buffer[16];
    ASSERT_TRUE(handle.Seek(2, FILE_BEGIN));
    // CFileHandle reads all or nothing: four bytes are left, ten are wanted, so it fails and the
    // position is back at 2. CDiskFile::Read instead takes what is there and counts whole
    // elements.
    EXPECT_FALSE(handle.Read(buffer, 10));
    EXPECT_EQ(handle.Tell(), 2u);
    EXPECT_TRUE(handle.Read(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(handle.GetSize(), 6u);
    EXPECT_EQ(handle.GetSize64(), 6u);
    // The handle is open for reading; the refused write leaves the position at 2 + 4 = 6.
    EXPECT_FALSE(handle.Write("x", 1));
    EXPECT_EQ(handle.Tell(), 6u);
}

TEST_F(DiskFileTest, ClosedHandlesAnswerTheirFailureValues)
{
    CDiskFile file;
    EXPECT_EQ(file.Open("missing.bin"), 0);
    // Without an open file the size is 0xFFFFFFFF, not 0, so it can't be taken for an empty file,
    // while Tell answers 0.
    EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(file.Tell(), 0u);
    EXPECT_FALSE(file.Seek(0, 0));
    char b;
    EXPECT_EQ(file.Read(&b, 1, 1), 0u);
    std::filesystem::create_directories(data + "/folder");
    EXPECT_EQ(file.Open("folder"), 0);  // a folder is not a file
    CFileHandle handle;
    // The 64-bit size has its own failure value, all 64 bits set.
    EXPECT_EQ(handle.GetSize64(), ~ULONGLONG{0});
    EXPECT_FALSE(handle.SetEnd());
    EXPECT_FALSE(handle.Flush());
    EXPECT_FALSE(handle.Read(&b, 1));
}

TEST_F(DiskFileTest, SetEndCutsAWritableFileAndFlushSyncs)
{
    CFileHandle handle;
    ASSERT_TRUE(handle.Create("cut.bin", true));
    ASSERT_TRUE(handle.Write("0123456789", 10));
    ASSERT_TRUE(handle.Seek(4, FILE_BEGIN));
    // Cuts at the current position, so the seek to 4 decides what is kept.
    EXPECT_TRUE(handle.SetEnd());
    EXPECT_EQ(handle.GetSize(), 4u);
    EXPECT_TRUE(handle.Flush());
    // Closed before the host file is read back by its own path.
    handle.Close();
    EXPECT_EQ(Text(GetBytes(data + "/cut.bin")), "0123");
}

}  // namespace
