/*
 * Drives the storage screen through a scripted peer, simulated clicks and a manual clock, then
 * checks what it shows, what it does to the client's containers and what it sends.
 * UnitStorageStage gives the client a team and a storage and opens the screen; the command and
 * move fixtures build on it. State outlives a screen in UnitStorageScreen::Shared and in
 * singletons such as ScreenManager, BattleController and GameRules, so table cases clear the
 * screen stack and set up the client before opening a screen. Message bodies for the storage
 * change are computed from the client's state after closing, because closing commits the outfit.
 */
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "gui/GUIGrid.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "handlers/MessagePopup.h"
#include "model/lobby/PlayerRequest.h"
#include "model/lobby/PrizeNotify.h"
#include "model/lobby/StuffHint.h"
#include "rules/GameRules.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/lobby/player/ApproveScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/EngineEvents.h"
#include "support/ItemLists.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/OwnTeam.h"
#include "support/SceneChildren.h"
#include "support/SoundCheck.h"
#include "support/StorageWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace unit_storage_screen_test {

// Owner id of the storage container, and the player id given to the team and to a unit record sent
// by the peer. Units have their own ids, which own their item containers.
constexpr int64_t kOwnId = 700;
constexpr std::array<int64_t, 3> kUnitIds = { 7001, 7002, 7003 };
// Prototype ids without a ready-made constant among the ones used here. The kinds test files them
// as trap 4, upgrade part 1 (the same as a weapon), binocular 6 and special 7.
constexpr uint16_t kTrapProto = 60201;
constexpr uint16_t kUpgradeProto = 50010;
constexpr uint16_t kBinocularProto = 30001;
// Equal to kRifle in number only: this is a prototype id, while kRifle is the id of one item.
// MakeItem takes the item id first and the prototype second, so swapping the two compiles without
// an error.
constexpr uint16_t kSpecialProto = 101;

// The first unit's items: a rifle in its first weapon slot, a vest worn, a medkit.
constexpr int64_t kRifle = 101;
constexpr int64_t kVest = 102;
constexpr int64_t kMedkit = 103;
// The storage: a rifle, two traps, a medkit and ammunition.
constexpr int64_t kStoredRifle = 201;
constexpr int64_t kTrapA = 202;
constexpr int64_t kTrapB = 203;
constexpr int64_t kStoredMedkit = 204;
constexpr int64_t kAmmo = 205;

// An item's own id with its prototype. Several entries may share a prototype, as the two traps do,
// but the ids have to differ because the tests find and compare items by id.
struct Held {
    int64_t id;
    uint16_t proto;
};

// Items enter the container in list order, and the expected grid and container contents throughout
// depend on that order. Reordering a list here means reordering the expected vectors too.
IntrusivePtr<GameContainer> MakeHeld(int64_t owner, int16_t capacity, const std::vector<Held>& items)
{
    auto container = MakeCounted<GameContainer>(owner, capacity);
    for (const Held& held : items)
        container->AddStuff(MakeItem(held.id, held.proto));
    return container;
}

// The overlay texture attached to an item's icon ("" without one) and whether the icon is faded.
std::string OverlayOf(const GUIGridItem& item)
{
    // The overlay is a child node of the icon, recognised by the "slotstuff_" part of its texture
    // path, as in "/-gui/art/slotstuff_armor.png". The first match is returned and null children
    // are skipped.
    for (const IntrusivePtr<SceneNode>& node : Children(*item.node)) {
        if (node && node->GetTextureName().find("slotstuff_") != std::string::npos)
            return node->GetTextureName();
    }
    return "";
}

bool IsFaded(const GUIGridItem& item)
{
    // Fading is a tint of the icon's geometry, so comparing the first vertex colour with
    // kMarkedColor is enough to tell a faded icon from a plain one.
    return item.node->GetGeometry().colors[0] == UnitStorageScreen::kMarkedColor;
}

// A bare screen that has nothing but a name. Pushed under the storage screen, it plays the part of
// the lobby's location screen or of the pre-game room, which is how the slot machine test varies
// where the player came from.
class NamedScreen : public Screen {
public:
    explicit NamedScreen(const std::string& screenName) { name = screenName; }
    void ProcessInput() override { }
};

// The storage screen on a session with the scripted peer: a level 5 player with the shop enabled, three units
// (the third without items), the storage; the GUI on a window of the default size, the manual clock.
class UnitStorageStage : public LobbyScreenStage {
protected:
    // Everything the screen reads at construction has to be in place before Open is called, so the
    // whole session is prepared here and single tests change it before opening.
    void SetUp() override
    {
        // A fatal assertion inside a called function returns only from that function. The wrapper
        // ends SetUp as well, so the lines below do not go on with a stage that failed to start.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        // Gives the first unit its rifle, vest and medkit. The second unit gets a single item,
        // which the tests below find under id 301.
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = kRifle, .vest = kVest, .medkit = kMedkit });
        client->account.flags = AccountInfo::kFlagShopEnabled;
        // Marks each description as already seen, otherwise the hint screen would open over the
        // storage screen and take the top place on the stack. The first-visit test clears entry 1
        // to bring it back.
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot)
            client->units[slot]->name = "Unit" + std::to_string(slot + 1);
        // Five items in a container of 40, which is where the "5/40" caption comes from. The traps
        // are deliberately not neighbours, so a filtered grid has to close the gap between them.
        client->storage = MakeHeld(kOwnId, 40,
            { { kStoredRifle, kRifleProto }, { kTrapA, kTrapProto }, { kStoredMedkit, kMedkitProto },
                { kTrapB, kTrapProto }, { kAmmo, kAmmoProto } });
    }

    void TearDown() override
    {
        // The base tears its stage down first, while the units and containers still exist; only
        // then are they released. The clan data goes too, since the weight test sets it and its
        // bonus would raise the limit.
        LobbyScreenStage::TearDown();
        client->units = {};
        client->unitContainers = {};
        client->storage = nullptr;
        client->clanData = nullptr;
    }

    // Builds the screen, checks that it loaded and puts it on the stack. The check is an EXPECT
    // because a gtest ASSERT cannot be used in a function that returns a value.
    IntrusivePtr<UnitStorageScreen> Open()
    {
        auto screen = MakeCounted<UnitStorageScreen>(0);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    using LobbyScreenStage::Click;
    // Clicks a component by its name. Declaring this overload would hide the inherited Click
    // functions, which is why the using declaration above is needed.
    void Click(const IntrusivePtr<UnitStorageScreen>& screen, const std::string& name)
    {
        Click(screen->GetComponent(name));
    }

    static std::string CaptionOf(const IntrusivePtr<UnitStorageScreen>& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        // "?" stands for a missing component, so a wrong name fails a comparison with an empty
        // caption instead of passing as one.
        return component ? component->GetCaption() : "?";
    }

    static std::string TopName()
    {
        // An empty stack gives an empty name rather than a null access.
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        return top ? top->name : std::string();
    }

    // Sends one framed message from the peer to the client. The result tells whether the client
    // accepted it: a body that is cut short gives false.
    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }
};

// The kind is the number behind the "kindbtn" buttons, so kind 4 here is what "kindbtn4" filters
// by. No item at all has kind 0.
TEST_F(UnitStorageStage, StorageKindsFollowTheItemKinds)
{
    IntrusivePtr<Stuff> modified = MakeItem(1, kRifleProto);
    // A single modification id is enough to move a rifle from kind 1 to kind 7: the modification
    // is looked at before the prototype.
    modified->modifications.ids[0] = 1;
    const struct {
        IntrusivePtr<Stuff> item;
        int32_t kind;
    } cases[] = {
        { nullptr, 0 },
        { modified, 7 },
        { MakeItem(2, kSpecialProto), 7 },
        { MakeItem(3, kRifleProto), 1 },
        { MakeItem(4, kUpgradeProto), 1 },
        { MakeItem(5, kVestProto), 2 },
        { MakeItem(6, kMedkitProto), 3 },
        { MakeItem(7, kTrapProto), 4 },
        { MakeItem(8, kAmmoProto), 5 },
        { MakeItem(9, kBinocularProto), 6 },
    };
    // A failure prints the prototype id to tell which row it was, with 0 for the row that has no
    // item.
    for (const auto& c : cases)
        EXPECT_EQ(GetStorageKind(c.item), c.kind) << (c.item ? c.item->protoId : 0);
}

