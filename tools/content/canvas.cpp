/*
 * Draws anti-aliased shapes, ramps and glows into a 24-bit pixel array and keeps an optional alpha
 * plane beside it. Most filled shapes work alike: a signed distance from the pixel's centre to the
 * outline becomes a coverage, is multiplied by the opacity and goes to the blend step, which also
 * clips. Colour drawing leaves alpha alone; separate calls build the plane, where overlapping
 * shapes keep the larger value. A finished canvas is saved as a BMP with its plane beside it, or
 * has the plane turned into a colour key first.
 */
#include "tools/content/canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "tools/image/bmp_builder.h"

namespace content {

namespace {

// Clamping comes before rounding, so lround gets a value within 0 to 255 however large the input
// is.
int Clamp255(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }

bool WriteFile(const std::string& path, const BYTE* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// A small deterministic generator, so that every build draws the same pictures.
struct CRandom {
    std::uint32_t state;
    std::uint32_t Next()
    {
        // The multiplication wraps at 32 bits by design. The low eight bits are dropped because in
        // such a generator they repeat after short periods.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // 24 random bits divided by 2^24 give a value from 0 up to, but not including, 1.
    double Unit() { return static_cast<double>(Next() & 0xFFFFFF) / static_cast<double>(0x1000000); }
};

}  // namespace

DWORD MixColor(DWORD a, DWORD b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [&](int x, int y) { return Clamp255(x + (y - x) * t); };
    return Rgb(ch(Red(a), Red(b)), ch(Green(a), Green(b)), ch(Blue(a), Blue(b)));
}

DWORD ScaleColor(DWORD c, double factor)
{
    return Rgb(Clamp255(Red(c) * factor), Clamp255(Green(c) * factor), Clamp255(Blue(c) * factor));
}

// Stops must be in ascending order of at. Before the first and after the last the end colours
// hold, and no stops give 0. With stops at 0 and 0.5, t = 0.125 mixes a quarter of the second
// colour into the first.
DWORD RampColor(const std::vector<CColorStop>& stops, double t)
{
    if (stops.empty()) return 0;
    if (t <= stops.front().at) return stops.front().color;
    for (size_t i = 1; i < stops.size(); ++i) {
        // Stop i is reached only when t lies beyond stop i - 1, so the span divided by is above
        // zero.
        if (t <= stops[i].at) {
            const double span = stops[i].at - stops[i - 1].at;
            return MixColor(stops[i - 1].color, stops[i].color, span > 0 ? (t - stops[i - 1].at) / span : 1.0);
        }
    }
    return stops.back().color;
}

// d is negative inside a shape and positive outside. With soft = 1, d = -0.5 gives 1, the outline
// itself 0.5 and d = 0.5 gives 0; a larger soft widens that band. A soft of zero or less counts as
// 1.
double CoverageOfDistance(double d, double soft)
{
    if (soft <= 0) soft = 1;
    return std::clamp(0.5 - d / soft, 0.0, 1.0);
}

// Signed distance to the outline, negative inside. Symmetry folds the point into one quadrant,
// where it is measured against the rectangle shrunk by the radius; subtracting the radius rounds
// the corners. For a 10 x 10 square at the origin with radius 2, the centre gives qx = qy = -3 and
// so -5, and the corner (10, 10) gives hypot(2, 2) - 2, about 0.83.
double RoundRectDistance(double px, double py, double x, double y, double width, double height, double radius)
{
    // A radius above half the shorter side would make the shrunk rectangle negative. Width and
    // height must not be negative, as std::clamp needs its bounds in order.
    radius = std::clamp(radius, 0.0, std::min(width, height) / 2);
    const double cx = x + width / 2, cy = y + height / 2;
    const double qx = std::abs(px - cx) - (width / 2 - radius);
    const double qy = std::abs(py - cy) - (height / 2 - radius);
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

CCanvas::CCanvas(int width, int height, DWORD color)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)),
      m_Pixels(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), color)
{
}

// Reading outside gives 0 instead of failing, which lets Crop reach past the edges.
DWORD CCanvas::Pixel(int x, int y) const
{
    return Contains(x, y) ? m_Pixels[static_cast<size_t>(y) * m_Width + x] : 0;
}

void CCanvas::SetPixel(int x, int y, DWORD color)
{
    // The top byte is cleared so that pixels can be compared with the masked key in ToColorKey.
    if (Contains(x, y)) m_Pixels[static_cast<size_t>(y) * m_Width + x] = color & 0xFFFFFF;
}

// Coverage runs from 0 to 255: nothing is drawn at 0 or less, and 255 or more replaces the pixel
// without mixing. The shape calls rely on the clipping here, so their boxes may reach off the
// canvas.
void CCanvas::Blend(int x, int y, DWORD color, int coverage)
{
    if (!Contains(x, y) || coverage <= 0) return;
    DWORD& p = m_Pixels[static_cast<size_t>(y) * m_Width + x];
    p = coverage >= 255 ? (color & 0xFFFFFF) : MixColor(p, color, coverage / 255.0);
}

void CCanvas::Fill(DWORD color) { std::fill(m_Pixels.begin(), m_Pixels.end(), color & 0xFFFFFF); }

void CCanvas::FillRect(int x, int y, int width, int height, DWORD color)
{
    Shade(x, y, width, height, [color](int, int) { return color; });
}

// The rectangle is clipped once, so the loop writes without a test for each pixel. The callback
// gets canvas coordinates, not ones relative to the rectangle.
void CCanvas::Shade(int x, int y, int width, int height, const std::function<DWORD(int, int)>& color)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, m_Width), y1 = std::min(y + height, m_Height);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) m_Pixels[static_cast<size_t>(py) * m_Width + px] = color(px, py) & 0xFFFFFF;
}

