// zt-probe: looks at pictures and sounds for the end-to-end tests, so that shell scripts check
// pixels and loudness without other tools. Exit 0 when a check holds, 1 when it does not, 2 on a
// usage or file error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/content/bmp_file.h"

namespace {

using content::CCanvas;

constexpr char kUsage[] =
    "usage:\n"
    "  zt-probe size FILE.bmp                 prints WIDTH HEIGHT BITS\n"
    "  zt-probe pixel FILE.bmp X Y            prints RRGGBB (and the alpha when a .alp lies beside)\n"
    "  zt-probe mean FILE.bmp X Y W H         prints the region's mean colour RRGGBB\n"
    "  zt-probe near FILE.bmp X Y RRGGBB [TOLERANCE]\n"
    "        holds when each channel of the pixel is within TOLERANCE (default 8) of RRGGBB\n"
    "  zt-probe match SHOT.bmp X Y PICTURE.bmp [--from SX SY W H] [--dim LEVEL] [--tolerance T]\n"
    "                 [--fraction F] [--min-alpha A]\n"
    "        holds when the shot at (X, Y) shows the picture (or its region SX SY W H): of the\n"
    "        picture's pixels whose alpha is at least A (default 255; all without a .alp), at least\n"
    "        the part F (default 0.95) have every channel within T (default 12) of the picture's,\n"
    "        each first darkened to LEVEL/256 when --dim is given\n"
    "  zt-probe differ A.bmp B.bmp X Y W H [MINIMUM]\n"
    "        holds when the regions' mean channel difference exceeds MINIMUM (default 4)\n"
    "  zt-probe sound FILE.raw --bits 8|16 --channels N --rate HZ [--threshold T] [--from S] [--to S]\n"
    "        raw samples as SDL's disk audio driver writes them: prints the first loud moment,\n"
    "        the peak and the loud time, in seconds; holds when a sample between the times is\n"
    "        louder than T (default 0.02 of full scale)\n";

int Usage(FILE* out = stderr, int code = 2)
{
    std::fputs(kUsage, out);
    return code;
}

// Prints the reason itself; callers only turn false into exit code 2, which keeps a file error
// apart from a check that does not hold (1).
bool Load(const char* path, CCanvas& picture)
{
    std::string error;
    if (content::ReadBmp(path, picture, nullptr, &error)) return true;
    std::fprintf(stderr, "zt-probe: %s\n", error.c_str());
    return false;
}

// The whole text must be a decimal number: "-3" passes, "12x" and an empty text do not. The value
// is left as it was on failure, so a default set before the call survives.
bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0') return false;
    value = static_cast<int>(v);
    return true;
}

// Unlike ParseInt, this writes the value even when it returns false ("1.5x" leaves 1.5 there), so
// callers must not use it after a refusal.
bool ParseDouble(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// The largest of the three channel differences, 0 to 255, so a tolerance bounds every channel at
// once: 0x102030 against 0x10283A differs by 0, 8 and 10 and gives 10.
int ChannelDistance(DWORD a, DWORD b)
{
    return std::max({std::abs(content::Red(a) - content::Red(b)), std::abs(content::Green(a) - content::Green(b)),
                     std::abs(content::Blue(a) - content::Blue(b))});
}

// Pixels outside the picture are skipped and not counted, so a region hanging over the edge gives
// the mean of its inner part. A region with no pixel inside gives 0, which prints like black.
DWORD Mean(const CCanvas& c, int x, int y, int w, int h)
{
    double r = 0, g = 0, b = 0;
    long n = 0;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) {
            if (!c.Contains(px, py)) continue;
            const DWORD p = c.Pixel(px, py);
            r += content::Red(p), g += content::Green(p), b += content::Blue(p), ++n;
        }
    if (n == 0) return 0;
    return content::Rgb(static_cast<int>(std::lround(r / n)), static_cast<int>(std::lround(g / n)),
                        static_cast<int>(std::lround(b / n)));
}

// Calls ReadBmp itself instead of Load because it needs the header info: the canvas has no record
// of the file's bits per pixel.
int Size(int argc, char** argv)
{
    if (argc != 3) return Usage();
    CCanvas c;
    content::CBmpInfo info;
    std::string error;
    if (!content::ReadBmp(argv[2], c, &info, &error)) {
        std::fprintf(stderr, "zt-probe: %s\n", error.c_str());
        return 2;
    }
    std::printf("%d %d %d\n", info.width, info.height, info.bitCount);
    return 0;
}

int Pixel(int argc, char** argv)
{
    int x, y;
    if (argc != 5 || !ParseInt(argv[3], x) || !ParseInt(argv[4], y)) return Usage();
    CCanvas c;
    if (!Load(argv[2], c)) return 2;
    // Canvas reads outside the picture give 0, which would pass for black, so a place outside is
    // reported as an error instead.
    if (!c.Contains(x, y)) {
        std::fprintf(stderr, "zt-probe: (%d, %d) is outside the %dx%d picture\n", x, y, c.Width(), c.Height());
        return 2;
    }
    if (c.HasAlpha()) {
        std::printf("%06X %d\n", static_cast<unsigned>(c.Pixel(x, y)), c.Alpha(x, y));
    } else {
        std::printf("%06X\n", static_cast<unsigned>(c.Pixel(x, y)));
    }
    return 0;
}

