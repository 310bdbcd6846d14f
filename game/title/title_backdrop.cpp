/*
 * Animates three side-by-side frames of one picture through eight phases and draws the current
 * frame, or the blend of two, at the top left of the target. Setup must succeed before anything is
 * animated or drawn; it darkens the picture in place, so drawing needs no extra layer. Update
 * moves the phase and marks the picture dirty, and Draw reads the phase and empties the dirty
 * list.
 */
#include "game/title/title_backdrop.h"

#include <algorithm>

namespace {

constexpr int kBlendSteps = 30;
constexpr int kBlendEnd = 1024;
constexpr int kUpdatesPerStep = 4;
constexpr int kCrossFadeMode = 1;

RECT Intersection(const RECT& a, const RECT& b)
{
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

// The frame each phase shows, or fades from; the odd phases fade to the next even phase's frame.
constexpr int kPhaseFrame[8] = {0, 0, 1, 1, 2, 2, 1, 1};

}  // namespace

CTitleBackdrop::CTitleBackdrop() = default;

CTitleBackdrop::~CTitleBackdrop() { Release(); }

int CTitleBackdrop::DarkeningOpacity(int level)
{
    // A layer of opacity 256 would wrap to 0 in the 8-bit alpha plane and leave level 0 undarkened.
    return std::min(255, 256 - level);
}

bool CTitleBackdrop::_Load(int level)
{
    if (level < 0) level = 0;
    if (level > 254) level = kFullLevel;
    if (!m_Picture.Load(kPictureName, 0, false)) return false;
    // The fresh load above matters: a black layer over an already darkened picture would darken it
    // twice. Level 128 gets a layer of opacity 128; levels 255 and 256 get none.
    if (level != kFullLevel) {
        const SIZE size = m_Picture.GetSize();
        CSurface dark;
        if (dark.Create(size.cx, size.cy, m_Picture.GetBpp(), false)) {
            dark.FillAll(0);
            dark.SetAlphaEnabled(true);
            dark.FillAlpha(DarkeningOpacity(level));
            m_Picture.Blt(&dark, 0, 0, 256);
        }
    }
    m_Level = level;
    return true;
}

bool CTitleBackdrop::Setup(int level)
{
    // Release also drops the clip and restarts the animation, but it keeps m_Paused, so a screen
    // must call Resume as well.
    Release();
    if (!_Load(level)) return false;
    const SIZE size = m_Picture.GetSize();
    m_DirtyRects.SetBounds(0, 0, size.cx, size.cy);
    m_DirtyRects.Clear();
    Invalidate();
    return true;
}

void CTitleBackdrop::Release()
{
    // Invalidate needs the picture for its size, so it comes before the picture is released.
    if (m_Picture.IsCreated()) Invalidate();
    m_Picture.Release();
    m_Level = 0;
    m_HasClip = false;
    m_Clip = RECT{0, 0, 0, 0};
    m_Phase = 0;
    m_FrameCounter = 0;
    m_Blend.Set(0, kBlendEnd, kBlendSteps);
}

int CTitleBackdrop::_FrameWidth() { return m_Picture.GetSize().cx / 3; }

// Multiplying before dividing keeps the rounding small: in a picture 1001 wide, frame 2 starts at
// 667, where twice the frame width gives only 666.
int CTitleBackdrop::_FrameLeft(int frame) { return m_Picture.GetSize().cx * frame / 3; }

void CTitleBackdrop::Update()
{
    if (m_Paused || !IsValid()) return;
    const int before = m_FrameCounter;
    m_FrameCounter = (m_FrameCounter + 1) % kUpdatesPerStep;
    // The counter runs 0, 1, 2, 3, so every fourth call gets past here. An even phase then turns
    // odd and takes its first blend step in the same call; when a fade ends, phase 7 wraps to 0.
    if (before != kUpdatesPerStep - 1) return;
    if (m_Phase % 2 == 0) {
        m_Blend.Set(0, kBlendEnd, kBlendSteps);
        m_Phase += 1;
    }
    m_Blend.Next();
    if (m_Blend.IsEnd()) m_Phase = (m_Phase + 1) % 8;
    Invalidate();
}

void CTitleBackdrop::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    if (target != nullptr && target->IsCreated() && IsValid()) {
        RECT area{left, top, right, bottom};
        if (m_HasClip) area = Intersection(area, m_Clip);
        const int width = _FrameWidth();
        const int height = m_Picture.GetSize().cy;
        const int from = _FrameLeft(kPhaseFrame[m_Phase]);
        if (m_Phase % 2 == 0) {
            target->BltRectClip(&m_Picture, 0, 0, RECT{from, 0, from + width, height}, area, 256);
        } else {
            // Both frames come from the same picture; phase 3, for instance, fades from frame 1 to
            // frame 2.
            const int to = _FrameLeft(kPhaseFrame[(m_Phase + 1) % 8]);
            target->TransitionBlt(kCrossFadeMode, &m_Picture, &m_Picture, 0, 0, from, 0, to, 0, width, height, area,
                                  m_Blend.GetValue());
        }
    }
    m_DirtyRects.Clear();
}

void CTitleBackdrop::Invalidate()
{
    if (!IsValid()) return;
    const SIZE size = m_Picture.GetSize();
    const RECT whole{0, 0, size.cx, size.cy};
    m_DirtyRects.Add(m_HasClip ? Intersection(whole, m_Clip) : whole);
}

void CTitleBackdrop::InvalidateAll()
{
    // The darkening was drawn into the picture, which a display change reloads undarkened.
    if (IsValid() && m_Level < kFullLevel) _Load(m_Level);
    Invalidate();
}

int CTitleBackdrop::GetDirtyRectCount() { return m_DirtyRects.GetCount(); }

RECT* CTitleBackdrop::GetDirtyRect(RECT* out, int index) { return m_DirtyRects.GetRect(out, index); }

void CTitleBackdrop::SetClip(int left, int top, int right, int bottom)
{
    m_HasClip = true;
    m_Clip = RECT{left, top, right, bottom};
    m_DirtyRects.SetBounds(left, top, right, bottom);
}

RECT* CTitleBackdrop::GetClip(RECT* out)
{
    *out = m_HasClip ? m_Clip : RECT{0, 0, 0, 0};
    return out;
}

bool CTitleBackdrop::IsValid() { return m_Picture.IsCreated(); }
