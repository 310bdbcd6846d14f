// The save and load screen in a game of the test's own: pictures of known colours under the
// names the screen loads, slot files written and read back through the stores, the main loop's
// frame driven one pass at a time with injected input.
#include "game/saveload/save_load_scene.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/title/title_backdrop.h"
#include "platform/user/input.h"
#include "tests/game/extras/music_room_fixture.h"

namespace {

using music_test::Rgb;

constexpr DWORD kPageColour = Rgb(60, 60, 70);
// Each digit has its own red value, from 30 for 0 to 210 for 9, so one pixel tells which digit was
// drawn.
DWORD DigitColour(int d) { return Rgb(30 + 20 * d, 200, 50); }
constexpr int kDigitW = 10, kDigitH = 14;

// A typical test prepares slots, settings and the live store first, then calls Open, acts through
// clicks and keys, and checks the files on disk as well as the screen's state. Game() hands out
// the running game, and resetting m_Game ends it so that a loop can begin its next round afresh.
class SaveLoadSceneTest : public music_test::MusicRoomTest {
protected:
    void SetUp() override
    {
        music_test::MusicRoomTest::SetUp();
        Picture("obj\\d_006_000.bmp", 700, {kPageColour}, 520);
        for (int i = 0; i < 15; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "obj\\d_002_%03d.bmp", i);
            // Pictures 2 to 11 are the digits 0 to 9; ExpectedDigit adds the same 2.
            const DWORD colour = i >= 2 && i <= 11 ? DigitColour(i - 2) : Rgb(200, 40, 10 * i);
            Picture(name, kDigitW, {colour}, kDigitH);
        }
    }
    // Not part of SetUp: a test that leaves this call out gets an overwrite question that cannot
    // be shown and counts as a no.
    void PutDialogPictures() const
    {
        Picture("obj\\d_007_002.bmp", 300, {Rgb(40, 60, 200)}, 120);
        Picture(CConfirmDialog::MaskFile, 300, {Rgb(128, 128, 128)}, 120);
        for (const char* name : {"obj\\d_009_000.bmp", "obj\\d_009_001.bmp"})
            Picture(name, 60, {Rgb(200, 0, 40), Rgb(200, 40, 40), Rgb(200, 80, 40), Rgb(200, 120, 40), Rgb(200, 160, 40)},
                    30);
    }
    std::string SaveHost(const std::string& name) const { return m_Folders.Root() + "/save/" + name; }
    // Reads in binary mode so that comparisons are exact; a file that does not exist gives an
    // empty string.
    static std::string Bytes(const std::string& host)
    {
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A slot file as the screen writes one, holding a game.
    void PutSlot(int slot, int marker, const std::string& comment, int hour = 9, int minute = 5, int counter = 7)
    {
        CSaveStore store;
        store.SetFileName(save_slot::SlotFileName(slot));
        // The counts are those of the live store, and ReadSlot uses the same ones to read the file
        // back.
        store.SetIntCount(CGameMain::LiveIntCount);
        store.SetStringCount(CGameMain::LiveStringCount);
        store.GetInt(7) = marker;
        store.GetInt(CSaveLoadScene::kUsedInt) = 1;
        // Year, month, day, hour, minute and second fill the six ints right after the used flag.
        const int stamp[6] = {2026, 12, 27, hour, minute, 30};
        for (int i = 0; i < 6; ++i) store.GetInt(CSaveLoadScene::kUsedInt + 1 + i) = stamp[i];
        store.GetInt(CSaveLoadScene::kCounterInt) = counter;
        store.GetString(CSaveLoadScene::kCommentString) = comment;
        ASSERT_TRUE(store.Save());
    }
    // Loads a fresh store from disk, so a test sees what was written and not what the screen holds
    // in memory. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    CSaveStore ReadSlot(int slot)
    {
        CSaveStore store;
        store.SetFileName(save_slot::SlotFileName(slot));
        store.SetIntCount(CGameMain::LiveIntCount);
        store.SetStringCount(CGameMain::LiveStringCount);
        EXPECT_TRUE(store.Load());
        return store;
    }
    // Null while another scene is current, for instance after the screen was left. It hides the
    // base fixture's Screen(x, y), which therefore has to be called with its class name.
    CSaveLoadScene* Screen() { return dynamic_cast<CSaveLoadScene*>(Manager()->GetCurrentScene()); }
    // The title menu is made current first and the screen is pushed on top of it, so leaving the
    // screen leads back to the menu. Each request is followed by a frame that carries it out.
    // Whatever the screen reads on entry, such as slot files and the last saved setting, must be
    // in place before this call.
    void Open(int scene)
    {
        Game();
        Manager()->RequestChange(GAMESCENE_TITLE_MENU);
        Frame();
        Manager()->RequestPush(scene);
        Frame();
        ASSERT_NE(Screen(), nullptr);
        Frames(25);  // the page's cross-fade
    }
    void ClickRow(int row)
    {
        const POINT at = CSaveLoadScene::RowPosition(row);
        ClickAt(at.x + 150, at.y + 30);
    }
    // The colour the page image holds at a point of the page (the sprite stands 8 lines lower).
    DWORD PagePixel(int x, int y) { return Screen()->GetPageSprite()->GetImage()->GetPixel(x, y); }
    // Takes the colour from the picture file itself, loaded through CSurface; (1, 1) lies inside
    // even the 10 by 14 digits.
    static DWORD Expected(const char* name)
    {
        CSurface picture;
        EXPECT_TRUE(picture.Load(name, 0, false));
        return picture.GetPixel(1, 1);
    }
    static DWORD ExpectedDigit(int d)
    {
        char name[32];
        std::snprintf(name, sizeof name, "obj\\d_002_%03d.bmp", d + 2);
        return Expected(name);
    }
    // Runs at most 120 frames and stops early if the screen goes away. If the state already holds,
    // no frame is run, so a test that expects the state it started from may have to run frames
    // itself.
    void WaitForState(int state)
    {
        for (int i = 0; i < 120 && Screen() != nullptr && Screen()->GetState() != state; ++i) Frame();
        ASSERT_NE(Screen(), nullptr);
        ASSERT_EQ(Screen()->GetState(), state);
    }
};

TEST_F(SaveLoadSceneTest, TheFactoryMakesTheScreenForItsFourNumbers)
{
    CGameSceneFactory factory(&Game());
    const struct {
        int number;
        bool load, fromTitle;
    } cases[] = {{GAMESCENE_LOAD_FROM_TITLE, true, true},
                 {GAMESCENE_SAVE_FROM_TITLE, false, true},
                 {GAMESCENE_LOAD_IN_GAME, true, false},
                 {GAMESCENE_SAVE_IN_GAME, false, false}};
    for (const auto& c : cases) {
        CScene* scene = factory.Create(c.number);
        auto* screen = dynamic_cast<CSaveLoadScene*>(scene);
        ASSERT_NE(screen, nullptr) << c.number;
        EXPECT_EQ(screen->IsLoadMode(), c.load) << c.number;
        EXPECT_EQ(screen->IsFromTitle(), c.fromTitle) << c.number;
        EXPECT_EQ(scene->GetOwner(), &Game());
        factory.Release(scene);
    }
    // A screen that was made and never entered writes nothing.
    EXPECT_FALSE(std::filesystem::exists(SaveHost("save01.sav")));
}

TEST_F(SaveLoadSceneTest, SavingIntoAnEmptySlotWritesItAndAsksForTheComment)
{
    // Asking is on, yet an empty slot has nothing to overwrite: the save goes straight to the
    // comment.
    Game().GetSetting(SETTING_ASK) = 1;
    Game().GetLiveStore()->GetInt(7) = 42;
    Open(GAMESCENE_SAVE_IN_GAME);
    ClickRow(1);
    WaitForState(CSaveLoadScene::STATE_COMMENTING);
    EXPECT_TRUE(Screen()->GetCommentEntry(1)->IsActive());
    // The setting keeps the index counted from 0, while the file for slot 1 is save02.sav.
    EXPECT_EQ(Game().GetSetting(CSaveLoadScene::kLastSavedSetting), 1);
    {
        // The game is on disk before any comment is typed; committing the comment later writes the
        // file again.
        CSaveStore slot = ReadSlot(1);
        EXPECT_EQ(slot.GetInt(7), 42);
        EXPECT_EQ(slot.GetInt(CSaveLoadScene::kUsedInt), 1);
        EXPECT_EQ(slot.GetString(CSaveLoadScene::kCommentString), "");
    }
    CSurface thumbnail;
    ASSERT_TRUE(thumbnail.Load("save\\image02.bmp", 24, false));
    EXPECT_EQ(thumbnail.GetSize().cx, save_slot::kThumbnailWidth);
    EXPECT_EQ(thumbnail.GetSize().cy, save_slot::kThumbnailHeight);
    EXPECT_FALSE(std::filesystem::exists(SaveHost("image02.bmp.tmp")));

    // The comment is cut to its line length when it is committed with Enter.
    const std::string typed = std::string(30, 'c') + "-and-more-than-fits";
    // 30 + 19 = 49 characters, of which the first 36 are kept.
    Screen()->GetCommentEntry(1)->SetText(typed);
    KeyFrame(VK_RETURN);
    Frame();
    ASSERT_EQ(Screen()->GetState(), CSaveLoadScene::STATE_CHOOSING);
    EXPECT_FALSE(Screen()->GetCommentEntry(1)->IsActive());
    EXPECT_EQ(ReadSlot(1).GetString(CSaveLoadScene::kCommentString), save_slot::CutComment(typed));
    EXPECT_EQ(ReadSlot(1).GetString(CSaveLoadScene::kCommentString).size(), 36u);
    EXPECT_EQ(ReadSlot(1).GetInt(7), 42);
    // No other slot was written.
    for (int n : {1, 3, 4, 20}) {
        // save02.sav is missing from this list because it belongs to slot 1, the one just saved.
        char name[32];
        std::snprintf(name, sizeof name, "save%02d.sav", n);
        EXPECT_FALSE(std::filesystem::exists(SaveHost(name))) << name;
    }
}

TEST_F(SaveLoadSceneTest, ACommentTypedThroughTheInputMethodIsStoredOnce)
{
    Open(GAMESCENE_SAVE_IN_GAME);
    ClickRow(2);
    WaitForState(CSaveLoadScene::STATE_COMMENTING);
    // The injected text is UTF-8 and the entry holds CP936: the two characters shrink from three
    // bytes to two each, so 9 bytes go in and 7 come out.
    platform::test::InjectText(Window(), "\xE6\xB2\xB3\xE8\xBE\xB9 ok");  // two CP936 characters and " ok"
    Frames(3);
    EXPECT_EQ(Screen()->GetCommentEntry(2)->GetText(), "\xBA\xD3\xB1\xDF ok");
    KeyFrame(VK_RETURN);
    Frame();
    ASSERT_EQ(Screen()->GetState(), CSaveLoadScene::STATE_CHOOSING);
    EXPECT_EQ(ReadSlot(2).GetString(CSaveLoadScene::kCommentString), "\xBA\xD3\xB1\xDF ok");
}

bool NineOFive(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    year = 2027, month = 1, day = 2, hour = 9, minute = 5, second = 7;
    return true;
}
bool NoClock(int& year, int& month, int& day, int& hour, int& minute, int& second)
{
    // A clock that fails may leave anything in its outputs.
    year = month = day = hour = minute = second = -99;
    // With false returned, the -99 values above must not reach the slot; the stamp is six zeros.
    return false;
}

TEST_F(SaveLoadSceneTest, ASaveIsStampedWithTheClockOrWithZerosWithoutOne)
{
    const struct {
        CSaveLoadScene::DateSource source;
        std::array<int, 6> stamp;
    } cases[] = {{&NineOFive, {2027, 1, 2, 9, 5, 7}}, {&NoClock, {0, 0, 0, 0, 0, 0}}};
    for (const auto& c : cases) {
        // The source is static and outlives the screen and the game, so it is taken away again
        // after the loop.
        CSaveLoadScene::SetDateSource(c.source);
        Game().GetSetting(SETTING_ASK) = 0;
        Open(GAMESCENE_SAVE_IN_GAME);
        ClickRow(2);
        WaitForState(CSaveLoadScene::STATE_COMMENTING);
        const CSaveStore slot = ReadSlot(2);
        EXPECT_EQ(slot.GetInt(CSaveLoadScene::kUsedInt), 1);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(slot.GetInt(CSaveLoadScene::kUsedInt + 1 + i), c.stamp[static_cast<size_t>(i)]) << i;
        m_Game.reset();
        // Without this the second round would overwrite a used slot instead of filling an empty
        // one, which is a different path through the screen.
        std::filesystem::remove(SaveHost("save03.sav"));
    }
    CSaveLoadScene::SetDateSource(nullptr);
}

TEST_F(SaveLoadSceneTest, TheThumbnailIsTheBackgroundWithUpToThreeCharactersAtTheirPlaces)
{
    // The background covers the whole thumbnail, while each character is 20 wide and 50 high, so
    // background shows beside and below them.
    Picture("obj\\small\\bg.bmp", save_slot::kThumbnailWidth, {Rgb(0, 0, 200)}, save_slot::kThumbnailHeight);
    const DWORD characters[3] = {Rgb(200, 0, 0), Rgb(0, 200, 0), Rgb(200, 200, 0)};
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "obj\\small\\ch%d.bmp", i);
        Picture(name, 20, {characters[i]}, 50);
    }
    CSaveStore* live = Game().GetLiveStore();
    // Layer 0 is the background and layers 1 to 3 are the characters; names and shown flags are
    // indexed by the same layer number.
    live->GetString(CSaveLoadScene::kLayerNameString) = "obj\\small\\bg.bmp";
    for (int i = 0; i < 3; ++i)
        live->GetString(CSaveLoadScene::kLayerNameString + 1 + i) = "obj\\small\\ch" + std::to_string(i) + ".bmp";
    for (int layer = 0; layer < 4; ++layer) live->GetInt(CSaveLoadScene::kLayerShownInt + layer) = 1;
    // Layer 3 is hidden on the second save.
    Game().GetSetting(SETTING_ASK) = 0;
    Open(GAMESCENE_SAVE_IN_GAME);
    ClickRow(0);
    WaitForState(CSaveLoadScene::STATE_COMMENTING);
    CSurface thumbnail;
    ASSERT_TRUE(thumbnail.Load("save\\image01.bmp", 24, false));
    // (145 - 20) / 2 = 62 for layer 1, 62 - 36 for layer 2, 62 + 36 for layer 3.
    const struct {
        int x;
        DWORD colour;
    } places[] = {{62 + 5, characters[0]}, {26 + 5, characters[1]}, {98 + 5, characters[2]}, {5, Rgb(0, 0, 200)},
                  {140, Rgb(0, 0, 200)}};
    // Row 10 crosses all three characters, and 5 columns past a left edge is inside its 20;
    // columns 5 and 140 lie outside them all.
    for (const auto& p : places) EXPECT_EQ(thumbnail.GetPixel(p.x, 10), p.colour) << p.x;
    EXPECT_EQ(thumbnail.GetPixel(67, 80), Rgb(0, 0, 200));

    // Without a background picture the base is black; a hidden layer is left out.
    live->GetString(CSaveLoadScene::kLayerNameString) = "obj\\small\\missing.bmp";
    // The live store is changed while the screen is open, so the second thumbnail has to be
    // composed at the moment of saving.
    live->GetInt(CSaveLoadScene::kLayerShownInt + 3) = 0;
    KeyFrame(VK_ESCAPE);
    WaitForState(CSaveLoadScene::STATE_CHOOSING);
    ClickRow(0);
    WaitForState(CSaveLoadScene::STATE_CHOOSING);
    // STATE_CHOOSING also holds before the save, so the extra frames give it time to finish.
    Frames(3);
    ASSERT_TRUE(thumbnail.Load("save\\image01.bmp", 24, false));
    EXPECT_EQ(thumbnail.GetSize().cx, save_slot::kThumbnailWidth);
    EXPECT_EQ(thumbnail.GetPixel(62 + 5, 10), characters[0]);
    EXPECT_EQ(thumbnail.GetPixel(98 + 5, 10), 0u);
    EXPECT_EQ(thumbnail.GetPixel(5, 10), 0u);
    EXPECT_FALSE(std::filesystem::exists(SaveHost("image01.bmp.tmp")));
}

