// Wide names: the game's code page and UTF-8 to code points and back.
#include "platform/dshow/wide_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both strings are given without their terminator; the test adds it where it compares.
struct WideCase {
    const char* name;
    UINT codePage;
    std::string text;
    std::wstring wide;
};

// The instantiation below has a prefix, so these cases run as Texts/WideText and stay apart from
// the plain WideText test further down.
class WideText : public testing::TestWithParam<WideCase> {};

TEST_P(WideText, ConvertsBothWaysWithTheTerminator)
{
    const WideCase c = GetParam();
    const int needed = MultiByteToWideChar(c.codePage, 0, c.text.c_str(), -1, nullptr, 0);
    // A length of -1 includes the terminator in the count. The CodePage case has 12 wide
    // characters, so 13 are needed.
    ASSERT_EQ(needed, static_cast<int>(c.wide.size()) + 1);
    std::wstring wide(static_cast<std::size_t>(needed), L'?');
    ASSERT_EQ(MultiByteToWideChar(c.codePage, 0, c.text.c_str(), -1, wide.data(), needed), needed);
    // The appended null makes the comparison cover the terminator too, which c_str() alone would
    // hide.
    EXPECT_EQ(wide, c.wide + L'\0');
    // Too small a buffer fails (a size of 0 asks for the size).
    if (needed > 1) {
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.text.c_str(), -1, wide.data(), needed - 1), 0);
    }
    const int bytes = WideCharToMultiByte(c.codePage, 0, c.wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // Bytes and characters differ in number: the CodePage text is 14 bytes for 12 characters, so
    // 15 is expected here.
    ASSERT_EQ(bytes, static_cast<int>(c.text.size()) + 1);
    std::string back(static_cast<std::size_t>(bytes), '?');
    ASSERT_EQ(WideCharToMultiByte(c.codePage, 0, c.wide.c_str(), -1, back.data(), bytes, nullptr, nullptr), bytes);
    EXPECT_EQ(back, c.text + '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WideText,
    testing::Values(WideCase{"Ascii", CP_ACP, "Z:\\game\\temp", L"Z:\\game\\temp"},
                    WideCase{"CodePage", CP_ACP, "movie\\\xC4\xE3\xBA\xC3.avi", L"movie\\\u4F60\u597D.avi"},
                    WideCase{"Utf8", CP_UTF8, "\xE5\x8B\x95\xE7\x94\xBB", L"\u52D5\u753B"},
                    WideCase{"Empty", CP_ACP, "", L""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideText, InvalidTextAndUnknownCodePagesFail)
{
    WCHAR wide[16];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3", -1, wide, 16), 0);          // cut short
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC0\xAF", -1, wide, 16), 0);      // overlong
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xED\xA0\x80", -1, wide, 16), 0);  // a surrogate
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 16), 0);
    // A length without the terminator converts just that many bytes.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 3, wide, 16), 3);
    // The 3 returned counts no terminator, so the string is built with an explicit length.
    EXPECT_EQ(std::wstring(wide, 3), L"abc");
    // Half a surrogate pair has no UTF-8 form; with room for 16 bytes, the buffer size cannot be
    // the cause of the failure.
    const WCHAR surrogate[] = {0xD800, 0};
    char text[16];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, surrogate, -1, text, 16, nullptr, nullptr), 0);
}

}  // namespace
