// The text-entry field with scripted input: compositions and results through the input method of
// a real window, the 60-byte cut on a character boundary, Backspace, the arrows and Delete, the
// caret's place and blink, and what an inactive field leaves alone.
#include "ui/text_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/imm/imm.h"
#include "platform/kernel/codepage.h"
#include "platform/user/input.h"
#include "platform/user/message.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

namespace {

// The fixture puts one CTextInput behind a real window and drives it two ways. Injected
// input-method text is queued for the window, and Pump dispatches it to Procedure, which hands it
// to the field through g_Input; keys go straight to OnMessage so that its result can be checked.
// The application object is registered before the field is built and removed after the field is
// gone. Text is compared as code-page bytes, where a Chinese character takes two, while cursor
// columns count characters.
std::string Cp(const char* utf8)
{
    std::string out;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, out));
    return out;
}

// The window procedure is a plain function with no access to the fixture, so it finds the field
// here. Null while the window is created and destroyed, when messages go to the default procedure
// alone.
CTextInput* g_Input = nullptr;

// A nonzero result from the field means it has handled the message; zero sends the message on to
// the default procedure.
LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_Input != nullptr) {
        const LRESULT r = g_Input->OnMessage(window, message, wParam, lParam);
        if (r != 0) return r;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The application of the test's thread: only its window matters to the field.
class CTestApp : public IApp {
public:
    explicit CTestApp(HWND window) : m_Window(window) {}
    void Main() override {}
    bool Run() override { return false; }
    bool PostClose() override { return false; }
    bool ForceClose() override { return false; }
    bool Continue() override { return true; }
    void Stop() override {}
    IWindow* GetWindow() override { return nullptr; }
    HWND GetHWnd() override { return m_Window; }
    CTimerThread* GetTimerThread() override { return nullptr; }

private:
    HWND m_Window;
};

// Empties the thread's queue for all its windows. TranslateMessage is not called, so dispatching a
// key message here makes no WM_CHAR.
void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

class TextInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSEXA c{};
        c.cbSize = sizeof(c);
        c.lpfnWndProc = &Procedure;
        c.lpszClassName = "TextInputTest";
        ASSERT_NE(RegisterClassExA(&c), 0);
        m_Window = CreateWindowExA(0, "TextInputTest", "input", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_Window, nullptr);
        Pump();
        m_App = std::make_unique<CTestApp>(m_Window);
        CAppManager::SetApp(m_App.get());
        m_Input = std::make_unique<CTextInput>();
        g_Input = m_Input.get();
        m_Input->SetPosition(265, 161);
    }
    void TearDown() override
    {
        // Cleared before the field is destroyed: DestroyWindow below still sends messages to
        // Procedure, which must not reach a deleted object.
        g_Input = nullptr;
        m_Input.reset();
        CAppManager::RemoveApp(m_App.get());
        DestroyWindow(m_Window);
    }

    // Bypasses the window and the queue, so the caller sees the field's own answer: 1 for handled,
    // 0 for left alone.
    LRESULT Key(int vk) { return m_Input->OnMessage(m_Window, WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }
    // The injected text reaches the field when the queue is pumped; without Pump the checks that
    // follow would see the old text.
    void Type(const char* utf8)
    {
        platform::test::InjectImeText(m_Window, utf8);
        Pump();
    }
    void Compose(const char* utf8, int cursor)
    {
        platform::test::InjectImeEditing(m_Window, utf8, cursor);
        Pump();
    }
    bool ImeOpen()
    {
        // The context is borrowed from the window and has to be released again, so the status is
        // read into a local first.
        HIMC context = ImmGetContext(m_Window);
        const bool open = ImmGetOpenStatus(context) != FALSE;
        ImmReleaseContext(m_Window, context);
        return open;
    }

    HWND m_Window = nullptr;
    std::unique_ptr<CTestApp> m_App;
    std::unique_ptr<CTextInput> m_Input;
};

}  // namespace

TEST_F(TextInputTest, AnInactiveFieldTakesNothing)
{
    EXPECT_FALSE(m_Input->IsActive());
    EXPECT_EQ(Key(VK_BACK), 0);
    EXPECT_EQ(m_Input->OnMessage(m_Window, WM_IME_SETCONTEXT, 1, 0), 0);
    EXPECT_FALSE(platform::test::InjectImeText(m_Window, "a")) << "the input method is closed";
    Pump();
    EXPECT_EQ(m_Input->GetText(), "");
}

