// The music room's content: its panel with the caption window, the title, the label frame, the
// time digits, the seven control buttons and the volume knob, the help captions, and sixteen
// tracks, each a short synthesised piece of its own with a row button and a caption.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/extras/music_room_tracks.h"
#include "tools/content/pieces.h"
#include "tools/content/recipe.h"
#include "tools/content/synth.h"

namespace {

using namespace content;

// These are the sizes of one cell. Pictures with several states stack their cells downwards, so
// the knob's three states make a picture 16 x 72.
constexpr int kControlWidth = 48, kControlHeight = 40;
constexpr int kKnobWidth = 16, kKnobHeight = 24;
constexpr int kRowWidth = 352, kRowHeight = 22;
constexpr int kDigitWidth = 8, kDigitHeight = 16;

// The panel is drawn with a colour key of black: only the caption window is black; every other
// pixel is kept off it.
DWORD OffKey(DWORD c) { return c == 0 ? Rgb(1, 1, 1) : c; }

CCanvas Panel()
{
    // The caption window sits at y 56 here and at 552 on screen, so the panel's top is at 552 - 56
    // = 496 and its 104 rows end at 600.
    CCanvas panel(800, 104);
    panel.VerticalRamp(0, 0, 800, 104, {{0, 0x2A3656}, {0.15, 0x1A2238}, {1, 0x0C1020}});
    panel.FillRect(0, 0, 800, 2, 0x8090C0);
    // An inset behind the time, a groove for the knob, and the word for volume.
    panel.FillRoundRect(194, 28, 64, 26, 5, 0x080C18);
    panel.FillRoundRect(196, 30, 60, 22, 4, 0x101A30);
    panel.FillRoundRect(536, 50, 144, 4, 2, 0x5A6A90);
    // Eleven ticks 12 pixels apart, the first, middle and last taller. The first covers x 547 and
    // 548, the middle of a 16-pixel knob whose left edge is at 540.
    for (int i = 0; i <= 10; ++i) panel.FillRect(540 + 12 * i + 7, 60, 2, i % 5 == 0 ? 6 : 3, 0x8090C0);
    CTextSpec small;
    small.size = 12;
    small.color = 0xC8D4F0;
    DrawText(panel, "音量 VOL", 540, 12, small);
    DrawText(panel, "时间 TIME", 196, 12, small);
    // This sweep comes after all the drawing, text included, and before the caption window is
    // filled. Run later, it would turn the window's black into 1,1,1 and close it; anything drawn
    // after it could bring stray black back.
    for (int y = 0; y < panel.Height(); ++y)
        for (int x = 0; x < panel.Width(); ++x) panel.SetPixel(x, y, OffKey(panel.Pixel(x, y)));
    // The window the caption strip shows through (the strip's area, 16..256 x 552..568 on screen).
    panel.FillRect(16, 56, 240, 16, 0);
    return panel;
}

// A hollow rounded outline two pixels thick. The colour is the same everywhere and the shape lies
// in the alpha plane alone: an outer rounded rectangle with an inner one cut out.
CCanvas LabelFrame()
{
    CCanvas frame(240, 24, 0xB0C0F0);
    frame.EnableAlpha(0);
    frame.AlphaRoundRect(0, 0, 240, 24, 5, 1.0);
    CCanvas inner(240, 24);
    inner.EnableAlpha(0);
    inner.AlphaRoundRect(2, 2, 236, 20, 4, 1.0);
    // Outer cover times what the inner leaves free: on the rim 255 * (255 - 0) / 255 = 255, in the
    // middle 255 * 0 / 255 = 0, and a half-covered inner edge of 128 gives 127, so the corners
    // stay smooth.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 240; ++x)
            frame.SetAlpha(x, y, static_cast<BYTE>(frame.Alpha(x, y) * (255 - inner.Alpha(x, y)) / 255));
    return frame;
}

CCanvas Title()
{
    CCanvas title = MakePanel(244, 44, 0x2C3E64, 0x131C33, 0xFFD46A, 10);
    CTextSpec spec;
    spec.size = 22;
    spec.color = 0xFFF4C0;
    spec.colorBottom = 0xFFC070;
    spec.shadowOffset = 1;
    DrawTextCentered(title, "音乐鉴赏  MUSIC ROOM", 122, 22, spec);
    return title;
}

// x is the left edge the caption is meant for, and the width follows from it so that the panel is
// centred on x 400: 326 gives 148, and 326 + 148 / 2 = 400. It has to stay below 400 or no width
// is left.
CCanvas Help(const char* text, int x)
{
    const int width = 2 * (400 - x);
    CCanvas help = MakePanel(width, 26, 0x1C2A4A, 0x0E1426, 0x8090C0, 8, 220);
    CTextSpec spec;
    spec.size = 14;
    spec.color = 0xF0F4FF;
    DrawTextCentered(help, text, width / 2.0, 13, spec);
    return help;
}

enum Icon { kPlay, kPause, kStop, kNext, kPrevious, kBack };

// The shapes are laid out in pixels around (cx, cy) and don't scale with the button; they reach
// about 10 pixels from the centre, which the 48 x 40 cell has room for.
void DrawIcon(CCanvas& canvas, Icon icon, double cx, double cy, DWORD colour)
{
    switch (icon) {
    case kPlay: canvas.FillPolygon({{cx - 6, cy - 9}, {cx + 9, cy}, {cx - 6, cy + 9}}, colour); break;
    case kPause:
        canvas.FillRoundRect(cx - 8, cy - 9, 6, 18, 1.5, colour);
        canvas.FillRoundRect(cx + 2, cy - 9, 6, 18, 1.5, colour);
        break;
    case kStop: canvas.FillRoundRect(cx - 8, cy - 8, 16, 16, 2, colour); break;
    case kNext:
        canvas.FillPolygon({{cx - 9, cy - 8}, {cx + 3, cy}, {cx - 9, cy + 8}}, colour);
        canvas.FillRoundRect(cx + 4, cy - 8, 4, 16, 1, colour);
        break;
    case kPrevious:
        canvas.FillPolygon({{cx + 9, cy - 8}, {cx - 3, cy}, {cx + 9, cy + 8}}, colour);
        canvas.FillRoundRect(cx - 8, cy - 8, 4, 16, 1, colour);
        break;
    case kBack:
        canvas.DrawLine(cx + 8, cy + 6, cx + 8, cy - 2, 3, colour);
        canvas.DrawLine(cx + 8, cy - 2, cx - 4, cy - 2, 3, colour);
        canvas.FillPolygon({{cx - 10, cy - 2}, {cx - 3, cy - 9}, {cx - 3, cy + 5}}, colour);
        break;
    }
}

// The column is built with an empty label, then the icon is drawn into each cell in the colour
// that cell's label would have, so icons follow the theme's states as text does.
CCanvas ControlButton(Icon icon)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.radius = 8;
    CCanvas column = MakeButtonColumn(kControlWidth, kControlHeight, "", theme);
    for (int cell = 0; cell < kButtonCells; ++cell) {
        // The icon sinks by one pixel in the pressed and selected cells: in cell 2 its centre is
        // at 2 * 40 + 20 = 100, or 101 when lowered.
        const int dy = cell == kCellPressed || cell == kCellSelected ? 1 : 0;
        DrawIcon(column, icon, kControlWidth / 2.0, cell * kControlHeight + kControlHeight / 2.0 + dy,
                 theme.cells[cell].label);
    }
    return column;
}