TEST_F(SaveLoadSceneTest, OverwritingAsksUnlessTheSettingSaysNoAndKeepsTheOldComment)
{
    // Both rounds start from a used slot with marker 1 and a live store with 99, so the marker
    // read back tells whether the file was replaced.
    for (bool ask : {true, false}) {
        SCOPED_TRACE(ask);
        PutDialogPictures();
        PutSlot(0, 1, "old comment");
        Game().GetSetting(SETTING_ASK) = ask ? 1 : 0;
        Game().GetLiveStore()->GetInt(7) = 99;
        Open(GAMESCENE_SAVE_IN_GAME);
        ClickRow(0);
        if (ask) {
            WaitForState(CSaveLoadScene::STATE_CONFIRMING);
            EXPECT_TRUE(Screen()->GetConfirmDialog()->IsOpen());
            EXPECT_EQ(ReadSlot(0).GetInt(7), 1);
            // The dialog takes some frames to appear; the click waits until it is fully shown, for
            // 40 frames at most.
            for (int i = 0; i < 40 && Screen()->GetConfirmDialog()->GetState() != CConfirmDialog::STATE_SHOWN; ++i)
                Frame();
            ClickAt(CConfirmDialog::YesX + 30, CConfirmDialog::ButtonY + 15);
        }
        // A slot that already has a comment goes back to choosing without asking for one.
        WaitForState(CSaveLoadScene::STATE_CHOOSING);
        const CSaveStore slot = ReadSlot(0);
        EXPECT_EQ(slot.GetInt(7), 99);
        EXPECT_EQ(slot.GetString(CSaveLoadScene::kCommentString), "old comment");
        EXPECT_FALSE(Screen()->GetCommentEntry(0)->IsActive());
        EXPECT_TRUE(Screen()->GetInputGroup()->IsEnabled(Screen()->GetButton(CSaveLoadScene::BUTTON_BACK)));
        m_Game.reset();
    }
}

