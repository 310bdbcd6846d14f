/*
 * Two drawables for the sound screen: a minutes and seconds display built from digit pictures, and
 * a title caption that slides in, rests, scrolls out once and then stands still. Both collect
 * dirty rectangles when invalidated and clear them in Draw. The time display needs Load before its
 * area has a size. The caption is driven by SetCaption, then Start, then one Update a frame, which
 * walks through its states.
 */
#include "game/extras/sound_view/sound_view_parts.h"

#include <algorithm>
#include <cstdio>

namespace {

// Pictures 0 to 9 are the digits, so a digit's value is also its index; the separator follows
// them.
constexpr int kSeparatorImage = 10;
constexpr int kSlideFrom = 272, kSlideSteps = 20, kSlideStartX = 256;
// The counter is raised before it is compared with >, so the caption rests for 73 updates and then
// moves 8 pixels on every ninth update.
constexpr int kRestFrames = 72;
constexpr int kScrollFrames = 8, kScrollStep = 8;
constexpr int kScrollGap = 10;

}  // namespace

// ---- time ----

CPlayTimeDisplay::CPlayTimeDisplay() { m_DirtyRects.SetBounds(0, 0, 0, 0); }

void CPlayTimeDisplay::Load()
{
    for (size_t i = 0; i < m_Images.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "obj\\g_004_%03d.bmp", static_cast<int>(i));
        m_Images[i].Load(name, 0, false);
    }
    // The area is measured from digit picture 0, so the bounds can be set only after the pictures
    // are loaded.
    const RECT area = _Area();
    m_DirtyRects.SetBounds(area.left, area.top, area.right, area.bottom);
    m_DirtyRects.Clear();
    Invalidate();
}

void CPlayTimeDisplay::Release()
{
    for (CSurface& image : m_Images) image.Release();
}

RECT CPlayTimeDisplay::_Area()
{
    const SIZE digit = m_Images[0].GetSize();
    return RECT{kMinuteTensX, kDigitY, kSecondUnitsX + digit.cx, kDigitY + digit.cy};
}

std::array<int, 4> CPlayTimeDisplay::Digits(int seconds)
{
    // Past 99:59 the minutes would need a third digit, which has no place and no picture.
    seconds = std::clamp(seconds, 0, kMaxShownSeconds);
    // 754 seconds give m = 12 and s = 34, so the digits are 1, 2, 3, 4. A negative time has been
    // raised to 0 and shows four zeros.
    const int m = seconds / 60, s = seconds % 60;
    return {m / 10, m % 10, s / 10, s % 10};
}

void CPlayTimeDisplay::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (target != nullptr) {
        const RECT area{left, top, right, bottom};
        auto put = [&](int image, int x, int y) {
            CSurface& picture = m_Images[static_cast<size_t>(image)];
            if (!picture.IsCreated()) return;
            const SIZE size = picture.GetSize();
            target->BltRectClip(&picture, x, y, RECT{0, 0, size.cx, size.cy}, area, 256);
        };
        const std::array<int, 4> d = Digits(m_Seconds);
        put(kSeparatorImage, kSeparatorX, kSeparatorY);
        put(d[3], kSecondUnitsX, kDigitY);
        put(d[2], kSecondTensX, kDigitY);
        put(d[1], kMinuteUnitsX, kDigitY);
        put(d[0], kMinuteTensX, kDigitY);
    }
    // The rectangles are cleared even without a target, so a call with null simply discards the
    // pending redraw.
    m_DirtyRects.Clear();
}

void CPlayTimeDisplay::Invalidate() { m_DirtyRects.Add(_Area()); }
int CPlayTimeDisplay::GetDirtyRectCount() { return m_DirtyRects.GetCount(); }
RECT* CPlayTimeDisplay::GetDirtyRect(RECT* out, int index) { return m_DirtyRects.GetRect(out, index); }

// ---- caption ----

CNowPlayingCaption::CNowPlayingCaption()
{
    m_DirtyRects.SetBounds(kArea.left, kArea.top, kArea.right, kArea.bottom);
    m_DirtyRects.Clear();
}

void CNowPlayingCaption::SetCaption(const std::string& name)
{
    // Any running movement stops even when the name is unchanged, so Start has to be called again
    // to bring the caption back.
    if (m_State != kIdle) {
        m_State = kIdle;
        Invalidate();
    }
    if (name == m_Name) return;
    // Read into the spare surface, so that a picture that cannot be read leaves the shown one.
    CSurface& spare = m_Images[1 - m_Current];
    // On failure m_Name keeps the old name too, so a later call with the same new name tries the
    // file again.
    if (!spare.Load(name.c_str(), 0, false)) return;
    m_Images[m_Current].Release();
    m_Current = 1 - m_Current;
    m_Name = name;
}

void CNowPlayingCaption::Start()
{
    // Only an idle caption starts; a second call during the movement does not restart it.
    if (m_State == kIdle) m_State = kStarting;
}

void CNowPlayingCaption::End()
{
    m_State = kIdle;
    Invalidate();
}

void CNowPlayingCaption::Release()
{
    End();
    for (CSurface& image : m_Images) image.Release();
    // Without this, SetCaption with the same name would return early and leave the caption with no
    // picture.
    m_Name.clear();
}

void CNowPlayingCaption::Update()
{
    switch (m_State) {
    case kStarting:
        m_Slide.Set(kSlideFrom, kRestX, kSlideSteps);
        m_X = kSlideStartX;
        m_Y = kY;
        m_State = kSliding;
        // Falls through so that the first slide step is taken in the same update and the caption
        // is already moving when it is first drawn.
        [[fallthrough]];
    case kSliding:
        Invalidate();
        m_Slide.Next();
        m_X = m_Slide.GetValue();
        if (m_Slide.IsEnd()) {
            m_Counter = 0;
            m_State = kResting;
        }
        break;
    case kResting:
        if (++m_Counter > kRestFrames) {
            m_Counter = 0;
            m_State = kScrolling;
        }
        break;
    case kScrolling:
        if (++m_Counter > kScrollFrames) {
            m_Counter = 0;
            m_X -= kScrollStep;
            Invalidate();
            // The right edge plus the gap must have passed the area's left edge: a picture 100
            // wide is out once m_X is more than 110 left of it.
            if (m_X + _Image().GetSize().cx + kScrollGap < kArea.left) m_State = kScrolledOut;
        }
        break;
    case kScrolledOut:
        Invalidate();
        m_State = kReturning;
        break;
    case kReturning:
        Invalidate();
        m_X = kRestX;
        m_Y = kY;
        // Nothing in Update leaves this state, so the caption scrolls once and then stands until
        // SetCaption or End.
        m_State = kStanding;
        break;
    default: break;
    }
}

void CNowPlayingCaption::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    CSurface& image = _Image();
    // The comparison relies on the order of the states: those up to kStarting draw nothing.
    if (target != nullptr && m_State > kStarting && image.IsCreated()) {
        const SIZE size = image.GetSize();
        target->BltRectClip(&image, m_X, m_Y, RECT{0, 0, size.cx, size.cy}, RECT{left, top, right, bottom}, 256);
    }
    m_DirtyRects.Clear();
}

// The whole fixed area is marked, which covers both the old and the new place of a moving caption,
// so callers may invalidate before or after changing m_X.
void CNowPlayingCaption::Invalidate() { m_DirtyRects.Add(kArea); }
int CNowPlayingCaption::GetDirtyRectCount() { return m_DirtyRects.GetCount(); }
RECT* CNowPlayingCaption::GetDirtyRect(RECT* out, int index) { return m_DirtyRects.GetRect(out, index); }
