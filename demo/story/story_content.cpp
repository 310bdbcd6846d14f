// The demo story's own content: the pictures its scripts name that the stage does not draw (the
// river bank at night and the fireworks CG) with their save-screen thumbnails under "obj\small\",
// the voices of the four speakers (Ogg), the sound effects (RIFF wave) and the ending's music.
// The music of the scenes is the music room's (demo/extras), so that playing it marks it heard.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

namespace {

using namespace content;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kThumbWidth = 145, kThumbHeight = 109;

CTextSpec Label(int size)
{
    CTextSpec spec;
    spec.size = size;
    spec.outline = 2;
    spec.outlineColor = 0x101010;
    return spec;
}

// A small generator of its own, so the pictures and voices are the same in every build.
struct CSeeded {
    std::uint32_t state;
    int Next(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    }
    double Unit() { return Next(10000) / 10000.0; }
};

// ---- pictures ----

// Paper lanterns on a string across the picture, their light on what is below.
void Lanterns(CCanvas& c, double y0, double sag, int count, std::uint32_t seed)
{
    CSeeded random{seed};
    const DWORD colours[3] = {0xFF7A40, 0xFFC050, 0xF05050};
    double px = -20, py = y0;
    for (int i = 0; i <= 40; ++i) {
        const double x = -20 + (kWidth + 40) * i / 40.0;
        const double t = (x + 20) / (kWidth + 40);
        const double y = y0 + sag * 4 * t * (1 - t);
        c.DrawLine(px, py, x, y, 1.5, 0x202020);
        px = x;
        py = y;
    }
    for (int i = 0; i < count; ++i) {
        const double x = 40 + (kWidth - 80) * (i + 0.5) / count;
        const double t = (x + 20) / (kWidth + 40);
        const double y = y0 + sag * 4 * t * (1 - t) + 16;
        const DWORD colour = colours[random.Next(3)];
        c.Glow(x, y, 46, colour, 90);
        c.FillRoundRect(x - 9, y - 13, 18, 26, 8, colour);
        c.FillRect(static_cast<int>(x) - 6, static_cast<int>(y) - 15, 12, 3, 0x302018);
        c.FillRect(static_cast<int>(x) - 6, static_cast<int>(y) + 12, 12, 3, 0x302018);
    }
}

// The water: a ramp with broken stripes of reflected light under the lights above.
void Water(CCanvas& c, int top, const std::vector<std::pair<double, DWORD>>& lights, std::uint32_t seed)
{
    c.VerticalRamp(0, top, kWidth, kHeight - top, {{0, 0x142048}, {1, 0x060A1C}});
    CSeeded random{seed};
    for (const auto& [x, colour] : lights) {
        for (int row = 0; row < 14; ++row) {
            const double y = top + 8 + row * (kHeight - top - 16) / 14.0;
            const double w = 10 + random.Next(24) + row * 2;
            c.FillRoundRect(x - w / 2 + random.Next(9) - 4, y, w, 3, 1.5, colour, 150 - row * 8);
        }
    }
}

// A burst of fireworks: sparks on rays from a centre with a soft glow.
void Firework(CCanvas& c, double cx, double cy, double radius, DWORD colour, std::uint32_t seed)
{
    CSeeded random{seed};
    c.Glow(cx, cy, radius * 1.3, colour, 70);
    const int rays = 36;
    for (int i = 0; i < rays; ++i) {
        const double angle = 2 * 3.14159265358979 * i / rays + random.Unit() * 0.1;
        const double r = radius * (0.8 + random.Unit() * 0.25);
        const double x = cx + std::cos(angle) * r, y = cy + std::sin(angle) * r + r * 0.08;
        c.DrawLine(cx + std::cos(angle) * r * 0.25, cy + std::sin(angle) * r * 0.25, x, y, 1.6, colour, 170);
        c.FillEllipse(x, y, 3, 3, MixColor(colour, 0xFFFFFF, 0.6));
    }
    c.FillEllipse(cx, cy, 5, 5, 0xFFFFF0);
}

// The river bank at night, the festival's lanterns strung over the path and a bridge far off.
CCanvas RiverBank()
{
    CLandscape scene;
    scene.sky = {{0, 0x050A24}, {0.7, 0x1A2458}, {1, 0x3A3A6A}};
    scene.horizon = 0.5;
    scene.sun = 0xF0F0FF;
    scene.sunX = 0.82;
    scene.sunY = 0.16;
    scene.sunRadius = 22;
    scene.stars = 90;
    scene.farHills = 0x202A4A;
    scene.nearHills = 0x151C34;
    scene.ground = {{0, 0x1A2040}, {1, 0x0A0E20}};
    scene.seed = 23;
    CCanvas bg(kWidth, kHeight);
    DrawLandscape(bg, 0, 0, kWidth, kHeight, scene);
    // The bridge: an arch with its lamps.
    bg.FillPolygon({{420, 300}, {800, 300}, {800, 318}, {420, 318}}, 0x2A2438);
    for (int i = 0; i < 6; ++i) {
        const double x = 440 + i * 66;
        bg.FillRect(static_cast<int>(x), 318, 10, 40, 0x221C30);
        bg.Glow(x + 5, 296, 18, 0xFFD890, 140);
        bg.FillEllipse(x + 5, 296, 3, 3, 0xFFF0C0);
    }
    Water(bg, 330, {{445, 0xFFD890}, {577, 0xFFD890}, {709, 0xFFD890}, {150, 0xFF9A50}}, 5);
    // The near bank and its path, where the festival stalls stand.
    auto ridge = [](double x) { return 440 + 18 * std::sin(x / 140) + x * 0.03; };
    bg.FillBelow(ridge, {{0, 0x2E2C20}, {1, 0x14140E}});
    for (int i = 0; i < 4; ++i) {
        const int x = 40 + i * 200;
        const int y = static_cast<int>(ridge(x + 60)) - 56;
        bg.FillRoundRect(x, y, 120, 70, 6, 0x6A2A1A);
        bg.FillRect(x - 6, y - 10, 132, 16, i % 2 == 0 ? 0xD04030 : 0xE8E0D0);
        bg.Glow(x + 60, y + 36, 60, 0xFFB060, 80);
    }
    Lanterns(bg, 40, 90, 9, 7);
    DrawText(bg, "河岸 BG 05", 16, 12, Label(18));
    return bg;
}

// The two of them on the bank under the fireworks, seen from behind.
CCanvas FireworksCg()
{
    CCanvas cg(kWidth, kHeight);
    cg.VerticalRamp(0, 0, kWidth, 380, {{0, 0x02040E}, {0.8, 0x101A40}, {1, 0x1E2250}});
    cg.Scatter(31, 120, 0, 0, kWidth, 300, 0xE8F0FF, 1.2);
    Firework(cg, 250, 140, 110, 0xFF6A8A, 3);
    Firework(cg, 560, 110, 140, 0x7AD0FF, 4);
    Firework(cg, 420, 250, 70, 0xFFD060, 5);
    Water(cg, 380, {{250, 0xFF6A8A}, {560, 0x7AD0FF}, {420, 0xFFD060}}, 9);
    cg.FillBelow([](double x) { return 500 + 20 * std::sin(x / 90); }, {{0, 0x1A1A14}, {1, 0x0A0A08}});
    // Two figures sitting side by side: heads and shoulders against the light.
    const DWORD shadow = 0x0C0C14;
    for (int i = 0; i < 2; ++i) {
        const double x = 360 + i * 90;
        cg.FillEllipse(x, 452, 28, 32, shadow);
        cg.FillRoundRect(x - 48, 476, 96, 120, 36, shadow);
    }
    cg.FillRoundRect(324, 430, 72, 90, 30, shadow);  // her long hair
    cg.Glow(405, 450, 70, 0xFFB0C0, 30);
    DrawText(cg, "CG 02", 16, 12, Label(18));
    return cg;
}

// The small version for the save screen: each pixel the mean of the ones it covers.
CCanvas Thumbnail(const CCanvas& picture)
{
    CCanvas small(kThumbWidth, kThumbHeight);
    for (int y = 0; y < kThumbHeight; ++y) {
        for (int x = 0; x < kThumbWidth; ++x) {
            const int x0 = x * picture.Width() / kThumbWidth, x1 = std::max(x0 + 1, (x + 1) * picture.Width() / kThumbWidth);
            const int y0 = y * picture.Height() / kThumbHeight, y1 = std::max(y0 + 1, (y + 1) * picture.Height() / kThumbHeight);
            long r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const DWORD p = picture.Pixel(sx, sy);
                    r += Red(p);
                    g += Green(p);
                    b += Blue(p);
                    ++n;
                }
            small.SetPixel(x, y, Rgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)));
        }
    }
    return small;
}