TEST_F(SaveLoadSceneTest, AnOverwriteQuestionWithoutItsPictureIsANoAndTheScreenTakesInputAgain)
{
    PutSlot(0, 1, "kept");
    Game().GetSetting(SETTING_ASK) = 1;
    Game().GetLiveStore()->GetInt(7) = 99;
    Open(GAMESCENE_SAVE_IN_GAME);
    // PutDialogPictures is not called here, so the question cannot be shown and counts as refused:
    // the selection is taken back and the file keeps marker 1 instead of 99.
    ClickRow(0);
    WaitForState(CSaveLoadScene::STATE_CHOOSING);
    EXPECT_FALSE(Screen()->GetSlotList()->IsSelected());
    EXPECT_TRUE(Screen()->GetInputGroup()->IsEnabled(Screen()->GetButton(CSaveLoadScene::BUTTON_BACK)));
    EXPECT_EQ(ReadSlot(0).GetInt(7), 1);
    // The row can be picked again.
    ClickRow(0);
    WaitForState(CSaveLoadScene::STATE_CHOOSING);
    EXPECT_EQ(ReadSlot(0).GetInt(7), 1);
}

TEST_F(SaveLoadSceneTest, TheRowShowsTheDateAndTheCounterDigitByDigit)
{
    // The date from PutSlot is 2026-12-27; the single-digit hour and minute check the leading
    // zeros.
    PutSlot(0, 1, "", 9, 5, 123);
    Open(GAMESCENE_LOAD_IN_GAME);
    const int y0 = CSaveLoadScene::kRowTop;
    // Slot number 01.
    EXPECT_EQ(PagePixel(CSaveLoadScene::kNumberX + 1, y0 + 1), ExpectedDigit(0));
    // Digits stand 12 apart, so + 13 is one column inside the second digit.
    EXPECT_EQ(PagePixel(CSaveLoadScene::kNumberX + 13, y0 + 1), ExpectedDigit(1));
    // 09:05.
    const struct {
        // The hour starts at 582, the minute at 642 and the year at 378.
        int x, digit;
    } digits[] = {{582, 0}, {594, 9}, {642, 0}, {654, 5}, {378, 2}, {390, 0}, {402, 2}, {414, 6}};
    for (const auto& d : digits) EXPECT_EQ(PagePixel(d.x + 1, y0 + 1), ExpectedDigit(d.digit)) << d.x;
    // A counter of 123: no tens digit, 3 as its units.
    EXPECT_EQ(PagePixel(CSaveLoadScene::kCounterX + 1, y0 + 41), Expected("obj\\d_006_000.bmp"));
    EXPECT_EQ(PagePixel(CSaveLoadScene::kCounterX + 13, y0 + 41), ExpectedDigit(3));
    // No thumbnail file: the place is black.
    EXPECT_EQ(PagePixel(CSaveLoadScene::kThumbnailX + 20, y0 + 20), 0u);
    // The page is on the screen, digits and all.
    Frames(2);
    EXPECT_EQ(MusicRoomTest::Screen(30, 300), Expected("obj\\d_006_000.bmp"));
    EXPECT_EQ(MusicRoomTest::Screen(594 + 1, CSaveLoadScene::kPageY + y0 + 1), ExpectedDigit(9));
}