// Checks the whole opening state at once: vest in slot 0, rifle in slot 1, slot 2 empty. A worn
// item stays listed in the inventory grid, where it is faded and carries its slot's overlay.
TEST_F(UnitStorageStage, OpensOnTheFirstUnitWithItsSlotsAndBothGrids)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    EXPECT_EQ(screen->GetSelectedUnit(), 0);
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    EXPECT_EQ(GridIds(screen->GetGrid(1)), std::vector<int64_t>({ kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo }));
    EXPECT_TRUE(screen->GetSlotNode(0)) << "the vest is worn";
    EXPECT_TRUE(screen->GetSlotNode(1)) << "the rifle is in the first weapon slot";
    EXPECT_FALSE(screen->GetSlotNode(2));
    // An empty slot explains itself with a hint and shows its placeholder icon; a filled one, like
    // the armour slot below, hides the placeholder.
    EXPECT_EQ(screen->GetComponent("weaponslot2")->GetHint(), Text("Screen.Inventory.slothint_weapon"));
    EXPECT_TRUE(screen->GetComponent("weaponslot2icon")->IsOwnVisible());
    EXPECT_FALSE(screen->GetComponent("armorsloticon")->IsOwnVisible());
    EXPECT_EQ(OverlayOf(*GridItemOf(screen->GetGrid(0), kVest)), "/-gui/art/slotstuff_armor.png");
    EXPECT_EQ(OverlayOf(*GridItemOf(screen->GetGrid(0), kRifle)), "/-gui/art/slotstuff_weapon1.png");
    EXPECT_EQ(OverlayOf(*GridItemOf(screen->GetGrid(0), kMedkit)), "");
    EXPECT_TRUE(IsFaded(*GridItemOf(screen->GetGrid(0), kVest)));
    EXPECT_FALSE(IsFaded(*GridItemOf(screen->GetGrid(0), kMedkit)));
    EXPECT_EQ(CaptionOf(screen, "storagecountvalue"), "5/40");
    EXPECT_EQ(CaptionOf(screen, "cashvalue"), "0#{ec}");
    EXPECT_EQ(CaptionOf(screen, "storagetitle"), Text("Screen.Main.storage"));
    // The selected unit's icon is disabled and the others stay enabled, so the enabled state also
    // shows which unit is chosen.
    EXPECT_FALSE(screen->GetComponent("icon1")->IsOwnEnabled());
    EXPECT_TRUE(screen->GetComponent("icon2")->IsOwnEnabled());
    // The selector frame takes the place of the selected unit's icon, 2 units lower on the z axis.
    EXPECT_EQ(screen->GetComponent("unitselector")->GetPosition(),
        screen->GetComponent("icon1")->GetPosition() - Vector3(0, 0, 2));
    // Opening alone must not mark the outfit as changed, or closing the screen straight away would
    // send a message.
    EXPECT_FALSE(screen->IsChanged());
}

// The slot machine needs level 3, the gamble switch, the account's shop bit and the location
// screen underneath. Player flag 0x80 replaces the level and the switch, as in the level 1 row,
// but neither the shop bit nor the lobby, as the last two rows show.
TEST_F(UnitStorageStage, SlotMachineAvailability)
{
    const struct {
        const char* what;
        int16_t level;
        uint16_t flags;
        bool gamble;
        int8_t account;
        bool fromLobby;
        bool available;
    } cases[] = {
        { "level 3 with everything", 3, 0, true, AccountInfo::kFlagShopEnabled, true, true },
        { "level 2", 2, 0, true, AccountInfo::kFlagShopEnabled, true, false },
        { "moderator at level 1, switch off", 1, 0x80, false, AccountInfo::kFlagShopEnabled, true, true },
        { "switch off", 5, 0, false, AccountInfo::kFlagShopEnabled, true, false },
        { "no shop bit", 5, 0x80, true, 0, true, false },
        { "from the pre-game room", 5, 0x80, true, AccountInfo::kFlagShopEnabled, false, false },
    };
    for (const auto& c : cases) {
        // Leaves exactly one screen below the one opened in this case; a screen left from the
        // previous row would otherwise still be on the stack.
        ScreenManager::Instance()->RemoveAll();
        if (c.fromLobby)
            ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        else
            ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kPreGameScreen]), 0, true);
        client->ownPlayer->level = c.level;
        client->ownPlayer->flags = c.flags;
        client->account.flags = c.account;
        GameRules::Instance()->gambleenabled = c.gamble;
        // The last screen chose the slot machine page.
        UnitStorageScreen::Shared.page = 1;
        // Availability is checked on a fresh screen, after the player, account and rules have been
        // set for this row.
        IntrusivePtr<UnitStorageScreen> screen = Open();
        EXPECT_EQ(screen->IsSlotMachineAvailable(), c.available) << c.what;
        EXPECT_EQ(screen->GetComponent("pagebutton1")->IsOwnVisible(), c.available) << c.what;
        // The remembered page 1 survives only if the slot machine may be used. Otherwise opening
        // sets it back to 0 and shows the first page, so the player does not land on a page
        // without a button.
        EXPECT_EQ(UnitStorageScreen::Shared.page, c.available ? 1 : 0) << c.what;
        EXPECT_EQ(screen->GetComponent("page0")->IsOwnVisible(), !c.available) << c.what;
        // The recharge button depends on the account's shop bit alone, not on level, switch or
        // location: it is disabled in just the one row whose account flags are 0.
        EXPECT_EQ(screen->GetComponent("rechargebutton")->IsOwnEnabled(), c.account != 0) << c.what;
    }
}

// The filter narrows what the storage grid lists, while the count and weight captions still
// describe the container. Both traps are shown, yet the caption stays at "5/40".
TEST_F(UnitStorageStage, KindFilterShowsOnlyTrapsButCountsTheWholeStorage)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    // Read before the filter is set, as the value that the filtered screen has to keep showing.
    const std::string weight = CaptionOf(screen, "storageweightvalue");
    Click(screen, "kindbtn4");
    EXPECT_EQ(UnitStorageScreen::Shared.kind, 4);
    EXPECT_EQ(GridIds(screen->GetGrid(1)), std::vector<int64_t>({ kTrapA, kTrapB }));
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kVest, kMedkit })) << "the unit is not filtered";
    EXPECT_EQ(CaptionOf(screen, "storagecountvalue"), "5/40");
    EXPECT_EQ(CaptionOf(screen, "storageweightvalue"), weight);
    // A filter adds its name to the title behind a colour code; without one the title is the plain
    // word again, as checked at the end.
    EXPECT_EQ(CaptionOf(screen, "storagetitle"), Text("Screen.Main.storage") + ": #{!0xFF00FF00}" + Text("Screen.Inventory.kind_trap"));
    EXPECT_FALSE(screen->GetComponent("kindbtn4")->IsOwnEnabled());
    EXPECT_TRUE(screen->GetComponent("kindbtn0")->IsOwnEnabled());

    // The filter outlives the screen.
    ScreenManager::Instance()->Remove(screen);
    // A new screen object starts with the kind kept in UnitStorageScreen::Shared, so its grid is
    // filtered from the start.
    IntrusivePtr<UnitStorageScreen> again = Open();
    EXPECT_EQ(GridIds(again->GetGrid(1)), std::vector<int64_t>({ kTrapA, kTrapB }));
    Click(again, "kindbtn0");
    EXPECT_EQ(GridIds(again->GetGrid(1)).size(), 5u);
    EXPECT_EQ(CaptionOf(again, "storagetitle"), Text("Screen.Main.storage"));
}

// A limit of 0 means no limit, not that nothing may be carried. The test first shows that case and
// then raises the limit through the clan's bonus to one below the carried weight.
TEST_F(UnitStorageStage, WeightLimitAndOverload)
{
    // A first-level unit carries without a limit: nothing is ever overloaded.
    client->ownPlayer->level = 1;
    IntrusivePtr<UnitStorageScreen> screen = Open();
    const int32_t weight = client->unitContainers[0]->GetWeight();
    // The bonus below is weight - 1, so the weight must be positive. A weight of 1 would not do
    // either, as it gives 0, which again means no limit.
    ASSERT_GT(weight, 0);
    EXPECT_EQ(screen->GetWeightLimit(), 0);
    EXPECT_EQ(CaptionOf(screen, "inventoryweightvalue"), std::to_string(weight) + "/0");
    EXPECT_EQ(CaptionOf(screen, "status"), "");
    EXPECT_FALSE(screen->IsOverloadShown());
    ScreenManager::Instance()->Remove(screen);

    // The clan's bonus counts: a limit below the weight overloads, once.
    client->clanData = MakeCounted<ClanData>();
    // Entry 0 of the bonus adds to the carrying limit. The level 1 unit contributes 0, so with a
    // weight of 10, for example, the limit becomes 9 and the unit is overloaded by 1.
    client->clanData->bonus.stats[0] = static_cast<float>(weight - 1);
    screen = Open();
    EXPECT_EQ(screen->GetWeightLimit(), weight - 1);
    EXPECT_EQ(CaptionOf(screen, "status"), Text("Screen.Inventory.Overloaded") + "\n\n");
    IntrusivePtr<GUIComponent> label = screen->GetComponent("inventoryweightvalue");
    EXPECT_EQ(label->GetLastEvent(), "highlight");
    EXPECT_EQ(label->GetHint(), Text("hint.overweighthint"));
    // Overwrites the label's last event, so that a second "highlight" from the refresh below would
    // be noticed. Without this, a replay and no replay would look the same.
    label->PlayEvent("create");
    screen->Refresh();
    EXPECT_EQ(label->GetLastEvent(), "create") << "the highlight plays only on a change";

    // The item is taken straight from the container, behind the screen's back, so the screen
    // learns of it only through Refresh. Without the rifle the load is within the limit, and
    // status, highlight and hint are all taken back.
    client->unitContainers[0]->RemoveStuff(kRifle);
    screen->Refresh();
    EXPECT_EQ(CaptionOf(screen, "status"), "");
    EXPECT_EQ(label->GetLastEvent(), "unhighlight");
    EXPECT_EQ(label->GetHint(), "");
}

TEST_F(UnitStorageStage, CountAtCapacityTurnsOrange)
{
    // Three items in a container of three: the colour changes when the count reaches the capacity,
    // not when it passes it. The storage with 5 of 40 keeps the normal colour for comparison.
    client->unitContainers[0]->capacity = 3;
    IntrusivePtr<UnitStorageScreen> screen = Open();
    EXPECT_EQ(CaptionOf(screen, "inventorycountvalue"), "3/3");
    EXPECT_EQ(screen->GetComponent("inventorycountvalue")->GetCaptionStyle().color, UnitStorageScreen::kFullCountColor);
    EXPECT_EQ(screen->GetComponent("storagecountvalue")->GetCaptionStyle().color, UnitStorageScreen::kCaptionColor);
}

