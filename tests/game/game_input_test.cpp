// Decide and cancel: which buttons and keys count, per phase and per current screen.
#include <gtest/gtest.h>

#include <set>

#include "game/game_main.h"
#include "game/game_scene_type.h"
#include "platform/user/input.h"

namespace {

// Input whose state the test sets: what is down in the one phase the test asks about.
class CFakeMouse : public IMouse {
public:
    bool Update() override { return true; }
    bool SetCursorPos(const POINT&) override { return true; }
    bool SetCursorPos(int, int) override { return true; }
    POINT* GetCursorPos(POINT* point) override { return point; }
    void GetCursorPos(int&, int&) override {}
    bool IsLeftHeld() override { return Is(0, INPUT_HELD); }
    bool IsRightHeld() override { return Is(1, INPUT_HELD); }
    bool IsMiddleHeld() override { return Is(2, INPUT_HELD); }
    bool IsLeftPressed() override { return Is(0, INPUT_PRESSED); }
    bool IsRightPressed() override { return Is(1, INPUT_PRESSED); }
    bool IsMiddlePressed() override { return Is(2, INPUT_PRESSED); }
    bool IsLeftReleased() override { return Is(0, INPUT_RELEASED); }
    bool IsRightReleased() override { return Is(1, INPUT_RELEASED); }
    bool IsMiddleReleased() override { return Is(2, INPUT_RELEASED); }
    int GetWheel() override { return 0; }
    void LockMs(DWORD) override {}
    void LockFrames(DWORD) override {}
    bool IsLocked() override { return false; }
    bool IsValid() override { return true; }

    // The default -1 matches none of the three button numbers, so a mouse left alone reports
    // nothing in any phase.
    int button = -1;  // 0 left, 1 right, 2 middle
    InputPhase phase = INPUT_PRESSED;

private:
    // One button in exactly one phase: with button 1 and INPUT_HELD only IsRightHeld is true, and
    // IsRightPressed stays false. Keeping the phases apart shows which query the tested function
    // really asked.
    bool Is(int b, InputPhase p) const { return button == b && phase == p; }
};

class CFakeKeyboard : public IKeyboard {
public:
    bool Update() override { return true; }
    // The parameter hides the member of the same name, so this-> is needed; without it the
    // comparison would be true for whatever key is asked.
    bool IsHeld(int key) override { return key == this->key && phase == INPUT_HELD; }
    bool IsPressed(int key) override { return key == this->key && phase == INPUT_PRESSED; }
    bool IsReleased(int key) override { return key == this->key && phase == INPUT_RELEASED; }
    void LockMs(DWORD) override {}
    void LockFrames(DWORD) override {}
    bool IsLocked() override { return false; }
    bool IsValid() override { return true; }

    int key = 0;
    InputPhase phase = INPUT_PRESSED;
};

// One value covers both questions: DECIDE expects a yes from IsDecideInput and a no from
// IsCancelInput, CANCEL the reverse, NEITHER two noes.
enum Expect { NEITHER, DECIDE, CANCEL };

struct Case {
    const char* input;
    int button;  // -1: none
    int key;     // 0: none
    Expect inPlay;
    Expect inSaveLoad;
};

// Only Space and Enter differ between the two columns. The mouse buttons and Esc mean the same on
// every screen, so a player can still leave a save or load screen with Esc.
const Case kCases[] = {
    {"left button", 0, 0, DECIDE, DECIDE},
    {"right button", 1, 0, CANCEL, CANCEL},
    {"middle button", 2, 0, NEITHER, NEITHER},
    {"Space", -1, VK_SPACE, DECIDE, NEITHER},
    {"Enter", -1, VK_RETURN, CANCEL, NEITHER},
    {"Esc", -1, VK_ESCAPE, CANCEL, CANCEL},
    {"another key", -1, 'A', NEITHER, NEITHER},
};

TEST(GameInput, DecideAndCancelPerInputPhaseAndScreen)
{
    for (const Case& c : kCases) {
        // The range starts at -1 so that numbers without a screen are covered too; they take the
        // inPlay column.
        for (int scene = -1; scene <= 21; ++scene) {
            // IsSaveLoadScene picks the column here, so this test does not show which numbers it
            // accepts; the next test pins them.
            const Expect expected = IsSaveLoadScene(scene) ? c.inSaveLoad : c.inPlay;
            for (InputPhase phase : {INPUT_PRESSED, INPUT_HELD, INPUT_RELEASED}) {
                // Fresh devices for each pass. Both get the same phase, and the one the row does
                // not use stays idle through button -1 or key 0.
                CFakeMouse mouse;
                CFakeKeyboard keyboard;
                mouse.button = c.button;
                mouse.phase = phase;
                keyboard.key = c.key;
                keyboard.phase = phase;
                EXPECT_EQ(IsDecideInput(mouse, keyboard, scene, phase), expected == DECIDE)
                    << c.input << " in scene " << scene << ", phase " << phase;
                EXPECT_EQ(IsCancelInput(mouse, keyboard, scene, phase), expected == CANCEL)
                    << c.input << " in scene " << scene << ", phase " << phase;
                // The input of one phase never counts in another.
                for (InputPhase other : {INPUT_PRESSED, INPUT_HELD, INPUT_RELEASED}) {
                    if (other == phase)
                        continue;
                    EXPECT_FALSE(IsDecideInput(mouse, keyboard, scene, other)) << c.input;
                    EXPECT_FALSE(IsCancelInput(mouse, keyboard, scene, other)) << c.input;
                }
            }
        }
    }
}

TEST(GameInput, OnlyTheFourSaveAndLoadScreensTakeSpaceAndEnter)
{
    std::set<int> saveLoad;
    // The loop goes past both ends of 7 to 10, and comparing whole sets catches a number too many
    // as well as a missing one.
    for (int scene = -1; scene <= 22; ++scene)
        if (IsSaveLoadScene(scene))
            saveLoad.insert(scene);
    EXPECT_EQ(saveLoad, (std::set<int>{7, 8, 9, 10}));
}

}  // namespace
