// A small application that plays an 800x600 AVI movie with sound into a surface, as the story's
// movie layer does, and writes two of its pictures as BMP files:
//
//   movie_demo --data DIR            makes movie.avi in DIR (MPEG-4 pictures that show their own
//                                    number, 16-bit PCM sound rising a fifth each second), plays
//                                    it through the texture movie on the application's window and
//                                    sound device, and writes frame_015.bmp and frame_075.bmp
//   movie_demo --check DIR FILE      reads the two pictures back and the raw mix SDL's disk driver
//                                    wrote (44100 Hz, 16 bits, stereo); exit code 0 when the
//                                    pictures are frames 15 and 75 and the mix holds the three
//                                    tones in order
//
// Run it with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE=FILE to get the mix in a file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/surface/memory_surface.h"
#include "media/direct_sound.h"
#include "media/texture_movie.h"
#include "platform/dshow/movie_writer.h"
#include "platform/kernel/entry.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/thread.h"
#include "runtime/app_base.h"
#include "runtime/app_instance.h"
#include "runtime/thread.h"

namespace {

constexpr int kWidth = 800, kHeight = 600, kRate = 30, kFrames = 90;  // three seconds
constexpr int kSoundRate = 44100;
constexpr double kTones[] = {440.0, 660.0, 990.0};                   // one a second
constexpr int kWanted[] = {15, 75};
constexpr int kCodeTop = 520, kCodeHeight = 60, kCodeWidth = 100;   // eight blocks, bit 0 left

// Digits 0 to 9 in a 5x7 grid, a row a byte (bit 4 the left column).
constexpr unsigned char kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};

// Picture n: a drifting gradient, a ball crossing it, the number in large digits and the number
// again as eight black or white blocks along the bottom, for the check to read.
void DrawPicture(int n, std::vector<DWORD>& pixels)
{
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int r = (x / 4 + n * 2) & 0xFF, g = 40 + y / 6, b = 120 + ((x + y + n * 4) & 0x7F);
            pixels[static_cast<std::size_t>(y) * kWidth + x] = static_cast<DWORD>(r << 16 | g << 8 | b);
        }
    }
    const int ballX = 100 + n * 7, ballY = 300 + static_cast<int>(std::lround(120 * std::sin(n * 0.15)));
    for (int y = ballY - 60; y <= ballY + 60; ++y)
        for (int x = ballX - 60; x <= ballX + 60; ++x)
            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight && (x - ballX) * (x - ballX) + (y - ballY) * (y - ballY) <= 3600)
                pixels[static_cast<std::size_t>(y) * kWidth + x] = 0xF0C030;
    const int digits[3] = {n / 100 % 10, n / 10 % 10, n % 10};
    for (int d = 0; d < 3; ++d)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (kDigits[digits[d]][row] & (0x10 >> col))
                    for (int y = 0; y < 16; ++y)
                        for (int x = 0; x < 16; ++x)
                            pixels[static_cast<std::size_t>(40 + row * 16 + y) * kWidth + 40 + d * 96 + col * 16 + x] = 0xFFFFFF;
    for (int bit = 0; bit < 8; ++bit)
        for (int y = kCodeTop; y < kCodeTop + kCodeHeight; ++y)
            for (int x = bit * kCodeWidth + 10; x < (bit + 1) * kCodeWidth - 10; ++x)
                pixels[static_cast<std::size_t>(y) * kWidth + x] = (n >> bit & 1) ? 0xFFFFFF : 0x000000;
}

bool WriteMovie(const std::string& path)
{
    platform::MovieWriterSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.framesPerSecond = kRate;
    settings.quantizer = 3;
    settings.audioRate = kSoundRate;
    settings.audioChannels = 2;
    platform::CMovieWriter writer;
    if (!writer.Open(path, settings)) return false;
    std::vector<DWORD> pixels(static_cast<std::size_t>(kWidth) * kHeight);
    std::vector<std::int16_t> sound;
    long long written = 0;
    for (int n = 0; n < kFrames; ++n) {
        DrawPicture(n, pixels);
        if (!writer.WriteFrame(pixels.data(), kWidth)) return false;
        sound.clear();
        for (const long long until = (n + 1LL) * kSoundRate / kRate; written < until; ++written) {
            const double t = double(written) / kSoundRate;
            const double hz = kTones[std::min<long long>(written / kSoundRate, 2)];
            const auto s = static_cast<std::int16_t>(std::lround(9000 * std::sin(2 * M_PI * hz * t)));
            sound.push_back(s);
            sound.push_back(s);
        }
        if (!writer.WriteSound(sound.data(), static_cast<int>(sound.size() / 2))) return false;
    }
    return writer.Close();
}