// Slots are tried from 0 upwards. A slot that cannot take the item loses the id, which counts as a
// change; a second weapon slot with the same id keeps it but shows nothing, which does not.
TEST_F(UnitStorageStage, AnIdInTwoSlotsShowsInTheFirstThatTakesIt)
{
    const struct {
        Unit::EquipSlots slots;
        int32_t shownIn;
        Unit::EquipSlots kept;
        bool changed;
    } cases[] = {
        // The armour slot refuses a rifle and forgets it.
        { { kRifle, kRifle, 0 }, 1, { 0, kRifle, 0 }, true },
        { { 0, kRifle, kRifle }, 1, { 0, kRifle, kRifle }, false },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // Set before opening, since the slots are worked out while the screen is built.
        client->units[0]->equipSlots = c.slots;
        IntrusivePtr<UnitStorageScreen> screen = Open();
        for (int32_t slot = 0; slot < 3; ++slot)
            EXPECT_EQ(screen->GetSlotNode(slot) != nullptr, slot == c.shownIn) << slot;
        EXPECT_EQ(OverlayOf(*GridItemOf(screen->GetGrid(0), kRifle)), "/-gui/art/slotstuff_weapon1.png");
        EXPECT_EQ(screen->GetEquippedIds(), c.kept);
        EXPECT_EQ(screen->IsChanged(), c.changed);
    }
}

// The market message arrives with the screen already open, and the test does not call Refresh: the
// screen has to update its icons from the delivery itself.
TEST_F(UnitStorageStage, AnItemOnTheMarketIsFadedAndLocked)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Wire lot;
    lot << kStoredMedkit << int32_t { 250 } << false << WireText("") << int64_t { 9000 } << uint8_t { 0 };
    Wire lots;
    // The list starts with a 16-bit count, here 1, followed by that many lots. Each lot begins
    // with the id of the item on offer.
    lots << uint16_t { 1 } << lot.Get();
    ASSERT_TRUE(Deliver(126, lots.Get()));
    ASSERT_TRUE(client->IsOnMarket(kStoredMedkit));
    // Looked up after the delivery, so the check sees the grid item that is shown now and not one
    // fetched before the market list arrived.
    IntrusivePtr<GUIGridItem> item = GridItemOf(screen->GetGrid(1), kStoredMedkit);
    ASSERT_TRUE(item);
    EXPECT_EQ(OverlayOf(*item), "/-gui/art/slotstuff_locked.png");
    EXPECT_TRUE(IsFaded(*item));
    EXPECT_FALSE(IsFaded(*GridItemOf(screen->GetGrid(1), kTrapA)));
}

TEST_F(UnitStorageStage, AKeyHeldAtOpeningMustBeReleasedFirst)
{
    // The helper gets a function instead of an open screen, because the key has to be down already
    // at the moment the screen is opened.
    ExpectHeldKeyMustBeReleasedFirst("I", [this] { return Open(); });
}

// The counterpart of the test above: the key is up when the screen opens, so the first press
// counts.
TEST_F(UnitStorageStage, TheKeyClosesAtOnceWhenNotHeldAtOpening)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    engine_events::PressNamedKey("I");
    // The frame has to run between press and release, as that is when the screen sees the key held
    // down.
    Frame();
    engine_events::ReleaseNamedKey("I");
    EXPECT_TRUE(screen->IsClosing());
}

// The screen takes one notice off the queue per frame and pushes a reward screen for it, in the
// order in which they were queued.
TEST_F(UnitStorageStage, QueuedPrizesShowOnePerFrame)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    for (int32_t coins = 1; coins <= 3; ++coins) {
        auto notice = MakeCounted<PrizeNotify>(1, 0, 10);
        // A different amount in each notice makes the order visible: the reward captions must read
        // 1, 2 and 3.
        notice->value4 = coins;
        PrizeNotifyQueue::Instance()->Push(notice);
    }
    std::vector<std::string> shown;
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        auto* reward = dynamic_cast<RewardScreen*>(ScreenManager::Instance()->Top().Get());
        ASSERT_TRUE(reward) << frame;
        shown.push_back(reward->GetComponent("prizeicon")->GetCaption());
        // Three notices were queued, so 2, 1 and 0 remain after frames 0, 1 and 2. Taking two in
        // one frame would show up here.
        EXPECT_EQ(PrizeNotifyQueue::Instance()->GetCount(), static_cast<size_t>(2 - frame));
        // Closes the reward so that the storage screen is on top again for the next frame.
        ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());
    }
    EXPECT_EQ(shown, std::vector<std::string>({ "1#{ec}", "2#{ec}", "3#{ec}" }));
    // With the queue empty, one more frame must not open anything.
    Frame();
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
}

TEST_F(UnitStorageStage, FirstVisitShowsTheStorageHintOnce)
{
    // Entry 1 belongs to the storage screen. It is set as soon as the hint is shown, so the second
    // opening goes straight to the storage screen.
    UserConfig::Instance()->settings.descriptionShown[1] = false;
    IntrusivePtr<UnitStorageScreen> screen = Open();
    EXPECT_EQ(TopName(), ScreenNames[kHintScreen]);
    EXPECT_TRUE(UserConfig::Instance()->settings.descriptionShown[1]);
    ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());
    ScreenManager::Instance()->Remove(screen);
    IntrusivePtr<UnitStorageScreen> again = Open();
    EXPECT_EQ(ScreenManager::Instance()->Top(), again);
}

TEST_F(UnitStorageStage, NextUnitSwitchesWithASoundAndTheUnitsOwnItems)
{
    // Keeps the sound counted as playing after it starts, so the check after the click does not
    // depend on how short it is.
    KeepPlayingOnceStarted(UnitStorageScreen::kSwitchSound);
    IntrusivePtr<UnitStorageScreen> screen = Open();
    EXPECT_FALSE(IsSoundPlaying(UnitStorageScreen::kSwitchSound)) << "the first selection is silent";
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetSelectedUnit(), 1);
    EXPECT_TRUE(IsSoundPlaying(UnitStorageScreen::kSwitchSound));
    // Stopped by hand, so that a sound playing further down could only come from a new start.
    StopSound(UnitStorageScreen::kSwitchSound);
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ 301 }));
    EXPECT_EQ(screen->GetUnitContainer(), client->unitContainers[1]);
    EXPECT_FALSE(screen->GetComponent("icon2")->IsOwnEnabled());
    EXPECT_TRUE(screen->GetComponent("icon1")->IsOwnEnabled());
    EXPECT_EQ(screen->GetComponent("unitselector")->GetPosition(),
        screen->GetComponent("icon2")->GetPosition() - Vector3(0, 0, 2));

    // Choosing the shown unit again plays nothing and keeps it.
    EXPECT_TRUE(screen->SelectUnit(1));
    EXPECT_FALSE(IsSoundPlaying(UnitStorageScreen::kSwitchSound));
    // Units are numbered 0 to 2, so 3 is out of range: the call returns false and the selection
    // stays at 1.
    EXPECT_FALSE(screen->SelectUnit(3));
    EXPECT_EQ(screen->GetSelectedUnit(), 1);
}

// Opening the storage screen answers a trade request that is waiting in an ApproveScreen: message
// 211 goes out, the request leaves the queue and the approve screen lets go of it and closes.
// Requests of other kinds are left alone.
TEST_F(UnitStorageStage, AnsweringAPendingTradeRequest)
{
    auto trade = MakeCounted<PlayerRequest>(55, PlayerRequest::kKindTrade);
    ASSERT_TRUE(PlayerRequestQueue::Instance()->Add(trade));
    auto approve = MakeCounted<ApproveScreen>(trade);
    ScreenManager::Instance()->Push(approve, 0, true);
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Wire answer;
    // The answer repeats the request's id, so the peer can match it, followed by a second 32-bit
    // value that is 0 here.
    answer << static_cast<uint32_t>(trade->requestId) << uint32_t { 0 };
    ExpectReceived(211, answer.Get());
    EXPECT_FALSE(approve->GetRequest());
    EXPECT_TRUE(approve->IsClosing());
    EXPECT_EQ(PlayerRequestQueue::Instance()->GetCount(), 0u);

    // Another kind of request waits for its own answer.
    ScreenManager::Instance()->RemoveAll();
    // Kind 1 instead of kKindTrade. The second opening must neither close this request's screen
    // nor send a message.
    auto friendship = MakeCounted<PlayerRequest>(56, 1);
    ASSERT_TRUE(PlayerRequestQueue::Instance()->Add(friendship));
    auto other = MakeCounted<ApproveScreen>(friendship);
    ScreenManager::Instance()->Push(other, 0, true);
    Open();
    EXPECT_EQ(other->GetRequest(), friendship);
    EXPECT_FALSE(other->IsClosing());
    ExpectNothingMoreSent();
}

// A message has to be read to its end before any of it takes effect. The last byte is missing
// here, so the client rejects it and keeps the old container with its three items.
TEST_F(UnitStorageStage, ACutOwnPlayerUpdateChangesNothing)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    IntrusivePtr<GameContainer> before = screen->GetUnitContainer();
    // The leading 8 announces the first unit's container, whose contents follow. The same body
    // with nothing cut off is accepted in the test about the held item.
    Bytes body = Concat({ { 8 }, ContainerBytes(*MakeHeld(kUnitIds[0], 6, { { 401, kMedkitProto } })) });
    body.pop_back();
    EXPECT_FALSE(Deliver(105, body));
    // Compares the pointer, not the contents: the screen must still hold the very same container
    // object.
    EXPECT_EQ(screen->GetUnitContainer(), before);
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
}

