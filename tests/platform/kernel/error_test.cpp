/*
 * Checks that a new thread starts with ERROR_SUCCESS and leaves the calling thread's last error
 * alone.
 */
#include "platform/kernel/error.h"

#include <gtest/gtest.h>

#include <thread>

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ALREADY_EXISTS);
    DWORD seenByOther = 1;
    std::thread([&] { seenByOther = GetLastError(); }).join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}
