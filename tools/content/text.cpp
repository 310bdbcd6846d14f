/*
 * Turns a UTF-8 string into a picture with an alpha plane, with optional letter spacing, outline,
 * shadow and vertical gradient. The text goes to the code page, is rendered to a coverage mask,
 * and the mask is then read at shifted places to lay shadow, outline and letters over each other
 * in premultiplied floats. A last pass divides the alpha out again and rounds to bytes. The
 * drawing functions place that finished picture on a canvas.
 */
#include "tools/content/text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/kernel/codepage.h"
#include "ui/text_surface.h"

namespace content {

namespace {

// A coverage mask of 0 to 1 values.
struct CMask {
    int width = 0;
    int height = 0;
    std::vector<float> value;
    // Outside the mask the coverage is 0, so the blur and the outline can read past its edges.
    float At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : value[static_cast<size_t>(y) * width + x];
    }
};

// One run of code-page text rendered four by four supersampled; its coverage.
bool RenderRun(const std::string& text, const CTextSpec& spec, CMask& mask)
{
    CTextSurface surface;
    surface.GetFont()->SetSize(spec.size, 0);
    surface.GetFont()->SetWeight(spec.weight);
    if (!surface.Render(text, kTextStyleSuper4, 32, false)) return false;
    int width = 0, height = 0;
    surface.GetDimensions(&width, &height);
    mask.width = width;
    mask.height = height;
    mask.value.assign(static_cast<size_t>(width) * height, 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask.value[static_cast<size_t>(y) * width + x] = surface.GetAlpha(x, y) / 255.0f;
    return true;
}

// The characters of a code-page string (a lead byte takes the next byte with it).
std::vector<std::string> Characters(const std::string& text)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // A lead byte that ends the string has no partner and stays a character of one byte.
        const size_t n = platform::IsCodePageLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// A premultiplied layer stack: each Over puts a coloured coverage on top.
struct CLayers {
    int width, height;
    std::vector<float> r, g, b, a;
    CLayers(int w, int h)
        : width(w), height(h), r(static_cast<size_t>(w) * h), g(r.size()), b(r.size()), a(r.size())
    {
    }
    // The new colour hides what lies below by its coverage: 0.5 over an alpha of 0.7 gives 0.5 +
    // 0.7 * 0.5 = 0.85. Coverage must not pass 1, or the lower layers would count negatively.
    void Over(size_t i, DWORD color, float coverage)
    {
        if (coverage <= 0) return;
        r[i] = Red(color) / 255.0f * coverage + r[i] * (1 - coverage);
        g[i] = Green(color) / 255.0f * coverage + g[i] * (1 - coverage);
        b[i] = Blue(color) / 255.0f * coverage + b[i] * (1 - coverage);
        a[i] = coverage + a[i] * (1 - coverage);
    }
};

}  // namespace

void InitializeText()
{
    static bool built = false;
    if (!built) BuildBlendTables();
    built = true;
}

// Returns an empty canvas when the text is empty, cannot be converted or fails to render. Without
// spacing the string is rendered as one run; otherwise each character is rendered alone and the
// masks are set side by side, aligned at the top.
CCanvas RenderText(const std::string& utf8, const CTextSpec& spec)
{
    InitializeText();
    std::string text;
    if (utf8.empty() || !platform::Utf8ToCodePage(utf8, text)) return CCanvas();
    CMask glyphs;
    if (spec.spacing == 0) {
        if (!RenderRun(text, spec, glyphs)) return CCanvas();
    } else {
        std::vector<CMask> parts;
        for (const std::string& c : Characters(text)) {
            CMask part;
            if (!RenderRun(c, spec, part)) return CCanvas();
            glyphs.width += part.width + (parts.empty() ? 0 : spec.spacing);
            glyphs.height = std::max(glyphs.height, part.height);
            parts.push_back(std::move(part));
        }
        glyphs.value.assign(static_cast<size_t>(glyphs.width) * glyphs.height, 0.0f);
        int at = 0;
        for (const CMask& part : parts) {
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) glyphs.value[static_cast<size_t>(y) * glyphs.width + at + x] = part.At(x, y);
            at += part.width + spec.spacing;
        }
    }

