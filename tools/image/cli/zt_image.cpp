// zt-image: loads a game picture (a BMP and its ".alp" plane, through the file layer, so from
// folders and .pak archives alike) into a surface of a chosen depth, prints what it got and saves
// it with SaveBmp; makes test pictures and compares pictures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/surface/dib_surface.h"
#include "graphics/surface/image_reader.h"
#include "graphics/surface/memory_surface.h"
#include "platform/kernel/folders.h"
#include "tools/image/bmp_builder.h"

namespace {

// Printed on stdout when help is asked for and on stderr after a wrong call.
constexpr char kUsage[] =
    "usage:\n"
    "  zt-image load [--data DIR] [--dib] NAME BPP [OUT.bmp]\n"
    "        loads the game picture NAME (a path below the data folder DIR, default the current\n"
    "        directory; loose or inside a .pak) with its .alp plane into a surface of BPP bits\n"
    "        (15, 16, 24, 32; 0 = the desktop's), prints its size, depth and blit kind, and saves\n"
    "        it as a 24-bit BMP when OUT.bmp is given (--dib: a DIB-section surface)\n"
    "  zt-image pattern WIDTH HEIGHT BITS OUT.bmp [--alpha]\n"
    "        writes a test picture of 8, 24 or 32 bits (and OUT.alp with --alpha)\n"
    "  zt-image compare SOURCE.bmp SAVED.bmp BPP\n"
    "        exit 0 when SAVED holds SOURCE's pixels to the precision of BPP bits (exact at 24 and\n"
    "        32, the top 5 bits a channel at 15, 5/6/5 at 16)\n"
    "  zt-image --help\n"
    "        prints this text\n"
    "A picture that cannot be loaded is named with the reason (exit code 1); a wrong call prints\n"
    "this text on stderr (exit code 2).\n";

// A wrong call: the usage on stderr, exit code 2.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Looks at every argument, so a help switch counts after a command too.
bool AsksForHelp(const std::vector<std::string>& args)
{
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

// Replaces the contents of bytes with the whole file; false when it cannot be opened, and bytes is
// then left as it was.
bool ReadHost(const std::string& path, std::vector<BYTE>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces an existing file. A failed open also shows in the result, because the stream stays in
// its failed state through the write.
bool WriteHost(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Sorts the options out of the arguments wherever they stand, which leaves NAME, BPP and perhaps
// OUT.bmp in rest by position. Returns 2 for a wrong call, 1 when a path, the load or the save
// fails, and 0 otherwise.
int Load(const std::vector<std::string>& args)
{
    std::string data = ".";
    bool dib = false;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && i + 1 < args.size()) {
            data = args[++i];
        } else if (args[i] == "--dib") {
            dib = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    if (rest.size() != 2 && rest.size() != 3) return Usage();
    const int bpp = std::atoi(rest[1].c_str());
    if (bpp != 0 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return Usage();
    // The output path is taken in the form the caller gave it, before the data folder moves the
    // current directory.
    std::string out;
    if (rest.size() == 3 && !platform::FromHostPath(rest[2], out)) {
        std::fprintf(stderr, "zt-image: bad output path %s\n", rest[2].c_str());
        return 1;
    }
    // Has to come before the load, since NAME is a path below this folder.
    platform::SetDataFolder(data);
    CMemorySurface memory;
    CDIBSurface section;
    // Both surfaces exist until the function returns; the pointer only picks the one that is used,
    // so the rest of the code is the same for either kind.
    ISurface* surface = dib ? static_cast<ISurface*>(&section) : &memory;
    surface->SetAutoRestore(false);
    if (!surface->Load(rest[0].c_str(), bpp, dib)) {
        // The surfaces say only that the load failed; the reader says why.
        CDIBImage probe;
        // Loads the picture a second time with the reader alone. If that succeeds, the file is
        // good and the surface was the obstacle; if not, the reader's own reason is reported.
        const std::string reason = probe.Load(rest[0].c_str()) ? "no surface of that depth can be made"
                                                                : probe.GetFailure();
        std::fprintf(stderr, "zt-image: cannot load %s: %s\n", rest[0].c_str(), reason.c_str());
        return 1;
    }
    const SIZE size = surface->GetSize();
    std::printf("%s: %ldx%ld, %d bits, blit kind %d, alpha plane %s\n", rest[0].c_str(), static_cast<long>(size.cx),
                static_cast<long>(size.cy), surface->GetBpp(), surface->GetBlitKind(), surface->HasAlphaPlane() ? "yes" : "no");
    // out stays empty without a third argument. The save uses the converted path, while the
    // message shows the path as the caller typed it.
    if (!out.empty() && !surface->SaveBmp(out.c_str())) {
        std::fprintf(stderr, "zt-image: cannot write %s\n", rest[2].c_str());
        return 1;
    }
    return 0;
}

// Makes the picture with BuildBmp from the pattern functions and writes it to the path as given.
// With --alpha, accepted only as the fifth argument, it adds the matching alpha plane.
int Pattern(const std::vector<std::string>& args)
{
    if (args.size() != 4 && !(args.size() == 5 && args[4] == "--alpha")) return Usage();
    CBmpSpec spec;
    spec.width = std::atoi(args[0].c_str());
    spec.height = std::atoi(args[1].c_str());
    spec.bitCount = std::atoi(args[2].c_str());
    // atoi gives 0 for text that is not a number, so such arguments are refused here as well.
    if (spec.width <= 0 || spec.height <= 0 || (spec.bitCount != 8 && spec.bitCount != 24 && spec.bitCount != 32))
        return Usage();
    // Stays empty at 24 and 32 bits, where BuildBmp writes no palette.
    std::vector<DWORD> palette;
    PixelFunction pixel = PatternPixel;
    if (spec.bitCount == 8) {
        // Fills all 256 entries, the number CBmpSpec asks for by default, so each index the
        // pattern yields has a colour.
        for (int i = 0; i < 256; ++i) palette.push_back(PatternPixel(i, 255 - i));
        // At 8 bits the function returns a palette index, not a colour, and wraps it to 0..255:
        // (10, 20) gives 250, and (20, 20) gives 280 - 256 = 24.
        pixel = [](int x, int y) { return static_cast<DWORD>((x * 3 + y * 11) & 0xFF); };
    }
    if (!WriteHost(args[3], BuildBmp(spec, pixel, palette))) {
        std::fprintf(stderr, "zt-image: cannot write %s\n", args[3].c_str());
        return 1;
    }
    if (args.size() == 5) {
        std::string alp = args[3];
        const size_t dot = alp.rfind('.');
        // "pic.bmp" becomes "pic.alp"; a name without a dot just gets ".alp" added.
        alp = (dot == std::string::npos ? alp : alp.substr(0, dot)) + ".alp";
        if (!WriteHost(alp, PatternAlpha(spec.width, spec.height))) return 1;
    }
    return 0;
}

// Decodes both files with the game's reader, then compares them pixel by pixel after cutting the
// source down to the precision of BPP. Differences are counted to the end rather than stopping at
// the first, so the message can give their number.
int Compare(const std::vector<std::string>& args)
{
    if (args.size() != 3) return Usage();
    const int bpp = std::atoi(args[2].c_str());
    // The mask keeps the bits a channel has at that depth. At 16 bits 0x123456 becomes 0x103450:
    // five bits of red and blue, six of green. Any depth other than 15 or 16 compares all 24 bits.
    const DWORD mask = bpp == 15 ? 0xF8F8F8 : bpp == 16 ? 0xF8FCF8 : 0xFFFFFF;
    std::vector<BYTE> a, b;
    if (!ReadHost(args[0], a) || !ReadHost(args[1], b)) {
        std::fprintf(stderr, "zt-image: cannot read the pictures\n");
        return 1;
    }
    CDIBImage source, saved;
    CMemoryImageSource sa(a.data(), a.size()), sb(b.data(), b.size());
    // The tuples hold pointers, so the loop fills source and saved themselves, and the message can
    // name the file that failed.
    for (auto [image, bytes, name] : {std::tuple{&source, &sa, &args[0]}, std::tuple{&saved, &sb, &args[1]}}) {
        if (!image->LoadFrom(*bytes, nullptr)) {
            std::fprintf(stderr, "zt-image: %s is not a picture this reader takes: %s\n", name->c_str(),
                         image->GetFailure().c_str());
            return 1;
        }
    }
    int w = 0, h = 0, w2 = 0, h2 = 0;
    source.GetDimensions(&w, &h);
    saved.GetDimensions(&w2, &h2);
    // The saved picture must have 24 bits because the loop below reads it at three bytes a pixel.
    // Equal sizes keep both row pointers within their pictures.
    if (w != w2 || h != h2 || saved.GetBpp() != 24) {
        std::fprintf(stderr, "zt-image: sizes differ (%dx%d, %dx%d) or the saved picture is not 24 bits\n", w, h, w2, h2);
        return 1;
    }
    // The source is stepped by its own pixel size. At 32 bits the step is 4, so the fourth byte is
    // passed over and takes no part in the comparison.
    const int step = source.GetBpp() / 8;
    long differing = 0;
    for (int y = 0; y < h; ++y) {
        // Each row starts from the picture's own pitch, since the two pitches can differ with the
        // depth.
        const BYTE* ps = source.GetBits() + static_cast<size_t>(y) * source.GetPitch();
        const BYTE* pd = saved.GetBits() + static_cast<size_t>(y) * saved.GetPitch();
        for (int x = 0; x < w; ++x) {
            const DWORD cs = static_cast<DWORD>(ps[x * step + 2]) << 16 | static_cast<DWORD>(ps[x * step + 1]) << 8 | ps[x * step];
            const DWORD cd = static_cast<DWORD>(pd[x * 3 + 2]) << 16 | static_cast<DWORD>(pd[x * 3 + 1]) << 8 | pd[x * 3];
            // Only the source is masked. A saved pixel with bits set below the chosen precision
            // therefore counts as different, even when its upper bits agree.
            if ((cs & mask) != cd) ++differing;
        }
    }
    if (differing != 0) {
        std::fprintf(stderr, "zt-image: %ld pixels differ\n", differing);
        return 1;
    }
    std::printf("equal at %d bits: %dx%d\n", bpp, w, h);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    // Comes before the dispatch, so a help switch wins over any command and its arguments and
    // exits with 0.
    if (AsksForHelp(args)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty()) return Usage();
    const std::string command = args[0];
    // With the command name removed, each handler finds its first own argument at index 0.
    args.erase(args.begin());
    if (command == "load") return Load(args);
    if (command == "pattern") return Pattern(args);
    if (command == "compare") return Compare(args);
    return Usage();
}
