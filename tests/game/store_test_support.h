// A data folder and a save folder of the test's own, so that "save\..." paths land in a fresh
// temporary folder; and host-side reads and writes to prepare and check the files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/folders.h"

namespace store_test {

class SaveFolderTest : public ::testing::Test {
protected:
    SaveFolderTest()
    {
        char pattern[] = "/tmp/zt-store-XXXXXX";
        m_Root = mkdtemp(pattern);
        std::filesystem::create_directories(m_Root + "/data");
        platform::SetDataFolder(m_Root + "/data");
        platform::SetSaveFolder(m_Root + "/save");
    }
    ~SaveFolderTest() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    // The host path of an internal "save\..." path.
    std::string Host(const std::string& savePath) const
    {
        std::string host = m_Root + "/" + savePath;
        for (char& c : host)
            if (c == '\\') c = '/';
        return host;
    }
    bool Exists(const std::string& savePath) const { return std::filesystem::exists(Host(savePath)); }
    std::string Read(const std::string& savePath) const
    {
        std::ifstream in(Host(savePath), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& savePath, const std::string& content) const
    {
        std::filesystem::create_directories(std::filesystem::path(Host(savePath)).parent_path());
        std::ofstream out(Host(savePath), std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    // Every file below the root, as relative host paths.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Root))
            if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), m_Root).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string m_Root;
};

inline std::string U32(std::uint32_t value)
{
    std::string out;
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return out;
}

}  // namespace store_test
