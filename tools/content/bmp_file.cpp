/*
 * Loads a whole BMP into memory, checks its header and size against the bytes present, and only
 * then builds the canvas, so the pixel loops can index without further tests. Rows are turned to
 * run from the top whatever their order in the file. A raw alpha plane is then looked for under
 * the name that the canvas uses when it saves, and its absence is no error.
 */
#include "tools/content/bmp_file.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace content {

namespace {

bool ReadAll(const std::string& path, std::vector<BYTE>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Little-endian and without a bounds test: at + 3 must lie inside b.
DWORD Get32(const std::vector<BYTE>& b, size_t at)
{
    return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 | static_cast<DWORD>(b[at + 2]) << 16 |
           static_cast<DWORD>(b[at + 3]) << 24;
}

bool Fail(std::string* error, const std::string& text)
{
    if (error) *error = text;
    return false;
}

}  // namespace

bool ReadBmp(const std::string& hostPath, CCanvas& picture, CBmpInfo* info, std::string* error)
{
    std::vector<BYTE> b;
    if (!ReadAll(hostPath, b)) return Fail(error, "cannot read " + hostPath);
    // 54 bytes cover the 14-byte file header and a 40-byte info header, so all the fixed offsets
    // read below exist.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return Fail(error, hostPath + " is not a BMP");
    const DWORD offBits = Get32(b, 10), headerSize = Get32(b, 14);
    const int width = static_cast<int>(Get32(b, 18));
    const int rawHeight = static_cast<int>(Get32(b, 22));
    const int bitCount = b[28] | b[29] << 8;
    const DWORD compression = Get32(b, 30);
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;
    // The limit also bounds the size arithmetic: 16384 x 16384 pixels of 4 bytes make 2^30.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return Fail(error, hostPath + ": bad size");
    if ((bitCount != 8 && bitCount != 24 && bitCount != 32) || (compression != 0 && compression != 3))
        return Fail(error, hostPath + ": not an uncompressed 8, 24 or 32-bit BMP");
    const size_t bytesPerPixel = static_cast<size_t>(bitCount / 8);
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, stored as
    // 16.
    const size_t pitch = (static_cast<size_t>(width) * bytesPerPixel + 3) & ~size_t{3};
    // offBits is compared first, since the unsigned subtraction would wrap if it were larger than
    // the file.
    if (offBits > b.size() || b.size() - offBits < pitch * static_cast<size_t>(height))
        return Fail(error, hostPath + ": truncated");
    std::vector<DWORD> palette;
    if (bitCount == 8) {
        const size_t at = 14 + headerSize;
        // The palette ends where the pixels begin, so it may have fewer than 256 entries; an index
        // beyond it is drawn as 0.
        for (size_t i = 0; i < 256 && at + 4 * i + 3 < offBits; ++i)
            palette.push_back(static_cast<DWORD>(b[at + 4 * i]) | static_cast<DWORD>(b[at + 4 * i + 1]) << 8 |
                              static_cast<DWORD>(b[at + 4 * i + 2]) << 16);
    }
    picture = CCanvas(width, height);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of 10 rows, y = 0 is read from stored row 9.
        const size_t row = offBits + pitch * static_cast<size_t>(topDown ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = &b[row + static_cast<size_t>(x) * bytesPerPixel];
            if (bitCount == 8) {
                picture.SetPixel(x, y, p[0] < palette.size() ? palette[p[0]] : 0);
            } else {
                // The bytes are stored blue, green, red; the fourth byte of a 32-bit pixel is
                // ignored.
                picture.SetPixel(x, y, Rgb(p[2], p[1], p[0]));
            }
        }
    }
    std::vector<BYTE> alpha;
    // Alpha rows run from the top without padding. A shorter file is ignored and extra bytes are
    // not used.
    if (ReadAll(AlphaPathOf(hostPath), alpha) && alpha.size() >= static_cast<size_t>(width) * height) {
        picture.EnableAlpha(0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) picture.SetAlpha(x, y, alpha[static_cast<size_t>(y) * width + x]);
    }
    if (info) *info = CBmpInfo{width, height, bitCount};
    return true;
}

}  // namespace content
