// The save/load screen (top-level scenes 7 to 10): twenty slots on five pages of four rows, each
// with its number, date and time, a counter, a thumbnail and a comment the player types. Scenes 9
// (load) and 10 (save) open over the story and can switch between the two pages; scenes 7 and 8
// open from the title with their page fixed. Saving copies the live store into the slot, stamps the time,
// composes a thumbnail from the stage's pictures and writes the slot, its thumbnail, the settings
// and the global store; loading copies the slot into the live store and restarts the story, which
// resumes from it.
//
// A slot file is written only when the player saved into the slot or typed its comment here: a slot
// that could not be read shows empty and its file stays as it was until the player saves over it.
#pragma once

#include <array>
#include <memory>

#include "game/confirm_dialog.h"
#include "game/game_scene.h"
#include "game/saveload/save_slot_view.h"
#include "game/selector/selector.h"
#include "game/store/save_store.h"
#include "graphics/compose/render_list.h"
#include "graphics/compose/surface_facade.h"
#include "ui/button_variants.h"
#include "ui/input_group.h"
#include "ui/sprite.h"
#include "ui/text_input.h"

class CSaveLoadScene;

// The slot list: two translucent colour bars at a fixed left edge.
class CSaveSlotSelector : public CListSelector {
public:
    static constexpr int kWidth = 604, kHeight = 120, kLeft = 96;
    static constexpr DWORD kHoverColor = 0x005580D1;  // 0x00RRGGBB
    static constexpr DWORD kChosenColor = 0x00D15569;
    static constexpr int kHighlightAlpha = 90;

    bool CreateImages() override;
    void InvalidateAll() override;
};

// Tells the scene which of its buttons was pressed, released or entered.
class CSaveLoadListener : public IButtonListener {
public:
    CSaveLoadListener() = default;
    CSaveLoadListener(CSaveLoadScene* scene, int button) : m_Scene(scene), m_Button(button) {}
    void OnPress(CButton*) override;
    void OnRelease(CButton*) override;
    void OnHover(CButton*) override;

private:
    CSaveLoadScene* m_Scene = nullptr;
    int m_Button = 0;
};

class CSaveLoadScene : public CGameScene {
public:
    enum State {
        STATE_CHOOSING = 0,
        STATE_CONFIRMING = 1,
        STATE_SAVING = 2,
        STATE_COMMENTING = 3,
        STATE_LOADING = 4,
        STATE_LEAVING = 5,
    };
    // Buttons: the three mode buttons (save, load, back), the five page tabs, the four comment
    // buttons.
    enum { BUTTON_SAVE_MODE = 0, BUTTON_LOAD_MODE = 1, BUTTON_BACK = 2, BUTTON_TAB = 3, BUTTON_COMMENT = 8,
           BUTTON_COUNT = 12 };
    static constexpr int kModeButtonCount = 3;

    // The live store's cells a slot uses.
    static constexpr int kUsedInt = 150;      // 151-156: year, month, day, hour, minute, second
    static constexpr int kCounterInt = 61;
    static constexpr int kMarkInt = 62;
    static constexpr int kCommentString = 50;
    static constexpr int kLayerNameString = 2;  // 2-5: the pictures of layers 0 to 3
    static constexpr int kLayerShownInt = 100;  // 100-103
    static constexpr int kLastSavedSetting = 16;

    // The page image's layout (the page sprite stands at (0, 8)).
    static constexpr int kPageX = 0, kPageY = 8;
    static constexpr int kRowTop = 80, kRowHeight = 126;
    static constexpr int kNumberX = 264;
    static constexpr std::array<int, 4> kYearX{378, 390, 402, 414};
    static constexpr std::array<int, 8> kDateX{462, 474, 522, 534, 582, 594, 642, 654};
    static constexpr int kCounterX = 265;
    static constexpr int kThumbnailX = 104;

