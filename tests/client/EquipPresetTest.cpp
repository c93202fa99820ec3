/*
 * Checks how equipment presets are stored, applied and turned into text. The fixture gives the
 * shared client one unit, an inventory and a storage; the table's Apply then moves items between
 * the two to match a preset and lists the prototypes still to buy. Items are followed by id, so a
 * test can tell which object moved, stayed or was used up. A refused Apply must change nothing,
 * while a partial one still moves what it can.
 */
#include "client/GameClient.h"
#include "client/config/EquipPresetTable.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "model/world/GameContainer.h"
#include "support/DataItems.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// An upgrade has two numbers: the kit is an item that lies in the storage, the part is what a
// weapon holds in its upgrade slot once the kit is fitted. Presets remember parts, but the list to
// buy names kits.
constexpr uint16_t kSilencerKit = 50010;
constexpr uint16_t kOpticKit = 50011;
constexpr uint16_t kSilencerPart = 50131;
constexpr uint16_t kOpticPart = 50111;
constexpr uint16_t kKnifeProto = 58901;

struct Held {
    int64_t id;
    uint16_t protoId;
    int16_t count { 1 };
    int16_t durability { 0 };
};

// Upgrade slot 0 takes the silencer part and slot 1 the optic part; 0 leaves a slot empty.
EquipPresetItem Remembered(uint16_t protoId, uint16_t silencer = 0, uint16_t optic = 0, uint8_t modification = 0)
{
    EquipPresetItem item;
    item.protoId = protoId;
    item.upgrades[0] = silencer;
    item.upgrades[1] = optic;
    item.modifications.ids[0] = modification;
    return item;
}

// The ids come in container order, so comparing them checks positions as well as contents.
std::vector<int64_t> Ids(const GameContainer& container)
{
    std::vector<int64_t> ids;
    for (int32_t position = 0; position < container.GetCount(); ++position)
        ids.push_back(container.GetAt(position)->id);
    return ids;
}

class EquipPresets : public testing::Test {
protected:
    EquipPresets()
    {
        Application::Instance();
        // The prototypes have to be loaded before MakeItem can build items from them, and the
        // language before item names can be read.
        UseDataPrototypes(folder);
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
        // The client is a single shared object, so state from an earlier test is cleared before
        // the unit is set up.
        client->Reset();
        client->units[0] = MakeCounted<Unit>(1, 11);
    }

    void Fill(int16_t inventoryCapacity, std::initializer_list<Held> inventory, int16_t storageCapacity,
        std::initializer_list<Held> storage)
    {
        client->unitContainers[0] = Make(inventoryCapacity, inventory);
        client->storage = Make(storageCapacity, storage);
    }

    // Capacity does not limit what is put in here: the storage overflow case holds four items in a
    // container with room for one.
    static IntrusivePtr<GameContainer> Make(int16_t capacity, std::initializer_list<Held> items)
    {
        auto container = MakeCounted<GameContainer>(1, capacity);
        for (const Held& held : items) {
            IntrusivePtr<Stuff> item = MakeItem(held.id, held.protoId);
            item->count = held.count;
            // Zero in Held means that the item keeps the durability it was made with.
            if (held.durability != 0)
                item->durability = held.durability;
            container->AddStuff(item);
        }
        return container;
    }

    // Fills preset 1 of unit 0. The reference points into the table, so a further call overwrites
    // the same preset.
    EquipPreset& Preset(std::initializer_list<EquipPresetItem> items, std::array<int32_t, 3> slots = {})
    {
        EquipPreset& preset = table.Get(0, 1);
        preset.items = items;
        preset.slotProtoIds = slots;
        return preset;
    }

    TempFolder folder;
    GameClient* client { GameClient::Instance() };
    EquipPresetTable table;
    // Starts with leftover values, so an empty list after Apply proves that Apply cleared it.
    std::vector<uint16_t> toBuy { 1, 2 };
};

