/*
 * Turns a store's integers, strings and blob into one flat byte string and back. Encoding writes
 * the three counts first, so decoding can size each section before reading it, in the same order.
 * Decoding goes through ImageReader, which tracks the bytes left; each count or length is compared
 * with that before it is used. On failure the image may be partly filled, so callers must go by
 * the result.
 */
#include "game/store/save_store_image.h"

#include <cstring>

namespace {

void PutU32(std::string& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                           static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    out.append(bytes, 4);
}

// A cursor over borrowed bytes: m_Data and m_Left move together. Skip does no check of its own, so
// its caller must have compared the size with Left first.
class ImageReader {
public:
    ImageReader(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Left(size) {}
    std::size_t Left() const { return m_Left; }
    const std::uint8_t* Data() const { return m_Data; }

    bool ReadU32(std::uint32_t& value)
    {
        if (m_Left < 4) return false;
        value = static_cast<std::uint32_t>(m_Data[0]) | static_cast<std::uint32_t>(m_Data[1]) << 8 |
                static_cast<std::uint32_t>(m_Data[2]) << 16 | static_cast<std::uint32_t>(m_Data[3]) << 24;
        Skip(4);
        return true;
    }
    bool ReadCount(std::int32_t& value)
    {
        std::uint32_t raw = 0;
        if (!ReadU32(raw)) return false;
        value = static_cast<std::int32_t>(raw);
        // 0xFFFFFFFF reads as -1 and is refused, so the later casts to size_t cannot yield a huge
        // count.
        return value >= 0;
    }
    void Skip(std::size_t size)
    {
        m_Data += size;
        m_Left -= size;
    }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Left;
};

}  // namespace

std::string EncodeSaveStoreImage(const std::vector<std::int32_t>& ints, const std::vector<std::string>& strings,
                                 const std::uint8_t* blob, std::size_t blobSize)
{
    std::string out;
    std::size_t size = 12 + 4 * ints.size() + blobSize;
    // For two integers, the strings "ab" and "", and a 3-byte blob: 12 + 8 + 3, then 4 + 3 and 4,
    // gives 34 bytes.
    for (const std::string& text : strings) size += 4 + (text.empty() ? 0 : text.size() + 1);
    out.reserve(size);
    PutU32(out, static_cast<std::uint32_t>(ints.size()));
    PutU32(out, static_cast<std::uint32_t>(strings.size()));
    // Without a blob pointer the size is written as 0, matching the bytes left out at the end.
    PutU32(out, static_cast<std::uint32_t>(blob ? blobSize : 0));
    for (std::int32_t value : ints) PutU32(out, static_cast<std::uint32_t>(value));
    for (const std::string& text : strings) {
        if (text.empty()) {
            PutU32(out, 0);
            continue;
        }
        PutU32(out, static_cast<std::uint32_t>(text.size() + 1));
        out.append(text);
        out.push_back('\0');
    }
    if (blob && blobSize) out.append(reinterpret_cast<const char*>(blob), blobSize);
    return out;
}

bool DecodeSaveStoreImage(const std::uint8_t* data, std::size_t size, SaveStoreImage& image)
{
    image = SaveStoreImage();
    if (!data) return false;
    ImageReader reader(data, size);
    std::int32_t intCount = 0, stringCount = 0, blobSize = 0;
    if (!reader.ReadCount(intCount) || !reader.ReadCount(stringCount) || !reader.ReadCount(blobSize)) return false;
    // Each integer takes 4 bytes and each string at least 4: a count the image cannot hold is refused
    // before anything is allocated.
    if (static_cast<std::size_t>(intCount) > reader.Left() / 4) return false;
    image.ints.resize(static_cast<std::size_t>(intCount));
    for (std::int32_t& value : image.ints) {
        std::uint32_t raw = 0;
        // Cannot fail: the count was checked against the bytes left.
        reader.ReadU32(raw);
        value = static_cast<std::int32_t>(raw);
    }
    if (static_cast<std::size_t>(stringCount) > reader.Left() / 4) return false;
    image.strings.resize(static_cast<std::size_t>(stringCount));
    for (std::string& text : image.strings) {
        std::uint32_t length = 0;
        // ReadU32 has already moved past the length, so Left counts only the bytes after it.
        if (!reader.ReadU32(length) || length > reader.Left()) return false;
        const char* begin = reinterpret_cast<const char*>(reader.Data());
        const void* zero = std::memchr(begin, 0, length);
        text.assign(begin, zero ? static_cast<const char*>(zero) - begin : length);
        reader.Skip(length);
    }
    // Bytes after the blob are ignored.
    if (static_cast<std::size_t>(blobSize) > reader.Left()) return false;
    image.blob.assign(reader.Data(), reader.Data() + blobSize);
    return true;
}
