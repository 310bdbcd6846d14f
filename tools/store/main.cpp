// zt-store: shows a variable-store file (".sav") as JSON.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "game/store/save_store_image.h"
#include "tools/store/store_json.h"

namespace {

const char* const kUsage =
    "usage: zt-store dump FILE.sav   the store's shape, non-zero ints and non-empty strings as JSON\n"
    "       zt-store --help          this text\n";

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help") return (std::cout << kUsage << std::flush) ? 0 : 1;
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
    if (!UnpackSaveStoreFile(reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), raw) ||
        !DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), image)) {
        std::cerr << "zt-store: " << argv[2] << " is not a whole variable-store file\n";
        return 1;
    }
    std::cout << store_json::Format(image);
    return std::cout ? 0 : 1;
}
