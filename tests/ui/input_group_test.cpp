// Input groups: the first enabled button under the pointer takes a press, the exclusive press
// lock, events passed on to the buttons' own listeners, hiding and disabling, changes made while
// a dispatch runs, and what a removed button's later events do.
#include "ui/input_group.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "button_fixture.h"
#include "platform/user/input.h"
#include "ui/button_variants.h"

using namespace testing_support;

namespace {

// A listener that runs an action on a press.
class CActionListener : public IButtonListener {
public:
    std::function<void(CButton*)> onPress;
    void OnPress(CButton* b) override
    {
        if (onPress) onPress(b);
    }
};

class InputGroupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(MakeStateImage(m_Image)); }

    // A button of the test image at (x, y), with its own recorder.
    void Place(CButton& button, CRecorder& recorder, int x, int y)
    {
        ASSERT_TRUE(button.Create(&m_Image, 1, 5));
        button.SetPosition(x, y);
        button.SetListener(&recorder);
    }
    // One frame's pointer; the system cursor is where the pointer is (the game reads both from
    // the same mouse).
    void Dispatch(int x, int y, bool down)
    {
        SetCursorPos(x, y);
        m_Group.Dispatch(x, y, down);
    }

    CSurface m_Image;
    CInputGroup m_Group;
    CButton m_A, m_B;
    CRecorder m_RecorderA, m_RecorderB;
};

}  // namespace

TEST_F(InputGroupTest, TheFirstEnabledButtonUnderThePointerTakesThePress)
{
    Place(m_A, m_RecorderA, 10, 10);
    Place(m_B, m_RecorderB, 30, 10);  // overlaps A from x 30 to 50
    m_Group.Add(&m_A, false);
    m_Group.Add(&m_B, false);
    Dispatch(35, 15, false);
    EXPECT_EQ(m_A.GetState(), 1) << "without a press every button sees the pointer";
    EXPECT_EQ(m_B.GetState(), 1);
    Dispatch(35, 15, true);
    EXPECT_EQ(m_A.GetState(), 2);
    EXPECT_EQ(m_RecorderA.Take(), "hover press");
    EXPECT_EQ(m_B.GetState(), 0) << "the buttons after it see the pointer far away";
    EXPECT_EQ(m_RecorderB.Take(), "hover");

    // With A disabled in the group the press goes to B; A keeps its own state.
    m_A.SetStateQuiet(1);
    m_Group.Disable(&m_A);
    EXPECT_FALSE(m_Group.IsEnabled(&m_A));
    Dispatch(35, 15, true);
    EXPECT_EQ(m_A.GetState(), 0) << "a hovered, switched-off button returns to normal";
    EXPECT_EQ(m_B.GetState(), 2);
    EXPECT_EQ(m_RecorderB.Take(), "press");
    EXPECT_FALSE(m_Group.IsCursorOver(&m_A));
    EXPECT_TRUE(m_Group.IsCursorOver(&m_B));
    EXPECT_TRUE(m_Group.IsCursorOverAny());
    m_Group.EnableAll();
    EXPECT_TRUE(m_Group.IsEnabled(&m_A));
    EXPECT_FALSE(m_Group.IsEnabled(nullptr));
}

TEST_F(InputGroupTest, FarAwayLeavesAPressedButtonPressed)
{
    Place(m_A, m_RecorderA, 10, 10);
    Place(m_B, m_RecorderB, 10, 10);
    m_Group.Add(&m_A, false);
    m_Group.Add(&m_B, false);
    m_B.SetStateQuiet(2);
    Dispatch(15, 15, true);
    EXPECT_EQ(m_A.GetState(), 2);
    EXPECT_EQ(m_B.GetState(), 2);
    EXPECT_EQ(m_RecorderB.Take(), "");
}

TEST_F(InputGroupTest, ADelayedButtonShieldsTheButtonsBehindIt)
{
    Place(m_A, m_RecorderA, 10, 10);
    Place(m_B, m_RecorderB, 10, 10);
    m_Group.Add(&m_A, false);
    m_Group.Add(&m_B, false);
    m_A.SetInputDelay(0);
    Dispatch(15, 15, true);
    EXPECT_EQ(m_A.GetState(), 0);
    EXPECT_EQ(m_B.GetState(), 0);
    EXPECT_EQ(m_RecorderA.Take() + m_RecorderB.Take(), "");
}

