/*
 * Checks the markup for an award's icon, title, hint, tooltip and progress bar. The fixture
 * switches to the English texts and feeds the award manager an XML table built from kAwards, so
 * the numbers in the expected hints and bars follow from the thresholds here. The text functions
 * take an award index and a level, while the progress function reads the counter and the granted
 * level from a player. Indices and levels outside the table must give empty strings throughout.
 */
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "rules/AwardManager.h"
#include "screens/lobby/common/AwardTexts.h"
#include "support/ProjectData.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct AwardRow {
    int32_t index;
    const char* factor;
    int32_t thresholds[4];
};

// Level thresholds of the awards the cases use; the rest keep the defaults.
constexpr AwardRow kAwards[] = {
    { 0, "1", { 10, 50, 200, 1000 } },
    { 2, "1", { 1, 2, 3, 4 } },
    { 3, "1", { 10, 50, 200, 1000 } },
    { 4, "1", { 10, 10, 10, 10 } },
    { 5, "1", { 10, 20, 30, 40 } },
    { 7, "1", { 10, 50, 200, 1000 } },
    { 14, "1", { 10, 50, 200, 1000 } },
    { 15, "1", { 59, 7200, 7259, 36000 } },
    { 17, "1", { 1, 2, 3, 4 } },
};

constexpr const char* kNote =
    "\n#[*0]#{!0xFFFF8040}The award's reward waits for level 8: below level 8 it is kept for you.#{!}";
constexpr const char* kTooltip53 = "#[*0]#[@1]Side by Side, gold\n#[*0]Win 30 team battles beside your clan mates.";

// The width is the filled part of a bar 200 wide, so Bar(100) is half full.
std::string Bar(int32_t width)
{
    return "\n#[*0]#{pbar}#{<-200}#{pbar_line|" + std::to_string(width) + "}";
}

// The English texts of the data tree and the table above.
class AwardTexts : public testing::Test {
protected:
    AwardTexts()
    {
        // EXPECT and not ASSERT, because gtest's fatal checks return from the function and cannot
        // be used in a constructor.
        EXPECT_EQ(LinkProjectData({ "language" }), "");
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
        std::string awards = "<awards>";
        for (const AwardRow& row : kAwards) {
            const std::string name = "award" + std::to_string(row.index);
            awards += "<" + name + "><factor>" + row.factor + "</factor>";
            // Levels count from 1 in the XML and in the text functions but from 0 in the
            // thresholds array, hence the level - 1 below.
            for (int32_t level = 1; level <= 4; ++level) {
                awards += "<level" + std::to_string(level) + "><counter>"
                    + std::to_string(row.thresholds[level - 1]) + "</counter></level" + std::to_string(level) + ">";
            }
            awards += "</" + name + ">";
        }
        AwardManager::Instance()->Parse(ParseXmlText(awards + "</awards>"));
    }
};

// An icon's name is the index in two digits followed by the level: index 5 at level 3 is award053,
// and the small icon adds an s. Award 15 counts seconds and shows whole minutes rounded down, so
// 59 gives 0 and both 7200 and 7259 give 120. The hints of awards 2 and 17 do not print their
// thresholds: 17 has 4 at level 4 but says level 40.
TEST_F(AwardTexts, IconTitleAndHintByIndexAndLevel)
{
    struct Case {
        int32_t index;
        int32_t level;
        const char* icon;
        const char* smallIcon;
        const char* title;
        const char* hint;
    };
    const Case cases[] = {
        { 5, 3, "#{award053}", "#{award053s}", "Side by Side, gold", "Win 30 team battles beside your clan mates." },
        { 0, 1, "#{award001}", "#{award001s}", "Dangerous One, bronze", "Kill 10 enemy units." },
        { 15, 1, "#{award151}", "#{award151s}", "Eternal, bronze", "Spend 0 minutes in battles." },
        { 15, 2, "#{award152}", "#{award152s}", "Eternal, silver", "Spend 120 minutes in battles." },
        { 15, 3, "#{award153}", "#{award153s}", "Eternal, gold", "Spend 120 minutes in battles." },
        { 2, 3, "#{award023}", "#{award023s}", "Champion, gold", "Win a tournament." },
        { 17, 4, "#{award174}", "#{award174s}", "Achiever, platinum", "Reach level 40." },
        { 5, 0, "", "", "", "" },
        // Levels from the wire above the highest, and indices outside the table.
        { 5, 5, "", "", "", "" },
        { 2, 255, "", "", "", "" },
        { 17, 5, "", "", "", "" },
        { 18, 1, "", "", "", "" },
        { -1, 1, "", "", "", "" },
    };
    for (const Case& c : cases) {
        // The cases hold the level as int32_t because a uint8_t would be streamed into the failure
        // message as a character.
        const auto level = static_cast<uint8_t>(c.level);
        EXPECT_EQ(AwardIconMarkup(c.index, level, false), c.icon) << c.index << " " << c.level;
        EXPECT_EQ(AwardIconMarkup(c.index, level, true), c.smallIcon) << c.index << " " << c.level;
        EXPECT_EQ(AwardTitleText(c.index, level), c.title) << c.index << " " << c.level;
        EXPECT_EQ(AwardHintText(c.index, level), c.hint) << c.index << " " << c.level;
    }
}

