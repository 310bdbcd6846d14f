// A scratch data folder per test for the file calls (each test runs in its own process).
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/folders.h"

// Builds a temporary host tree for each test, points the platform layer at its "game" and "saves"
// folders, and removes it afterwards. Put and Get take paths from the root rather than the data
// folder, so a file put at "game/x" is plain "x" to the file calls.
class KernelScratch : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zt-kfile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        data = root + "/game";
        std::filesystem::create_directories(data);
        platform::SetCdRomFolder("");
        platform::SetSaveFolder(root + "/saves");
        platform::SetDataFolder(data);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Missing parent folders are made and an existing file is replaced. The temporary stream
    // closes at the end of its statement, so the text is written before the caller goes on.
    void Put(const std::string& relative, const std::string& text) const
    {
        const std::string host = root + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream(host, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as empty, so existence must be checked separately.
    std::string Get(const std::string& relative) const
    {
        std::ifstream in(root + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Only separators change; no code page conversion or save redirect takes place.
    static std::string Win(const std::string& host)
    {
        std::string windows = "Z:" + host;
        for (char& c : windows) c = c == '/' ? '\\' : c;
        return windows;
    }
    static std::string Host(const std::string& windows)
    {
        std::string host;
        return platform::ToHostPath(windows.c_str(), host) ? host : "<fail>";
    }

    std::string root;
    std::string data;
};