void CCanvas::VerticalRamp(int x, int y, int width, int height, const std::vector<CColorStop>& stops)
{
    // Dividing by height - 1 puts the last row exactly on the end of the ramp: 5 rows get 0, 0.25,
    // 0.5, 0.75 and 1. The minimum of 1 avoids a division by zero for a single row.
    const double span = std::max(height - 1, 1);
    Shade(x, y, width, height, [&](int, int py) { return RampColor(stops, (py - y) / span); });
}

void CCanvas::HorizontalRamp(int x, int y, int width, int height, const std::vector<CColorStop>& stops)
{
    const double span = std::max(width - 1, 1);
    Shade(x, y, width, height, [&](int px, int) { return RampColor(stops, (px - x) / span); });
}

void CCanvas::FillRoundRect(double x, double y, double width, double height, double radius, DWORD color, int opacity)
{
    // The box is one pixel larger on each side to leave room for the soft edge.
    const int x0 = static_cast<int>(std::floor(x)) - 1, y0 = static_cast<int>(std::floor(y)) - 1;
    const int x1 = static_cast<int>(std::ceil(x + width)) + 1, y1 = static_cast<int>(std::ceil(y + height)) + 1;
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const double d = RoundRectDistance(px + 0.5, py + 0.5, x, y, width, height, radius);
            Blend(px, py, color, Clamp255(CoverageOfDistance(d) * opacity));
        }
}

void CCanvas::FillEllipse(double cx, double cy, double rx, double ry, DWORD color, int opacity)
{
    if (rx <= 0 || ry <= 0) return;
    const int x0 = static_cast<int>(std::floor(cx - rx)) - 1, x1 = static_cast<int>(std::ceil(cx + rx)) + 1;
    const int y0 = static_cast<int>(std::floor(cy - ry)) - 1, y1 = static_cast<int>(std::ceil(cy + ry)) + 1;
    const double r = std::min(rx, ry);
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
            // Scales the normalised radius back to pixels by the shorter radius. This is exact for
            // a circle and an approximation for other ellipses: with rx = 20 and ry = 5, one pixel
            // past the long end gives 0.25.
            const double d = (std::sqrt(dx * dx + dy * dy) - 1) * r;
            Blend(px, py, color, Clamp255(CoverageOfDistance(d) * opacity));
        }
}

void CCanvas::FillRing(double cx, double cy, double outer, double inner, DWORD color, int opacity)
{
    const int x0 = static_cast<int>(std::floor(cx - outer)) - 1, x1 = static_cast<int>(std::ceil(cx + outer)) + 1;
    const int y0 = static_cast<int>(std::floor(cy - outer)) - 1, y1 = static_cast<int>(std::ceil(cy + outer)) + 1;
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const double r = std::hypot(px + 0.5 - cx, py + 0.5 - cy);
            // The larger of the distance to the outer circle and the distance into the hole. With
            // radii 10 and 6, r = 8 gives -2 and is filled, while r = 4 gives 2 and stays empty.
            const double d = std::max(r - outer, inner - r);
            Blend(px, py, color, Clamp255(CoverageOfDistance(d) * opacity));
        }
}

