/*
 * Checks shop data: the discount rule, bonuses with their end times, lookups in sections, and the
 * page of new and hot goods. Small builders make items, bonuses and sections, and the fixture
 * fixes the clock so that end times can be tested to a single tick. A bonus yields either a price
 * factor or an unlocked id; the bonus manager picks or collects among the bonuses that are still
 * valid. Several checks read the captured log, because a failed lookup returns null and reports
 * the reason there.
 */
#include "core/app/Application.h"
#include "core/util/FileTime.h"
#include "model/lobby/ShopAssortment.h"
#include "model/lobby/ShopBonusManager.h"
#include "platform/WallClock.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int64_t kShopDataWallClock = 133000000000000000LL;

IntrusivePtr<ShopItem> Item(uint16_t id, int32_t price, int32_t state = 0)
{
    auto item = MakeCounted<ShopItem>();
    item->id = id;
    item->price = price;
    item->state = state;
    return item;
}

IntrusivePtr<ShopBonus> Bonus(int32_t kind, uint16_t value, int64_t endTime)
{
    auto bonus = MakeCounted<ShopBonus>();
    bonus->kind = kind;
    bonus->value = value;
    bonus->endTime = endTime;
    return bonus;
}

// The root lists ids 1 and 2 whatever items are passed, so a page built from this section shows
// whether it made its own list or copied this one.
IntrusivePtr<ShopPart> Section(const std::string& name, int32_t number, std::vector<IntrusivePtr<ShopItem>> items)
{
    auto part = MakeCounted<ShopPart>();
    part->root = MakeCounted<ShopGroup>();
    part->root->name = name;
    part->root->number = number;
    part->root->itemIds = { 1, 2 };
    part->items = std::move(items);
    return part;
}

std::vector<uint16_t> Ids(const ShopPart& part)
{
    std::vector<uint16_t> ids;
    for (const IntrusivePtr<ShopItem>& item : part.items)
        ids.push_back(item->id);
    return ids;
}

class ShopData : public testing::Test {
protected:
    ShopData()
    {
        Application::Instance();
        // With the clock standing still, an end time taken from LocalNow() and the later expiry
        // check see the same moment.
        platform::SetFileTimeOverride(kShopDataWallClock);
        m_log = LogCapture::AttachToMainLog();
    }

    // The override isn't tied to the fixture's lifetime; left in place, it would hold the clock
    // for tests that run afterwards.
    ~ShopData() override { platform::SetFileTimeOverride(std::nullopt); }

    // End times are compared with this form of the time, so tests derive them from here and not
    // from the raw constant.
    static int64_t LocalNow() { return GetFileTimeNow(true); }

    IntrusivePtr<LogCapture> m_log;
};

// Halves round up: 5 * 0.5 = 2.5 gives 3, and 250 * 0.01 = 2.5 gives 3. A positive price never
// falls below 1, so 2 * 0.01 = 0.02 still costs 1, as do a negative factor and NaN. Prices of 0
// and below pass through unchanged. The largest int becomes 2147483648 as a float, half of which
// is 1073741824.
TEST_F(ShopData, DiscountRuleRoundsInSinglePrecisionAndKeepsAtLeastOne)
{
    const struct {
        int32_t price;
        float factor;
        int32_t expected;
    } cases[] = {
        { 100, 0.9f, 90 },
        { 100, 0.99f, 99 },
        { 5, 0.5f, 3 },
        { 3, 0.5f, 2 },
        { 250, 0.01f, 3 },
        { 50, 0.01f, 1 },
        { 2, 0.01f, 1 },
        { 1, 0.01f, 1 },
        { 0, 0.5f, 0 },
        { -5, 0.5f, -5 },
        { 100, 0.995f, 100 },
        { 100, 1.0f, 100 },
        { 2147483647, 0.5f, 1073741824 },
        { 100, -3.0f, 1 },
        { 100, NAN, 1 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDiscountedPrice(c.price, c.factor), c.expected) << c.price << " at " << c.factor;
        // All three entry types must follow the one shared rule, so every row also runs through
        // their GetPrice.
        ShopItem item;
        item.price = c.price;
        ShopGroupItem group;
        group.price = c.price;
        ShopColorItem color;
        color.price = c.price;
        EXPECT_EQ(item.GetPrice(c.factor), c.expected) << c.price;
        EXPECT_EQ(group.GetPrice(c.factor), c.expected) << c.price;
        EXPECT_EQ(color.GetPrice(c.factor), c.expected) << c.price;
    }
}