// The number the code blocks of a 32-bit surface show.
int ReadCode(CMemorySurface& surface)
{
    int code = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const DWORD c = surface.GetPixel(bit * kCodeWidth + kCodeWidth / 2, kCodeTop + kCodeHeight / 2);
        const int light = static_cast<int>((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3;
        if (light > 128) code |= 1 << bit;
    }
    return code;
}

class CMovieDemoApp : public CApp {
public:
    int result = 1;

    void Main() override
    {
        const std::string folder = platform::GetDataFolder();
        if (!WriteMovie(folder + "/movie.avi")) {
            std::fprintf(stderr, "movie_demo: the movie cannot be written\n");
            return;
        }
        CDirectSoundHolder holder;  // the window's sound device, as the game builds it
        CTextureMovie movie;
        if (!movie.Open("movie.avi")) {
            std::fprintf(stderr, "movie_demo: the movie does not open\n");
            return;
        }
        std::printf("movie.avi: %dx%d, %.2f s, MPEG-4 pictures and 16-bit sound\n", kWidth, kHeight, movie.GetDuration());
        CMemorySurface screen;  // the screen image the movie layer converts into
        if (!screen.Create(kWidth, kHeight, 32, false)) return;
        movie.Run();
        std::size_t next = 0;
        while (Continue() && movie.GetPosition() < movie.GetDuration()) {
            if (next < std::size(kWanted) && movie.CopyToSurface(&screen) && ReadCode(screen) == kWanted[next]) {
                char name[32];
                std::snprintf(name, sizeof name, "frame_%03d.bmp", kWanted[next]);
                const bool saved = screen.SaveBmp(name);
                std::printf("%s: frame %d as the surface showed it at %.3f s%s\n", name, kWanted[next],
                            movie.GetPosition(), saved ? "" : " (NOT written)");
                ++next;
            }
            ::Sleep(4);
        }
        std::printf("the movie ended at %.3f s\n", movie.GetPosition());
        for (int ms = 400; ms > 0 && Continue(); ms -= 10) ::Sleep(10);  // the mix's last blocks
        result = next == std::size(kWanted) ? 0 : 1;
    }
};

int DemoMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    CAppInstance appInstance(instance, previous, commandLine, show);
    CMovieDemoApp app;
    app.Run();
    CThreadRegistry::GetInstance()->WaitAllEnded();
    return app.result;
}

// ---- the check ----

// The code blocks of a 24-bit BMP as the surface wrote it (bottom-up rows).
int ReadBmpCode(const std::string& path, bool* ok)
{
    *ok = false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return -1;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return -1;
    auto u32 = [&](std::size_t at) { return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24; };
    const int offset = u32(10), width = u32(18), height = u32(22), bits = bytes[28] | bytes[29] << 8;
    if (width != kWidth || height != kHeight || bits != 24) return -1;
    const int pitch = (width * 3 + 3) & ~3;
    if (bytes.size() < static_cast<std::size_t>(offset + pitch * height)) return -1;
    int code = 0;
    for (int bit = 0; bit < 8; ++bit) {
        const int x = bit * kCodeWidth + kCodeWidth / 2, y = kCodeTop + kCodeHeight / 2;
        const unsigned char* p = &bytes[static_cast<std::size_t>(offset + (height - 1 - y) * pitch + 3 * x)];
        if ((p[0] + p[1] + p[2]) / 3 > 128) code |= 1 << bit;
    }
    *ok = true;
    return code;
}

double ToneAmplitude(const std::vector<std::int16_t>& left, std::size_t from, std::size_t count, double hz)
{
    double re = 0, im = 0;
    for (std::size_t i = from; i < from + count && i < left.size(); ++i) {
        re += left[i] * std::cos(2 * M_PI * hz * i / kSoundRate);
        im += left[i] * std::sin(2 * M_PI * hz * i / kSoundRate);
    }
    return 2 * std::sqrt(re * re + im * im) / count;
}

int Check(const std::string& folder, const char* mixFile)
{
    bool ok = true;
    for (int wanted : kWanted) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/frame_%03d.bmp", folder.c_str(), wanted);
        bool readable = false;
        const int code = ReadBmpCode(name, &readable);
        std::printf("%s: %s\n", name, !readable ? "NOT a readable 800x600 24-bit BMP"
                                      : code == wanted ? "shows its frame" : ("shows frame " + std::to_string(code)).c_str());
        ok = ok && readable && code == wanted;
    }
    std::FILE* f = std::fopen(mixFile, "rb");
    if (f == nullptr) {
        std::printf("%s: no mix\n", mixFile);
        return 1;
    }
    std::vector<std::int16_t> left;
    std::int16_t frame[2];
    while (std::fread(frame, 2, 2, f) == 2) left.push_back(frame[0]);
    std::fclose(f);
    std::size_t start = 0;
    while (start < left.size() && std::abs(left[start]) < 500) ++start;
    std::printf("%zu frames (%.2f s) of mix; the movie's sound starts at %.3f s\n", left.size(),
                left.size() / double(kSoundRate), start / double(kSoundRate));
    for (int second = 0; second < 3; ++second) {
        // The middle of each second, away from the changes of pitch.
        const std::size_t from = start + static_cast<std::size_t>(second * kSoundRate + kSoundRate / 4);
        double best = 0;
        int which = -1;
        for (int t = 0; t < 3; ++t) {
            const double a = ToneAmplitude(left, from, kSoundRate / 2, kTones[t]);
            if (a > best) best = a, which = t;
        }
        const bool right = which == second && best > 7000 && best < 11000;
        std::printf("second %d: %.0f Hz at amplitude %.0f: %s\n", second, which >= 0 ? kTones[which] : 0.0, best,
                    right ? "as written" : "NOT as written");
        ok = ok && right;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    static const char kAbout[] =
        "Makes movie.avi in the data folder, plays it with its sound and writes frame_015.bmp and\n"
        "frame_075.bmp there (SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE=FILE write the mix to FILE).\n"
        "       movie_demo --check DIR FILE   checks those pictures and the tones of that mix\n";
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc == 4) return Check(argv[2], argv[3]);
        std::fputs("usage: movie_demo --check DIR FILE\n", stderr);
        return 2;
    }
    return platform::RunWinMain(argc, argv, &DemoMain, "", kAbout);
}
