/*
 * Keeps drawables in a list of entries and redraws them through a small set of dirty rectangles.
 * Changes to an entry copy its drawable's rectangles into m_DirtyRects, and _CollectDirtyRects
 * gathers the rest once per frame. DrawAll sorts, collects, draws the entries for each rectangle
 * and lets _EndDraw reset the frame. m_WalkDepth counts the walks in progress: while it is above
 * 0, removals only set a flag, and _Purge erases the flagged entries once the outermost walk has
 * ended.
 */
#include "graphics/compose/render_list.h"

#include "platform/user/rect.h"

CRenderList::CRenderList() = default;

CRenderList::~CRenderList() = default;

// Flagged entries do not count as held, so a drawable removed during a walk can be added again in
// the same walk under a new entry.
CRenderList::Entry* CRenderList::_Find(IDrawable* drawable)
{
    if (drawable == nullptr) return nullptr;
    for (auto& entry : m_Entries) {
        if (!entry->removed && entry->drawable == drawable) return entry.get();
    }
    return nullptr;
}

void CRenderList::_InvalidateEntry(IDrawable* drawable)
{
    if (drawable == nullptr) return;
    // The drawable's own code runs below and may call back into the list; with the depth raised, a
    // Remove from there flags its entry instead of erasing it under a caller's iterator.
    ++m_WalkDepth;
    drawable->Invalidate();
    const int count = drawable->GetDirtyRectCount();
    for (int i = 0; i < count; ++i) {
        RECT r;
        drawable->GetDirtyRect(&r, i);
        AddDirtyRect(r.left, r.top, r.right, r.bottom);
    }
    --m_WalkDepth;
}

void CRenderList::_CollectDirtyRects()
{
    if (m_Collected) return;
    // Set before the loop, so that a drawable asking this list for its rectangles during the
    // collection does not start a second one. _EndDraw clears it for the next frame.
    m_Collected = true;
    // List iterators survive entries appended by a drawable asked for its rectangles.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Entry& entry = **it;
        if (entry.drawable == nullptr || entry.hidden || entry.removed || entry.addedWhileWalking) continue;
        const int count = entry.drawable->GetDirtyRectCount();
        for (int i = 0; i < count; ++i) {
            RECT r;
            entry.drawable->GetDirtyRect(&r, i);
            AddDirtyRect(r.left, r.top, r.right, r.bottom);
        }
    }
}

void CRenderList::_Purge()
{
    // A walk nested inside another walk of this list leaves the purge to the outer one.
    if (m_WalkDepth != 0) return;
    // Clearing addedWhileWalking is what lets a new entry be drawn from the next draw on. Erasing
    // destroys the Entry only, never the drawable.
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        (*it)->addedWhileWalking = false;
        if ((*it)->removed) {
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

void CRenderList::Sort()
{
    // A list sort is stable and relinks nodes without moving them, so Entry pointers stay valid.
    m_Entries.sort([](const std::unique_ptr<Entry>& a, const std::unique_ptr<Entry>& b) { return a->priority < b->priority; });
}

void CRenderList::Update()
{
    ++m_WalkDepth;
    // end() is read on every step: entries added by an Update are reached in this walk.
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Entry& entry = **it;
        // The flags are read as each entry is reached, so one paused or removed by an earlier
        // entry's Update is skipped in this same walk.
        if (entry.drawable != nullptr && !entry.paused && !entry.removed) entry.drawable->Update();
    }
    // The depth has to drop first, or _Purge would take this walk for a nested one and return.
    --m_WalkDepth;
    _Purge();
}

void CRenderList::_DrawEntries(CSurface* target, const RECT& rect)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Entry& entry = **it;
        if (!_IsDrawable(entry)) continue;
        // The empty rectangle paints nothing but has the hidden drawable drop its own dirty
        // rectangles, which would otherwise pile up.
        if (entry.hidden) {
            entry.drawable->Draw(target, 0, 0, 0, 0);
        } else {
            entry.drawable->Draw(target, rect.left, rect.top, rect.right, rect.bottom);
        }
    }
}

// Runs for a null target too, so the depth stays balanced and the frame's rectangles are dropped
// in either case.
void CRenderList::_EndDraw()
{
    --m_WalkDepth;
    _Purge();
    // An entry added during the draw was skipped by _DrawEntries and so still has its own dirty
    // rectangles, which the next collection picks up.
    m_DirtyRects.Clear();
    m_Collected = false;
}

void CRenderList::DrawAll(CSurface* target)
{
    ++m_WalkDepth;
    if (target != nullptr) {
        Sort();
        // Must come before drawing: each Draw empties the drawable's own rectangles, so after the
        // first pass there would be nothing left to collect.
        _CollectDirtyRects();
        const int count = m_DirtyRects.GetCount();
        if (count > 0) {
            for (int i = 0; i < count; ++i) {
                RECT rect;
                m_DirtyRects.GetRect(&rect, i);
                // Rectangle (0, 0, 50, 50) with clip (20, 20, 100, 100) becomes (20, 20, 50, 50).
                if (m_HasClip) IntersectRect(&rect, &rect, &m_Clip);
                _DrawEntries(target, rect);
            }
        } else {
            // Every entry still empties its own dirty rectangles.
            _DrawEntries(target, RECT{0, 0, 0, 0});
        }
    }
    _EndDraw();
}

// The rectangle comes from the caller, so nothing is collected here, yet _EndDraw still empties
// this list's own dirty rectangles. A parent list drawing several rectangles calls this once for
// each.
void CRenderList::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    ++m_WalkDepth;
    if (target != nullptr) {
        Sort();
        RECT rect{left, top, right, bottom};
        if (m_HasClip) IntersectRect(&rect, &rect, &m_Clip);
        _DrawEntries(target, rect);
    }
    _EndDraw();
}

