// A small screen the way every scene composes one: a render list over a background colour box,
// drawn into a screen image that records what was drawn (its dirty list). Tests of drawables look
// at what a frame redraws and at the pixels, not at a drawable's own fields.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "ui/sprite.h"

namespace testing_support {

// 0x00RRGGBB, the order pixel reads answer in.
constexpr DWORD Rgb(int r, int g, int b) { return static_cast<DWORD>(r << 16 | g << 8 | b); }
// COLORREF order, as fills take it.
constexpr COLORREF Fill(DWORD rgb) { return SwapRedBlue(rgb); }

constexpr DWORD kBackground = Rgb(16, 32, 48);

inline bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

class CScreen {
public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 160;

    CScreen()
    {
        m_Image.Create(kWidth, kHeight, 0, false);
        m_Background.SetRect(0, 0, kWidth, kHeight);
        m_Background.SetColor(Fill(kBackground));
        m_List.Add(&m_Background, -100000);
        Draw();
    }

    CRenderList& List() { return m_List; }
    CDirtySurface& Image() { return m_Image; }
    void Add(IDrawable* drawable, int priority = 0) { m_List.Add(drawable, priority); }

    // The drawing of a frame: what the list redraws goes into the screen image, whose dirty list
    // then holds exactly what was drawn.
    std::vector<RECT> Draw()
    {
        m_Image.GetDirtyRectList()->Clear();
        m_List.DrawAll(&m_Image);
        return Drawn();
    }
    // A whole frame: the list's update, then its drawing.
    std::vector<RECT> Frame()
    {
        m_List.Update();
        return Draw();
    }
    std::vector<RECT> Drawn()
    {
        std::vector<RECT> out;
        CDirtyRectList* list = m_Image.GetDirtyRectList();
        for (int i = 0; i < list->GetCount(); ++i) {
            RECT r;
            out.push_back(*list->GetRect(&r, i));
        }
        return out;
    }
    DWORD Pixel(int x, int y) { return m_Image.GetPixel(x, y); }

private:
    CDirtySurface m_Image;
    CColorBox m_Background;
    CRenderList m_List;
};

inline bool Contains(const std::vector<RECT>& rects, int x, int y)
{
    for (const RECT& r : rects) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

// Every pixel of the area lies in one of the rectangles.
inline ::testing::AssertionResult Covers(const std::vector<RECT>& rects, const RECT& area)
{
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (!Contains(rects, x, y)) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") of " << Text(area) << " was not redrawn";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every rectangle lies inside the bounds.
inline ::testing::AssertionResult Within(const std::vector<RECT>& rects, const RECT& bounds)
{
    for (const RECT& r : rects) {
        if (r.left < bounds.left || r.top < bounds.top || r.right > bounds.right || r.bottom > bounds.bottom) {
            return ::testing::AssertionFailure() << Text(r) << " lies outside " << Text(bounds);
        }
    }
    return ::testing::AssertionSuccess();
}

// Redrawn: the old and the new area, and nothing beyond the box around both.
inline ::testing::AssertionResult RedrawsOldAndNew(const std::vector<RECT>& drawn, const RECT& before, const RECT& after)
{
    if (auto r = Covers(drawn, before); !r) return r << " (the old area)";
    if (auto r = Covers(drawn, after); !r) return r << " (the new area)";
    RECT box{std::min(before.left, after.left), std::min(before.top, after.top), std::max(before.right, after.right),
             std::max(before.bottom, after.bottom)};
    if (before.right <= before.left || before.bottom <= before.top) box = after;
    if (after.right <= after.left || after.bottom <= after.top) box = before;
    return Within(drawn, box);
}

// A grid image of one column and a row per colour, each cell width x height, in the desktop's depth.
inline bool MakeRows(CSurface& image, int width, int height, const std::vector<DWORD>& colours)
{
    if (!image.Create(width, height * static_cast<int>(colours.size()), 0, false)) return false;
    for (size_t i = 0; i < colours.size(); ++i) {
        image.Fill(Fill(colours[i]), 0, static_cast<int>(i) * height, width, static_cast<int>(i + 1) * height);
    }
    return true;
}

}  // namespace testing_support
