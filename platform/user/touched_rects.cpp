// The touched rectangles of a framebuffer or a window DC, kept apart while they are few.
#include <algorithm>

#include "platform/user/framebuffer.h"

namespace platform {

namespace {

bool Meets(const RECT& a, const RECT& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

long long Area(const RECT& r) { return static_cast<long long>(r.right - r.left) * (r.bottom - r.top); }

}  // namespace

void TouchedRects::Add(const RECT& rect)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    RECT joined = rect;
    for (;;) {
        // Whatever the rectangle meets goes into it; the union may then meet others.
        for (int i = 0; i < m_Count;) {
            if (Meets(m_Rects[i], joined)) {
                joined = Union(m_Rects[i], joined);
                m_Rects[i] = m_Rects[--m_Count];
                i = 0;
            } else {
                ++i;
            }
        }
        if (m_Count < kMax) {
            m_Rects[m_Count++] = joined;
            return;
        }
        int best = 0;
        for (int i = 1; i < m_Count; ++i)
            if (Area(Union(m_Rects[i], joined)) < Area(Union(m_Rects[best], joined))) best = i;
        joined = Union(m_Rects[best], joined);
        m_Rects[best] = m_Rects[--m_Count];
    }
}

}  // namespace platform
