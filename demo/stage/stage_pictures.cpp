// The story stage's pictures: four background scenes, three characters with two expressions each
// (400 wide, soft ".alp" edges), a CG picture, the television noise, a short movie for the movie
// layer with its still, and the rule images of the story's transitions. demo/stage/README.md
// lists the names.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/content/movie.h"
#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

namespace {

using namespace content;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kCharacterWidth = 400;

CTextSpec Label(int size)
{
    CTextSpec spec;
    spec.size = size;
    spec.outline = 2;
    spec.outlineColor = 0x101010;
    return spec;
}

// ---- backgrounds ----

CCanvas Landscape(const CLandscape& scene, const std::string& label)
{
    CCanvas bg(kWidth, kHeight);
    DrawLandscape(bg, 0, 0, kWidth, kHeight, scene);
    DrawText(bg, label, 16, 12, Label(18));
    return bg;
}

// A room: wall, floor, a window with the evening outside, a shelf.
CCanvas Room()
{
    CCanvas bg(kWidth, kHeight);
    bg.VerticalRamp(0, 0, kWidth, 420, {{0, 0xC8B89A}, {1, 0xA89878}});
    bg.VerticalRamp(0, 420, kWidth, 180, {{0, 0x6A4A30}, {1, 0x3A2818}});
    for (int x = 0; x < kWidth; x += 80) bg.FillRect(x, 420, 2, 180, 0x4A3220);
    bg.FillRoundRect(470, 70, 260, 220, 6, 0x5A4030);
    bg.VerticalRamp(482, 82, 236, 196, {{0, 0x3A3A8A}, {0.6, 0xE08A50}, {1, 0xF0C070}});
    bg.FillRect(596, 82, 8, 196, 0x5A4030);
    bg.FillRect(482, 176, 236, 8, 0x5A4030);
    bg.FillRect(60, 140, 260, 14, 0x5A4030);
    const DWORD books[] = {0x8A2A2A, 0x2A5A8A, 0x3A7A3A, 0xC09030, 0x6A3A7A};
    for (int i = 0; i < 10; ++i) bg.FillRect(70 + i * 24, 70 + (i % 3) * 6, 18, 70 - (i % 3) * 6, books[i % 5]);
    DrawText(bg, "室内 ROOM", 16, 12, Label(18));
    return bg;
}

// ---- characters ----

struct CCharacterLook {
    DWORD hair, skin, clothes, trim, eyes;
    bool longHair;
};

// A figure 400 wide, opaque inside, its outline fading over a few pixels; expression 0 smiles,
// 1 is surprised.
CCanvas Character(const CCharacterLook& look, int expression, const std::string& name)
{
    CCanvas c(kCharacterWidth, kHeight, look.clothes);
    c.EnableAlpha(0);
    const double cx = kCharacterWidth / 2.0;
    // Hair behind the head.
    if (look.longHair) {
        c.FillRoundRect(cx - 105, 110, 210, 300, 90, look.hair);
        c.AlphaRoundRect(cx - 105, 110, 210, 300, 90, 3);
    }
    // Body: shoulders and dress down to the bottom edge.
    const std::vector<std::pair<double, double>> body = {{cx - 55, 300}, {cx + 55, 300}, {cx + 120, 420}, {cx + 145, 600}, {cx - 145, 600}, {cx - 120, 420}};
    c.FillPolygon(body, look.clothes);
    c.AlphaRoundRect(cx - 128, 300, 256, 320, 70, 3);
    c.FillRoundRect(cx - 120, 420, 240, 180, 20, look.clothes);
    c.AlphaRoundRect(cx - 142, 400, 284, 220, 40, 3);
    c.FillPolygon({{cx - 40, 300}, {cx + 40, 300}, {cx, 370}}, look.trim);
    // Neck and head.
    c.FillRoundRect(cx - 22, 250, 44, 60, 10, look.skin);
    c.AlphaRoundRect(cx - 22, 250, 44, 70, 10, 2);
    c.FillEllipse(cx, 190, 78, 92, look.skin);
    c.AlphaEllipse(cx, 190, 80, 94, 3);
    // Hair on top.
    c.FillEllipse(cx, 140, 86, 56, look.hair);
    c.AlphaEllipse(cx, 140, 88, 58, 3);
    c.FillPolygon({{cx - 86, 140}, {cx - 40, 150}, {cx - 70, 215}}, look.hair);
    c.FillPolygon({{cx + 86, 140}, {cx + 40, 150}, {cx + 70, 215}}, look.hair);
    // Face.
    const double eyeY = 200;
    for (int side : {-1, 1}) {
        const double ex = cx + side * 30;
        if (expression == 0) {
            c.DrawLine(ex - 12, eyeY + 2, ex, eyeY - 6, 4, look.eyes);
            c.DrawLine(ex, eyeY - 6, ex + 12, eyeY + 2, 4, look.eyes);
        } else {
            c.FillEllipse(ex, eyeY, 11, 14, 0xFFFFFF);
            c.FillEllipse(ex, eyeY + 1, 7, 9, look.eyes);
        }
        c.FillEllipse(cx + side * 46, 232, 12, 6, 0xF0A0A0, 120);
    }
    if (expression == 0) {
        c.DrawLine(cx - 16, 242, cx, 250, 3, 0x803030);
        c.DrawLine(cx, 250, cx + 16, 242, 3, 0x803030);
    } else {
        c.FillEllipse(cx, 248, 9, 12, 0x803030);
    }
    // The name on the dress, so that a frame shows who stands where.
    CTextSpec spec = Label(22);
    spec.color = look.trim;
    DrawTextCentered(c, name, static_cast<int>(cx), 520, spec);
    return c;
}

// ---- CG, noise, movie ----

CCanvas Cg()
{
    CLandscape sea;
    sea.sky = {{0, 0x0A1A4A}, {0.6, 0xC05A6A}, {1, 0xFFB070}};
    sea.horizon = 0.55;
    sea.sun = 0xFFD080;
    sea.sunX = 0.5;
    sea.sunY = 0.52;
    sea.sunRadius = 60;
    sea.farHills = 0x3A2A5A;
    sea.nearHills = 0x2A1A3A;
    sea.ground = {{0, 0x304A8A}, {1, 0x0A1A3A}};
    sea.seed = 11;
    CCanvas cg(kWidth, kHeight);
    DrawLandscape(cg, 0, 0, kWidth, kHeight, sea);
    for (int i = 0; i < 12; ++i) cg.FillRect(400 - 60 + i * 3, 340 + i * 18, 120 - i * 6, 4, 0xFFD080);
    DrawEmblem(cg, 680, 110, 50, 0xFFF0C0, 0xC08040);
    DrawText(cg, "CG 01", 16, 12, Label(18));
    return cg;
}

// Static: grey snow of a seeded generator with darker scan lines, translucent so the picture
// below shows through. Twice the screen each way, so that every offset covers the screen.
CCanvas Noise()
{
    CCanvas noise(2 * kWidth, 2 * kHeight);
    noise.EnableAlpha(0);
    std::uint32_t x = 0x9E3779B9u;
    for (int py = 0; py < noise.Height(); ++py) {
        const double line = (py % 4 == 0) ? 0.55 : 1.0;
        for (int px = 0; px < noise.Width(); ++px) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            const int v = static_cast<int>((x & 0xFF) * line);
            noise.SetPixel(px, py, Rgb(v, v, v));
            noise.SetAlpha(px, py, static_cast<BYTE>(110 + (x >> 8 & 0x3F)));
        }
    }
    return noise;
}