void CCanvas::DrawLine(double x0, double y0, double x1, double y1, double width, DWORD color, int opacity)
{
    const double half = width / 2;
    const int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - half)) - 1;
    const int bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + half)) + 1;
    const int by0 = static_cast<int>(std::floor(std::min(y0, y1) - half)) - 1;
    const int by1 = static_cast<int>(std::ceil(std::max(y0, y1) + half)) + 1;
    const double vx = x1 - x0, vy = y1 - y0, length2 = vx * vx + vy * vy;
    for (int py = by0; py <= by1; ++py)
        for (int px = bx0; px <= bx1; ++px) {
            const double qx = px + 0.5 - x0, qy = py + 0.5 - y0;
            // t is the place of the nearest point on the segment. Clamping it to the ends makes
            // them round, and a segment of no length becomes a dot of the given width.
            const double t = length2 > 0 ? std::clamp((qx * vx + qy * vy) / length2, 0.0, 1.0) : 0.0;
            const double d = std::hypot(qx - t * vx, qy - t * vy) - half;
            Blend(px, py, color, Clamp255(CoverageOfDistance(d) * opacity));
        }
}

// Fills by scan lines instead of distances: every pixel row is sampled at four heights, and each
// sample adds a quarter of its exact horizontal overlap. The last point joins the first, and fewer
// than three points draw nothing.
void CCanvas::FillPolygon(const std::vector<std::pair<double, double>>& points, DWORD color, int opacity)
{
    if (points.size() < 3) return;
    double minY = points[0].second, maxY = points[0].second;
    for (const auto& p : points) minY = std::min(minY, p.second), maxY = std::max(maxY, p.second);
    const int y0 = std::max(static_cast<int>(std::floor(minY)), 0);
    const int y1 = std::min(static_cast<int>(std::ceil(maxY)), m_Height);
    constexpr int kSub = 4;
    std::vector<double> cover(static_cast<size_t>(m_Width));
    std::vector<double> crossings;
    for (int py = y0; py < y1; ++py) {
        std::fill(cover.begin(), cover.end(), 0.0);
        for (int s = 0; s < kSub; ++s) {
            const double sy = py + (s + 0.5) / kSub;
            crossings.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                const auto& a = points[i];
                const auto& b = points[(i + 1) % points.size()];
                // Comparing both ends with <= counts a vertex shared by a rising pair of edges
                // once, and skips horizontal edges, whose height would be a zero divisor.
                if ((a.second <= sy) != (b.second <= sy))
                    crossings.push_back(a.first + (sy - a.second) / (b.second - a.second) * (b.first - a.first));
            }
            std::sort(crossings.begin(), crossings.end());
            // Sorted crossings are taken in pairs, from entering to leaving, so an area that the
            // outline encloses twice stays empty.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
                const double l = std::max(crossings[i], 0.0), r = std::min(crossings[i + 1], double(m_Width));
                for (int px = static_cast<int>(std::floor(l)); px < static_cast<int>(std::ceil(r)); ++px) {
                    // The share of the pixel's width inside the span: from 2.25 to 4, pixel 2 gets
                    // 0.75 and pixel 3 gets 1.
                    const double part = std::min(r, px + 1.0) - std::max(l, double(px));
                    if (px >= 0 && px < m_Width && part > 0) cover[static_cast<size_t>(px)] += part / kSub;
                }
            }
        }
        for (int px = 0; px < m_Width; ++px)
            if (cover[static_cast<size_t>(px)] > 0) Blend(px, py, color, Clamp255(std::min(cover[px], 1.0) * opacity));
    }
}

void CCanvas::Glow(double cx, double cy, double radius, DWORD color, int opacity)
{
    if (radius <= 0) return;
    const int x0 = static_cast<int>(std::floor(cx - radius)), x1 = static_cast<int>(std::ceil(cx + radius));
    const int y0 = static_cast<int>(std::floor(cy - radius)), y1 = static_cast<int>(std::ceil(cy + radius));
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            // t falls from 1 at the centre to 0 at the radius and is squared for a soft rim:
            // halfway out, an opacity of 200 gives 50.
            const double t = 1 - std::hypot(px + 0.5 - cx, py + 0.5 - cy) / radius;
            if (t > 0) Blend(px, py, color, Clamp255(t * t * opacity));
        }
}

// ridge maps a column's centre to the y of its top edge. The ramp is stretched for each column
// from that edge to the bottom of the canvas, so its colours follow the ridge.
void CCanvas::FillBelow(const std::function<double(double)>& ridge, const std::vector<CColorStop>& stops)
{
    for (int px = 0; px < m_Width; ++px) {
        const double top = ridge(px + 0.5);
        const double span = std::max(m_Height - top, 1.0);
        for (int py = std::max(static_cast<int>(std::floor(top)), 0); py < m_Height; ++py) {
            // The first pixel below the ridge is covered in part: a top of 10.25 gives row 10 a
            // coverage of 0.75.
            const double coverage = std::clamp(py + 1 - top, 0.0, 1.0);
            Blend(px, py, RampColor(stops, (py - top) / span), Clamp255(coverage * 255));
        }
    }
}