TEST_F(InputGroupTest, AnExclusivePressLocksTheGroupUntilItsRelease)
{
    Place(m_A, m_RecorderA, 10, 10);
    Place(m_B, m_RecorderB, 100, 10);
    m_Group.Add(&m_A, true);
    m_Group.Add(&m_B, false);
    Dispatch(15, 15, true);
    EXPECT_EQ(m_RecorderA.Take(), "press");
    Dispatch(105, 15, true);
    EXPECT_EQ(m_B.GetState(), 1) << "hover still works";
    EXPECT_EQ(m_RecorderB.Take(), "hover");
    Dispatch(105, 15, true);
    EXPECT_EQ(m_B.GetState(), 1) << "presses do nothing";
    EXPECT_EQ(m_RecorderB.Take(), "");

    m_A.SetState(0);  // the screen releases it
    EXPECT_EQ(m_RecorderA.Take(), "release");
    Dispatch(105, 15, true);
    EXPECT_EQ(m_B.GetState(), 2);
    EXPECT_EQ(m_RecorderB.Take(), "press");
    // A non-exclusive press locks nothing.
    Dispatch(15, 15, true);
    EXPECT_EQ(m_A.GetState(), 2);
}

TEST_F(InputGroupTest, AnExclusiveClickButtonUnlocksByItselfAfterItsRelease)
{
    CScreen screen;
    CFadeClickButton click;
    CRecorder clicks;
    ASSERT_TRUE(click.Create(&m_Image, 1, 5));
    click.SetPosition(10, 10);
    click.SetListener(&clicks);
    Place(m_B, m_RecorderB, 100, 10);
    m_Group.Add(&click, true);
    m_Group.Add(&m_B, false);
    screen.Add(&click);
    screen.Add(&m_B);
    Dispatch(15, 15, true);
    EXPECT_EQ(clicks.Take(), "press");
    int frames = 0;
    while (frames < 20) {
        screen.Frame();
        ++frames;
        if (clicks.Take() == "release") break;
        Dispatch(105, 15, true);
        EXPECT_NE(m_B.GetState(), 2) << "locked in frame " << frames;
    }
    EXPECT_EQ(frames, 6) << "the release came in the sixth frame";
    Dispatch(105, 15, true);
    EXPECT_EQ(m_B.GetState(), 2);
}

TEST_F(InputGroupTest, EventsReachTheButtonsOwnListeners)
{
    Place(m_A, m_RecorderA, 10, 10);
    m_Group.Add(&m_A, false);
    EXPECT_EQ(m_A.GetListener(), m_Group.GetGroupListener());
    EXPECT_TRUE(m_Group.Contains(&m_A));
    Dispatch(15, 15, false);
    Dispatch(15, 15, true);
    m_A.SetState(0);
    EXPECT_EQ(m_RecorderA.Take(), "hover press release");
    EXPECT_EQ(m_RecorderA.Last(), &m_A);

    // Added twice: nothing changes, the first exclusive flag stays.
    m_Group.Add(&m_A, true);
    Place(m_B, m_RecorderB, 100, 10);
    m_Group.Add(&m_B, false);
    Dispatch(15, 15, true);
    Dispatch(105, 15, true);
    EXPECT_EQ(m_B.GetState(), 2) << "A did not become exclusive";
    m_Group.Add(nullptr, true);

    // A button without a listener of its own.
    CButton bare;
    ASSERT_TRUE(bare.Create(&m_Image, 1, 5));
    bare.SetPosition(200, 10);
    m_Group.Add(&bare, false);
    Dispatch(205, 15, true);
    EXPECT_EQ(bare.GetState(), 2);
}

TEST_F(InputGroupTest, HiddenButtonsKeepTheirAlphaAndStillTakeThePointer)
{
    Place(m_A, m_RecorderA, 10, 10);
    m_Group.Add(&m_A, false);
    m_A.SetAlpha(200);
    m_Group.Hide(&m_A);
    EXPECT_EQ(m_A.GetAlpha(), 0);
    m_A.SetAlpha(90);
    m_Group.Hide(&m_A);  // already hidden: the first saved alpha stays
    m_Group.Show(&m_A);
    EXPECT_EQ(m_A.GetAlpha(), 200);
    m_Group.HideAll();
    Dispatch(15, 15, true);
    EXPECT_EQ(m_A.GetState(), 2);
    m_Group.ShowAll();
    EXPECT_EQ(m_A.GetAlpha(), 200);
}