int MeanCommand(int argc, char** argv)
{
    int x, y, w, h;
    if (argc != 7 || !ParseInt(argv[3], x) || !ParseInt(argv[4], y) || !ParseInt(argv[5], w) || !ParseInt(argv[6], h))
        return Usage();
    CCanvas c;
    if (!Load(argv[2], c)) return 2;
    std::printf("%06X\n", static_cast<unsigned>(Mean(c, x, y, w, h)));
    return 0;
}

// A place outside the picture makes the check fail with 1 rather than 2, whatever colour is
// wanted; the line printed then shows 000000.
int Near(int argc, char** argv)
{
    int x, y, tolerance = 8;
    if ((argc != 6 && argc != 7) || !ParseInt(argv[3], x) || !ParseInt(argv[4], y)) return Usage();
    if (argc == 7 && !ParseInt(argv[6], tolerance)) return Usage();
    char* end = nullptr;
    const DWORD want = static_cast<DWORD>(std::strtoul(argv[5], &end, 16));
    // Refuses a colour with no hex digits or with anything after them.
    if (end == argv[5] || *end != '\0') return Usage();
    CCanvas c;
    if (!Load(argv[2], c)) return 2;
    const DWORD got = c.Pixel(x, y);
    const bool ok = c.Contains(x, y) && ChannelDistance(got, want) <= tolerance;
    std::printf("(%d, %d) is %06X, %s %06X\n", x, y, static_cast<unsigned>(got), ok ? "near" : "not near",
                static_cast<unsigned>(want));
    return ok ? 0 : 1;
}

// Compares a picture with the part of the shot whose top left corner is (X, Y). Each picture pixel
// that takes part is darkened if asked, measured by its worst channel and counted as matching or
// not; the share of matches decides, so a few stray pixels do not fail the check.
int Match(int argc, char** argv)
{
    int x, y;
    if (argc < 5 || !ParseInt(argv[3], x) || !ParseInt(argv[4], y)) return Usage();
    CCanvas shot, picture;
    if (!Load(argv[2], shot) || !Load(argv[5], picture)) return 2;
    // Without --from the region is the whole picture, which is why both files are loaded before
    // the options are read.
    int sx = 0, sy = 0, w = picture.Width(), h = picture.Height(), tolerance = 12, minAlpha = 255;
    double dim = 256, fraction = 0.95;
    for (int i = 6; i < argc; ++i) {
        const std::string option = argv[i];
        // An option lacking its values fails the count test here and falls through to the usage
        // branch.
        if (option == "--from" && i + 4 < argc) {
            if (!ParseInt(argv[i + 1], sx) || !ParseInt(argv[i + 2], sy) || !ParseInt(argv[i + 3], w) ||
                !ParseInt(argv[i + 4], h))
                return Usage();
            i += 4;
        } else if (option == "--dim" && i + 1 < argc) {
            if (!ParseDouble(argv[++i], dim)) return Usage();
        } else if (option == "--tolerance" && i + 1 < argc) {
            if (!ParseInt(argv[++i], tolerance)) return Usage();
        } else if (option == "--fraction" && i + 1 < argc) {
            if (!ParseDouble(argv[++i], fraction)) return Usage();
        } else if (option == "--min-alpha" && i + 1 < argc) {
            if (!ParseInt(argv[++i], minAlpha)) return Usage();
        } else {
            return Usage();
        }
    }
    long compared = 0, matched = 0;
    int worst = 0;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            // Pixels left out here do not enter the share at all. Alpha gives 255 for a picture
            // without a plane, so with the default minimum all of its pixels take part.
            if (!picture.Contains(sx + px, sy + py) || picture.Alpha(sx + px, sy + py) < minAlpha) continue;
            ++compared;
            const DWORD want = content::ScaleColor(picture.Pixel(sx + px, sy + py), dim / 256.0);
            // A pixel that falls outside the shot counts as compared with the greatest difference,
            // so a picture partly off the shot loses matches instead of being judged by its
            // visible part alone.
            const int d = shot.Contains(x + px, y + py) ? ChannelDistance(shot.Pixel(x + px, y + py), want) : 255;
            worst = std::max(worst, d);
            if (d <= tolerance) ++matched;
        }
    // Without the first test an empty region or a wholly transparent picture would hold, as 0 >=
    // 0. With 200 pixels compared and a fraction of 0.95, 190 must match.
    const bool ok = compared > 0 && matched >= fraction * compared;
    std::printf("%s at (%d, %d): %ld of %ld pixels match (worst difference %d)\n", argv[5], x, y, matched, compared,
                worst);
    return ok ? 0 : 1;
}