TEST_F(UnitStorageStage, AnOwnPlayerUpdateWithoutAUnitsContainerKeepsTheShownUnit)
{
    // A unit can be shown only with both a record and a container. Taking the third unit's
    // container away makes the next button fail at that unit.
    client->unitContainers[2] = nullptr;
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(screen, "nextunitbutton");
    ASSERT_EQ(screen->GetSelectedUnit(), 1);
    // The update names the third unit's record but brings no container for it.
    Unit third(kOwnId, kUnitIds[2]);
    third.name = "Third";
    // The leading 64 announces the third unit's record alone. The record is applied, as the new
    // name shows, but the missing container still blocks the switch.
    ASSERT_TRUE(Deliver(105, Concat({ { 64 }, UnitWire(third) })));
    EXPECT_EQ(client->units[2]->name, "Third");
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetSelectedUnit(), 1);
    // The log counts units from 0, so "unit 2" is the third one. The refused switch leaves unit 1
    // and its item on the screen.
    EXPECT_TRUE(capture->Contains("no record or container of unit 2"));
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ 301 }));
}

// A delivered container replaces the old one, along with its item objects. A held item would then
// point into a container no longer in use, so the hand has to be emptied first.
TEST_F(UnitStorageStage, AnOwnPlayerUpdateEmptiesTheHandBeforeTheContainersChange)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    // Places the medkit in the hand directly, with the tag of the grid it came from and its place
    // there, 2. Held items stay in their container but are left out of the grid.
    screen->SetHeldItem(client->unitContainers[0]->FindById(kMedkit), UnitStorageScreen::kTagInventory, 2);
    screen->Refresh();
    ASSERT_TRUE(screen->GetHeldNode());
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kVest }));

    // The server's containers: the same items, new objects.
    IntrusivePtr<GameContainer> fresh
        = MakeHeld(kUnitIds[0], 6, { { kRifle, kRifleProto }, { kVest, kVestProto }, { kMedkit, kMedkitProto } });
    // A purchase's click block ends with the server's answer.
    ClickBlockedUntil = INT64_MAX;
    ASSERT_TRUE(Deliver(105, Concat({ { 8 }, ContainerBytes(*fresh) })));
    // INT64_MAX would block clicks practically for good, so the answer from the server has to set
    // this back to 0.
    EXPECT_EQ(ClickBlockedUntil, 0);
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_FALSE(screen->GetHeldNode());
    EXPECT_EQ(screen->GetUnitContainer(), client->unitContainers[0]);
    EXPECT_EQ(GridIds(screen->GetGrid(0)), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    // Equipment is stored as ids and the new items carry the same ones, so the vest and rifle are
    // still worn after the exchange.
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, kRifle, 0 }));
}

}

namespace unit_storage_screen_test {

// The player's ability 0 holds the number of preset slots, and that many load buttons are visible
// from the first one on: with 2, buttons 1 and 2 show and button 3 is hidden.
TEST_F(UnitStorageStage, PresetButtonsFollowTheAccountsPresetSlots)
{
    const struct {
        int16_t slots;
        std::array<bool, 3> visible;
    } cases[] = {
        { 0, { false, false, false } },
        { 2, { true, true, false } },
        { 3, { true, true, true } },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->ownPlayer->abilities->values = { { 0, c.slots } };
        IntrusivePtr<UnitStorageScreen> screen = Open();
        for (size_t j = 0; j < 3; ++j) {
            // The buttons are named from 1 while the table counts from 0.
            EXPECT_EQ(screen->GetComponent("presetloadbtn" + std::to_string(j + 1))->IsOwnVisible(), c.visible[j])
                << c.slots << " " << j;
        }
    }
}

// The lights share one animation, and starting each on its own frame makes them run one after
// another instead of blinking together.
TEST_F(UnitStorageStage, ArchLightsStartOnStaggeredFrames)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    const auto& lights = screen->GetArchLights();
    for (size_t i = 0; i < lights.size(); ++i) {
        ASSERT_TRUE(lights[i]) << i;
        EXPECT_EQ(lights[i]->GetPosition().x, UnitStorageScreen::kArchTable[i][0]) << i;
        EXPECT_EQ(lights[i]->GetPosition().y, UnitStorageScreen::kArchTable[i][1]) << i;
        // Being children of the slot machine's node, the lights move and hide with it, and their
        // table positions are relative to it.
        EXPECT_EQ(lights[i]->GetParent(), screen->GetComponent("slotmachine")->GetNode().Get()) << i;
    }
    // With the artefact slot empty they stand dark; running, each is its own number of frames ahead of the first.
    for (size_t i = 0; i < lights.size(); ++i)
        EXPECT_EQ(lights[i]->GetAnimation().currentFrame, 2) << i;
    screen->SetArchLights(2);
    for (size_t i = 0; i < lights.size(); ++i) {
        // The offset starts over after eight lights: the light at index 3 starts at frame 3, and
        // one at index 8 would be back at frame 0.
        EXPECT_EQ(lights[i]->GetAnimation().currentFrame, static_cast<int32_t>(i % 8)) << i;
        EXPECT_TRUE(lights[i]->GetAnimation().playing) << i;
    }
}

TEST_F(UnitStorageStage, AnUnusableWornItemIsDroppedFromItsSlotWithAPopupOnlyOnceOpen)
{
    // The first unit cannot use its rifle yet: the screen under construction says nothing.
    client->units[0]->stats->skills.fill(0);
    // Gives the second unit a weapon in its first weapon slot. With all its skills at 0 it fails
    // the requirements too, which is noticed only when the unit is selected, with the screen
    // already open.
    client->units[1]->equipSlots = { 0, 301, 0 };
    client->units[1]->stats->skills.fill(0);
    IntrusivePtr<UnitStorageScreen> screen = Open();
    EXPECT_EQ(ScreenManager::Instance()->Top(), screen);
    EXPECT_FALSE(screen->GetSlotNode(1));
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, 0, 0 }));
    // Dropping the rifle from its slot counts as a change even though the player did nothing, so
    // it will be sent on closing.
    EXPECT_TRUE(screen->IsChanged());
    EXPECT_EQ(OverlayOf(*GridItemOf(screen->GetGrid(0), kRifle)), "");

    Click(screen, "nextunitbutton");
    auto* popup = dynamic_cast<PopupScreen*>(ScreenManager::Instance()->Top().Get());
    ASSERT_TRUE(popup);
    // Computed after the switch, because GetUnitBonus then belongs to the second unit, the one the
    // popup is about.
    const std::string expected = GetStuffRequirementError(client->unitContainers[1]->FindById(301),
        &screen->GetUnitBonus(), client->ownPlayer->level, nullptr, false);
    // Without this check an empty requirement text would match an empty popup and prove nothing.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(), expected);
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { 0, 0, 0 }));
    // The first unit's record kept the vest; the rifle it could not use is gone from it.
    EXPECT_EQ(client->units[0]->equipSlots, (Unit::EquipSlots { kVest, 0, 0 }));
}

// During a battle a unit counts as alive only if the battle knows it. No battle units exist here,
// so all three faces get the fallen colour; outside a battle the question does not arise and the
// unit counts as alive.
TEST_F(UnitStorageStage, FallenUnitsShowFaintDuringABattle)
{
    BattleController::Instance()->SetRunning(true);
    IntrusivePtr<UnitStorageScreen> screen = Open();
    for (int32_t unit = 0; unit < 3; ++unit) {
        EXPECT_FALSE(screen->IsUnitAlive(unit)) << "no unit of the battle is known";
        ASSERT_TRUE(screen->GetFaceNode(unit));
        EXPECT_EQ(screen->GetFaceNode(unit)->GetGeometry().colors[0], UnitStorageScreen::kFallenFaceColor);
    }
    // The controller is a singleton, so the flag is switched off again before the next screen is
    // opened and before other tests run.
    BattleController::Instance()->SetRunning(false);
    ScreenManager::Instance()->Remove(screen);
    IntrusivePtr<UnitStorageScreen> later = Open();
    EXPECT_TRUE(later->IsUnitAlive(0));
    EXPECT_NE(later->GetFaceNode(0)->GetGeometry().colors[0], UnitStorageScreen::kFallenFaceColor);
}


// The storage commands and the outfit sent when the screen ends.
class UnitStorageCommands : public UnitStorageStage {
protected:
    // Builds the expected message from the client's present state. Call it after the screen has
    // closed: closing writes the worn ids into the unit records, and a body built earlier could
    // differ.
    Bytes StorageChange() const { return StorageChangeWire(*client); }

    // Takes the caller's pointer by reference in order to clear it. The screen saves as it goes
    // away, so a reference left in the test would keep it alive and hold the message back.
    void CloseScreen(IntrusivePtr<UnitStorageScreen>& screen)
    {
        Click(screen, "closebutton");
        // Closing takes some frames. The limit of 30 turns a screen that does not close into a
        // failed assertion instead of an endless loop.
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        ASSERT_FALSE(OnStack(screen));
        screen = nullptr;
        // The screen saves as it goes.
        Application::Instance()->GetTaskManager()->Update();
    }
};

