/*
 * Checks how CSaveStore guards its indexes just inside and outside the counts, and follows ints,
 * strings and a blob through copying between two stores, clearing and resizing.
 */
#include "game/store/save_store.h"

#include <gtest/gtest.h>

TEST(SaveStore, OutOfRangeIndexesReadZeroAndDropWrites)
{
    CSaveStore live, global;
    live.SetIntCount(1000);
    live.SetStringCount(100);
    global.SetIntCount(100);
    global.SetStringCount(30);

    // An index past the count still yields a writable reference, but what is written there is gone
    // at the next read.
    global.GetInt(1000) = 55;
    global.GetString(30) = "kept?";
    EXPECT_EQ(live.GetInt(1000), 0);
    EXPECT_EQ(live.GetString(100), "");
    EXPECT_EQ(global.GetInt(1000), 0);  // not even the same store keeps it
    EXPECT_EQ(global.GetString(-1), "");
    EXPECT_EQ(live.GetInt(-1), 0);

    live.GetInt(999) = 3;
    live.GetString(99) = "last";
    EXPECT_EQ(live.GetInt(999), 3);
    EXPECT_EQ(live.GetString(99), "last");
    const CSaveStore& constant = live;
    EXPECT_EQ(constant.GetInt(999), 3);
    EXPECT_EQ(constant.GetInt(1000), 0);
    EXPECT_EQ(constant.GetString(100), "");
}

TEST(SaveStore, ClearCopyAndResize)
{
    BYTE blob[4] = {1, 2, 3, 4};
    CSaveStore a;
    a.SetFileName("save\\a.sav");
    a.SetIntCount(3);
    a.SetStringCount(2);
    a.SetBlob(blob, 4);
    a.GetInt(2) = 9;
    a.GetString(1) = "s";

    CSaveStore b;
    b.SetFileName("save\\b.sav");
    // The file name was set before the copy, which must leave it alone while replacing the counts,
    // ints and strings.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetFileName(), "save\\b.sav");
    EXPECT_EQ(b.GetIntCount(), 3);
    EXPECT_EQ(b.GetInt(2), 9);
    EXPECT_EQ(b.GetString(1), "s");
    EXPECT_EQ(b.GetBlob(), blob);  // the blob stays shared
    b.GetInt(2) = 1;
    EXPECT_EQ(a.GetInt(2), 9);  // the values are copies
    // Copying a store onto itself must not lose its values.
    a.CopyFrom(a);
    EXPECT_EQ(a.GetInt(2), 9);

    a.Clear();
    EXPECT_EQ(a.GetInt(2), 0);
    EXPECT_EQ(a.GetString(1), "");
    // Clear writes zeros through the shared pointer, into the caller's own array.
    EXPECT_EQ(blob[3], 0);

    // A negative count becomes 0.
    a.SetIntCount(-5);
    EXPECT_EQ(a.GetIntCount(), 0);
    a.SetIntCount(10);
    EXPECT_EQ(a.GetInt(9), 0);
}