TEST_F(TextInputTest, ActivationOpensTheInputMethodWithItsWindowOffScreen)
{
    ASSERT_TRUE(m_Input->Activate());
    EXPECT_TRUE(m_Input->IsActive());
    EXPECT_TRUE(ImeOpen());
    HIMC context = ImmGetContext(m_Window);
    COMPOSITIONFORM form{};
    ImmGetCompositionWindow(context, &form);
    EXPECT_EQ(form.dwStyle, CFS_FORCE_POSITION);
    EXPECT_EQ(form.ptCurrentPos.x, -268435457);
    EXPECT_TRUE(m_Input->GetCaret()->IsValid());
    EXPECT_EQ(m_Input->GetCaret()->GetSize().cy, 24);
    m_Input->Deactivate();
    EXPECT_FALSE(ImeOpen());
    ImmGetCompositionWindow(context, &form);
    EXPECT_EQ(form.dwStyle, CFS_DEFAULT);
    ImmReleaseContext(m_Window, context);
    EXPECT_FALSE(m_Input->GetCaret()->IsValid());
    // A key reopens a closed input method only while the field is active.
    EXPECT_EQ(Key('A'), 0);
    EXPECT_FALSE(ImeOpen());
}

TEST_F(TextInputTest, ACompositionIsShownAndItsResultEntered)
{
    m_Input->Activate();
    Compose("n", 1);
    EXPECT_TRUE(m_Input->IsComposing());
    EXPECT_EQ(m_Input->GetCompositionText(), "n");
    EXPECT_EQ(m_Input->GetCompositionCursor(), 1);
    EXPECT_TRUE(m_Input->GetCompositionBox()->IsValid());
    Compose("你好", 1);
    // Four bytes in the code page but two characters, so the cursor expected below is 1 and not
    // byte offset 2.
    EXPECT_EQ(m_Input->GetCompositionText(), Cp("你好"));
    EXPECT_EQ(m_Input->GetCompositionCursor(), 1) << "in characters";
    // While composing the keys belong to the input method.
    EXPECT_EQ(Key(VK_LEFT), 0);
    EXPECT_EQ(Key(VK_DELETE), 0);
    EXPECT_EQ(Key(VK_BACK), 0);
    Type("你好");
    EXPECT_FALSE(m_Input->IsComposing());
    EXPECT_EQ(m_Input->GetText(), Cp("你好"));
    EXPECT_EQ(m_Input->GetCompositionText(), "");
    EXPECT_EQ(m_Input->GetCursor().x, 2);
    EXPECT_EQ(m_Input->GetTextObject()->GetLineCharCount(0), 2);
    EXPECT_TRUE(m_Input->GetTextObject()->IsActive()) << "shown";
}

TEST_F(TextInputTest, TypedTextWithoutAnInputMethodIsInsertedAtTheCursor)
{
    m_Input->Activate();
    Type("ac");
    // Moves the cursor from column 2 to 1, between the letters; the next result goes in there and
    // leaves the cursor after itself, at 2.
    EXPECT_EQ(Key(VK_LEFT), 1);
    Type("b");
    EXPECT_EQ(m_Input->GetText(), "abc");
    EXPECT_EQ(m_Input->GetCursor().x, 2);
    EXPECT_EQ(m_Input->OnMessage(m_Window, WM_CHAR, 'x', 0), 0) << "characters come only as results";
    EXPECT_EQ(m_Input->GetText(), "abc");
}

TEST_F(TextInputTest, AResultPastSixtyBytesIsCutOnACharacterBoundary)
{
    m_Input->Activate();
    m_Input->SetText(std::string(59, 'a'));
    // SetText does not carry the cursor to the end of the new text, so it is placed by hand before
    // typing.
    m_Input->SetCursor(0, 59);
    Type("汉");
    EXPECT_EQ(m_Input->GetText(), std::string(59, 'a')) << "the two-byte character would end at byte 61";
    m_Input->SetText(std::string(57, 'a'));
    m_Input->SetCursor(0, 57);
    Type("x汉y");
    // From 57 bytes, x makes 58 and the two-byte character 60; y no longer fits and is dropped.
    EXPECT_EQ(m_Input->GetText(), std::string(57, 'a') + "x" + Cp("汉"));
    EXPECT_EQ(m_Input->GetText().size(), 60u);
    // Three characters were typed at column 57, which would give 60, but the text holds 58
    // single-byte characters and one double-byte one, 59 in all.
    EXPECT_EQ(m_Input->GetCursor().x, 59) << "clamped to the characters there are";
}

