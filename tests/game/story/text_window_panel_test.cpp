// The text-window panel: its frame and seven buttons, what each button reports to the listener,
// the settings button's screen, the captions' fades, the states the message scene sets, and
// missing pictures.
#include "game/story/text_window_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adv/scene_manager.h"
#include "game/game_scene_type.h"
#include "story_test_support.h"

namespace {

using story_test::StoryFixture;

// Turns each panel report into a short word and keeps the words in call order. A test can then
// compare the whole run of reports since its last look with one string, so a missing, doubled or
// misplaced report shows up as a different string.
class CRecorder : public ITextWindowPanelListener {
public:
    void OnConfig() override { Add("config"); }
    void OnReplayVoice() override { Add("replay"); }
    void OnAutoMode(bool on) override { Add(on ? "auto on" : "auto off"); }
    void OnSkipMode(bool on) override { Add(on ? "skip on" : "skip off"); }
    void OnBacklogOlder() override { Add("older"); }
    void OnBacklogNewer() override { Add("newer"); }
    void OnHideWindow() override { Add("hide"); }

    // Reading also empties the list, so each check covers only what came after the previous one.
    // An empty string means that nothing was reported.
    std::string Take()
    {
        std::string out;
        // The separating space is added only once something has been written: one event gives
        // "config", two give "config replay".
        for (const std::string& e : m_Events)
            out += (out.empty() ? "" : " ") + e;
        m_Events.clear();
        return out;
    }

private:
    void Add(const char* event) { m_Events.emplace_back(event); }
    std::vector<std::string> m_Events;
};

// Records the top-level scenes the panel asks for.
class CRecordingFactory : public ISceneFactory {
public:
    // The vector stays the test's own and is written through the pointer, so it must still exist
    // whenever the factory is asked for a scene.
    explicit CRecordingFactory(std::vector<int>* made) : m_Made(made) {}
    CScene* Create(int number) override
    {
        // Only the requested number is kept. Answering null means no real settings screen has to
        // be built to see that it was asked for.
        m_Made->push_back(number);
        return nullptr;
    }
    void Release(CScene*) override {}

private:
    std::vector<int>* m_Made;
};

// The pictures are written before a test body runs, so a test that wants some of them missing
// deletes them first and makes its panel afterwards.
class TextWindowPanelTest : public StoryFixture {
protected:
    void SetUp() override
    {
        StoryFixture::SetUp();
        PutPanelPictures();
    }
    // The owner comes from Mode(), which builds the game on its first use. The panel belongs to
    // the test body and so is gone before TearDown drops that game.
    std::unique_ptr<CTextWindowPanel> MakePanel()
    {
        auto panel = std::make_unique<CTextWindowPanel>();
        panel->SetOwner(Mode());
        panel->SetListener(&m_Recorder);
        return panel;
    }
    static POINT Centre(int index)
    {
        // Positions are top-left corners, so half a cell is added: a button at (100, 400) gives
        // (120, 415). That point lies on the coloured face, well inside the 4-pixel key border.
        const POINT p = CTextWindowPanel::GetButtonInfo(index).position;
        return POINT{p.x + story_test::kButtonWidth / 2, p.y + story_test::kButtonHeight / 2};
    }
    // A click on the point and the frames after it, enough for a click button to report its release.
    void Click(CTextWindowPanel& panel, POINT p)
    {
        // The move, the press and the release each get a frame of their own, so the panel sees
        // three separate inputs. One click therefore runs 12 frames, and the pointer stays on the
        // button afterwards.
        Move(p.x, p.y);
        Frame(panel);
        Press(p.x, p.y);
        Frame(panel);
        Release(p.x, p.y);
        for (int i = 0; i < 10; ++i)
            Frame(panel);
    }

