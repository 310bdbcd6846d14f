// Test helper: reads back every file of a save folder with the game's own decoders and says which
// are not whole. Stores ("*.sav") must unpack and decode; the choice history
// ("read/selection.sav") and the read lists ("read/**.txt") must decode without damage; thumbnails
// ("*.bmp") must be whole 24-bit pictures (their size is what the header says). A "<file>.bad" copy
// means the game met a damaged file and fails the check. Temporary files ("*.tmp") are listed but
// never read as what they stand for: the game reads fixed names only.
// Usage: check_save_folder FOLDER   (exit 0: every file whole; 1: a damaged file; 2: bad usage)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/store/choice_history.h"
#include "game/store/read_list.h"
#include "game/store/save_store_image.h"

namespace {

namespace fs = std::filesystem;

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::uint32_t Le(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

bool WholeBmp(const std::string& bytes)
{
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const std::uint32_t width = Le(bytes, 18, 4), height = Le(bytes, 22, 4), bits = Le(bytes, 28, 2);
    if (bits != 24 || width == 0 || height == 0 || width > 4096 || height > 4096) return false;
    const std::uint64_t pitch = (3ull * width + 3) & ~3ull;
    return Le(bytes, 2, 4) == bytes.size() && Le(bytes, 10, 4) == 54 && 54 + pitch * height == bytes.size();
}

// Empty when whole, else what is wrong.
std::string Check(const fs::path& path, const std::string& relative)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot be read";
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (EndsWith(relative, ".bad")) return "a damaged copy: the game met a damaged file";
    if (relative == "read/selection.sav") {
        std::vector<CChoiceHistory::Entry> entries;
        return CChoiceHistory::Decode(data, bytes.size(), entries) ? "" : "a damaged choice history";
    }
    if (EndsWith(relative, ".sav")) {
        std::string raw;
        SaveStoreImage image;
        if (!UnpackSaveStoreFile(data, bytes.size(), raw)) return "a store that does not unpack";
        return DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), image)
                   ? ""
                   : "a store whose image does not decode";
    }
    if (relative.rfind("read/", 0) == 0) {
        std::vector<std::int32_t> ids;
        return CReadList::Decode(data, bytes.size(), ids) ? "" : "a damaged read list";
    }
    if (EndsWith(relative, ".bmp")) return WholeBmp(bytes) ? "" : "a picture that is not whole";
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_save_folder FOLDER\n");
        return 2;
    }
    const fs::path folder(argv[1]);
    std::error_code error;
    if (!fs::exists(folder, error)) return 0;  // nothing was saved yet
    int files = 0, damaged = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), folder).generic_string();
        if (EndsWith(relative, ".tmp")) {
            std::printf("temporary %s\n", relative.c_str());
            continue;
        }
        ++files;
        const std::string fault = Check(entry.path(), relative);
        if (!fault.empty()) {
            std::printf("DAMAGED %s: %s\n", relative.c_str(), fault.c_str());
            ++damaged;
        }
    }
    if (error) {
        std::fprintf(stderr, "check_save_folder: cannot list %s\n", argv[1]);
        return 2;
    }
    std::printf("%d files, %d damaged\n", files, damaged);
    return damaged == 0 ? 0 : 1;
}
