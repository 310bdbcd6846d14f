// The six pages of the settings screen: system (return to the title, quit), mouse (the right
// button's action in the story), sound (seven volumes), text (speed, automatic wait, skip mode),
// screen (window or full screen and its depth, screen effects, the exit question, stills for
// movies) and save-load (open the save or the load screen). Each is a background picture with
// buttons; every press stores its value in the settings store at once and applies the settings,
// and each page's back button leaves the whole settings screen.
#pragma once

#include <memory>
#include <vector>

#include "game/extras/config/config_page.h"
#include "ui/button_variants.h"

// A page made of a background and a table of buttons, each with its holder.
class CConfigButtonPage : public CConfigPage {
public:
    struct ButtonSpec {
        const char* picture;  // null: the button stays empty, never shown and never hit
        POINT position;
        bool click;           // a click button (acts on its release), else it stays pressed
        int columns = 1;      // the picture's columns
        int column = -1;      // the column shown in every state; -1 the usual cells
    };

    CConfigButtonPage(CConfigScene* screen, const char* background, POINT at, std::vector<ButtonSpec> buttons, bool exclusive);
    ~CConfigButtonPage() override;

    void LoadImages() override;
    void ReleaseImages() override;
    // Brings the buttons up to date with the settings first.
    void Compose() override;
    // Also shows the background and the buttons in state 1 only.
    void SetState(int state) override;

    // Mirrors the settings on the buttons and applies the settings; nothing on the command pages.
    virtual void Synchronise() {}

    int GetButtonCount() const { return static_cast<int>(m_Buttons.size()); }
    // Null outside the table.
    CButton* GetButton(int index) const;
    CSprite* GetBackground() { return &m_Background; }
    const char* GetBackgroundName() const { return m_BackgroundName; }

protected:
    // Runs at the end of LoadImages (the pages disable what their content cannot offer).
    virtual void _AfterLoad() {}
    int _IndexOf(const CConfigPageListener* holder) const;
    // Quiet state change of a button of the table; nothing outside it.
    void _Show(int index, int state);
    void _PlayPress();

    const char* m_BackgroundName;
    POINT m_BackgroundAt;
    std::vector<ButtonSpec> m_Specs;
    bool m_Exclusive;
    CSprite m_Background;
    std::vector<std::unique_ptr<CButton>> m_Buttons;
    std::vector<CConfigPageListener> m_Holders;
};

// Tab 0: button 0 returns to the title, 1 quits, 2 is back.
class CConfigSystemPage : public CConfigButtonPage {
public:
    enum { BUTTON_TITLE = 0, BUTTON_QUIT = 1, BUTTON_BACK = 2 };
    explicit CConfigSystemPage(CConfigScene* screen);
    ~CConfigSystemPage() override;
    void OnButtonPress(CConfigPageListener* holder) override;
    void OnButtonRelease(CConfigPageListener* holder) override;
};

// Tab 5: button 0 opens the save screen, 1 the load screen, 2 is back.
class CConfigSaveLoadPage : public CConfigButtonPage {
public:
    enum { BUTTON_SAVE = 0, BUTTON_LOAD = 1, BUTTON_BACK = 2 };
    explicit CConfigSaveLoadPage(CConfigScene* screen);
    ~CConfigSaveLoadPage() override;
    void OnButtonPress(CConfigPageListener* holder) override;
    void OnButtonRelease(CConfigPageListener* holder) override;
    // The screen numbers the buttons open from this settings screen.
    int GetSaveScreen() const;
    int GetLoadScreen() const;

protected:
    void _AfterLoad() override;
};

// Tab 1: settings item 14, the right button's action in the story. Buttons 0, 1, 3 give 0, 1, 3;
// button 2 (value 2) has no picture; buttons 5 and 6 give 4 and 5 (only with "cfg.pak"); 4 is back.
class CConfigMousePage : public CConfigButtonPage {
public:
    static constexpr int kBackButton = 4;
    explicit CConfigMousePage(CConfigScene* screen);
    ~CConfigMousePage() override;
    void OnButtonPress(CConfigPageListener* holder) override;
    void OnButtonRelease(CConfigPageListener* holder) override;
    void Synchronise() override;
    // The value of settings item 14 a button stands for; -1 for the back button.
    static int ValueOf(int button);

protected:
    void _AfterLoad() override;
};