TEST_F(TextInputTest, BackspaceArrowsAndDeleteWorkInCharacters)
{
    m_Input->Activate();
    m_Input->SetText("a" + Cp("汉") + "b");
    EXPECT_EQ(Key(VK_BACK), 1) << "at column 0: handled, nothing changes";
    EXPECT_EQ(m_Input->GetText(), "a" + Cp("汉") + "b");
    EXPECT_EQ(Key(VK_RIGHT), 1);
    EXPECT_EQ(Key(VK_RIGHT), 1);
    EXPECT_EQ(m_Input->GetCursor().x, 2) << "a two-byte character is one column";
    // Removes both bytes of the character before column 2; removing one would leave half a
    // character in the text.
    EXPECT_EQ(Key(VK_BACK), 1);
    EXPECT_EQ(m_Input->GetText(), "ab");
    EXPECT_EQ(m_Input->GetCursor().x, 1);
    EXPECT_EQ(Key(VK_DELETE), 1);
    EXPECT_EQ(m_Input->GetText(), "a");
    EXPECT_EQ(Key(VK_DELETE), 1) << "at the end: nothing to delete";
    EXPECT_EQ(m_Input->GetText(), "a");
    EXPECT_EQ(Key(VK_RIGHT), 1);
    EXPECT_EQ(m_Input->GetCursor().x, 1) << "clamped at the end";
    EXPECT_EQ(Key(VK_LEFT), 1);
    EXPECT_EQ(Key(VK_LEFT), 1);
    EXPECT_EQ(m_Input->GetCursor().x, 0);
    EXPECT_EQ(Key(VK_UP), 0);
}

TEST_F(TextInputTest, TheCaretStandsAtTheCursor)
{
    m_Input->Activate();
    CSprite* caret = m_Input->GetCaret();
    EXPECT_EQ(caret->GetPosition().x, 265) << "an empty line: at the text's position";
    EXPECT_EQ(caret->GetPosition().y, 161 - 2);
    m_Input->SetText("ab");
    m_Input->SetCursor(0, 2);
    // The cursor is already past the last character, so Right cannot move it; the caret belongs at
    // that character's x plus its width.
    Key(VK_RIGHT);
    POINT last{};
    SIZE size{};
    m_Input->GetTextObject()->GetCharPosition(0, 1, &last);
    m_Input->GetTextObject()->GetCharSize(0, 1, &size);
    EXPECT_EQ(caret->GetPosition().x, last.x + size.cx);
    EXPECT_EQ(caret->GetPosition().y, last.y);
    m_Input->Deactivate();
    // Activating again keeps the text but puts the cursor back to column 0, so the caret moves
    // from behind the b to before the a.
    m_Input->Activate();
    EXPECT_EQ(m_Input->GetText(), "ab") << "the text survives";
    POINT first{};
    m_Input->GetTextObject()->GetCharPosition(0, 0, &first);
    EXPECT_EQ(caret->GetPosition().x, first.x) << "before the first character after Activate";
    EXPECT_EQ(m_Input->GetCursor().x, 0);
}

TEST_F(TextInputTest, TheCaretBlinks)
{
    m_Input->SetBlinkPeriod(3);
    m_Input->Activate();
    std::string seen;
    for (int frame = 0; frame < 14; ++frame) {
        // Sampled before Update, so character i of the string is the state after i updates. With
        // period 3 that is 1 + 4 shown, 3 hidden, 4 shown and the first 2 of the next 3 hidden: 14
        // samples.
        seen += m_Input->GetCaret()->GetAlpha() != 0 ? '#' : '.';
        m_Input->Update();
    }
    // Shown when activated and for p + 1 frames after, then p frames hidden, p + 1 shown.
    EXPECT_EQ(seen, "#####...####..");
    m_Input->HideCaret();
    // After 14 updates the caret is in its last hidden frame and this one would show it again, so
    // a zero alpha here comes from HideCaret and not from the blink.
    m_Input->Update();
    EXPECT_EQ(m_Input->GetCaret()->GetAlpha(), 0);
}

TEST_F(TextInputTest, InputMethodNoticesItAnswers)
{
    m_Input->Activate();
    // The same message gets 0 from an inactive field.
    EXPECT_EQ(m_Input->OnMessage(m_Window, WM_IME_SETCONTEXT, 1, 0), 1);
    for (WPARAM n : {IMN_CHANGECANDIDATE, IMN_CLOSECANDIDATE, IMN_OPENCANDIDATE})
        EXPECT_EQ(m_Input->OnMessage(m_Window, WM_IME_NOTIFY, n, 0), 1);
    // A notice outside the three above gets 0, which lets Procedure pass it to the default
    // procedure.
    EXPECT_EQ(m_Input->OnMessage(m_Window, WM_IME_NOTIFY, 8, 0), 0);
    EXPECT_EQ(m_Input->OnMessage(m_Window, WM_IME_COMPOSITION, 0, GCS_COMPCLAUSE), 1);
    // No result has been injected, so there is nothing to enter and the message is left alone.
    EXPECT_EQ(m_Input->OnMessage(m_Window, WM_IME_COMPOSITION, 0, GCS_RESULTSTR), 0);
}
