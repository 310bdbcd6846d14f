/*
 * Keeps a bounded list of past story lines and displays one of them through a name sprite and a
 * text object drawn by one render list. AddEntry fills the list; Open, Older and Newer set
 * m_Current and the shown flag, then ShowEntry copies that entry into the two sprites, and Close
 * or Reset empties them. PlayVoice reaches the sound channels through the owner, so before
 * SetOwner it does nothing.
 */
#include "game/story/backlog_window.h"

#include <algorithm>

#include "game/game_main.h"
#include "game/mode/game_mode_scene.h"
#include "game/sound_channel_manager.h"
#include "game/story/message_window.h"

namespace {

constexpr int kNameStyle = 8;

}  // namespace

int VoiceMasterVolume(CSaveStore& settings, const std::string& voiceFile)
{
    int volume = settings.GetInt(SETTING_VOICE_VOLUME);
    const int speaker = GetVoiceCharacter(voiceFile);
    // Speakers 0 to 3 have a percentage of their own; any other result leaves the group volume as
    // it is. Multiplying before dividing keeps the integer result: 80 at 50 percent gives 4000 /
    // 100 = 40.
    if (speaker >= 0 && speaker <= 3)
        volume = volume * settings.GetInt(SETTING_CHARACTER_VOICE + speaker) / 100;
    return volume;
}

CBacklogWindow::CBacklogWindow()
{
    m_Name.SetColor(TextColor);
    m_Name.GetFont()->SetSize(FontHeight, 0);

    m_Text.GetFont()->SetColor(TextColor);
    m_Text.GetFont()->SetSize(FontHeight, 0);
    m_Text.SetLineLength(48);
    m_Text.SetMaxLines(4);
    m_Text.SetCharSpacing(0);
    m_Text.SetLineSpacing(5);
    m_Text.SetAppearType(0);
    m_Text.SetAppearSpeed(0);
    m_Text.SetShowWait(0);

    m_RenderList.AddOnTop(&m_Name);
    m_RenderList.AddOnTop(&m_Text);
    Reset();
}

// The list holds pointers to m_Name and m_Text, which are declared after it and so destroyed
// before it; they have to be taken out first.
CBacklogWindow::~CBacklogWindow() { m_RenderList.RemoveAll(); }

void CBacklogWindow::Update() { m_RenderList.Update(); }

void CBacklogWindow::Draw(CSurface* target, int left, int top, int right, int bottom)
{
    m_RenderList.Draw(target, left, top, right, bottom);
}

void CBacklogWindow::Invalidate() { m_RenderList.Invalidate(); }
void CBacklogWindow::InvalidateAll() { m_RenderList.InvalidateAll(); }
int CBacklogWindow::GetDirtyRectCount() { return m_RenderList.GetDirtyRectCount(); }
RECT* CBacklogWindow::GetDirtyRect(RECT* out, int index) { return m_RenderList.GetDirtyRect(out, index); }
void CBacklogWindow::SetClip(int left, int top, int right, int bottom) { m_RenderList.SetClip(left, top, right, bottom); }
RECT* CBacklogWindow::GetClip(RECT* out) { return m_RenderList.GetClip(out); }
bool CBacklogWindow::IsValid() { return m_RenderList.IsValid(); }
bool CBacklogWindow::_HasClip() { return m_RenderList.HasClip(); }

void CBacklogWindow::Reset()
{
    m_Shown = false;
    m_Current = 0;
    HideEntry();
    m_Entries.clear();
}

void CBacklogWindow::AddEntry(const std::string& name, const std::string& text, const std::string& voice, int volume,
                              int pan)
{
    m_Entries.push_front(Entry{name, text, voice, volume, pan});
    // The check follows the push: the 80th line brings the count to 80 and the oldest goes,
    // leaving 79, which is MaxEntries.
    if (GetCount() >= DropCount)
        m_Entries.pop_back();
}

const CBacklogWindow::Entry* CBacklogWindow::GetEntry(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_Entries[static_cast<size_t>(index)];
}

void CBacklogWindow::ShowEntry(int index)
{
    const Entry* entry = GetEntry(index);
    // An index outside the list leaves the line shown before in place.
    if (entry == nullptr)
        return;
    m_Name.SetText(entry->name, kNameStyle, 0, false);
    m_Text.SetText(entry->text);
    m_Name.SetPosition(CMessageWindow::NameX, CMessageWindow::NameY);
    m_Text.SetPosition(CMessageWindow::TextX, CMessageWindow::TextY);
    m_Name.SetAlpha(256);
    m_Text.SetAlpha(256);
    m_Text.ShowAll();
}

void CBacklogWindow::Open(int index)
{
    m_Shown = true;
    // The index is stored even when it lies outside the list; ShowEntry then changes nothing.
    m_Current = index;
    ShowEntry(index);
}

void CBacklogWindow::Older()
{
    // Index 0 is the newest, so older means counting up. In a list of 3, index 2 stays 2; in an
    // empty list min(1, -1) gives -1 and the outer max brings it back to 0.
    m_Current = std::max(0, std::min(m_Current + 1, GetCount() - 1));
    m_Shown = true;
    ShowEntry(m_Current);
}

void CBacklogWindow::Newer()
{
    m_Current = std::max(m_Current - 1, 0);
    m_Shown = true;
    ShowEntry(m_Current);
}

void CBacklogWindow::HideEntry()
{
    m_Name.SetAlpha(0);
    m_Name.Release();
    m_Text.SetAlpha(0);
    m_Text.ClearText();
}

void CBacklogWindow::Close()
{
    m_Shown = false;
    m_Current = 0;
    HideEntry();
}

bool CBacklogWindow::HasVoice(int index) const
{
    const Entry* entry = GetEntry(index);
    return entry != nullptr && !entry->voice.empty();
}

// The sign is dropped, so the caller has to pick the direction: -8 gives 5 and 2 gives 2.
int CBacklogWindow::WheelSteps(int wheel) { return std::min(wheel < 0 ? -wheel : wheel, MaxWheelSteps); }

void CBacklogWindow::PlayVoice(int index)
{
    const Entry* entry = GetEntry(index);
    if (entry == nullptr || entry->voice.empty() || m_Owner == nullptr)
        return;
    CSoundChannelManager* channels = m_Owner->GetChannels();
    if (channels == nullptr)
        return;
    // The master volume is worked out from the present settings, while pan and volume come from
    // the entry. All three are set before Play, so the voice starts with them.
    channels->SetVoiceMasterVolume(VoiceMasterVolume(*m_Owner->GetSettingsStore(), entry->voice));
    channels->Load(VoiceChannel, entry->voice);
    channels->SetPan(VoiceChannel, entry->pan);
    channels->SetVolume(VoiceChannel, entry->volume);
    channels->Play(VoiceChannel, 1);
}
