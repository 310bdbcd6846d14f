/*
 * Turns UTF-8 names into code-page names; a failed conversion fails the test.
 */
#include "tests/files/scratch.h"

#include "platform/kernel/codepage.h"

std::string CodePage(const std::string& utf8)
{
    std::string text;
    EXPECT_TRUE(platform::Utf8ToCodePage(utf8, text)) << utf8;
    return text;
}
