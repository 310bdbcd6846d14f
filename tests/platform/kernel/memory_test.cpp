/*
 * Pins down the rules of the global memory calls through allocation, locking, resizing and
 * freeing. A fixed block's handle is itself the address of its data, while a moveable block's
 * handle has to be locked to reach the data and cannot be resized while locked. Handles that are
 * unknown or already freed must be refused.
 */
#include "platform/kernel/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/error.h"

TEST(GlobalMemory, FixedBlocksAreTheirOwnAddress)
{
    for (UINT flags : {GMEM_FIXED, GMEM_NOCOMPACT, GMEM_FIXED | GMEM_NOCOMPACT, GPTR}) {
        SCOPED_TRACE(flags);
        HGLOBAL block = GlobalAlloc(flags, 100);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalLock(block), block);
        // Fixed blocks keep no lock count, so unlocking has nothing to lower and answers FALSE.
        EXPECT_FALSE(GlobalUnlock(block));
        EXPECT_EQ(GlobalSize(block), 100u);
        std::memset(block, 0xAB, 100);  // usable through the handle itself
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST(GlobalMemory, ZeroInitClearsAndMoveableBlocksLockToTheirData)
{
    HGLOBAL block = GlobalAlloc(GHND, 64);
    ASSERT_NE(block, nullptr);
    auto* data = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(static_cast<void*>(data), block);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(data[i], 0);
    // A second lock returns the same address and raises the count to 2, which is why two unlocks
    // follow.
    EXPECT_EQ(GlobalLock(block), data);
    EXPECT_TRUE(GlobalUnlock(block));   // still locked once
    EXPECT_FALSE(GlobalUnlock(block));  // unlocked now
    // FALSE from GlobalUnlock can mean "count is now zero" or "failed"; the error code tells them
    // apart.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GlobalSize(block), 64u);
    EXPECT_EQ(GlobalFree(block), nullptr);

    HGLOBAL zeroed = GlobalAlloc(GPTR, 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<unsigned char*>(zeroed)[i], 0);
    GlobalFree(zeroed);
}

TEST(GlobalMemory, ReAllocKeepsTheContentAndZeroesWhatIsAdded)
{
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(moveable), "abcd", 4);
    EXPECT_EQ(GlobalReAlloc(moveable, 4096, GMEM_ZEROINIT), nullptr);  // locked: cannot move
    GlobalUnlock(moveable);
    EXPECT_EQ(GlobalReAlloc(moveable, 4096, GMEM_ZEROINIT), moveable);
    // The block may have moved while it grew, so its address is fetched again.
    auto* data = static_cast<char*>(GlobalLock(moveable));
    EXPECT_EQ(std::memcmp(data, "abcd", 4), 0);
    for (int i = 4; i < 4096; ++i) ASSERT_EQ(data[i], 0);
    GlobalUnlock(moveable);
    EXPECT_EQ(GlobalSize(moveable), 4096u);
    GlobalFree(moveable);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    std::memcpy(fixed, "12345678", 8);
    EXPECT_EQ(GlobalReAlloc(fixed, 4, 0), fixed);  // shrinking stays in place
    EXPECT_EQ(GlobalSize(fixed), 4u);
    // The refusal leaves the old block valid, and the next call still uses it.
    EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);  // a fixed block may not move unasked
    HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    // Only "1234" is compared, because the earlier shrink to 4 bytes gave up the rest.
    EXPECT_EQ(std::memcmp(moved, "1234", 4), 0);
    EXPECT_EQ(GlobalSize(moved), static_cast<SIZE_T>(1 << 20));
    GlobalFree(moved);
}

TEST(GlobalMemory, UnknownHandlesAreRefused)
{
    int local = 0;
    HGLOBAL bad = &local;
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(bad), bad);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalReAlloc(bad, 10, 0), nullptr);

    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 10);
    GlobalFree(block);
    EXPECT_EQ(GlobalFree(block), block);  // a second free is refused, not a double free
}

TEST(GlobalMemory, EmptyBlocksAreValid)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 0);
    // A size of zero must still give a real handle, since null would mean that the allocation
    // failed.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}
