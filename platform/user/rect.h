// Rectangle operations. Rectangles are left, top, right, bottom with right and bottom exclusive;
// a rectangle is empty when right <= left or bottom <= top. Null pointers answer FALSE.
#pragma once

#include "platform/types.h"

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT destination, const RECT* source);
BOOL IsRectEmpty(const RECT* rect);  // TRUE also for null
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
// The overlap of a and b; when it is empty, destination becomes (0, 0, 0, 0) and the answer FALSE.
BOOL IntersectRect(LPRECT destination, const RECT* a, const RECT* b);
// The bounds of a and b, ignoring an empty one; FALSE (and an empty destination) when both are.
BOOL UnionRect(LPRECT destination, const RECT* a, const RECT* b);
