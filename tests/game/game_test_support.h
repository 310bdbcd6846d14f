// A game of the test's own: a scratch data folder and save folder, an application instance and a
// main window registered for the test's thread, so that the game main object can be built right
// on the test thread; and host-side helpers to lay out the data and save files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../runtime/app_fixture.h"
#include "game/store/save_store.h"
#include "platform/kernel/folders.h"

namespace game_test {

class GameFolders {
public:
    GameFolders()
    {
        char pattern[] = "/tmp/zt-game-XXXXXX";
        m_Root = mkdtemp(pattern);
        std::filesystem::create_directories(m_Root + "/data");
        platform::SetCdRomFolder("");
        platform::SetDataFolder(m_Root + "/data");
        platform::SetSaveFolder(m_Root + "/save");
    }
    ~GameFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }

    // Host paths of an internal data path ("cfg\x.txt") and of a save path ("save\cfg.sav").
    std::string DataHost(const std::string& path) const { return m_Root + "/data/" + Slashes(path); }
    std::string SaveHost(const std::string& path) const { return m_Root + "/" + Slashes(path); }

    void PutData(const std::string& path, const std::string& bytes) const { Put(DataHost(path), bytes); }
    void PutSave(const std::string& path, const std::string& bytes) const { Put(SaveHost(path), bytes); }
    static std::string Read(const std::string& host)
    {
        std::ifstream in(host, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // A settings file of the game's shape with the given items set.
    void PutSettings(const std::vector<std::pair<int, int>>& items) const
    {
        CSaveStore store;
        store.SetIntCount(2000);
        store.SetStringCount(100);
        for (const auto& [item, value] : items)
            store.GetInt(item) = value;
        PutSave("save\\cfg.sav", store.BuildFile());
    }

    // A short 16-bit mono RIFF wave (a quiet square tone), enough to load into a sound player.
    static std::string Wave(int frames = 4410)
    {
        std::string pcm;
        for (int i = 0; i < frames; ++i) {
            const std::int16_t sample = (i / 50) % 2 ? 3000 : -3000;
            pcm.push_back(static_cast<char>(sample & 0xFF));
            pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
        }
        std::string out = "RIFF";
        Le32(out, static_cast<std::uint32_t>(36 + pcm.size()));
        out += "WAVEfmt ";
        Le32(out, 16);
        Le16(out, 1);
        Le16(out, 1);
        Le32(out, 44100);
        Le32(out, 88200);
        Le16(out, 2);
        Le16(out, 16);
        out += "data";
        Le32(out, static_cast<std::uint32_t>(pcm.size()));
        return out + pcm;
    }

    const std::string& Root() const { return m_Root; }

private:
    static std::string Slashes(std::string path)
    {
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }
    static void Put(const std::string& host, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(host).parent_path());
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static void Le16(std::string& out, std::uint16_t v)
    {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    }
    static void Le32(std::string& out, std::uint32_t v)
    {
        Le16(out, static_cast<std::uint16_t>(v & 0xFFFF));
        Le16(out, static_cast<std::uint16_t>(v >> 16));
    }

    std::string m_Root;
};

// The folders, then the window and its registration (AppFixture); the game main object is built by
// each test once it has laid out its files.
class GameFixture : public testing_support::AppFixture {
protected:
    GameFolders m_Folders;
};

}  // namespace game_test
