// zt-transition: draws one frame of a transition between two pictures at chosen progresses and
// saves it as a BMP file, for any of the modes -1 to 34. The pictures are game pictures (loaded
// through the file layer, so from folders and .pak archives alike) or, without them, two pictures
// drawn by the tool; the rule of mode 2 is a rule picture or a generated one.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/blit/effect_rows.h"
#include "graphics/compose/surface_facade.h"
#include "graphics/surface/tables/blend_tables.h"
#include "graphics/transition/rule/rule_image.h"
#include "graphics/transition/transition.h"
#include "platform/kernel/folders.h"

namespace {

constexpr char kUsage[] =
    "usage: zt-transition [options]\n"
    "  --old NAME --new NAME  the two pictures (below the data folder); without them two drawn pictures\n"
    "  --data DIR             the data folder of the pictures (default: the current directory)\n"
    "  --rule NAME            the rule picture of mode 2 (default: a generated one)\n"
    "  --softness N           the rule's softness, 0..255 (default 64)\n"
    "  --bpp 15|16|24|32      the pixel format of the frames (default 32)\n"
    "  --size WxH             the size of the drawn pictures (default 400x300)\n"
    "  --modes LIST           modes, e.g. -1..34 or 1,2,15 (default -1..34)\n"
    "  --progress LIST        progresses 0..1024 (default 256,512,768)\n"
    "  --frames               one file a mode and progress (mode_MM_pP.bmp) instead of a sheet a\n"
    "                         mode with the progresses side by side (sheet_MM.bmp; m01 for -1)\n"
    "  --seed N               the seed of the random modes (default 1)\n"
    "  --out DIR              the folder the files go to (default: the current directory)\n"
    "  --help                 this text\n"
    "Without options it prints this text; \"zt-transition --out .\" renders every mode here.\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// A whole decimal number in [low, high].
bool ParseInt(const std::string& text, long low, long high, long& value)
{
    // The test for empty text is needed because strtol ends on the terminator there too. value is
    // overwritten even when the result is false, so callers copy it only after a true.
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// Replaces values with the numbers of a comma list whose items are single numbers or ranges with
// both ends included: "-1..1,5" splits at the comma, the range gives -1, 0, 1, and 5 follows.
// Order and duplicates are kept. On false, values may hold the items read so far, so the caller
// has to give up.
bool ParseList(const std::string& text, std::vector<int>& values)
{
    values.clear();
    size_t start = 0;
    // start may equal the size so that a trailing comma yields one more, empty item: for "1,"
    // start becomes 2, and the empty item is refused below.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t range = item.find("..");
        char* end = nullptr;
        if (range != std::string::npos) {
            const long first = std::strtol(item.substr(0, range).c_str(), &end, 10);
            if (*end != '\0') return false;
            const long last = std::strtol(item.substr(range + 2).c_str(), &end, 10);
            // A range running downwards, such as 3..1, is refused, and one range gives at most
            // 10001 values, which keeps a mistyped end from filling memory.
            if (*end != '\0' || last < first || last - first > 10000) return false;
            for (long v = first; v <= last; ++v) values.push_back(static_cast<int>(v));
        } else {
            const long v = std::strtol(item.c_str(), &end, 10);
            if (item.empty() || *end != '\0') return false;
            values.push_back(static_cast<int>(v));
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return !values.empty();
}

// The two drawn pictures: warm diagonal bands with a grid, and cool rings around a bright disc.
void DrawOld(CSurface& s, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Bands are 24 wide in x + y: sums 0 to 23 give band 0, 24 to 47 band 1.
            const int band = ((x + y) / 24) & 1;
            // The ramps stay within a byte, so no channel spills into its neighbour when packed:
            // at width 400 the last column has red 160 + 94 = 254, at height 300 the last row has
            // green 60 + 119 = 179.
            DWORD r = static_cast<DWORD>(160 + 95 * x / w), g = static_cast<DWORD>(60 + 120 * y / h), b = band ? 40 : 90;
            if (x % 50 == 0 || y % 50 == 0) r = g = b = 255;
            s.SetPixel(x, y, r << 16 | g << 8 | b);
        }
    }
}

void DrawNew(CSurface& s, int w, int h)
{
    const double cx = w * 0.5, cy = h * 0.5;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            // Rings are 16 pixels wide, and the lowest bit alternates between the two blues.
            const int ring = static_cast<int>(d / 16) & 1;
            DWORD r = 20, g = static_cast<DWORD>(80 + 100 * y / h), b = ring ? 230 : 140;
            // Tested after the ring colours so that the disc covers them; at height 300 its radius
            // is 45 pixels.
            if (d < h * 0.15) r = g = b = 250;
            s.SetPixel(x, y, r << 16 | g << 8 | b);
        }
    }
}

