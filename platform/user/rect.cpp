/*
 * Calculates with rectangles held by the caller, keeping no state, so the functions need no order
 * of calls. Each one checks its pointers before it reads or writes. Moving and growing go through
 * wrapping add and subtract, while intersection and union share one test for emptiness and write
 * (0, 0, 0, 0) when nothing is left. Rectangles with swapped edges are not put in order; they
 * simply count as empty.
 */
#include "platform/user/rect.h"

#include <algorithm>

namespace {
// Coordinates wrap like the 32-bit arithmetic they come from, without overflow in C++ terms.
LONG Add(LONG a, int b) { return static_cast<LONG>(static_cast<DWORD>(a) + static_cast<DWORD>(b)); }
// Unsigned subtraction wraps by definition: taking 1 from -2147483648 gives 2147483647.
LONG Sub(LONG a, int b) { return static_cast<LONG>(static_cast<DWORD>(a) - static_cast<DWORD>(b)); }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
}  // namespace

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT destination, const RECT* source)
{
    if (destination == nullptr || source == nullptr) return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect) { return (rect == nullptr || Empty(*rect)) ? TRUE : FALSE; }

BOOL EqualRect(const RECT* a, const RECT* b)
{
    if (a == nullptr || b == nullptr) return FALSE;
    return (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom) ? TRUE : FALSE;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    if (rect == nullptr) return FALSE;
    // (0, 0, 10, 10) contains (9, 9) but not (10, 10), so rectangles that touch share no point.
    return (point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom) ? TRUE : FALSE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr) return FALSE;
    rect->left = Add(rect->left, dx);
    rect->right = Add(rect->right, dx);
    rect->top = Add(rect->top, dy);
    rect->bottom = Add(rect->bottom, dy);
    return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy)
{
    if (rect == nullptr) return FALSE;
    // Negative amounts shrink. (0, 0, 10, 10) with dx = -6 gets left 6 and right 4, which counts
    // as empty from then on.
    rect->left = Sub(rect->left, dx);
    rect->right = Add(rect->right, dx);
    rect->top = Sub(rect->top, dy);
    rect->bottom = Add(rect->bottom, dy);
    return TRUE;
}

BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
    // Worked out in full before anything is written, so destination may be a or b.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (Empty(*a) || Empty(*b) || Empty(r)) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *destination = r;
    return TRUE;
}

BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (destination == nullptr || a == nullptr || b == nullptr) return FALSE;
    const bool emptyA = Empty(*a);
    const bool emptyB = Empty(*b);
    if (emptyA && emptyB) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    // An empty rectangle must not stretch the bounds: (0, 0, 0, 0) with (5, 5, 10, 10) gives (5,
    // 5, 10, 10), not (0, 0, 10, 10).
    if (emptyA) {
        *destination = *b;
    } else if (emptyB) {
        *destination = *a;
    } else {
        *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                            std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}
