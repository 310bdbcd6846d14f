#include "runtime/random.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "platform/kernel/time.h"

namespace {

TEST(Random, Seed4357GivesTheReferenceOutput)
{
    CRandom random;
    random.SetSeed(4357);
    for (DWORD expected : {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u}) EXPECT_EQ(random.Next(), expected);
}

// The standard library's MT19937, loaded with the same seeded state, must agree over several
// regenerations of the state: that checks the twist and the tempering independently.
TEST(Random, AgreesWithTheStandardEngineFromTheSameState)
{
    DWORD state[624] = {4357};  // the reference seeding
    for (int i = 1; i < 624; ++i) state[i] = 69069u * state[i - 1];
    std::stringstream text;
    for (DWORD word : state) text << word << ' ';
    text << 624;
    std::mt19937 reference;
    text >> reference;
    ASSERT_FALSE(text.fail());

    CRandom random;
    random.SetSeed(4357);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(random.Next(), reference()) << "draw " << i;
}

TEST(Random, RandTakesTheRemainderAndZeroDrawsNothing)
{
    CRandom a;
    CRandom b;
    a.SetSeed(99);
    b.SetSeed(99);
    EXPECT_EQ(a.Rand(0), 0u);  // does not advance
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.Rand(1), 0u);
        b.Next();
    }
    for (DWORD n : {2u, 7u, 1000u, 0xFFFFFFFFu}) EXPECT_EQ(a.Rand(n), b.Next() % n);
}

DWORD FixedClock() { return 123456; }

TEST(Random, GeneratorsBuiltInTheSameMillisecondAgree)
{
    platform::SetTestClock(&FixedClock);
    CRandom a;
    CRandom b;
    CRandom c;
    c.SetSeed(123456);
    for (int i = 0; i < 10; ++i) {
        const DWORD value = a.Next();
        EXPECT_EQ(b.Next(), value);
        EXPECT_EQ(c.Next(), value);
    }
    platform::SetTestClock(nullptr);
}

}  // namespace
