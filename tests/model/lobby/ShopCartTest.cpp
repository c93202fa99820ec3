/*
 * Checks a shop cart that counts goods and abilities by id and keeps face elements in a table of
 * units and slots. The fixture loads a small face table from XML, attaches a log capture and
 * builds a cart for three units. Tests fill the cart through its methods or by writing its tables,
 * then compare counts, prices, warnings and written bytes. Face prices and row changes depend on
 * two tables: what a unit shows now (current) and what was picked for it (chosen), so tests set
 * both before calling.
 */
#include "core/app/Application.h"
#include "model/lobby/ShopCart.h"
#include "rules/UnitFaceRepository.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int32_t kStuff = ShopCart::kKindStuff;
constexpr int32_t kFace = ShopCart::kKindFace;
constexpr int32_t kAbility = ShopCart::kKindAbility;
// Face slot of the grouped test elements.
constexpr int32_t kHairSlot = 3;
// Eight different bytes, so a wrong byte order or a cut to 32 bits shows in the written body.
constexpr int64_t kLargeUnitId = 0x0102030405060708LL;

std::string Element(int32_t id, int32_t category, int32_t group, int32_t color)
{
    return "<unitfaceelement><id>" + std::to_string(id) + "</id><category>" + std::to_string(category)
        + "</category><group>" + std::to_string(group) + "</group><color>" + std::to_string(color)
        + "</color></unitfaceelement>";
}

// Works for any counted entry type with a price field; the helpers below add the one key that
// their lookup uses.
template<class Entry>
IntrusivePtr<Entry> Priced(int32_t price)
{
    auto entry = MakeCounted<Entry>();
    entry->price = price;
    return entry;
}

IntrusivePtr<ShopItem> Goods(uint16_t id, int32_t price)
{
    IntrusivePtr<ShopItem> item = Priced<ShopItem>(price);
    item->id = id;
    return item;
}

IntrusivePtr<ShopGroupItem> GroupRow(uint16_t group, int32_t price)
{
    IntrusivePtr<ShopGroupItem> item = Priced<ShopGroupItem>(price);
    item->group = group;
    return item;
}

IntrusivePtr<ShopColorItem> ColorRow(uint8_t color, int32_t price)
{
    IntrusivePtr<ShopColorItem> item = Priced<ShopColorItem>(price);
    item->color = color;
    return item;
}

// Stuff 40 at 40 and 41 at a billion; faces 10 and 11 single, groups 7 and 8, colours 1 and 2 (3 unpriced);
// ability 3 at 500.
IntrusivePtr<ShopAssortment> MakeAssortment()
{
    auto assortment = MakeCounted<ShopAssortment>();
    auto stuff = MakeCounted<ShopPart>();
    stuff->items = { Goods(40, 40), Goods(41, 1000000000) };
    auto face = MakeCounted<ShopPart>();
    face->items = { Goods(10, 40), Goods(11, 60) };
    face->groupItems = { GroupRow(7, 100), GroupRow(8, 200) };
    face->colorItems = { ColorRow(1, 30), ColorRow(2, 50) };
    auto ability = MakeCounted<ShopPart>();
    ability->items = { Goods(3, 500) };
    // The position in this array selects the section, so the order stuff, face, ability has to
    // match the part indexes of ShopAssortment.
    assortment->parts = { stuff, face, ability };
    return assortment;
}

class ShopCarts : public testing::Test {
protected:
    ShopCarts()
    {
        Application::Instance();
        UseDataPrototypes(m_folder);
        // Singles 10, 11 and 25; hair models 7 and 8 in colours 1 to 3; one element past the slots.
        m_folder.WriteFile("faces.xml",
            "<group>" + Element(10, 2, 0, 0) + Element(11, 2, 0, 0) + Element(20, kHairSlot, 7, 1)
                + Element(21, kHairSlot, 7, 2) + Element(22, kHairSlot, 8, 1) + Element(23, kHairSlot, 8, 2)
                + Element(24, kHairSlot, 8, 3) + Element(25, kHairSlot, 0, 0) + Element(30, 13, 0, 0) + "</group>");
        m_folder.WriteFile("filelist.xml", "<list><file>faces.xml</file></list>");
        // The repository is a shared instance, so each test loads the table anew; both files have
        // to be written before this call.
        UnitFaceRepository::Instance()->Load(m_folder.Path() + "/");
        // Attached after the load, so that messages logged while loading stay out of what the
        // tests compare.
        m_log = LogCapture::AttachToMainLog();
    }

