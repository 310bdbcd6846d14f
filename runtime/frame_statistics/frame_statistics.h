// A measuring aid: five stopwatches time the phases of a frame (the whole frame, messages, moving,
// drawing and sleeping), and an overlay in the top-left corner of a surface shows their averages
// over 16 frames with the frames a second reached and asked for, and optionally the dirty
// rectangles. The game does not use it.
#pragma once

#include <string>

#include "graphics/surface/dirty_rect_list.h"
#include "graphics/surface/surface.h"
#include "runtime/frame_rate.h"
#include "runtime/stopwatch.h"

class CFrameStatistics {
public:
    enum Phase { kFrame = 0, kMsg = 1, kMove = 2, kDraw = 3, kSleep = 4, kPhaseCount = 5 };

    CFrameStatistics();
    virtual ~CFrameStatistics();

    CFrameStatistics(const CFrameStatistics&) = delete;
    CFrameStatistics& operator=(const CFrameStatistics&) = delete;

    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    bool IsEnabled() const { return m_Enabled; }
    void SetShowDirtyRects(bool show) { m_ShowDirtyRects = show; }
    bool IsShowDirtyRects() const { return m_ShowDirtyRects; }
    // The governor whose frames a second are shown; nothing is drawn without one.
    void SetFrameRate(IFrameRate* frameRate) { m_FrameRate = frameRate; }
    // The list whose rectangles are shown, and to which the overlay's own area is added.
    void SetDirtyRectList(CDirtyRectList* list) { m_DirtyRects = list; }

    // Begin restarts the phase's stopwatch; End adds its time to the phase's sum and answers it.
    void BeginMsg() { _Begin(kMsg); }
    DWORD EndMsg() { return _End(kMsg); }
    void BeginMove() { _Begin(kMove); }
    DWORD EndMove() { return _End(kMove); }
    void BeginDraw() { _Begin(kDraw); }
    DWORD EndDraw() { return _End(kDraw); }
    void BeginSleep() { _Begin(kSleep); }
    DWORD EndSleep() { return _End(kSleep); }

    // Counts the frame and draws the overlay into the target's device context.
    void Draw(ISurface* target);

    // What the last Draw showed.
    const std::string& GetText() const { return m_Text; }

private:
    void _Begin(int phase) { m_Watches[phase].Restart(); }
    DWORD _End(int phase);

    bool m_Enabled = true;
    bool m_ShowDirtyRects = false;
    IFrameRate* m_FrameRate = nullptr;
    CDirtyRectList* m_DirtyRects = nullptr;
    CStopwatch m_Watches[kPhaseCount];
    DWORD m_Sums[kPhaseCount] = {};
    DWORD m_ShownFps = 0;
    DWORD m_Averages[kPhaseCount] = {};
    int m_Counter = 0;
    std::string m_Text;
};