// Tab 3: items 3 (buttons 0-2), 4 (3-5) and 5 (6, 7); button 8 is back.
class CConfigTextPage : public CConfigButtonPage {
public:
    static constexpr int kBackButton = 8;
    explicit CConfigTextPage(CConfigScene* screen);
    ~CConfigTextPage() override;
    void OnButtonPress(CConfigPageListener* holder) override;
    void OnButtonRelease(CConfigPageListener* holder) override;
    void Synchronise() override;
};

// Tab 4: the display mode (buttons 0-4), items 1 (5, 6), 2 (7, 8) and 15 (10, 11); 9 is back.
class CConfigScreenPage : public CConfigButtonPage {
public:
    enum {
        BUTTON_FULL_SCREEN = 0, BUTTON_WINDOW = 1, BUTTON_DEPTH_16 = 2, BUTTON_DEPTH_24 = 3, BUTTON_DEPTH_32 = 4,
        BUTTON_EFFECTS_ON = 5, BUTTON_EFFECTS_OFF = 6, BUTTON_ASK_ON = 7, BUTTON_ASK_OFF = 8, BUTTON_BACK = 9,
        BUTTON_STILLS_ON = 10, BUTTON_STILLS_OFF = 11,
    };
    explicit CConfigScreenPage(CConfigScene* screen);
    ~CConfigScreenPage() override;
    // Follows a display change made elsewhere within a frame.
    void Update() override;
    void OnButtonPress(CConfigPageListener* holder) override;
    void OnButtonRelease(CConfigPageListener* holder) override;
    void Synchronise() override;
    int GetRememberedDepth() const { return m_Depth; }

protected:
    void _AfterLoad() override;

private:
    // Full screen at the depth (0: the window); a depth the display refuses leaves the display
    // as it was.
    void _SwitchTo(int depth);
    int _CurrentDepth() const;

    int m_Depth = 0;
};

// Tab 2: seven volumes 0 to 100 in steps of 10, each a bar of ten segments with minus and plus.
class CConfigSoundPage : public CConfigPage {
public:
    static constexpr int kBarCount = 7;
    static constexpr int kArrowCount = 14;
    static constexpr int kStep = 10;
    static constexpr int kBarWidth = 100;
    static constexpr int kSegmentPitch = 9;
    static constexpr POINT kBackPosition{199, 367};

    explicit CConfigSoundPage(CConfigScene* screen);
    ~CConfigSoundPage() override;

    void InvalidateAll() override;
    void LoadImages() override;
    void ReleaseImages() override;
    void Compose() override;
    void SetState(int state) override;
    void OnButtonPress(CConfigPageListener* holder) override;
    void OnButtonRelease(CConfigPageListener* holder) override;

    virtual void RefreshLevels();
    // Clamps the value to 0-100, stores it in the bar's item, rebuilds the bar and applies the settings.
    virtual void SetLevel(int bar, int value);

    // The settings item of bar 0 to 6 (-1 outside), the bar of arrow pair 0 to 6.
    static int ItemOfBar(int bar);
    static int BarOfPair(int pair);
    static POINT BarPosition(int bar);
    static POINT ArrowPosition(int arrow);
    CSprite* GetBar(int bar);
    CFadeClickButton* GetArrow(int arrow);
    CFadeClickButton* GetBackButton() { return &m_Back; }
    CSprite* GetBackground() { return &m_Background; }

private:
    CSprite m_Background;
    CSurface m_Segment;
    CSprite m_Bars[kBarCount];
    CFadeClickButton m_Arrows[kArrowCount];
    CFadeClickButton m_Back;
    std::vector<CConfigPageListener> m_Holders;  // the arrows', then the back button's
};
