// zt-store: shows a variable-store file (".sav") as JSON, and writes one with chosen values.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "game/store/save_store.h"
#include "game/store/save_store_image.h"
#include "tools/store/store_json.h"

namespace {

const char* const kUsage =
    "usage: zt-store dump FILE.sav   the store's shape, non-zero ints and non-empty strings as JSON\n"
    "       zt-store set FILE.sav INTS STRINGS ITEM=VALUE...\n"
    "                                writes a store of INTS ints and STRINGS strings, keeping the\n"
    "                                values of FILE when it holds a store of that shape, with the\n"
    "                                given ints set (the game's settings: 2000 100)\n"
    "       zt-store --help          this text\n";

// Accepts text only when strtol stops at its terminator, so "12x" is refused, and only within low
// to high, both included. The number is stored in value before these checks, so it counts only
// when the result is true.
bool ParseNumber(const std::string& text, long low, long high, long& value)
{
    // For an empty text strtol would stop at once on the terminator and give 0, which would pass
    // as a number.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' && value >= low && value <= high;
}

// zt-store set: 0 written, 1 not written, 2 a wrong call.
int Set(int argc, char** argv)
{
    long ints = 0, strings = 0;
    // Five arguments are the program, "set", the file and the two counts, so a call without any
    // ITEM=VALUE is allowed and writes the store as it stands.
    if (argc < 5 || !ParseNumber(argv[3], 0, 1 << 20, ints) || !ParseNumber(argv[4], 0, 1 << 20, strings)) return 2;
    CSaveStore store;
    // The counts come before the load because only the values of a file of this shape are to be
    // kept.
    store.SetIntCount(static_cast<int>(ints));
    store.SetStringCount(static_cast<int>(strings));
    {
        // A file that cannot be opened is no error: the store then starts without earlier values.
        // The block closes the input before the same path is opened for writing.
        std::ifstream in(argv[2], std::ios::binary);
        if (in) {
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            store.LoadFile(content.data(), content.size());
        }
    }
    for (int i = 5; i < argc; ++i) {
        const std::string pair = argv[i];
        const size_t equals = pair.find('=');
        long item = 0, value = 0;
        // For "12=-5" the sign is at 2, giving item 12 and value -5. With INTS 0 the upper bound
        // is -1, so every item is refused. An item given twice keeps its last value. A bad pair
        // returns before the file is opened for writing, so the file stays as it was.
        if (equals == std::string::npos || !ParseNumber(pair.substr(0, equals), 0, ints - 1, item) ||
            !ParseNumber(pair.substr(equals + 1), INT32_MIN, INT32_MAX, value))
            return 2;
        store.GetInt(static_cast<int>(item)) = static_cast<int>(value);
    }
    const std::string bytes = store.BuildFile();
    // Opening truncates the file, so it waits until all arguments are parsed and the new bytes are
    // built in memory.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "zt-store: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // The flush makes a failed write show in the stream's state, so help that could not be
        // printed ends with 1.
        if (std::string(argv[i]) == "--help") return (std::cout << kUsage << std::flush) ? 0 : 1;
    }
    if (argc >= 2 && std::string(argv[1]) == "set") {
        const int result = Set(argc, argv);
        if (result == 2) std::cerr << kUsage;
        return result;
    }
    if (argc != 3 || std::string(argv[1]) != "dump") {
        std::cerr << kUsage;
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "zt-store: cannot read " << argv[2] << "\n";
        return 1;
    }
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string raw;
    SaveStoreImage image;
    // The file is first unpacked to raw bytes, then these are decoded, and the second step runs
    // only when the first succeeded. No counts are needed here, as the decoded image brings its
    // own.
    if (!UnpackSaveStoreFile(reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), raw) ||
        !DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), image)) {
        std::cerr << "zt-store: " << argv[2] << " is not a whole variable-store file\n";
        return 1;
    }
    std::cout << store_json::Format(image);
    return std::cout ? 0 : 1;
}