    CRecorder m_Recorder;
};

TEST_F(TextWindowPanelTest, ShowPlacesTheFrameAndTheButtonsAndHideTakesThemAway)
{
    auto panel = MakePanel();
    EXPECT_FALSE(panel->IsShown());
    EXPECT_EQ(panel->GetFrame()->GetAlpha(), 0);
    panel->Show();
    EXPECT_TRUE(panel->IsShown());
    EXPECT_EQ(panel->GetFrame()->GetPosition().x, CTextWindowPanel::FrameX);
    EXPECT_EQ(panel->GetFrame()->GetPosition().y, CTextWindowPanel::FrameY);
    for (int i = 0; i < CTextWindowPanel::ButtonCount; ++i) {
        const POINT at = CTextWindowPanel::GetButtonInfo(i).position;
        EXPECT_EQ(panel->GetButton(i)->GetPosition().x, at.x) << i;
        EXPECT_EQ(panel->GetButton(i)->GetPosition().y, at.y) << i;
        EXPECT_EQ(panel->GetButton(i)->GetAlpha(), 256) << i;
        EXPECT_TRUE(panel->GetInputGroup()->IsEnabled(panel->GetButton(i))) << i;
    }
    // The pointer is parked away from the buttons, so the picture expected below is the one of
    // state 0.
    Move(5, 5);
    Frame(*panel);
    EXPECT_EQ(Pixel(CTextWindowPanel::FrameX + 2, CTextWindowPanel::FrameY + 2), story_test::kFrameColour);
    const POINT c = Centre(3);
    EXPECT_EQ(Pixel(c.x, c.y), story_test::ButtonColour(3, 0)) << "the button over the frame";
    const POINT corner = CTextWindowPanel::GetButtonInfo(3).position;
    EXPECT_EQ(Pixel(corner.x + 1, corner.y + 1), story_test::kFrameColour) << "the key colour shows the frame";

    // The frame is pushed out of place first; otherwise the check after ShowHome would hold even
    // if it moved nothing.
    panel->GetFrame()->SetPosition(0, 0);
    panel->ShowHome();
    EXPECT_EQ(panel->GetFrame()->GetPosition().x, CTextWindowPanel::FrameX);

    panel->Hide();
    EXPECT_FALSE(panel->IsShown());
    for (int i = 0; i < CTextWindowPanel::ButtonCount; ++i) {
        EXPECT_EQ(panel->GetButton(i)->GetAlpha(), 0) << i;
        EXPECT_FALSE(panel->GetInputGroup()->IsEnabled(panel->GetButton(i))) << i;
    }
    Frame(*panel);
    // Each frame starts from a black screen, so 0 here means that neither the button nor the frame
    // behind it was drawn.
    EXPECT_EQ(Pixel(c.x, c.y), 0u);
}

TEST_F(TextWindowPanelTest, EachButtonReportsToTheListener)
{
    std::vector<int> made;
    Game().GetSceneManager()->SetFactory(new CRecordingFactory(&made));
    auto panel = MakePanel();
    panel->Show();
    // The order matters for buttons 2 and 3: they are toggles, so the second click on each must
    // report the opposite of the first. Button 0 is left out because it opens a screen.
    const struct {
        int button;
        const char* reports;
    } cases[] = {
        {1, "replay"}, {2, "auto on"}, {2, "auto off"}, {3, "skip on"}, {3, "skip off"},
        {4, "newer"},  {5, "older"},   {6, "hide"},
    };
    for (const auto& c : cases) {
        Click(*panel, Centre(c.button));
        EXPECT_EQ(m_Recorder.Take(), c.reports) << "button " << c.button;
        Move(5, 5);
        Frame(*panel);
    }
    // Scene requests reach the factory when the manager updates, so without this call the list
    // would be empty whatever the buttons had asked for.
    Game().GetSceneManager()->Update();
    EXPECT_TRUE(made.empty()) << "only the settings button opens a screen";
}

TEST_F(TextWindowPanelTest, TheSettingsButtonReportsAndOpensTheSettingsOverTheGameWithAFade)
{
    std::vector<int> made;
    Game().GetSceneManager()->SetFactory(new CRecordingFactory(&made));
    auto panel = MakePanel();
    int pauses = 0;
    panel->SetPauseMovieHook([&] { ++pauses; });
    panel->Show();
    Click(*panel, Centre(0));
    EXPECT_EQ(m_Recorder.Take(), "config");
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive());
    Game().GetSceneManager()->Update();
    EXPECT_EQ(made, std::vector<int>{GAMESCENE_CONFIG_IN_GAME});

    // Without a listener the settings still open.
    Game().GetScreenTransition()->End();
    panel->SetListener(nullptr);
    Click(*panel, Centre(0));
    EXPECT_EQ(pauses, 2);
    // The first transition was ended by hand, so an active one here can only come from the second
    // click.
    EXPECT_TRUE(Game().GetScreenTransition()->IsActive());
}

