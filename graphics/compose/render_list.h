// A drawable holding other drawables by priority, drawn lowest priority first, once for each of
// the frame's dirty rectangles (at most four), so that only the changed parts of the screen are
// drawn again. Render lists nest; a list never owns its drawables.
//
// Entries may be added, removed, hidden or re-prioritised while the list walks them (from an
// entry's Update or Draw): such changes only flag the entries, and the end of the walk carries them
// out. An entry added during a walk is updated in that walk but drawn only in the next frame.
#pragma once

#include <list>
#include <memory>

#include "graphics/compose/drawable.h"
#include "graphics/surface/dirty_rect_list.h"

class CRenderList : public IDrawable {
public:
    CRenderList();
    ~CRenderList() override;

    CRenderList(const CRenderList&) = delete;
    CRenderList& operator=(const CRenderList&) = delete;

    // ---- IDrawable ----
    // Updates every entry that is neither paused nor removed, hidden ones included.
    void Update() override;
    // Draws the entries into this one rectangle (the list as an entry of a parent list).
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    // Invalidates, sets the clip (also the bounds of the dirty list from its next clear) and
    // invalidates again. A clip cannot be removed once set.
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return m_HasClip; }
    bool IsValid() override { return true; }

    // ---- entries ----
    // A higher priority is drawn over a lower one; equal priorities in the order of adding. Null
    // or an already held drawable changes nothing.
    virtual void Add(IDrawable* drawable, int priority);
    // Priority 10 above the highest (removed entries counted), or -1000 in an empty list.
    virtual void AddOnTop(IDrawable* drawable);
    // Takes the drawable out; its area becomes dirty.
    virtual void Remove(IDrawable* drawable);
    virtual void RemoveAll();
    virtual void SetPriority(IDrawable* drawable, int priority);
    virtual int GetPriority(IDrawable* drawable);
    virtual bool Contains(IDrawable* drawable);
    // The frame's drawing: every entry once per dirty rectangle; then the dirty list is emptied.
    virtual void DrawAll(CSurface* target);
    virtual void AddDirtyRect(int left, int top, int right, int bottom);
    // A paused entry is not updated (still drawn); a hidden one is updated but not drawn.
    virtual void SetPaused(IDrawable* drawable, bool paused);
    virtual void SetHidden(IDrawable* drawable, bool hidden);
    virtual void SetPausedAll(bool paused);
    virtual void SetHiddenAll(bool hidden);
    virtual bool IsPaused(IDrawable* drawable);
    virtual bool IsHidden(IDrawable* drawable);

    // Sorts the entries by priority, keeping the order of equal ones.
    void Sort();

    struct Entry {
        IDrawable* drawable = nullptr;
        bool paused = false;
        bool hidden = false;
        int priority = 0;
        bool addedWhileWalking = false;
        bool removed = false;
    };

private:
    using Entries = std::list<std::unique_ptr<Entry>>;

    Entry* _Find(IDrawable* drawable);
    void _InvalidateEntry(IDrawable* drawable);
    void _CollectDirtyRects();
    void _Purge();
    void _DrawEntries(CSurface* target, const RECT& rect);
    void _EndDraw();
    static bool _IsDrawable(const Entry& entry) { return entry.drawable != nullptr && !entry.removed && !entry.addedWhileWalking; }

    Entries m_Entries;
    CDirtyRectList m_DirtyRects;
    bool m_Collected = false;
    int m_WalkDepth = 0;
    bool m_HasClip = false;
    RECT m_Clip{0, 0, 0, 0};
};