TEST_F(EquipPresets, RefusedAppliesLeaveEveryContainerAsItWas)
{
    const struct {
        const char* what;
        int32_t preset;
        int16_t inventoryCapacity;
        int16_t storageCapacity;
        int32_t result;
    } cases[] = {
        { "preset index 3", 3, 10, 10, EquipPresetTable::kApplyInvalid },
        { "a unit too small", 1, 1, 10, EquipPresetTable::kApplyInvalid },
        { "storage overflow", 1, 10, 1, EquipPresetTable::kApplyStorageFull },
    };
    for (const auto& c : cases) {
        // The two ammo stacks of 10 could be merged to make room; the checks below expect both to
        // remain, so a refused Apply may not tidy the storage either.
        Fill(c.inventoryCapacity, { { 6, kMedkitProto } }, c.storageCapacity,
            { { 1, kRifleProto }, { 2, kSilencerKit }, { 7, kAmmoProto, 10 }, { 8, kAmmoProto, 10 } });
        client->units[0]->equipSlots = { 0, 0, 6 };
        Preset({ Remembered(kRifleProto, kSilencerPart), Remembered(kVestProto) });
        EXPECT_EQ(table.Apply(0, c.preset, toBuy), c.result) << c.what;
        EXPECT_EQ(Ids(*client->unitContainers[0]), std::vector<int64_t>({ 6 })) << c.what;
        EXPECT_EQ(Ids(*client->storage), std::vector<int64_t>({ 1, 2, 7, 8 })) << c.what;
        EXPECT_EQ(client->storage->GetAt(2)->count, 10) << c.what;
        // Still 0, so the silencer kit was not fitted before the refusal.
        EXPECT_EQ(client->storage->GetAt(0)->upgrades[0], 0) << c.what;
        EXPECT_EQ(client->units[0]->equipSlots[2], 6) << c.what;
        if (c.preset == 3) {
            EXPECT_TRUE(toBuy.empty());
        }
    }
}

TEST_F(EquipPresets, MatchingWeaponGetsTheRememberedUpgradesFromTheStorage)
{
    Fill(10, { { 6, kMedkitProto } }, 10, { { 4, kVestProto }, { 1, kRifleProto }, { 2, kSilencerKit },
        { 3, kOpticKit } });
    // Taken before Apply, to show that the same object moves to the inventory and is not replaced
    // by a copy.
    IntrusivePtr<Stuff> rifle = client->storage->FindById(1);
    Preset({ Remembered(kRifleProto, kSilencerPart, kOpticPart) }, { 0, kRifleProto, 0 });
    EXPECT_EQ(table.Apply(0, 1, toBuy), EquipPresetTable::kApplyComplete);
    EXPECT_TRUE(toBuy.empty());
    EXPECT_EQ(Ids(*client->unitContainers[0]), std::vector<int64_t>({ 1 }));
    EXPECT_EQ(client->unitContainers[0]->GetAt(0), rifle);
    EXPECT_EQ(rifle->upgrades[0], kSilencerPart);
    EXPECT_EQ(rifle->upgrades[1], kOpticPart);
    // Kits 2 and 3 are used up by the rifle, and medkit 6, which the preset does not name, goes
    // back to the storage behind the vest.
    EXPECT_EQ(Ids(*client->storage), std::vector<int64_t>({ 4, 6 }));
    // The preset names prototypes for the slots, while the unit holds item ids: the rifle's
    // prototype in slot 1 becomes id 1.
    EXPECT_EQ(client->units[0]->equipSlots, (std::array<int64_t, 3> { 0, 1, 0 }));
}