// The parts are added independently: the large icon goes on a line before the title, and the note
// follows the hint. For an award or level that does not exist the result is empty even when both
// are asked for.
TEST_F(AwardTexts, TooltipPutsTheIconAboveAndTheNoteRightAfterTheHint)
{
    struct Case {
        int32_t index;
        int32_t level;
        bool withIcon;
        bool note;
        std::string tooltip;
    };
    const Case cases[] = {
        { 5, 3, false, false, kTooltip53 },
        { 5, 3, true, false, std::string("#{award053}#[*0]\n") + kTooltip53 },
        { 5, 3, false, true, std::string(kTooltip53) + kNote },
        { 5, 3, true, true, std::string("#{award053}#[*0]\n") + kTooltip53 + kNote },
        { 2, 1, false, false, "#[*0]#[@1]Champion, bronze\n#[*0]Win a tournament match." },
        { 5, 0, true, true, "" },
        { 5, 5, true, true, "" },
        { 5, 255, false, false, "" },
        { 18, 1, true, true, "" },
        { -1, 1, false, false, "" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AwardTooltipText(c.index, static_cast<uint8_t>(c.level), c.withIcon, c.note), c.tooltip)
            << c.index << " " << c.level << " " << c.withIcon << c.note;
    }
}

// The bar runs from the granted level's threshold to the next one, held within 0 and 200. For
// award 3 at level 1 a counter of 23 gives (23 - 10) / (50 - 10) * 200 = 65, and at level 2 a
// counter of 100 gives 66.7, rounded to 67. Awards 0 and 7 measure from zero instead, so 100 of
// 200 gives 100. Equal thresholds leave no range to divide by and give no bar.
TEST_F(AwardTexts, ProgressBarTowardTheNextGrantedLevel)
{
    struct Case {
        const char* what;
        int32_t index;
        uint8_t granted;
        uint16_t counter;
        int32_t referrals;
        std::string bar;
    };
    const Case cases[] = {
        { "half way from level 1 to 2", 3, 1, 30, 0, Bar(100) },
        { "not held yet", 3, 0, 5, 0, Bar(100) },
        { "counters ahead of the granted level", 3, 1, 500, 0, Bar(200) },
        { "computed 4, granted 3", 3, 3, 1000, 0, Bar(200) },
        { "counters behind the granted level", 3, 2, 0, 0, Bar(0) },
        { "a third of the way", 3, 1, 23, 0, Bar(65) },
        { "granted and computed 4", 3, 4, 1000, 0, "" },
        { "granted 4, computed 2", 3, 4, 60, 0, "" },
        { "granted 255", 3, 255, 60, 0, "" },
        { "award 0 from zero", 0, 2, 100, 0, Bar(100) },
        { "award 7 from zero", 7, 2, 100, 0, Bar(100) },
        { "another award from its level", 3, 2, 100, 0, Bar(67) },
        { "award 2 has none", 2, 1, 1, 0, "" },
        { "award 17 has none", 17, 1, 1, 0, "" },
        { "award 14 capped at the referrals", 14, 1, 40, 15, Bar(25) },
        { "award 14 below the referrals", 14, 1, 40, 100, Bar(150) },
        { "no range between the levels", 4, 1, 10, 0, "" },
        { "index 18", 18, 1, 10, 0, "" },
        { "index -1", -1, 1, 10, 0, "" },
    };
    for (const Case& c : cases) {
        auto player = MakeCounted<Player>();
        // Award 14 uses the smaller of its counter and the referrals: with 40 and 15 the bar is
        // (15 - 10) / 40 * 200 = 25. The other awards ignore this value, as their bars with 0
        // referrals show.
        player->counters[Player::kCounterReferral2] = c.referrals;
        // Indices -1 and 18 have no place in the player's arrays, and -1 would become a huge
        // size_t, so nothing is stored for them.
        if (IsAwardKind(c.index)) {
            player->awards.counters[static_cast<size_t>(c.index)] = c.counter;
            // The granted level is stored separately from the counter and decides which step the
            // bar shows, even when the counter has already passed later thresholds.
            player->awards.fresh[static_cast<size_t>(c.index)] = c.granted;
        }
        EXPECT_EQ(AwardProgressText(player, c.index), c.bar) << c.what;
    }
    EXPECT_EQ(AwardProgressText(nullptr, 3), "");
}

}