// A rule that opens from the centre outwards with a swirl.
bool MakeRule(int w, int h, int softness)
{
    // Each pixel's value, 0 to 255, mixes its distance from the centre with its angle, and goes
    // into the low byte of the colour. The result lands in the shared TransitionRuleImage, not in
    // a return value, so it has to be made before the transitions are drawn.
    CSurface rule;
    if (!rule.Create(w, h, 24, false)) return false;
    // reach is half the diagonal, which brings the distance at a corner to 1.
    const double cx = w * 0.5, cy = h * 0.5, reach = std::sqrt(cx * cx + cy * cy);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / reach;
            const double a = std::atan2(y - cy, x - cx) / (2 * 3.14159265358979) + 0.5;
            // The angle a runs from 0 to 1 over a full turn, and the weights sum to 1. In a
            // 400x300 rule, reach is 250; the point 350,150 has d = 0.6 and a = 0.5, so v is 255 *
            // 0.58, cut to 147.
            int v = static_cast<int>(255 * (0.8 * d + 0.2 * a));
            // Keeps rounding at the ends from leaving the byte.
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            rule.SetPixel(x, y, static_cast<DWORD>(v));
        }
    }
    const bool made = TransitionRuleImage._CreateFromSurface(&rule, w, h);
    TransitionRuleImage.SetSoftness(softness);
    return made;
}

// Gives the mode's part of a file name without a minus sign: -1 becomes "m01", 7 becomes "07". The
// underscore only holds the first place for modes from 0 up and is cut off again.
std::string ModeName(int mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d", mode < 0 ? 'm' : '_', mode < 0 ? -mode : mode);
    return text[0] == '_' ? std::string(text + 1) : std::string(text);
}

}  // namespace

