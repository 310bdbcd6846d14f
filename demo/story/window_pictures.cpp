// The pictures of the story's text window: the frame with its name plate, the seven system buttons
// and their captions, and the message window's wait icon. Sizes and places follow the screen: the
// frame stands at (12, 428), the name at (42, 444) and the text from (42, 473) over it, the buttons
// in their diamond at the right end and the captions in the gap between its middle buttons.
#include "tools/content/pieces.h"
#include "tools/content/recipe.h"

#include <cmath>
#include <numbers>

namespace {

using namespace content;

constexpr DWORD kColorKey = 0x00FF00;
constexpr int kFrameX = 12, kFrameY = 428;
constexpr int kFrameWidth = 776, kFrameHeight = 160;
constexpr int kButtonHeight = 40;
constexpr int kIconCell = 24, kIconCells = 6;

CCanvas Frame()
{
    CCanvas frame = MakePanel(kFrameWidth, kFrameHeight, 0x1C2848, 0x0A0F1E, 0x7C8CC0, 14, 215);
    // The name plate under the speaker's name, and a rule between it and the text.
    const int plateX = 42 - kFrameX - 8, plateY = 444 - kFrameY - 3;
    frame.FillRoundRect(plateX, plateY, 190, 30, 8, 0x34466E);
    frame.FillRoundRect(plateX + 2, plateY + 2, 186, 26, 6, 0x22304E);
    frame.HorizontalRamp(plateX, 473 - kFrameY - 6, 560, 1,
                         {{0, 0x7C8CC0}, {0.6, 0x4A5A88}, {1, 0x1C2848}});
    // The buttons' corner, a shade darker.
    frame.FillRoundRect(631 - kFrameX - 6, 439 - kFrameY - 6, 788 - 631 + 2, 136, 10, 0x111830, 160);
    return frame;
}

struct CPanelButton {
    const char* picture;
    int width;
    const char* label;
};

const CPanelButton kButtons[] = {
    {"obj\\h_001_000.bmp", 46, "设定"},  // settings
    {"obj\\h_001_001.bmp", 46, "语音"},  // voice replay
    {"obj\\h_001_002.bmp", 46, "自动"},  // automatic mode
    {"obj\\h_001_003.bmp", 46, "快进"},  // skip mode
    {"obj\\h_001_004.bmp", 46, "往后"},  // backlog: newer
    {"obj\\h_001_005.bmp", 46, "往前"},  // backlog: older
    {"obj\\h_001_006.bmp", 34, "隐"},    // hide the window
};

CCanvas PanelButton(const CPanelButton& button)
{
    CButtonTheme theme = MenuButtonTheme();
    theme.radius = 8;
    theme.feather = 1.5;
    theme.labelSize = 13;
    return MakeButtonColumn(button.width, kButtonHeight, button.label, theme);
}

struct CCaption {
    const char* picture;
    int width;
    const char* label;
};

// Picture 004 names the older line and 005 the newer one (the panel shows them so).
const CCaption kCaptions[] = {
    {"obj\\h_002_000.bmp", 38, "设定"},
    {"obj\\h_002_001.bmp", 56, "语音重放"},
    {"obj\\h_002_002.bmp", 56, "自动模式"},
    {"obj\\h_002_003.bmp", 56, "快进模式"},
    {"obj\\h_002_004.bmp", 46, "上一句"},
    {"obj\\h_002_005.bmp", 46, "下一句"},
};

CCanvas Caption(const CCaption& caption)
{
    CCanvas plate = MakePanel(caption.width, 20, 0xFFF2C8, 0xE8C878, 0x6A4A10, 6, 235);
    CTextSpec text;
    text.size = 12;
    text.color = 0x2A1800;
    DrawTextCentered(plate, caption.label, caption.width / 2.0, 10, text);
    return plate;
}

// A small downward arrow that bobs over the six cells; everything round it is the colour key.
CCanvas WaitIcon()
{
    // The arrows' edges blend into the frame's dark blue, the colour they stand on.
    CCanvas icon(kIconCell * kIconCells, kIconCell, 0x141C34);
    icon.EnableAlpha(0);
    CCanvas shape(kIconCell * kIconCells, kIconCell, 0);
    for (int cell = 0; cell < kIconCells; ++cell) {
        const double cx = cell * kIconCell + kIconCell / 2.0;
        const double dy = 3 * std::sin(2 * std::numbers::pi * cell / kIconCells);
        const std::vector<std::pair<double, double>> arrow = {
            {cx - 8, 7 + dy}, {cx + 8, 7 + dy}, {cx, 18 + dy}};
        shape.FillPolygon(arrow, 0xFFE6A0);
        icon.FillPolygon(arrow, 0xFFE6A0);
        icon.FillPolygon({{cx - 4, 8 + dy}, {cx + 4, 8 + dy}, {cx, 14 + dy}}, 0xFFFFFF);
    }
    // The arrows' shape as the alpha plane, then the hard-edged key the icon is drawn with.
    for (int y = 0; y < icon.Height(); ++y)
        for (int x = 0; x < icon.Width(); ++x)
            icon.SetAlpha(x, y, static_cast<BYTE>(Red(shape.Pixel(x, y))));
    icon.ToColorKey(kColorKey);
    return icon;
}

bool MakeStoryWindow(CContentOutput& out)
{
    out.SavePicture("obj\\h_000_000.bmp", Frame());
    for (const CPanelButton& button : kButtons)
        out.SavePicture(button.picture, PanelButton(button));
    for (const CCaption& caption : kCaptions)
        out.SavePicture(caption.picture, Caption(caption));
    out.SavePicture("obj\\h_005_000.bmp", WaitIcon());
    return !out.Failed();
}

const CRecipeEntry s_StoryWindow{{"story-window", "the story's text window: frame, buttons, captions, wait icon",
                                  &MakeStoryWindow}};

}  // namespace