// Three faces in one column, at y 0, 24 and 48. Each is painted as a full rectangle first and then
// rounded by its alpha plane.
CCanvas Knob()
{
    CCanvas knob(kKnobWidth, kKnobHeight * 3, 0);
    knob.EnableAlpha(0);
    const DWORD faces[3][2] = {{0xD8E0F0, 0x8090B0}, {0xFFE8A0, 0xE08A1E}, {0xFFC070, 0x7A3A08}};
    for (int row = 0; row < 3; ++row) {
        const double top = row * kKnobHeight;
        CCanvas cell(kKnobWidth, kKnobHeight);
        cell.VerticalRamp(0, 0, kKnobWidth, kKnobHeight, {{0, faces[row][0]}, {1, faces[row][1]}});
        for (int i = 0; i < 3; ++i) cell.FillRect(4, 8 + 3 * i, 8, 1, ScaleColor(faces[row][1], 0.6));
        cell.EnableAlpha(0);
        cell.AlphaRoundRect(0.5, 0.5, kKnobWidth - 1, kKnobHeight - 1, 4, 1.0);
        knob.Paste(cell, 0, static_cast<int>(top));
    }
    return knob;
}

CCanvas Digit(const char* glyph, int width, int height)
{
    CTextSpec spec;
    spec.size = 16;
    spec.color = 0x9CF0FF;
    return MakeGlyphPicture(glyph, width, height, spec);
}

