// A small application that plays an Ogg Vorbis music loop with a fade-in and a wave effect on top,
// through the game's sound channels and the application's window and timer thread:
//
//   sound_demo --data DIR            makes music.ogg and effect.wav in DIR and plays them
//   sound_demo --check FILE          reads the raw mix SDL's disk driver wrote (44100 Hz, 16 bits,
//                                    stereo) and shows the fade envelope, the loop seams and the
//                                    effect; exit code 0 when all three are as they should be
//
// Run it with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE=FILE to get the mix in a file.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "media/direct_sound.h"
#include "media/fade_sound.h"
#include "platform/kernel/entry.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/thread.h"
#include "runtime/app_base.h"
#include "runtime/app_instance.h"
#include "runtime/thread.h"

namespace {

constexpr int kRate = 44100;
constexpr double kLoopSeconds = 2.5;     // the music loop; its chord has whole periods in it
constexpr double kFadeInSeconds = 2.0;   // the music's fade-in
constexpr double kEffectAt = 3.2;        // the effect starts this long after the music
constexpr double kEffectSeconds = 0.3;
constexpr double kPlaySeconds = 6.0;     // then the music fades out over a second
constexpr double kLoopHz[] = {110, 220, 330, 440};  // 2.5 s holds whole periods of each

double Music(double t)
{
    double v = 0;
    for (double hz : kLoopHz) v += std::sin(2 * M_PI * hz * t);
    return 0.12 * v;
}

bool WriteMusic(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 2, kRate, 0.6f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentPacket, code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &code);
    ogg_page page;
    auto write = [&] {
        std::fwrite(page.header, 1, static_cast<std::size_t>(page.header_len), f);
        std::fwrite(page.body, 1, static_cast<std::size_t>(page.body_len), f);
    };
    while (ogg_stream_flush(&stream, &page)) write();
    const int frames = static_cast<int>(kLoopSeconds * kRate);
    for (int done = 0;;) {
        const int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, n);
            for (int i = 0; i < n; ++i) buffer[0][i] = buffer[1][i] = static_cast<float>(Music((done + i) / double(kRate)));
            vorbis_analysis_wrote(&dsp, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        bool eos = false;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    write();
                    eos = eos || ogg_page_eos(&page);
                }
            }
        }
        if (n <= 0) {
            while (ogg_stream_flush(&stream, &page)) write();
            break;
        }
        (void)eos;
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    std::fclose(f);
    return true;
}

// A short bright ping as an 8-bit mono wave at 22050 Hz, to show that formats mix.
bool WriteEffect(const std::string& path)
{
    const int rate = 22050, frames = static_cast<int>(kEffectSeconds * rate);
    std::vector<std::uint8_t> pcm(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate, envelope = std::min(1.0, (kEffectSeconds - t) * 20) * std::min(1.0, t * 200);
        pcm[i] = static_cast<std::uint8_t>(128 + std::lround(60 * envelope * std::sin(2 * M_PI * 1760 * t)));
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto put32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + frames);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate);
    put16(1);
    put16(8);
    std::fwrite("data", 1, 4, f);
    put32(frames);
    std::fwrite(pcm.data(), 1, pcm.size(), f);
    std::fclose(f);
    return true;
}

class CSoundDemoApp : public CApp {
public:
    int result = 1;

    void Main() override
    {
        const std::string folder = platform::GetDataFolder();
        if (!WriteMusic(folder + "/music.ogg") || !WriteEffect(folder + "/effect.wav")) return;
        CDirectSoundHolder holder;  // the window's device, as the game builds it
        CFadeSound music, effect;
        if (!music.Load("music.ogg") || !effect.Load("effect.wav")) {
            std::fprintf(stderr, "sound_demo: the sounds do not load (no audio device?)\n");
            return;
        }
        std::printf("music: %d ms Ogg Vorbis, streamed, looping with a %.1f s fade-in\n", music.GetLength(), kFadeInSeconds);
        std::printf("effect: %d ms 8-bit wave at %.1f s\n", effect.GetLength(), kEffectAt);
        music.SetVolumeLevel(1000);
        music.FadeIn(0, static_cast<int>(kFadeInSeconds * 1000), 0);
        Wait(kEffectAt);
        effect.PlayLoop(1, 0);
        Wait(kPlaySeconds - kEffectAt);
        music.FadeOut(1000);
        Wait(1.3);
        result = music.IsPlaying() ? 1 : 0;
    }

private:
    void Wait(double seconds)
    {
        for (int ms = static_cast<int>(seconds * 1000); ms > 0 && Continue(); ms -= 10) ::Sleep(10);
    }
};

CSoundDemoApp* g_App = nullptr;

int DemoMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    CAppInstance appInstance(instance, previous, commandLine, show);
    CSoundDemoApp app;
    g_App = &app;
    app.Run();
    CThreadRegistry::GetInstance()->WaitAllEnded();
    return app.result;
}

