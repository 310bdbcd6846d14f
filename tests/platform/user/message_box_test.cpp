/*
 * Checks which button a message box reports when nobody can press one: the default button, unless
 * a test answer or an environment variable names another. The platform keeps a record of the
 * boxes, through which the tests see what was passed in.
 */
#include "platform/user/message_box.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, HeadlessBoxesAnswerAtOnce)
{
    // The dummy video driver has no display: the default button answers.
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO | MB_ICONINFORMATION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},  // no third button: the first
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << c.type;
    const platform::test::MessageBoxRecord record = platform::test::GetMessageBoxRecord();
    // One for each case above; the text, caption and type are those of the last box.
    EXPECT_EQ(record.count, 6u);
    EXPECT_EQ(record.text, "text");
    EXPECT_EQ(record.caption, "caption");
    EXPECT_EQ(record.type, static_cast<UINT>(MB_OKCANCEL | MB_DEFBUTTON3));
}

TEST(MessageBox, ATestAnswerWinsOverTheDefault)
{
    platform::test::SetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "\xD6\xD0", "\xE7\xB5\x82\xE4\xBA\x86", MB_YESNO), IDNO);
    EXPECT_EQ(platform::test::GetMessageBoxRecord().text, "\xD6\xD0") << "the caller's bytes are recorded";
    // Zero takes the answer away, so the default button counts again.
    platform::test::SetMessageBoxAnswer(0);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDYES);
}

TEST(MessageBox, TheEnvironmentCanAnswer)
{
    // OK is the default here, so IDCANCEL can only come from the variable.
    setenv("ZANTORIE_TEST_MESSAGEBOX", "cancel", 1);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL), IDCANCEL);
}

}  // namespace