// ---- voices ----

// How a speaker sounds: the pitch of the voice, its colour, how fast and how lively it speaks.
struct CVoice {
    const char* prefix;
    double pitch;     // Hz
    Wave wave;
    double syllable;  // seconds
    double lift;      // the rise and fall of the pitch within a syllable, in semitones
    double vibrato;
    double breath;    // noise mixed in, 0 to 1
};

constexpr CVoice kVoices[4] = {
    {"aoi", 330, Wave::Triangle, 0.13, 3.0, 0.2, 0.05},  // bright and quick
    {"kei", 125, Wave::Saw, 0.17, 1.5, 0.0, 0.08},       // low and steady
    {"mio", 250, Wave::Square, 0.15, 2.0, 0.35, 0.03},   // soft, a little singing
    {"rin", 200, Wave::Sine, 0.12, 4.0, 0.1, 0.25},      // breathy, as over the telephone
};

// A spoken line: syllables of the speaker's voice with a falling phrase, each a tone with two
// overtones, a touch of breath at its start and a pause now and then.
CPcm Voice(const CVoice& voice, int syllables, std::uint32_t seed)
{
    const int rate = 44100;
    CSeeded random{seed};
    const double gap = voice.syllable * 0.25;
    CPcm pcm(rate, 1, syllables * (voice.syllable + gap) + 0.4);
    double t = 0.05;
    for (int s = 0; s < syllables; ++s) {
        const double phrase = 1.0 - 0.18 * s / std::max(syllables - 1, 1);  // the phrase falls
        const double f = voice.pitch * phrase * std::pow(2.0, (random.Next(5) - 2) / 12.0);
        const double length = voice.syllable * (0.8 + random.Unit() * 0.5);
        CTone tone;
        tone.start = t;
        tone.length = length;
        tone.frequency = f * std::pow(2.0, voice.lift / 24);
        tone.frequencyEnd = f * std::pow(2.0, -voice.lift / 24);
        tone.wave = voice.wave;
        tone.amplitude = voice.wave == Wave::Square || voice.wave == Wave::Saw ? 0.35 : 0.55;
        tone.envelope = {0.015, 0.04, 0.75, 0.04};
        tone.vibrato = voice.vibrato;
        pcm.AddTone(tone);
        for (int k = 2; k <= 3; ++k) {
            CTone overtone = tone;
            overtone.frequency *= k;
            overtone.frequencyEnd *= k;
            overtone.wave = Wave::Sine;
            overtone.amplitude = 0.25 / k;
            pcm.AddTone(overtone);
        }
        CTone breath;
        breath.start = t;
        breath.length = 0.05;
        breath.wave = Wave::Noise;
        breath.amplitude = 0.1 + voice.breath;
        breath.envelope = {0.005, 0.02, 0.3, 0.02};
        pcm.AddTone(breath);
        t += length + (random.Next(4) == 0 ? gap * 3 : gap);
    }
    pcm.Normalize(0.8);
    return pcm;
}