// ---- the check of the raw mix ----

double Rms(const std::vector<std::int16_t>& left, std::size_t from, std::size_t count)
{
    double sum = 0;
    count = std::min(count, left.size() > from ? left.size() - from : 0);
    for (std::size_t i = from; i < from + count; ++i) sum += double(left[i]) * left[i];
    return count ? std::sqrt(sum / count) : 0;
}

int Check(const char* file)
{
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return 2;
    std::vector<std::int16_t> stereo;
    std::int16_t buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 2, 4096, f)) > 0;) stereo.insert(stereo.end(), buffer, buffer + n);
    std::fclose(f);
    std::vector<std::int16_t> left(stereo.size() / 2);
    for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
    std::size_t start = 0;
    while (start < left.size() && std::abs(left[start]) < 2) ++start;
    std::printf("%zu frames (%.2f s) of mix; the music starts at %.3f s\n", left.size(), left.size() / double(kRate),
                start / double(kRate));
    const std::size_t window = kRate / 4;
    std::printf("envelope (RMS of the left channel per 250 ms from the start of the music):\n");
    std::vector<double> envelope;
    for (std::size_t at = start; at + window <= left.size(); at += window) {
        envelope.push_back(Rms(left, at, window));
        std::printf("  %5.2f s  %7.1f  %s\n", (at - start) / double(kRate), envelope.back(),
                    std::string(static_cast<std::size_t>(envelope.back() / 150), '#').c_str());
    }
    bool ok = envelope.size() >= 24;
    // Fade-in: rising over the first two seconds, from much quieter to the full level.
    const std::size_t fadeWindows = static_cast<std::size_t>(kFadeInSeconds * 4);
    if (ok) {
        for (std::size_t i = 1; i < fadeWindows; ++i) ok = ok && envelope[i] > envelope[i - 1];
        ok = ok && envelope[0] < 0.25 * envelope[fadeWindows + 1];
        std::printf("fade-in: %s\n", ok ? "rises steadily to full" : "NOT a steady rise");
    }
    // Loop seams: the largest step between neighbouring samples near each seam against the largest
    // step anywhere in the steady part of the music (away from the effect).
    auto largestStep = [&](std::size_t from, std::size_t to) {
        int step = 0;
        for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, left.size()); ++i)
            step = std::max(step, std::abs(left[i] - left[i - 1]));
        return step;
    };
    const std::size_t steadyFrom = start + static_cast<std::size_t>(4.0 * kRate);
    const int typical = largestStep(steadyFrom, steadyFrom + kRate);
    bool seamsOk = true;
    for (double seam = kLoopSeconds; seam < kPlaySeconds; seam += kLoopSeconds) {
        const std::size_t at = start + static_cast<std::size_t>(seam * kRate);
        const int step = largestStep(at - kRate / 16, at + kRate / 16);
        const bool clean = step <= typical * 1.25;
        seamsOk = seamsOk && clean;
        std::printf("loop seam at %.2f s: largest step %d against %d in steady music: %s\n", seam, step, typical,
                    clean ? "no click" : "CLICK");
    }
    // The effect: 1760 Hz energy where it plays, none a second later.
    auto tone = [&](std::size_t from, std::size_t count) {
        double re = 0, im = 0;
        for (std::size_t i = from; i < from + count && i < left.size(); ++i) {
            re += left[i] * std::cos(2 * M_PI * 1760 * i / kRate);
            im += left[i] * std::sin(2 * M_PI * 1760 * i / kRate);
        }
        return 2 * std::sqrt(re * re + im * im) / count;
    };
    // Where the ping is loudest, in 10 ms steps around the time it was played.
    double during = 0;
    std::size_t loudest = start;
    for (double t = kEffectAt - 0.3; t < kEffectAt + 0.6; t += 0.01) {
        const std::size_t at = start + static_cast<std::size_t>(t * kRate);
        const double a = tone(at, kRate / 20);
        if (a > during) {
            during = a;
            loudest = at;
        }
    }
    const double after = tone(loudest + kRate, kRate / 20);
    const bool effectOk = during > 8000 && after < 300;
    std::printf("effect: 1760 Hz at amplitude %.0f around %.2f s, %.0f a second later: %s\n", during,
                (loudest - start) / double(kRate), after, effectOk ? "heard on top of the music" : "NOT heard");
    return ok && seamsOk && effectOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    static const char kAbout[] =
        "Makes music.ogg and effect.wav in the data folder and plays them (SDL_AUDIODRIVER=disk and\n"
        "SDL_DISKAUDIOFILE=FILE write the mix to FILE).\n"
        "       sound_demo --check FILE   checks the fade, the loop seams and the effect in that mix\n";
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        if (argc == 3) return Check(argv[2]);
        std::fputs("usage: sound_demo --check FILE\n", stderr);
        return 2;
    }
    return platform::RunWinMain(argc, argv, &DemoMain, "", kAbout);
}