// Three clicks lead from unit 0 over 1 and 2 back to 0. Each switch commits the unit being left,
// and that alone must not count as a change.
TEST_F(UnitStorageCommands, ClosingUnchangedSendsNothing)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(screen, "nextunitbutton");
    Click(screen, "nextunitbutton");
    Click(screen, "nextunitbutton");
    ASSERT_NO_FATAL_FAILURE(CloseScreen(screen));
    ExpectNothingMoreSent();
}

TEST_F(UnitStorageCommands, AChangeThenUnitsSwitchedAndBackSendsOneRecordOfAllThreeUnits)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    // Sorting the storage is a simple way to make a change that needs no item in the hand.
    Click(screen, "storagesortbutton");
    EXPECT_TRUE(screen->IsChanged());
    for (int step = 0; step < 3; ++step)
        Click(screen, "nextunitbutton");
    ASSERT_EQ(screen->GetSelectedUnit(), 0);
    ASSERT_NO_FATAL_FAILURE(CloseScreen(screen));
    // One message covers the whole round through the units: switching may write to the client's
    // records, but it must not send anything by itself.
    ExpectReceived(209, StorageChange());
    ExpectNothingMoreSent();
}

TEST_F(UnitStorageCommands, MoveRightTakesEverythingButItemsOnTheMarketAndEmptiesTheirSlots)
{
    // Set before the screen opens. The medkit is on the market and stays behind, so two of the
    // three items move and the storage goes from 5 to 7.
    client->marketIds = { kMedkit };
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(screen, "moveright");
    EXPECT_EQ(ContainerIds(client->unitContainers[0]), (std::vector<int64_t> { kMedkit }));
    EXPECT_EQ(client->storage->GetCount(), 7);
    EXPECT_FALSE(screen->GetSlotNode(0)) << "the vest went with the rest";
    EXPECT_FALSE(screen->GetSlotNode(1));
    ASSERT_NO_FATAL_FAILURE(CloseScreen(screen));
    // The unit's record follows at closing: both worn items have left the inventory, so no slot
    // may still name them.
    EXPECT_EQ(client->units[0]->equipSlots, (std::array<int64_t, 3> { 0, 0, 0 }));
    ExpectReceived(209, StorageChange());
    ExpectNothingMoreSent();
    client->marketIds.clear();
}

// When there is nothing to merge, packing must not mark a change, or closing would send a needless
// message.
TEST_F(UnitStorageCommands, PackingFullStacksChangesNothing)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(screen, "inventorypackammo");
    Click(screen, "storagepackammo");
    EXPECT_FALSE(screen->IsChanged());
}

// The click only opens a question, and the inventory is emptied on "yes". During a battle the
// question does not appear at all.
TEST_F(UnitStorageCommands, TheDropButtonAsksBeforeEmptyingTheInventoryAndNeverInABattle)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    BattleController::Instance()->SetRunning(true);
    Click(screen, "dropbutton");
    EXPECT_EQ(TopName(), "UnitStorageScreen");
    BattleController::Instance()->SetRunning(false);

    // "No" comes first: the button has to work again afterwards, and the second round with "yes"
    // then empties the inventory.
    for (const char* answer : { "nobutton", "yesbutton" }) {
        Click(screen, "dropbutton");
        IntrusivePtr<GUIScreen> popup(dynamic_cast<GUIScreen*>(ScreenManager::Instance()->Top().Get()));
        ASSERT_TRUE(popup && popup != screen);
        EXPECT_EQ(popup->GetComponent("messagetext")->GetCaption(), Text("Screen.Inventory.DropQueryAll"));
        // A screen ignores clicks for a moment after it gains the focus. The clock is moved past
        // that time and a frame is run, otherwise the click on the answer would be lost.
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        Click(popup->GetComponent(answer));
        for (int frame = 0; frame < 30 && OnStack(popup); ++frame)
            Frame();
    }
    EXPECT_EQ(client->unitContainers[0]->GetCount(), 0);
    EXPECT_TRUE(screen->IsChanged());
    // The worn ids point at thrown-away items until the commit.
    EXPECT_EQ(client->units[0]->equipSlots[0], kVest);
    ASSERT_NO_FATAL_FAILURE(CloseScreen(screen));
    // The commit clears ids whose items no longer exist, so the message built next names no
    // thrown-away item.
    EXPECT_EQ(client->units[0]->equipSlots, (std::array<int64_t, 3> { 0, 0, 0 }));
    ExpectReceived(209, StorageChange());
    ExpectNothingMoreSent();
}

// A failed send must leave the changed flag set, because it is what makes a later attempt send the
// changes at all.
TEST_F(UnitStorageCommands, ASendWithoutAConnectionKeepsTheChangesPending)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(screen, "storagesortbutton");
    client->Disconnect();
    EXPECT_FALSE(screen->SaveChanges());
    EXPECT_TRUE(screen->IsChanged());
}

TEST_F(UnitStorageCommands, ABattleStartingWithholdsTheChanges)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    Click(screen, "storagesortbutton");
    // While a battle is about to start SaveChanges refuses and keeps the changes, even though the
    // connection is up.
    screen->SetBattlePending(true);
    EXPECT_FALSE(screen->SaveChanges());
    EXPECT_TRUE(screen->IsChanged());
    ExpectNothingMoreSent();
}

}

namespace unit_storage_screen_test {

// The stage's team and storage again for each case of a table; the storage also holds a vest and a silencer for the
// first unit's rifle.
class UnitStorageMoves : public UnitStorageStage {
protected:
    static constexpr int64_t kStoredVest = 206;
    static constexpr int64_t kStoredSilencer = 207;
    // Not part of the reset team: the test about parts that do not fit adds this rifle itself.
    static constexpr int64_t kSecondRifle = 104;
    // The sounds a move can make. ResetTeam stops each of them and then makes it count as playing
    // once started, so a sound heard in a case was started in that case.
    static constexpr std::array<const char*, 5> kMoveSounds = { TeamScreen::kUseWeaponSound,
        TeamScreen::kUseArmorSound, TeamScreen::kPutSound, TeamScreen::kGetSound, TeamScreen::kUpgradeSound };

    // Sets up the team, storage and shared screen state for one table row. Call it before Open and
    // before setting marketIds, which it clears. The default capacities leave room in both
    // containers.
    void ResetTeam(const Unit::EquipSlots& slots = { kVest, kRifle, 0 }, int16_t unitCapacity = 6,
        int16_t storageCapacity = 40)
    {
        ScreenManager::Instance()->RemoveAll();
        // Screens removed just above may still save as they go. Running the task manager now lets
        // that happen while the old team is in place, not after the new one has been given.
        Application::Instance()->GetTaskManager()->Update();
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = kRifle, .vest = kVest, .medkit = kMedkit });
        client->units[0]->equipSlots = slots;
        client->unitContainers[0]->capacity = unitCapacity;
        client->storage = MakeHeld(kOwnId, storageCapacity,
            { { kStoredRifle, kRifleProto }, { kTrapA, kTrapProto }, { kStoredMedkit, kMedkitProto },
                { kTrapB, kTrapProto }, { kAmmo, kAmmoProto }, { kStoredVest, kVestProto },
                { kStoredSilencer, kUpgradeProto } });
        client->marketIds.clear();
        // Shared outlives the screens, so a filter or page left by an earlier case would change
        // which cells the items are in.
        UnitStorageScreen::Shared.kind = 0;
        UnitStorageScreen::Shared.page = 0;
        for (const char* sound : kMoveSounds) {
            StopSound(sound);
            KeepPlayingOnceStarted(sound);
        }
    }

    // The window point of a grid's cell: by index, or of the cell that shows the item.
    static WindowPoint CellAt(const IntrusivePtr<UnitStorageScreen>& screen, int32_t tag, size_t cell)
    {
        return PointOf(screen->GetGrid(tag)->GetCells()[cell]);
    }

    static WindowPoint CellOf(const IntrusivePtr<UnitStorageScreen>& screen, int32_t tag, int64_t id)
    {
        const std::vector<int64_t> ids = GridIds(screen->GetGrid(tag));
        const auto cell = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        // An id that is not found gives an index equal to the size, which fails here. The index is
        // then brought back to the last item, or to cell 0 in an empty grid, so that the function
        // can still return a point.
        EXPECT_LT(cell, ids.size()) << "item " << id << " is not in grid " << tag;
        return CellAt(screen, tag, std::min(cell, ids.size() - 1));
    }

    // Repeated from the base class because the overload below would otherwise hide it.
    static WindowPoint PointOf(const IntrusivePtr<GUIComponent>& component)
    {
        return LobbyScreenStage::PointOf(component);
    }

    static WindowPoint PointOf(const IntrusivePtr<UnitStorageScreen>& screen, const char* name)
    {
        return PointOf(screen->GetComponent(name));
    }

    // Press and release on the item's cell: the item goes onto the cursor.
    void PickUp(const IntrusivePtr<UnitStorageScreen>& screen, int32_t tag, int64_t id)
    {
        const WindowPoint at = CellOf(screen, tag, id);
        // A drag from a point to itself is a press and release in one place, which leaves the item
        // in the hand. Releasing elsewhere would put it down at once.
        Drag(at, at);
        ASSERT_EQ(HeldId(screen), id);
    }

    static int64_t HeldId(const IntrusivePtr<UnitStorageScreen>& screen)
    {
        // 0 means an empty hand, which works because no item used here has that id.
        return screen->GetHeldItem() ? screen->GetHeldItem()->id : 0;
    }

    static std::string LastEventOf(const IntrusivePtr<UnitStorageScreen>& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component ? component->GetLastEvent() : "?";
    }

    // The item made here is gone after the return, so the reference relies on the prototype being
    // shared and outliving it. The test of unfit parts also needs this to be the same object the
    // game reads.
    static const StuffUpgradeProto& SilencerPart()
    {
        return static_cast<const StuffUpgradeProto&>(*MakeItem(kStoredSilencer, kUpgradeProto)->GetPrototype());
    }

    // Works on its own copy of the list. Passing 0 for an empty hand removes nothing, so callers
    // need not check whether an item is held.
    static std::vector<int64_t> Without(std::vector<int64_t> ids, int64_t id)
    {
        std::erase(ids, id);
        return ids;
    }

    // The contents after ResetTeam, in the same order as its lists; keep the two in step.
    const std::vector<int64_t> kStorage = { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest,
        kStoredSilencer };
    const std::vector<int64_t> kInventory = { kRifle, kVest, kMedkit };
};

