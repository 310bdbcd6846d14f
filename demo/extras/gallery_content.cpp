// The galleries' content: the cell frame and count digits of the thumbnail grid, the tabs, page,
// mode and help pictures of the screen, the viewers' captions and header, the CG pictures of the
// gallery that the story does not draw, and a thumbnail under "obj\small\" for every picture the
// list files name. Thumbnails of the story's own pictures are made from the pictures the stage
// topic wrote into the data folder (that step runs first); a picture that is not there gets a
// drawn stand-in.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/bmp_file.h"
#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

namespace {

using namespace content;

constexpr int kThumbWidth = 144, kThumbHeight = 108;
constexpr int kFirstOwnCg = 101, kLastOwnCg = 117;

CTextSpec Spec(int size, DWORD colour)
{
    CTextSpec spec;
    spec.size = size;
    spec.color = colour;
    return spec;
}

// ---- the grid ----

CCanvas CellFrame()
{
    CCanvas frame(160, 152);
    frame.VerticalRamp(0, 0, 160, 152, {{0, 0x24304E}, {1, 0x0E1424}});
    frame.FillRoundRect(2, 2, 156, 148, 8, 0x31406A);
    frame.FillRoundRect(4, 4, 152, 144, 7, 0x16203A);
    // The thumbnail's window and a small strip under it.
    frame.FillRect(6, 16, 148, 112, 0x5A6A98);
    frame.FillRect(8, 18, 144, 108, 0x080C18);
    for (int i = 0; i < 5; ++i) frame.FillEllipse(60 + 10 * i, 139, 2, 2, 0x6A7AA8);
    frame.FillRect(8, 7, 40, 3, 0xFFC86A);
    return frame;
}

// A count digit or the separator on a dark plate, opaque so that it reads over any thumbnail.
CCanvas CountGlyph(const char* glyph, int width, int height, DWORD plateColour = 0x101828, DWORD colour = 0xFFE8A0)
{
    CCanvas plate(width, height, plateColour);
    DrawTextCentered(plate, glyph, width / 2.0, height / 2.0, Spec(14, colour));
    return plate;
}

// ---- the screen ----

CCanvas Button(int width, int height, const char* label, int labelSize, double radius)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.radius = radius;
    theme.labelSize = labelSize;
    return MakeButtonColumn(width, height, label, theme);
}

CCanvas Help(const char* text, int x)
{
    const int width = 2 * (400 - x);
    CCanvas help = MakePanel(width, 26, 0x1C2A4A, 0x0E1426, 0x8090C0, 8, 220);
    DrawTextCentered(help, text, width / 2.0, 13, Spec(14, 0xF0F4FF));
    return help;
}

CCanvas Caption(const char* text, int width)
{
    CCanvas title = MakePanel(width, 44, 0x2C3E64, 0x131C33, 0xFFD46A, 10);
    CTextSpec spec = Spec(22, 0xFFF4C0);
    spec.colorBottom = 0xFFC070;
    spec.shadowOffset = 1;
    DrawTextCentered(title, text, width / 2.0, 22, spec);
    return title;
}

// The percent digits stand on a plate of the header's colour, opaque.
constexpr DWORD kHeaderPlate = 0x141C32;

CCanvas HeaderFrame()
{
    CCanvas frame = MakePanel(204, 40, 0x22304E, 0x0C1222, 0x8090C0, 6, 235);
    frame.FillRoundRect(124, 16, 72, 20, 4, kHeaderPlate);
    return frame;
}

CCanvas Words(const char* text, int width, int height, int size, DWORD colour)
{
    CCanvas words(width, height, 0);
    words.EnableAlpha(0);
    const CCanvas glyphs = RenderText(text, Spec(size, colour));
    words.AlphaStamp(glyphs, 0, (height - glyphs.Height()) / 2);
    return words;
}

// ---- pictures ----