// ---- effects ----

// One footstep: a dull thud with a scrape of gravel; the effect loops it for a few steps.
CPcm Step()
{
    CPcm pcm(44100, 1, 0.4);
    CTone thud;
    thud.start = 0.02;
    thud.length = 0.14;
    thud.frequency = 110;
    thud.frequencyEnd = 60;
    thud.amplitude = 0.8;
    thud.envelope = {0.003, 0.05, 0.3, 0.05};
    pcm.AddTone(thud);
    CTone gravel;
    gravel.start = 0.02;
    gravel.length = 0.12;
    gravel.wave = Wave::Noise;
    gravel.amplitude = 0.35;
    gravel.envelope = {0.002, 0.04, 0.2, 0.04};
    pcm.AddTone(gravel);
    pcm.Normalize(0.7);
    return pcm;
}

// A firework: the whistle going up, the bang, and its crackle and echo over the water.
CPcm FireworkSound()
{
    CPcm pcm(44100, 2, 2.2);
    CTone whistle;
    whistle.start = 0;
    whistle.length = 0.7;
    whistle.frequency = 700;
    whistle.frequencyEnd = 1900;
    whistle.amplitude = 0.25;
    whistle.envelope = {0.05, 0.1, 0.8, 0.1};
    pcm.AddTone(whistle);
    CTone bang;
    bang.start = 0.72;
    bang.length = 0.9;
    bang.wave = Wave::Noise;
    bang.amplitude = 0.9;
    bang.envelope = {0.002, 0.15, 0.25, 0.5};
    pcm.AddTone(bang);
    CTone boom;
    boom.start = 0.72;
    boom.length = 0.8;
    boom.frequency = 70;
    boom.frequencyEnd = 40;
    boom.amplitude = 0.8;
    boom.envelope = {0.003, 0.2, 0.3, 0.4};
    pcm.AddTone(boom);
    CSeeded random{77};
    for (int i = 0; i < 24; ++i) {
        CTone crackle;
        crackle.start = 0.95 + random.Unit() * 0.9;
        crackle.length = 0.03;
        crackle.wave = Wave::Noise;
        crackle.amplitude = 0.3;
        crackle.pan = random.Unit() * 1.6 - 0.8;
        crackle.envelope = {0.001, 0.01, 0.3, 0.01};
        pcm.AddTone(crackle);
    }
    pcm.Echo(0.18, 0.35, 3);
    pcm.Normalize(0.8);
    return pcm;
}

