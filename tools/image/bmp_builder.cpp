/*
 * Builds a BMP file in one byte vector. BuildBmp first works out the size of each part, allocates
 * the whole file zero-filled, then writes the headers, masks and palette at fixed little-endian
 * offsets and asks the caller's pixel function for each pixel. The pattern functions depend on
 * nothing but coordinates, so the same picture and alpha plane can be made again at will.
 */
#include "tools/image/bmp_builder.h"

#include <cstring>

namespace {

void Put16(std::vector<BYTE>& out, size_t at, DWORD v)
{
    out[at] = static_cast<BYTE>(v);
    out[at + 1] = static_cast<BYTE>(v >> 8);
}
void Put32(std::vector<BYTE>& out, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<BYTE>(v >> (8 * i));
}

}  // namespace

std::vector<BYTE> BuildBmp(const CBmpSpec& spec, const PixelFunction& pixel, const std::vector<DWORD>& palette)
{
    // Bit counts below 8 still get one byte a pixel, so the pitch never becomes zero for them.
    const int bytesPerPixel = spec.bitCount / 8 > 0 ? spec.bitCount / 8 : 1;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
    // & ~3 gives 16.
    const size_t pitch = (static_cast<size_t>(spec.width) * bytesPerPixel + 3) & ~size_t{3};
    // A 40-byte header has no room for colour masks, so they take 12 extra bytes after it and push
    // the palette and pixels back.
    const size_t masks = (spec.compression == 3 && spec.headerSize == 40) ? 12 : 0;
    const size_t paletteBytes = spec.bitCount == 8 ? 4 * static_cast<size_t>(spec.paletteEntries) : 0;
    const size_t pixelsAt = 14 + spec.headerSize + masks + paletteBytes;
    const size_t rows = static_cast<size_t>(spec.height > 0 ? spec.height : 0);
    // The zero fill also supplies the header fields not written below, the row padding and the
    // fourth byte of each palette entry.
    std::vector<BYTE> out(pixelsAt + pitch * rows, 0);
    out[0] = 'B', out[1] = 'M';
    Put32(out, 2, static_cast<DWORD>(out.size()));
    Put32(out, 10, spec.offBits >= 0 ? static_cast<DWORD>(spec.offBits) : static_cast<DWORD>(pixelsAt));
    Put32(out, 14, spec.headerSize);
    Put32(out, 18, static_cast<DWORD>(spec.width));
    Put32(out, 22, static_cast<DWORD>(spec.topDown ? -spec.height : spec.height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<DWORD>(spec.bitCount));
    Put32(out, 30, spec.compression);
    Put32(out, 34, static_cast<DWORD>(pitch * rows));
    if (spec.bitCount == 8 && spec.paletteEntries < 256) Put32(out, 46, static_cast<DWORD>(spec.paletteEntries));
    // Both branches write at offset 54, which is 14 + 40: inside a longer header, or in the extra
    // 12 bytes after a short one.
    if (spec.compression == 3 && spec.headerSize >= 52) {
        Put32(out, 54, 0x00FF0000), Put32(out, 58, 0x0000FF00), Put32(out, 62, 0x000000FF);
    } else if (masks) {
        Put32(out, 54, 0x00FF0000), Put32(out, 58, 0x0000FF00), Put32(out, 62, 0x000000FF);
    }
    for (size_t i = 0; i < paletteBytes / 4; ++i) {
        const DWORD c = i < palette.size() ? palette[i] : 0;
        out[14 + spec.headerSize + masks + 4 * i] = static_cast<BYTE>(c);
        out[14 + spec.headerSize + masks + 4 * i + 1] = static_cast<BYTE>(c >> 8);
        out[14 + spec.headerSize + masks + 4 * i + 2] = static_cast<BYTE>(c >> 16);
    }
    for (size_t r = 0; r < rows; ++r) {
        // The pixel function counts rows from the top. In a bottom-up file of height 3, stored row
        // 0 is therefore y = 2.
        const int y = spec.topDown ? static_cast<int>(r) : spec.height - 1 - static_cast<int>(r);
        BYTE* row = out.data() + pixelsAt + r * pitch;
        for (int x = 0; x < spec.width; ++x) {
            const DWORD c = pixel(x, y);
            BYTE* p = row + static_cast<size_t>(x) * bytesPerPixel;
            if (spec.bitCount == 8) {
                p[0] = static_cast<BYTE>(c);
            } else {
                // Other bit counts (written for refusal tests) get what fits of blue, green, red.
                const BYTE colour[3] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16)};
                std::memcpy(p, colour, static_cast<size_t>(bytesPerPixel < 3 ? bytesPerPixel : 3));
                if (bytesPerPixel == 4) p[3] = static_cast<BYTE>(0x5A ^ x);  // a fourth byte that carries no colour
            }
        }
    }
    return out;
}

DWORD PatternPixel(int x, int y)
{
    // Each channel wraps to 8 bits. Pixel (1, 2) gives r = 7 + 6 = 0x0D, g = 13 ^ 10 = 0x07 and b
    // = 2 + 0x35 = 0x37.
    const unsigned r = (x * 7 + y * 3) & 0xFF, g = (x * 13 ^ y * 5) & 0xFF, b = (x * y + 0x35) & 0xFF;
    return r << 16 | g << 8 | b;
}

// One byte a pixel without row padding. Values wrap at 256: x + 2y = 52 gives 260, stored as 4.
std::vector<BYTE> PatternAlpha(int width, int height)
{
    std::vector<BYTE> alpha(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * width + x] = static_cast<BYTE>((x + 2 * y) * 5);
    return alpha;
}
