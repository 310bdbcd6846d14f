/*
 * Displays one story line as a name, a text that prints itself and an icon that runs while the
 * finished line waits. A line is loaded unseen by Show, displayed by StartShow or ShowAll, and
 * taken away by Clear or Hide. Update reads the text's state to switch the icon and then updates
 * the sprites. The speed setting becomes two timing values, kept here and passed on to the text.
 */
#include "game/story/message_window.h"

namespace {

// The style the names are rendered in: the message text's own default.
constexpr int kNameStyle = 8;

}  // namespace

CMessageWindow::CMessageWindow()
{
    m_Name.SetColor(TextColor);
    m_Name.GetFont()->SetSize(FontHeight, 0);

    m_Text.GetFont()->SetColor(TextColor);
    m_Text.GetFont()->SetSize(FontHeight, 0);
    m_Text.SetLineLength(48);
    m_Text.SetMaxLines(4);
    m_Text.SetCharSpacing(0);
    m_Text.SetLineSpacing(5);
    m_Text.SetAppearType(1);
    // The field starts at 5 and is passed on here, so GetAppearSpeed and the text agree from the
    // beginning.
    m_Text.SetAppearSpeed(m_AppearSpeed);

    // A missing picture leaves the icon without an image: it draws nothing and the rest works.
    if (m_Icon.LoadImage(IconFile, 0, false)) {
        if (ISurface* image = m_Icon.GetImage())
            image->SetColorKeyEnabled(true);
    }
    m_Icon.SetCellCount(IconCells, 1);
    m_Icon.SetCell(0, 0);
    m_Icon.SetPosition(IconX, IconY);
    m_Icon.SetAlpha(0);
    m_Name.SetAlpha(0);

    m_RenderList.AddOnTop(&m_Icon);
    m_RenderList.AddOnTop(&m_Name);
    m_RenderList.AddOnTop(&m_Text);
}

// The three sprites are declared after the list and so destroyed before it; their pointers must
// leave the list first.
CMessageWindow::~CMessageWindow() { m_RenderList.RemoveAll(); }

void CMessageWindow::Update()
{
    // Runs before the list's update, so the icon follows the text state as it stood before this
    // frame's step.
    _UpdateIcon();
    m_RenderList.Update();
}

void CMessageWindow::_UpdateIcon()
{
    // Active but not animating means the whole text is up and still. Both branches act only on a
    // change, so a waiting icon keeps its counters.
    if (m_Text.IsActive() && !m_Text.IsAnimating()) {
        if (!m_IconShown) {
            m_IconCell = 0;
            m_IconFrames = 0;
            m_IconShown = true;
            m_Icon.SetCell(0, 0);
            m_Icon.SetAlpha(256);
        }
    } else if (m_IconShown) {
        m_IconShown = false;
        m_IconCell = 0;
        m_IconFrames = 0;
        m_Icon.SetCell(0, 0);
        m_Icon.SetAlpha(0);
    }
    if (!m_IconShown)
        return;
    // The update that shows the icon already counts as 1, so cell 1 comes on the 7th update and
    // cell 2 on the 14th; after cell 5 the remainder leads back to cell 0 on the 42nd.
    if (++m_IconFrames >= IconCellFrames) {
        m_IconFrames = 0;
        m_IconCell = (m_IconCell + 1) % IconCells;
        m_Icon.SetCell(m_IconCell, 0);
    }
}

void CMessageWindow::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_RenderList.Draw(target, left, top, right, bottom);
}

void CMessageWindow::Invalidate() { m_RenderList.Invalidate(); }
void CMessageWindow::InvalidateAll() { m_RenderList.InvalidateAll(); }
int CMessageWindow::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CMessageWindow::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }
void CMessageWindow::SetClip(int left, int top, int right, int bottom) { m_RenderList.SetClip(left, top, right, bottom); }
RECT* CMessageWindow::GetClip(RECT* out) { return m_RenderList.GetClip(out); }
bool CMessageWindow::IsValid() { return m_RenderList.IsValid(); }
bool CMessageWindow::_HasClip() { return m_RenderList.HasClip(); }

void CMessageWindow::Show(const std::string& name, const std::string& text)
{
    m_Name.SetText(name, kNameStyle, 0, false);
    m_Name.SetAlpha(0);
    m_Text.SetText(text);
    m_Name.SetPosition(NameX, NameY);
    m_Text.SetPosition(TextX, TextY);
    // Kept apart from m_Text so that GetText still has the line after Hide.
    m_LastText = text;
}

void CMessageWindow::StartShow()
{
    m_Name.SetAlpha(256);
    m_Text.StartShow();
}

void CMessageWindow::Clear()
{
    // The icon is not touched here: the next _UpdateIcon takes it down once the text is no longer
    // active.
    m_Name.SetAlpha(0);
    m_Text.HideAll();
    m_LastText.clear();
}

void CMessageWindow::ShowAll()
{
    m_Name.SetAlpha(256);
    m_Text.ShowAll();
}

void CMessageWindow::Hide()
{
    m_Name.SetAlpha(0);
    m_Text.HideAll();
}

std::string CMessageWindow::GetText() { return m_LastText; }

void CMessageWindow::SetCharWait(int frames)
{
    m_CharWait = frames;
    m_Text.SetShowWait(frames);
}

void CMessageWindow::SetAppearSpeed(int speed)
{
    m_AppearSpeed = speed;
    m_Text.SetAppearSpeed(speed);
}

bool CMessageWindow::IsActive() { return m_Text.IsActive(); }
bool CMessageWindow::IsAnimating() { return m_Text.IsAnimating(); }
bool CMessageWindow::IsShowing() { return m_Text.IsShowing(); }
bool CMessageWindow::IsHiding() { return m_Text.IsHiding(); }

bool CMessageWindow::TextSpeedTiming(int speed, int* charWait, int* appearSpeed)
{
    static constexpr int kTimings[3][2] = {{3, 12}, {0, 5}, {-1, 0}};
    // The accepted range must match the rows of the table. Speed 1 gives a wait of 0 and an appear
    // speed of 5, the same as the initial values of the two fields.
    if (speed < 0 || speed > 2)
        return false;
    *charWait = kTimings[speed][0];
    *appearSpeed = kTimings[speed][1];
    return true;
}

void CMessageWindow::ApplyTextSpeed(int speed)
{
    int charWait = 0, appearSpeed = 0;
    if (!TextSpeedTiming(speed, &charWait, &appearSpeed))
        return;
    // Going through the setters changes the fields and m_Text together.
    SetCharWait(charWait);
    SetAppearSpeed(appearSpeed);
}
