// The opening movie "mv.dat": four seconds of the title's landscape waking from night to day
// while the name rises, with a slow chord and a bell figure under it.
#include "demo/shell/shell_content.h"

#include <algorithm>
#include <cmath>

#include "tools/content/movie.h"
#include "tools/content/pieces.h"

namespace shell_content {

using namespace content;

namespace {

// Prepares what stays the same through the movie first: two landscapes, two lines of text and the
// finished soundtrack. The frame callback then works out each picture from the frame number alone,
// so no state passes from one frame to the next. The frame count and rate set the length of both
// picture and sound buffer, but the note times are fixed in seconds and do not follow them.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 30;
constexpr int kFrames = 4 * kFps;

CPcm Music()
{
    // The buffer holds 120 / 30 + 0.2 = 4.2 seconds, so the second chord, ending at 2.0 + 2.1 =
    // 4.1, fits.
    CPcm pcm(44100, 2, kFrames / static_cast<double>(kFps) + 0.2);
    CTone pad;
    pad.wave = Wave::Triangle;
    pad.amplitude = 0.5;
    pad.envelope = {0.4, 0.3, 0.7, 0.5};
    pad.vibrato = 0.08;
    pad.length = 2.1;
    pcm.AddChord(pad, {NoteFrequency(-9), NoteFrequency(-5), NoteFrequency(-2), NoteFrequency(3)});  // C minor 7
    pad.start = 2.0;
    pad.length = 2.1;
    pcm.AddChord(pad, {NoteFrequency(-16), NoteFrequency(-9), NoteFrequency(-4), NoteFrequency(0)});  // F7
    const int figure[] = {15, 19, 22, 27, 22, 19, 15, 10};
    for (int i = 0; i < 8; ++i) {
        CTone bell;
        // Bells start 0.45 apart and last 0.5, so neighbours overlap slightly; the last runs from
        // 3.4 to 3.9 seconds.
        bell.start = 0.25 + i * 0.45;
        bell.length = 0.5;
        bell.frequency = NoteFrequency(figure[i]);
        bell.amplitude = 0.22;
        bell.envelope = {0.002, 0.15, 0.2, 0.3};
        bell.pan = i % 2 == 0 ? -0.5 : 0.5;
        pcm.AddTone(bell);
    }
    pcm.Echo(0.18, 0.25, 2);
    pcm.Normalize(0.6);
    return pcm;
}

}  // namespace

bool MakeOpeningMovie(CContentOutput& out)
{
    // The landscape is drawn once at night and once at day; each frame blends them and adds the sun.
    CLandscape night;
    night.sky = {{0, 0x04061A}, {0.7, 0x1A1A4A}, {1, 0x5A3A6A}};
    night.sun = 0x000000;
    night.sunRadius = 0;
    night.stars = 200;
    night.farHills = 0x1A1830;
    night.nearHills = 0x0C0A18;
    night.ground = {{0, 0x0C0A18}, {1, 0x04040A}};
    night.seed = 5;
    // Copying night keeps its seed and zero sun radius; the moving sun is painted per frame
    // instead.
    CLandscape day = night;
    day.sky = {{0, 0x2A6AC8}, {0.7, 0x8AC0F0}, {1, 0xFFE0B0}};
    day.stars = 0;
    day.farHills = 0x5A88A8;
    day.nearHills = 0x3C7A48;
    day.ground = {{0, 0x3C7A48}, {1, 0x1E4A28}};
    CCanvas dark(kWidth, kHeight), light(kWidth, kHeight);
    DrawLandscape(dark, 0, 0, kWidth, kHeight, night);
    DrawLandscape(light, 0, 0, kWidth, kHeight, day);
    CTextSpec name;
    name.size = 48;
    name.color = 0xFFF0C0;
    name.colorBottom = 0xE0A040;
    name.outline = 2;
    name.outlineColor = 0x201000;
    name.spacing = 8;
    const CCanvas title = RenderText("ZANTORIE", name);
    CTextSpec sub;
    sub.size = 24;
    sub.color = 0xFFFFFF;
    sub.spacing = 12;
    sub.shadowOffset = 2;
    const CCanvas chinese = RenderText("赞托莉", sub);

    const CPcm music = Music();
    CMovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.framesPerSecond = kFps;
    spec.frames = kFrames;
    // The callbacks capture locals by reference, so they must run before this function returns.
    return out.SaveWith("mv.dat", [&](const std::string& host) {
        return WriteMovie(host, spec, [&](int frame, CCanvas& canvas) {
            // Dividing by kFrames - 1 makes the last frame, 119, land exactly on 1.
            const double t = static_cast<double>(frame) / (kFrames - 1);
            // Full day comes at t = 1 / 1.4, about frame 85, and the clamp holds it there.
            const double dawn = std::clamp(t * 1.4, 0.0, 1.0);
            canvas.Shade(0, 0, kWidth, kHeight, [&](int x, int y) { return MixColor(dark.Pixel(x, y), light.Pixel(x, y), dawn); });
            // The sun climbs out from behind the hills.
            const double sunY = kHeight * (0.72 - 0.45 * dawn);
            // Opacity follows dawn too, so the sun is invisible at first while its centre moves
            // from y 345.6 up to 129.6.
            canvas.Glow(kWidth * 0.7, sunY, 160, 0xFFE8A0, static_cast<int>(160 * dawn));
            canvas.FillEllipse(kWidth * 0.7, sunY, 30, 30, 0xFFF4D0, static_cast<int>(255 * dawn));
            // The name starts to appear at t = 0.35 and is complete at 0.75, moving from y 180 to
            // 150.
            const double rise = std::clamp((t - 0.35) / 0.4, 0.0, 1.0);
            const int alpha = static_cast<int>(255 * rise);
            const int y = static_cast<int>(150 + 30 * (1 - rise));
            canvas.Draw(title, (kWidth - title.Width()) / 2, y, alpha);
            canvas.Draw(chinese, (kWidth - chinese.Width()) / 2, y + title.Height() + 8, alpha);
        }, &music);
    });
}

}  // namespace shell_content
