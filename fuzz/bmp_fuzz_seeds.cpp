// Writes the seed pictures of bmp_fuzz into the folder given: the kinds of BMP files the reader
// takes, each followed by an ".alp" plane or not.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/image/bmp_builder.h"

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    struct Seed {
        const char* name;
        CBmpSpec spec;
        bool alpha;
    };
    std::vector<Seed> seeds;
    auto add = [&](const char* name, int w, int h, int bits, DWORD header, DWORD compression, bool alpha) {
        CBmpSpec spec;
        spec.width = w, spec.height = h, spec.bitCount = bits, spec.headerSize = header, spec.compression = compression;
        seeds.push_back({name, spec, alpha});
    };
    add("rgb24", 5, 3, 24, 40, 0, true);
    add("rgb32", 4, 2, 32, 40, 0, false);
    add("v5_32", 3, 3, 32, 124, 3, true);
    add("fields40", 2, 2, 32, 40, 3, false);
    add("pal8", 6, 2, 8, 40, 0, true);
    // 8 bits after the version 4 and 5 headers other programs write, one with a shorter palette.
    add("v4_pal8", 7, 3, 8, 108, 0, false);
    add("v5_pal8", 5, 4, 8, 124, 0, true);
    add("v5_pal8_short", 9, 2, 8, 124, 0, false);
    seeds.back().spec.paletteEntries = 16;
    std::vector<DWORD> palette;
    for (int i = 0; i < 256; ++i) palette.push_back(PatternPixel(i, i));
    for (const Seed& s : seeds) {
        std::vector<BYTE> bytes = BuildBmp(s.spec, s.spec.bitCount == 8 ? PixelFunction([](int x, int y) { return DWORD(x + y); })
                                                                          : PixelFunction(PatternPixel),
                                           palette);
        if (s.alpha) {
            const std::vector<BYTE> alpha = PatternAlpha(s.spec.width, s.spec.height);
            bytes.insert(bytes.end(), alpha.begin(), alpha.end());
        }
        std::ofstream out(folder + "/" + s.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
