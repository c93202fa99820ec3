/*
 * Checks how raw award counters become values and stages, and how a block of them is read from a
 * byte stream. Most tests first parse a small XML text for award 5 into the shared AwardManager
 * and then query an AwardCounters filled by hand, so an answer depends on both the counter and the
 * settings parsed last. The stream test needs no settings: it builds the bytes itself and checks
 * the read position and the level bytes.
 */
#include "model/lobby/AwardCounters.h"
#include "rules/AwardManager.h"
#include "support/Bytes.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The scaled value is expected to stop at these limits, and they also serve as kinds far outside
// the table.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Award 5 of the shared settings gets the factor and the level counters.
void SetAward5(const std::string& factor, const std::string& thresholds)
{
    // The settings go into the singleton and outlast the test, so a test that relies on a factor
    // or threshold has to call this before it asks for a value.
    AwardManager::Instance()->Parse(ParseXmlText("<awards><award5><factor>" + factor + "</factor>" + thresholds
        + "</award5></awards>"));
}

std::string Thresholds(int32_t first, int32_t second, int32_t third, int32_t fourth)
{
    std::string levels;
    int32_t level = 1;
    // Levels are numbered from 1 in argument order: Thresholds(10, 20, 30, 40) gives level1 the
    // counter 10 and level4 the counter 40.
    for (int32_t counter : { first, second, third, fourth }) {
        const std::string name = "level" + std::to_string(level++);
        levels += "<" + name + "><counter>" + std::to_string(counter) + "</counter></" + name + ">";
    }
    return levels;
}

AwardCounters WithCounter(int32_t kind, uint16_t counter)
{
    AwardCounters counters;
    // The index is not checked here, so kind must lie inside the table.
    counters.counters[static_cast<size_t>(kind)] = counter;
    return counters;
}

TEST(AwardCounters, ValueIsTheScaledCounterRounded)
{
    struct Case {
        const char* factor;
        uint16_t counter;
        int32_t value;
    };
    // Halves round upward: 1.5 * 7 = 10.5 gives 11, while -1.5 * 3 = -4.5 gives -4. A factor that
    // is no number or too large to read, such as 1e999, gives 0, but a readable factor with a huge
    // product stops at the limit: 4e4 * 65535 is about 2.6e9, above kIntMax.
    const Case cases[] = {
        { "1.5", 7, 11 },
        { "0.1", 3, 0 },
        { "1", 65535, 65535 },
        { "0.5", 1, 1 },
        { "0.5", 3, 2 },
        { "-1.5", 3, -4 },
        { "abc", 9, 0 },
        { "1e999", 5, 0 },
        { "1e999", 0, 0 },
        { "-1e999", 5, 0 },
        { "4e4", 65535, kIntMax },
        { "1e30", 1, kIntMax },
        { "-1e30", 1, kIntMin },
        { "3e38", 65535, kIntMax },
        { "-3e38", 2, kIntMin },
        { "3e38", 0, 0 },
    };
    for (const Case& c : cases) {
        SetAward5(c.factor, "");
        EXPECT_EQ(WithCounter(AWARD_SIDE_BY_SIDE, c.counter).GetValue(AWARD_SIDE_BY_SIDE), c.value)
            << c.factor << " " << c.counter;
    }
}

