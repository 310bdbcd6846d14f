/*
 * Turns phase times into a text overlay. A frame runs from the end of one Draw to the start of the
 * next, so the overlay's own cost stays out of it; the other phases add their times through Begin
 * and End pairs. A Draw that passes its opening checks builds new text, but the averages change
 * only when the counter wraps.
 */
#include "runtime/frame_statistics/frame_statistics.h"

#include <cstdio>

#include "ui/font.h"

namespace {

constexpr size_t kTextSize = 2048;

}  // namespace

// The first frame is counted from the construction.
CFrameStatistics::CFrameStatistics() { m_Watches[kFrame].Restart(); }
CFrameStatistics::~CFrameStatistics() = default;

DWORD CFrameStatistics::_End(int phase)
{
    const DWORD time = m_Watches[phase].GetTime();
    m_Sums[phase] += time;
    return time;
}

void CFrameStatistics::Draw(ISurface* target)
{
    if (!m_Enabled || target == nullptr || m_FrameRate == nullptr) return;
    m_Sums[kFrame] += m_Watches[kFrame].GetTime();
    // The counter starts at 0, so the first averages come with the sixteenth counted Draw.
    m_Counter = (m_Counter + 1) & 15;
    const DWORD fps = m_FrameRate->GetFPS();
    if (m_Counter == 0) {
        for (int i = 0; i < kPhaseCount; ++i) {
            // The shift divides by the 16 frames: a sum of 272 gives 17 ms, and 1000 / 17 then
            // gives 58 frames a second.
            m_Averages[i] = (m_Sums[i] >> 4) & 0xFFF;
            m_Sums[i] = 0;
        }
        m_ShownFps = m_Averages[kFrame] != 0 ? 1000 / m_Averages[kFrame] : 0;
        if (m_ShownFps > fps) m_ShownFps = fps;
    }
    char buffer[kTextSize];
    int used = std::snprintf(buffer, sizeof buffer,
                             "FPS : %2d / %2d\nMSG   : %5dmSec\nMOVE  : %5dmSec\nDRAW  : %5dmSec\nSLEEP : %5dmSec\n"
                             "FRAME : %5dmSec",
                             static_cast<int>(m_ShownFps), static_cast<int>(fps), static_cast<int>(m_Averages[kMsg]),
                             static_cast<int>(m_Averages[kMove]), static_cast<int>(m_Averages[kDraw]),
                             static_cast<int>(m_Averages[kSleep]), static_cast<int>(m_Averages[kFrame]));
    if (m_ShowDirtyRects && m_DirtyRects != nullptr) {
        // Missing rectangles print as zeros. snprintf answers the length it wanted, so the test on
        // used keeps the remaining size from wrapping below 0.
        for (int i = 0; i < 5 && used >= 0 && static_cast<size_t>(used) < sizeof buffer; ++i) {
            RECT r{0, 0, 0, 0};
            if (i < m_DirtyRects->GetCount()) m_DirtyRects->GetRect(&r, i);
            used += std::snprintf(buffer + used, sizeof buffer - static_cast<size_t>(used),
                                  "\nDIRTY_RECT : Left=%3d Top=%3d Right=%3d Botton=%3d", static_cast<int>(r.left),
                                  static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
        }
    }
    m_Text = buffer;

    CFont font;
    font.SetSize(10, 0);
    font.SetBackColor(0x000000);
    font.SetColor(0xFFFFFF);
    font.SetTransparent(false);
    const SIZE extent = font.GetTextExtent(m_Text);
    if (HDC dc = target->GetDC()) {
        font.DrawText(dc, 0, 0, m_Text);
        target->ReleaseDC();
    }
    if (m_DirtyRects != nullptr) m_DirtyRects->AddRectSize(0, 0, extent.cx, extent.cy);
    m_Watches[kFrame].Restart();
}