TEST_F(InputGroupTest, AButtonRemovedDuringADispatchIsSkippedAndDeletedAfterIt)
{
    // Both under the pointer; the cursor elsewhere, so that the press is not taken and B would
    // see it too.
    Place(m_A, m_RecorderA, 10, 10);
    Place(m_B, m_RecorderB, 10, 10);
    CActionListener remover;
    m_A.SetListener(&remover);
    m_Group.Add(&m_A, false);
    m_Group.Add(&m_B, false);
    remover.onPress = [&](CButton*) { m_Group.Remove(&m_B); };
    SetCursorPos(300, 300);
    m_Group.Dispatch(15, 15, true);
    EXPECT_EQ(m_A.GetState(), 2);
    EXPECT_FALSE(m_Group.Contains(&m_B));
    EXPECT_EQ(m_B.GetState(), 0) << "B was skipped for the rest of the pass";
    m_Group.Dispatch(15, 15, false);
    EXPECT_EQ(m_B.GetState(), 0) << "and is no longer driven";
    EXPECT_EQ(m_RecorderB.Take(), "");

    // A button added by a listener is reached in the same pass.
    CButton late;
    ASSERT_TRUE(late.Create(&m_Image, 1, 5));
    late.SetPosition(10, 10);
    remover.onPress = [&](CButton*) { m_Group.Add(&late, false); };
    m_A.SetStateQuiet(0);
    m_Group.Dispatch(15, 15, true);
    EXPECT_TRUE(m_Group.Contains(&late));
    EXPECT_EQ(late.GetState(), 2);

    // A clear during a pass takes effect when the pass ends.
    remover.onPress = [&](CButton*) { m_Group.Clear(); };
    m_A.SetStateQuiet(0);
    Dispatch(15, 15, true);
    EXPECT_FALSE(m_Group.Contains(&m_A));
    EXPECT_FALSE(m_Group.Contains(&late));
}

// A removed button keeps the group's listener. Its later events reach the group, find no entry
// and are dropped: its own listener hears nothing and it locks nothing. The group never touches a
// button after Remove, Clear or its own end, so the owner may destroy the buttons first.
TEST_F(InputGroupTest, ARemovedButtonsEventsAreDroppedSafely)
{
    auto removed = std::make_unique<CFadeClickButton>();
    CRecorder heard;
    ASSERT_TRUE(removed->Create(&m_Image, 1, 5));
    removed->SetPosition(10, 10);
    removed->SetListener(&heard);
    Place(m_B, m_RecorderB, 100, 10);
    m_Group.Add(removed.get(), true);
    m_Group.Add(&m_B, false);
    m_Group.Remove(removed.get());
    EXPECT_EQ(removed->GetListener(), m_Group.GetGroupListener());

    CScreen screen;
    screen.Add(removed.get());
    removed->OnPointer(15, 15, true);  // driven by its owner after the removal
    EXPECT_EQ(removed->GetState(), 2);
    for (int frame = 0; frame < 8; ++frame) screen.Frame();
    EXPECT_EQ(removed->GetState(), 1) << "its click ran its course, back to hover under the pointer";
    EXPECT_EQ(heard.Take(), "") << "its events were dropped";
    Dispatch(105, 15, true);
    EXPECT_EQ(m_B.GetState(), 2) << "its exclusive press locked nothing";

    // The usual end of a screen: its buttons go first, then the group, which touches none of them.
    screen.List().Remove(removed.get());
    removed.reset();
    m_B.Release();
    auto group = std::make_unique<CInputGroup>();
    auto button = std::make_unique<CButton>();
    ASSERT_TRUE(button->Create(&m_Image, 1, 5));
    group->Add(button.get(), false);
    button.reset();
    group.reset();

    // A group that goes first leaves its buttons undriven; a new listener makes one safe to drive.
    auto first = std::make_unique<CInputGroup>();
    CButton survivor;
    ASSERT_TRUE(survivor.Create(&m_Image, 1, 5));
    first->Add(&survivor, false);
    first.reset();
    CRecorder again;
    survivor.SetListener(&again);
    survivor.OnPointer(5, 5, true);
    EXPECT_EQ(again.Take(), "press");
}

TEST_F(InputGroupTest, ADispatchFromAListenerLeavesTheOuterPassIntact)
{
    Place(m_A, m_RecorderA, 10, 10);
    Place(m_B, m_RecorderB, 10, 10);
    CActionListener nested;
    m_A.SetListener(&nested);
    m_Group.Add(&m_A, false);
    m_Group.Add(&m_B, false);
    nested.onPress = [&](CButton*) {
        m_Group.Remove(&m_A);
        m_Group.Dispatch(15, 15, false);  // the inner pass must not delete entries under the outer one
    };
    SetCursorPos(300, 300);
    m_Group.Dispatch(15, 15, true);
    EXPECT_FALSE(m_Group.Contains(&m_A));
    EXPECT_EQ(m_B.GetState(), 2) << "the outer pass went on to B";
}