    std::string Warnings() const { return m_log->TextsFromLevel(LogLevelWarning.value); }

    TempFolder m_folder;
    IntrusivePtr<LogCapture> m_log;
    ShopCart m_cart { 1, 2, kLargeUnitId };
};

TEST_F(ShopCarts, GoodsCountUpAndDownUntilErased)
{
    // Both kinds follow the same counting rules, and neither needs the id to exist in a shop: no
    // assortment takes part here.
    for (int32_t kind : { kStuff, kAbility }) {
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(m_cart.Add(kind, 40, 0)) << kind;
        EXPECT_TRUE(m_cart.Remove(kind, 40, 0)) << kind;
        EXPECT_EQ(m_cart.GetCount(kind, 40, 0), 2) << kind;
        EXPECT_TRUE(m_cart.Add(kind, 41, 0)) << kind;
        // Id 0 asks for the sum over the whole kind, here 2 of id 40 plus 1 of id 41.
        EXPECT_EQ(m_cart.GetCount(kind, 0, 0), 3) << kind;
        EXPECT_EQ(m_cart.GetIds(kind, 0), (ShopCart::Counts { { 40, 2 }, { 41, 1 } })) << kind;
        EXPECT_TRUE(m_cart.Remove(kind, 40, 0)) << kind;
        // The last piece takes the entry out of the map instead of leaving a zero count, which is
        // why the next removal fails.
        EXPECT_TRUE(m_cart.Remove(kind, 40, 0)) << kind;
        EXPECT_FALSE(m_cart.Remove(kind, 40, 0)) << kind;
        EXPECT_EQ(m_cart.GetIds(kind, 0), (ShopCart::Counts { { 41, 1 } })) << kind;
    }
    EXPECT_EQ(m_cart.stuff, m_cart.abilities);
    EXPECT_FALSE(m_cart.Add(7, 40, 0));
    EXPECT_FALSE(m_cart.Remove(7, 40, 0));
    EXPECT_EQ(m_cart.GetCount(7, 0, 0), 0);
    EXPECT_TRUE(m_cart.GetIds(7, 0).empty());
    // Compares the whole captured text: the four calls with kind 7 leave a single warning between
    // them, and the goods calls above leave none.
    EXPECT_EQ(Warnings(), "ShopCart: unknown kind: 7\n");
}

TEST_F(ShopCarts, CountStopsAtItsLimit)
{
    // Starts one below the limit, so the first Add reaches it and the second is refused without
    // changing the count. The limit of 65535 is also the largest count that fits the two bytes
    // used by Write.
    m_cart.stuff[41] = ShopCart::kMaxCount - 1;
    EXPECT_TRUE(m_cart.Add(kStuff, 41, 0));
    EXPECT_FALSE(m_cart.Add(kStuff, 41, 0));
    EXPECT_EQ(m_cart.stuff[41], ShopCart::kMaxCount);
    EXPECT_TRUE(m_log->ContainsAtLevel("ShopCart: count of id 41 at its limit", LogLevelWarning.value));
}

// The category of an element is its slot index: 10 and 11 share slot 2, while 22 goes to slot 3. A
// unit therefore holds at most one element per category, and a count for a face id is 0 or 1.
TEST_F(ShopCarts, FaceElementsTakeTheSlotOfTheirCategory)
{
    EXPECT_TRUE(m_cart.Add(kFace, 10, 1));
    EXPECT_TRUE(m_cart.Add(kFace, 11, 1));
    EXPECT_TRUE(m_cart.Add(kFace, 22, 1));
    EXPECT_EQ(m_cart.chosen[1][2], 11) << "the second element of a category replaces the first";
    EXPECT_EQ(m_cart.chosen[1][kHairSlot], 22);
    EXPECT_EQ(m_cart.GetIds(kFace, 1), (ShopCart::Counts { { 11, 1 }, { 22, 1 } }));
    EXPECT_EQ(m_cart.GetCount(kFace, 11, 1), 1);
    EXPECT_EQ(m_cart.GetCount(kFace, 10, 1), 0);
    EXPECT_TRUE(m_cart.GetIds(kFace, 0).empty());

    // Element 10 is only used to find slot 2, which holds 11 at this point.
    EXPECT_TRUE(m_cart.Remove(kFace, 10, 1)) << "clears the category's slot whatever it holds";
    EXPECT_EQ(m_cart.chosen[1][2], 0);
    EXPECT_EQ(m_cart.chosen[1][kHairSlot], 22);
    EXPECT_FALSE(m_cart.Remove(kFace, 999, 1));

    EXPECT_FALSE(m_cart.Add(kFace, 999, 1));
    EXPECT_TRUE(m_log->ContainsAtLevel("Invalid face element id: 999", LogLevelWarning.value));
}

