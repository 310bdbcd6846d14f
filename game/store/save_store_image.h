// The raw image of a variable store and its file form, shape-independent so that tools can read a
// store of any shape. Raw image, little-endian: int count, string count and blob size (int32 each),
// the integers (int32 each), then per string a uint32 length L (0 for an empty string, else the
// characters + 1) and L bytes (the characters and a zero byte), then the blob's bytes. The file: a
// uint32 raw size (written, not relied on when read), then the raw image packed as one compressed
// block (CZipBuffer, level 9).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SaveStoreImage {
    std::vector<std::int32_t> ints;
    std::vector<std::string> strings;
    std::vector<std::uint8_t> blob;
};

std::string EncodeSaveStoreImage(const std::vector<std::int32_t>& ints, const std::vector<std::string>& strings,
                                 const std::uint8_t* blob, std::size_t blobSize);
// False when the image is cut short or a count or length does not fit in what is left; nothing is
// allocated beyond what the image holds.
bool DecodeSaveStoreImage(const std::uint8_t* data, std::size_t size, SaveStoreImage& image);

// The file form of a raw image; false when it cannot be packed.
bool PackSaveStoreFile(const std::string& raw, std::string& file);
// The raw image of a file; false for a file of 4 bytes or less or a block that does not unpack.
bool UnpackSaveStoreFile(const std::uint8_t* data, std::size_t size, std::string& raw);