// Putting an item down inserts it before the item in the target cell: the stored medkit dropped on
// cell 1 of rifle, vest, medkit gives rifle, stored medkit, vest, medkit. Dragging and clicking
// twice must give the same result.
TEST_F(UnitStorageMoves, APressPicksUpAndAReleaseElsewherePutsDown)
{
    enum class Gesture { SameCell, Drag, ClickThenClick };
    const struct {
        const char* what;
        Gesture gesture;
        int32_t fromTag;
        int64_t item;
        int32_t toTag;
        size_t toCell;
        // The id expected in the hand at the end, 0 if the item was put down.
        int64_t held;
        std::vector<int64_t> inventory;
        std::vector<int64_t> storage;
    } cases[] = {
        { "press and release on one cell picks up once", Gesture::SameCell, 1, kStoredMedkit, 1, 2, kStoredMedkit,
            { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "a storage item dragged onto the inventory's second cell", Gesture::Drag, 1, kStoredMedkit, 0, 1, 0,
            { kRifle, kStoredMedkit, kVest, kMedkit },
            { kStoredRifle, kTrapA, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "the same by a click and a click", Gesture::ClickThenClick, 1, kStoredMedkit, 0, 1, 0,
            { kRifle, kStoredMedkit, kVest, kMedkit },
            { kStoredRifle, kTrapA, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "an inventory item dragged onto the first cell", Gesture::Drag, 0, kMedkit, 0, 0, 0,
            { kMedkit, kRifle, kVest },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "an inventory item dragged onto the storage's first cell", Gesture::Drag, 0, kMedkit, 1, 0, 0,
            { kRifle, kVest },
            { kMedkit, kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
    };
    for (const auto& c : cases) {
        ResetTeam();
        IntrusivePtr<UnitStorageScreen> screen = Open();
        const WindowPoint from = CellOf(screen, c.fromTag, c.item);
        // Both points are taken before the gesture, so the target is a fixed place in the window
        // and does not follow the items when the grid closes up.
        const WindowPoint to = CellAt(screen, c.toTag, c.toCell);
        switch (c.gesture) {
        case Gesture::SameCell: Drag(from, from); break;
        case Gesture::Drag: Drag(from, to); break;
        case Gesture::ClickThenClick:
            Drag(from, from);
            Drag(to, to);
            break;
        }
        EXPECT_TRUE(IsSoundPlaying(TeamScreen::kGetSound)) << c.what;
        EXPECT_EQ(HeldId(screen), c.held) << c.what;
        EXPECT_EQ(screen->GetHeldNode() != nullptr, c.held != 0) << c.what;
        // Picking an item up is enough to count as a change, even in the first case, where it is
        // not put down.
        EXPECT_TRUE(screen->IsChanged()) << c.what;
        EXPECT_EQ(ContainerIds(client->unitContainers[0]), c.inventory) << c.what;
        EXPECT_EQ(ContainerIds(client->storage), c.storage) << c.what;
        // While held, the item still belongs to its container and is only left out of the grid, so
        // the container lists above keep it.
        EXPECT_EQ(GridIds(screen->GetGrid(0)), Without(c.inventory, c.held)) << c.what << ": the held item is hidden";
        EXPECT_EQ(GridIds(screen->GetGrid(1)), Without(c.storage, c.held)) << c.what;
        // -1 and -10 are the values for no pressed grid and no pressed cell. The gesture must
        // leave them so, or the next release could be taken for part of this one.
        EXPECT_EQ(UnitStorageScreen::Shared.pressedTag, -1) << c.what;
        EXPECT_EQ(UnitStorageScreen::Shared.pressedCell, -10) << c.what;
    }
}

// An item from the storage has to enter the inventory to be worn. With a full inventory that works
// only as a swap: the stored vest goes in, the worn vest takes its place in the storage and ends
// up in the hand. If the slot is empty there is nothing to swap, so the move is refused.
TEST_F(UnitStorageMoves, PuttingTheHeldItemOnASlot)
{
    const struct {
        const char* what;
        Unit::EquipSlots before;
        int16_t unitCapacity;
        // The item comes from this slot, or else from its cell in the grid of the tag.
        const char* fromSlot;
        int32_t fromTag;
        int64_t item;
        const char* onto;
        Unit::EquipSlots after;
        // The id left in the hand: the displaced item after a swap, the same item after a refusal,
        // or 0.
        int64_t held;
        std::vector<int64_t> inventory;
        std::vector<int64_t> storage;
        // The sound of equipping, or null if the move is refused. A weapon put from the grid onto
        // the slot that already wears it changes nothing, so it makes only the put-down sound.
        const char* sound;
    } cases[] = {
        { "a storage armour onto the worn one with a full inventory swaps", { kVest, kRifle, 0 }, 3, nullptr, 1,
            kStoredVest, "armorslot", { kStoredVest, kRifle, 0 }, kVest, { kRifle, kMedkit, kStoredVest },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kVest, kStoredSilencer },
            TeamScreen::kUseArmorSound },
        { "a storage armour onto an empty slot with a full inventory is refused", { 0, kRifle, 0 }, 3, nullptr, 1,
            kStoredVest, "armorslot", { 0, kRifle, 0 }, kStoredVest, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, nullptr },
        { "with room the armour enters the inventory at the end", { 0, kRifle, 0 }, 6, nullptr, 1, kStoredVest,
            "armorslot", { kStoredVest, kRifle, 0 }, 0, { kRifle, kVest, kMedkit, kStoredVest },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredSilencer }, TeamScreen::kUseArmorSound },
        { "a storage rifle onto the worn rifle's slot", { kVest, kRifle, 0 }, 6, nullptr, 1, kStoredRifle,
            "weaponslot1", { kVest, kStoredRifle, 0 }, kRifle, { kVest, kMedkit, kStoredRifle },
            { kRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer },
            TeamScreen::kUseWeaponSound },
        { "slot 1's weapon from the grid onto slot 2 empties slot 1", { kVest, kRifle, 0 }, 6, nullptr, 0, kRifle,
            "weaponslot2", { kVest, 0, kRifle }, 0, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer },
            TeamScreen::kUseWeaponSound },
        { "a weapon taken from slot 1 onto slot 2", { kVest, kRifle, 0 }, 6, "weaponslot1", 0, kRifle, "weaponslot2",
            { kVest, 0, kRifle }, 0, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer },
            TeamScreen::kUseWeaponSound },
        { "a worn item from the grid back on its slot", { kVest, kRifle, 0 }, 6, nullptr, 0, kRifle, "weaponslot1",
            { kVest, kRifle, 0 }, 0, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer },
            TeamScreen::kPutSound },
        { "armour taken from its slot and put back", { kVest, kRifle, 0 }, 6, "armorslot", 0, kVest, "armorslot",
            { kVest, kRifle, 0 }, 0, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer },
            TeamScreen::kUseArmorSound },
        { "a medkit onto a slot is refused", { kVest, kRifle, 0 }, 6, nullptr, 0, kMedkit, "weaponslot2",
            { kVest, kRifle, 0 }, kMedkit, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, nullptr },
    };
    for (const auto& c : cases) {
        ResetTeam(c.before, c.unitCapacity);
        IntrusivePtr<UnitStorageScreen> screen = Open();
        if (c.fromSlot) {
            Click(screen, c.fromSlot);
            ASSERT_EQ(HeldId(screen), c.item) << c.what;
        } else {
            ASSERT_NO_FATAL_FAILURE(PickUp(screen, c.fromTag, c.item)) << c.what;
        }
        // Picking up has made its own sound, so the sounds are silenced here and only those of the
        // click on the slot are judged.
        for (const char* sound : kMoveSounds)
            StopSound(sound);
        Click(screen, c.onto);
        EXPECT_EQ(screen->GetEquippedIds(), c.after) << c.what;
        EXPECT_EQ(HeldId(screen), c.held) << c.what;
        EXPECT_EQ(ContainerIds(client->unitContainers[0]), c.inventory) << c.what;
        EXPECT_EQ(ContainerIds(client->storage), c.storage) << c.what;
        for (const char* sound : { TeamScreen::kUseArmorSound, TeamScreen::kUseWeaponSound, TeamScreen::kPutSound }) {
            // The hand is emptied with the put-down sound, unless it holds the displaced item.
            const bool expected = c.sound
                && (sound == std::string(c.sound) || (sound == std::string(TeamScreen::kPutSound) && c.held == 0));
            EXPECT_EQ(IsSoundPlaying(sound), expected) << c.what << ": " << sound;
        }
        for (int32_t slot = 0; slot < 3; ++slot) {
            const int64_t worn = c.after[static_cast<size_t>(slot)];
            // A slot shows an item only if it is filled and that item is not the one in the hand.
            EXPECT_EQ(screen->GetSlotNode(slot) != nullptr, worn != 0 && worn != c.held) << c.what << ", slot " << slot;
        }
    }
}

