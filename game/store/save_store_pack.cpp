// The file form of a store image: the raw size, then the image as one compressed block.
#include <cstring>
#include <vector>

#include "files/zip_buffer.h"
#include "game/store/save_store_image.h"

namespace {
constexpr int kCompressionLevel = 9;
}

bool PackSaveStoreFile(const std::string& raw, std::string& file)
{
    file.clear();
    CZipBuffer zip;
    zip.SetCompressSource(raw.data(), static_cast<DWORD>(raw.size()));
    if (!zip.Compress(kCompressionLevel) || !zip.GetCompressedData()) return false;
    const auto size = static_cast<std::uint32_t>(raw.size());
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>((size >> (8 * i)) & 0xFF));
    file.append(reinterpret_cast<const char*>(zip.GetCompressedData()), zip.GetCompressedSize());
    return true;
}

bool UnpackSaveStoreFile(const std::uint8_t* data, std::size_t size, std::string& raw)
{
    raw.clear();
    if (!data || size <= 4) return false;
    // The block is unscrambled in place: work on a copy, never on the caller's bytes.
    std::vector<std::uint8_t> block(data + 4, data + size);
    CZipBuffer zip;
    zip.SetDecompressSource(block.data(), static_cast<DWORD>(block.size()));
    if (!zip.Decompress() || !zip.GetDecompressedData()) return false;
    raw.assign(reinterpret_cast<const char*>(zip.GetDecompressedData()), zip.GetDecompressedSize());
    return true;
}
