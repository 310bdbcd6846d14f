/*
 * Builds the demo's ready-made pictures from canvas operations: landscapes, button columns, grey
 * ramps, glyphs, panels and an emblem. Landscapes and emblems are drawn into the caller's canvas,
 * the others are returned as new ones. Buttons and panels are painted opaque first and get their
 * alpha plane afterwards, which cuts out the rounded shape. The same seed gives the same ridges,
 * as their phases are computed from it.
 */
#include "tools/content/pieces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content {

namespace {

// A ridge line: a few sine waves of seeded phases around a base height.
struct CRidge {
    // Rows count downwards, so a larger base lies lower in the picture. The three wave weights add
    // up to 1, which keeps the line within height of the base on either side.
    double base, height;
    double phase[3];
    double At(double x, double width) const
    {
        // One picture width is one full turn, so the factors 1.3, 3.1 and 7.7 are the numbers of
        // waves across the picture, whatever its width.
        const double t = x / width * 2 * std::numbers::pi;
        return base - height * (0.5 * std::sin(t * 1.3 + phase[0]) + 0.3 * std::sin(t * 3.1 + phase[1]) +
                                0.2 * std::sin(t * 7.7 + phase[2]));
    }
};

// Mixes seed and index with wrapping unsigned arithmetic into a phase of 0 to 6.282, just under a
// full turn. The index gives each wave of a scene its own phase.
double SeededPhase(std::uint32_t seed, int i)
{
    std::uint32_t v = seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u;
    v ^= v >> 15;
    return (v % 6283) / 1000.0;
}

}  // namespace

// Paints from back to front, since each layer covers the one before: sky, stars, sun, far hills,
// near hills, ground.
void DrawLandscape(CCanvas& canvas, int x, int y, int width, int height, const CLandscape& scene)
{
    // The scene is drawn on a canvas of its own size, so that glow and hills end at its edges and
    // the ridges can count from column 0.
    CCanvas part(width, height);
    const int horizon = static_cast<int>(height * scene.horizon);
    part.VerticalRamp(0, 0, width, horizon + 1, scene.sky);
    // The far ridge can dip up to 0.07 of the height below the horizon, so the rows there need the
    // last sky colour behind it.
    if (!scene.sky.empty()) part.FillRect(0, horizon + 1, width, height - horizon - 1, scene.sky.back().color);
    if (scene.stars > 0) part.Scatter(scene.seed, scene.stars, 0, 0, width, horizon * 2 / 3, 0xFFFFFF, 1.4);
    const double sx = width * scene.sunX, sy = height * scene.sunY;
    part.Glow(sx, sy, scene.sunRadius * 4, scene.sun, 150);
    part.FillEllipse(sx, sy, scene.sunRadius, scene.sunRadius, scene.sun);
    const CRidge far{horizon - height * 0.02, height * 0.09,
                     {SeededPhase(scene.seed, 0), SeededPhase(scene.seed, 1), SeededPhase(scene.seed, 2)}};
    const CRidge near{horizon + height * 0.06, height * 0.05,
                      {SeededPhase(scene.seed, 3), SeededPhase(scene.seed, 4), SeededPhase(scene.seed, 5)}};
    part.FillBelow([&](double px) { return far.At(px, width); },
                   {{0, scene.farHills}, {1, ScaleColor(scene.farHills, 0.7)}});
    part.FillBelow([&](double px) { return near.At(px, width); },
                   {{0, scene.nearHills}, {1, ScaleColor(scene.nearHills, 0.6)}});
    if (!scene.ground.empty()) {
        // Starts below the lowest point the near ridge can reach, 0.11 of the height under the
        // horizon. For height 480 and horizon 0.5 the near ridge stays between rows 244.8 and
        // 292.8 and the ground starts at 316. Rows remain for it only while the horizon is below
        // 0.84.
        const int groundTop = static_cast<int>(height * (scene.horizon + 0.16));
        CCanvas ground(width, height - groundTop);
        ground.VerticalRamp(0, 0, width, height - groundTop, scene.ground);
        // The plane makes Draw blend the ground in: its alpha climbs from 0 in the top row to 255
        // after a third of its rows.
        ground.EnableAlpha(0);
        // The ground fades in over the near hills' foot.
        for (int gy = 0; gy < ground.Height(); ++gy)
            for (int gx = 0; gx < width; ++gx)
                ground.SetAlpha(gx, gy, static_cast<BYTE>(std::min(255, gy * 255 / std::max(ground.Height() / 3, 1))));
        part.Draw(ground, 0, groundTop);
    }
    canvas.Paste(part, x, y);
}