// Slots run from 0 to 12 and units from 0 to 2, so category 13 and the units 3 and -1 are the
// nearest values outside. Each must be refused before the table is indexed.
TEST_F(ShopCarts, FaceOutsideTheTableIsRefusedAndChangesNothing)
{
    const struct {
        const char* what;
        uint16_t id;
        int32_t unit;
        const char* warning;
    } cases[] = {
        { "category 13", 30, 0, "ShopCart: face element 30 of a category outside the slots: 13" },
        { "unit 3", 10, 3, "ShopCart: unit outside the team: 3" },
        { "unit -1", 10, -1, "ShopCart: unit outside the team: -1" },
    };
    for (const auto& c : cases) {
        // Cleared for each row, so a warning left by an earlier row can't satisfy the check.
        m_log->Clear();
        EXPECT_FALSE(m_cart.Add(kFace, c.id, c.unit)) << c.what;
        EXPECT_FALSE(m_cart.Remove(kFace, c.id, c.unit)) << c.what;
        EXPECT_EQ(m_cart.GetCount(kFace, 0, c.unit), 0) << c.what;
        EXPECT_TRUE(m_log->ContainsAtLevel(c.warning, LogLevelWarning.value)) << c.what;
        EXPECT_EQ(m_cart.chosen, ShopCart::FaceTable {}) << c.what;
    }
    EXPECT_FALSE(m_cart.AddGroupColor(7, 0, 3));
    EXPECT_FALSE(m_cart.RemoveGroupColor(7, 0, 3));
    // Starts at 5 to show that both outputs are set to 0 for a slot outside the table, not left as
    // they were.
    int32_t count = 5;
    int32_t price = 5;
    m_cart.GetFaceSlotPrice(MakeAssortment(), 1.0f, 0, ShopCart::kSlotCount, count, price);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(price, 0);
    EXPECT_EQ(m_cart.chosen, ShopCart::FaceTable {});
}

// A row names one half of a grouped element, with 0 for the half it leaves open. The open half
// comes from the chosen element if there is one, else from the shown one. Example: 21 is group 7
// in colour 2, so a row for group 8 gives group 8 in colour 2, which is 23. Where no such pair
// exists, or only a single element is shown, the first element matching the row is taken.
TEST_F(ShopCarts, GroupAndColourRowsChangeOneHalfOfTheLook)
{
    const struct {
        const char* what;
        uint16_t shown;
        uint16_t before;
        int32_t group;
        uint8_t color;
        uint16_t after;
    } cases[] = {
        { "group row keeps the shown colour", 21, 0, 8, 0, 23 },
        { "colour row keeps the chosen model", 21, 23, 0, 1, 22 },
        { "colour row keeps the shown model", 21, 0, 0, 1, 20 },
        { "colour the model lacks: the first of the colour", 21, 0, 0, 3, 24 },
        { "nothing shown: the first of the group", 0, 0, 8, 0, 22 },
        { "a single element shown: the first of the group", 25, 0, 7, 0, 20 },
    };
    for (const auto& c : cases) {
        // Both tables are set again for each row, because the call before has changed the chosen
        // slot.
        m_cart.current[0][kHairSlot] = c.shown;
        m_cart.chosen[0][kHairSlot] = c.before;
        EXPECT_TRUE(m_cart.AddGroupColor(c.group, c.color, 0)) << c.what;
        EXPECT_EQ(m_cart.chosen[0][kHairSlot], c.after) << c.what;
    }
    EXPECT_FALSE(m_cart.AddGroupColor(99, 0, 0));
    EXPECT_TRUE(m_log->ContainsAtLevel("ShopCart: no face element of group 99 and colour 0", LogLevelWarning.value));
}

