// Test helper: writes the game's save files without pause, through the game's own writers, until it
// is killed: slot stores ("save\saveNN.sav") of the live store's shape, the global and settings
// stores, thumbnails ("save\imageNN.bmp", 24-bit, written through the safe writer as the save
// screen does), read lists ("save\read\scr\...") and the choice history ("save\read\selection.sav").
// Every file changes size and content from one write to the next, so a torn write cannot pass for a
// whole one. Prints "writing" once the first round is done.
// Usage: save_writer DATA_FOLDER SAVE_FOLDER SEED
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "game/store/choice_history.h"
#include "game/store/read_list.h"
#include "game/store/save_store.h"
#include "game/store/store_file.h"
#include "platform/kernel/folders.h"

namespace {

void PutLe(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

std::string Bmp(int width, int height, std::uint32_t seed)
{
    const std::uint32_t pitch = (3u * static_cast<std::uint32_t>(width) + 3u) & ~3u;
    const std::uint32_t bytes = pitch * static_cast<std::uint32_t>(height);
    std::string out = "BM";
    PutLe(out, 54 + bytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    PutLe(out, 0, 4);
    PutLe(out, bytes, 4);
    for (int i = 0; i < 4; ++i) PutLe(out, 0, 4);
    std::minstd_rand pixels(seed);
    for (std::uint32_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(pixels()));
    return out;
}

std::string Name(const char* pattern, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, number);
    return name;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_writer DATA_FOLDER SAVE_FOLDER SEED\n");
        return 2;
    }
    platform::SetDataFolder(argv[1]);
    platform::SetSaveFolder(argv[2]);
    std::mt19937 random(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    const char* const scripts[] = {"scr\\prologue.txt", "scr\\side.txt", "scr\\ending.txt"};
    for (long round = 0;; ++round) {
        const int slot = static_cast<int>(random() % 20) + 1;
        CSaveStore store;
        store.SetFileName(Name("save\\save%02d.sav", slot));
        store.SetIntCount(1000 + static_cast<int>(random() % 2000));
        store.SetStringCount(100);
        for (int i = 0; i < store.GetIntCount(); i += 1 + static_cast<int>(random() % 7))
            store.GetInt(i) = static_cast<int>(random());
        store.GetString(static_cast<int>(random() % 100)) = std::string(random() % 3000, 'a' + static_cast<char>(round % 26));
        if (!store.Save()) return 1;

        const int width = 160 + static_cast<int>(random() % 9);
        if (!store_file::WriteFileSafely(Name("save\\image%02d.bmp", slot), Bmp(width, 120, random()))) return 1;

        CSaveStore shared;
        shared.SetFileName(round % 2 == 0 ? "save\\global.sav" : "save\\cfg.sav");
        shared.SetIntCount(2000);
        shared.SetStringCount(100);
        for (int i = 0; i < 2000; i += 1 + static_cast<int>(random() % 5)) shared.GetInt(i) = static_cast<int>(random() % 100);
        if (!shared.Save()) return 1;

        CReadList list;
        list.Switch(scripts[random() % 3]);
        for (int i = static_cast<int>(random() % 500); i > 0; --i) list.Set(static_cast<int>(random() % 100000), true);
        if (!list.Save()) return 1;
        list.Clear();

        {
            CChoiceHistory history;
            history.Add(static_cast<int>(random() % 1000), Name("ev\\choice_%d.bmp", static_cast<int>(random() % 100000)));
        }  // written as it goes

        if (round == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