TEST(AwardCounters, StageIsTheHighestLevelTheValueReaches)
{
    struct Case {
        const char* factor;
        std::string thresholds;
        uint16_t counter;
        int32_t stage;
    };
    const std::string ascending = Thresholds(10, 20, 30, 40);
    // A value of 0 or less has stage 0 even when the thresholds are 0 or negative. Thresholds need
    // not ascend: with 10, 50, 20, 60 a value of 30 misses level 2 but reaches level 3, so the
    // stage is 3. The factor applies first, so 2 * 10 = 20 reaches level 2.
    const Case cases[] = {
        { "1", ascending, 25, 2 },
        { "1", ascending, 40, 4 },
        { "1", ascending, 9, 0 },
        { "1", ascending, 10, 1 },
        { "1", ascending, 39, 3 },
        { "1", ascending, 65535, 4 },
        { "1", ascending, 0, 0 },
        { "0.1", ascending, 3, 0 },
        { "0.1", Thresholds(0, 0, 0, 0), 3, 0 },
        { "0.1", Thresholds(-5, -5, -5, -5), 3, 0 },
        { "1", Thresholds(0, 0, 0, 0), 1, 4 },
        { "1", Thresholds(10, 50, 20, 60), 30, 3 },
        { "2", ascending, 10, 2 },
        { "-1", Thresholds(-5, -5, -5, -5), 3, 0 },
    };
    for (const Case& c : cases) {
        SetAward5(c.factor, c.thresholds);
        EXPECT_EQ(WithCounter(AWARD_SIDE_BY_SIDE, c.counter).GetStage(AWARD_SIDE_BY_SIDE), c.stage)
            << c.factor << " " << c.thresholds << " " << c.counter;
    }
}

TEST(AwardCounters, KindsOutsideTheTableGiveNothing)
{
    SetAward5("1", Thresholds(1, 2, 3, 4));
    AwardCounters counters;
    // Each entry is non-zero, so a read of a neighbouring entry would show up as a wrong value.
    counters.counters.fill(100);
    for (int32_t kind : { -1, 18, kIntMax, kIntMin }) {
        EXPECT_EQ(counters.GetValue(kind), 0) << kind;
        EXPECT_EQ(counters.GetStage(kind), 0) << kind;
    }
    // The same counters reach level 4 for a kind inside the table, so the zeros above come from
    // the kind and not from the settings.
    EXPECT_EQ(counters.GetStage(AWARD_SIDE_BY_SIDE), 4);
}

TEST(AwardCounters, LevelBytesAreReadOnlyWhenPresentAndKeptAsSent)
{
    struct Case {
        uint8_t presence;
        int32_t length;
        uint8_t level3;
        uint8_t level4;
    };
    // 18 counters of two bytes and the presence byte make 37; the 18 level bytes bring it to 55.
    // With presence 0 the old level bytes stay, and a presence of 2 counts like 1.
    const Case cases[] = {
        { 0, 37, 0, 2 },
        { 1, 55, 255, 0 },
        { 2, 55, 255, 0 },
    };
    for (const Case& c : cases) {
        Bytes bytes;
        for (uint16_t counter = 0; counter < AwardCounters::kCount; ++counter) {
            // Low byte first: counter 0 is sent as 1, 0 and counter 17 as 18, 0.
            bytes.push_back(static_cast<uint8_t>(counter + 1));
            bytes.push_back(0);
        }
        bytes.push_back(c.presence);
        for (size_t level = 0; level < AwardCounters::kCount; ++level)
            bytes.push_back(level == 3 ? 255 : 0);
        AwardCounters counters;
        // Set before the read to tell the outcomes apart: it survives when no level bytes are sent
        // and is overwritten with 0 when they are.
        counters.fresh[4] = 2;
        IntrusivePtr<MemoryFile> stream = Stream(bytes);
        // The position is compared with the whole length, so reading has to start at byte 0.
        stream->Seek(0, BaseFile::kSeekBegin);
        counters.Read(*stream);
        EXPECT_EQ(stream->GetPosition(), c.length) << int { c.presence };
        EXPECT_EQ(counters.counters[0], 1) << int { c.presence };
        EXPECT_EQ(counters.counters[17], 18) << int { c.presence };
        EXPECT_EQ(int { counters.fresh[3] }, int { c.level3 }) << int { c.presence };
        EXPECT_EQ(int { counters.fresh[4] }, int { c.level4 }) << int { c.presence };
        // Holds in each case for a different reason: the kept 2 without level bytes, the 255 at
        // level 3 with them.
        EXPECT_TRUE(counters.HasNew()) << int { c.presence };
    }
}

}