// The dots share the digits' colour. With centres 2 pixels from the edges and a radius of 1.6 they
// fit the 4 x 10 picture uncut.
CCanvas Separator()
{
    CCanvas colon(4, 10, 0x9CF0FF);
    colon.EnableAlpha(0);
    colon.AlphaEllipse(2, 2, 1.6, 1.6, 1.0);
    colon.AlphaEllipse(2, 8, 1.6, 1.6, 1.0);
    return colon;
}

// n counts from 0 and the label from 1, so track 0 reads "01". snprintf cuts a label that is too
// long for the buffer instead of running past it.
CCanvas RowButton(int n, const music_room::CTrack& track)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.radius = 6;
    theme.labelSize = 14;
    char label[160];
    std::snprintf(label, sizeof label, "%02d   %s   %s", n + 1, track.chinese, track.latin);
    return MakeButtonColumn(kRowWidth, kRowHeight, label, theme);
}

// The strip is as wide as its text plus 6 pixels on either side, so it can be longer than the
// panel's 240-pixel window; its height of 16 is the window's.
CCanvas Caption(int n, const music_room::CTrack& track)
{
    char text[200];
    std::snprintf(text, sizeof text, "%02d  %s  —  %s", n + 1, track.chinese, track.latin);
    CTextSpec spec;
    spec.size = 14;
    spec.color = 0xFFF4C0;
    const CCanvas glyphs = RenderText(text, spec);
    CCanvas caption(glyphs.Width() + 12, 16, 0x0C1020);
    caption.Draw(glyphs, 6, (16 - glyphs.Height()) / 2);
    return caption;
}

// ---- music ----

struct CLcg {
    // The whole sequence follows from this seed, so a track comes out the same on every run.
    // Unsigned arithmetic wraps, which the generator relies on.
    std::uint32_t state;
    // Gives 0 to n - 1; n must be above 0. The upper half of the state is used because the low
    // bits of such a generator repeat after short periods. With state 17, the seed of track 0, the
    // upper half becomes 15902, and Next(5) returns 2.
    int Next(int n)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(n));
    }
};