TEST_F(TextWindowPanelTest, AHiddenPanelsButtonsReportNothingAlsoBeforeTheFirstShow)
{
    auto panel = MakePanel();
    // Before the first Show the buttons have not been placed: they sit at the screen's corner.
    Click(*panel, POINT{story_test::kButtonWidth / 2, story_test::kButtonHeight / 2});
    EXPECT_EQ(m_Recorder.Take(), "");
    EXPECT_FALSE(panel->IsCursorOverButton());
    panel->Show();
    panel->Hide();
    // A sample of the kinds of button: the settings, a toggle and the hide button.
    for (int i : {0, 2, 6}) {
        Click(*panel, Centre(i));
        EXPECT_EQ(m_Recorder.Take(), "") << i;
        EXPECT_FALSE(panel->IsCursorOverButton()) << i;
    }
    panel->Show();
    Move(Centre(6).x, Centre(6).y);
    Frame(*panel);
    EXPECT_TRUE(panel->IsCursorOverButton());
    // From the centre, 15 up and 1 down is the cell's second pixel row, inside the 4-pixel border.
    Move(Centre(6).x, Centre(6).y - story_test::kButtonHeight / 2 + 1);
    Frame(*panel);
    EXPECT_FALSE(panel->IsCursorOverButton()) << "the key-coloured border is not the button";
}

TEST_F(TextWindowPanelTest, ACaptionFadesInByFortyAFrameAndTheLastOneOutByTwentyFive)
{
    auto panel = MakePanel();
    panel->Show();
    Move(Centre(0).x, Centre(0).y);
    std::vector<int> in;
    for (int i = 0; i < 8; ++i) {
        Frame(*panel);
        in.push_back(panel->GetCaption(0)->GetAlpha());
    }
    // Each frame adds 40 and the sum stops at 256, full opacity: 240 + 40 would be 280. The first
    // step already comes in the frame that sees the pointer.
    EXPECT_EQ(in, (std::vector<int>{40, 80, 120, 160, 200, 240, 256, 256}));
    EXPECT_EQ(panel->GetCaptionState(0), CTextWindowPanel::CAPTION_SHOWN);
    const POINT at = CTextWindowPanel::GetButtonInfo(0).captionPosition;
    EXPECT_EQ(Pixel(at.x + 5, at.y + 5), story_test::CaptionColour(0));

    // On to button 5 (whose caption is the picture numbered 4): both are visible for a while.
    Move(Centre(5).x, Centre(5).y);
    std::vector<int> out, other;
    for (int i = 0; i < 12; ++i) {
        Frame(*panel);
        out.push_back(panel->GetCaption(0)->GetAlpha());
        other.push_back(panel->GetCaption(5)->GetAlpha());
    }
    // Down from 256 by 25 a frame: 231 after the first, 6 after the tenth, then held at 0 instead
    // of going to -19.
    EXPECT_EQ(out, (std::vector<int>{231, 206, 181, 156, 131, 106, 81, 56, 31, 6, 0, 0}));
    EXPECT_EQ(other, (std::vector<int>{40, 80, 120, 160, 200, 240, 256, 256, 256, 256, 256, 256}));
    EXPECT_EQ(panel->GetCaptionState(0), CTextWindowPanel::CAPTION_IDLE);
    const POINT at5 = CTextWindowPanel::GetButtonInfo(5).captionPosition;
    EXPECT_EQ(Pixel(at5.x + 5, at5.y + 5), story_test::CaptionColour(4));

    // The hide button has no caption and fades out what is still visible; so does leaving.
    Move(Centre(6).x, Centre(6).y);
    Frame(*panel);
    EXPECT_EQ(panel->GetCaption(5)->GetAlpha(), 231);
    EXPECT_EQ(panel->GetCaption(6)->GetAlpha(), 0);
    Move(Centre(4).x, Centre(4).y);
    Frame(*panel);
    EXPECT_EQ(panel->GetCaption(4)->GetAlpha(), 40);
    Move(300, 100);
    Frame(*panel);
    EXPECT_EQ(panel->GetCaption(4)->GetAlpha(), 15);
    // Several captions can fade out at once, each from its own level. Caption 5 has gone 256, 231,
    // 206, 181 over the last three frames, while caption 4 reached only 40 and drops to 15.
    EXPECT_EQ(panel->GetCaption(5)->GetAlpha(), 181);
}

TEST_F(TextWindowPanelTest, ADisabledButtonShowsNoCaptionAndTakesNoClick)
{
    auto panel = MakePanel();
    panel->Show();
    panel->SetButtonState(CTextWindowPanel::BUTTON_BACKLOG_NEWER, CButton::kDisabled);
    Move(Centre(4).x, Centre(4).y);
    Frame(*panel);
    EXPECT_EQ(panel->GetCaption(4)->GetAlpha(), 0);
    EXPECT_FALSE(panel->IsCursorOverButton());
    Click(*panel, Centre(4));
    EXPECT_EQ(m_Recorder.Take(), "");
    // Row 4 of the button's picture is drawn even though the pointer is resting on it.
    EXPECT_EQ(Pixel(Centre(4).x, Centre(4).y), story_test::ButtonColour(4, 4));
}

