/*
 * Gathers the areas that changed since the last Clear into at most four rectangles that do not
 * touch each other. An added rectangle is clipped to the bounds, dropped when one slot already
 * covers it, and otherwise appended; merging, compacting and an area check then bring the list
 * back into shape. When the summed area reaches that of the bounds, or a fifth rectangle arrives
 * while bounds are set, the list becomes the bounds alone and ignores additions until Clear.
 */
#include "graphics/surface/dirty_rect_list.h"

#include <algorithm>
#include <cstdint>

namespace {

// Extents of int rectangles fit 32 bits unsigned, so the product fits 64 bits.
std::uint64_t AreaOf(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom)
{
    if (right <= left || bottom <= top) return 0;
    return static_cast<std::uint64_t>(right - left) * static_cast<std::uint64_t>(bottom - top);
}

// Overlapping rectangles, and those that only share an edge or a corner, touch.
template <typename A, typename B>
bool Touch(const A& a, const B& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void CDirtyRectList::Clear()
{
    m_Full = false;
    m_Count = 0;
    for (Slot& slot : m_Slots) slot = Slot{};
    // Bounds change only as the list is emptied, so rectangles clipped to old bounds are never
    // measured against a new area.
    if (m_BoundsPending) {
        m_Bounds = m_PendingBounds;
        m_BoundsArea = AreaOf(m_Bounds.left, m_Bounds.top, m_Bounds.right, m_Bounds.bottom);
        m_HasBounds = true;
        m_BoundsPending = false;
    }
}

// A second call before Clear replaces the first. Until Clear, GetBounds, HasBounds and the
// clipping go on with the bounds already in force.
void CDirtyRectList::SetBounds(int left, int top, int right, int bottom)
{
    m_PendingBounds = RECT{left, top, right, bottom};
    m_BoundsPending = true;
}

RECT* CDirtyRectList::GetBounds(RECT* out) const
{
    *out = m_Bounds;
    return out;
}

RECT* CDirtyRectList::GetRect(RECT* out, int index) const
{
    if (index < 0 || index >= m_Count) {
        *out = RECT{0, 0, 0, 0};
        return out;
    }
    const Slot& slot = m_Slots[index];
    *out = RECT{slot.left, slot.top, slot.right, slot.bottom};
    return out;
}

void CDirtyRectList::AddRect(int left, int top, int right, int bottom)
{
    if (m_Full) return;
    if (m_HasBounds) {
        // With bounds (0, 0, 640, 480), the rectangle (-10, 20, 50, 500) becomes (0, 20, 50, 480).
        // One wholly outside turns inside out, such as left 700 and right 640, and the emptiness
        // test below drops it.
        left = std::max<int>(left, m_Bounds.left);
        top = std::max<int>(top, m_Bounds.top);
        right = std::min<int>(right, m_Bounds.right);
        bottom = std::min<int>(bottom, m_Bounds.bottom);
    }
    if (right <= left || bottom <= top) return;

    const Slot added{left, top, right, bottom, AreaOf(left, top, right, bottom), false};
    if (m_Count == 0) {
        m_Slots[0] = added;
        m_Count = 1;
        _CheckArea();
        return;
    }
    for (int i = 0; i < m_Count; ++i) {
        const Slot& slot = m_Slots[i];
        if (slot.left <= left && slot.top <= top && slot.right >= right && slot.bottom >= bottom) return;
    }
    // The array has kMaxRects + 1 slots, so the fifth rectangle has room before the collapse.
    m_Slots[m_Count++] = added;
    // A fifth rectangle collapses the list before any merging, even one that would have merged.
    if (m_Count == kMaxRects + 1) _Collapse();
    // The order matters: merging only marks absorbed slots, compacting removes them, and the area
    // check must come last or absorbed slots would be counted twice.
    _Merge();
    _Compact();
    _CheckArea();
}

void CDirtyRectList::_SetToBounds()
{
    m_Full = true;
    m_Count = 1;
    m_Slots[0] = Slot{m_Bounds.left, m_Bounds.top, m_Bounds.right, m_Bounds.bottom, m_BoundsArea, false};
}

// Without bounds, (0, 0, 10, 10) and (90, 40, 100, 50) collapse to the box (0, 0, 100, 50), and
// the list still accepts rectangles.
void CDirtyRectList::_Collapse()
{
    if (m_HasBounds) {
        _SetToBounds();
        return;
    }
    if (m_Count == 0 || m_Full) return;
    // A copy, because Clear below wipes the slots.
    Slot box = m_Slots[0];
    for (int i = 1; i < m_Count; ++i) {
        box.left = std::min(box.left, m_Slots[i].left);
        box.top = std::min(box.top, m_Slots[i].top);
        box.right = std::max(box.right, m_Slots[i].right);
        box.bottom = std::max(box.bottom, m_Slots[i].bottom);
    }
    // Clear applies bounds pending at this moment; the box itself is not clipped to them.
    Clear();
    box.area = AreaOf(box.left, box.top, box.right, box.bottom);
    box.merged = false;
    m_Slots[0] = box;
    m_Count = 1;
}

// Slots are marked rather than removed, so the indices stay valid during the scan. Take spans
// 0-10, 30-40 and 10-30 in the same rows: the first unites with the third into 0-30, which now
// touches 30-40 and grows to 0-40. The rescan starts at 0 because a grown slot can also reach one
// before it.
void CDirtyRectList::_Merge()
{
    if (m_Full) return;
    for (int i = 0; i < m_Count; ++i) {
        if (m_Slots[i].merged) continue;
        for (int j = i + 1; j < m_Count; ++j) {
            if (m_Slots[j].merged || !Touch(m_Slots[i], m_Slots[j])) continue;
            Slot& into = m_Slots[i];
            auto unite = [&into](Slot& other) {
                into.left = std::min(into.left, other.left);
                into.top = std::min(into.top, other.top);
                into.right = std::max(into.right, other.right);
                into.bottom = std::max(into.bottom, other.bottom);
                into.area = AreaOf(into.left, into.top, into.right, into.bottom);
                other.merged = true;
            };
            unite(m_Slots[j]);
            // The grown slot may now touch others: absorb them, rescanning from the start each time.
            for (bool absorbed = true; absorbed;) {
                absorbed = false;
                for (int k = 0; k < m_Count; ++k) {
                    if (k == i || k == j || m_Slots[k].merged || !Touch(m_Slots[k], into)) continue;
                    unite(m_Slots[k]);
                    absorbed = true;
                    break;
                }
            }
        }
    }
}

// Kept never runs ahead of i, so survivors move down in place and keep their order.
void CDirtyRectList::_Compact()
{
    if (m_Full || m_Count == 0) return;
    bool anyMerged = false;
    for (int i = 0; i < m_Count; ++i) anyMerged = anyMerged || m_Slots[i].merged;
    if (!anyMerged) return;
    int kept = 0;
    for (int i = 0; i < m_Count; ++i) {
        if (!m_Slots[i].merged) m_Slots[kept++] = m_Slots[i];
    }
    m_Count = kept;
    for (Slot& slot : m_Slots) slot.merged = false;
}

void CDirtyRectList::_CheckArea()
{
    if (!m_HasBounds) return;
    std::uint64_t sum = 0;
    for (int i = 0; i < m_Count; ++i) {
        const std::uint64_t area = m_Slots[i].area;
        // Compared before adding, so the sum stops at the maximum instead of wrapping round to a
        // small number.
        sum = area > UINT64_MAX - sum ? UINT64_MAX : sum + area;
    }
    // With bounds of 100 by 100, a slot of the same size sums to 10000 and makes the list full,
    // while 100 by 99 gives 9900 and leaves it open.
    if (sum >= m_BoundsArea) _SetToBounds();
}