TEST_F(SaveLoadSceneTest, FromTheTitleOnlyLoadingAndBack)
{
    PutSlot(2, 5, "");
    Open(GAMESCENE_LOAD_FROM_TITLE);
    CSaveLoadScene* screen = Screen();
    EXPECT_TRUE(screen->IsLoadMode());
    for (int button : {CSaveLoadScene::BUTTON_SAVE_MODE, CSaveLoadScene::BUTTON_LOAD_MODE})
        EXPECT_FALSE(screen->GetInputGroup()->IsEnabled(screen->GetButton(button))) << button;
    EXPECT_TRUE(screen->GetInputGroup()->IsEnabled(screen->GetButton(CSaveLoadScene::BUTTON_BACK)));
    // Empty rows cannot be picked on the load page.
    ClickRow(0);
    EXPECT_EQ(screen->GetState(), CSaveLoadScene::STATE_CHOOSING);
    EXPECT_FALSE(screen->GetSlotList()->IsSelected());
    KeyFrame(VK_ESCAPE);
    Frames(25);
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
    EXPECT_FALSE(std::filesystem::exists(SaveHost("save01.sav")));
}

TEST_F(SaveLoadSceneTest, SpaceAndEnterNeitherDecideNorCancel)
{
    // With asking off and row 1 empty, a key that wrongly decided would write save02.sav at once,
    // which the check after the loop would find.
    Game().GetSetting(SETTING_ASK) = 0;
    Open(GAMESCENE_SAVE_IN_GAME);
    const POINT at = CSaveLoadScene::RowPosition(1);
    Move(at.x + 150, at.y + 30);
    Frames(3);
    for (int key : {VK_SPACE, VK_RETURN}) {
        KeyFrame(key);
        Frames(3);
        EXPECT_EQ(Current(), GAMESCENE_SAVE_IN_GAME) << key;
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(Screen()->GetState(), CSaveLoadScene::STATE_CHOOSING) << key;
    }
    EXPECT_FALSE(std::filesystem::exists(SaveHost("save02.sav")));
    KeyFrame(VK_ESCAPE);
    Frames(25);
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
}