// ---- the ending's music ----

// A slow waltz in D major for the staff roll: a pad, a bass on the first beat, a music-box melody
// over it; about half a minute, played looping under the credits.
CPcm EndingTheme()
{
    const int rate = 44100;
    const double beat = 60.0 / 84;
    const int root = -7;  // D4
    static const int kScale[7] = {0, 2, 4, 5, 7, 9, 11};
    auto degree = [&](int d) { return kScale[((d % 7) + 7) % 7] + 12 * (d >= 0 ? d / 7 : (d - 6) / 7); };
    static const int kChords[8] = {0, 4, 5, 3, 0, 4, 3, 4};
    static const int kMelody[8][3] = {{4, 2, 0}, {1, 2, 4}, {5, 4, 2}, {3, 2, 1}, {4, 5, 7}, {6, 4, 1}, {2, 3, 4}, {1, -1, -1}};
    const int bars = 16;
    CPcm pcm(rate, 2, bars * 3 * beat + 2.0);
    for (int bar = 0; bar < bars; ++bar) {
        const double start = bar * 3 * beat;
        const int chord = kChords[bar % 8];
        CTone pad;
        pad.start = start;
        pad.length = 3 * beat + 0.4;
        pad.amplitude = 0.22;
        pad.envelope = {0.3, 0.3, 0.7, 0.4};
        pcm.AddChord(pad, {NoteFrequency(root + degree(chord)), NoteFrequency(root + degree(chord + 2)),
                           NoteFrequency(root + degree(chord + 4))});
        CTone bass;
        bass.start = start;
        bass.length = 2 * beat;
        bass.wave = Wave::Triangle;
        bass.frequency = NoteFrequency(root - 12 + degree(chord));
        bass.amplitude = 0.35;
        bass.envelope = {0.005, 0.2, 0.5, 0.2};
        pcm.AddTone(bass);
        for (int b = 0; b < 3; ++b) {
            const int note = kMelody[bar % 8][b];
            if (note < 0) continue;
            CTone bell;
            bell.start = start + b * beat;
            bell.length = beat * 1.2;
            bell.frequency = NoteFrequency(root + 12 + degree(note + (bar >= 8 ? 2 : 0)));
            bell.amplitude = 0.3;
            bell.envelope = {0.003, 0.25, 0.25, 0.3};
            bell.pan = b == 1 ? 0.3 : -0.2;
            pcm.AddTone(bell);
            CTone shimmer = bell;
            shimmer.frequency *= 2;
            shimmer.amplitude = 0.08;
            pcm.AddTone(shimmer);
        }
    }
    pcm.Echo(beat * 0.5, 0.3, 3);
    pcm.Normalize(0.8);
    return pcm;
}

// ---- the recipe ----

struct CLine {
    int speaker;
    int number;
    int syllables;  // about one per character of the line, at most 14
};

// Every voiced line of the scripts, by speaker and number ("voice\aoi_001.ogg").
constexpr CLine kLines[] = {
    {0, 1, 12}, {0, 2, 10}, {0, 3, 8}, {0, 4, 13}, {0, 5, 9}, {0, 6, 7},
    {1, 1, 8},  {1, 2, 12}, {2, 1, 13}, {2, 2, 13}, {3, 1, 14}, {3, 2, 11},
};

bool MakeStory(CContentOutput& out)
{
    InitializeText();
    const CCanvas bank = RiverBank();
    const CCanvas cg = FireworksCg();
    out.SavePicture("bg\\bg_005.bmp", bank);
    out.SavePicture("ev\\ev_002.bmp", cg);
    out.SavePicture("obj\\small\\bg\\bg_005.bmp", Thumbnail(bank));
    out.SavePicture("obj\\small\\ev\\ev_002.bmp", Thumbnail(cg));

    for (const CLine& line : kLines) {
        const CVoice& voice = kVoices[line.speaker];
        char name[40];
        std::snprintf(name, sizeof name, "voice\\%s_%03d.ogg", voice.prefix, line.number);
        out.SaveSound(name, Voice(voice, line.syllables, static_cast<std::uint32_t>(line.speaker * 100 + line.number)));
    }
    out.SaveWith("se\\step.wav", [](const std::string& host) { return EncodeWave(Step(), host); });
    out.SaveWith("se\\firework.wav", [](const std::string& host) { return EncodeWave(FireworkSound(), host); });
    out.SaveSound("bgm\\m13.ogg", EndingTheme());
    return !out.Failed();
}

const CRecipeEntry s_Story{{"story", "demo story: river bank, fireworks CG, thumbnails, voices, effects, ending music", &MakeStory}};

}  // namespace