// Sets only the faces of the five states; radius, feather and label size stay as CButtonTheme
// starts them.
CButtonTheme MenuButtonTheme()
{
    CButtonTheme theme;
    theme.cells[kCellNormal] = {0x2C3E64, 0x131C33, 0x8090C0, 0xF0F4FF, 0, 255};
    theme.cells[kCellHover] = {0xFFD46A, 0xE08A1E, 0xFFF4C0, 0x3A1E00, 0xFFFFFF, 255};
    theme.cells[kCellPressed] = {0x7A3A08, 0xC06A18, 0xFFC070, 0xFFF0D0, 0, 255};
    theme.cells[kCellSelected] = {0x38C8B0, 0x127868, 0xC0FFF0, 0x002820, 0, 255};
    theme.cells[kCellDisabled] = {0x5A5A5A, 0x3C3C3C, 0x7A7A7A, 0x9A9A9A, 0, 150};
    return theme;
}

// Stacks one picture per state in a single column, the cell's index times cellHeight being its top
// row, so the order of the cell constants fixes the layout.
CCanvas MakeButtonColumn(int width, int cellHeight, const std::string& labelUtf8, const CButtonTheme& theme)
{
    CCanvas column(width, cellHeight * kButtonCells, 0);
    column.EnableAlpha(0);
    for (int cell = 0; cell < kButtonCells; ++cell) {
        const CButtonFace& face = theme.cells[cell];
        CCanvas c(width, cellHeight, face.border);
        const double inset = 1.5;
        c.VerticalRamp(0, 0, width, cellHeight, {{0, face.top}, {1, face.bottom}});
        // A lighter band along the top: the glass look.
        c.FillRoundRect(inset + 2, inset + 1, width - 2 * inset - 4, cellHeight * 0.42, theme.radius - 2,
                        0xFFFFFF, cell == kCellDisabled ? 14 : 40);
        // A glow of 0 means none, so black cannot serve as a glow colour.
        if (face.glow != 0) c.Glow(width / 2.0, cellHeight / 2.0, width * 0.45, face.glow, 120);
        CTextSpec label;
        label.size = theme.labelSize;
        label.color = face.label;
        if (cell == kCellNormal || cell == kCellPressed) {
            label.shadowOffset = 1;
            label.shadowColor = 0x000000;
        }
        // The label sits one pixel lower in the pressed and selected cells, which makes the button
        // look pushed in.
        DrawTextCentered(c, labelUtf8, width / 2.0, cellHeight / 2.0 + (cell == kCellPressed || cell == kCellSelected ? 1 : 0),
                         label);
        if (cell == kCellSelected && width >= 100) c.FillEllipse(14, cellHeight / 2.0, 4, 4, face.label);
        // The border: a ring-shaped rounded rectangle drawn as an outer face minus an inner one.
        CCanvas border(width, cellHeight, face.border);
        border.EnableAlpha(0);
        border.AlphaRoundRect(0, 0, width, cellHeight, theme.radius, 1.0);
        CCanvas hole(width, cellHeight);
        hole.EnableAlpha(0);
        hole.AlphaRoundRect(2, 2, width - 4, cellHeight - 4, theme.radius - 2, 1.0);
        // Keeps the outer shape only where the inner one is absent: in the middle the hole is 255
        // and the result 0, on the rim the hole is 0 and the outer alpha stays. An outer 255 with
        // a hole of 51 gives 204, so the inner edge is soft too.
        for (int py = 0; py < cellHeight; ++py)
            for (int px = 0; px < width; ++px)
                border.SetAlpha(px, py, static_cast<BYTE>(border.Alpha(px, py) * (255 - hole.Alpha(px, py)) / 255));
        c.Draw(border, 0, 0);
        // The cell's alpha: the rounded shape with a soft edge, times the state's opacity.
        c.EnableAlpha(0);
        // AlphaRoundRect only raises values, so the plane has to start at 0 for the corners to
        // stay clear.
        c.AlphaRoundRect(0, 0, width, cellHeight, theme.radius, theme.feather, face.opacity);
        column.Paste(c, 0, cell * cellHeight);
    }
    return column;
}

