// The pixel loops of the rotated blits on raw memory, and the rotation's geometry.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace blit {

// One call's geometry: centres, the mapping's sine and cosine (16.16) of index progress >> 1.
struct RotateGeometry {
    int hx = 0, hy = 0;          // centre offset from the source rectangle's top-left
    int cx = 0, cy = 0;          // centre in the destination
    int sx0 = 0, sy0 = 0;        // centre in the source
    int sn = 0, cs = 0;
};
RotateGeometry MakeRotateGeometry(const POINT& point, const RECT& srcRect, int offsetX, int offsetY, int progress);

// The destination rectangle that holds every pixel the turned picture can reach, with a margin
// of 2 pixels left and above and 3 right and below; not clipped.
RECT RotatedBounds(const RotateGeometry& g, const RECT& srcRect);

struct RotateArgs {
    BYTE* dst = nullptr;
    int dstPitch = 0;
    const BYTE* src = nullptr;
    int srcPitch = 0;
    BYTE* dstAlpha = nullptr;
    int dstAlphaPitch = 0;
    const BYTE* srcAlpha = nullptr;
    int srcAlphaPitch = 0;
    DWORD key = 0;
    RECT srcRect{};
    RECT walk{};                  // the destination pixels to visit: the bounding box cut by the clip
    int srcWidth = 0, srcHeight = 0;
    int opacity = 255;
    RotateGeometry geometry;
};

using RotateLoop = void (*)(const RotateArgs& a);

void RotateBlitPlain15(const RotateArgs& a);
void RotateBlitPlain16(const RotateArgs& a);
void RotateBlitPlain24(const RotateArgs& a);
void RotateBlitPlain32(const RotateArgs& a);
void RotateBlitKey15(const RotateArgs& a);
void RotateBlitKey16(const RotateArgs& a);
void RotateBlitKey24(const RotateArgs& a);
void RotateBlitKey32(const RotateArgs& a);
void RotateBlitAlpha15(const RotateArgs& a);
void RotateBlitAlpha16(const RotateArgs& a);
void RotateBlitAlpha24(const RotateArgs& a);
void RotateBlitAlpha32(const RotateArgs& a);
void RotateBlitAlphaToAlpha15(const RotateArgs& a);
void RotateBlitAlphaToAlpha16(const RotateArgs& a);
void RotateBlitAlphaToAlpha24(const RotateArgs& a);
void RotateBlitAlphaToAlpha32(const RotateArgs& a);

}  // namespace blit
