// The story's recent lines (speaker, text, voice and the voice's volume and pan), newest first,
// shown one at a time in the message window's place so that the player can scroll back through
// what was said and hear a line's voice again. The game mode owns one for the life of the game;
// the text command adds every line it shows and the message scene opens, scrolls and closes it.
// The lines live only in memory: they are not part of a save.
#pragma once

#include <deque>
#include <string>

#include "graphics/compose/render_list.h"
#include "ui/message_text.h"
#include "ui/text_sprite.h"

class CGameModeScene;
class CSaveStore;

// The voice group's master volume for a voice file: settings item 8, scaled by the percentage of
// the file's speaker (items 9 to 12) when the name tells one. The text command and the backlog's
// replay both use it, so a replayed line sounds as it did.
int VoiceMasterVolume(CSaveStore& settings, const std::string& voiceFile);

class CBacklogWindow : public IDrawable {
public:
    struct Entry {
        std::string name;
        std::string text;
        std::string voice;  // empty when the line has no voice
        int volume = 100;   // 0 to 100
        int pan = 0;        // -100 to 100
    };

    // An add that brings the list to this many drops the oldest entry.
    static constexpr int DropCount = 80;
    static constexpr int MaxEntries = DropCount - 1;
    static constexpr int VoiceChannel = 20;
    // The most entries one frame's wheel scrolls, however far it turned.
    static constexpr int MaxWheelSteps = 5;
    static constexpr int FontHeight = 22;
    static constexpr COLORREF TextColor = 0x00FFFF;  // yellow (red in the lowest byte)

    CBacklogWindow();
    ~CBacklogWindow() override;

    CBacklogWindow(const CBacklogWindow&) = delete;
    CBacklogWindow& operator=(const CBacklogWindow&) = delete;

    // ---- IDrawable: the render list's; HasClip is false ----
    void Update() override;
    void Draw(CSurface* target, int left, int top, int right, int bottom) override;
    void Invalidate() override;
    void InvalidateAll() override;
    int GetDirtyRectCount() override;
    RECT* GetDirtyRect(RECT* out, int index) override;
    void SetClip(int left, int top, int right, int bottom) override;
    RECT* GetClip(RECT* out) override;
    bool HasClip() override { return false; }
    bool IsValid() override;

    // Closed, nothing shown, no entries.
    virtual void Reset();
    // Puts the line at the front (index 0); the oldest goes once the list holds DropCount.
    virtual void AddEntry(const std::string& name, const std::string& text, const std::string& voice, int volume,
                          int pan);
    // The render list's clip flag.
    virtual bool _HasClip();

    // The owner through which the voice replay reaches the channels and the settings.
    void SetOwner(CGameModeScene* owner) { m_Owner = owner; }
    CGameModeScene* GetOwner() const { return m_Owner; }

    // Shows entry i in the message window's places, whole at once; nothing for an index outside
    // the list.
    void ShowEntry(int index);
    void Open(int index);
    // One entry back or forward, kept inside the list; both open the backlog.
    void Older();
    void Newer();
    // Name and text gone; the index and the shown flag stay.
    void HideEntry();
    void Close();
    bool HasVoice(int index) const;
    bool HasVoice() const { return HasVoice(m_Current); }
    // Plays entry i's voice once on the voice channel; nothing for an entry without a voice.
    void PlayVoice(int index);
    void PlayVoice() { PlayVoice(m_Current); }

    // The entries a frame's wheel steps (either way) scroll.
    static int WheelSteps(int wheel);

    int GetCount() const { return static_cast<int>(m_Entries.size()); }
    int GetCurrent() const { return m_Current; }
    bool IsShown() const { return m_Shown; }
    // Null for an index outside the list.
    const Entry* GetEntry(int index) const;

    CTextSprite* GetNameSprite() { return &m_Name; }
    CMessageText* GetMessageText() { return &m_Text; }

private:
    CGameModeScene* m_Owner = nullptr;
    std::deque<Entry> m_Entries;
    int m_Current = 0;
    bool m_Shown = false;
    CRenderList m_RenderList;
    CTextSprite m_Name;
    CMessageText m_Text;
};