// "highlight" marks a slot that would take the held item, "lock" one of the right kind that a full
// inventory blocks, and "ondisable" one that does not suit it. With three of three items and a
// stored rifle, slot 1 is highlighted because its weapon can be swapped, while the empty slot 2 is
// locked.
TEST_F(UnitStorageMoves, SlotMarksShowWhereTheHeldItemMayGo)
{
    const struct {
        const char* what;
        Unit::EquipSlots before;
        int16_t unitCapacity;
        int32_t fromTag;
        int64_t item;
        std::array<const char*, 3> frames;
        std::array<const char*, 3> icons;
    } cases[] = {
        { "a storage vest into a full inventory with its slot empty", { 0, kRifle, 0 }, 3, 1, kStoredVest,
            { "lock", "ondisable", "ondisable" }, { "white", "create", "create" } },
        { "a storage vest with room", { 0, kRifle, 0 }, 6, 1, kStoredVest,
            { "highlight", "ondisable", "ondisable" }, { "highlight", "create", "create" } },
        { "a storage rifle into a full inventory: only the worn weapon swaps", { kVest, kRifle, 0 }, 3, 1,
            kStoredRifle, { "ondisable", "highlight", "lock" }, { "create", "highlight", "white" } },
        { "the silencer over the rifle it fits", { kVest, kRifle, 0 }, 6, 1, kStoredSilencer,
            { "ondisable", "highlight", "ondisable" }, { "create", "highlight", "create" } },
    };
    // Listed by slot number: 0 is the armour slot, 1 and 2 are the weapon slots. The expected
    // frames and icons use the same order.
    const std::array<const char*, 3> frameNames = { "armorframe", "weaponframe1", "weaponframe2" };
    const std::array<const char*, 3> iconNames = { "armorsloticon", "weaponslot1icon", "weaponslot2icon" };
    for (const auto& c : cases) {
        ResetTeam(c.before, c.unitCapacity);
        IntrusivePtr<UnitStorageScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(PickUp(screen, c.fromTag, c.item)) << c.what;
        for (size_t slot = 0; slot < 3; ++slot) {
            EXPECT_EQ(LastEventOf(screen, frameNames[slot]), c.frames[slot]) << c.what << ", slot " << slot;
            EXPECT_EQ(LastEventOf(screen, iconNames[slot]), c.icons[slot]) << c.what << ", slot " << slot;
        }
        EXPECT_EQ(LastEventOf(screen, "artframe"), "ondisable") << c.what;
        // A locked slot also says why in its hint; only the first row locks the armour slot.
        if (std::string(c.frames[0]) == "lock") {
            EXPECT_EQ(screen->GetComponent("armorslot")->GetHint(), Text("Screen.Inventory.SlotError")) << c.what;
        }
        // Letting go resets the marks.
        RightClick(PointOf(screen, "status"));
        EXPECT_FALSE(screen->GetHeldItem()) << c.what;
        // The reset is checked on the first weapon slot, whose frame returns to "onenable" and
        // whose icon returns to "create" from any mark.
        EXPECT_EQ(LastEventOf(screen, "weaponframe1"), "onenable") << c.what;
        EXPECT_EQ(LastEventOf(screen, "weaponslot1icon"), "create") << c.what;
    }
}