// The same seed gives the same dots. Each dot takes four random numbers in a fixed order, so
// adding, removing or moving a Unit call changes the picture.
void CCanvas::Scatter(std::uint32_t seed, int count, int x, int y, int width, int height, DWORD color,
                      double maxRadius)
{
    CRandom random{seed};
    for (int i = 0; i < count; ++i) {
        const double px = x + random.Unit() * width, py = y + random.Unit() * height;
        // Radii run from 0.4 towards maxRadius, and a smaller maxRadius still gives 0.4. Opacities
        // run from 110 to 254.
        const double r = 0.4 + random.Unit() * std::max(maxRadius - 0.4, 0.0);
        const int opacity = 110 + static_cast<int>(random.Unit() * 145);
        FillEllipse(px, py, r, r, color, opacity);
    }
}

// Blends by the source's own alpha times the opacity; a source without a plane counts as opaque.
// The alpha of this canvas is not changed.
void CCanvas::Draw(const CCanvas& source, int x, int y, int opacity)
{
    for (int sy = 0; sy < source.m_Height; ++sy)
        for (int sx = 0; sx < source.m_Width; ++sx) {
            const int a = source.Alpha(sx, sy) * std::clamp(opacity, 0, 255) / 255;
            Blend(x + sx, y + sy, source.Pixel(sx, sy), a);
        }
}

// Copies colours without blending, whatever the source's alpha. The alpha is copied too, but only
// into a canvas that already has a plane.
void CCanvas::Paste(const CCanvas& source, int x, int y)
{
    for (int sy = 0; sy < source.m_Height; ++sy)
        for (int sx = 0; sx < source.m_Width; ++sx) {
            SetPixel(x + sx, y + sy, source.Pixel(sx, sy));
            if (HasAlpha()) SetAlpha(x + sx, y + sy, source.Alpha(sx, sy));
        }
}

// The result has the requested size even where it reaches past the edges: those pixels are 0 and,
// with a plane, fully transparent.
CCanvas CCanvas::Crop(int x, int y, int width, int height) const
{
    CCanvas out(width, height);
    if (HasAlpha()) out.EnableAlpha(0);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            out.SetPixel(px, py, Pixel(x + px, y + py));
            if (HasAlpha()) out.SetAlpha(px, py, Alpha(x + px, y + py));
        }
    return out;
}

// The plane is either empty or as long as m_Pixels, which the direct indexing elsewhere depends
// on. Calling this again overwrites the existing plane.
void CCanvas::EnableAlpha(BYTE value) { m_Alpha.assign(m_Pixels.size(), value); }

BYTE CCanvas::Alpha(int x, int y) const
{
    if (!Contains(x, y)) return 0;
    return m_Alpha.empty() ? 255 : m_Alpha[static_cast<size_t>(y) * m_Width + x];
}

void CCanvas::SetAlpha(int x, int y, BYTE value)
{
    if (!Contains(x, y)) return;
    // A missing plane reads as opaque, so it is created with 255 to keep the other pixels as they
    // were.
    if (m_Alpha.empty()) EnableAlpha(255);
    m_Alpha[static_cast<size_t>(y) * m_Width + x] = value;
}

void CCanvas::AlphaRoundRect(double x, double y, double width, double height, double radius, double feather,
                             int opacity)
{
    // Unlike SetAlpha, a new plane starts transparent here, and the shapes add the visible parts.
    if (m_Alpha.empty()) EnableAlpha(0);
    for (int py = 0; py < m_Height; ++py)
        for (int px = 0; px < m_Width; ++px) {
            // The feather lies inside the shape, so the outline keeps its place and fades inwards.
            const double d = RoundRectDistance(px + 0.5, py + 0.5, x, y, width, height, radius) + feather / 2;
            // With a feather of 4, the outline has d = 2 and coverage 0, two pixels inwards gives
            // 0.5 and four pixels inwards gives 1.
            const int a = Clamp255(CoverageOfDistance(d, std::max(feather, 1.0)) * opacity);
            BYTE& p = m_Alpha[static_cast<size_t>(py) * m_Width + px];
            // Keeping the larger value joins overlapping shapes, and a feathered edge cannot cut
            // into one already there.
            p = static_cast<BYTE>(std::max<int>(p, a));
        }
}