CCanvas OwnCg(int n)
{
    CCanvas cg(800, 600);
    CLandscape scene;
    const DWORD skies[6][2] = {{0x1E3A8A, 0xF0B070}, {0x0A1030, 0x4A5AA0}, {0x3A8AD0, 0xD0F0FF},
                               {0x5A2A6A, 0xF08A6A}, {0x103040, 0x60B0A0}, {0x2A2A2A, 0xC0C0C0}};
    const int k = n % 6;
    scene.sky = {{0, skies[k][0]}, {1, skies[k][1]}};
    scene.horizon = 0.55 + (n % 3) * 0.06;
    scene.sunX = 0.2 + (n % 5) * 0.15;
    scene.stars = k == 1 ? 80 : 0;
    scene.seed = static_cast<std::uint32_t>(n * 31 + 7);
    scene.farHills = ScaleColor(skies[k][0], 0.8);
    scene.nearHills = ScaleColor(skies[k][0], 0.5);
    DrawLandscape(cg, 0, 0, 800, 600, scene);
    DrawEmblem(cg, 680, 480, 60, 0xFFE8A0, 0xFFFFFF);
    char label[48];
    std::snprintf(label, sizeof label, "画廊 CG %03d", n);
    CTextSpec spec = Spec(28, 0xFFFFFF);
    spec.outline = 2;
    spec.outlineColor = 0x101010;
    DrawText(cg, label, 24, 20, spec);
    return cg;
}

// A picture scaled into the thumbnail's size with a box filter, its proportions kept over a dark
// ground; a picture with an alpha plane (a character, narrower than the window) keeps its plane
// over a transparent ground instead.
CCanvas Thumbnail(const CCanvas& picture)
{
    CCanvas thumb(kThumbWidth, kThumbHeight, 0x0C1020);
    const int w = picture.Width(), h = picture.Height();
    if (w <= 0 || h <= 0) return thumb;
    const double scale = std::min(static_cast<double>(kThumbWidth) / w, static_cast<double>(kThumbHeight) / h);
    const int tw = std::max(1, static_cast<int>(w * scale)), th = std::max(1, static_cast<int>(h * scale));
    const int ox = (kThumbWidth - tw) / 2, oy = (kThumbHeight - th) / 2;
    const bool alpha = picture.HasAlpha();
    if (alpha) thumb.EnableAlpha(0);
    for (int y = 0; y < th; ++y) {
        const int y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
        for (int x = 0; x < tw; ++x) {
            const int x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
            long r = 0, g = 0, b = 0, a = 0, count = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    const DWORD c = picture.Pixel(sx, sy);
                    const int cover = alpha ? picture.Alpha(sx, sy) : 255;
                    r += Red(c) * cover;
                    g += Green(c) * cover;
                    b += Blue(c) * cover;
                    a += cover;
                    ++count;
                }
            }
            if (alpha) {
                // A character keeps its soft edges, so that a save's thumbnail shows the background
                // around it.
                const auto mean = [&](long sum) { return a > 0 ? static_cast<int>((sum + a / 2) / a) : 0; };
                thumb.SetPixel(ox + x, oy + y, Rgb(mean(r), mean(g), mean(b)));
                thumb.SetAlpha(ox + x, oy + y, static_cast<BYTE>((a + count / 2) / count));
                continue;
            }
            const DWORD ground = thumb.Pixel(ox + x, oy + y);
            const long rest = 255 * count - a;
            const auto mix = [&](long sum, int base) { return static_cast<int>((sum + base * rest) / (255 * count)); };
            thumb.SetPixel(ox + x, oy + y, Rgb(mix(r, Red(ground)), mix(g, Green(ground)), mix(b, Blue(ground))));
        }
    }
    return thumb;
}

CCanvas StandIn(const std::string& name)
{
    CCanvas thumb(kThumbWidth, kThumbHeight);
    thumb.VerticalRamp(0, 0, kThumbWidth, kThumbHeight, {{0, 0x3A4A7A}, {1, 0x101828}});
    DrawTextCentered(thumb, name, kThumbWidth / 2.0, kThumbHeight / 2.0, Spec(12, 0xE0E8FF));
    return thumb;
}

// The thumbnail of a picture of the story: read back from the data folder.
void SaveStoryThumbnail(CContentOutput& out, const std::string& name)
{
    CCanvas picture;
    std::string error;
    const std::string host = out.HostPath(name);
    if (!host.empty() && ReadBmp(host, picture, nullptr, &error))
        out.SavePicture("obj\\small\\" + name, Thumbnail(picture));
    else
        out.SavePicture("obj\\small\\" + name, StandIn(name));
}

