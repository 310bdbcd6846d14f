// The file calls: dispositions, reads and writes, positions, renames and what they report.
#include "platform/kernel/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "tests/platform/kernel/kernel_scratch.h"

namespace {

// In the paths given to Put and Get, game/ is the data folder, where relative names are opened,
// and saves/ is the folder that the file calls reach as save.
class KernelFileTest : public KernelScratch {
protected:
    // Opens with share mode 0. A failure comes back as INVALID_HANDLE_VALUE, not as null, so tests
    // compare with that.
    static HANDLE Open(const char* path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL)
    {
        return CreateFileA(path, access, 0, nullptr, disposition, flags, nullptr);
    }
};

TEST_F(KernelFileTest, DispositionsCreateOpenAndTruncateAsWindowsDoes)
{
    Put("game/old.txt", "old content");
    // The rows run in order in one folder, so a file made by one row is there for the next.
    // OPEN_ALWAYS and CREATE_ALWAYS succeed on an existing file but still report
    // ERROR_ALREADY_EXISTS. A null contentAfter skips the look at the file.
    const struct {
        const char* path;
        DWORD disposition;
        bool ok;
        DWORD error;
        const char* contentAfter;
    } cases[] = {
        {"old.txt", OPEN_EXISTING, true, ERROR_SUCCESS, "old content"},
        {"new1.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"missing\\new.txt", CREATE_ALWAYS, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old content"},
        {"new2.txt", CREATE_NEW, true, ERROR_SUCCESS, ""},
        {"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old content"},
        {"new3.txt", OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
        {"OLD.TXT", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"new4.txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"C:\\x.txt", OPEN_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        // Makes sure there is text to lose, so that an empty file afterwards proves that
        // CREATE_ALWAYS cut it.
        if (std::string(c.path) == "OLD.TXT") Put("game/old.txt", "old content");
        // None of the rows expects 12345, so a successful open that leaves the last error
        // untouched fails the check as well.
        SetLastError(12345);
        HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.path << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (c.contentAfter) {
            // The host file keeps its lower-case name when it is opened as OLD.TXT, so it is read
            // back under that name.
            std::string lower = c.path;
            for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(Get("game/" + lower), c.contentAfter) << c.path;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(data + "/OLD.TXT"));  // the existing file, matched in any case
}

TEST_F(KernelFileTest, ReadWriteSeekAndCut)
{
    HANDLE h = Open("f.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(GetFileSize(h, nullptr), 10u);
    // Moving by 0 from the current position only reports where it is.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 10u);
    // Four back from the end of 10 bytes is 6, so the read of 16 bytes below gets just the last
    // four.
    EXPECT_EQ(SetFilePointer(h, -4, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    ASSERT_TRUE(ReadFile(h, buffer, 16, &n, nullptr));
    EXPECT_EQ(n, 0u);  // the end: success with nothing

    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    LONG high = 1;  // 4 GiB + 2: no room in 32 bits without a high part
    EXPECT_EQ(SetFilePointer(h, 2, &high, FILE_BEGIN), 2u);
    EXPECT_EQ(high, 1);
    // The position is 4 GiB + 2. Without a place for the high part the call must fail, because
    // returning 2 would be a wrong answer.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    high = 0;
    // This position decides where SetEndOfFile cuts, so bytes 0 to 2 remain. The failed call on
    // the next line must not move it.
    EXPECT_EQ(SetFilePointer(h, 3, &high, FILE_BEGIN), 3u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts at 99 to show that the high half is written even when it is zero.
    DWORD sizeHigh = 99;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), 3u);
    EXPECT_EQ(sizeHigh, 0u);
    EXPECT_TRUE(FlushFileBuffers(h));
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_EQ(info.nFileSizeLow, 3u);
    struct stat st {};
    ASSERT_EQ(stat((data + "/f.bin").c_str(), &st), 0);
    // The file index is the host's inode number, split into two 32-bit halves that are joined
    // again here.
    EXPECT_EQ((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, st.st_ino);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(Get("game/f.bin"), "012");
}

TEST_F(KernelFileTest, AnOverlappedRecordGivesTheOffsetAndThePositionFollows)
{
    HANDLE h = Open("p.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "0123456789", 10, &n, nullptr));
    OVERLAPPED at {};
    at.Offset = 3;
    char buffer[8] = {};
    // Reading 4 bytes at offset 3 gives 3456 and leaves the position at 7, although the position
    // stood at 10 before the call.
    ASSERT_TRUE(ReadFile(h, buffer, 4, &n, &at));
    EXPECT_EQ(std::string(buffer, n), "3456");
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 7u);
    ASSERT_TRUE(ReadFile(h, buffer, 8, &n, nullptr));  // on from there
    EXPECT_EQ(std::string(buffer, n), "789");
    at.Offset = 1;
    // Two bytes at offset 1 move the position to 3, so the plain write that follows puts its c
    // there and the file becomes 0abc456789.
    ASSERT_TRUE(WriteFile(h, "ab", 2, &n, &at));
    ASSERT_TRUE(WriteFile(h, "c", 1, &n, nullptr));
    at.Offset = 20;
    ASSERT_TRUE(ReadFile(h, buffer, 4, &n, &at));  // past the end: nothing
    EXPECT_EQ(n, 0u);
    CloseHandle(h);
    EXPECT_EQ(Get("game/p.bin"), "0abc456789");
}

TEST_F(KernelFileTest, AccessIsCheckedPerHandle)
{
    Put("game/r.txt", "read only");
    HANDLE h = Open("r.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Starts at 7 to show that a refused write sets the count to zero.
    DWORD n = 7;
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(SetEndOfFile(h));
    // Flushing needs write access too, so it fails on this handle even though nothing is waiting
    // to be written.
    EXPECT_FALSE(FlushFileBuffers(h));
    CloseHandle(h);
    h = Open("w.txt", GENERIC_WRITE, CREATE_ALWAYS);
    char b;
    EXPECT_FALSE(ReadFile(h, &b, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    EXPECT_FALSE(ReadFile(h, &b, 1, &n, nullptr));  // closed
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // A null handle is reported like a closed one, through the size call's own failure value.
    EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(KernelFileTest, OnlyRegularFilesOpenAndPipesNeverBlock)
{
    std::filesystem::create_directories(data + "/folder");
    // Nothing holds the other end of this pipe, so an ordinary blocking open would wait forever
    // and hang the test.
    ASSERT_EQ(mkfifo((data + "/pipe").c_str(), 0600), 0);
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        for (const char* path : {"folder", "pipe"}) {
            // Only OPEN_EXISTING is tried with read access alone. The other dispositions may
            // create or cut a file and are tried with write access as well.
            const DWORD access = disposition == OPEN_EXISTING ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
            EXPECT_EQ(Open(path, access, disposition), INVALID_HANDLE_VALUE) << path << " " << disposition;
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << path << " " << disposition;
        }
    }
    EXPECT_EQ(Open("pipe", GENERIC_WRITE, OPEN_EXISTING), INVALID_HANDLE_VALUE);  // no reader: refused at once
}

TEST_F(KernelFileTest, TheSaveFolderIsMadeWhenAFileIsCreatedInIt)
{
    // An open that only looks for a file must not create the save folder as a side effect.
    EXPECT_EQ(Open("save\\slot.sav", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(std::filesystem::exists(root + "/saves"));
    // The folder does not exist at this point, so creating the file has to make it first.
    HANDLE h = Open("save\\slot.sav", GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n;
    EXPECT_TRUE(WriteFile(h, "saved", 5, &n, nullptr));
    CloseHandle(h);
    EXPECT_EQ(Get("saves/slot.sav"), "saved");
}

TEST_F(KernelFileTest, ReplacingRenameAndDelete)
{
    // The save store's pattern: write a temporary file, flush it, rename it over the old one.
    Put("saves/slot.sav", "old");
    HANDLE h = Open("save\\slot.sav.tmp", GENERIC_WRITE, CREATE_ALWAYS);
    DWORD n;
    ASSERT_TRUE(WriteFile(h, "new", 3, &n, nullptr));
    ASSERT_TRUE(FlushFileBuffers(h));
    CloseHandle(h);
    // Without the replace flag an existing target stops the move, and the temporary file must
    // survive for the next attempt.
    EXPECT_FALSE(MoveFileExA("save\\slot.sav.tmp", "save\\slot.sav", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // SLOT.SAV is matched to the existing slot.sav in any case, so the move replaces that file and
    // does not add a second one beside it.
    ASSERT_TRUE(MoveFileExA("save\\slot.sav.tmp", "save\\SLOT.SAV", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Get("saves/slot.sav"), "new");
    EXPECT_FALSE(std::filesystem::exists(root + "/saves/slot.sav.tmp"));

    // A change of case only renames.
    ASSERT_TRUE(MoveFileExA("save\\slot.sav", "save\\Slot.Sav", 0));
    EXPECT_TRUE(std::filesystem::exists(root + "/saves/Slot.Sav"));
    EXPECT_FALSE(std::filesystem::exists(root + "/saves/slot.sav"));

    EXPECT_FALSE(MoveFileExA("save\\missing", "save\\x", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    std::filesystem::create_directories(root + "/saves/dir");
    // DeleteFileA is for files only; the folder stays until RemoveDirectoryA takes it away below.
    EXPECT_FALSE(DeleteFileA("save\\dir"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // On disk the file is now called Slot.Sav. The same call right after it must find nothing,
    // which shows that this one really removed the file.
    EXPECT_TRUE(DeleteFileA("save\\slot.sav"));  // any case
    EXPECT_FALSE(DeleteFileA("save\\slot.sav"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA("save\\DIR"));
    EXPECT_FALSE(std::filesystem::exists(root + "/saves/dir"));
}

TEST_F(KernelFileTest, ErrorModeIsKept)
{
    // SetErrorMode returns the mode it replaces, so the second call reads back what the first one
    // set and restores the starting mode.
    const UINT first = SetErrorMode(SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(first), SEM_FAILCRITICALERRORS);
}

}  // namespace
