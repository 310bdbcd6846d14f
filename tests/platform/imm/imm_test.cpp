// The input method over SDL's text events: compositions and results as IME messages in order with
// the key messages, the strings read while each is handled, cancel and commit, and the closed
// context that leaves typed text to WM_CHAR.
#include "platform/imm/imm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/codepage.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/test_hooks.h"
#include "platform/user/window.h"

namespace {

// Records what a window procedure sees while input method text arrives. The tests inject text,
// edits or keys, run Pump to deliver them, and compare the entries that Recorder has put in
// g_seen. An entry holds the strings as they read during its message, because a later message may
// change them. ImmNotifyIME and ImmSetOpenStatus reach Recorder before they return, so their
// messages can be checked without a Pump. The fixture gives each test a window and its context,
// and Open must be called before the input method takes any text.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string composition;  // read while the message was handled
    std::string result;
    LONG cursor;
};
// Global because the window procedure is a plain function with no link to the fixture. SetUp
// empties it, and tests empty it again between their steps.
std::vector<Seen> g_seen;

// Asks for the length with no buffer first and then fetches that many bytes. An error code is
// negative and so gives an empty string, just like an empty composition.
std::string Read(HWND window, DWORD index)
{
    HIMC context = ImmGetContext(window);
    const LONG n = ImmGetCompositionStringA(context, index, nullptr, 0);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) ImmGetCompositionStringA(context, index, s.data(), static_cast<DWORD>(n));
    ImmReleaseContext(window, context);
    return s;
}

LRESULT Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION: {
        HIMC context = ImmGetContext(window);
        // The cursor position is the return value of the call itself, so no buffer is needed for
        // it.
        g_seen.push_back({message, wParam, lParam, Read(window, GCS_COMPSTR), Read(window, GCS_RESULTSTR),
                          ImmGetCompositionStringA(context, GCS_CURSORPOS, nullptr, 0)});
        ImmReleaseContext(window, context);
        break;
    }
    default: break;
    }
    // Recorded messages go on to the default handling too, so recording does not swallow them.
    return DefWindowProcA(window, message, wParam, lParam);
}

void Pump()
{
    MSG m;
    // Runs until the queue is empty, including messages posted while others are being handled.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

std::string Cp(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, out));
    return out;
}

std::vector<UINT> Messages()
{
    std::vector<UINT> list;
    for (const Seen& s : g_seen) list.push_back(s.message);
    return list;
}

class ImmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        WNDCLASSEXA c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = &Recorder;
        c.lpszClassName = "ImeRecorder";
        ASSERT_NE(RegisterClassExA(&c), 0);
        m_Window = CreateWindowExA(0, "ImeRecorder", "ime", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_Window, nullptr);
        // Creating the window may itself bring messages. They are drained and dropped here so that
        // a test starts from an empty list.
        Pump();
        g_seen.clear();
        m_Context = ImmGetContext(m_Window);
        ASSERT_NE(m_Context, nullptr);
    }
    void TearDown() override
    {
        // The context belongs to the window, so it is released while the window still exists.
        ImmReleaseContext(m_Window, m_Context);
        DestroyWindow(m_Window);
    }
    void Open() { ASSERT_TRUE(ImmSetOpenStatus(m_Context, TRUE)); }

    HWND m_Window = nullptr;
    HIMC m_Context = nullptr;
};

}  // namespace

TEST_F(ImmTest, AClosedContextLeavesTypedTextToWmChar)
{
    EXPECT_FALSE(ImmGetOpenStatus(m_Context));
    // A closed context refuses both kinds of input method event, and they leave no messages. Plain
    // typed text gets through, one WM_CHAR per letter.
    EXPECT_FALSE(platform::test::InjectImeText(m_Window, "a"));
    EXPECT_FALSE(platform::test::InjectImeEditing(m_Window, "ni", 2));
    platform::test::InjectText(m_Window, "ab");
    Pump();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CHAR, WM_CHAR}));
}

