// A scratch game per test: a data folder, a save folder and (when a test sets it) a CD-ROM folder,
// all below a temporary folder that is removed afterwards. Each test runs in its own process.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/folders.h"
#include "platform/types.h"

class ScratchGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zt-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        data = root + "/game";
        std::filesystem::create_directories(data);
        platform::SetCdRomFolder("");
        platform::SetSaveFolder(root + "/saves");
        platform::SetDataFolder(data);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    // Writes a host file below the root, creating its folders.
    void Put(const std::string& relative, const std::string& bytes) const { PutBytes(root + "/" + relative, Bytes(bytes)); }
    static void PutBytes(const std::string& host, const std::vector<BYTE>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<BYTE> GetBytes(const std::string& host)
    {
        std::ifstream in(host, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::vector<BYTE> Bytes(const std::string& text) { return std::vector<BYTE>(text.begin(), text.end()); }
    static std::string Text(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }
    void UseCdRom() { platform::SetCdRomFolder(root + "/cd"); std::filesystem::create_directories(root + "/cd/data/gamedata"); }

    // A deterministic pseudo-random payload.
    static std::vector<BYTE> Noise(size_t n, unsigned seed)
    {
        std::vector<BYTE> bytes(n);
        unsigned x = seed * 2654435761u + 1;
        for (BYTE& b : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<BYTE>(x);
        }
        return bytes;
    }

    std::string root;
    std::string data;
};

// The internal form of a host path ("/tmp/x" is "Z:\tmp\x").
inline std::string Win(const std::string& host)
{
    std::string windows = "Z:" + host;
    for (char& c : windows) c = c == '/' ? '\\' : c;
    return windows;
}

// A UTF-8 name in the game's code page.
std::string CodePage(const std::string& utf8);
