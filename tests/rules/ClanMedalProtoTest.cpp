/*
 * Checks how a clan award is read from XML into prizes and items, and how award targets, icons and
 * title keys are formed. The helpers wrap short XML texts, build the award from them and flatten
 * each item into a tuple, so whole lists can be compared at once. Log captures are attached before
 * an award is built, because an award that ends up without prizes reports it while it is being
 * read. The last test reads the project's own award file and checks that its items cover the item
 * kinds and targets.
 */
#include "core/log/LogLevel.h"
#include "model/lobby/ClanData.h"
#include "rules/ClanMedalProto.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace {

// The award's id follows this text directly, so a test appends the number to match the whole
// message.
constexpr const char* kNoPrize = "Clan Award prize is not specified! ID: ";

// The tuple of an item, for comparing whole lists.
using ItemValues = std::array<int32_t, 7>;

// The order of the fields here fixes the order of the columns in every expected list below.
ItemValues Values(const ClanAwardItem& item)
{
    return { item.kind, item.id, item.count, item.maxCount, item.rank, item.targetKind, item.targetNumber };
}

std::vector<ItemValues> Items(const ClanAwardPrize& prize)
{
    std::vector<ItemValues> values;
    for (const ClanAwardItem& item : prize.items)
        values.push_back(Values(item));
    return values;
}

// Gives the callers an award they can dereference even when the text does not parse: the failed
// expectation is recorded with the text, and an award made without an element takes its place.
IntrusivePtr<ClanMedalProto> Award(const std::string& xml)
{
    IntrusivePtr<XMLElement> element = ParseXmlText(xml);
    EXPECT_TRUE(element) << xml;
    return element ? MakeCounted<ClanMedalProto>(*element) : MakeCounted<ClanMedalProto>();
}

// One award whose prize holds the one child; its items.
std::vector<ItemValues> ItemsOf(const std::string& child)
{
    IntrusivePtr<ClanMedalProto> award = Award("<medal><id>9</id><prize>" + child + "</prize></medal>");
    // A prize whose only child gives no item is dropped from the award, so a rejected child shows
    // up here as an empty list and not as a prize with nothing in it.
    return award->prizes.empty() ? std::vector<ItemValues> {} : Items(award->prizes[0]);
}

TEST(ClanAwardPrototype, EachItemTagWithItsDefaultsAndAttributes)
{
    const int32_t teleport = ClanFeatures::kTeleport;
    struct Case {
        const char* child;
        std::vector<ItemValues> items;
    };
    // Columns are kind, id, count, maxCount, rank, target kind and target number. The experience
    // case with count 300 and target topattack#7 reads as kind 2, no id (-1), 300, no maximum (0),
    // rank 1, target 4 and number 7. Counts of 0 and -4 both become 1. A clanbonus keeps target 0
    // even when it asks for "all", which elsewhere gives 2. Unknown names, ranks outside 1 to 15
    // and unknown tags give no item.
    const Case cases[] = {
        { "<money/>", { { 1, -1, 1, 0, 1, -1, 0 } } },
        { "<money count=\"0\" maxcount=\"9\" target=\"leader\"/>", { { 1, -1, 1, 9, 1, 1, 0 } } },
        { "<money count=\"-4\"/>", { { 1, -1, 1, 0, 1, -1, 0 } } },
        { "<experience count=\"300\" target=\"topattack#7\"/>", { { 2, -1, 300, 0, 1, 4, 7 } } },
        { "<clanbonus name=\"b_teleport\" target=\"all\"/>", { { 0, teleport, 1, 0, 1, 0, 0 } } },
        { "<clanbonus name=\"b_teleport\"/>", { { 0, teleport, 1, 0, 1, 0, 0 } } },
        { "<clanbonus name=\"b_nothing\"/>", {} },
        { "<ability name=\"clanpower2\" target=\"toppaid#3\"/>", { { 3, 15, 1, 0, 1, 3, 3 } } },
        { "<ability name=\"flying\"/>", {} },
        { "<artifact rank=\"15\" target=\"clan\"/>", { { 4, -1, 1, 0, 15, 0, 0 } } },
        { "<artifact rank=\"16\"/>", {} },
        { "<artifact rank=\"0\"/>", {} },
        { "<artifact/>", { { 4, -1, 1, 0, 1, -1, 0 } } },
        { "<stuff protoid=\"20001\" count=\"2\" target=\"nobody\"/>", { { 5, 20001, 2, 0, 1, -1, 0 } } },
        { "<stuff/>", { { 5, -1, 1, 0, 1, -1, 0 } } },
        { "<medal/>", {} },
    };
    for (const Case& test : cases)
        EXPECT_EQ(ItemsOf(test.child), test.items) << test.child;
}

