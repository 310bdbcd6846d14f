/*
 * Checks the text helpers with tables of inputs and expected outputs. The strings are bytes of a
 * double-byte encoding: a byte from 0x81 to 0xFE leads a character, and the byte after it belongs
 * to that character even if it looks like a letter, a space or a slash. The conversions must step
 * over such pairs, and the remaining tests cover collapsing backslashes and converting between
 * numbers and text.
 */
#include "runtime/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using Transform = std::string (*)(const std::string&);

TEST(Text, LeadBytesAreThoseFrom0x81To0xFE)
{
    const struct {
        unsigned char byte;
        bool lead;
    } cases[] = {{0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false}, {0x81, true},
                 {0xA1, true},  {0xE0, true},  {0xFC, true},  {0xFE, true},  {0xFF, false}};
    for (const auto& c : cases) EXPECT_EQ(IsLeadByte(c.byte), c.lead) << int{c.byte};
}

TEST(Text, ConversionsNeverTouchATrailByte)
{
    // Some literals are split, as in "a\x95" "abc", because a hex escape swallows every hex digit
    // that follows it. In "\x95 x y" the first space is a trail byte and stays, while the second
    // is removed; likewise one of the two carriage returns after \x95 remains.
    const struct {
        Transform transform;
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {ToUpper, "ToUpper", "abc XYZ 09", "ABC XYZ 09"},
        {ToUpper, "ToUpper", "a\x95" "abc", "A\x95" "aBC"},          // trail byte 0x61 stays 'a'
        {ToLower, "ToLower", "ABC xyz", "abc xyz"},
        {ToLower, "ToLower", "A\x95" "ABC", "a\x95" "Abc"},          // trail byte 0x41 stays 'A'
        {ToLower, "ToLower", "AB\x95", "ab\x95"},                     // a lead byte at the end ends the walk
        {ToBackslash, "ToBackslash", "scr/a.txt", "scr\\a.txt"},
        {ToBackslash, "ToBackslash", "\x95\x5C/x", "\x95\x5C\\x"},
        {ToBackslash, "ToBackslash", "\x95/x/", "\x95/x\\"},          // trail byte 0x2F is no slash
        {ToSlash, "ToSlash", "save\\read\\a.sav", "save/read/a.sav"},
        {ToSlash, "ToSlash", "a\\\x95\x5C\\b", "a/\x95\x5C/b"},     // trail byte 0x5C is no backslash
        {RemoveSpaces, "RemoveSpaces", " a b  c ", "abc"},
        {RemoveSpaces, "RemoveSpaces", "\x95 x y", "\x95 xy"},
        {RemoveTabs, "RemoveTabs", "\ta\tb\t", "ab"},
        {RemoveCarriageReturns, "RemoveCarriageReturns", "a\r\nb\r\n", "a\nb\n"},
        {RemoveCarriageReturns, "RemoveCarriageReturns", "\x95\r\r", "\x95\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.transform(c.in), c.out) << c.name << "(" << c.in << ")";
}

TEST(Text, DoubleBackslashesCollapseExceptANetworkPathsLeadingPair)
{
    // Each backslash takes two characters in these literals. A pair at the very start is kept and
    // what follows it in the run is dropped, so three at the start leave two; elsewhere a run
    // leaves one.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"\\\\server\\\\share\\x", "\\\\server\\share\\x"},
        {"a\\\\\\b", "a\\b"},                  // three in a row become one
        {"\\\\\\x", "\\\\x"},
        {"C:\\\\a\\\\", "C:\\a\\"},
        {"\x95\x5C\\a", "\x95\x5C\\a"},        // after a double-byte character nothing is removed
        {"a//b", "a//b"},                      // slashes are not backslashes
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(RemoveDoubleBackslash(c.in), c.out) << c.in;
}

TEST(Text, StringToIntReadsLikeScanfAndClampsOutOfRangeNumbers)
{
    // Leading white space and one sign are accepted, and reading stops at the first character that
    // is not a digit: "0x1F" gives 0 and "1 2" gives 1. Without digits the result is 0. The long
    // rows of nines exceed 64 bits as well, so reading into a wider integer and clamping
    // afterwards would not be enough.
    const struct {
        std::string text;
        int value;
    } cases[] = {
        {"42", 42},
        {" -7a", -7},
        {"abc", 0},
        {"", 0},
        {"+5", 5},
        {"-", 0},
        {"\t\n 12", 12},
        {"007", 7},
        {"1 2", 1},
        {"0x1F", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(StringToInt(c.text), c.value) << c.text;
}

TEST(Text, IntToStringIsDecimal)
{
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-1), "-1");
    // INT_MIN has no positive counterpart in an int, so a conversion that negates first would
    // overflow here.
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(StringToInt(IntToString(INT_MAX)), INT_MAX);
}

}  // namespace
