// Test planes for the pixel blitters: padded buffers of random pixels, so that a kernel that writes
// outside its rectangle or reads the wrong row shows up in a whole-buffer comparison.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/blit/rows.h"
#include "platform/types.h"

namespace blit_test {

struct Plane {
    int width = 0;
    int height = 0;
    int bytes = 0;  // per pixel
    int pitch = 0;
    std::vector<BYTE> data;

    Plane() = default;
    Plane(int w, int h, int bytesPerPixel)
        : width(w), height(h), bytes(bytesPerPixel), pitch((w * bytesPerPixel + 7) & ~3),
          data(static_cast<size_t>(pitch) * static_cast<size_t>(h))
    {
    }
    BYTE* At(int x, int y) { return data.data() + y * pitch + x * bytes; }
    const BYTE* At(int x, int y) const { return data.data() + y * pitch + x * bytes; }
    bool operator==(const Plane& o) const { return data == o.data; }
};

// Random bytes; 15-bit words keep bit 15 clear unless asked to set it at random.
inline void FillRandom(Plane& p, std::mt19937& rng, int depth, bool topBit = false)
{
    for (auto& b : p.data) b = static_cast<BYTE>(rng());
    if (depth == 15 && !topBit) {
        for (size_t i = 1; i < p.data.size(); i += 2) p.data[i] &= 0x7F;
    }
}

// Copies some source pixels onto the destination so that equal pixels occur.
inline void ShareSomePixels(Plane& dst, const Plane& src, std::mt19937& rng)
{
    const int h = dst.height < src.height ? dst.height : src.height;
    const int w = dst.width < src.width ? dst.width : src.width;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rng() % 8 == 0)
                for (int i = 0; i < dst.bytes; ++i) dst.At(x, y)[i] = src.At(x, y)[i];
}

// Alpha bytes in runs of four: transparent, opaque, or random with zeros and 255s among them.
inline void FillAlpha(Plane& p, std::mt19937& rng)
{
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; x += 4) {
            const unsigned kind = rng() % 8;
            for (int i = x; i < x + 4 && i < p.width; ++i) {
                BYTE v;
                if (kind < 2) v = 0;
                else if (kind < 3) v = 255;
                else {
                    const unsigned r = rng() % 10;
                    v = r == 0 ? 0 : r == 1 ? 255 : static_cast<BYTE>(rng());
                }
                *p.At(i, y) = v;
            }
        }
    }
}

}  // namespace blit_test
