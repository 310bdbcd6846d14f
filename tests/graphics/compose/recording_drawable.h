// A drawable for the render-list tests: a rectangle of its own that it reports as dirty when
// invalidated, and a log of every call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "graphics/compose/drawable.h"
#include "graphics/surface/dirty_rect_list.h"

// Records what a render list does to its drawables. Several drawables can share one CallLog, which
// then shows the order of Update and Draw calls across them; the drawables only point to it, so it
// must outlive them, and null turns logging off. Hooks let a test act in the middle of an Update
// or Draw.
struct CallLog {
    std::vector<std::string> calls;
};

class CRecordingDrawable : public IDrawable {
public:
    CRecordingDrawable(std::string name, RECT area, CallLog* log = nullptr) : m_Name(std::move(name)), m_Area(area), m_Log(log) {}

    void Update() override
    {
        ++m_Updates;
        if (m_Log) m_Log->calls.push_back(m_Name + ".Update");
        if (m_OnUpdate) m_OnUpdate();
    }
    void Draw(CSurface*, int l, int t, int r, int b) override
    {
        m_Draws.push_back(RECT{l, t, r, b});
        if (m_Log) m_Log->calls.push_back(m_Name + ".Draw(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b) + ")");
        // Cleared before the hook runs, so an area that m_OnDraw invalidates stays dirty for the
        // next pass.
        m_Dirty.Clear();
        if (m_OnDraw) m_OnDraw();
    }
    void Invalidate() override { m_Dirty.Add(m_Area); }
    void InvalidateAll() override
    {
        ++m_InvalidateAlls;
        Invalidate();
    }
    int GetDirtyRectCount() override { return m_Dirty.GetCount(); }
    RECT* GetDirtyRect(RECT* out, int i) override { return m_Dirty.GetRect(out, i); }
    bool IsValid() override { return true; }

    void Move(RECT area)
    {
        // The old area must be reported too, or the picture left behind there would not be
        // repainted.
        m_Dirty.Add(m_Area);
        m_Area = area;
        m_Dirty.Add(m_Area);
    }

    std::string m_Name;
    RECT m_Area;
    CallLog* m_Log;
    CDirtyRectList m_Dirty;
    int m_Updates = 0, m_InvalidateAlls = 0;
    std::vector<RECT> m_Draws;
    std::function<void()> m_OnUpdate, m_OnDraw;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