// The grey of a pixel is its position along the given direction, scaled to 0 to 255. As rows run
// downwards, 0 degrees brightens from left to right and 90 from top to bottom.
CCanvas MakeRuleRamp(int width, int height, double degrees, double wave)
{
    CCanvas ramp(width, height);
    const double a = degrees * std::numbers::pi / 180;
    const double dx = std::cos(a), dy = std::sin(a);
    // The projections of the four corners bound the ramp, so 0 and 255 are reached at its ends.
    double lo = 0, hi = 0;
    // Starting both bounds at 0 is right because the corner (0, 0) always projects to 0. At 180
    // degrees they become -(width - 1) and 0, so the left column is 255 and the right one 0.
    for (const auto& corner : {std::pair{0, 0}, std::pair{width - 1, 0}, std::pair{0, height - 1},
                               std::pair{width - 1, height - 1}}) {
        const double p = corner.first * dx + corner.second * dy;
        lo = std::min(lo, p), hi = std::max(hi, p);
    }
    // Keeps a picture of a single pixel from dividing by zero.
    const double span = std::max(hi - lo, 1.0);
    const double across = std::hypot(width, height);
    // The wave bends the lines of equal grey: it shifts a pixel along the ramp depending on its
    // place across it, with three waves to a diagonal's length. A wave of 0.1 moves a grey by at
    // most about 25 steps; the clamp catches what leaves the range.
    ramp.Shade(0, 0, width, height, [&](int px, int py) {
        const double along = (px * dx + py * dy - lo) / span;
        const double side = (-px * dy + py * dx) / across;
        // The wave fades out at both ends of the ramp so that its first and last greys stay reachable.
        const double w = wave * std::sin(side * 2 * std::numbers::pi * 3) * std::sin(along * std::numbers::pi);
        const int v = static_cast<int>(std::lround(std::clamp(along + w, 0.0, 1.0) * 255));
        return Rgb(v, v, v);
    });
    return ramp;
}

// Distances run from the picture's middle to pixel centres, as parts of the way to a corner. In
// 640 by 480 the corner pixel lies 399.3 of 400 away and rounds to 255, while the middle rounds to
// 0; inverted swaps the two.
CCanvas MakeRadialRamp(int width, int height, bool inverted)
{
    CCanvas ramp(width, height);
    const double cx = width / 2.0, cy = height / 2.0, far = std::hypot(cx, cy);
    ramp.Shade(0, 0, width, height, [&](int px, int py) {
        double t = std::hypot(px + 0.5 - cx, py + 0.5 - cy) / far;
        if (inverted) t = 1 - t;
        const int v = static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * 255));
        return Rgb(v, v, v);
    });
    return ramp;
}

CCanvas MakeGlyphPicture(const std::string& utf8, int width, int height, const CTextSpec& spec)
{
    // The transparent surround carries the colour of the glyph's outermost edge, not black.
    CCanvas picture(width, height, spec.outline > 0 ? spec.outlineColor : spec.color);
    picture.EnableAlpha(0);
    const CCanvas glyph = RenderText(utf8, spec);
    const int gx = (width - glyph.Width()) / 2, gy = (height - glyph.Height()) / 2;
    // Paste brings the glyph's alpha along with its colours, which the empty plane needs to show
    // anything.
    picture.Paste(glyph, gx, gy);
    return picture;
}

// The border is made as for the buttons, an outer shape minus an inner one, but 3 pixels wide. The
// opacity applies to the whole panel, border included.
CCanvas MakePanel(int width, int height, DWORD top, DWORD bottom, DWORD border, double radius, int opacity)
{
    CCanvas panel(width, height, border);
    panel.VerticalRamp(0, 0, width, height, {{0, top}, {1, bottom}});
    CCanvas edge(width, height, border);
    edge.EnableAlpha(0);
    edge.AlphaRoundRect(0, 0, width, height, radius, 1.0);
    CCanvas inner(width, height);
    inner.EnableAlpha(0);
    inner.AlphaRoundRect(3, 3, width - 6, height - 6, radius - 3, 1.0);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            edge.SetAlpha(px, py, static_cast<BYTE>(edge.Alpha(px, py) * (255 - inner.Alpha(px, py)) / 255));
    panel.Draw(edge, 0, 0);
    // Added only after the painting; the final shape then clears the corners that the ramp had
    // filled.
    panel.EnableAlpha(0);
    panel.AlphaRoundRect(0, 0, width, height, radius, 3.0, opacity);
    return panel;
}

void DrawEmblem(CCanvas& canvas, double cx, double cy, double radius, DWORD star, DWORD ring)
{
    canvas.FillRing(cx, cy, radius, radius * 0.86, ring);
    std::vector<std::pair<double, double>> points;
    // Sixteen corners 22.5 degrees apart, by turns far and near, make a star of eight points; the
    // quarter turn taken off puts the first one at the top. For radius 100 the tips reach 78 and
    // the ring starts at 86, leaving a gap of 8.
    for (int i = 0; i < 16; ++i) {
        const double a = i * std::numbers::pi / 8 - std::numbers::pi / 2;
        const double r = (i % 2 == 0 ? 0.78 : 0.34) * radius;
        points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    canvas.FillPolygon(points, star);
    canvas.FillEllipse(cx, cy, radius * 0.14, radius * 0.14, ring);
}

}  // namespace content