TEST_F(EquipPresets, PartialMatchesAndWhatIsLeftToBuy)
{
    // The first case uses 149, one under this: the rifle still moves to the unit, but the result
    // is partial with nothing to buy.
    const int16_t halfDurability = 150;
    const struct {
        const char* what;
        std::vector<Held> storage;
        std::vector<int64_t> onMarket;
        std::vector<EquipPresetItem> preset;
        int32_t result;
        std::vector<uint16_t> toBuy;
        std::vector<int64_t> inventory;
    } cases[] = {
        { "durability one under half", { { 1, kRifleProto, 1, halfDurability - 1 }, { 3, kOpticKit } }, {},
            { Remembered(kRifleProto, 0, kOpticPart) }, EquipPresetTable::kApplyPartial, {}, { 1 } },
        { "missing plain item", {}, {}, { Remembered(kRifleProto, kSilencerPart) }, EquipPresetTable::kApplyPartial,
            { kRifleProto, kSilencerKit }, {} },
        { "missing modified item", {}, {}, { Remembered(kRifleProto, kSilencerPart, 0, 3) },
            EquipPresetTable::kApplyPartial, {}, {} },
        { "item on the market", { { 1, kRifleProto } }, { 1 }, { Remembered(kRifleProto) },
            EquipPresetTable::kApplyPartial, { kRifleProto }, {} },
        { "two remembered, one held", { { 4, kVestProto } }, {}, { Remembered(kVestProto), Remembered(kVestProto) },
            EquipPresetTable::kApplyPartial, { kVestProto }, { 4 } },
        { "upgrade kit missing", { { 1, kRifleProto } }, {}, { Remembered(kRifleProto, kSilencerPart) },
            EquipPresetTable::kApplyPartial, { kSilencerKit }, { 1 } },
    };
    for (const auto& c : cases) {
        client->unitContainers[0] = Make(10, {});
        client->storage = Make(10, {});
        // Make takes a braced list and not a vector, so each item is built in a container of its
        // own and then added to the storage.
        for (const Held& held : c.storage)
            client->storage->AddStuff(Make(1, { held })->GetAt(0));
        // Replaces the ids of the case before, so an item offered there does not count as being on
        // the market here.
        client->marketIds = std::set<int64_t>(c.onMarket.begin(), c.onMarket.end());
        EquipPreset& preset = table.Get(0, 0);
        preset.items = c.preset;
        EXPECT_EQ(table.Apply(0, 0, toBuy), c.result) << c.what;
        EXPECT_EQ(toBuy, c.toBuy) << c.what;
        EXPECT_EQ(Ids(*client->unitContainers[0]), c.inventory) << c.what;
    }
    // The set belongs to the shared client, so the ids are not left behind for other tests.
    client->marketIds.clear();
}

TEST_F(EquipPresets, StoreRemembersTheInventoryAndTheWornPrototypes)
{
    Fill(10, { { 1, kRifleProto }, { 4, kVestProto } }, 10, {});
    client->unitContainers[0]->GetAt(0)->upgrades[1] = kOpticPart;
    // Item ids of the worn slots. Store turns them into prototypes: 4 becomes the vest and 1 the
    // rifle, while 99 is not in the inventory and becomes 0.
    const std::array<int64_t, 3> slots = { 4, 99, 1 };
    table.Store(0, 2, &slots);
    const EquipPreset& preset = table.Get(0, 2);
    ASSERT_EQ(preset.items.size(), 2u);
    EXPECT_EQ(preset.items[0].protoId, kRifleProto);
    EXPECT_EQ(preset.items[0].upgrades[1], kOpticPart);
    EXPECT_EQ(preset.slotProtoIds, (std::array<int32_t, 3> { kVestProto, 0, kRifleProto }));
    // Index 3 lies past the last preset, and unit 1 was given no inventory here; the second call
    // must leave that unit's preset empty.
    table.Store(0, 3, &slots);
    table.Store(1, 0, nullptr);
    EXPECT_TRUE(table.Get(1, 0).items.empty());
}

TEST_F(EquipPresets, TextCountsEqualItemsInTextOrder)
{
    // The equal rifles are kept apart by the knife, so they are counted together only if the text
    // groups equal items and not just neighbours.
    Preset({ Remembered(kRifleProto, kSilencerPart), Remembered(kKnifeProto), Remembered(kRifleProto, kSilencerPart) });
    const std::string rifle = Remembered(kRifleProto, kSilencerPart).GetText();
    const std::string knife = Remembered(kKnifeProto).GetText();
    // Makes sure that the names were really found; otherwise the comparison below could match on
    // empty texts.
    EXPECT_NE(rifle.find("Assault rifle + silencer"), std::string::npos) << rifle;
    EXPECT_NE(knife.find("Combat knife"), std::string::npos) << knife;
    // The order follows from comparing the finished texts, so it is worked out here and not fixed.
    // Each entry begins with a line break, and a count appears only from 2 upwards.
    const std::string expected = rifle < knife ? "\n" + rifle + " x 2\n" + knife : "\n" + knife + "\n" + rifle + " x 2";
    EXPECT_EQ(table.GetText(0, 1), expected);
    EXPECT_EQ(table.GetText(0, 3), "");
    EXPECT_EQ(Remembered(0).GetText(), "");
}

}
