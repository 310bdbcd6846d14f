// Read-list files and the read-list path of a script path from a save, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/store/read_list.h"

namespace {

// Every part of the path after "save\read\" is a plain name, walked as the system walks paths (a
// lead byte takes the byte after it along).
bool StaysInReadFolder(const std::string& path)
{
    if (path.compare(0, 10, "save\\read\\") != 0) return false;
    std::string part;
    auto plain = [&] { return !part.empty() && part != "." && part != ".."; };
    for (std::size_t i = 10; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < path.size()) {
            part += path.substr(i++, 2);
        } else if (b == '\\' || b == '/') {
            if (!plain()) return false;
            part.clear();
        } else if (b == ':') {
            return false;
        } else {
            part.push_back(path[i]);
        }
    }
    return plain();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int32_t> ids;
    const bool whole = CReadList::Decode(data, size, ids);
    if (ids.size() > size / 4) __builtin_trap();
    if (whole) {
        const std::string again = CReadList::Encode(ids);
        std::vector<std::int32_t> back;
        if (!CReadList::Decode(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), back) || back != ids)
            __builtin_trap();
    }

    const std::string path = CReadList::MakePath(std::string(reinterpret_cast<const char*>(data), size));
    if (!path.empty() && !StaysInReadFolder(path)) __builtin_trap();
    return 0;
}
