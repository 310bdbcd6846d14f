// Everything shown on the screen is a drawable: sprites, colour boxes, buttons, panels, the
// transition drawable and render lists themselves. Rectangles are left, top, right, bottom (right
// and bottom exclusive) as four ints by value.
#pragma once

#include "platform/types.h"

class CSurface;

class IDrawable {
public:
    // Advances the drawable by one frame.
    virtual void Update() = 0;
    // Draws the part inside the rectangle onto the target, then empties the drawable's own dirty
    // rectangles; (0, 0, 0, 0) draws nothing but still empties them.
    virtual void Draw(CSurface* target, int left, int top, int right, int bottom) = 0;
    // Makes the drawable's whole current area dirty.
    virtual void Invalidate() = 0;
    // Makes everything it holds dirty (a container passes it on to its children).
    virtual void InvalidateAll() = 0;
    virtual int GetDirtyRectCount() = 0;
    virtual RECT* GetDirtyRect(RECT* out, int index) = 0;
    // Drawables without clipping keep these: no clip, (0, 0, 0, 0).
    virtual void SetClip(int, int, int, int) {}
    virtual RECT* GetClip(RECT* out)
    {
        *out = RECT{0, 0, 0, 0};
        return out;
    }
    virtual bool HasClip() { return false; }
    // The drawable can be drawn.
    virtual bool IsValid() = 0;
    virtual ~IDrawable() = default;
};