// Builds a whole piece from its number: n picks length, tempo, key, mode, chords and lead wave,
// and seeds the melody. Every draw moves the generator on, so adding, dropping or reordering a
// Next call changes all the notes after it.
CPcm Track(int n)
{
    const int rate = 44100;
    const double seconds = 14 + (n % 4) * 2;
    // The tempo runs from 76 to 123 beats a minute; beat is the length of one in seconds.
    const double beat = 60.0 / (76 + (n * 11) % 48);
    const bool minor = n % 2 == 1;
    // As 5 and 12 share no factor, twelve tracks in a row get twelve different roots. Track 12
    // returns to track 0's root, mode, chords and lead wave, and differs in tempo and seed.
    const int root = -21 + (n * 5) % 12;  // the key's bass note, in semitones from A4
    static const int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static const int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const int* scale = minor ? kMinor : kMajor;
    static const int kProgressions[4][4] = {{0, 5, 3, 4}, {0, 3, 4, 0}, {5, 3, 0, 4}, {0, 4, 5, 3}};
    const int* progression = kProgressions[n % 4];
    const Wave leads[4] = {Wave::Triangle, Wave::Sine, Wave::Square, Wave::Saw};
    // Turns a scale step into semitones above the root, with an octave added for each seven steps.
    // In major, 9 is scale[2] + 12 = 16. The (d - 6) form rounds down below zero, where plain
    // division would round towards it: -1 gives 11 - 12 = -1.
    auto degree = [&](int d) { return scale[((d % 7) + 7) % 7] + 12 * (d >= 0 ? d / 7 : (d - 6) / 7); };

    // The extra 1.5 seconds hold the closing chord, which starts no later than the nominal length
    // and lasts 1.4.
    CPcm pcm(rate, 2, seconds + 1.5);
    CLcg random{static_cast<std::uint32_t>(n * 7919 + 17)};
    const int beatsPerBar = 4;
    // Rounded down to whole bars: track 0 has 14 seconds and bars of 3.16, so 4 bars. Even the
    // slowest tempo leaves room for the four chords once.
    const int bars = static_cast<int>(seconds / (beat * beatsPerBar));
    int melody = 7 + random.Next(5);
    for (int bar = 0; bar < bars; ++bar) {
        const double start = bar * beat * beatsPerBar;
        const int chord = progression[bar % 4];
        // A soft pad of the chord's three notes.
        CTone pad;
        pad.start = start;
        // The pad runs 0.3 seconds into the next bar, so that the chords overlap instead of
        // leaving a gap.
        pad.length = beat * beatsPerBar + 0.3;
        pad.wave = Wave::Sine;
        pad.amplitude = 0.22;
        pad.envelope = {0.25, 0.3, 0.7, 0.4};
        // Every other step of the scale from the chord's own, an octave above the bass. Counting
        // in scale steps keeps the chord in the key, major or minor as it falls.
        pcm.AddChord(pad, {NoteFrequency(root + 12 + degree(chord)), NoteFrequency(root + 12 + degree(chord + 2)),
                           NoteFrequency(root + 12 + degree(chord + 4))});
        // The bass on every beat, the fifth on the off beats of every other bar.
        for (int b = 0; b < beatsPerBar; ++b) {
            CTone bass;
            bass.start = start + b * beat;
            bass.length = beat * 0.9;
            bass.wave = Wave::Triangle;
            bass.frequency = NoteFrequency(root + degree(chord + (b % 2 == 1 && bar % 2 == 1 ? 4 : 0)));
            bass.amplitude = 0.32;
            bass.envelope = {0.005, 0.12, 0.5, 0.08};
            pcm.AddTone(bass);
        }
        // The melody: a seeded walk over the scale, in eighths and quarters, near the chord.
        double t = 0;
        // t counts beats within the bar. A quarter may begin at 3.5 and sound on into the next
        // bar, whose own melody still starts at 0.
        while (t < beatsPerBar - 0.01) {
            const double length = random.Next(3) == 0 ? 1.0 : 0.5;
            // A move of -2 to 2 steps, carried on from bar to bar. Past the limits the walk is put
            // back inside, to 4 to 6 from below or 10 to 12 from above, so it stays within 4 to
            // 14.
            melody += random.Next(5) - 2;
            if (melody < 4) melody = 4 + random.Next(3);
            if (melody > 14) melody = 12 - random.Next(3);
            // One time in six this is a rest: the walk has moved and the time passes, but no note
            // is added.
            if (random.Next(6) > 0) {
                CTone lead;
                lead.start = start + t * beat;
                lead.length = length * beat * 0.95;
                lead.wave = leads[n % 4];
                lead.frequency = NoteFrequency(root + 12 + degree(melody));
                // Square and saw waves sound louder than sine and triangle at the same amplitude,
                // so they get about half.
                lead.amplitude = lead.wave == Wave::Square || lead.wave == Wave::Saw ? 0.16 : 0.3;
                lead.envelope = {0.01, 0.1, 0.6, 0.1};
                lead.vibrato = n % 3 == 0 ? 0.15 : 0.0;
                lead.pan = (random.Next(3) - 1) * 0.3;
                pcm.AddTone(lead);
            }
            t += length;
        }
    }
    // The last chord rings out.
    CTone end;
    end.start = bars * beat * beatsPerBar;
    end.length = 1.4;
    end.amplitude = 0.3;
    end.envelope = {0.01, 0.4, 0.4, 0.8};
    // The closing chord is built on the key's root whatever chord the last bar had, so each piece
    // ends at home.
    pcm.AddChord(end, {NoteFrequency(root + 12), NoteFrequency(root + 12 + degree(2)), NoteFrequency(root + 12 + degree(4))});
    // The echo's delay is three quarters of a beat, in time with the piece. Normalising comes last
    // because the echo changes the peak level.
    pcm.Echo(beat * 0.75, 0.25, 2);
    pcm.Normalize(0.8);
    return pcm;
}

