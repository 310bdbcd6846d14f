/*
 * Shows static by moving one oversized picture about behind the screen's edges. Show loads it into
 * a one-sprite render list, Update moves it, and the drawing and dirty-rectangle calls go to that
 * list.
 */
#include "game/stage/noise_layer.h"

#include "platform/winmm/winmm.h"
#include "runtime/random.h"

CNoiseLayer::CNoiseLayer(SIZE screen) : m_Screen(screen), m_Seed([] { return static_cast<DWORD>(timeGetTime()); }) {}

// The list holds a pointer to m_Sprite, which is destroyed before it, so it is emptied first.
CNoiseLayer::~CNoiseLayer() { m_List.RemoveAll(); }

void CNoiseLayer::_Load()
{
    m_Sprite.LoadImage(kPictureName, 0, false);
    m_Sprite.SetPosition(0, 0);
    m_Sprite.SetAlpha(m_Alpha);
    m_List.AddOnTop(&m_Sprite);
}

void CNoiseLayer::Show()
{
    Hide();
    _Load();
    m_Shown = true;
    m_Counter = 0;
}

void CNoiseLayer::Hide()
{
    m_Sprite.Release();
    m_Shown = false;
}

void CNoiseLayer::Update()
{
    // The counter runs 1, 2, 3 and the jump comes at 3.
    if (m_Shown && ++m_Counter > 2) {
        m_Counter = 0;
        CRandom random;
        random.SetSeed(m_Seed ? m_Seed() : 0);
        // y is drawn before x; swapping them changes the offsets a fixed seed gives. At 800 x 600,
        // x 300 and y 200 show the picture's part from (300, 200) to (1100, 800).
        const int y = static_cast<int>(random.Rand(static_cast<DWORD>(m_Screen.cy)));
        const int x = static_cast<int>(random.Rand(static_cast<DWORD>(m_Screen.cx)));
        m_Sprite.SetPosition(-x, -y);
        m_Sprite.SetAlpha(m_Alpha);
    }
    m_List.Update();
}

void CNoiseLayer::Draw(CSurface* target, int left, int top, int right, int bottom) { m_List.Draw(target, left, top, right, bottom); }

void CNoiseLayer::Invalidate() { m_List.Invalidate(); }

void CNoiseLayer::InvalidateAll()
{
    m_List.InvalidateAll();
    // _Load puts the picture back at (0, 0), where it stays until the next jump.
    if (m_Shown) _Load();
}

int CNoiseLayer::GetDirtyRectCount() { return m_List.GetDirtyRectCount(); }

RECT* CNoiseLayer::GetDirtyRect(RECT* out, int index) { return m_List.GetDirtyRect(out, index); }

void CNoiseLayer::SetClip(int left, int top, int right, int bottom) { m_List.SetClip(left, top, right, bottom); }

RECT* CNoiseLayer::GetClip(RECT* out) { return m_List.GetClip(out); }

bool CNoiseLayer::HasClip() { return m_List.HasClip(); }

bool CNoiseLayer::IsValid() { return m_List.IsValid(); }

void CNoiseLayer::SetPosition(int x, int y) { m_Position = POINT{x, y}; }

void CNoiseLayer::SetAlpha(int alpha)
{
    m_Alpha = alpha;
    if (m_Shown) m_Sprite.SetAlpha(alpha);
}
