// A picture being drawn by the content maker: 0x00RRGGBB pixels (rows top-down) and, when asked
// for, an alpha plane of one byte a pixel (255 opaque), the form the game's pictures and their
// ".alp" files take. Shapes are antialiased by their coverage of each pixel, so edges come out
// soft in the colours and, through the Alpha* operations, in the alpha plane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace content {

constexpr DWORD Rgb(int r, int g, int b)
{
    return static_cast<DWORD>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}
constexpr int Red(DWORD c) { return static_cast<int>(c >> 16 & 0xFF); }
constexpr int Green(DWORD c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int Blue(DWORD c) { return static_cast<int>(c & 0xFF); }

// a + (b - a) * t for t in 0 to 1 (clamped), per channel.
DWORD MixColor(DWORD a, DWORD b, double t);
// The colour times factor (0 black, 1 unchanged, above 1 lighter, clamped).
DWORD ScaleColor(DWORD c, double factor);

// A colour ramp: stops at positions 0 to 1 in rising order.
struct CColorStop {
    double at;
    DWORD color;
};
DWORD RampColor(const std::vector<CColorStop>& stops, double t);

class CCanvas {
public:
    CCanvas() = default;
    CCanvas(int width, int height, DWORD color = 0);

    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_Width && y < m_Height; }

    DWORD Pixel(int x, int y) const;  // 0 outside
    void SetPixel(int x, int y, DWORD color);
    // The colour over the pixel at coverage 0 to 255; the alpha plane is left alone.
    void Blend(int x, int y, DWORD color, int coverage);
    const std::vector<DWORD>& Pixels() const { return m_Pixels; }

    // ---- colour ----
    void Fill(DWORD color);
    void FillRect(int x, int y, int width, int height, DWORD color);
    // Rows from top to bottom of the rectangle through the ramp.
    void VerticalRamp(int x, int y, int width, int height, const std::vector<CColorStop>& stops);
    void HorizontalRamp(int x, int y, int width, int height, const std::vector<CColorStop>& stops);
    // Any shading: color(x, y) for every pixel of the rectangle.
    void Shade(int x, int y, int width, int height, const std::function<DWORD(int x, int y)>& color);
    // Antialiased shapes at an opacity of 0 to 255.
    void FillRoundRect(double x, double y, double width, double height, double radius, DWORD color,
                       int opacity = 255);
    void FillEllipse(double cx, double cy, double rx, double ry, DWORD color, int opacity = 255);
    void FillRing(double cx, double cy, double outer, double inner, DWORD color, int opacity = 255);
    // A line of the given width with round ends.
    void DrawLine(double x0, double y0, double x1, double y1, double width, DWORD color, int opacity = 255);
    // A convex or concave polygon (even-odd), antialiased vertically by 4 sub-rows.
    void FillPolygon(const std::vector<std::pair<double, double>>& points, DWORD color, int opacity = 255);
    // A light that falls off from the centre: opacity at the centre, 0 at the radius.
    void Glow(double cx, double cy, double radius, DWORD color, int opacity);
    // Land below a ridge line: every column x is filled from ridge(x) down to the bottom with the
    // ramp running from the ridge (0) to the bottom (1), the ridge's edge antialiased.
    void FillBelow(const std::function<double(double x)>& ridge, const std::vector<CColorStop>& stops);
    // Small soft points (stars, sparks) at places of a seeded generator inside the rectangle.
    void Scatter(std::uint32_t seed, int count, int x, int y, int width, int height, DWORD color, double maxRadius);
    // The other canvas over this one at (x, y): its alpha plane (opaque without one) times opacity.
    void Draw(const CCanvas& source, int x, int y, int opacity = 255);
    // The source's pixels and alpha copied in as they are (no blending).
    void Paste(const CCanvas& source, int x, int y);
    CCanvas Crop(int x, int y, int width, int height) const;

    // ---- alpha plane ----
    bool HasAlpha() const { return !m_Alpha.empty(); }
    void EnableAlpha(BYTE value);
    BYTE Alpha(int x, int y) const;  // 255 without a plane, 0 outside
    void SetAlpha(int x, int y, BYTE value);
    const std::vector<BYTE>& AlphaPlane() const { return m_Alpha; }
    // Raises the alpha plane to the coverage of a rounded rectangle whose edge fades over feather
    // pixels (a soft edge), keeping what is already higher.
    void AlphaRoundRect(double x, double y, double width, double height, double radius, double feather,
                        int opacity = 255);
    void AlphaEllipse(double cx, double cy, double rx, double ry, double feather, int opacity = 255);
    // Raises the alpha plane to the source's alpha at (x, y) (the shape of a text or a stamp).
    void AlphaStamp(const CCanvas& source, int x, int y);
    // Every alpha value times factor.
    void ScaleAlpha(double factor);
    // For pictures the game draws with a colour key: pixels of alpha below threshold become key,
    // the others keep their colour (moved off the key where they equal it), and the alpha plane
    // goes, so the edge is hard.
    void ToColorKey(DWORD key, int threshold = 128);
    void DropAlpha() { m_Alpha.clear(); }

    // ---- files (host paths) ----
    // A 24-bit bottom-up BMP of the game's format, and beside it the ".alp" plane when there is one.
    bool SaveBmp(const std::string& hostPath) const;
    // An 8-bit grey BMP (palette of 256 greys) of the blue channel: the form of rule images.
    bool SaveGreyBmp(const std::string& hostPath) const;

private:
    int m_Width = 0;
    int m_Height = 0;
    std::vector<DWORD> m_Pixels;
    std::vector<BYTE> m_Alpha;
};

// The ".alp" host path of a ".bmp" host path (the extension replaced).
std::string AlphaPathOf(const std::string& bmpHostPath);

// Coverage (0 to 1) of a pixel by a shape given as a signed distance d (negative inside) in pixels,
// with an edge of width soft (1 for a plain antialiased edge, more for a feathered one).
double CoverageOfDistance(double d, double soft = 1.0);
// Signed distance of (px, py) from a rounded rectangle.
double RoundRectDistance(double px, double py, double x, double y, double width, double height, double radius);

}  // namespace content