// The factor is 1 less the percent, with the percent capped at 99, so no discount makes goods
// free: 100 and 65535 both give 0.01. Unlocks and unknown kinds give 1.0, which leaves a price as
// it is.
TEST_F(ShopData, PriceFactorOfDiscountsCapsAtNinetyNinePercent)
{
    const struct {
        int32_t kind;
        uint16_t value;
        float factor;
        bool discount;
    } cases[] = {
        { ShopBonus::kDiscountStuff, 0, 1.0f, true },
        { ShopBonus::kDiscountStuff, 10, 0.9f, true },
        { ShopBonus::kDiscountOutfit, 99, 0.01f, true },
        { ShopBonus::kDiscountFeature, 100, 0.01f, true },
        { ShopBonus::kDiscountGamble, 65535, 0.01f, true },
        { ShopBonus::kUnlockStuff, 30, 1.0f, false },
        { -1, 30, 1.0f, false },
        { 7, 30, 1.0f, false },
    };
    for (const auto& c : cases) {
        IntrusivePtr<ShopBonus> bonus = Bonus(c.kind, c.value, 0);
        // An exact comparison: in single precision 1 - 0.99 differs slightly from 0.01, so the
        // order of the arithmetic behind the factor matters.
        EXPECT_EQ(bonus->GetPriceFactor(), c.factor) << c.kind << " " << c.value;
        EXPECT_EQ(bonus->IsDiscount(), c.discount) << c.kind;
    }
}

TEST_F(ShopData, BonusEndingNowIsStillValid)
{
    const int64_t now = LocalNow();
    EXPECT_FALSE(Bonus(0, 10, now)->IsExpired());
    EXPECT_FALSE(Bonus(0, 10, now + 1)->IsExpired());
    EXPECT_TRUE(Bonus(0, 10, now - 1)->IsExpired());
    // An end time of 0 is simply long past and doesn't mean a bonus without end.
    EXPECT_TRUE(Bonus(0, 10, 0)->IsExpired());
}

// The comparison uses the factor and not the raw percent. That's why 99 and 150 tie at 0.01 and
// the earlier bonus wins, although its value is smaller. Expired bonuses and other kinds are
// passed over first, so a larger percent there has no effect.
TEST_F(ShopData, FindBonusTakesTheLowestValidFactorOfTheKind)
{
    const int64_t later = LocalNow() + 1000;
    const int64_t past = LocalNow() - 1;
    const struct {
        const char* what;
        std::vector<IntrusivePtr<ShopBonus>> bonuses;
        int32_t expected;
    } cases[] = {
        { "the larger percent", { Bonus(0, 10, later), Bonus(0, 30, later), Bonus(0, 20, later) }, 1 },
        { "equal percents: the first", { Bonus(0, 20, later), Bonus(0, 20, later) }, 0 },
        { "capped percents are equal", { Bonus(0, 99, later), Bonus(0, 150, later) }, 0 },
        { "an expired larger one ignored", { Bonus(0, 50, past), Bonus(0, 10, later) }, 1 },
        { "other kinds ignored", { Bonus(1, 50, later), Bonus(0, 10, later), Bonus(4, 0, later) }, 1 },
        { "none valid", { Bonus(0, 50, past), Bonus(2, 50, later) }, -1 },
        { "none at all", {}, -1 },
    };
    for (const auto& c : cases) {
        ShopBonusManager manager;
        manager.bonuses = c.bonuses;
        IntrusivePtr<ShopBonus> found = manager.FindBonus(ShopBonus::kDiscountStuff);
        // A negative index stands for no match; otherwise the very same object must come back, as
        // the pointers are compared.
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr) << c.what;
        else
            EXPECT_EQ(found, c.bonuses[c.expected]) << c.what;
    }
}

