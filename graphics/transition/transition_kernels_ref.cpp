/*
 * Runs every transition row loop one pixel or one byte at a time and so defines the bytes that the
 * vector forms must reproduce. It also builds the weight tables that the table mixes of all forms
 * read: a caller prepares a MixWeights first and then passes it with each row. The row loops keep
 * no state between calls and are reached through one constant table of function pointers. The
 * vector forms call back into that table for the ends of dissolve rows and borrow 24-bit loops
 * from it.
 */
#include <cstring>

#include "graphics/transition/transition_kernels.h"

namespace {

using namespace transition_pixels;

template <std::uint16_t (*Mix)(std::uint16_t, std::uint16_t, int)>
void MixRow16(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    for (int x = 0; x < width; ++x) {
        // With no mask, entry 0 serves the whole row.
        const int w = table.weights[mask != nullptr ? mask[x] : 0];
        Store16(dst + 2 * x, Mix(Load16(old + 2 * x), Load16(neu + 2 * x), w));
    }
}

void MixRow24(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    for (int x = 0; x < width; ++x) MixPixel24(dst + 3 * x, old + 3 * x, neu + 3 * x, table.weights[mask != nullptr ? mask[x] : 0]);
}

void MixRow32(BYTE* dst, const BYTE* old, const BYTE* neu, int width, const BYTE* mask, const MixWeights& table)
{
    for (int x = 0; x < width; ++x) {
        const int w = table.weights[mask != nullptr ? mask[x] : 0];
        // The old destination value goes in because a true mix keeps its fourth byte.
        Store32(dst + 4 * x, MixPixel32(Load32(dst + 4 * x), Load32(old + 4 * x), Load32(neu + 4 * x), w));
    }
}

// One channel of the lane formula; >> of a negative product is the floor.
inline int Lane(int o, int n, int f) { return n + ((o - n) * f >> 8); }

template <int kRedShift, unsigned kGreenMask, std::uint16_t (*Mix)(std::uint16_t, std::uint16_t, int)>
void CrossFadeRow16(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const int f = 256 - w;
    const int lanes = width & ~3;
    for (int x = 0; x < lanes; ++x) {
        const unsigned o = Load16(old + 2 * x);
        const unsigned n = Load16(neu + 2 * x);
        const int r = Lane(static_cast<int>(o >> kRedShift) & 31, static_cast<int>(n >> kRedShift) & 31, f);
        const int g = Lane(static_cast<int>((o & kGreenMask) >> 5), static_cast<int>((n & kGreenMask) >> 5), f);
        const int b = Lane(static_cast<int>(o & 31), static_cast<int>(n & 31), f);
        // Each channel stays between its old and new value, so the fields cannot overlap. For red
        // 31 to 0 at w = 64, f is 192 and 31 * 192 >> 8 gives 23.
        Store16(dst + 2 * x, static_cast<std::uint16_t>(r << kRedShift | g << 5 | b));
    }
    // The table mix accepts at most 255, which already yields the new pixel exactly.
    const int tailWeight = w > 255 ? 255 : w;
    for (int x = lanes; x < width; ++x) Store16(dst + 2 * x, Mix(Load16(old + 2 * x), Load16(neu + 2 * x), tailWeight));
}

void CrossFadeRow24(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const int f = 256 - w;
    const int bytes = 3 * width;
    const int lanes = bytes & ~7;
    for (int i = 0; i < lanes; ++i) dst[i] = static_cast<BYTE>(Lane(old[i], neu[i], f));
    for (int i = lanes; i < bytes; ++i) dst[i] = static_cast<BYTE>(old[i] + ((neu[i] - old[i]) * w >> 8));
}

void CrossFadeRow32(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int w)
{
    const int f = 256 - w;
    // Pixels are taken in pairs, so an odd last one is left for the table mix.
    const int lanes = 4 * (width & ~1);
    for (int i = 0; i < lanes; ++i) dst[i] = static_cast<BYTE>(Lane(old[i], neu[i], f));
    if (width & 1) {
        const int x = width - 1;
        Store32(dst + 4 * x, MixPixel32(Load32(dst + 4 * x), Load32(old + 4 * x), Load32(neu + 4 * x), w > 255 ? 255 : w));
    }
}

template <int kBytes>
void DissolveRow(BYTE* dst, const BYTE* old, const BYTE* neu, int width, int newCells, int phase)
{
    for (int x = 0; x < width; ++x) {
        const BYTE* from = (newCells >> ((phase + x) & 3) & 1) != 0 ? neu : old;
        std::memcpy(dst + kBytes * x, from + kBytes * x, kBytes);
    }
}

// Built from constant addresses alone, so it is ready before any code runs, including other static
// initialisers.
const TransitionKernels kReference{
    "reference",
    {MixRow16<MixPixel555>, MixRow16<MixPixel565>, MixRow24, MixRow32},
    {CrossFadeRow16<10, 0x03E0, MixPixel555>, CrossFadeRow16<11, 0x07E0, MixPixel565>, CrossFadeRow24, CrossFadeRow32},
    {DissolveRow<2>, DissolveRow<2>, DissolveRow<3>, DissolveRow<4>},
};

}  // namespace

const TransitionKernels& GetReferenceTransitionKernels() { return kReference; }

void PrepareMixWeights(MixWeights& out, const BYTE weights[256])
{
    // Both bounds start at their "none" values and grow inward from the ends. Weights of 255 for
    // 0..9 and of 0 for 200..255 give 9 and 200; an end weight elsewhere in the table is not
    // recorded.
    out.newThrough = -1;
    out.oldFrom = 256;
    for (int i = 0; i < 256; ++i) {
        out.weights[i] = weights[i];
        out.wide[i] = weights[i];
    }
    while (out.newThrough < 255 && weights[out.newThrough + 1] == 255) ++out.newThrough;
    while (out.oldFrom > 0 && weights[out.oldFrom - 1] == 0) --out.oldFrom;
}

void PrepareMixWeights(MixWeights& out, int weight)
{
    BYTE weights[256];
    // Filling all entries keeps weights[0] and the run bounds in agreement; weight must be 0..255,
    // as only its low byte is stored.
    std::memset(weights, weight, sizeof weights);
    PrepareMixWeights(out, weights);
}