// All arguments are parsed before anything is loaded or written, then come the pictures, the rule,
// and the loop over modes and progresses. Ends with 2 for a wrong call, 1 when a picture, the
// rule, a surface or a file fails, and 0 otherwise.
int main(int argc, char** argv)
{
    std::string oldName, newName, ruleName, data = ".", outDir = ".";
    int bpp = 32, width = 400, height = 300, softness = 64;
    unsigned seed = 1;
    bool frames = false;
    std::vector<int> modes, progresses = {256, 512, 768};
    for (int i = -1; i <= 34; ++i) modes.push_back(i);

    // Without options the files would land in the current directory unasked.
    if (argc < 2) return Usage();
    // A pass of its own, so that --help wins even after a wrong option.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) return std::fputs(kUsage, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own step then
        // passes it by. False when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--old") {
            if (!value(oldName)) return Usage();
        } else if (arg == "--new") {
            if (!value(newName)) return Usage();
        } else if (arg == "--data") {
            if (!value(data)) return Usage();
        } else if (arg == "--rule") {
            if (!value(ruleName)) return Usage();
        } else if (arg == "--out") {
            if (!value(outDir)) return Usage();
        } else if (arg == "--softness") {
            long n = 0;
            if (!value(v) || !ParseInt(v, 0, 255, n)) return Usage();
            softness = static_cast<int>(n);
        } else if (arg == "--bpp") {
            if (!value(v)) return Usage();
            bpp = std::atoi(v.c_str());
            if (bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) return Usage();
        } else if (arg == "--size") {
            // The size is used only for drawn pictures; loaded ones replace it with their own.
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
                width > 4096 || height > 4096)
                return Usage();
        } else if (arg == "--modes") {
            if (!value(v) || !ParseList(v, modes)) return Usage();
        } else if (arg == "--progress") {
            if (!value(v) || !ParseList(v, progresses)) return Usage();
        } else if (arg == "--seed") {
            long n = 0;
            if (!value(v) || !ParseInt(v, 0, 0xFFFFFFFFL, n)) return Usage();
            seed = static_cast<unsigned>(n);
        } else if (arg == "--frames") {
            frames = true;
        } else {
            return Usage();
        }
    }
    // One picture without the other is refused, since the choice below looks at oldName alone and
    // would silently ignore a lone --new.
    if (oldName.empty() != newName.empty()) return Usage();

    // The output folder in the system's own path form, taken before the data folder is set.
    std::string out;
    if (!platform::FromHostPath(outDir, out)) {
        std::fprintf(stderr, "zt-transition: bad output folder %s\n", outDir.c_str());
        return 1;
    }
    // File names are appended directly to out, so it has to end in a separator unless it is empty.
    if (!out.empty() && out.back() != '\\') out += '\\';
    platform::SetDataFolder(data);
    BuildBlendTables();

    CSurface old, neu;
    if (!oldName.empty()) {
        if (!old.Load(oldName.c_str(), bpp, false) || !neu.Load(newName.c_str(), bpp, false)) {
            std::fprintf(stderr, "zt-transition: cannot load %s and %s\n", oldName.c_str(), newName.c_str());
            return 1;
        }
        old.SetAlphaEnabled(false);
        neu.SetAlphaEnabled(false);
        // The old picture's size becomes that of the frames, the rule and each sheet column.
        const SIZE size = old.GetSize();
        width = size.cx;
        height = size.cy;
    } else if (!old.Create(width, height, bpp, false) || !neu.Create(width, height, bpp, false)) {
        std::fprintf(stderr, "zt-transition: cannot make %dx%d pictures\n", width, height);
        return 1;
    } else {
        DrawOld(old, width, height);
        DrawNew(neu, width, height);
    }
    if (!ruleName.empty()) {
        if (!TransitionRuleImage.Load(ruleName.c_str(), width, height)) {
            std::fprintf(stderr, "zt-transition: cannot load the rule %s\n", ruleName.c_str());
            return 1;
        }
        // The rule's softness is set after its image on both paths, here and in MakeRule.
        TransitionRuleImage.SetSoftness(softness);
    } else if (!MakeRule(width, height, softness)) {
        std::fprintf(stderr, "zt-transition: cannot make the rule\n");
        return 1;
    }

    constexpr int kGap = 8;
    const int count = static_cast<int>(progresses.size());
    CSurface frame, sheet;
    // The sheet holds count frames with gaps only between them: three of width 400 need 1200 + 16
    // = 1216. ParseList refuses an empty list, so count is at least 1. With --frames the sheet is
    // never created or used.
    if (!frame.Create(width, height, bpp, false) ||
        (!frames && !sheet.Create(count * width + (count - 1) * kGap, height, bpp, false))) {
        std::fprintf(stderr, "zt-transition: cannot make the frame surfaces\n");
        return 1;
    }
    int written = 0;
    for (int mode : modes) {
        // One sheet surface serves all modes; the grey wipes the last mode's frames and stays
        // visible in the gaps.
        if (!frames) sheet.FillAll(RGB(64, 64, 64));
        for (int i = 0; i < count; ++i) {
            // Random modes draw the same frame for the same seed.
            blit::SetEffectRandomSeed(seed);
            // The frame surface is reused too, so it is blackened to keep the previous transition
            // from showing in this one.
            frame.FillAll(RGB(0, 0, 0));
            frame.TransitionBlt(mode, &old, &neu, progresses[i]);
            if (frames) {
                const std::string name = out + "mode_" + ModeName(mode) + "_p" + std::to_string(progresses[i]) + ".bmp";
                // The first file that cannot be written ends the run; those written before it
                // stay.
                if (!frame.SaveBmp(name.c_str())) {
                    std::fprintf(stderr, "zt-transition: cannot write %s\n", name.c_str());
                    return 1;
                }
                ++written;
            } else {
                // At width 400 the columns start at 0, 408 and 816.
                sheet.Blt(&frame, i * (width + kGap), 0, 256);
            }
        }
        if (!frames) {
            const std::string name = out + "sheet_" + ModeName(mode) + ".bmp";
            if (!sheet.SaveBmp(name.c_str())) {
                std::fprintf(stderr, "zt-transition: cannot write %s\n", name.c_str());
                return 1;
            }
            // Counts writes, 36 by default; a mode listed twice is written twice under the same
            // name and counted twice.
            ++written;
        }
    }
    std::printf("zt-transition: %d file%s written to %s\n", written, written == 1 ? "" : "s", outDir.c_str());
    return 0;
}