    const int border = spec.outline;
    const int shadow = spec.shadowOffset;
    const int blur = shadow > 0 ? 2 : 0;
    // Outline and blur need room on both sides, the shadow's shift on the right and bottom only.
    // An outline of 2 and a shadow of 3 add 4 + 3 + 4 = 11 pixels, and the letters start at 4.
    const int width = glyphs.width + 2 * border + shadow + 2 * blur;
    const int height = glyphs.height + 2 * border + shadow + 2 * blur;
    const int ox = border + blur, oy = border + blur;  // the glyphs' place in the picture
    CLayers layers(width, height);
    // 0xFFFFFFFF stands for no gradient: both ends then take the same colour.
    const DWORD bottom = spec.colorBottom == 0xFFFFFFFF ? spec.color : spec.colorBottom;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const int gx = x - ox, gy = y - oy;
            // The layers go on from the bottom up: shadow, outline, letters. The shadow averages 5
            // x 5 mask values, so full coverage gives 0.7.
            if (shadow > 0) {
                float sum = 0;
                int n = 0;
                for (int dy = -blur; dy <= blur; ++dy)
                    for (int dx = -blur; dx <= blur; ++dx, ++n) sum += glyphs.At(gx - shadow + dx, gy - shadow + dy);
                layers.Over(i, spec.shadowColor, 0.7f * sum / static_cast<float>(n));
            }
            if (border > 0) {
                // The outline is the glyphs widened by a disc of the border's radius.
                float widest = 0;
                for (int dy = -border; dy <= border; ++dy)
                    for (int dx = -border; dx <= border; ++dx) {
                        // Softens the disc's rim. With a border of 2, an offset of (1, 0) counts
                        // fully, (2, 0) by 0.5, and (2, 2) lies outside.
                        const float reach = static_cast<float>(border) + 0.5f - std::hypot(float(dx), float(dy));
                        if (reach <= 0) continue;
                        widest = std::max(widest, glyphs.At(gx + dx, gy + dy) * std::min(reach, 1.0f));
                    }
                layers.Over(i, spec.outlineColor, widest);
            }
            // Rows above or below the letters give a t outside 0 to 1, but their coverage is 0 and
            // Over drops the colour.
            const double t = glyphs.height > 1 ? static_cast<double>(gy) / (glyphs.height - 1) : 0.0;
            layers.Over(i, MixColor(spec.color, bottom, t), glyphs.At(gx, gy));
        }

    CCanvas out(width, height);
    out.EnableAlpha(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            const float a = layers.a[i];
            // Uncovered pixels are skipped, which also keeps the division below from dividing by
            // 0. A red of 0.25 at an alpha of 0.5 comes back as 0.5, or 128.
            if (a <= 0) continue;
            auto ch = [a](float v) { return static_cast<int>(std::lround(std::clamp(v / a, 0.0f, 1.0f) * 255)); };
            out.SetPixel(x, y, Rgb(ch(layers.r[i]), ch(layers.g[i]), ch(layers.b[i])));
            out.SetAlpha(x, y, static_cast<BYTE>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255)));
        }
    return out;
}

void DrawText(CCanvas& canvas, const std::string& utf8, int x, int y, const CTextSpec& spec)
{
    canvas.Draw(RenderText(utf8, spec), x, y);
}

// Centres the whole picture, margins included, so a shadow of 4 puts the letters themselves 2
// pixels left of and above the point.
void DrawTextCentered(CCanvas& canvas, const std::string& utf8, double cx, double cy, const CTextSpec& spec)
{
    const CCanvas text = RenderText(utf8, spec);
    canvas.Draw(text, static_cast<int>(std::lround(cx - text.Width() / 2.0)),
                static_cast<int>(std::lround(cy - text.Height() / 2.0)));
}

}  // namespace content
