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
    const std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data");
    platform::SetDataFolder(root + "/data");
    platform::SetSaveFolder(root + "/save");
    CSaveStore store;
    store.SetFileName("save\\global.sav");
    store.SetIntCount(100);
    store.SetStringCount(30);
    store.GetInt(0) = 1;
    store.GetString(29) = "abc";
    ASSERT_TRUE(store.Save());

    const std::string out = root + "/out.json";
    const std::string command = std::string(ZT_STORE_TOOL) + " dump " + root + "/save/global.sav > " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(json, "{\n  \"int_count\": 100,\n  \"string_count\": 30,\n  \"blob_size\": 0,\n  \"ints\": {\n    \"0\": 1\n"
                    "  },\n  \"strings\": {\n    \"29\": \"abc\"\n  }\n}\n");

    std::ofstream(root + "/bad.sav") << "not a store";
    EXPECT_NE(std::system((std::string(ZT_STORE_TOOL) + " dump " + root + "/bad.sav 2>/dev/null").c_str()), 0);
    std::filesystem::remove_all(root);
}
