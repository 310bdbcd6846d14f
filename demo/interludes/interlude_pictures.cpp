// The interludes' pictures. The choice screen unfolds a frame (one height per number of choices)
// holding up to four choice pictures 38 pixels apart, with a hover and a chosen bar gliding over
// them; the counter shows two digits and a suffix over one of two backgrounds; the ending shows a
// title plate with three title pictures, then credits over fifteen backgrounds under a
// colour-keyed frame overlay.
#include <cstdio>
#include <string>

#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

namespace {

using namespace content;

// Paints the interlude pictures in memory and saves them under numbered names; the entry at the
// end hands MakeInterludePictures to the recipe tool, and the small helpers each return one
// finished piece for it. Choices, bars and credits start from zero alpha and raise it where their
// shape or glyphs are. The ending's overlay instead has its transparent middle turned into this
// key, so no visible pixel of it may be pure green.
constexpr DWORD kColorKey = 0x00FF00;

// The choice frame's inside: pictures stand at (88, 23 + 38 i) in it.
constexpr int kFrameWidth = 664;
// The 38 pixel pitch leaves 4 pixels between the 34 pixel pictures, which the frame's slots fill.
constexpr int kChoiceLeft = 88, kChoiceTop = 23, kChoiceRow = 38;
constexpr int kChoiceWidth = 488, kChoiceHeight = 34;

std::string Numbered(const char* prefix, int n)
{
    char name[64];
    // Pads to three digits, so 7 gives 007; snprintf cuts a name longer than 63 characters instead
    // of overrunning the buffer.
    std::snprintf(name, sizeof(name), "%s%03d.bmp", prefix, n);
    return name;
}

CCanvas ChoiceFrame(int rows)
{
    // Two rows give 23 + 76 + 22 = 121 pixels, three give 159 and four 197.
    const int height = kChoiceTop + kChoiceRow * rows + 22;
    CCanvas frame = MakePanel(kFrameWidth, height, 0x2A2046, 0x0E0A1E, 0xC8B4F0, 18, 225);
    frame.FillRoundRect(6, 6, kFrameWidth - 12, 10, 5, 0xFFFFFF, 30);
    // A slot is as high as the pitch, so slot 0 covers 21 to 58 and slot 1 starts at 59, with no
    // darker overlap.
    for (int i = 0; i < rows; ++i)
        frame.FillRoundRect(kChoiceLeft - 4, kChoiceTop + kChoiceRow * i - 2, kChoiceWidth + 8, kChoiceHeight + 4, 8,
                            0x000000, 70);
    DrawEmblem(frame, 44, height / 2.0, 20, 0xFFE6A0, 0x8A76C8);
    DrawEmblem(frame, kFrameWidth - 44, height / 2.0, 20, 0xFFE6A0, 0x8A76C8);
    return frame;
}

CCanvas Choice(const char* label, DWORD tint)
{
    CCanvas choice(kChoiceWidth, kChoiceHeight, 0);
    choice.HorizontalRamp(0, 0, kChoiceWidth, kChoiceHeight,
                          {{0, ScaleColor(tint, 0.35)}, {0.5, ScaleColor(tint, 0.6)}, {1, ScaleColor(tint, 0.35)}});
    // The brightest tint channel in use is 200, which scales to 240; one above 212 would pass 255
    // here.
    choice.FillRect(0, 0, kChoiceWidth, 1, ScaleColor(tint, 1.2));
    choice.EnableAlpha(0);
    // Alpha is zero until this call, so the corners outside the rounded shape stay clear.
    choice.AlphaRoundRect(0, 0, kChoiceWidth, kChoiceHeight, 8, 2.5, 235);
    CTextSpec spec;
    spec.size = 20;
    spec.color = 0xFFFFFF;
    spec.colorBottom = 0xFFE6B0;
    spec.shadowOffset = 1;
    DrawTextCentered(choice, label, kChoiceWidth / 2.0, kChoiceHeight / 2.0, spec);
    return choice;
}

CCanvas Highlight(DWORD color)
{
    CCanvas bar(kChoiceWidth + 4, kChoiceHeight, color);
    bar.HorizontalRamp(0, 0, bar.Width(), kChoiceHeight,
                       {{0, ScaleColor(color, 0.6)}, {0.5, color}, {1, ScaleColor(color, 0.6)}});
    bar.EnableAlpha(0);
    // At 110 of 255 the bar lets the choice's label show through.
    bar.AlphaRoundRect(0, 0, bar.Width(), kChoiceHeight, 9, 4, 110);
    return bar;
}

CCanvas Digit(const std::string& glyph, int width)
{
    CTextSpec spec;
    spec.size = 52;
    spec.color = 0xFFF4D0;
    spec.colorBottom = 0xE09A30;
    spec.outline = 2;
    spec.outlineColor = 0x402008;
    spec.shadowOffset = 2;
    // The caller fixes the width, so all ten digits fill equal cells and the number does not shift
    // as it changes.
    return MakeGlyphPicture(glyph, width, 56, spec);
}

CCanvas Sky(const std::vector<CColorStop>& sky, DWORD sun, double sunX, int stars, std::uint32_t seed)
{
    CCanvas bg(800, 600);
    CLandscape scene;
    scene.sky = sky;
    scene.sun = sun;
    scene.sunX = sunX;
    scene.stars = stars;
    scene.seed = seed;
    scene.ground = {{0, 0x2A3040}, {1, 0x0C0E16}};
    DrawLandscape(bg, 0, 0, 800, 600, scene);
    return bg;
}

// Latin and Chinese lines centred in a picture of the credit's size, soft alpha around the glyphs.
CCanvas Credit(int width, int height, const char* role, const char* name)
{
    CCanvas credit(width, height, 0x000000);
    credit.EnableAlpha(0);
    CTextSpec roleSpec;
    // Must use the same limit as the branch below, which picks two lines from 48 pixels up.
    roleSpec.size = height >= 48 ? 16 : 12;
    roleSpec.weight = 400;
    roleSpec.color = 0xB8C8F0;
    roleSpec.shadowOffset = 1;
    // A dark edge keeps the lines readable over the ending's noise.
    roleSpec.outline = 1;
    roleSpec.outlineColor = 0x0A0E18;
    CTextSpec nameSpec;
    nameSpec.size = height >= 48 ? 24 : 18;
    nameSpec.color = 0xFFFFFF;
    nameSpec.colorBottom = 0xFFE0A8;
    nameSpec.shadowOffset = 1;
    nameSpec.outline = 2;
    nameSpec.outlineColor = 0x0A0E18;
    if (height >= 48) {
        const CCanvas r = RenderText(role, roleSpec);
        const CCanvas n = RenderText(name, nameSpec);
        const int top = (height - r.Height() - n.Height() - 4) / 2;
        credit.Draw(r, (width - r.Width()) / 2, top);
        // Draw and stamp need the same position: the picture's alpha starts at zero, so unstamped
        // glyphs would stay invisible.
        credit.AlphaStamp(r, (width - r.Width()) / 2, top);
        credit.Draw(n, (width - n.Width()) / 2, top + r.Height() + 4);
        credit.AlphaStamp(n, (width - n.Width()) / 2, top + r.Height() + 4);
    } else {
        // Too low for two lines, so the role joins the name and takes its look.
        const std::string line = std::string(role) + "  " + name;
        const CCanvas n = RenderText(line, nameSpec);
        credit.Draw(n, (width - n.Width()) / 2, (height - n.Height()) / 2);
        credit.AlphaStamp(n, (width - n.Width()) / 2, (height - n.Height()) / 2);
    }
    return credit;
}

// x and y are margins that also set the size: 800 - 2x by 600 - 2y, which centres the picture when
// placed at (x, y). Keep x below 400 and y below 300.
struct CCreditEntry {
    int x, y;
    const char* role;
    const char* name;
};

// The saving loop also counts to 25; a missing entry would pass null strings to Credit.
const CCreditEntry kCredits[25] = {
    {152, 224, "ZANTORIE", "赞托里"}, {320, 272, "剧本 STORY", "沈 青"}, {200, 288, "原画 ART", "林 夕"},
    {176, 288, "背景 BACKGROUNDS", "周 远"}, {264, 288, "音乐 MUSIC", "唐 音"}, {264, 288, "音效 SOUND", "韩 风"},
    {264, 272, "程序 PROGRAM", "高 明"}, {184, 288, "演出 DIRECTION", "叶 舟"}, {56, 288, "葵 AOI", "配音 VOICE 白 露"},
    {192, 288, "澪 MIO", "配音 VOICE 秋 月"}, {168, 288, "圭 KEI", "配音 VOICE 石 川"},
    {208, 288, "凛 RIN", "配音 VOICE 夏 雪"}, {200, 144, "主题曲 THEME", "星 之 歌"}, {16, 208, "片尾曲 ENDING", "归 途"},
    {224, 288, "上色 COLOUR", "许 晴"}, {224, 248, "动画 MOTION", "陆 川"}, {200, 248, "测试 TESTING", "钟 离"},
    {160, 288, "美术指导 ART DIRECTION", "林 夕"}, {160, 288, "制作 PRODUCTION", "何 平"},
    {104, 288, "监制 SUPERVISION", "方 成"}, {224, 288, "协力 THANKS", "各位朋友"}, {160, 288, "宣传 PUBLICITY", "罗 安"},
    {200, 288, "企划 PLANNING", "沈 青"}, {216, 288, "出品 PRESENTED BY", "ZANTORIE"}, {344, 272, "完", "THE END"}};

// Failure is read once at the end, so the remaining pictures are still drawn after a save goes
// wrong.
bool MakeInterludePictures(CContentOutput& out)
{
    // ---- choices ----
    out.SavePicture("obj\\h_000_001.bmp", ChoiceFrame(2));
    // The file number is the row count minus one: three rows are 002.
    out.SavePicture("obj\\h_000_002.bmp", ChoiceFrame(3));
    out.SavePicture("obj\\h_000_003.bmp", ChoiceFrame(4));
    out.SavePicture("obj\\h_003_000.bmp", Choice("留在这里 STAY", 0x4A78C8));
    out.SavePicture("obj\\h_003_001.bmp", Choice("去找她 FOLLOW HER", 0xC87A4A));
    out.SavePicture("obj\\h_003_002.bmp", Choice("回家 GO HOME", 0x4AA878));
    out.SavePicture("obj\\h_003_003.bmp", Choice("什么也不说 SAY NOTHING", 0x9A5AB8));
    out.SavePicture("obj\\h_004_000.bmp", Highlight(0x5580D1));
    out.SavePicture("obj\\h_004_001.bmp", Highlight(0xD15569));

    // ---- counter ----
    for (int d = 0; d < 10; ++d)
        out.SavePicture(Numbered("obj\\j_000_", d), Digit(std::to_string(d), 46));
    out.SavePicture("obj\\j_000_010.bmp", Digit("日", 64));
    out.SavePicture("bg\\bg05a.bmp", Sky({{0, 0x0A1840}, {0.7, 0x4A5A9A}, {1, 0xE8A070}}, 0xFFD890, 0.3, 40, 5));
    out.SavePicture("bg\\bg09a.bmp", Sky({{0, 0x02040E}, {1, 0x1A2850}}, 0xE8F0FF, 0.75, 160, 9));

    // ---- ending: title ----
    CCanvas plate = MakePanel(296, 296, 0x3A3A4A, 0x16161E, 0xD8C8A0, 24, 240);
    DrawEmblem(plate, 148, 120, 90, 0xFFE6A0, 0xA08A60);
    out.SavePicture("obj\\k_004_004.bmp", plate);
    const char* title[3] = {"赞", "托", "里"};
    for (int i = 0; i < 3; ++i) {
        CTextSpec spec;
        spec.size = 44;
        spec.color = 0xFFFFFF;
        spec.colorBottom = 0xF0C070;
        spec.outline = 1;
        spec.outlineColor = 0x302010;
        spec.shadowOffset = 2;
        CCanvas picture = MakeGlyphPicture(title[i], 48, 56, spec);
        out.SavePicture(Numbered("obj\\k_004_", i), picture);
    }
    // Same 296 x 296 size as the plate, so change both together.
    out.SaveRuleImage("obj\\k_004_003.bmp", MakeRadialRamp(296, 296, false));

    // ---- ending: credits, backgrounds, overlay ----
    for (int n = 0; n < 25; ++n) {
        const CCreditEntry& c = kCredits[n];
        // Entry 0 becomes 496 x 152 with two lines; entry 2, at y 288, is 24 high and gets one.
        out.SavePicture(Numbered("obj\\K_001_", n), Credit(800 - 2 * c.x, 600 - 2 * c.y, c.role, c.name));
    }
    for (int k = 0; k < 15; ++k) {
        // Dividing by 14 makes the fifteenth background reach exactly 1; a new count needs a new
        // divisor.
        const double t = k / 14.0;
        const DWORD top = MixColor(0x1E5AB4, 0x0A0A28, t);
        // The horizon's mix rises to 1 at k = 7 and falls back to 0 at k = 14, while the top only
        // darkens.
        const DWORD low = MixColor(0xCFE8FF, 0xE07A50, t < 0.5 ? t * 2 : 2 - t * 2);
        // The sun moves from 0.2 to 0.76; stars begin at k = 9 with 30 and reach 180.
        out.SavePicture(Numbered("obj\\K_000_", k),
                        Sky({{0, top}, {1, low}}, MixColor(0xFFE8A0, 0xF0F4FF, t), 0.2 + 0.04 * k,
                            k > 8 ? 30 * (k - 8) : 0, static_cast<std::uint32_t>(20 + k)));
    }
    CCanvas overlay(800, 600, 0x000000);
    overlay.EnableAlpha(255);
    // The largest x + y is 1398, so the mix stays below 1.
    overlay.Shade(0, 0, 800, 600, [](int x, int y) { return MixColor(0x000000, 0x181420, (x + y) / 1400.0); });
    for (int x = 0; x < 800; ++x) {
        overlay.SetAlpha(x, 59, 255);
        for (int y = 60; y < 540; ++y)
            overlay.SetAlpha(x, y, 0);
    }
    overlay.FillRect(0, 58, 800, 2, 0x5A5040);
    overlay.FillRect(0, 540, 800, 2, 0x5A5040);
    // Comes after the last alpha change, since the transparent rows 60 to 539 decide where the key
    // goes.
    overlay.ToColorKey(kColorKey);
    out.SavePicture("obj\\K_002_000.bmp", overlay);
    return !out.Failed();
}

const CRecipeEntry s_Interludes{{"interludes", "the choice, counter and ending pictures", &MakeInterludePictures}};

}  // namespace
