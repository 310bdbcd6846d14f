// The application object: the close question, the full-screen switches kept in the settings, the
// content probes and the window title they choose.
#include "game/game_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/file.h"
#include "game/content_tests.h"
#include "game/game_main.h"
#include "game_test_support.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"

namespace {

using game_test::GameFixture;

// Checks the application object by standing in for the player at the close question. The question
// function is replaced by one that writes each call into a shared log and returns the answer
// stored there, so a test sets the answer, sends a close or calls CanClose, and then reads the
// count and texts. The log can also hold an application to which a second close is sent while the
// first question is open. The content tests work on real files in a data folder of their own, and
// because probe results are kept, they are reset around each test.
struct QuestionLog {
    int count = 0;
    std::string text;
    std::string caption;
    UINT type = 0;
    int answer = IDNO;
    CGameApp* app = nullptr;  // when set, a second close arrives while the question is open
    HWND window = nullptr;
};
// Global because the question function is a plain function pointer and has no other way to reach
// the test's data.
QuestionLog g_Log;

int RecordQuestion(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    ++g_Log.count;
    g_Log.text = text;
    g_Log.caption = caption;
    g_Log.type = type;
    if (g_Log.app != nullptr) {
        CGameApp* app = g_Log.app;
        // Cleared before the second close is sent. If that close did ask a question, this function
        // would be entered again, and with the pointer still set it would send closes without end.
        g_Log.app = nullptr;
        EXPECT_EQ(app->OnMessage(g_Log.window, WM_CLOSE, 0, 0), 1);
    }
    return g_Log.answer;
}

class GameAppTest : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        g_Log = QuestionLog{};
        CGameApp::SetQuestionFunction(&RecordQuestion);
    }
    void TearDown() override
    {
        // Null brings the system's message box back, so the recorder does not stay installed for
        // other tests.
        CGameApp::SetQuestionFunction(nullptr);
        GameFixture::TearDown();
    }
};

// The count shows when a question was really asked: it stands at 3 after three asked closes and
// stays there once SETTING_ASK is 0, although CanClose still says yes.
TEST_F(GameAppTest, TheCloseQuestionIsAskedUnlessTheSettingsSayNotTo)
{
    CGameApp app;
    // Before the game main object exists the question is always asked.
    g_Log.answer = IDNO;
    EXPECT_FALSE(app.CanClose());
    EXPECT_EQ(g_Log.count, 1);
    EXPECT_EQ(g_Log.caption, "終了確認");
    EXPECT_EQ(g_Log.text, "ゲームを終了します。\nよろしいですか？");
    EXPECT_EQ(g_Log.type, static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION));

    CGameMain game;
    ASSERT_EQ(game.GetSetting(SETTING_ASK), 1);
    g_Log.answer = IDYES;
    EXPECT_TRUE(app.CanClose());
    EXPECT_EQ(g_Log.count, 2);
    g_Log.answer = IDCANCEL;  // anything but yes keeps the window
    EXPECT_FALSE(app.CanClose());
    game.GetSetting(SETTING_ASK) = 0;
    EXPECT_TRUE(app.CanClose());
    EXPECT_EQ(g_Log.count, 3);
}

// The application as the window's close sees it, without its thread: a stop is only counted.
class CStopCountingApp : public CGameApp {
public:
    // The base class's stop is not called, so a test can go on using the application after a close
    // that was answered with yes.
    void Stop() override { ++stops; }
    int stops = 0;
};