    // Where a save's date and time come from: the local clock, or a test's own.
    using DateSource = bool (*)(int& year, int& month, int& day, int& hour, int& minute, int& second);
    static void SetDateSource(DateSource source);

    CSaveLoadScene(CGameMain* owner, bool load, bool fromTitle);
    ~CSaveLoadScene() override;

    void Enter() override;
    int Update() override;
    void Draw() override;
    void Invalidate() override;
    void InvalidateAll() override;
    void OnReturn(int) override {}

    void OnButtonPress(int button);
    void OnButtonRelease(int button);
    void OnButtonHover(int button);

    // Shows the save or the load page.
    void SetMode(bool load);
    void ShowPage(int page);

    // ---- for the screen's tests ----
    int GetState() const { return m_State; }
    int GetPage() const { return m_Page; }
    bool IsLoadMode() const { return m_LoadMode; }
    bool IsFromTitle() const { return m_FromTitle; }
    CSaveStore* GetSlot(int slot);
    CTextInput* GetCommentEntry(int row);
    CSprite* GetPageSprite() { return &m_PageSprite; }
    CButton* GetButton(int button);
    CSaveSlotSelector* GetSlotList() { return &m_SlotList; }
    CInputGroup* GetInputGroup() { return &m_InputGroup; }
    CConfirmDialog* GetConfirmDialog() { return &m_Dialog; }
    // Where the row's cell is on the screen.
    static POINT RowPosition(int row) { return POINT{96, 79 + kRowHeight * row}; }

private:
    void _CreateButtons();
    void _MakeBackground();
    void _CopyCleanPage();
    void _DrawPage();
    void _DrawDigit(int digit, int x, int y);
    void _DrawImage(ISurface* image, int x, int y);
    void _FillRows();
    int _PickedSlot() const { return m_Page * save_slot::kRowsPerPage + m_Row; }
    void _EnterState(int state);
    void _StepChoosing();
    void _StepConfirming();
    void _StepSaving();
    void _StepCommenting();
    void _StepLeaving();
    void _Save(int slot);
    void _ComposeThumbnail(CSurface& base);
    void _Commit();
    void _ResetSelection();
    bool _SaveSlot(int slot);
    void _UpdateHints();

    bool m_LoadMode;
    bool m_FromTitle;
    CRenderList m_RenderList;
    CInputGroup m_InputGroup;
    CSurface m_BackgroundImage;
    CSprite m_Background;
    bool m_BackdropShown = false;
    // The page picture as loaded, to wipe the page before it is drawn again, and its own
    // transparency.
    CSurface m_CleanPage;
    bool m_PageKeyed = false;
    bool m_PageBlended = false;
    CSprite m_PageSprite;
    CSaveSlotSelector m_SlotList;
    CSprite m_Header;
    CConfirmDialog m_Dialog;
    std::array<CTextInput, save_slot::kRowsPerPage> m_Comments;
    std::array<std::unique_ptr<CButton>, BUTTON_COUNT> m_Buttons;
    std::array<CSaveLoadListener, BUTTON_COUNT> m_Listeners;
    std::array<CSaveStore, save_slot::kSlotCount> m_Slots;
    // Saved into or commented on here, and not yet written whole.
    std::array<bool, save_slot::kSlotCount> m_Unwritten{};
    // 0-14 the digits and marks "obj\d_002_0NN.bmp", 15 the current-slot mark, 16 the thumbnail frame.
    std::array<CSurface, 17> m_Images;
    std::array<CSprite, kModeButtonCount> m_Hints;
    int m_Hovered = -1;
    int m_Page = 0;
    int m_Row = 0;
    int m_State = STATE_CHOOSING;
    bool m_StateEntered = false;
    bool m_SlotWasUsed = false;
    bool m_PageDrawn = false;
    bool m_SavedFrame = false;
    bool m_WasComposing = false;
    bool m_DialogClosing = false;
    bool m_AnyButtonPressed = false;
    bool m_Entered = false;
};