TEST(ClanAwardPrototype, PrizesInOrderAndEmptyOnesDropped)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    // The unknown children "other" and "note" are skipped without disturbing their neighbours. The
    // second prize holds just an unknown ability, so it has no items and disappears together with
    // its condition 4.
    IntrusivePtr<ClanMedalProto> award = Award("<medal><unique/><id>7</id>"
                                               "<prize><condition>3</condition><money count=\"5\"/><other/>"
                                               "<stuff protoid=\"4\"/></prize>"
                                               "<prize><condition>4</condition><ability name=\"flying\"/></prize>"
                                               "<prize><experience/></prize><note>x</note></medal>");
    EXPECT_EQ(award->id, 7);
    EXPECT_EQ(award->unique, 1);
    // An assertion and not an expectation, since the lines below index both prizes.
    ASSERT_EQ(award->prizes.size(), 2u);
    EXPECT_EQ(award->prizes[0].condition, 3);
    EXPECT_EQ(Items(award->prizes[0]),
        (std::vector<ItemValues> { { 1, -1, 5, 0, 1, -1, 0 }, { 5, 4, 1, 0, 1, -1, 0 } }));
    // The third prize in the text has moved up to index 1, and without a condition element it
    // keeps 0.
    EXPECT_EQ(award->prizes[1].condition, 0);
    EXPECT_EQ(Items(award->prizes[1]), (std::vector<ItemValues> { { 2, -1, 1, 0, 1, -1, 0 } }));
    EXPECT_FALSE(capture->Contains(kNoPrize));
}

TEST(ClanAwardPrototype, AnAwardWithoutAPrizeWarnsAndKeepsItsId)
{
    struct Case {
        const char* xml;
        int16_t id;
        int32_t unique;
    };
    // The id is narrowed to 16 bits: 65537 - 65536 = 1 and 40000 - 65536 = -25536. An empty prize,
    // a prize with only rejected items and no prize at all count as the same thing.
    const Case cases[] = {
        { "<medal><id>12</id><prize><ability name=\"flying\"/></prize></medal>", 12, 0 },
        { "<medal><id>13</id><unique/></medal>", 13, 1 },
        { "<medal><id>65537</id><prize/></medal>", 1, 0 },
        { "<medal><id>40000</id></medal>", -25536, 0 },
        { "<medal/>", 0, 0 },
    };
    for (const Case& test : cases) {
        // Attached anew for each case and before the award is built, so the warning found below
        // comes from this award.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        IntrusivePtr<ClanMedalProto> award = Award(test.xml);
        EXPECT_EQ(award->id, test.id) << test.xml;
        EXPECT_EQ(award->unique, test.unique) << test.xml;
        EXPECT_TRUE(award->prizes.empty()) << test.xml;
        // The message carries the id after narrowing, so the text with 40000 is reported as
        // -25536.
        EXPECT_TRUE(capture->ContainsAtLevel(kNoPrize + std::to_string(test.id), LogLevelWarning.value)) << test.xml;
    }
}

TEST(ClanAwardPrototype, TargetsIconsAndTitleKeys)
{
    struct Case {
        const char* text;
        bool matched;
        int32_t kind;
        int32_t number;
    };
    // A target is matched by its beginning, with respect to case, and the digits after it become
    // the number: "clan7" gives 7, "topattack#12x" stops at the x and gives 12, and "toppaid#"
    // gives 0. The # belongs to the name, so "toppaid3" does not match.
    const Case cases[] = {
        { "clan", true, 0, 0 },
        { "leader", true, 1, 0 },
        { "all", true, 2, 0 },
        { "allies", true, 2, 0 },
        { "toppaid#3", true, 3, 3 },
        { "toppaid#", true, 3, 0 },
        { "topattack#12x", true, 4, 12 },
        { "clan7", true, 0, 7 },
        { "Clan", false, -1, 0 },
        { "toppaid3", false, -1, 0 },
        { "", false, -1, 0 },
    };
    for (const Case& test : cases) {
        // Starting from 55 shows that both outputs are written even when nothing matches: they
        // must come back as -1 and 0.
        int32_t kind = 55;
        int32_t number = 55;
        EXPECT_EQ(ParseAwardTarget(test.text, kind, number), test.matched) << test.text;
        EXPECT_EQ(kind, test.kind) << test.text;
        EXPECT_EQ(number, test.number) << test.text;
    }
    EXPECT_EQ(FormatClanAwardIcon(12, true), "#{clanaward12}");
    EXPECT_EQ(FormatClanAwardIcon(12, false), "#{clanaward12s}");
    EXPECT_EQ(ClanAwardTitleKey(305), "clan.award305");
}

TEST(ClanAwardPrototype, TheProjectAwardsUseEveryItemAndTarget)
{
    std::ifstream in(std::string(ProjectDataFolder()) + "/prototype/-clanaward.xml");
    std::stringstream content;
    // A file that could not be opened adds nothing here and leaves the text empty.
    content << in.rdbuf();
    IntrusivePtr<XMLElement> group = ParseXmlText(content.str());
    ASSERT_TRUE(group);
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    std::set<int32_t> kinds;
    std::set<int32_t> targets;
    for (const XMLElement::Child& child : group->children) {
        // The temporary award lives until the loop ends because the loop binds a reference to its
        // data member. An accessor that returned a reference would not keep it alive.
        for (const ClanAwardPrize& prize : ClanMedalProto(*child.second).prizes) {
            for (const ClanAwardItem& item : prize.items) {
                kinds.insert(item.kind);
                targets.insert(item.targetKind);
            }
        }
    }
    EXPECT_EQ(kinds, (std::set<int32_t> { 0, 1, 2, 3, 4, 5 }));
    // Comparing the whole set also rules out -1, so every item in the project file ends up with a
    // target.
    EXPECT_EQ(targets, (std::set<int32_t> { 0, 1, 2, 3, 4 }));
    EXPECT_FALSE(capture->Contains(kNoPrize));
}

} // namespace
