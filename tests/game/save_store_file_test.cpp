/*
 * Saves stores to real files in a test folder and loads them back through fresh CSaveStore
 * objects. A store needs its file name and its int and string counts before Save or Load, which
 * Shape provides. The file is a four-byte raw size followed by the packed image, and the tests
 * read those bytes directly as well as through the store. Load either fills the store or leaves it
 * cleared; a file it refuses stays where it is and is also copied to a .bad name beside it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/store/save_store.h"
#include "game/store/save_store_image.h"
#include "tests/game/store_test_support.h"

using store_test::U32;

namespace {

class SaveStoreFileTest : public store_test::SaveFolderTest {
protected:
    // The counts must come before any GetInt or GetString, since these index into the slots the
    // counts set up.
    static void Shape(CSaveStore& store, const char* file, int ints, int strings)
    {
        store.SetFileName(file);
        store.SetIntCount(ints);
        store.SetStringCount(strings);
    }

    // A live-shaped store file with a few values, as the game writes it.
    std::string LiveFile(const char* path)
    {
        CSaveStore store;
        Shape(store, path, 1000, 100);
        store.GetInt(3) = 1;
        store.GetInt(141) = 77;
        store.GetString(1) = "scr\\a01.scr";
        EXPECT_TRUE(store.Save());
        return Read(path);
    }
};

}  // namespace

TEST_F(SaveStoreFileTest, EveryShapeRoundTrips)
{
    // Raw size is three count words, 4 bytes per int, 4 bytes of length per string, then the texts
    // with their zeros. For save00.sav: 12 + 4000 + 400 + 4 for "abc" + 3 for the double-byte
    // character = 4419.
    const struct {
        const char* file;
        int ints, strings;
        std::uint32_t rawSize;  // with "abc" and a double-byte character set below
    } shapes[] = {
        {"save\\save00.sav", 1000, 100, 12 + 4000 + 100 * 4 + 4 + 3},
        {"save\\global.sav", 100, 30, 12 + 400 + 30 * 4 + 4 + 3},
        {"save\\cfg.sav", 2000, 100, 12 + 8000 + 100 * 4 + 4 + 3},
        {"save\\save20.sav", 1000, 100, 12 + 4000 + 100 * 4 + 4 + 3},
        {"save\\empty.sav", 0, 0, 12},
    };
    for (const auto& shape : shapes) {
        CSaveStore written;
        Shape(written, shape.file, shape.ints, shape.strings);
        // The values run from -500 upwards, so negative ints are covered and neighbouring slots
        // differ.
        for (int i = 0; i < shape.ints; ++i) written.GetInt(i) = i * 37 - 500;
        // The shape without strings has no slot 0 and no last slot to write to.
        if (shape.strings) {
            written.GetString(0) = "abc";
            written.GetString(shape.strings - 1) = "\xC4\xE3";
        }
        ASSERT_TRUE(written.Save()) << shape.file;
        const std::string file = Read(shape.file);
        EXPECT_EQ(file.substr(0, 4), U32(shape.rawSize)) << shape.file;

        CSaveStore read;
        Shape(read, shape.file, shape.ints, shape.strings);
        // A value the file does not hold: slot 0 must come back as -500, so a Load that left the
        // store alone would show.
        read.GetInt(0) = 12345;
        ASSERT_TRUE(read.Load()) << shape.file;
        for (int i = 0; i < shape.ints; ++i) ASSERT_EQ(read.GetInt(i), i * 37 - 500) << shape.file;
        for (int i = 0; i < shape.strings; ++i) ASSERT_EQ(read.GetString(i), written.GetString(i)) << shape.file;
    }
}

TEST_F(SaveStoreFileTest, TheFileIsTheRawSizeThenThePackedImage)
{
    CSaveStore store;
    BYTE blob[3] = {9, 8, 7};
    Shape(store, "save\\small.sav", 2, 2);
    store.SetBlob(blob, 3);
    store.GetInt(0) = -1;
    store.GetString(1) = "abc";
    ASSERT_TRUE(store.Save());
    const std::string file = Read("save\\small.sav");
    // 12 bytes of counts, 8 of ints, 4 for the empty string, 8 for "abc" and 3 of blob make 35,
    // the number expected in the first four bytes. The second int was never set and is stored as
    // 0.
    const std::string image = U32(2) + U32(2) + U32(3) + U32(0xFFFFFFFFu) + U32(0) + U32(0) + U32(4) +
                              std::string("abc\0", 4) + "\x09\x08\x07";
    EXPECT_EQ(file.substr(0, 4), U32(static_cast<std::uint32_t>(image.size())));
    std::string raw;
    ASSERT_TRUE(UnpackSaveStoreFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), raw));
    EXPECT_EQ(raw, image);

    // Load writes into the caller's own buffer. Wiping the first byte beforehand means the 9 seen
    // afterwards can only have come from the file, and the buffer has to live as long as the store
    // may load into it.
    blob[0] = 0;
    CSaveStore read;
    Shape(read, "save\\small.sav", 2, 2);
    read.SetBlob(blob, 3);
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(blob[0], 9);
    EXPECT_EQ(read.GetString(1), "abc");
}

TEST_F(SaveStoreFileTest, AMissingFileClearsTheStoreAndCreatesNothing)
{
    CSaveStore store;
    Shape(store, "save\\cfg.sav", 2000, 100);
    store.GetInt(5) = 4;
    EXPECT_FALSE(store.Load());
    EXPECT_EQ(store.GetInt(5), 0);
    EXPECT_TRUE(Files().empty());

    // With no file name both calls fail, yet Load still clears the ints as it does for a missing
    // file.
    CSaveStore unbound;
    unbound.SetIntCount(3);
    unbound.GetInt(0) = 1;
    EXPECT_FALSE(unbound.Save());
    EXPECT_FALSE(unbound.Load());
    EXPECT_EQ(unbound.GetInt(0), 0);
}

TEST_F(SaveStoreFileTest, ADamagedOrForeignFileLoadsAsFalseAndStaysOnDiskByteForByte)
{
    const std::string good = LiveFile("save\\save00.sav");
    // A valid file whose counts, 100 and 30, differ from the 1000 and 100 of the store that will
    // load it; the mismatch alone must refuse it.
    CSaveStore globalShape;
    Shape(globalShape, "save\\other.sav", 100, 30);
    ASSERT_TRUE(globalShape.Save());
    const std::string otherShape = Read("save\\other.sav");
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x40;
    std::string badTrailer = good;
    badTrailer[good.size() - 1] ^= 0x01;  // the trailing uncompressed size no longer matches

    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"four bytes", good.substr(0, 4)},
        {"cut short", good.substr(0, good.size() - 7)},
        {"a flipped byte", flipped},
        {"a wrong trailer", badTrailer},
        {"another shape", otherShape},
        {"not a store", std::string(300, 'x')},
    };
    // All rounds use the same folder, so the .bad copy from one round must be replaced by the next
    // round's content.
    for (const auto& c : cases) {
        Write("save\\save00.sav", c.content);
        CSaveStore store;
        Shape(store, "save\\save00.sav", 1000, 100);
        // Leftovers that a refused Load has to clear, so that no old values pass for loaded ones.
        store.GetInt(3) = 9;
        store.GetString(1) = "x";
        EXPECT_FALSE(store.Load()) << c.what;
        EXPECT_EQ(store.GetInt(3), 0) << c.what;
        EXPECT_EQ(store.GetString(1), "") << c.what;
        EXPECT_EQ(Read("save\\save00.sav"), c.content) << c.what;
        EXPECT_EQ(Read("save\\save00.sav.bad"), c.content) << c.what;

        // A later save writes normally and leaves the copy for the player.
        store.GetInt(3) = 2;
        ASSERT_TRUE(store.Save()) << c.what;
        CSaveStore again;
        Shape(again, "save\\save00.sav", 1000, 100);
        EXPECT_TRUE(again.Load()) << c.what;
        EXPECT_EQ(again.GetInt(3), 2) << c.what;
        EXPECT_EQ(Read("save\\save00.sav.bad"), c.content) << c.what;
    }
}

TEST_F(SaveStoreFileTest, TheRawSizeFieldIsNotReliedOn)
{
    std::string file = LiveFile("save\\save00.sav");
    // The leading raw size now says 0. Loading must still succeed, so that field may not be used
    // to size or to refuse the data.
    file.replace(0, 4, U32(0));
    Write("save\\save00.sav", file);
    CSaveStore store;
    Shape(store, "save\\save00.sav", 1000, 100);
    EXPECT_TRUE(store.Load());
    EXPECT_EQ(store.GetInt(141), 77);
}

TEST_F(SaveStoreFileTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    const std::string good = LiveFile("save\\save00.sav");
    // Something in the way of the temporary file: the save fails as a whole.
    std::filesystem::create_directories(Host("save\\save00.sav.tmp"));
    CSaveStore store;
    Shape(store, "save\\save00.sav", 1000, 100);
    // Differs from the value 1 in the old file, so a partial or direct write would change the
    // bytes compared below.
    store.GetInt(3) = 5;
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(Read("save\\save00.sav"), good);

    // Nothing left half-written beside it when the rename cannot happen either.
    std::filesystem::remove(Host("save\\save00.sav.tmp"));
    // With the temporary name free again, writing can succeed and only the last step fails: the
    // target is now a folder with something in it, which a file cannot replace. Save must then
    // remove its temporary file.
    std::filesystem::remove(Host("save\\save00.sav"));
    std::filesystem::create_directories(Host("save\\save00.sav\\in_the_way"));
    EXPECT_FALSE(store.Save());
    EXPECT_FALSE(Exists("save\\save00.sav.tmp"));
}

TEST_F(SaveStoreFileTest, SavingCreatesTheMissingFolders)
{
    CSaveStore store;
    // The test makes neither deep nor er; Save has to create them before it can write its
    // temporary file beside the target.
    Shape(store, "save\\deep\\er\\x.sav", 1, 1);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(Exists("save\\deep\\er\\x.sav"));
}
