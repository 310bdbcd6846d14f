// The rectangles that changed since the last drawing, kept few: rectangles that overlap or touch
// are merged, a covered one is dropped, a fifth collapses the list to its bounds (or, without
// bounds, to the box around all of them). Optional bounds clip every rectangle; new bounds take
// effect at the next Clear. Embedded by value in every drawable, render list and screen image;
// it allocates nothing.
#pragma once

#include <cstdint>

#include "platform/types.h"

class IDirtyRectList {
public:
    virtual void Clear() = 0;
    virtual void AddRect(int left, int top, int right, int bottom) = 0;
    virtual void Add(RECT rect) = 0;
    virtual void AddRectSize(int x, int y, int width, int height) = 0;
    virtual int GetCount() const = 0;
    virtual RECT* GetRect(RECT* out, int index) const = 0;
    virtual void SetBounds(int left, int top, int right, int bottom) = 0;
    virtual RECT* GetBounds(RECT* out) const = 0;
    virtual bool HasBounds() const = 0;
    virtual ~IDirtyRectList() = default;
};

class CDirtyRectList : public IDirtyRectList {
public:
    static constexpr int kMaxRects = 4;

    CDirtyRectList() = default;

    void Clear() override;
    void AddRect(int left, int top, int right, int bottom) override;
    void Add(RECT rect) override { AddRect(rect.left, rect.top, rect.right, rect.bottom); }
    void AddRectSize(int x, int y, int width, int height) override { AddRect(x, y, x + width, y + height); }
    int GetCount() const override { return m_Count; }
    // Rectangle index in slot order; an index outside 0..GetCount()-1 gives (0, 0, 0, 0).
    RECT* GetRect(RECT* out, int index) const override;
    void SetBounds(int left, int top, int right, int bottom) override;
    RECT* GetBounds(RECT* out) const override;
    bool HasBounds() const override { return m_HasBounds; }

    // The list has collapsed to its bounds and ignores every rectangle until Clear.
    bool IsFull() const { return m_Full; }

private:
    struct Slot {
        int left = 0, top = 0, right = 0, bottom = 0;
        std::uint64_t area = 0;  // 64-bit: no int extent can overflow an area or their sum
        bool merged = false;
    };

    void _Collapse();
    void _Merge();
    void _Compact();
    void _CheckArea();
    void _SetToBounds();

    Slot m_Slots[kMaxRects + 1];
    int m_Count = 0;
    bool m_Full = false;
    bool m_HasBounds = false;
    RECT m_Bounds{};
    std::uint64_t m_BoundsArea = 0;
    bool m_BoundsPending = false;
    RECT m_PendingBounds{};
};
