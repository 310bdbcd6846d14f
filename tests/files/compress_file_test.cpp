// The memory file the archive readers fill, and the block copier.
#include "files/compress_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kernel/cpu.h"
#include "tests/files/scratch.h"

namespace {

// A memory file over a fixed block, as an archive reader would fill it.
class CMemoryFile : public CCompressFileBase {
public:
    explicit CMemoryFile(std::vector<BYTE> content) : m_Content(std::move(content)) {}
    // Closing here, while the object is still a CMemoryFile, lets a virtual call to _Unload reach
    // the override below; once a base destructor runs, m_Content is gone and the override is out
    // of reach.
    ~CMemoryFile() override { Close(); }
    // What _Load answers next. The block is handed over only at 1, so a test can turn a later Open
    // into a failure by changing this.
    int m_Answer = 1;
    int m_Unloads = 0;

protected:
    int _Load(const std::string&) override
    {
        // m_Content is not changed after construction, so the pointer handed over stays good as
        // long as the object lives.
        if (m_Answer == 1) _SetBlock(m_Content.data(), static_cast<DWORD>(m_Content.size()));
        return m_Answer;
    }
    void _Unload() override { ++m_Unloads; }

private:
    std::vector<BYTE> m_Content;
};

TEST(CompressFileTest, ReadsCountWholeElementsAndCopyOnlyWhatIsThere)
{
    CMemoryFile file(ScratchGame::Bytes("0123456789"));
    ASSERT_EQ(file.Open("x"), 1);
    BYTE buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(file.Read(buffer, 4, 3), 2u);  // 10 bytes left: all copied, two whole elements
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), "0123456789#");
    EXPECT_EQ(file.Tell(), 10u);
    EXPECT_EQ(file.Read(buffer, 1, 1), 0u);

    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 0, 5), 0u);
    EXPECT_EQ(file.Read(buffer, 5, 0), 0u);
    EXPECT_EQ(file.Tell(), 0u);

    // Element size times count beyond 32 bits copies the rest, never more.
    std::memset(buffer, '#', sizeof buffer);
    // 0x80000000 * 2 is 0x100000000, which is 0 in 32 bits, and a wrapped product would copy
    // nothing. The ten bytes must arrive all the same, and the answer is 0 because no element of 2
    // GiB is complete.
    EXPECT_EQ(file.Read(buffer, 0x80000000u, 2), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 11), "0123456789#");
    file.Rewind();
    EXPECT_EQ(file.Read(buffer, 0x10000001u, 0x10), 0u);  // wraps to 0x10 in 32 bits
    EXPECT_EQ(file.Tell(), 10u);
}

TEST(CompressFileTest, SeekIsUnboundedButReadsStayInsideTheBlock)
{
    CMemoryFile file(ScratchGame::Bytes("abcdef"));
    ASSERT_EQ(file.Open("x"), 1);
    BYTE buffer[16] = {};
    EXPECT_TRUE(file.Seek(4, 0));
    EXPECT_EQ(file.Read(buffer, 1, 10), 2u);
    EXPECT_EQ(buffer[0], 'e');
    // The read from 4 stopped at the end, position 6, so three back is 3.
    EXPECT_TRUE(file.Seek(-3, 1));
    EXPECT_EQ(file.Tell(), 3u);
    EXPECT_TRUE(file.Seek(-1, 2));
    EXPECT_EQ(file.Read(buffer, 1, 1), 1u);
    EXPECT_EQ(buffer[0], 'f');
    EXPECT_FALSE(file.Seek(0, 3));  // another origin: nothing changes
    EXPECT_EQ(file.Tell(), 6u);

    // As an unsigned 32-bit position -1 is 0xFFFFFFFF, and adding the one byte asked for gives 0.
    // A bounds check on that sum would let the read through.
    for (LONG offset : {100, 0x7FFFFFFF, -1}) {
        EXPECT_TRUE(file.Seek(offset, 0));
        EXPECT_EQ(file.Read(buffer, 1, 1), 0u) << offset;
    }
    // 6 - 10 is 0xFFFFFFFC in 32 bits; plus the 4 bytes of the next read it wraps to exactly 0.
    EXPECT_TRUE(file.Seek(-10, 2));  // before the start wraps to a huge position
    EXPECT_EQ(file.Read(buffer, 1, 4), 0u);
}

TEST(CompressFileTest, OpenClosesAndRewindsAndCreateNeverWorks)
{
    CMemoryFile file(ScratchGame::Bytes("xyz"));
    ASSERT_EQ(file.Open("x"), 1);
    // Moves off the start so that the Tell of 0 after the failed Open shows a real reset.
    file.Seek(2, 0);
    file.m_Answer = -1;
    EXPECT_EQ(file.Open("x"), -1);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    BYTE b;
    EXPECT_EQ(file.Read(&b, 1, 1), 0u);
    EXPECT_EQ(file.Write("a", 1, 1), 0u);
    EXPECT_FALSE(file.Create("x", true));
    // A lower bound: the two opens and Create must have released at least three times, and the
    // exact number is left open.
    EXPECT_GE(file.m_Unloads, 3);
}

TEST(FastMemCopyTest, EveryPathCopiesExactly)
{
    // The longest copy starts at 3 and takes 1 MiB + 129 bytes, ending at 1 MiB + 132, within the
    // 200 spare bytes.
    const std::vector<BYTE> source = ScratchGame::Noise((1 << 20) + 200, 9);
    // No flag set and every flag set, so that a path chosen by CPU flags is tried both ways.
    for (DWORD flags : {0u, 0xFFFFFFFFu}) {
        platform::SetTestCpuFlags(flags);
        for (size_t n : {size_t{0}, size_t{1}, size_t{3}, size_t{192}, size_t{4097}, size_t{1} << 20, (size_t{1} << 20) + 1,
                         (size_t{1} << 20) + 63, (size_t{1} << 20) + 129}) {
            for (size_t misalign : {0u, 1u, 7u}) {
                // The 32 extra bytes hold the misalignment of at most 7 and leave at least 25
                // guard bytes of 0xEE behind the copy, which show a write past either end.
                std::vector<BYTE> destination(n + 32, 0xEE);
                FastMemCopy(destination.data() + misalign, source.data() + 3, n);
                EXPECT_EQ(0, std::memcmp(destination.data() + misalign, source.data() + 3, n)) << n << " " << flags;
                for (size_t i = 0; i < misalign; ++i) EXPECT_EQ(destination[i], 0xEE);
                for (size_t i = misalign + n; i < destination.size(); ++i) EXPECT_EQ(destination[i], 0xEE) << n;
            }
        }
    }
    // The flags are set outside this test's own objects, so they are cleared for whatever runs
    // next in the process.
    platform::ClearTestCpuFlags();
}

}  // namespace
