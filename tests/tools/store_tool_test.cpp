/*
 * Checks the JSON view of a save store in this process and the store tool as a program of its own.
 * One test saves with CSaveStore and compares what the tool dumps; the other writes with the tool
 * and loads with CSaveStore, so each side reads the other's files. Both work in a fresh temporary
 * folder and point the platform's folders at it before a store is saved or loaded;
 * "save\global.sav" then lies at save/global.sav below it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/store/save_store.h"
#include "game/store/save_store_image.h"
#include "platform/kernel/folders.h"
#include "tools/store/store_json.h"

TEST(StoreJson, ShowsTheShapeAndWhatIsSet)
{
    SaveStoreImage image;
    EXPECT_EQ(store_json::Format(image),
              "{\n  \"int_count\": 0,\n  \"string_count\": 0,\n  \"blob_size\": 0,\n  \"ints\": {},\n  \"strings\": {}\n}\n");
    image.ints = {0, 5, 0, -2};
    image.strings = {"", "\xC4\xE3\"", "\xFF"};
    image.blob = {1, 2};
    EXPECT_EQ(store_json::Format(image),
              "{\n  \"int_count\": 4,\n  \"string_count\": 3,\n  \"blob_size\": 2,\n  \"ints\": {\n    \"1\": 5,\n"
              "    \"3\": -2\n  },\n  \"strings\": {\n    \"1\": \"你\\\"\",\n    \"2\": \"\\u00ff\"\n  }\n}\n");
}

TEST(StoreTool, DumpsASaveFile)
{
    char pattern[] = "/tmp/zt-store-tool-XXXXXX";
    // mkdtemp writes the final name into its argument, so the pattern has to be a writable array
    // and not a pointer to a literal.
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data");
    platform::SetDataFolder(root + "/data");
    platform::SetSaveFolder(root + "/save");
    CSaveStore store;
    store.SetFileName("save\\global.sav");
    store.SetIntCount(100);
    store.SetStringCount(30);
    store.GetInt(0) = 1;
    // 29 is the last index of 30 strings, so the dump has to reach the end of the list.
    store.GetString(29) = "abc";
    ASSERT_TRUE(store.Save());

    const std::string out = root + "/out.json";
    const std::string command = std::string(ZT_STORE_TOOL) + " dump " + root + "/save/global.sav > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(json, "{\n  \"int_count\": 100,\n  \"string_count\": 30,\n  \"blob_size\": 0,\n  \"ints\": {\n    \"0\": 1\n"
                    "  },\n  \"strings\": {\n    \"29\": \"abc\"\n  }\n}\n");

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool reads it.
    std::ofstream(root + "/bad.sav") << "not a store";
    EXPECT_NE(std::system((std::string(ZT_STORE_TOOL) + " dump " + root + "/bad.sav 2>/dev/null").c_str()), 0);
    std::filesystem::remove_all(root);
}

TEST(StoreTool, SetWritesAStoreTheGameReadsKeepingWhatWasThere)
{
    char pattern[] = "/tmp/zt-store-tool-XXXXXX";
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data");
    platform::SetDataFolder(root + "/data");
    platform::SetSaveFolder(root + "/save");
    std::filesystem::create_directories(root + "/save");
    const std::string tool = std::string(ZT_STORE_TOOL) + " set " + root + "/save/cfg.sav 2000 100 ";
    ASSERT_EQ(std::system((tool + "6=80 550=1").c_str()), 0);
    // The second call finds the file of the first and must change only item 551; starting from an
    // empty store would lose item 550.
    ASSERT_EQ(std::system((tool + "551=-3").c_str()), 0);
    CSaveStore store;
    store.SetFileName("save\\cfg.sav");
    store.SetIntCount(2000);
    store.SetStringCount(100);
    ASSERT_TRUE(store.Load());
    EXPECT_EQ(store.GetInt(6), 80);
    EXPECT_EQ(store.GetInt(550), 1) << "kept from the first call";
    EXPECT_EQ(store.GetInt(551), -3);
    // Items outside the store, values that are no number and missing shapes are refused.
    for (const char* wrong : {"2000=1", "5=x", "=1", "7"})
        EXPECT_NE(std::system((tool + wrong + " 2>/dev/null").c_str()), 0) << wrong;
    EXPECT_NE(std::system((std::string(ZT_STORE_TOOL) + " set " + root + "/x.sav 2>/dev/null").c_str()), 0);
    std::filesystem::remove_all(root);
}
