// The save/load screen's pictures. The page (drawn at (0, 8)) carries four rows 126 pixels apart,
// the screen writes digits, marks, a thumbnail in its frame and the comment into each row, so the
// page shows only the rows' panels and captions where those go. Digits are 12 pixels apart; the
// thumbnail frame is colour-keyed around a 145 x 109 picture. Buttons are columns of five state
// cells: the three mode buttons, the five page tabs and one comment button used on every row.
#include <cstdio>
#include <string>

#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

namespace {

using namespace content;

constexpr DWORD kColorKey = 0x00FF00;
constexpr int kPageWidth = 800, kPageHeight = 592;
constexpr int kRowTop = 80, kRowHeight = 126;

std::string Numbered(const char* prefix, int n)
{
    char name[64];
    std::snprintf(name, sizeof(name), "%s%03d.bmp", prefix, n);
    return name;
}

CTextSpec Caption(int size, DWORD color)
{
    CTextSpec spec;
    spec.size = size;
    spec.weight = 400;
    spec.color = color;
    spec.shadowOffset = 1;
    return spec;
}

CCanvas Page()
{
    CCanvas page = MakePanel(kPageWidth, kPageHeight, 0x1C2A4C, 0x0A1020, 0x90A8E0, 20, 240);
    page.Glow(400, 0, 420, 0x4060A0, 60);
    page.FillRoundRect(282, 20, 236, 46, 12, 0xFFFFFF, 24);
    const CTextSpec label = Caption(12, 0xA8B8E0);
    for (int k = 0; k < 4; ++k) {
        const int y0 = kRowTop + kRowHeight * k;
        page.FillRoundRect(92, y0 - 18, 604, 120, 12, 0x000000, 90);
        page.FillRoundRect(93, y0 - 17, 602, 2, 1, 0xFFFFFF, 40);
        DrawText(page, "NO.", 232, y0 + 1, label);
        DrawText(page, "/", 442, y0, label);
        DrawText(page, "/", 502, y0, label);
        DrawText(page, ":", 625, y0, label);
        DrawText(page, "次数", 296, y0 + 41, label);
        // the comment's line
        page.FillRoundRect(262, y0 + 70, 420, 22, 6, 0x000000, 110);
        page.FillRect(266, y0 + 91, 412, 1, 0x5A6A9A);
    }
    return page;
}

CCanvas Header(const char* label)
{
    CCanvas header(216, 40, 0);
    header.EnableAlpha(0);
    CTextSpec spec;
    spec.size = 26;
    spec.color = 0xFFF0C0;
    spec.colorBottom = 0xE0A040;
    spec.outline = 1;
    spec.outlineColor = 0x201008;
    spec.shadowOffset = 2;
    const CCanvas text = RenderText(label, spec);
    header.Draw(text, (216 - text.Width()) / 2, (40 - text.Height()) / 2);
    header.AlphaStamp(text, (216 - text.Width()) / 2, (40 - text.Height()) / 2);
    return header;
}

CCanvas Glyph(const std::string& text, int width, int height, DWORD top, DWORD bottom)
{
    CTextSpec spec;
    spec.size = height;
    spec.color = top;
    spec.colorBottom = bottom;
    return MakeGlyphPicture(text, width, height, spec);
}

CCanvas Mark(const char* label, DWORD top, DWORD bottom)
{
    CCanvas mark = MakePanel(64, 20, top, bottom, ScaleColor(top, 1.4), 9, 240);
    DrawTextCentered(mark, label, 32, 10, Caption(12, 0xFFFFFF));
    return mark;
}

CCanvas CurrentMark()
{
    CCanvas mark(24, 24, 0);
    mark.EnableAlpha(0);
    mark.AlphaEllipse(12, 12, 11.5, 11.5, 1.5);
    DrawEmblem(mark, 12, 12, 11, 0xFFE070, 0xC05030);
    return mark;
}

CCanvas ThumbnailFrame()
{
    CCanvas frame(153, 117, 0);
    frame.VerticalRamp(0, 0, 153, 117, {{0, 0xE8D8B0}, {0.5, 0xA08850}, {1, 0x705828}});
    frame.FillRoundRect(1, 1, 151, 2, 1, 0xFFF8E0, 160);
    frame.FillRect(4, 4, 145, 109, kColorKey);
    return frame;
}

CCanvas Hint(const char* top, const char* bottom)
{
    CCanvas hint = MakePanel(68, 40, 0x304870, 0x141E34, 0xB0C4F0, 8, 230);
    DrawTextCentered(hint, top, 34, 13, Caption(12, 0xFFE6A0));
    DrawTextCentered(hint, bottom, 34, 28, Caption(11, 0xD0DCFF));
    return hint;
}

CButtonTheme Theme(int labelSize, bool staysPressed)
{
    CButtonTheme theme = MenuButtonTheme();
    if (staysPressed)
        theme.cells[kCellPressed] = theme.cells[kCellSelected];
    theme.radius = 7;
    theme.labelSize = labelSize;
    return theme;
}

bool MakeSaveLoadPictures(CContentOutput& out)
{
    out.SavePicture("obj\\d_006_000.bmp", Page());
    out.SavePicture("obj\\d_001_000.bmp", Header("存档 SAVE"));
    out.SavePicture("obj\\d_001_001.bmp", Header("读档 LOAD"));

    // images 0 and 1: an empty slot's blank date fields; 2 to 11 the digits; 12 and 13 the marks;
    // 14 the dash of an empty counter
    out.SavePicture("obj\\d_002_000.bmp", Glyph("--", 24, 16, 0x8090B0, 0x607090));
    out.SavePicture("obj\\d_002_001.bmp", Glyph("----", 48, 16, 0x8090B0, 0x607090));
    for (int d = 0; d < 10; ++d)
        out.SavePicture(Numbered("obj\\d_002_", 2 + d), Glyph(std::to_string(d), 12, 16, 0xFFFFFF, 0xC8D8FF));
    out.SavePicture("obj\\d_002_012.bmp", Mark("晴 DAY", 0xE0A040, 0x905010));
    out.SavePicture("obj\\d_002_013.bmp", Mark("夜 NIGHT", 0x4060C0, 0x182860));
    out.SavePicture("obj\\d_002_014.bmp", Glyph("-", 16, 16, 0x8090B0, 0x607090));
    out.SavePicture("obj\\d_004_000.bmp", CurrentMark());
    CCanvas frame = ThumbnailFrame();
    frame.DropAlpha();
    out.SavePicture("obj\\d_005_000.bmp", frame);

    // buttons: the comment button, the five page tabs, the three mode buttons
    out.SavePicture("obj\\d_003_000.bmp", MakeButtonColumn(96, 28, "备注 NOTE", Theme(12, false)));
    for (int p = 0; p < 5; ++p) {
        const std::string label = "第" + std::to_string(p + 1) + "页 P" + std::to_string(p + 1);
        out.SavePicture(Numbered("obj\\d_003_", 1 + p), MakeButtonColumn(90, 30, label, Theme(12, true)));
    }
    out.SavePicture("obj\\d_003_006.bmp", MakeButtonColumn(58, 40, "存档", Theme(14, true)));
    out.SavePicture("obj\\d_003_007.bmp", MakeButtonColumn(58, 40, "读档", Theme(14, true)));
    out.SavePicture("obj\\d_003_008.bmp", MakeButtonColumn(58, 40, "返回", Theme(14, false)));

    out.SavePicture("obj\\d_011_000.bmp", Hint("存档", "SAVE"));
    out.SavePicture("obj\\d_011_001.bmp", Hint("读档", "LOAD"));
    out.SavePicture("obj\\d_011_002.bmp", Hint("返回", "BACK"));
    return !out.Failed();
}

const CRecipeEntry s_SaveLoad{{"saveload-screen", "the save/load screen's page, digits, marks and buttons", &MakeSaveLoadPictures}};

}  // namespace