// InitializeText comes before any picture with text on it. A failed save doesn't stop the run; the
// result is asked for once, at the end.
bool MakeMusicRoom(CContentOutput& out)
{
    InitializeText();
    out.SavePicture("obj\\g_001_000.bmp", Panel());
    out.SavePicture("obj\\g_004_011.bmp", LabelFrame());
    out.SavePicture("obj\\g_000_000.bmp", Title());
    char name[64];
    for (int d = 0; d < 10; ++d) {
        std::snprintf(name, sizeof name, "obj\\g_004_%03d.bmp", d);
        const char glyph[2] = {static_cast<char>('0' + d), 0};
        out.SavePicture(name, Digit(glyph, kDigitWidth, kDigitHeight));
    }
    out.SavePicture("obj\\g_004_010.bmp", Separator());

    // The position in this list becomes the number in the file name, so the order matters; number
    // 006 is the knob.
    const Icon icons[6] = {kPlay, kPause, kStop, kNext, kPrevious, kBack};
    for (int i = 0; i < 6; ++i) {
        std::snprintf(name, sizeof name, "obj\\g_002_%03d.bmp", i);
        out.SavePicture(name, ControlButton(icons[i]));
    }
    out.SavePicture("obj\\g_002_006.bmp", Knob());

    const struct {
        const char* name;
        const char* text;
        int x;
    } helps[] = {{"obj\\g_005_000.bmp", "上一首  Previous", 326}, {"obj\\g_005_001.bmp", "停止  Stop", 335},
                 {"obj\\g_005_002.bmp", "播放  Play", 335},      {"obj\\g_005_003.bmp", "暂停 / 继续  Pause", 313},
                 {"obj\\g_005_004.bmp", "下一首  Next", 326},     {"obj\\g_005_005.bmp", "音量  Volume", 319},
                 {"obj\\e_006_002.bmp", "返回标题  Back to the title", 290}};
    for (const auto& h : helps) out.SavePicture(h.name, Help(h.text, h.x));

    for (int n = 0; n < music_room::kTrackCount; ++n) {
        const music_room::CTrack& track = music_room::kTracks[n];
        out.SavePicture(track.button, RowButton(n, track));
        out.SavePicture(track.caption, Caption(n, track));
        out.SaveSound(track.music, Track(n), 0.3f);
    }
    return !out.Failed();
}

// MakeMusicRoom is reached only through the pointer in this entry.
const CRecipeEntry s_MusicRoom{{"music-room", "the music room's pictures and its sixteen tracks", &MakeMusicRoom}};

}  // namespace