bool MakeGallery(CContentOutput& out)
{
    InitializeText();
    char name[64];
    // The grid.
    out.SavePicture("obj\\e_001_000.bmp", CellFrame());
    for (int d = 0; d < 10; ++d) {
        std::snprintf(name, sizeof name, "obj\\e_002_%03d.bmp", d);
        const char glyph[2] = {static_cast<char>('0' + d), 0};
        out.SavePicture(name, CountGlyph(glyph, 14, 16));
    }
    out.SavePicture("obj\\e_002_010.bmp", CountGlyph("/", 14, 22));

    // Tabs, pages and modes.
    const char* tabs[5] = {"一 1", "二 2", "三 3", "四 4", "五 5"};
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "obj\\e_003_%03d.bmp", i);
        out.SavePicture(name, Button(48, 40, tabs[i], 14, 8));
    }
    for (int i = 0; i < 3; ++i) {
        std::snprintf(name, sizeof name, "obj\\e_003_%03d.bmp", 5 + i);
        const char label[2] = {static_cast<char>('1' + i), 0};
        out.SavePicture(name, Button(24, 24, label, 14, 5));
    }
    out.SavePicture("obj\\e_003_011.bmp", Button(48, 40, "CG", 16, 8));
    out.SavePicture("obj\\e_003_012.bmp", Button(48, 40, "回想", 14, 8));
    out.SavePicture("obj\\e_007_001.bmp", Button(48, 40, "动画", 14, 8));
    // "obj\e_006_002.bmp" (back) is the music room's, "obj\d_003_008.bmp" the save screen's.
    out.SavePicture("obj\\e_006_000.bmp", Help("CG 鉴赏  CG gallery", 224));
    out.SavePicture("obj\\e_006_001.bmp", Help("场景回想  Scene replay", 224));
    out.SavePicture("obj\\e_007_002.bmp", Help("动画鉴赏  Anime gallery", 160));

    // The viewers' captions and header.
    out.SavePicture("obj\\e_000_000.bmp", Caption("CG 鉴赏  CG GALLERY", 244));
    out.SavePicture("obj\\e_000_001.bmp", Caption("场景回想  SCENE REPLAY", 244));
    out.SavePicture("obj\\e_007_000.bmp", Caption("动画鉴赏  ANIME GALLERY", 432));
    out.SavePicture("obj\\e_004_000.bmp", HeaderFrame());
    out.SavePicture("obj\\e_005_005.bmp", Words("完成度 Seen", 104, 18, 13, 0xC8D4F0));
    out.SavePicture("obj\\e_005_006.bmp", Words("回想率 Seen", 104, 18, 13, 0xC8D4F0));
    const char* categories[5] = {"故事 Story", "人物 Characters", "风景 Scenery", "特别 Specials", "其他 Others"};
    for (int i = 0; i < 5; ++i) {
        std::snprintf(name, sizeof name, "obj\\e_005_%03d.bmp", i);
        out.SavePicture(name, Words(categories[i], 190, 16, 13, 0xFFE8A0));
    }
    for (int d = 0; d < 10; ++d) {
        std::snprintf(name, sizeof name, "obj\\e_005_%03d.bmp", 7 + d);
        const char glyph[2] = {static_cast<char>('0' + d), 0};
        out.SavePicture(name, CountGlyph(glyph, 10, 16, kHeaderPlate, 0xFFFFFF));
    }
    out.SavePicture("obj\\e_005_017.bmp", CountGlyph("%", 12, 16, kHeaderPlate, 0xFFFFFF));

    // The gallery's own CG pictures and their thumbnails.
    for (int n = kFirstOwnCg; n <= kLastOwnCg; ++n) {
        const CCanvas cg = OwnCg(n);
        std::snprintf(name, sizeof name, "ev\\ev_%03d.bmp", n);
        out.SavePicture(name, cg);
        out.SavePicture(std::string("obj\\small\\") + name, Thumbnail(cg));
    }
    // The story's pictures the lists name.
    for (const char* story : {"bg\\bg_001.bmp", "bg\\bg_002.bmp", "bg\\bg_003.bmp", "bg\\bg_004.bmp", "ev\\ev_001.bmp",
                              "ev\\mov_001.bmp", "chara\\aoi_01.bmp", "chara\\aoi_02.bmp", "chara\\kei_01.bmp",
                              "chara\\kei_02.bmp", "chara\\mio_01.bmp", "chara\\mio_02.bmp"})
        SaveStoryThumbnail(out, story);
    return !out.Failed();
}

const CRecipeEntry s_Gallery{{"gallery", "the galleries' pictures, CG pictures and thumbnails", &MakeGallery}};

}  // namespace
