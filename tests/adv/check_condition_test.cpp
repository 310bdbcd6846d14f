#include "adv/check_condition.h"

#include <gtest/gtest.h>

#include <string>

#include "game/store/save_store.h"

namespace {

class ConditionTest : public ::testing::Test {
protected:
    ConditionTest()
    {
        live.SetIntCount(1000);
        live.SetStringCount(100);
        // The game's binding: VAR[n] is live int 50 + n, FLG[n] live int n.
        condition.SetVariableStore(&live, 50);
        condition.SetFlagStore(&live, 0);
    }

    CSaveStore live;
    CCheckCondition condition;
};

struct Case {
    const char* text;
    bool expected;
};

}  // namespace

TEST_F(ConditionTest, ComparisonsLogicAndGroups)
{
    live.GetInt(3) = 1;    // FLG[3]
    live.GetInt(1) = 7;    // FLG[1]
    live.GetInt(52) = 5;   // VAR[2]
    live.GetInt(50) = 2;   // VAR[0]
    const Case cases[] = {
        {"", true},
        {"FLG[3] == 1", true},
        {"flg[3]==1", true},
        {"Var[2] == 5", true},
        {"FLG[1] == 7 && VAR[2] >= 5", true},
        {"FLG[1] == 6 || VAR[2] < 5", false},
        {"VAR[2] > 4 && VAR[2] < 6", true},
        {"VAR[2] <= 4 || VAR[2] != 5", false},
        {"VAR[0] == 2 && (FLG[3] == 0 || VAR[2] == 5)", true},
        {"(VAR[0] == 2 && FLG[3] == 0) || VAR[2] == 4", false},
        {"0", false},
        {"12", true},
        {"(VAR[2] == 5)", true},
        {"((((FLG[3]))))", true},
        {"VAR[999] == 0", true},    // past the store: 0
        {"VAR[-100] == 0", true},   // before the store: 0
        {"VAR[2147483647] == 0", true},
        {"abc", true},              // nothing to evaluate
    };
    for (const Case& c : cases) EXPECT_EQ(condition.IsCondition(c.text), c.expected) << c.text;
}

TEST_F(ConditionTest, AnUnclosedNameIsFalseAndUnboundStoresReadZero)
{
    EXPECT_FALSE(condition.IsCondition("VAR[2 == 0"));
    EXPECT_FALSE(condition.IsCondition("1 || FLG[3"));
    live.GetInt(3) = 1;
    CCheckCondition unbound;
    EXPECT_TRUE(unbound.IsCondition("FLG[3] == 0"));
    EXPECT_TRUE(unbound.IsCondition("VAR[2] == 0"));
    std::string text;
    EXPECT_TRUE(condition.Substitute("FLG[3]+VAR[1]x", text));
    EXPECT_EQ(text, "1+0x");
}

TEST_F(ConditionTest, AnOpeningParenthesisNeverReducesTheOperatorBeforeIt)
{
    live.GetInt(50) = 1;
    const Case cases[] = {
        {"VAR[0] == (2)", false},
        {"VAR[0] == (1)", true},
        {"VAR[0] != (1)", false},
        {"VAR[0] <= (0)", false},
        {"VAR[0] >= (2)", false},
        {"1 == (2 == 2)", true},
        {"0 || (0)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(condition.IsCondition(c.text), c.expected) << c.text;
}

TEST_F(ConditionTest, NegativeNumbersKeepTheirSign)
{
    live.GetInt(50) = -5;
    const Case cases[] = {
        {"VAR[0] == -5", true},
        {"VAR[0] == 5", false},
        {"VAR[0] < 0", true},
        {"VAR[0] < -4 && -3 > VAR[0]", true},
        {"(-5 == VAR[0])", true},
        {"-1", true},
        {"1 -1", true},  // after a number a "-" is no sign: two numbers, the last decides
        {"VAR[0] == - 5", false},  // a sign stands right before its digits
        {"-2147483648 < 0", true},
        {"99999999999 == 2147483647", true},  // long numbers are held to the int range
    };
    for (const Case& c : cases) EXPECT_EQ(condition.IsCondition(c.text), c.expected) << c.text;
}

TEST_F(ConditionTest, OperatorsShortOfOperandsCountAsZero)
{
    const Case cases[] = {
        {"==", false},
        {"== 1", false},
        {"1 ==", false},
        {"&& ||", false},
        {"1 || ==", false},  // the "==" takes the 1 and lacks its other operand; so does the "||"
        {"0 == || 1", true},  // "==" lacks an operand (0); "||" has it and 1
        {"1 && ==", false},
        {")", true},         // only a parenthesis: no root
        {"1 == 1)", true},   // a ")" without "(" is dropped
        {"(1 == 1", true},   // and so is a "(" never closed
        {"((", true},
        {"1 2 0", false},    // operands without operators: the last decides
    };
    for (const Case& c : cases) EXPECT_EQ(condition.IsCondition(c.text), c.expected) << c.text;
}

TEST_F(ConditionTest, OperatorsOfOneLevelGroupFromLeftToRight)
{
    // Every comparison reduces every comparison stacked before it, whatever their table
    // precedences: "3 != 2 == 2" is (3 != 2) == 2, that is 1 == 2.
    EXPECT_FALSE(condition.IsCondition("3 != 2 == 2"));
    EXPECT_TRUE(condition.IsCondition("3 == 3 != 2"));   // (3 == 3) != 2
    EXPECT_FALSE(condition.IsCondition("1 < 2 > 0 == 0"));  // ((1 < 2) > 0) == 0
    // "&&" and "||" alike: "1 || 0 && 0" is (1 || 0) && 0.
    EXPECT_FALSE(condition.IsCondition("1 || 0 && 0"));
    EXPECT_TRUE(condition.IsCondition("0 && 0 || 1"));
    // Comparisons bind tighter than the logic operators on either side.
    EXPECT_TRUE(condition.IsCondition("1 == 1 && 2 == 2"));
    EXPECT_TRUE(condition.IsCondition("0 || 2 == 2"));
}

TEST_F(ConditionTest, LongConditionsHaveNoFixedLimit)
{
    // Far beyond the old 1024-byte buffers, and nested and chained deep enough to break a
    // recursive evaluation.
    live.GetInt(50) = -2147483647 - 1;
    std::string chain = "VAR[0] == -2147483648";
    for (int i = 0; i < 100000; ++i) chain += " && VAR[0] == -2147483648";
    EXPECT_TRUE(condition.IsCondition(chain));
    EXPECT_FALSE(condition.IsCondition(chain + " && 0"));

    std::string nested(100000, '(');
    nested += "VAR[0] < 0";
    nested += std::string(100000, ')');
    EXPECT_TRUE(condition.IsCondition(nested));

    std::string spaced = std::string(5000, ' ') + "1 == 1";
    EXPECT_TRUE(condition.IsCondition(spaced));
    std::string index = "VAR[" + std::string(200, '0') + "2] == 0";
    EXPECT_TRUE(condition.IsCondition(index));
}