TEST_F(ShopData, UnlocksNameTheirSection)
{
    const struct {
        int32_t kind;
        bool unlock;
        uint16_t stuff;
        uint16_t face;
        uint16_t ability;
    } cases[] = {
        { ShopBonus::kUnlockStuff, true, 77, 0, 0 },
        { ShopBonus::kUnlockOutfit, true, 0, 77, 0 },
        { ShopBonus::kUnlockFeature, true, 0, 0, 77 },
        { ShopBonus::kDiscountStuff, false, 0, 0, 0 },
        { -1, false, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        // Starting at 9 shows that all three outputs are written on each call: the sections not
        // named, and all of them for a discount or unknown kind, become 0.
        uint16_t stuff = 9;
        uint16_t face = 9;
        uint16_t ability = 9;
        // The end time of 0 makes this bonus expired, yet the unlock is still reported. GetUnlock
        // doesn't look at the time, so callers have to check it themselves.
        EXPECT_EQ(Bonus(c.kind, 77, 0)->GetUnlock(stuff, face, ability), c.unlock) << c.kind;
        EXPECT_EQ(stuff, c.stuff) << c.kind;
        EXPECT_EQ(face, c.face) << c.kind;
        EXPECT_EQ(ability, c.ability) << c.kind;
    }
}

TEST_F(ShopData, CollectUnlocksKeepsValidNonZeroIds)
{
    const int64_t later = LocalNow() + 1000;
    ShopBonusManager manager;
    // Kept are 12, 301 and 4. The id 0, the expired 3 and the discount are dropped, and the second
    // 12 merges in the set.
    manager.bonuses = { Bonus(4, 12, later), Bonus(4, 0, later), Bonus(5, 301, later), Bonus(6, 3, LocalNow() - 1),
        Bonus(6, 4, later), Bonus(0, 50, later), Bonus(4, 12, later) };
    // The sets are filled beforehand to show that collecting replaces their content instead of
    // adding to it.
    std::set<int64_t> stuff { 999 };
    std::set<int64_t> face { 999 };
    std::set<int64_t> ability { 999 };
    manager.CollectUnlocks(stuff, face, ability);
    EXPECT_EQ(stuff, (std::set<int64_t> { 12 }));
    EXPECT_EQ(face, (std::set<int64_t> { 301 }));
    EXPECT_EQ(ability, (std::set<int64_t> { 4 }));
}

TEST_F(ShopData, SectionLookupsFindTheFirstEntryOrLogTheMiss)
{
    auto part = MakeCounted<ShopPart>();
    // Id 5 appears twice with different prices, and the first entry, at 10, is the one found.
    part->items = { Item(5, 10), Item(6, 20), Item(5, 30) };
    for (uint8_t color : { 1, 2 }) {
        auto entry = MakeCounted<ShopColorItem>();
        entry->color = color;
        part->colorItems.push_back(entry);
    }
    auto groupEntry = MakeCounted<ShopGroupItem>();
    groupEntry->group = 7;
    part->groupItems.push_back(groupEntry);

    ASSERT_NE(part->FindItem(5), nullptr);
    EXPECT_EQ(part->FindItem(5)->price, 10);
    EXPECT_EQ(part->FindColorItem(2), part->colorItems[1]);
    EXPECT_EQ(part->FindGroupItem(7), groupEntry);
    // Checked before the misses are made, so it proves that successful lookups log nothing.
    EXPECT_EQ(m_log->TextsFromLevel(LogLevelWarning.value), "");

    // The three lookups run while this array is being initialised, so their warnings are already
    // logged when the loop starts. Colour 200 must appear as a number, although the colour is
    // stored in a single byte.
    const struct {
        bool found;
        const char* line;
    } misses[] = {
        { part->FindItem(8) != nullptr, "ShopPart: ShopItem not found. id: 8" },
        { part->FindColorItem(200) != nullptr, "ShopPart: ShopColorItem not found. id: 200" },
        { part->FindGroupItem(-3) != nullptr, "ShopPart: ShopGroupItem not found. Group: -3" },
    };
    for (const auto& miss : misses) {
        EXPECT_FALSE(miss.found) << miss.line;
        EXPECT_TRUE(m_log->ContainsAtLevel(miss.line, LogLevelWarning.value)) << miss.line;
    }
}

TEST_F(ShopData, AssortmentFindsInItsSections)
{
    ShopAssortment assortment;
    assortment.parts[ShopAssortment::kAbilityPart] = Section("ability", 1, { Item(4, 50) });
    ASSERT_NE(assortment.FindItem(ShopAssortment::kAbilityPart, 4), nullptr);
    EXPECT_EQ(assortment.FindItem(ShopAssortment::kAbilityPart, 4)->price, 50);
    EXPECT_EQ(assortment.FindItem(ShopAssortment::kAbilityPart, 5), nullptr);
    // An empty section and an index past the last one end alike: null and a warning with the
    // section number.
    EXPECT_EQ(assortment.FindItem(ShopAssortment::kStuffPart, 4), nullptr);
    EXPECT_EQ(assortment.FindItem(3, 4), nullptr);
    EXPECT_TRUE(m_log->ContainsAtLevel("ShopPart: ShopItem not found. id: 5", LogLevelWarning.value));
    EXPECT_TRUE(m_log->ContainsAtLevel("ShopAssortment: section not found: 0", LogLevelWarning.value));
    EXPECT_TRUE(m_log->ContainsAtLevel("ShopAssortment: section not found: 3", LogLevelWarning.value));
}

// The number is padded to two digits but never cut, so 7 becomes 07 and 123 stays whole.
TEST_F(ShopData, CategoryHintKeyHasAtLeastTwoDigits)
{
    const struct {
        int32_t number;
        const char* key;
    } cases[] = {
        { 7, "Screen.Shop.hintcategory07" },
        { 0, "Screen.Shop.hintcategory00" },
        { 12, "Screen.Shop.hintcategory12" },
        { 123, "Screen.Shop.hintcategory123" },
    };
    for (const auto& c : cases) {
        ShopGroup group;
        group.number = c.number;
        // The returned text is ignored; the test has no such resource, so the logged miss is what
        // reveals the key.
        group.GetHint();
        EXPECT_TRUE(m_log->Contains(std::string("Local resources not found: ") + c.key)) << c.number;
    }
}

// Only states 5 and 3 get in, with 5 ahead of 3 and the lower price first within a state. So 2
// (50) and 6 (90) come before 3 (10), although 3 is the cheapest. Items 1 and 5 tie at 50 and keep
// that order, and the repeated item 1 is listed once.
TEST_F(ShopData, HotPageOrdersNewAndHotGoods)
{
    ShopAssortment assortment;
    assortment.parts[ShopAssortment::kStuffPart] = Section("stuff", 4,
        { Item(1, 50, 3), Item(2, 50, 5), Item(3, 10, 3), Item(4, 10, 2), Item(5, 50, 3), Item(6, 90, 5),
            Item(1, 50, 3), Item(7, 10, 0), Item(8, 10, 1) });
    IntrusivePtr<ShopPart> hot = assortment.BuildHotPart(ShopAssortment::kStuffPart);
    ASSERT_NE(hot, nullptr);
    EXPECT_EQ(Ids(*hot), (std::vector<uint16_t> { 2, 6, 3, 1, 5 }));
    ASSERT_NE(hot->root, nullptr);
    EXPECT_EQ(hot->root->itemIds, (std::vector<uint16_t> { 2, 6, 3, 1, 5 }));
    EXPECT_EQ(hot->root->name, "stuff");
    EXPECT_EQ(hot->root->number, 4);
    EXPECT_TRUE(hot->root->subgroups.empty());
    EXPECT_TRUE(hot->colorItems.empty());
    EXPECT_TRUE(hot->groupItems.empty());
}

// A section with nothing to show still yields a page with an empty list and its own heading, while
// a section that isn't there yields null. Callers have to tell these two apart.
TEST_F(ShopData, HotPageOfASectionWithoutNewOrHotGoodsKeepsItsNameAndNumber)
{
    ShopAssortment assortment;
    assortment.parts[ShopAssortment::kFacePart] = Section("face", 9, { Item(1, 50, 0), Item(2, 50, 2) });
    IntrusivePtr<ShopPart> hot = assortment.BuildHotPart(ShopAssortment::kFacePart);
    ASSERT_NE(hot, nullptr);
    EXPECT_TRUE(hot->items.empty());
    ASSERT_NE(hot->root, nullptr);
    EXPECT_TRUE(hot->root->itemIds.empty());
    EXPECT_EQ(hot->root->name, "face");
    EXPECT_EQ(hot->root->number, 9);
    EXPECT_EQ(assortment.BuildHotPart(ShopAssortment::kAbilityPart), nullptr);
}

}