void CRenderList::Invalidate()
{
    ++m_WalkDepth;
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (!(*it)->removed) _InvalidateEntry((*it)->drawable);
    }
    --m_WalkDepth;
    _Purge();
}

// Copies no rectangles into m_DirtyRects, unlike Invalidate; they stay with the drawables until a
// collection.
void CRenderList::InvalidateAll()
{
    ++m_WalkDepth;
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if ((*it)->drawable != nullptr && !(*it)->removed) (*it)->drawable->InvalidateAll();
    }
    --m_WalkDepth;
    _Purge();
}

int CRenderList::GetDirtyRectCount()
{
    // Collecting on demand lets a parent list see the changes of this list's entries before it
    // draws.
    _CollectDirtyRects();
    return m_DirtyRects.GetCount();
}

RECT* CRenderList::GetDirtyRect(RECT* out, int index)
{
    _CollectDirtyRects();
    return m_DirtyRects.GetRect(out, index);
}

void CRenderList::SetClip(int left, int top, int right, int bottom)
{
    // Marks the area shown under the old clip while that clip still holds; the second call marks
    // what the new one shows.
    Invalidate();
    m_Clip = RECT{left, top, right, bottom};
    m_HasClip = true;
    m_DirtyRects.SetBounds(left, top, right, bottom);
    Invalidate();
}

RECT* CRenderList::GetClip(RECT* out)
{
    *out = m_Clip;
    return out;
}

void CRenderList::Add(IDrawable* drawable, int priority)
{
    if (drawable == nullptr || Contains(drawable)) return;
    auto entry = std::make_unique<Entry>();
    entry->drawable = drawable;
    entry->priority = priority;
    // True when called from within a walk; _DrawEntries and _CollectDirtyRects then pass over the
    // entry until _Purge clears the flag.
    entry->addedWhileWalking = m_WalkDepth != 0;
    m_Entries.push_back(std::move(entry));
    _InvalidateEntry(drawable);
}

void CRenderList::AddOnTop(IDrawable* drawable)
{
    if (drawable == nullptr) return;
    if (m_Entries.empty()) {
        Add(drawable, -1000);
        return;
    }
    // Starts from a real entry rather than 0, so negative priorities work: after a first entry at
    // -1000 the next gets -990. Priorities 0, 30 and 10 give 40.
    int highest = m_Entries.front()->priority;
    for (const auto& entry : m_Entries) highest = entry->priority > highest ? entry->priority : highest;
    Add(drawable, highest + 10);
}

void CRenderList::Remove(IDrawable* drawable)
{
    Entry* entry = _Find(drawable);
    if (entry == nullptr) return;
    // Done while the entry is still held, so that the area it leaves is painted again with what
    // lies beneath.
    _InvalidateEntry(drawable);
    // Erasing now could destroy the entry the running walk stands on; the flag leaves that to
    // _Purge.
    if (m_WalkDepth != 0) {
        entry->removed = true;
        return;
    }
    m_Entries.remove_if([entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
}

void CRenderList::RemoveAll()
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if ((*it)->removed) continue;
        _InvalidateEntry((*it)->drawable);
        (*it)->removed = true;
    }
    // Inside a walk the flagged entries stay until its purge.
    if (m_WalkDepth == 0) m_Entries.clear();
}

void CRenderList::SetPriority(IDrawable* drawable, int priority)
{
    Entry* entry = _Find(drawable);
    if (entry == nullptr) return;
    // The list is not reordered here; the next DrawAll or Draw sorts it.
    entry->priority = priority;
    _InvalidateEntry(drawable);
}

int CRenderList::GetPriority(IDrawable* drawable)
{
    const Entry* entry = _Find(drawable);
    // 0 can also be a real priority, so Contains is needed to tell an absent drawable apart.
    return entry != nullptr ? entry->priority : 0;
}

bool CRenderList::Contains(IDrawable* drawable) { return _Find(drawable) != nullptr; }

void CRenderList::AddDirtyRect(int left, int top, int right, int bottom) { m_DirtyRects.AddRect(left, top, right, bottom); }

// Nothing is made dirty, since pausing does not change what is on the screen.
void CRenderList::SetPaused(IDrawable* drawable, bool paused)
{
    if (drawable == nullptr) return;
    for (auto& entry : m_Entries) {
        if (!entry->removed && entry->drawable == drawable && entry->paused != paused) entry->paused = paused;
    }
}

void CRenderList::SetPausedAll(bool paused)
{
    for (auto& entry : m_Entries) {
        if (!entry->removed) entry->paused = paused;
    }
}

void CRenderList::SetHidden(IDrawable* drawable, bool hidden)
{
    if (drawable == nullptr) return;
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Entry& entry = **it;
        if (entry.removed || entry.drawable != drawable || entry.hidden == hidden) continue;
        entry.hidden = hidden;
        // Needed when hiding as well: _CollectDirtyRects skips hidden entries, so the area to
        // repaint has to be added right here.
        _InvalidateEntry(drawable);
    }
}

void CRenderList::SetHiddenAll(bool hidden)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        Entry& entry = **it;
        // Entries already in the wanted state are left alone, which avoids needless repainting.
        if (entry.removed || entry.hidden == hidden) continue;
        entry.hidden = hidden;
        _InvalidateEntry(entry.drawable);
    }
}

bool CRenderList::IsPaused(IDrawable* drawable)
{
    const Entry* entry = _Find(drawable);
    return entry != nullptr && entry->paused;
}

bool CRenderList::IsHidden(IDrawable* drawable)
{
    const Entry* entry = _Find(drawable);
    return entry != nullptr && entry->hidden;
}