// Removal gives the named half back to the shown element and keeps the other. With 21 shown (group
// 7, colour 2) and 22 chosen (group 8, colour 1), removing group 8 leaves group 7 in colour 1,
// which is 20. If the result equals the shown element, the slot becomes 0, since nothing is left
// to buy. A row that doesn't match the chosen element is refused.
TEST_F(ShopCarts, RemovingARowTakesBackItsHalf)
{
    const struct {
        const char* what;
        uint16_t shown;
        uint16_t before;
        int32_t group;
        uint8_t color;
        bool result;
        uint16_t after;
    } cases[] = {
        { "back to exactly the shown element", 21, 23, 8, 0, true, 0 },
        { "the colour change stays", 21, 22, 8, 0, true, 20 },
        { "the model change stays", 21, 22, 0, 1, true, 23 },
        { "nothing shown", 0, 22, 0, 1, true, 0 },
        { "a single element shown", 25, 22, 8, 0, true, 0 },
        { "nothing chosen", 21, 0, 8, 0, false, 0 },
        { "a single element chosen", 21, 25, 8, 0, false, 25 },
        { "no such group", 21, 22, 99, 0, false, 22 },
    };
    for (const auto& c : cases) {
        m_cart.current[0][kHairSlot] = c.shown;
        m_cart.chosen[0][kHairSlot] = c.before;
        EXPECT_EQ(m_cart.RemoveGroupColor(c.group, c.color, 0), c.result) << c.what;
        EXPECT_EQ(m_cart.chosen[0][kHairSlot], c.after) << c.what;
    }
}

// Model and colour are priced apart, and a half equal to the shown one costs nothing. Element 22
// over an empty slot costs 200 for group 8 plus 30 for colour 1; at 0.9 that is 180 + 27 = 207.
// The two counts differ on purpose: changes counts the differing halves, while count includes only
// those with a price, so the unpriced colour 3 gives 2 and 1.
TEST_F(ShopCarts, FaceSlotIsPricedByGroupAndColourOnlyWhereTheyDiffer)
{
    const struct {
        const char* what;
        uint16_t shown;
        uint16_t picked;
        float factor;
        int32_t changes;
        int32_t count;
        int32_t price;
    } cases[] = {
        { "no change", 21, 0, 1.0f, 0, 0, 0 },
        { "single element", 0, 10, 1.0f, 1, 1, 40 },
        { "single over single", 10, 11, 0.5f, 1, 1, 30 },
        { "grouped over nothing", 0, 22, 1.0f, 2, 2, 230 },
        { "grouped over nothing, discounted", 0, 22, 0.9f, 2, 2, 207 },
        { "model only", 21, 23, 1.0f, 1, 1, 200 },
        { "colour only", 21, 20, 1.0f, 1, 1, 30 },
        { "the shown element again", 21, 21, 1.0f, 0, 0, 0 },
        { "an unpriced colour adds nothing", 21, 24, 1.0f, 2, 1, 200 },
        { "an unknown element", 0, 999, 1.0f, 0, 0, 0 },
    };
    const IntrusivePtr<ShopAssortment> assortment = MakeAssortment();
    for (const auto& c : cases) {
        const int32_t slot = c.picked == 10 || c.picked == 11 ? 2 : kHairSlot;
        // The total below covers the whole cart, and rows use two different slots, so a pick left
        // from the row before would add its price.
        m_cart.Clear();
        m_cart.current[2][slot] = c.shown;
        m_cart.chosen[2][slot] = c.picked;
        // No valid result is negative, so an output that was never written fails the checks.
        int32_t count = -1;
        int32_t price = -1;
        m_cart.GetFaceSlotPrice(assortment, c.factor, 2, slot, count, price);
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(price, c.price) << c.what;
        EXPECT_EQ(m_cart.GetCount(kFace, 0, 2), c.changes) << c.what;
        EXPECT_EQ(m_cart.GetTotalPrice(assortment, 1.0f, c.factor, 1.0f), c.price) << c.what;
    }
}

// Each section has its own factor. At full price the sum is 3 * 40 + 2 * 500 + 230; in the second
// row it is 3 * 36 + 2 * 250 + 207. Id 99 isn't in the assortment: it adds nothing to the price
// and logs a warning.
TEST_F(ShopCarts, TotalsAddTheSectionsAtTheirFactors)
{
    const struct {
        float stuff;
        float face;
        float ability;
        int64_t total;
    } cases[] = {
        { 1.0f, 1.0f, 1.0f, 120 + 1000 + 230 },
        { 0.9f, 0.9f, 0.5f, 108 + 500 + 207 },
    };
    const IntrusivePtr<ShopAssortment> assortment = MakeAssortment();
    m_cart.stuff = { { 40, 3 }, { 99, 4 } };
    m_cart.abilities = { { 3, 2 } };
    m_cart.chosen[1][kHairSlot] = 22;
    for (const auto& c : cases)
        EXPECT_EQ(m_cart.GetTotalPrice(assortment, c.stuff, c.face, c.ability), c.total) << c.stuff;
    EXPECT_EQ(m_cart.GetCount(kStuff, 0, 0), 7) << "goods without a price still count";
    EXPECT_TRUE(m_log->ContainsAtLevel("ShopPart: ShopItem not found. id: 99", LogLevelWarning.value));
    // Without an assortment there are no prices, and the total is 0 even for a filled cart.
    EXPECT_EQ(m_cart.GetTotalPrice(nullptr, 1.0f, 1.0f, 1.0f), 0);
}

