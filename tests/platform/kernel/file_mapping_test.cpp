/*
 * Exercises shared memory blocks through the Win32 mapping calls. A block is created or opened as
 * a handle and mapped to a view for access, and it lives as long as a handle or a view holds it.
 * Both a new and an existing block make the create call succeed, so only GetLastError tells them
 * apart, and it must be read before another call can change it. The last test uses a second
 * process to check sharing and what a killed owner leaves behind.
 */
#include "platform/kernel/file_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "tests/support/forked_peer.h"

namespace {

// The process id keeps test runs that overlap in time from meeting in the same named block.
std::string UniqueName(const char* what) { return std::string("zt-test-map-") + what + "-" + std::to_string(getpid()); }

HANDLE Create(const std::string& name, DWORD size)
{
    // INVALID_HANDLE_VALUE asks for plain shared memory instead of a file's contents. The 0 before
    // size is the upper half of the 64-bit size.
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, size, name.c_str());
}

bool AllZero(const void* p, std::size_t n)
{
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

TEST(FileMappings, ANewBlockIsZeroedAndASecondCreateOpensIt)
{
    const std::string name = UniqueName("new");
    HANDLE first = Create(name, 4096);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(platform::GetFileMappingSize(first), 4096u);
    // A length of 0 maps everything from the offset to the end of the block.
    auto* view = static_cast<char*>(MapViewOfFile(first, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(AllZero(view, 4096));
    std::strcpy(view, "shared");

    HANDLE second = Create(name, 100);  // the existing block keeps its size
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(platform::GetFileMappingSize(second), 4096u);
    HANDLE opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    auto* other = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(other, nullptr);
    // The text was written through the first view, so both views must show the same memory.
    EXPECT_STREQ(other, "shared");

    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(other));
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
}

TEST(FileMappings, ABlockNobodyHasOpenCannotBeOpenedAndIsNewWhenCreatedAgain)
{
    const std::string name = UniqueName("gone");
    // Cleared first, so that the error checked below must come from the open call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE mapping = Create(name, 1024);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    // Fills the block with non-zero bytes, so that reused memory would show up in the AllZero
    // check below.
    std::memset(view, 0x5A, 1024);
    UnmapViewOfFile(view);
    CloseHandle(mapping);

    // The view and the handle are both gone, so the name must be free again at once.
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    mapping = Create(name, 1024);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    EXPECT_TRUE(AllZero(view, 1024));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

TEST(FileMappings, AViewKeepsTheBlockAliveAfterItsHandleIsClosed)
{
    const std::string name = UniqueName("view-alive");
    HANDLE mapping = Create(name, 4096);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    std::strcpy(view, "still here");
    // From here the view alone holds the block, and its name must still lead to it.
    CloseHandle(mapping);
    EXPECT_STREQ(view, "still here");

    HANDLE opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    auto* other = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    EXPECT_STREQ(other, "still here");
    UnmapViewOfFile(other);
    UnmapViewOfFile(view);
    CloseHandle(opened);
}

TEST(FileMappings, SizesAreSixtyFourBit)
{
    const std::string name = UniqueName("big");
    // A high part of 1 and a low part of 0x1000 make 0x100000000 + 0x1000 = 0x100001000 bytes. If
    // the size were cut to 32 bits, only 0x1000 would remain and the view at high offset 1 would
    // lie outside the block.
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 1, 0x1000, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(platform::GetFileMappingSize(mapping), 0x100001000ull);
    // A view of the last 64 KiB, past the 32-bit boundary.
    auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 1, 0, 0x1000));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(AllZero(view, 0x1000));
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

TEST(FileMappings, BadRequestsFail)
{
    const std::string name = UniqueName("bad");
    HANDLE event = reinterpret_cast<HANDLE>(0x77);
    // The four requests fail for different reasons: a handle that is not a file, read-only
    // protection, a size of zero, and an open without a name.
    EXPECT_EQ(CreateFileMappingA(event, nullptr, PAGE_READWRITE, 0, 100, name.c_str()), nullptr);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 100, name.c_str()), nullptr);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, name.c_str()), nullptr);
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, nullptr), nullptr);

    HANDLE mapping = Create(name, 4096);
    // An offset of 4096 is a multiple of the usual page size, but a view must start at a multiple
    // of 65536.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 4096, 0), nullptr);  // not on a 64 KiB boundary
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 65536, 0), nullptr);  // beyond the end
    // The length is one byte more than the block holds, and it is refused, not shortened.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 4097), nullptr);
    EXPECT_EQ(MapViewOfFile(reinterpret_cast<HANDLE>(0x77), FILE_MAP_ALL_ACCESS, 0, 0, 0), nullptr);
    int local = 0;
    // The address of a local variable never came from MapViewOfFile, so there is no view to
    // remove.
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    // Zero can mean a bad handle without confusion, since a block of size zero cannot be created.
    EXPECT_EQ(platform::GetFileMappingSize(reinterpret_cast<HANDLE>(0x77)), 0u);
    CloseHandle(mapping);
}

TEST(FileMappings, UnnamedBlocksAreEachTheirOwn)
{
    HANDLE a = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, nullptr);
    HANDLE b = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* va = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    auto* vb = static_cast<char*>(MapViewOfFile(b, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    va[0] = 1;
    // Two null names must not count as the same name, so the write through the other block stays
    // invisible here.
    EXPECT_EQ(vb[0], 0);
    UnmapViewOfFile(va);
    UnmapViewOfFile(vb);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(FileMappingsAcrossProcesses, ALivePeersBlockIsSharedAndADeadPeersBlockIsStale)
{
    // The name is made once, before the peer starts, because it contains the process id and both
    // sides must use the same one.
    const std::string name = UniqueName("peer");
    testing_support::ForkedPeer peer([&](testing_support::ForkedPeer& self) {
        HANDLE mapping = Create(name, 2048);
        // ERROR_SUCCESS proves that the peer created the block itself and did not join an older
        // one.
        if (!mapping || GetLastError() != ERROR_SUCCESS) return 1;
        auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        if (!view) return 2;
        std::strcpy(view, "from the peer");
        // Sent only after the text is in place, so the parent cannot look too early.
        self.Signal();
        self.Await();  // until killed: nothing is cleaned up
        return 0;
    });
    ASSERT_TRUE(peer.Started());
    ASSERT_EQ(peer.AwaitSignal(), 'r');

    HANDLE opened = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(platform::GetFileMappingSize(opened), 2048u);
    auto* view = static_cast<char*>(MapViewOfFile(opened, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    EXPECT_STREQ(view, "from the peer");
    UnmapViewOfFile(view);
    HANDLE created = Create(name, 2048);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The parent gives up its own handles before the kill. That leaves the peer as the last
    // holder, and its death makes the block stale.
    CloseHandle(created);
    CloseHandle(opened);

    peer.Kill();  // the block and its files stay behind
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    // The create must replace the leftover block: it reports a new one, and its memory is zeroed
    // instead of showing the peer's text.
    HANDLE fresh = Create(name, 2048);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    view = static_cast<char*>(MapViewOfFile(fresh, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    EXPECT_TRUE(AllZero(view, 2048));
    UnmapViewOfFile(view);
    CloseHandle(fresh);
}