TEST_F(GameAppTest, ASecondCloseWhileTheQuestionIsOpenIsSwallowed)
{
    CStopCountingApp app;
    CGameMain game;
    // Arms the log for one nested close: it is sent from inside the first question and must return
    // 1, handled, without a question of its own.
    g_Log.app = &app;
    g_Log.window = Window();
    g_Log.answer = IDNO;
    EXPECT_EQ(app.OnMessage(Window(), WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(g_Log.count, 1) << "the close that came during the question asked nothing";
    EXPECT_EQ(app.stops, 0) << "no was answered: the game goes on";
    g_Log.answer = IDYES;
    // The log's application was cleared during the first close, so this one runs without a nested
    // close. It must ask again, which shows that the block on second closes ends with the
    // question.
    EXPECT_EQ(app.OnMessage(Window(), WM_CLOSE, 0, 0), 1);
    EXPECT_EQ(g_Log.count, 2);
    EXPECT_EQ(app.stops, 1);
}

TEST_F(GameAppTest, TheSystemMessageBoxIsTheQuestionWithoutATestFunction)
{
    CGameApp::SetQuestionFunction(nullptr);
    platform::test::SetMessageBoxAnswer(IDNO);
    // The record's count is not reset here, so only its growth by one is checked.
    const unsigned before = platform::test::GetMessageBoxRecord().count;
    CGameApp app;
    EXPECT_FALSE(app.CanClose());
    const auto record = platform::test::GetMessageBoxRecord();
    EXPECT_EQ(record.count, before + 1);
    EXPECT_EQ(record.caption, "終了確認");
    platform::test::SetMessageBoxAnswer(0);
}

TEST_F(GameAppTest, AFullScreenSwitchIsKeptInTheSettings)
{
    CGameApp app;
    // No CGameMain exists yet, so this call only has to return without touching any settings.
    app.OnFullScreenChanged(32);  // without a game: nothing to keep
    CGameMain game;
    app.OnFullScreenChanged(24);
    EXPECT_EQ(game.GetSetting(SETTING_DISPLAY_MODE), 24);
    app.OnFullScreenChanged(0);
    EXPECT_EQ(game.GetSetting(SETTING_DISPLAY_MODE), 0);
}

class ContentTestsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetContentTests(); }
    void TearDown() override { ResetContentTests(); }
    game_test::GameFolders m_Folders;
};

TEST_F(ContentTestsTest, TheProbesAndTheTitleTheyChoose)
{
    // The full pack counts as present with anm_full, or with anm_part and cfg.pak together;
    // anm_part alone gives only the part. Row three has no anm_full file and still gets the full
    // title, while row four, without cfg.pak, gets the shorter one. The full title wins when both
    // packs are present.
    const struct {
        bool cfgPak, part, full;
        bool missing, hasPart, hasFull, hasAny;
        const char* title;
    } cases[] = {
        {true, false, false, false, false, false, false, "Zantorie！"},
        {false, false, false, true, false, false, false, "Zantorie！"},
        {true, true, false, false, true, true, true, "Zantorie！ Full Motion Edition"},
        {false, true, false, true, true, false, true, "Zantorie！ Motion Edition"},
        {false, true, true, true, true, true, true, "Zantorie！ Full Motion Edition"},
        {true, false, true, false, false, true, true, "Zantorie！ Full Motion Edition"},
        {false, false, true, true, false, true, true, "Zantorie！ Full Motion Edition"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(m_Folders.DataHost(""));
        std::filesystem::create_directories(m_Folders.DataHost(""));
        if (c.cfgPak) m_Folders.PutData("cfg.pak", "x");
        if (c.part) m_Folders.PutData("pt\\anm_part", "x");
        if (c.full) m_Folders.PutData("pt\\anm_full", "x");
        // The reset has to follow the file changes, or the probes would answer with the results
        // kept from the case before.
        ResetContentTests();
        const std::string what = std::string(c.cfgPak ? "cfg.pak " : "") + (c.part ? "anm_part " : "") + (c.full ? "anm_full" : "");
        EXPECT_EQ(IsCfgPackMissing(), c.missing) << what;
        EXPECT_EQ(HasAnimePartPack(), c.hasPart) << what;
        EXPECT_EQ(HasAnimeFullPack(), c.hasFull) << what;
        EXPECT_EQ(HasAnimePack(), c.hasAny) << what;
        EXPECT_EQ(CGameApp::WindowTitle(), c.title) << what;
    }
}

TEST_F(ContentTestsTest, EachProbeIsMadeOnceAndNeverOnTheCdRom)
{
    // A CD-ROM drive that holds every optional file: a probe does not look there.
    std::filesystem::create_directories(m_Folders.Root() + "/cd/data/gamedata/pt");
    for (const char* name : {"cfg.pak", "pt/anm_part", "pt/anm_full"})
        std::ofstream(m_Folders.Root() + "/cd/data/gamedata/" + name) << "x";
    platform::SetCdRomFolder(m_Folders.Root() + "/cd");
    ASSERT_TRUE(g_CdRomFallback.load());
    // The first calls make the probes: the files exist only on the CD-ROM, yet they are reported
    // as missing.
    EXPECT_TRUE(IsCfgPackMissing());
    EXPECT_FALSE(HasAnimePack());
    EXPECT_TRUE(g_CdRomFallback.load()) << "the fallback is restored";

    // Files added later are not seen.
    m_Folders.PutData("cfg.pak", "x");
    m_Folders.PutData("pt\\anm_part", "x");
    // The files are now in the data folder, but the answers from before they were added still hold
    // until ResetContentTests is called.
    EXPECT_TRUE(IsCfgPackMissing());
    EXPECT_FALSE(HasAnimePartPack());
    platform::SetCdRomFolder("");
}

}  // namespace