TEST_F(ShopCarts, LargeCountsAtLargePricesDoNotWrap)
{
    m_cart.stuff[41] = ShopCart::kMaxCount;
    // The expected product is widened before multiplying, as 65,535,000,000,000 would overflow a
    // 32-bit int in the test itself.
    EXPECT_EQ(m_cart.GetTotalPrice(MakeAssortment(), 1.0f, 1.0f, 1.0f), int64_t { 1000000000 } * 65535);
}

TEST_F(ShopCarts, EmptyCartWritesCountsUnitIdsAndNoFaces)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    m_cart.Write(*stream);
    // Two empty lists are two 16-bit zero counts, followed by three 64-bit unit ids, low byte
    // first, and 3 units * 13 slots * 2 bytes of faces: 4 + 24 + 78 = 106.
    const Bytes expected = Concat({ { 0, 0, 0, 0 }, { 1, 0, 0, 0, 0, 0, 0, 0 }, { 2, 0, 0, 0, 0, 0, 0, 0 },
        { 8, 7, 6, 5, 4, 3, 2, 1 }, Bytes(78, 0) });
    EXPECT_EQ(Content(stream), expected);
    EXPECT_EQ(expected.size(), 106u);
}

TEST_F(ShopCarts, WrittenBodyListsGoodsAscendingThenUnitsAndFaces)
{
    // Added in descending order on purpose, since the body must list ids ascending. 300 is 0x012C
    // and is written as 0x2C, 1.
    EXPECT_TRUE(m_cart.Add(kStuff, 300, 0));
    EXPECT_TRUE(m_cart.Add(kStuff, 5, 0));
    EXPECT_TRUE(m_cart.Add(kStuff, 5, 0));
    EXPECT_TRUE(m_cart.Add(kAbility, 7, 0));
    EXPECT_TRUE(m_cart.Add(kFace, 21, 1));
    EXPECT_TRUE(m_cart.Add(kFace, 10, 2));
    // Only chosen elements are written: this shown one must leave the 26 bytes of unit 0 at zero.
    m_cart.current[0][0] = 11;
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    m_cart.Write(*stream);
    const Bytes expected = Concat({
        { 2, 0, 5, 0, 2, 0, 0x2C, 1, 1, 0 },
        { 1, 0, 7, 0, 1, 0 },
        { 1, 0, 0, 0, 0, 0, 0, 0 },
        { 2, 0, 0, 0, 0, 0, 0, 0 },
        { 8, 7, 6, 5, 4, 3, 2, 1 },
        Bytes(26, 0),
        Bytes(6, 0), { 21, 0 }, Bytes(18, 0),
        Bytes(4, 0), { 10, 0 }, Bytes(20, 0),
    });
    EXPECT_EQ(Content(stream), expected);
    // Each different id adds four bytes, two for the id and two for its count, however many pieces
    // it has.
    EXPECT_EQ(expected.size(), 106u + 4 * 2 + 4 * 1);
}

// The shown faces are cleared along with the picks, so whoever goes on using the cart has to set
// them again before asking for face prices. The unit ids stay, because the cart still belongs to
// the same units.
TEST_F(ShopCarts, ClearEmptiesAllButTheUnits)
{
    m_cart.Add(kStuff, 5, 0);
    m_cart.Add(kAbility, 5, 0);
    m_cart.Add(kFace, 10, 0);
    m_cart.current[1][4] = 11;
    m_cart.Clear();
    EXPECT_TRUE(m_cart.stuff.empty());
    EXPECT_TRUE(m_cart.abilities.empty());
    EXPECT_EQ(m_cart.chosen, ShopCart::FaceTable {});
    EXPECT_EQ(m_cart.current, ShopCart::FaceTable {});
    EXPECT_EQ(m_cart.unitIds, (std::array<int64_t, 3> { 1, 2, kLargeUnitId }));
}

}