TEST_F(ImmTest, WithoutAnInputMethodTypedTextIsACompositionThatEndsAtOnce)
{
    Open();
    platform::test::InjectText(m_Window, "你a");
    Pump();
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
    EXPECT_EQ(static_cast<DWORD>(g_seen[1].lParam) & GCS_RESULTSTR, GCS_RESULTSTR);
    EXPECT_EQ(g_seen[1].result, Cp("你a"));
    // The first character is C4 E3 in the code page, packed with the lead byte in the high half.
    // The whole text has to be read as the result string.
    EXPECT_EQ(g_seen[1].wParam, 0xC4E3u) << "the first character, lead byte high";
    // The result must still be readable while the end message is handled, though the composition
    // string is already empty.
    EXPECT_EQ(g_seen[2].result, Cp("你a"));
    EXPECT_EQ(g_seen[2].composition, "");
}

TEST_F(ImmTest, ACompositionIsAnnouncedChangeByChangeAndCommitted)
{
    Open();
    platform::test::InjectImeEditing(m_Window, "n", 1);
    platform::test::InjectImeEditing(m_Window, "ni", 2);
    platform::test::InjectImeEditing(m_Window, "你好", 1);
    platform::test::InjectImeText(m_Window, "你好");
    Pump();
    // Four composition messages lie between start and end: one for each of the three edits and one
    // that carries the result.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                             WM_IME_COMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
    const struct {
        std::string composition;
        LONG cursor;
    } changes[] = {{"n", 1}, {"ni", 2}, {Cp("你好"), 2}};
    for (int i = 0; i < 3; ++i) {
        const Seen& s = g_seen[1 + i];
        EXPECT_EQ(static_cast<DWORD>(s.lParam) & (GCS_COMPSTR | GCS_CURSORPOS), GCS_COMPSTR | GCS_CURSORPOS);
        EXPECT_EQ(s.composition, changes[i].composition);
        EXPECT_EQ(s.cursor, changes[i].cursor) << "the cursor in bytes";
    }
    EXPECT_EQ(g_seen[4].result, Cp("你好"));
    EXPECT_EQ(g_seen[4].composition, "");
    EXPECT_EQ(g_seen[5].result, Cp("你好"));
}

TEST_F(ImmTest, PiecesKeepTheirOrderWithKeysAndTheirOwnStrings)
{
    Open();
    platform::test::InjectKey(m_Window, VK_BACK, true);
    platform::test::InjectText(m_Window, "a");
    platform::test::InjectKey(m_Window, VK_LEFT, true);
    platform::test::InjectText(m_Window, "b");
    // Both texts are queued before anything is handled. If the strings were kept in one place, the
    // first end message would already read "b".
    Pump();
    std::vector<std::string> order;
    for (const Seen& s : g_seen) {
        if (s.message == WM_KEYDOWN) order.push_back("key " + std::to_string(s.wParam));
        if (s.message == WM_IME_ENDCOMPOSITION) order.push_back("end " + s.result);
    }
    // The codes are VK_BACK (8) and VK_LEFT (37). Typed text must not overtake a key that was
    // pressed before it.
    EXPECT_EQ(order, (std::vector<std::string>{"key 8", "end a", "key 37", "end b"}));
}

TEST_F(ImmTest, AnEmptyEditEndsTheCompositionWithoutAResult)
{
    Open();
    platform::test::InjectImeEditing(m_Window, "", 0);  // nothing composing: nothing happens
    platform::test::InjectImeEditing(m_Window, "ka", 2);
    platform::test::InjectImeEditing(m_Window, "", 0);
    Pump();
    // Emptying the text is itself a change, so it is announced with an empty string before the end
    // follows.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_COMPOSITION,
                                             WM_IME_ENDCOMPOSITION}));
    EXPECT_EQ(g_seen[2].composition, "");
    EXPECT_EQ(g_seen[3].result, "");
}

TEST_F(ImmTest, CancelDropsAndCompleteCommitsTheComposition)
{
    Open();
    platform::test::InjectImeEditing(m_Window, "abc", 3);
    Pump();
    platform::test::InjectImeEditing(m_Window, "abcd", 4);  // queued, dropped by the cancel
    g_seen.clear();
    EXPECT_TRUE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
    Pump();
    // Only the end arrives, even after Pump: the edit to "abcd" was still waiting and must not
    // start a new composition.
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_ENDCOMPOSITION}));
    EXPECT_EQ(g_seen[0].result, "");
    EXPECT_EQ(Read(m_Window, GCS_COMPSTR), "");

    g_seen.clear();
    EXPECT_TRUE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, CPS_CANCEL, 0)) << "nothing to cancel";
    // Cancelling with nothing composed succeeds but sends nothing.
    EXPECT_TRUE(Messages().empty());

    platform::test::InjectImeEditing(m_Window, "xy", 1);
    Pump();
    g_seen.clear();
    EXPECT_TRUE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
    // The whole composition is committed, although the cursor stood after the first letter.
    EXPECT_EQ(g_seen[1].result, "xy");
    // An action other than NI_COMPOSITIONSTR is refused, and so is CPS_REVERT.
    EXPECT_FALSE(ImmNotifyIME(m_Context, 0x11, CPS_CANCEL, 0));
    EXPECT_FALSE(ImmNotifyIME(m_Context, NI_COMPOSITIONSTR, CPS_REVERT, 0));
}

