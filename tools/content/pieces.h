// The kinds of picture the game's screens load again and again, built from the canvas and the
// text: landscape backgrounds, button columns of five state cells, rule images, digits, emblems
// and panels. Each topic's recipe composes its pictures from these.
#pragma once

#include <string>
#include <vector>

#include "tools/content/canvas.h"
#include "tools/content/text.h"

namespace content {

// ---- backgrounds ----
struct CLandscape {
    std::vector<CColorStop> sky;       // top (0) to the horizon (1)
    double horizon = 0.62;             // the horizon's height as a part of the picture's
    DWORD sun = 0xFFE8A0;
    double sunX = 0.7, sunY = 0.45;    // parts of width and height
    double sunRadius = 40;
    int stars = 0;                     // points of light in the upper sky
    DWORD farHills = 0x405070;
    DWORD nearHills = 0x283848;
    std::vector<CColorStop> ground;    // below the horizon, top to bottom
    std::uint32_t seed = 1;            // ridge shapes and stars
};
// A sky, a sun with its glow, two ranges of hills and the ground in the rectangle.
void DrawLandscape(CCanvas& canvas, int x, int y, int width, int height, const CLandscape& scene);

// ---- buttons ----
// The rows of a button image, top to bottom, as the game's buttons show them by state.
enum ButtonCell { kCellNormal = 0, kCellHover = 1, kCellPressed = 2, kCellSelected = 3, kCellDisabled = 4 };
inline constexpr int kButtonCells = 5;

struct CButtonFace {
    DWORD top, bottom;  // the face's gradient
    DWORD border;
    DWORD label;
    DWORD glow;         // a light behind the label (0: none)
    int opacity;        // 0 to 255: the cell's alpha
};
struct CButtonTheme {
    CButtonFace cells[kButtonCells];
    double radius = 10;
    double feather = 2.5;  // the soft edge of the alpha plane
    int labelSize = 18;
};
// The game's menu look: dark glass, amber under the pointer, deep when pressed, teal when
// selected, grey when disabled.
CButtonTheme MenuButtonTheme();
// One column of the five state cells, each width x cellHeight, with the label in every cell (the
// pressed cells one pixel lower); an alpha plane with soft edges.
CCanvas MakeButtonColumn(int width, int cellHeight, const std::string& labelUtf8, const CButtonTheme& theme);

// ---- rule images ----
// A grey ramp for a rule transition: the values rise from 0 to 255 along the direction (degrees,
// 0 left to right, 90 top to bottom), with waves of amplitude wave (a part of the range) across
// it, so the transition's edge moves as a soft curve. Every grey level occurs.
CCanvas MakeRuleRamp(int width, int height, double degrees, double wave);
// A grey ramp rising from the centre outwards (or from the edges inwards when inverted).
CCanvas MakeRadialRamp(int width, int height, bool inverted);

// ---- small pictures ----
// A digit or any short glyph centred in a width x height picture with an alpha plane.
CCanvas MakeGlyphPicture(const std::string& utf8, int width, int height, const CTextSpec& spec);
// A rounded panel with a gradient and a border, alpha plane with soft edges.
CCanvas MakePanel(int width, int height, DWORD top, DWORD bottom, DWORD border, double radius, int opacity = 255);
// An eight-pointed star in a ring: the demo's maker's mark.
void DrawEmblem(CCanvas& canvas, double cx, double cy, double radius, DWORD star, DWORD ring);

}  // namespace content
