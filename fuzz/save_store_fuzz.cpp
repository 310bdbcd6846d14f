// The variable-store loader on arbitrary bytes: as a raw image, as a whole store file, and as a
// raw image packed into a file that is then damaged where the input says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/store/save_store.h"
#include "game/store/save_store_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SaveStoreImage image;
    const bool decoded = DecodeSaveStoreImage(data, size, image);
    if (decoded) {
        const std::string again = EncodeSaveStoreImage(image.ints, image.strings, image.blob.data(), image.blob.size());
        SaveStoreImage back;
        if (!DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), back) ||
            back.ints != image.ints || back.strings != image.strings || back.blob != image.blob)
            __builtin_trap();
    }

    CSaveStore store;
    store.SetIntCount(4);
    store.SetStringCount(3);
    store.LoadFile(data, size);

    if (!decoded || size < 2) return 0;
    std::string file;
    const std::string raw(reinterpret_cast<const char*>(data), size);
    if (!PackSaveStoreFile(raw, file)) return 0;
    CSaveStore shaped;
    shaped.SetIntCount(static_cast<int>(image.ints.size()));
    shaped.SetStringCount(static_cast<int>(image.strings.size()));
    std::vector<BYTE> blob(image.blob.size());
    shaped.SetBlob(blob.data(), static_cast<int>(blob.size()));
    if (!shaped.LoadFile(file.data(), file.size())) __builtin_trap();  // an intact file loads
    const std::size_t at = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % file.size();
    file[at] ^= static_cast<char>(data[size - 1] | 1);
    shaped.LoadFile(file.data(), file.size());
    return 0;
}