// The movie's picture n: a turning emblem over a drifting sky.
void MoviePicture(int n, CCanvas& canvas, const CCanvas& still)
{
    const double t = n / 30.0;
    canvas.Shade(0, 0, kWidth, kHeight, [&](int px, int py) {
        const DWORD base = still.Pixel(px, py);
        return MixColor(base, Rgb(40, 60, 140), 0.25 + 0.2 * std::sin(t * 3 + px / 120.0));
    });
    const double angle = t * 2.0;
    DrawEmblem(canvas, 400 + 120 * std::cos(angle), 300 + 80 * std::sin(angle), 70, 0xFFF0C0, 0xC04040);
    CTextSpec spec = Label(28);
    DrawTextCentered(canvas, "MOVIE " + std::to_string(n), 400, 540, spec);
}

bool MakeStage(CContentOutput& out)
{
    CLandscape day;
    day.sky = {{0, 0x1E5AB4}, {1, 0xCFE8FF}};
    day.ground = {{0, 0x3C7A48}, {1, 0x1E4A28}};
    day.seed = 3;
    CLandscape dusk = day;
    dusk.sky = {{0, 0x2A2050}, {0.6, 0xD06040}, {1, 0xFFC070}};
    dusk.sun = 0xFFA050;
    dusk.sunY = 0.58;
    dusk.farHills = 0x5A3A5A;
    dusk.nearHills = 0x3A2A3A;
    dusk.ground = {{0, 0x4A3A2A}, {1, 0x1A1410}};
    dusk.seed = 7;
    CLandscape night = day;
    night.sky = {{0, 0x02041A}, {1, 0x1A2A5A}};
    night.sun = 0xF0F0FF;
    night.sunX = 0.2;
    night.sunY = 0.2;
    night.sunRadius = 24;
    night.stars = 240;
    night.farHills = 0x141A30;
    night.nearHills = 0x0A0E1A;
    night.ground = {{0, 0x0A0E1A}, {1, 0x020408}};
    night.seed = 9;
    out.SavePicture("bg\\bg_001.bmp", Landscape(day, "背景 BG 01"));
    out.SavePicture("bg\\bg_002.bmp", Landscape(dusk, "背景 BG 02"));
    out.SavePicture("bg\\bg_003.bmp", Landscape(night, "背景 BG 03"));
    out.SavePicture("bg\\bg_004.bmp", Room());

    const struct {
        const char* file;
        const char* name;
        CCharacterLook look;
    } characters[] = {
        {"aoi", "AOI", {0x2A3A8A, 0xF8DCC8, 0x3A6AC0, 0xF0F0FF, 0x202060, true}},
        {"kei", "KEI", {0x3A2418, 0xF0D0B0, 0x2A7A4A, 0xF0E0A0, 0x302010, false}},
        {"mio", "MIO", {0xC07A30, 0xFAE0D0, 0xB03A5A, 0xFFE0F0, 0x603010, true}},
    };
    for (const auto& c : characters) {
        for (int expression = 0; expression < 2; ++expression) {
            out.SavePicture(std::string("chara\\") + c.file + "_0" + std::to_string(expression + 1) + ".bmp",
                            Character(c.look, expression, c.name));
        }
    }

    const CCanvas cg = Cg();
    out.SavePicture("ev\\ev_001.bmp", cg);
    out.SavePicture("obj\\noise2.bmp", Noise());

    // The movie and its still: the still is the movie's first picture.
    CCanvas still(kWidth, kHeight);
    MoviePicture(0, still, cg);
    out.SavePicture("ev\\mov_001.bmp", still);
    CMovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.framesPerSecond = 15;
    spec.frames = 30;
    out.SaveWith("mov\\mov_001.avi", [&](const std::string& host) {
        return WriteMovie(host, spec, [&](int frame, CCanvas& canvas) { MoviePicture(frame, canvas, cg); }, nullptr);
    });

    // Rule images: a soft wipe from the left, a diagonal wave, and a circle opening from the centre.
    out.SaveRuleImage("rule\\rule_001.bmp", MakeRuleRamp(kWidth, kHeight, 0, 0.0));
    out.SaveRuleImage("rule\\rule_002.bmp", MakeRuleRamp(kWidth, kHeight, 35, 0.08));
    out.SaveRuleImage("rule\\rule_003.bmp", MakeRadialRamp(kWidth, kHeight, false));
    return !out.Failed();
}

const CRecipeEntry s_Stage{{"stage", "story stage: backgrounds, characters, CG, noise, movie, rule images", &MakeStage}};

}  // namespace
