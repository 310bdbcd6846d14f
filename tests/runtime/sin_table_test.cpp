/*
 * Checks FixedSin against known values, where 512 steps make a turn, 65536 stands for 1.0 and
 * fractions are cut toward zero: angle 64 is 46340.95 and gives 46340.
 */
#include "runtime/sin_table.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(FixedSin, IsTheTruncatedSineIn512StepsPerTurn)
{
    // INT_MAX is 511 modulo 512, the same direction as -1, hence -804; INT_MIN is a multiple of
    // 512, hence 0.
    const struct {
        int angle;
        int value;
    } cases[] = {
        {0, 0},          {128, 65536},   {256, 0},       {384, -65536}, {-128, -65536}, {640, 65536},
        {512, 0},        {1, 804},       {-1, -804},     {64, 46340},   {192, 46340},   {320, -46340},
        {INT_MIN, 0},    {INT_MAX, -804},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedSin(c.angle), c.value) << c.angle;
}

}  // namespace
