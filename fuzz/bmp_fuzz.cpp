// The BMP and ".alp" reader over arbitrary bytes, and the conversion of what it reads into every
// surface depth. The input is a BMP followed by its ".alp" file: the BMP's own bfSize field says
// where it ends (the whole input when it says more).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/surface/image_reader.h"
#include "graphics/surface/pixel_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Pictures that claim more than 256K pixels would only measure the allocator and the copy loops
    // (their size checks are covered by the unit tests).
    if (size >= 26) {
        std::int32_t width, height;
        std::memcpy(&width, data + 18, 4);
        std::memcpy(&height, data + 22, 4);
        if (width > 0 && height > 0 && static_cast<long long>(width) * height > (1 << 18)) return 0;
    }
    std::size_t bmpSize = size;
    if (size >= 6) {
        std::uint32_t declared;
        std::memcpy(&declared, data + 2, 4);
        if (declared < size) bmpSize = declared;
    }
    CMemoryImageSource bmp(data, bmpSize);
    CMemoryImageSource alp(data + bmpSize, size - bmpSize);
    CDIBImage image;
    if (!image.LoadFrom(bmp, bmpSize < size ? &alp : nullptr)) return 0;
    int width = 0, height = 0;
    image.GetDimensions(&width, &height);
    for (int bpp : {15, 16, 24, 32}) {
        const int pitch = CalcSurfacePitch(width, bpp);
        std::vector<BYTE> pixels(static_cast<std::size_t>(pitch) * height);
        ConvertImageRows(pixels.data(), pitch, bpp, image.GetBits(), image.GetPitch(), image.GetBpp(), width, height);
    }
    if (const BYTE* alpha = image.GetAlphaBits()) {
        unsigned sum = 0;
        for (long long i = 0; i < static_cast<long long>(image.GetAlphaPitch()) * height; ++i) sum += alpha[i];
        if (sum == 0xFFFFFFFF) return 1;  // keeps the reads from being optimised away
    }
    return 0;
}