TEST_F(TextWindowPanelTest, AStateRequestWithinTheButtonsOwnPairChangesNothing)
{
    // States 0 and 1 form one pair, 2 and 3 another, and 4 stands alone. A request inside the
    // current pair is ignored (1 asked for 0 stays 1), one that crosses pairs is taken as given (3
    // asked for 1 becomes 1), and 5 or -1 leaves the state as it was.
    const struct {
        int from, to, result;
    } cases[] = {
        {1, 0, 1}, {0, 1, 0}, {3, 2, 3}, {2, 3, 2}, {4, 4, 4}, {1, 2, 2},
        {2, 0, 0}, {0, 4, 4}, {4, 0, 0}, {3, 1, 1}, {0, 5, 0}, {2, -1, 2},
    };
    auto panel = MakePanel();
    panel->Show();
    for (const auto& c : cases) {
        // The starting state is set on the button itself, because the panel's own setter would
        // refuse some of these changes.
        panel->GetButton(2)->SetStateQuiet(c.from);
        panel->SetButtonState(2, c.to);
        EXPECT_EQ(panel->GetButtonState(2), c.result) << c.from << " asked for " << c.to;
    }
    // Indexes outside the seven buttons are ignored when setting and answer 0 when read, even
    // though 4 was asked for.
    panel->SetButtonState(7, 4);
    panel->SetButtonState(-1, 4);
    EXPECT_EQ(panel->GetButtonState(7), 0);
    EXPECT_EQ(panel->GetButtonState(-1), 0);

    // A state set by the scene makes no report; a pressed toggle's click switches it off.
    panel->SetButtonState(CTextWindowPanel::BUTTON_AUTO, CButton::kPressed);
    EXPECT_EQ(m_Recorder.Take(), "");
    Click(*panel, Centre(2));
    EXPECT_EQ(m_Recorder.Take(), "auto off");
}

TEST_F(TextWindowPanelTest, MissingPicturesLeaveTheirPlacesEmptyAndTheRestWorks)
{
    std::filesystem::remove(m_Folders.DataHost("obj\\h_000_000.bmp"));
    std::filesystem::remove(m_Folders.DataHost("obj\\h_001_003.bmp"));
    std::filesystem::remove(m_Folders.DataHost("obj\\h_002_000.bmp"));
    auto panel = MakePanel();
    panel->Show();
    EXPECT_TRUE(panel->IsShown());
    Move(Centre(0).x, Centre(0).y);
    // Eight frames are enough for a caption to reach full opacity, so a black pixel at its place
    // is not just an unfinished fade.
    for (int i = 0; i < 8; ++i)
        Frame(*panel);
    EXPECT_EQ(Pixel(CTextWindowPanel::FrameX + 2, CTextWindowPanel::FrameY + 2), 0u) << "no frame";
    EXPECT_EQ(Pixel(Centre(3).x, Centre(3).y), 0u) << "no skip button";
    const POINT at = CTextWindowPanel::GetButtonInfo(0).captionPosition;
    EXPECT_EQ(Pixel(at.x + 5, at.y + 5), 0u) << "no caption 0";
    Click(*panel, Centre(3));
    EXPECT_EQ(m_Recorder.Take(), "");
    Click(*panel, Centre(5));
    EXPECT_EQ(m_Recorder.Take(), "older");

    // With no pictures at all nothing breaks either.
    std::filesystem::remove_all(m_Folders.DataHost("obj"));
    // A second panel, made once the folder is gone; the calls below must all get through with no
    // picture loaded.
    auto bare = MakePanel();
    bare->ShowHome();
    for (int i : {0, 3, 6})
        Click(*bare, Centre(i));
    EXPECT_EQ(m_Recorder.Take(), "");
    EXPECT_FALSE(bare->IsCursorOverButton());
    bare->Hide();
    Frame(*bare);
}

TEST_F(TextWindowPanelTest, WithoutAnOwnerThePanelDrawsAndTakesNoInput)
{
    // Built directly because MakePanel would give it an owner.
    CTextWindowPanel panel;
    panel.SetListener(&m_Recorder);
    panel.Show();
    Click(panel, Centre(1));
    EXPECT_EQ(m_Recorder.Take(), "");
    // The button is still drawn, but in state 0 although the pointer is on it: without an owner
    // hovering has no effect either.
    EXPECT_EQ(Pixel(Centre(1).x, Centre(1).y), story_test::ButtonColour(1, 0));
}

}  // namespace
