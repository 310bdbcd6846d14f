/*
 * Drives a flat-coloured sprite through a pulse. Each Update advances the phase, derives a new
 * colour from the base colour and marks the sprite dirty while that colour differs from the one in
 * the image; the image itself is refilled later, in Draw. Position, clip, alpha and dirty
 * rectangles belong to the inner sprite and are reached by plain forwarding. Create or Load has to
 * succeed first, as they supply the image and the base colour.
 */
#include "ui/pulse_sprite.h"

#include "runtime/sin_table.h"

namespace {

DWORD Channel(DWORD colour, int shift, int d)
{
    // Without the clamp a channel would spill into its neighbour's bits: 240 + 38 gives 278, held
    // at 255, and 20 - 38 gives -18, held at 0.
    int c = static_cast<int>((colour >> shift) & 0xFF) + d;
    c = c < 0 ? 0 : c > 255 ? 255 : c;
    return static_cast<DWORD>(c) << shift;
}

}  // namespace

CPulseSprite::~CPulseSprite() { CPulseSprite::Release(); }

void CPulseSprite::Update()
{
    // The mask wraps the phase at 512, so a step of 4 comes round after 128 updates.
    m_Phase = (m_Phase + m_PhaseStep) & 511;
    const int d = (FixedSin(m_Phase) * m_Amplitude) >> 16;
    m_Color = (m_BaseColor & 0xFF000000u) | Channel(m_BaseColor, 16, d) | Channel(m_BaseColor, 8, d) |
              Channel(m_BaseColor, 0, d);
    const int alpha = m_Sprite.GetAlpha();
    // An unseen highlight that stays unseen adds nothing to redraw.
    if (m_Color != m_FilledColor && !(m_LastAlpha == 0 && alpha == 0)) m_Sprite.Invalidate();
    m_LastAlpha = alpha;
    m_Sprite.Update();
}

// Fills take COLORREF order: red and blue change places.
void CPulseSprite::_Fill(DWORD colour)
{
    if (ISurface* image = m_Sprite.GetImage()) image->FillAll(SwapRedBlue(colour));
    m_FilledColor = colour;
}

void CPulseSprite::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    // Filling here rather than in Update means that several updates between two draws cost one
    // fill.
    if (m_Sprite.IsValid() && m_Color != m_FilledColor) _Fill(m_Color);
    m_Sprite.Draw(target, left, top, right, bottom);
}

void CPulseSprite::Invalidate() { m_Sprite.Invalidate(); }
void CPulseSprite::InvalidateAll() { m_Sprite.InvalidateAll(); }
int CPulseSprite::GetDirtyRectCount() { return m_Sprite.GetDirtyRectCount(); }
RECT* CPulseSprite::GetDirtyRect(RECT* out, int index) { return m_Sprite.GetDirtyRect(out, index); }
void CPulseSprite::SetClip(int left, int top, int right, int bottom) { m_Sprite.SetClip(left, top, right, bottom); }
RECT* CPulseSprite::GetClip(RECT* out) { return m_Sprite.GetClip(out); }
bool CPulseSprite::HasClip() { return m_Sprite.HasClip(); }
bool CPulseSprite::IsValid() { return m_Sprite.IsValid(); }
void CPulseSprite::SetPosition(int x, int y) { m_Sprite.SetPosition(x, y); }
void CPulseSprite::_SetPosition(int x, int y) { m_Sprite._SetPosition(x, y); }
void CPulseSprite::SetAlpha(int alpha) { m_Sprite.SetAlpha(alpha); }
SIZE CPulseSprite::GetSize() { return m_Sprite.GetSize(); }
void CPulseSprite::GetSize(int* width, int* height) { m_Sprite.GetSize(width, height); }
POINT CPulseSprite::GetPosition() { return m_Sprite.GetPosition(); }
void CPulseSprite::GetPosition(int* x, int* y) { m_Sprite.GetPosition(x, y); }
int CPulseSprite::GetAlpha() { return m_Sprite.GetAlpha(); }
ISurface* CPulseSprite::GetImage() { return m_Sprite.GetImage(); }

// The current colour starts at the base colour and the image shows it in its own order, so that
// a draw before the first update shows the base colour rather than black or red and blue exchanged.
bool CPulseSprite::Create(int width, int height, DWORD colour, int bpp, bool needDC)
{
    Release();
    if (!m_Sprite.CreateImage(width, height, bpp, needDC)) {
        Release();
        return false;
    }
    m_BaseColor = colour;
    m_Color = colour;
    _Fill(colour);
    return true;
}

bool CPulseSprite::Load(const char* name, int bpp, bool needDC)
{
    Release();
    if (!m_Sprite.LoadImage(name, bpp, needDC)) {
        Release();
        return false;
    }
    const SIZE size = m_Sprite.GetSize();
    m_BaseColor = m_Sprite.GetImage()->GetPixel(size.cx / 2, size.cy / 2);
    m_Color = m_BaseColor;
    // Counted as filled already, so the loaded pixels stay until the colour first moves away from
    // the base; the fill then replaces them with one flat colour.
    m_FilledColor = m_BaseColor;
    return true;
}

void CPulseSprite::Release()
{
    // The amplitude is left as set, so it carries over to the next Create or Load.
    m_Sprite.Release();
    m_BaseColor = 0;
    m_Color = 0;
    m_FilledColor = 0;
    m_Phase = 0;
}