TEST_F(ImmTest, ClosingWhileComposingCancels)
{
    Open();
    platform::test::InjectImeEditing(m_Window, "abc", 3);
    Pump();
    g_seen.clear();
    EXPECT_TRUE(ImmSetOpenStatus(m_Context, FALSE));
    // Closing ends the composition at once, with no composition message and so no result
    // announced.
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_IME_ENDCOMPOSITION}));
    EXPECT_FALSE(ImmGetOpenStatus(m_Context));
}

TEST_F(ImmTest, CompositionStringsReadAsGdiAsksAndBadCallsFail)
{
    Open();
    platform::test::InjectImeEditing(m_Window, "汉字x", 3);
    Pump();
    // Two double-byte characters and one letter make 5 bytes. The cursor, injected after 3
    // characters, is likewise reported as 5 below.
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_COMPSTR, nullptr, 0), 5);
    char buffer[8] = {};
    // Three bytes hold the first character and half of the second: the copy is cut by bytes and
    // not at a character boundary.
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_COMPSTR, buffer, 3), 3) << "a short buffer takes what fits";
    EXPECT_EQ(std::string(buffer, 3), Cp("汉字x").substr(0, 3));
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_CURSORPOS, nullptr, 0), 5);
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_COMPATTR, nullptr, 0), 5);
    // One clause takes two 32-bit offsets, its start and its end, hence 8 bytes. The attributes
    // above take one byte for each byte of text.
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, GCS_COMPCLAUSE, nullptr, 0), 8);
    EXPECT_EQ(ImmGetCompositionStringA(m_Context, 0x4000, nullptr, 0), IMM_ERROR_GENERAL);
    EXPECT_EQ(ImmGetCompositionStringA(reinterpret_cast<HIMC>(&buffer), GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
    EXPECT_EQ(ImmGetContext(nullptr), nullptr);
    EXPECT_EQ(ImmGetContext(reinterpret_cast<HWND>(0x1234)), nullptr);
    EXPECT_EQ(ImmGetContext(m_Window), m_Context) << "one context per window";
    EXPECT_FALSE(ImmReleaseContext(nullptr, m_Context));
    EXPECT_FALSE(ImmSetOpenStatus(nullptr, TRUE));
}

TEST_F(ImmTest, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    Open();
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape before it. The four bytes of the emoji become a single "?".
    platform::test::InjectText(m_Window, "a\xF0\x9F\x98\x80" "b");  // an emoji between two letters
    Pump();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().result, "a?b");
    // Bytes that are not UTF-8 (a stray byte, a sequence cut off at the end) become "?" as well.
    g_seen.clear();
    // The stray FF gives one "?", and the two bytes left of a three-byte sequence give one more
    // between them.
    platform::test::InjectText(m_Window, "\xFFx\xE4\xBD");
    Pump();
    ASSERT_FALSE(g_seen.empty());
    EXPECT_EQ(g_seen.back().result, "?x?");
}

TEST_F(ImmTest, TheCompositionWindowIsKept)
{
    // A position far off the screen has to come back unchanged, without being clamped to the
    // window.
    COMPOSITIONFORM form{CFS_FORCE_POSITION, POINT{-268435457, -268435457}, RECT{0, 0, 0, 0}};
    EXPECT_TRUE(ImmSetCompositionWindow(m_Context, &form));
    COMPOSITIONFORM back{};
    EXPECT_TRUE(ImmGetCompositionWindow(m_Context, &back));
    EXPECT_EQ(back.dwStyle, CFS_FORCE_POSITION);
    EXPECT_EQ(back.ptCurrentPos.x, -268435457);
    EXPECT_FALSE(ImmSetCompositionWindow(m_Context, nullptr));
}
