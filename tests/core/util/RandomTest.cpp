/*
 * Pins the generator's exact numbers, state and draw count for fixed seeds, so that a change to
 * its arithmetic shows at once. It also covers copying, turning a draw into a fraction and the
 * optional trace of draws.
 */
#include "core/util/Random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, DrawsOfSeedOne)
{
    Random random;
    random.SetSeed(1);
    EXPECT_EQ(random.Next(), 2744979u);
    EXPECT_EQ(random.GetState(), 2745024u);
    Random copy = random;
    EXPECT_EQ(random.Next(), 3357697732u);
    EXPECT_EQ(random.GetState(), 3357800067u);
    EXPECT_EQ(random.GetDrawCount(), 2);
    // The copy was taken before the second draw, so it makes the same one: 3357697732 is
    // -937269564 as a signed 32-bit number, and its last six digits without the sign give
    // 0.269564.
    EXPECT_FLOAT_EQ(copy.NextFloat(), 0.269564f);
}

TEST(Random, LongSequenceMatchesTheServerGenerator)
{
    Random random;
    random.SetSeed(12345);
    uint32_t sum = 0;
    uint32_t last = 0;
    for (int i = 0; i < 1000; ++i) {
        last = random.Next();
        sum += last;
    }
    EXPECT_EQ(last, 1549457589u);
    EXPECT_EQ(sum, 1376211870u);
    EXPECT_EQ(random.GetDrawCount(), 1000);
    // Reseeding does not reset the draw count.
    random.SetSeed(7);
    EXPECT_EQ(random.GetDrawCount(), 1000);
}

TEST(Random, NextFloatRange)
{
    struct Case {
        uint32_t seed;
        float value;
    };
    // 0x80000000 is -2147483648 when signed and has no positive 32-bit counterpart, so its
    // fraction stays negative.
    const Case cases[] = {
        { 12345, 0.390696f },
        { 3324795115u, -0.483648f }, // the draw 0x80000000
        { 2936635947u, 0.999999f },  // the draw 1999999
    };
    for (const Case& test : cases) {
        Random random;
        random.SetSeed(test.seed);
        EXPECT_FLOAT_EQ(random.NextFloat(), test.value) << test.seed;
    }
}

TEST(Random, ATraceRecordsEveryDrawWithItsKindAndCount)
{
    Random random;
    random.SetSeed(1);
    std::vector<Random::Draw> trace;
    random.SetTrace(&trace);
    uint32_t first = random.Next();
    float second = random.NextFloat();
    random.SetTrace(nullptr);
    random.Next();
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0].kind, Random::Draw::kNext);
    EXPECT_EQ(trace[0].value, first);
    EXPECT_EQ(trace[0].step, 1);
    EXPECT_EQ(trace[1].kind, Random::Draw::kFloat);
    EXPECT_EQ(trace[1].fraction, second);
    EXPECT_EQ(trace[1].step, 2);
}

}