void CCanvas::AlphaEllipse(double cx, double cy, double rx, double ry, double feather, int opacity)
{
    // The plane is created before the radii are tested, so an empty ellipse still turns a canvas
    // without a plane transparent.
    if (m_Alpha.empty()) EnableAlpha(0);
    if (rx <= 0 || ry <= 0) return;
    const double r = std::min(rx, ry);
    for (int py = 0; py < m_Height; ++py)
        for (int px = 0; px < m_Width; ++px) {
            const double dx = (px + 0.5 - cx) / rx, dy = (py + 0.5 - cy) / ry;
            const double d = (std::sqrt(dx * dx + dy * dy) - 1) * r + feather / 2;
            const int a = Clamp255(CoverageOfDistance(d, std::max(feather, 1.0)) * opacity);
            BYTE& p = m_Alpha[static_cast<size_t>(py) * m_Width + px];
            p = static_cast<BYTE>(std::max<int>(p, a));
        }
}

// Joins the source's alpha into the plane by the larger value and leaves the colours alone. A
// source without a plane stamps its whole rectangle as opaque.
void CCanvas::AlphaStamp(const CCanvas& source, int x, int y)
{
    if (m_Alpha.empty()) EnableAlpha(0);
    for (int sy = 0; sy < source.m_Height; ++sy)
        for (int sx = 0; sx < source.m_Width; ++sx)
            if (Contains(x + sx, y + sy)) {
                BYTE& p = m_Alpha[static_cast<size_t>(y + sy) * m_Width + x + sx];
                p = std::max(p, source.Alpha(sx, sy));
            }
}

void CCanvas::ScaleAlpha(double factor)
{
    // Starts from opaque when there is no plane, so a factor of 0.5 then gives 128 everywhere.
    if (m_Alpha.empty()) EnableAlpha(255);
    for (BYTE& a : m_Alpha) a = static_cast<BYTE>(Clamp255(a * factor));
}

// Replaces the plane with a key colour: pixels whose alpha is below the threshold become the key.
// The plane is then dropped, so a later SaveBmp writes the BMP alone.
void CCanvas::ToColorKey(DWORD key, int threshold)
{
    key &= 0xFFFFFF;
    for (size_t i = 0; i < m_Pixels.size(); ++i) {
        if (!m_Alpha.empty() && m_Alpha[i] < threshold) {
            m_Pixels[i] = key;
        } else if (m_Pixels[i] == key) {
            // A pixel that stays visible but happens to equal the key is moved by one bit,
            // 0xFF00FF to 0xFF01FF, or it would turn transparent.
            m_Pixels[i] = key ^ 0x000100;
        }
    }
    m_Alpha.clear();
}

bool CCanvas::SaveBmp(const std::string& hostPath) const
{
    if (m_Width <= 0 || m_Height <= 0) return false;
    CBmpSpec spec;
    spec.width = m_Width;
    spec.height = m_Height;
    spec.bitCount = 24;
    const std::vector<BYTE> bmp = BuildBmp(spec, [this](int x, int y) { return Pixel(x, y); });
    if (!WriteFile(hostPath, bmp.data(), bmp.size())) return false;
    if (m_Alpha.empty()) return true;
    // The plane is written raw, one byte a pixel from the top row down, as ReadBmp expects it.
    return WriteFile(AlphaPathOf(hostPath), m_Alpha.data(), m_Alpha.size());
}

bool CCanvas::SaveGreyBmp(const std::string& hostPath) const
{
    if (m_Width <= 0 || m_Height <= 0) return false;
    CBmpSpec spec;
    spec.width = m_Width;
    spec.height = m_Height;
    spec.bitCount = 8;
    std::vector<DWORD> palette(256);
    // Entry i is the grey of level i, so the index written for a pixel is also its brightness.
    for (DWORD i = 0; i < 256; ++i) palette[i] = i << 16 | i << 8 | i;
    // Only the low byte of each pixel is kept, so the canvas should already be grey: 0x808080
    // becomes index 0x80. The alpha plane is not saved.
    const std::vector<BYTE> bmp = BuildBmp(spec, [this](int x, int y) { return Pixel(x, y) & 0xFF; }, palette);
    return WriteFile(hostPath, bmp.data(), bmp.size());
}

// Saving and reading both get the name here, so they must keep sharing it. "a/pic.bmp" gives
// "a/pic.alp".
std::string AlphaPathOf(const std::string& bmpHostPath)
{
    const size_t slash = bmpHostPath.find_last_of('/');
    const size_t dot = bmpHostPath.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/pic" becomes "a.b/pic.alp".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return bmpHostPath + ".alp";
    return bmpHostPath.substr(0, dot) + ".alp";
}

}  // namespace content