TEST_F(SaveLoadSceneTest, ADamagedSlotShowsEmptyAndItsFileOutlivesTheScreen)
{
    std::filesystem::create_directories(m_Folders.Root() + "/save");
    const std::string damaged = "not a slot file at all";
    {
        std::ofstream out(SaveHost("save03.sav"), std::ios::binary);
        out << damaged;
    }
    PutSlot(3, 8, "fine");
    const std::string fine = Bytes(SaveHost("save04.sav"));
    {
        std::ofstream out(SaveHost("image04.bmp"), std::ios::binary);
        out << "BM and nothing after";
    }
    Game().GetSetting(SETTING_ASK) = 0;
    Open(GAMESCENE_SAVE_IN_GAME);
    // A slot file that fails to load leaves the used flag at 0, so the row counts as empty.
    EXPECT_EQ(Screen()->GetSlot(2)->GetInt(CSaveLoadScene::kUsedInt), 0);
    EXPECT_EQ(Screen()->GetSlot(3)->GetInt(7), 8);
    // Its damaged thumbnail shows black.
    EXPECT_EQ(PagePixel(CSaveLoadScene::kThumbnailX + 20, CSaveLoadScene::kRowTop + 3 * CSaveLoadScene::kRowHeight + 20),
              0u);
    // Another slot saved on the same visit.
    ClickRow(0);
    WaitForState(CSaveLoadScene::STATE_COMMENTING);
    // The first Escape only ends the comment entry; the second one below leaves the screen.
    KeyFrame(VK_ESCAPE);
    Frame();
    WaitForState(CSaveLoadScene::STATE_CHOOSING);
    KeyFrame(VK_ESCAPE);
    Frames(25);
    EXPECT_EQ(Current(), GAMESCENE_TITLE_MENU);
    // Leaving must not write back the slots that were only shown: not the damaged file, not the
    // good one, and no files for the empty slots.
    EXPECT_EQ(Bytes(SaveHost("save03.sav")), damaged);
    EXPECT_EQ(Bytes(SaveHost("save04.sav")), fine);
    EXPECT_TRUE(std::filesystem::exists(SaveHost("save01.sav")));
    EXPECT_FALSE(std::filesystem::exists(SaveHost("save02.sav")));
    EXPECT_FALSE(std::filesystem::exists(SaveHost("save05.sav")));
}