// Averages the difference over all pixels and channels of the same region in both pictures; the
// check holds only above the minimum, not at it.
int Differ(int argc, char** argv)
{
    int x, y, w, h;
    double minimum = 4;
    if ((argc != 8 && argc != 9) || !ParseInt(argv[4], x) || !ParseInt(argv[5], y) || !ParseInt(argv[6], w) ||
        !ParseInt(argv[7], h))
        return Usage();
    if (argc == 9 && !ParseDouble(argv[8], minimum)) return Usage();
    CCanvas a, b;
    if (!Load(argv[2], a) || !Load(argv[3], b)) return 2;
    double sum = 0;
    long n = 0;
    for (int py = y; py < y + h; ++py)
        for (int px = x; px < x + w; ++px) {
            // Places outside a picture read as 0 and still count. Where both pictures end they add
            // no difference but lower the mean, so the region should lie inside both.
            const DWORD p = a.Pixel(px, py), q = b.Pixel(px, py);
            sum += std::abs(content::Red(p) - content::Red(q)) + std::abs(content::Green(p) - content::Green(q)) +
                   std::abs(content::Blue(p) - content::Blue(q));
            // Counting channels rather than pixels keeps the mean on the 0 to 255 scale: pixels
            // that differ by 30 in red alone give 10.
            n += 3;
        }
    const double mean = n > 0 ? sum / n : 0;
    std::printf("mean difference %.2f\n", mean);
    return mean > minimum ? 0 : 1;
}

// Reads the whole file as interleaved samples without a header, so the format must come from the
// options. Each frame, one sample per channel, is judged by its loudest channel, and the check
// holds once a frame in the time window exceeds the threshold.
int Sound(int argc, char** argv)
{
    if (argc < 3) return Usage();
    int bits = 16, channels = 2, rate = 0;
    double threshold = 0.02, from = 0, to = 1e9;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option here takes a value, so a last argument standing alone is an error; this
        // also keeps the ++i below inside argv.
        if (i + 1 >= argc) return Usage();
        bool ok = true;
        if (option == "--bits") {
            ok = ParseInt(argv[++i], bits);
        } else if (option == "--channels") {
            ok = ParseInt(argv[++i], channels);
        } else if (option == "--rate") {
            ok = ParseInt(argv[++i], rate);
        } else if (option == "--threshold") {
            ok = ParseDouble(argv[++i], threshold);
        } else if (option == "--from") {
            ok = ParseDouble(argv[++i], from);
        } else if (option == "--to") {
            ok = ParseDouble(argv[++i], to);
        } else {
            ok = false;
        }
        if (!ok) return Usage();
    }
    // The rate starts at 0 and is refused here, which makes --rate mandatory; it is the divisor
    // for all the times below.
    if ((bits != 8 && bits != 16) || channels < 1 || channels > 8 || rate <= 0) return Usage();
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zt-probe: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t sampleBytes = static_cast<size_t>(bits / 8);
    // Only whole frames count, so the reads below stay inside the data: 10 bytes of 16-bit stereo
    // make 2 frames and the last 2 bytes are ignored.
    const size_t frames = bytes.size() / sampleBytes / static_cast<size_t>(channels);
    double peak = 0, onset = -1;
    size_t loudFrames = 0;
    for (size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        // Frames outside the window touch neither peak, onset nor loud time, but the length
        // printed at the end is still that of the whole file.
        if (t < from || t > to) continue;
        double loudest = 0;
        for (int c = 0; c < channels; ++c) {
            const size_t at = (f * static_cast<size_t>(channels) + static_cast<size_t>(c)) * sampleBytes;
            double v;
            if (bits == 8) {
                // 8-bit samples are unsigned with silence at 128: 0 becomes -1 and 255 becomes
                // about 0.992.
                v = (bytes[at] - 128) / 128.0;
            } else {
                // The low byte comes first, and the cast to 16 bits restores the sign: the bytes
                // 00 80 make 0x8000, which is -32768 and so -1.0.
                v = static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8) / 32768.0;
            }
            loudest = std::max(loudest, std::abs(v));
        }
        peak = std::max(peak, loudest);
        if (loudest > threshold) {
            ++loudFrames;
            // The onset stays at -1 until the first loud frame, and the exit code relies on that.
            // It is a time from the start of the file, not of the window.
            if (onset < 0) onset = t;
        }
    }
    // The loud time adds up all loud frames, which need not be adjacent: 2205 of them at 22050 Hz
    // give 0.100.
    std::printf("length %.3f onset %.3f peak %.3f loud %.3f\n", static_cast<double>(frames) / rate, onset, peak,
                static_cast<double>(loudFrames) / rate);
    return onset >= 0 ? 0 : 1;
}

}  // namespace

// Each command gets the full argument list, so its own arguments start at index 2 and its argument
// counts include the program and command names.
int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) return Usage(stdout, 0);
    const std::string command = argv[1];
    if (command == "size") return Size(argc, argv);
    if (command == "pixel") return Pixel(argc, argv);
    if (command == "mean") return MeanCommand(argc, argv);
    if (command == "near") return Near(argc, argv);
    if (command == "match") return Match(argc, argv);
    if (command == "differ") return Differ(argc, argv);
    if (command == "sound") return Sound(argc, argv);
    return Usage();
}
