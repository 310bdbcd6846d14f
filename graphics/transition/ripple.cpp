/*
 * Copies a rectangle while bending it with an expanding wave. RippleBlit locks both surfaces,
 * turns the radius into one amplitude per distance with BuildRippleAmplitudes, and lets RippleRows
 * look up each pixel's distance from the centre and shift its sampling point along that line. The
 * distance table is shared by all calls and must be built before RippleRows runs; the amplitudes
 * belong to a single call.
 */
#include "graphics/transition/ripple.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "graphics/surface/surface.h"
#include "runtime/sin_table.h"

namespace {

std::uint16_t g_RippleDistance[kRippleDistanceRows][kRippleDistanceColumns];
std::once_flag g_RippleDistanceBuilt;

void BuildDistanceTable()
{
    for (int y = 0; y < kRippleDistanceRows; ++y) {
        for (int x = 0; x < kRippleDistanceColumns; ++x) {
            // Integer square root, exact: the largest d with d * d <= x * x + y * y.
            const int sum = x * x + y * y;
            int d = static_cast<int>(std::sqrt(static_cast<double>(sum)));
            while (d * d > sum) --d;
            while ((d + 1) * (d + 1) <= sum) ++d;
            g_RippleDistance[y][x] = static_cast<std::uint16_t>(d);
        }
    }
}

// kBytes is the pixel size; pixels are copied whole and never decoded, so formats of equal size
// share an instance.
template <int kBytes>
void RippleRows(BYTE* dstBits, int dstPitch, const BYTE* srcBits, int srcPitch, int srcWidth, int srcHeight,
                const POINT& point, const RECT& srcRect, int cx, int cy, const std::int32_t (&amplitudes)[kRippleAmplitudes])
{
    const int width = srcRect.right - srcRect.left;
    const int height = srcRect.bottom - srcRect.top;
    for (int y = 0; y < height; ++y) {
        const int dy = y - cy;
        BYTE* out = dstBits + static_cast<std::ptrdiff_t>(point.y + y) * dstPitch + static_cast<std::ptrdiff_t>(point.x) * kBytes;
        for (int x = 0; x < width; ++x) {
            const int dx = x - cx;
            int sx = dx, sy = dy;
            // The horizontal offset is halved, so the table covers 1023 pixels to each side and
            // the rings come out twice as wide as high. With dx 600 and dy 400 the distance is
            // 500; an amplitude of 5 pixels moves the sample to 606, 404.
            const int ady = std::abs(dy), adx = std::abs(dx) >> 1;
            // Offsets beyond the distance table are left undistorted.
            if (ady < kRippleDistanceRows && adx < kRippleDistanceColumns) {
                const int d = g_RippleDistance[ady][adx];
                const std::int32_t a = amplitudes[d];
                // Distance 0 is the centre itself, which has no direction and would divide by
                // zero.
                if (d != 0 && a != 0) {
                    sx = dx + static_cast<int>(static_cast<std::int64_t>(dx) * a / d >> 16);
                    sy = dy + static_cast<int>(static_cast<std::int64_t>(dy) * a / d >> 16);
                }
            }
            const int px = srcRect.left + cx + sx;
            const int py = srcRect.top + cy + sy;
            // The test is against the whole source surface, so the wave may fetch pixels from
            // outside srcRect.
            if (px < 0 || py < 0 || px >= srcWidth || py >= srcHeight) continue;
            std::memcpy(out + static_cast<std::ptrdiff_t>(x) * kBytes,
                        srcBits + static_cast<std::ptrdiff_t>(py) * srcPitch + static_cast<std::ptrdiff_t>(px) * kBytes, kBytes);
        }
    }
}

}  // namespace

// call_once makes threads that arrive during the build wait for the finished table.
void InitRippleDistanceTable() { std::call_once(g_RippleDistanceBuilt, BuildDistanceTable); }

int GetRippleDistance(int y, int x)
{
    InitRippleDistanceTable();
    // y must lie in 0..599 and x in 0..511, as neither is checked.
    return g_RippleDistance[y][x];
}

void BuildRippleAmplitudes(std::int32_t (&amplitudes)[kRippleAmplitudes], int radius, int limit)
{
    // A negative radius skips the walk below, and the zeros left here then mean a plain copy.
    for (std::int32_t& a : amplitudes) a = 0;
    int ring = 0, phase = 0;
    // Radii at the limit and beyond set no ring and count none, so the walk starts below it: a
    // radius grown without bound costs no more than the picture's size.
    for (int r = std::min(radius, limit - 1); r >= 0; --r) {
        // A wide picture counts rings at radii no distance reaches; they are not stored, so the
        // wave keeps its shape and nothing is written past the table.
        if (r < kRippleAmplitudes) {
            // The strength loses 1 every 16 radii behind the front and reaches 0 after 96, so the
            // part further in lies still. At ring 40 it is 6 - 2 = 4, with phase 640 wrapped to
            // 128.
            const int strength = 6 - (ring >> 4);
            amplitudes[r] = FixedSin(phase & 511) * (strength > 0 ? strength : 0);
        }
        ++ring;
        phase += 16;
    }
}

void RippleBlit(ISurface* destination, ISurface* source, const POINT* centreOffset, const POINT* point,
                const RECT* srcRect, const RECT*, int, int radius)
{
    if (destination == nullptr || source == nullptr) return;
    CSurfaceLock destinationLock(destination);
    CSurfaceLock sourceLock(source);
    if (!destinationLock.IsLocked() || !sourceLock.IsLocked()) return;
    const int bpp = source->GetBpp();
    if (destination->GetBpp() != bpp) return;
    BYTE* dstBits = destination->GetBits();
    const BYTE* srcBits = source->GetBits();
    if (dstBits == nullptr || srcBits == nullptr) return;
    InitRippleDistanceTable();

    int dstWidth = 0, dstHeight = 0, srcWidth = 0, srcHeight = 0;
    destination->GetDimensions(&dstWidth, &dstHeight);
    source->GetDimensions(&srcWidth, &srcHeight);
    const int limit = dstWidth < srcRect->bottom - srcRect->top ? dstHeight : dstWidth;
    std::int32_t amplitudes[kRippleAmplitudes];
    BuildRippleAmplitudes(amplitudes, radius, limit);
    const int cx = srcWidth / 2 + centreOffset->x;
    const int cy = srcHeight / 2 + centreOffset->y;

    const int dstPitch = destination->GetPitch(), srcPitch = source->GetPitch();
    switch (bpp) {
    case 15:
    case 16:
        RippleRows<2>(dstBits, dstPitch, srcBits, srcPitch, srcWidth, srcHeight, *point, *srcRect, cx, cy, amplitudes);
        break;
    case 24:
        RippleRows<3>(dstBits, dstPitch, srcBits, srcPitch, srcWidth, srcHeight, *point, *srcRect, cx, cy, amplitudes);
        break;
    case 32:
        RippleRows<4>(dstBits, dstPitch, srcBits, srcPitch, srcWidth, srcHeight, *point, *srcRect, cx, cy, amplitudes);
        break;
    // Other depths, 8 bits among them, draw nothing.
    default:
        break;
    }
}