TEST_F(SaveLoadSceneTest, TheFirstPageIsThatOfTheLastSavedSlot)
{
    const struct {
        // Four slots to a page: 7 / 4 = 1 and 19 / 4 = 4. Values outside 0 to 19 give page 0.
        int item, page;
    } cases[] = {{0, 0}, {7, 1}, {19, 4}, {20, 0}, {-3, 0}, {100000, 0}};
    for (const auto& c : cases) {
        Game().GetSetting(CSaveLoadScene::kLastSavedSetting) = c.item;
        Open(GAMESCENE_LOAD_IN_GAME);
        EXPECT_EQ(Screen()->GetPage(), c.page) << c.item;
        m_Game.reset();
    }
}

TEST_F(SaveLoadSceneTest, LoadingCopiesTheSlotIntoTheLiveStoreAndStartsTheStory)
{
    PutSlot(0, 5, "");
    Open(GAMESCENE_LOAD_IN_GAME);
    ClickRow(0);
    // The story takes the live store over once it starts: look at it while the screen fades out.
    WaitForState(CSaveLoadScene::STATE_LEAVING);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CSaveLoadScene::kUsedInt), 1);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(CSaveLoadScene::kUsedInt + 1), 2026);
    EXPECT_EQ(Game().GetLiveStore()->GetInt(7), 5);
    for (int i = 0; i < 80 && Current() != GAMESCENE_GAME_MODE; ++i) Frame();
    EXPECT_EQ(Current(), GAMESCENE_GAME_MODE);
}

}  // namespace