// With no room left in the target, the two items change places. The storage holds seven of seven:
// the medkit dropped on cell 1 takes the place of the first trap, and the trap takes the medkit's
// place in the inventory.
TEST_F(UnitStorageMoves, AFullGridSwapsWithTheItemAtThatPlace)
{
    const struct {
        const char* what;
        int16_t unitCapacity;
        int16_t storageCapacity;
        bool trapOnMarket;
        int32_t fromTag;
        int64_t item;
        int32_t toTag;
        // Cell 1 of the storage shows the first trap. Cell 9 lies beyond the seven items, so there
        // is nothing to swap with and the item stays held.
        size_t toCell;
        int64_t held;
        std::vector<int64_t> inventory;
        std::vector<int64_t> storage;
    } cases[] = {
        { "an inventory item onto a stored one of a full storage", 6, 7, false, 0, kMedkit, 1, 1, 0,
            { kRifle, kVest, kTrapA },
            { kStoredRifle, kMedkit, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "onto an empty cell of a full storage it stays held", 6, 7, false, 0, kMedkit, 1, 9, kMedkit,
            { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "onto an item on the market it stays held", 6, 7, true, 0, kMedkit, 1, 1, kMedkit,
            { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "a storage item onto an item of a full inventory", 3, 40, false, 1, kStoredMedkit, 0, 2, 0,
            { kRifle, kVest, kStoredMedkit },
            { kStoredRifle, kTrapA, kMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "within a full storage it just moves", 6, 7, false, 1, kStoredMedkit, 1, 0, 0, { kRifle, kVest, kMedkit },
            { kStoredMedkit, kStoredRifle, kTrapA, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
    };
    for (const auto& c : cases) {
        // A capacity of 7 for the storage or 3 for the inventory equals the number of items in it,
        // which makes it full. The last row shows that moving within a full storage still works,
        // as the count does not change.
        ResetTeam({ kVest, kRifle, 0 }, c.unitCapacity, c.storageCapacity);
        if (c.trapOnMarket)
            client->marketIds = { kTrapA };
        IntrusivePtr<UnitStorageScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(PickUp(screen, c.fromTag, c.item)) << c.what;
        const WindowPoint to = CellAt(screen, c.toTag, c.toCell);
        Drag(to, to);
        EXPECT_EQ(HeldId(screen), c.held) << c.what;
        EXPECT_EQ(ContainerIds(client->unitContainers[0]), c.inventory) << c.what;
        EXPECT_EQ(ContainerIds(client->storage), c.storage) << c.what;
    }
}

// With an empty hand the right button sends an item to the end of the other container, or takes a
// worn one out of its slot without moving it. With an item in the hand it only lets go, and the
// item is back where it came from.
TEST_F(UnitStorageMoves, TheRightButton)
{
    enum class Start { Nothing, FromSlot, FromGrid };
    const struct {
        const char* what;
        Start start;
        // A slot's name, or else a cell of the grid of the tag showing the item.
        const char* slot;
        int32_t tag;
        int64_t item;
        bool medkitOnMarket;
        Unit::EquipSlots after;
        std::vector<int64_t> inventory;
        std::vector<int64_t> storage;
        // The last two rows end with the contents they began with and still count as changed,
        // because picking the item up has already set the flag.
        bool changed;
    } cases[] = {
        { "a storage item goes to the end of the inventory", Start::Nothing, nullptr, 1, kStoredMedkit, false,
            { kVest, kRifle, 0 }, { kRifle, kVest, kMedkit, kStoredMedkit },
            { kStoredRifle, kTrapA, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, true },
        { "an inventory item goes to the end of the storage", Start::Nothing, nullptr, 0, kMedkit, false,
            { kVest, kRifle, 0 }, { kRifle, kVest },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer, kMedkit }, true },
        { "an item on the market stays", Start::Nothing, nullptr, 0, kMedkit, true, { kVest, kRifle, 0 },
            { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, false },
        { "a worn weapon is unequipped and stays in the inventory", Start::Nothing, "weaponslot1", 0, kRifle, false,
            { kVest, 0, 0 }, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, true },
        { "an empty slot does nothing", Start::Nothing, "weaponslot2", 0, 0, false, { kVest, kRifle, 0 },
            { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, false },
        { "an item held from its slot goes back into it", Start::FromSlot, "weaponslot1", 0, kRifle, false,
            { kVest, kRifle, 0 }, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, true },
        { "an item held from a grid stays where it was", Start::FromGrid, nullptr, 1, kTrapB, false,
            { kVest, kRifle, 0 }, { kRifle, kVest, kMedkit },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer }, true },
    };
    for (const auto& c : cases) {
        ResetTeam();
        if (c.medkitOnMarket)
            client->marketIds = { kMedkit };
        IntrusivePtr<UnitStorageScreen> screen = Open();
        if (c.start == Start::FromSlot) {
            Click(screen, c.slot);
        } else if (c.start == Start::FromGrid) {
            ASSERT_NO_FATAL_FAILURE(PickUp(screen, c.tag, c.item));
        }
        if (c.start != Start::Nothing) {
            ASSERT_EQ(HeldId(screen), c.item) << c.what;
            // The status label is neither a slot nor a grid cell, so this click can do nothing but
            // release the held item.
            RightClick(PointOf(screen, "status"));
        } else {
            RightClick(c.slot ? PointOf(screen, c.slot) : CellOf(screen, c.tag, c.item));
        }
        EXPECT_FALSE(screen->GetHeldItem()) << c.what;
        EXPECT_EQ(screen->GetEquippedIds(), c.after) << c.what;
        EXPECT_EQ(ContainerIds(client->unitContainers[0]), c.inventory) << c.what;
        EXPECT_EQ(ContainerIds(client->storage), c.storage) << c.what;
        EXPECT_EQ(screen->IsChanged(), c.changed) << c.what;
        // Besides the right contents, the grid must show the whole container again, with no item
        // still hidden as held.
        EXPECT_EQ(GridIds(screen->GetGrid(0)), c.inventory) << c.what;
    }
}

// An upgrade part dropped on a fitting weapon opens a question first. The part stays in the hand
// until "yes", then it is installed and leaves the storage, while the worn ids stay the same.
TEST_F(UnitStorageMoves, AnUpgradeIsAskedForAndInstalledOnlyWhileItFits)
{
    ResetTeam();
    IntrusivePtr<UnitStorageScreen> screen = Open();
    ASSERT_NO_FATAL_FAILURE(PickUp(screen, 1, kStoredSilencer));
    Click(screen, "weaponslot1");
    EXPECT_EQ(TopPopupText(), Text("Screen.Inventory.UpgradeQuery"));
    EXPECT_EQ(HeldId(screen), kStoredSilencer) << "held until the answer";
    ASSERT_NO_FATAL_FAILURE(AnswerYes());
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_TRUE(IsSoundPlaying(TeamScreen::kUpgradeSound));
    const StuffUpgradeProto& part = SilencerPart();
    // The weapon keeps the part under its type and records the part's installedprotoid there,
    // which is why the lookup and the expected value both come from the prototype.
    EXPECT_EQ(client->unitContainers[0]->FindById(kRifle)->GetInstalledUpgrade(part.type), part.installedprotoid);
    EXPECT_EQ(ContainerIds(client->storage), Without(kStorage, kStoredSilencer));
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, kRifle, 0 }));
}

// A part that does not fit gets a notice instead of the question. The confirm handler has to check
// the fit again by itself, as it may be called for a pair that does not match.
TEST_F(UnitStorageMoves, AnUpgradeThatDoesNotFitChangesNothingEvenWhenConfirmed)
{
    const struct {
        const char* what;
        const char* slot;
        int64_t target;
        // The first row keeps the silencer's real type and aims at the wrong weapon. The other two
        // aim at the rifle it does fit, so only the changed type, -1 or 5, can cause the refusal.
        int32_t partType;
    } cases[] = {
        { "a part for another weapon", "weaponslot2", kSecondRifle, SilencerPart().type },
        { "a part of slot type -1", "weaponslot1", kRifle, -1 },
        { "a part of slot type 5", "weaponslot1", kRifle, 5 },
    };
    // The prototype is shared, so writing to it changes the part for the game code too. The real
    // type is saved below and restored after the loop for the tests that follow.
    auto& part = const_cast<StuffUpgradeProto&>(SilencerPart());
    const int32_t type = part.type;
    for (const auto& c : cases) {
        ResetTeam({ kVest, kRifle, kSecondRifle });
        // The slots set above already name this rifle. It must be in the container before the
        // screen opens and works out what each slot shows.
        client->unitContainers[0]->AddStuff(MakeItem(kSecondRifle, kSecondRifleProto));
        part.type = c.partType;
        IntrusivePtr<UnitStorageScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(PickUp(screen, 1, kStoredSilencer)) << c.what;
        StopSound(TeamScreen::kUseWeaponSound);
        Click(screen, c.slot);
        EXPECT_EQ(GetNoticeText(), Text("Screen.Inventory.UpgradeError")) << c.what;
        EXPECT_TRUE(CloseNoticePopup()) << c.what;
        // The weapon clicked is remembered as the swap target even though the part was refused,
        // and the confirm handler called below works on that pair.
        ASSERT_TRUE(screen->GetSwapTarget()) << c.what;
        EXPECT_EQ(screen->GetSwapTarget()->id, c.target) << c.what;
        // A question confirmed for a pair that does not fit.
        UnitStorageScreen::OnUpgradeConfirmed();
        EXPECT_EQ(HeldId(screen), kStoredSilencer) << c.what;
        EXPECT_EQ(ContainerIds(client->storage), kStorage) << c.what;
        // An array of zeros means that no part is installed in the weapon.
        EXPECT_EQ(screen->GetSwapTarget()->upgrades, (std::array<uint16_t, Stuff::kUpgradeSlots> {})) << c.what;
        EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, kRifle, kSecondRifle })) << c.what;
        EXPECT_FALSE(IsSoundPlaying(TeamScreen::kUpgradeSound)) << c.what;
        EXPECT_FALSE(IsSoundPlaying(TeamScreen::kUseWeaponSound)) << c.what;
    }
    part.type = type;
}

// Pointing at another unit's icon with an item in the hand shows cursor 22 if the unit can take it
// and cursor 21 with a refusal hint if it is full. Over the selected unit, or with an empty hand,
// neither appears.
TEST_F(UnitStorageMoves, UnitIconsTellWhetherTheUnitMayTakeTheHeldItem)
{
    const struct {
        const char* what;
        bool holding;
        const char* icon;
        bool full;
        // 0 in this column means that neither cursor 21 nor 22 may appear; it does not ask for
        // cursor 0.
        int32_t cursor;
        bool refused;
    } cases[] = {
        { "the selected unit", true, "icon1", false, 0, false },
        { "nothing held", false, "icon2", false, 0, false },
        { "a full unit", true, "icon2", true, 21, true },
        { "a unit with room", true, "icon3", false, 22, false },
    };
    const IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse();
    ASSERT_TRUE(mouse);
    for (const auto& c : cases) {
        ResetTeam();
        // The second unit owns one item, so a capacity of 1 makes it full.
        client->unitContainers[1]->capacity = c.full ? 1 : 6;
        IntrusivePtr<UnitStorageScreen> screen = Open();
        if (c.holding) {
            ASSERT_NO_FATAL_FAILURE(PickUp(screen, 0, kMedkit));
        }
        // Starts with the pointer away from the icon, so that the next frame moves it onto the
        // icon.
        FrameAt(PointOf(screen, "status"));
        FrameAt(PointOf(screen, c.icon));
        if (c.cursor != 0) {
            EXPECT_EQ(mouse->GetCursorId(), c.cursor) << c.what;
        } else {
            EXPECT_NE(mouse->GetCursorId(), 21) << c.what;
            EXPECT_NE(mouse->GetCursorId(), 22) << c.what;
        }
        EXPECT_EQ(mouse->GetHintText() == Text("Screen.ChangeStuff.movestufferror"), c.refused) << c.what;
        // Leaving the icon has to restore cursor 0 and clear the hint, otherwise they would follow
        // the pointer over the rest of the screen.
        FrameAt(PointOf(screen, "status"));
        EXPECT_EQ(mouse->GetCursorId(), 0) << c.what;
        EXPECT_EQ(mouse->GetHintText(), "") << c.what;
    }
}

// Outside a battle a click on a unit's icon hands the item over and keeps the selection, or does
// nothing if the unit is full. During a battle the same click selects the unit, and the item is
// let go and stays in the storage.
TEST_F(UnitStorageMoves, AUnitIconTakesTheHeldItemOutsideABattleWhenItsUnitHasRoom)
{
    const struct {
        const char* what;
        bool battle;
        bool full;
        int32_t fromTag;
        int64_t item;
        int32_t selected;
        int64_t held;
        std::vector<int64_t> second;
        std::vector<int64_t> storage;
    } cases[] = {
        { "a storage item to a unit with room", false, false, 1, kTrapA, 0, 0, { 301, kTrapA },
            { kStoredRifle, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "to a full unit nothing happens", false, true, 1, kTrapA, 0, kTrapA, { 301 },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
        { "in a battle the click only switches", true, false, 1, kTrapA, 1, 0, { 301 },
            { kStoredRifle, kTrapA, kStoredMedkit, kTrapB, kAmmo, kStoredVest, kStoredSilencer } },
    };
    for (const auto& c : cases) {
        ResetTeam();
        client->unitContainers[1]->capacity = c.full ? 1 : 6;
        IntrusivePtr<UnitStorageScreen> screen = Open();
        ASSERT_NO_FATAL_FAILURE(PickUp(screen, c.fromTag, c.item)) << c.what;
        // Switched on only after the item has been picked up and off right after the click, so the
        // battle affects nothing but the click on the icon.
        BattleController::Instance()->SetRunning(c.battle);
        Click(screen, "icon2");
        BattleController::Instance()->SetRunning(false);
        EXPECT_EQ(screen->GetSelectedUnit(), c.selected) << c.what;
        EXPECT_EQ(HeldId(screen), c.held) << c.what;
        EXPECT_EQ(ContainerIds(client->unitContainers[1]), c.second) << c.what;
        EXPECT_EQ(ContainerIds(client->storage), c.storage) << c.what;
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(UnitStorageMoves, AHeldItemMovedAwayUnderTheHandIsLetGoNotCopied)
{
    ResetTeam();
    IntrusivePtr<UnitStorageScreen> screen = Open();
    ASSERT_NO_FATAL_FAILURE(PickUp(screen, 0, kMedkit));
    // Called directly, because a click on the button would involve the pointer while an item is
    // held. All three items move to the storage, and the hand still refers to the medkit
    // afterwards.
    screen->MoveAll(UnitStorageScreen::kTagInventory);
    ASSERT_EQ(ContainerIds(client->unitContainers[0]), std::vector<int64_t>());
    ASSERT_EQ(HeldId(screen), kMedkit);
    const WindowPoint first = CellAt(screen, 0, 0);
    // Tries to put the medkit into the inventory it has already left. The hand must simply let go:
    // inserting it would leave the same item in both containers.
    Drag(first, first);
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_EQ(ContainerIds(client->unitContainers[0]), std::vector<int64_t>());
    const std::vector<int64_t> stored = ContainerIds(client->storage);
    // Exactly one medkit, and ten items in all: the seven stored at the start and the three moved
    // over.
    EXPECT_EQ(std::count(stored.begin(), stored.end(), kMedkit), 1);
    EXPECT_EQ(stored.size(), kStorage.size() + 3);
}

}
