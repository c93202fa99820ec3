/*
 * Tests the slot machine page of the storage screen, where a modified weapon or vest is staked and
 * its modifications may change. A test opens the screen with an item in the slot, clicks a start
 * button, delivers the peer's item update and runs frames until the result shows. The spin
 * deadline ties these steps together: 0 means no spin, a start puts it two minutes ahead, and an
 * answer pulls it to four seconds after the start. UnitStorageScreen::Shared and the client's
 * storage outlive a single screen, so the tests that loop over cases drop all screens and set up
 * what a case depends on before opening the next one.
 */
#include "client/ChatSender.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "gui/GUIGrid.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ClanData.h"
#include "rules/GameRules.h"
#include "screens/team/UnitStorageScreen.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/ItemLists.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/NamedScreen.h"
#include "support/OwnTeam.h"
#include "support/SceneChildren.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace unit_storage_art_slot_test {

constexpr int64_t kOwnId = 700;
constexpr std::array<int64_t, 3> kUnitIds = { 7001, 7002, 7003 };
constexpr uint16_t kGrenadeProto = 59001;
constexpr uint16_t kTrophyProto = 101;

// The storage: a rifle of rank 3 ("durable dangerous"), a plain rifle, a modified grenade, a modified trophy, a
// modified rifle on the market, a modified vest and two gamble coins.
constexpr int64_t kArtRifle = 201;
constexpr int64_t kPlainRifle = 202;
constexpr int64_t kGrenade = 203;
constexpr int64_t kTrophy = 204;
constexpr int64_t kMarketRifle = 205;
constexpr int64_t kArtVest = 206;
constexpr std::array<int64_t, 2> kCoins = { 301, 302 };
// Three modification ids, with 0 for an empty place. The rank is not the sum of the ids: the cases
// below expect { 1, 5, 0 } to be rank 3, { 1, 0, 0 } rank 1 and { 1, 5, 1 } rank 4.
constexpr std::array<uint8_t, 3> kRankThree = { 1, 5, 0 };
constexpr int64_t kMoney = 1000;

// The order is that of the outcome numbers, 0 lost, 1 draw and 2 win, because the tests index this
// array with GetOutcome's value. Reordering it would make them look for the wrong sound.
constexpr std::array<const char*, 3> kOutcomeSounds = { "/sound/sm/slotmachine-lost.ogg",
    "/sound/sm/slotmachine-draw.ogg", "/sound/sm/slotmachine-win.ogg" };
constexpr const char* kStartSound = "/sound/sm/slotmachine-start.ogg";

IntrusivePtr<Stuff> MakeModified(int64_t id, uint16_t proto, const std::array<uint8_t, 3>& modifications)
{
    IntrusivePtr<Stuff> item = MakeItem(id, proto);
    item->modifications.ids = modifications;
    return item;
}

// The corner colours of the first glyph drawn under the node.
std::array<uint32_t, 4> FirstGlyphColors(const SceneNode& node)
{
    // Walks the tree depth first in child order, so the first textured node found is the first
    // glyph. The node passed in is not examined itself, and null children are skipped.
    for (const IntrusivePtr<SceneNode>& child : Children(node)) {
        if (!child)
            continue;
        if (child->GetTexture())
            return child->GetGeometry().colors;
        const std::array<uint32_t, 4> colors = FirstGlyphColors(*child);
        // Four zero colours mean that the subtree held no textured node, and the search goes on
        // with the next child. A glyph with four zero corners would therefore count as not found.
        if (colors != std::array<uint32_t, 4> {})
            return colors;
    }
    return {};
}

// The symbol a reel shows is given by its texture offset. The cast cuts off fractions, so that the
// offset can be compared with the whole numbers of GetReelTargets and ReelOffsetOf.
int32_t Offset(const IntrusivePtr<SceneNode>& reel)
{
    return static_cast<int32_t>(reel->GetGeometry().textureY);
}

// The storage screen over the lobby on its slot machine page: a level 5 player with money and the shop, the gamble
// switch on, the manual clock and the scripted peer.
class ArtSlotStage : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        // Stops the setup when the stage cannot start, since the lines after it use the client
        // that the stage provides.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = 101, .vest = 102, .medkit = 103 });
        client->account.flags = AccountInfo::kFlagShopEnabled;
        client->ownPlayer->counters[Player::kCounterCoins1] = kMoney;
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        GameRules::Instance()->gambleenabled = true;
        // The storage has 40 places for eight items, so no case here runs into a full storage.
        client->storage = MakeCounted<GameContainer>(kOwnId, 40);
        for (const IntrusivePtr<Stuff>& item : { MakeModified(kArtRifle, kRifleProto, kRankThree),
                 MakeItem(kPlainRifle, kRifleProto), MakeModified(kGrenade, kGrenadeProto, kRankThree),
                 MakeModified(kTrophy, kTrophyProto, kRankThree), MakeModified(kMarketRifle, kRifleProto, kRankThree),
                 MakeModified(kArtVest, kVestProto, { 1, 0, 0 }) })
            client->storage->AddStuff(item);
        for (int64_t coin : kCoins)
            client->storage->AddStuff(MakeItem(coin, UnitStorageScreen::kGambleCoinProto));
        // Being on the market is a mark kept beside the storage: the rifle also stays in the
        // container, so the storage grid can offer a cell for it to click.
        client->marketIds = { kMarketRifle };
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        UnitStorageScreen::Shared.page = UnitStorageScreen::kPageSlotMachine;
        // The tests ask for a sound some time after it started, so it has to count as playing
        // until StopSound ends it. Tests that loop over cases must therefore stop the sounds
        // themselves, or an earlier case would satisfy a later check.
        for (const char* sound : kOutcomeSounds)
            KeepPlayingOnceStarted(sound);
        KeepPlayingOnceStarted(kStartSound);
    }

    void TearDown() override
    {
        // The stage comes down first, while the team and storage its screens may show are still in
        // place. The client is used after that, so it has to outlast the base TearDown.
        LobbyScreenStage::TearDown();
        client->units = {};
        client->unitContainers = {};
        client->storage = nullptr;
        client->clanData = nullptr;
        client->marketIds.clear();
    }

    // Shows a new screen with the given item in the slot, or with an empty slot for 0. The id is
    // written to Shared before the screen is made, because the tests expect the new screen to come
    // up with that item. The load check is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    IntrusivePtr<UnitStorageScreen> Open(int64_t artItem = 0)
    {
        UnitStorageScreen::Shared.artItemId = artItem;
        auto screen = MakeCounted<UnitStorageScreen>(0);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    // Leaves the storage without coins for the rest of the test, so a loop has to add them again
    // before a case that needs them.
    void RemoveCoins()
    {
        for (int64_t coin : kCoins)
            client->storage->RemoveStuff(coin);
    }

    // Takes the position of the id in the grid's id list as the index of its cell. For an id that
    // is not listed, the position equals the list's size: the EXPECT reports it and the clamp
    // picks the last cell, so the test can go on. The grid must list at least one item.
    static WindowPoint StorageCellOf(const IntrusivePtr<UnitStorageScreen>& screen, int64_t id)
    {
        const std::vector<int64_t> ids = GridIds(screen->GetGrid(UnitStorageScreen::kTagStorage));
        const auto cell = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        EXPECT_LT(cell, ids.size()) << id;
        return PointOf(screen->GetGrid(UnitStorageScreen::kTagStorage)->GetCells()[std::min(cell, ids.size() - 1)]);
    }

    // A missing component gives "?" rather than an empty string, so that a check for an empty
    // caption cannot pass merely because the name is wrong.
    static std::string CaptionOf(const IntrusivePtr<UnitStorageScreen>& screen, const std::string& name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component ? component->GetCaption() : "?";
    }

    // Each row is a component "chance0" to "chance2" with the percentage in a child named "value".
    // If either is missing, the result is "?", which matches no expected chance.
    static std::string ChanceOf(const IntrusivePtr<UnitStorageScreen>& screen, int32_t row)
    {
        IntrusivePtr<GUIComponent> label = screen->GetComponent("chance" + std::to_string(row));
        IntrusivePtr<GUIComponent> value = label ? label->FindChild("value", false) : nullptr;
        return value ? value->GetCaption() : "?";
    }

    // Looks at the component's own flag. A missing component counts as disabled, so an
    // EXPECT_FALSE on this helper also passes for a misspelt name.
    static bool EnabledOf(const IntrusivePtr<UnitStorageScreen>& screen, const std::string& name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component && component->IsOwnEnabled();
    }

    // As with EnabledOf, a missing component gives false and so counts as hidden.
    static bool VisibleOf(const IntrusivePtr<UnitStorageScreen>& screen, const std::string& name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component && component->IsOwnVisible();
    }

    // The click on "startgamblebutton" and the spin's start on the game timer.
    int64_t Start(const IntrusivePtr<UnitStorageScreen>& screen, const char* button = "startgamblebutton")
    {
        // The start time is worked back from the deadline instead of being read from the clock: a
        // deadline of 220000 with a timeout of 120000 gives 100000. This holds only before an
        // answer arrives, since an answer moves the deadline.
        Click(screen->GetComponent(button));
        EXPECT_NE(screen->GetSpinDeadline(), 0);
        return screen->GetSpinDeadline() - UnitStorageScreen::kSpinTimeoutMs;
    }

    void ExpectSentCommand(const std::string& command)
    {
        // The chat message carries two strings, and the command is the second one. The first is
        // expected to be empty.
        ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText(command) }));
    }

    // The server's item update (212) with the art rifle's new modifications.
    void AnswerWith(const std::array<uint8_t, 3>& modifications)
    {
        // Writes a complete item in its own format and puts the id and a zero byte before it. The
        // frame is handled during the call, so the tests read the new deadline, outcome and
        // targets right afterwards, without running a frame.
        auto stream = MakeCounted<MemoryFile>();
        MakeModified(kArtRifle, kRifleProto, modifications)->Write(*stream);
        Wire wire;
        wire << kArtRifle << uint8_t { 0 } << Content(stream);
        ASSERT_TRUE(DeliverFrame(peer, *client, Message(212, wire.Get())));
    }

    // Frames until the spin ends; the game time of the frame that showed the result, -1 past the limit.
    int64_t RunToResult(const IntrusivePtr<UnitStorageScreen>& screen, int64_t limitMs)
    {
        // Checks after each frame, so even a limit of 0 runs one frame. A deadline of 0 is the
        // sign that the spin is over; the limit keeps a spin that does not end from hanging the
        // test.
        for (int64_t passed = 0; passed <= limitMs; passed += kStageFrameMs) {
            Frame();
            if (screen->GetSpinDeadline() == 0)
                return GameNow();
        }
        return -1;
    }
};

// Right-clicks one storage item per case on an empty slot and checks both the shared id and the
// screen's own item. The moderator flag lifts the need for a modification and nothing else here:
// the grenade, the special item and the market rifle are refused even with the flag set, so their
// refusal cannot be put down to missing rights.
TEST_F(ArtSlotStage, OnlyModifiedArmourAndWeaponsEnterTheSlot)
{
    const struct {
        const char* what;
        int64_t item;
        bool moderator;
        bool accepted;
    } cases[] = {
        { "a modified rifle", kArtRifle, false, true },
        { "a modified vest", kArtVest, false, true },
        { "an unmodified rifle", kPlainRifle, false, false },
        { "an unmodified rifle for a moderator", kPlainRifle, true, true },
        { "a grenade", kGrenade, true, false },
        { "a special item", kTrophy, true, false },
        { "an item on the market", kMarketRifle, true, false },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        client->ownPlayer->flags = c.moderator ? Player::kFlagTopModerator : 0;
        IntrusivePtr<UnitStorageScreen> screen = Open();
        // The right click can only test the slot's rules if the slot machine is available, so a
        // case stops here otherwise.
        ASSERT_TRUE(screen->IsSlotMachineAvailable());
        RightClick(StorageCellOf(screen, c.item));
        EXPECT_EQ(UnitStorageScreen::Shared.artItemId, c.accepted ? c.item : 0) << c.what;
        EXPECT_EQ(screen->GetArtItem() ? screen->GetArtItem()->id : 0, c.accepted ? c.item : 0) << c.what;
        // The placeholder icon and the pay panel are opposites: the icon shows while the slot is
        // empty, the panel once an item lies in it.
        EXPECT_EQ(VisibleOf(screen, "artsloticon"), !c.accepted) << c.what;
        EXPECT_EQ(VisibleOf(screen, "paypanel"), c.accepted) << c.what;
    }
}

// Compares what the page shows with the item's own terms. The price is derived from
// GetGambleTerms, while the chances, ranks and gauge heights are fixed numbers, so a change to the
// chance table has to be repeated here.
TEST_F(ArtSlotStage, RankChancesAndPriceOfTheItem)
{
    const struct {
        const char* what;
        std::array<uint8_t, 3> modifications;
        int8_t clanLevel;
        const char* rank;
        std::array<const char*, 3> chances;
        float gauge;
    } cases[] = {
        { "rank 3", kRankThree, 0, "3", { "20%", "70%", "10%" }, 18 },
        { "rank 15", { 4, 17, 12 }, 0, "15", { "0%", "80%", "20%" }, 90 },
        { "rank 3 in a clan of nobility 5", kRankThree, 5, "3", { "20%", "70%", "10%" }, 18 },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        // The stored item is changed in place, so each case must write its own modifications
        // before the screen opens.
        IntrusivePtr<Stuff> item = client->storage->FindById(kArtRifle);
        item->modifications.ids = c.modifications;
        client->clanData = nullptr;
        // Level 0 stands for a player without a clan: clanData stays null, which also covers the
        // price calculation without clan data.
        if (c.clanLevel != 0) {
            client->clanData = MakeCounted<ClanData>();
            client->clanData->features.entries[ClanFeatures::kNobility].level = c.clanLevel;
        }
        int32_t cost = 0;
        float up = 0;
        float same = 0;
        float down = 0;
        item->GetGambleTerms(cost, up, same, down);
        // Each nobility level takes 2 percent off, and the cast drops the fraction. At level 5 the
        // factor is 0.9, so a cost of 55 would give 49.5 and a price of 49. At level 0 the cost
        // stays as it is.
        const auto price = static_cast<int32_t>(cost * (1.0 - 0.02 * c.clanLevel));

        IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
        EXPECT_EQ(screen->GetTryCost(), price) << c.what;
        EXPECT_EQ(CaptionOf(screen, "trycost"), std::to_string(price) + "#{ec}") << c.what;
        for (int32_t row = 0; row < 3; ++row) {
            EXPECT_EQ(ChanceOf(screen, row), c.chances[static_cast<size_t>(row)]) << c.what << " " << row;
            EXPECT_TRUE(VisibleOf(screen, "chance" + std::to_string(row))) << c.what;
        }
        EXPECT_EQ(CaptionOf(screen, "artranklabel"), c.rank) << c.what;
        // The rank is drawn with a gradient: the first two corners have the item's name colour and
        // the last two are white. The glyph is read from the built caption, so this checks what is
        // drawn and not just a style setting.
        const uint32_t name = item->GetNameColor();
        EXPECT_EQ(FirstGlyphColors(*screen->GetComponent("artranklabel")->GetCaptionNode()),
            (std::array<uint32_t, 4> { name, name, 0xFFFFFFFF, 0xFFFFFFFF }))
            << c.what;
        EXPECT_EQ(CaptionOf(screen, "artnamelabel"), item->modifications.GetNameText()) << c.what;
        // The gauge grows upwards from a fixed bottom edge.
        const IntrusivePtr<SceneNode>& gauge = screen->GetComponent("artrankgauge")->GetNode();
        // The gauge gains 6 per rank: 18 for rank 3 and 90 for rank 15. Height and anchor grow
        // together while the node's position stays put, and the texture starts higher by the same
        // amount. Rank 3 shows the texture rows from 77 to 95, rank 15 those from 5 to 95.
        EXPECT_EQ(gauge->GetGeometry().height, c.gauge) << c.what;
        EXPECT_EQ(gauge->GetGeometry().anchorY, c.gauge) << c.what;
        EXPECT_EQ(gauge->GetGeometry().textureY, 95 - c.gauge) << c.what;
        EXPECT_EQ(gauge->GetPosition(), Vector3(57, 187, -1)) << c.what;
        // A still chase pattern while the slot is ready.
        const auto& lights = screen->GetArchLights();
        // Neighbouring lights are one frame apart and the pattern repeats after eight, so lights 0
        // and 8 both stand on frame 0.
        for (size_t i = 0; i < lights.size(); ++i) {
            EXPECT_EQ(lights[i]->GetAnimation().currentFrame, static_cast<int32_t>(i % 8)) << c.what << " " << i;
            EXPECT_FALSE(lights[i]->GetAnimation().playing) << c.what << " " << i;
        }
        EXPECT_TRUE(EnabledOf(screen, "startgamblebutton")) << c.what;
        EXPECT_EQ(screen->GetComponent("startgamblebutton")->GetHint(), Text("Screen.PreGame.start")) << c.what;
    }
}

// Mode 0 pays with money and mode 1 with a coin. The requested mode counts only if both means are
// there: without coins the screen goes to money, and with coins but too little money it goes to
// the coin. A switch is enabled only when it leads to the other usable mode, so the current mode's
// switch is disabled.
TEST_F(ArtSlotStage, PayModeFollowsTheCoinsAndTheMoney)
{
    const struct {
        const char* what;
        bool coins;
        int64_t money;
        int32_t requested;
        int32_t mode;
        bool moneySwitch;
        bool coinSwitch;
        bool canStart;
    } cases[] = {
        { "no coins: money, whatever was asked", false, kMoney, 1, 0, false, false, true },
        { "no coins and no money", false, 0, 0, 0, false, false, false },
        { "coins but no money: coins", true, 0, 0, 1, false, false, true },
        { "coins and money, money asked", true, kMoney, 0, 0, false, true, true },
        { "coins and money, coin asked", true, kMoney, 1, 1, true, false, true },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        // The cases share one storage, so the coins taken out here are put back at the end of the
        // loop body. Without that, the later cases that expect two coins would find none.
        if (!c.coins)
            RemoveCoins();
        client->ownPlayer->counters[Player::kCounterCoins1] = static_cast<uint32_t>(c.money);
        UnitStorageScreen::Shared.payMode = c.requested;
        IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
        // Compares the price with the money alone, whatever the mode; the colour check further
        // down relies on this.
        const bool enough = screen->GetTryCost() <= c.money;
        EXPECT_EQ(UnitStorageScreen::Shared.payMode, c.mode) << c.what;
        EXPECT_EQ(EnabledOf(screen, "switch0"), c.moneySwitch) << c.what;
        EXPECT_EQ(EnabledOf(screen, "switch1"), c.coinSwitch) << c.what;
        // The chosen switch has the tick drawn over its checkbox, the other one just the empty
        // box. With two modes, 1 - mode is the other switch.
        EXPECT_EQ(CaptionOf(screen, "switch" + std::to_string(c.mode)), "#{checkbox}#{<-32}#{btn_ok}") << c.what;
        EXPECT_EQ(CaptionOf(screen, "switch" + std::to_string(1 - c.mode)), "#{checkbox}") << c.what;
        EXPECT_EQ(CaptionOf(screen, "coinvalue"), (c.coins ? "2" : "0") + std::string("x\n#[^]#[@2]#{^35}#{gamblecoin}"))
            << c.what;
        EXPECT_EQ(CaptionOf(screen, "paypanel"),
            Text(c.mode == 0 ? "Screen.Inventory.gamble_bymoney" : "Screen.Inventory.gamble_bycoin"))
            << c.what;
        EXPECT_EQ(CaptionOf(screen, "trycost"),
            c.mode == 1 ? "#{gamblecoin}" : std::to_string(screen->GetTryCost()) + "#{ec}")
            << c.what;
        // The colour follows the money even when a coin pays. With coins but no money the caption
        // is the coin icon, the game can start, and the upper corners are still red.
        const uint32_t top = enough ? 0xFFFFFF55 : 0xFFFF0000;
        EXPECT_EQ(screen->GetComponent("trycost")->GetCaptionStyle().cornerColors,
            (std::array<uint32_t, 4> { top, top, 0xFFFFFFFF, 0xFFFFFFFF }))
            << c.what;
        EXPECT_EQ(EnabledOf(screen, "startgamblebutton"), c.canStart) << c.what;
        EXPECT_EQ(EnabledOf(screen, "startgamblebutton2"), c.canStart) << c.what;
        EXPECT_EQ(screen->GetComponent("startgamblebutton")->GetHint(),
            Text(c.canStart ? "Screen.PreGame.start" : "Screen.Shop.notenoughtmoney"))
            << c.what;
        if (!c.coins) {
            for (int64_t coin : kCoins)
                client->storage->AddStuff(MakeItem(coin, UnitStorageScreen::kGambleCoinProto));
        }
    }
}

TEST_F(ArtSlotStage, TheCoinSwitchChangesThePayMode)
{
    IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
    // The first click proves a change only if the screen came up in money mode. This also needs
    // the price to be within the player's money, or the coin mode would have been chosen.
    ASSERT_EQ(UnitStorageScreen::Shared.payMode, 0);
    Click(screen->GetComponent("switch1"));
    EXPECT_EQ(UnitStorageScreen::Shared.payMode, 1);
    EXPECT_EQ(CaptionOf(screen, "trycost"), "#{gamblecoin}");
    Click(screen->GetComponent("switch0"));
    EXPECT_EQ(UnitStorageScreen::Shared.payMode, 0);
}

TEST_F(ArtSlotStage, AnEmptySlotHidesThePayPanelWithTheLightsOff)
{
    IntrusivePtr<UnitStorageScreen> screen = Open();
    EXPECT_EQ(screen->GetTryCost(), 0);
    EXPECT_FALSE(VisibleOf(screen, "paypanel"));
    EXPECT_EQ(CaptionOf(screen, "trycost"), "");
    EXPECT_EQ(CaptionOf(screen, "artranklabel"), "");
    EXPECT_EQ(CaptionOf(screen, "artnamelabel"), "");
    EXPECT_EQ(screen->GetComponent("artslot")->GetHint(), Text("Screen.Inventory.slothint_art"));
    EXPECT_TRUE(VisibleOf(screen, "artsloticon"));
    EXPECT_FALSE(EnabledOf(screen, "startgamblebutton"));
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_FALSE(VisibleOf(screen, "chance" + std::to_string(row))) << row;
    // With nothing in the slot all lights rest on the same frame, 2, unlike the staggered pattern
    // of a slot that is ready.
    for (const IntrusivePtr<SceneNode>& light : screen->GetArchLights()) {
        EXPECT_EQ(light->GetAnimation().currentFrame, 2);
        EXPECT_FALSE(light->GetAnimation().playing);
    }
    EXPECT_EQ(screen->GetComponent("artrankgauge")->GetNode()->GetGeometry().height, 0);
}

// Both start buttons do the same. The command names the item's id and then the pay mode, so the
// second case differs in its last number because of Shared.payMode and not because of the button.
TEST_F(ArtSlotStage, TheStartSendsTheCommandAndSpins)
{
    const struct {
        const char* button;
        int32_t payMode;
        const char* command;
    } cases[] = {
        { "startgamblebutton", 0, "/gambleart 201 0" },
        { "startgamblebutton2", 1, "/gambleart 201 1" },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        UnitStorageScreen::Shared.payMode = c.payMode;
        IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
        // The start sound of the previous case is kept playing, so it is stopped here to let the
        // check below prove this case's own start.
        StopSound(kStartSound);
        const int64_t start = Start(screen, c.button);
        ExpectChatCommand(c.command);
        // Start subtracts kSpinTimeoutMs from this same deadline, so the line pins that constant
        // to 120000 ms.
        EXPECT_EQ(screen->GetSpinDeadline(), start + 120000) << c.button;
        // -1 marks a reel without a target: until the answer is in, the screen does not know where
        // the reels are to stop.
        EXPECT_EQ(screen->GetReelTargets(), (std::array<int32_t, 3> { -1, -1, -1 })) << c.button;
        EXPECT_TRUE(screen->IsInputSuspended()) << c.button;
        EXPECT_FALSE(screen->GetComponent("page1")->IsOwnEnabled()) << c.button;
        EXPECT_EQ(CaptionOf(screen, "trycost"), "") << c.button;
        EXPECT_TRUE(IsSoundPlaying(kStartSound)) << c.button;
        for (const IntrusivePtr<SceneNode>& light : screen->GetArchLights())
            EXPECT_TRUE(light->GetAnimation().playing) << c.button;
        // While it spins the screen takes no clicks: the slot keeps its item.
        RightClick(PointOf(screen->GetComponent("artslot")));
        EXPECT_EQ(UnitStorageScreen::Shared.artItemId, kArtRifle) << c.button;
    }
    ExpectNothingMoreSent();
}

TEST_F(ArtSlotStage, ARefusedCommandStartsNothing)
{
    IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
    // A chat line a moment ago: the flood rule refuses the command.
    client->lastChatTime = GameNow();
    // Clicks directly instead of calling Start, which expects a spin to begin.
    Click(screen->GetComponent("startgamblebutton"));
    EXPECT_EQ(screen->GetSpinDeadline(), 0);
    EXPECT_FALSE(screen->IsInputSuspended());
    EXPECT_TRUE(screen->GetComponent("page1")->IsOwnEnabled());
    EXPECT_NE(CaptionOf(screen, "trycost"), "");
    ExpectNothingMoreSent();
}

// Follows a spin that is answered after one second, frame by frame, and checks when the reels
// stop, in which order, and how soon the result follows.
TEST_F(ArtSlotStage, TheReelsStopInTheLastSecondsAfterAnEarlyAnswer)
{
    IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
    const int64_t start = Start(screen);
    ExpectSentCommand("/gambleart 201 0");
    // Runs frames rather than jumping the clock, so that the reels are really turning when the
    // answer comes.
    while (GameNow() < start + 1000)
        Frame();
    AnswerWith({ 1, 5, 1 });
    EXPECT_EQ(screen->GetSpinDeadline(), start + 4000);

    // The time each reel came to stand on its target for good.
    std::array<int64_t, 3> stood { -1, -1, -1 };
    int64_t result = -1;
    // The bound of five seconds lies one second past the expected deadline, so a spin that does
    // not end leaves result at -1 and fails instead of looping on.
    while (result < 0 && GameNow() < start + 5000) {
        Frame();
        if (screen->GetSpinDeadline() == 0) {
            result = GameNow();
            break;
        }
        for (size_t reel = 0; reel < 3; ++reel) {
            // A turning reel can pass its target and move on. Its time is therefore cleared
            // whenever it is off the target, and what remains is the start of the last unbroken
            // stand.
            const bool on = Offset(screen->GetReels()[reel]) == screen->GetReelTargets()[reel];
            if (on && stood[reel] < 0)
                stood[reel] = GameNow();
            else if (!on)
                stood[reel] = -1;
        }
    }
    ASSERT_GT(result, 0);
    EXPECT_LE(result, start + 4000 + kStageFrameMs);
    // One revolution takes as long as the stop window: the first reel always finds its symbol.
    EXPECT_GT(stood[0], 0);
    int64_t last = -1;
    // A reel that reached its target only in the frame that ended the spin has no time, because
    // the loop above leaves before recording that frame. Such a reel is skipped here, and the
    // check after this block still requires its final position.
    for (size_t reel = 0; reel < 3; ++reel) {
        if (stood[reel] < 0)
            continue;
        EXPECT_GT(stood[reel], start + 2500) << reel;
        if (reel > 0) {
            EXPECT_GE(stood[reel], stood[reel - 1]) << "the reels stop in order";
        }
        last = std::max(last, stood[reel]);
    }
    // When the third reel has stopped by itself, the result comes 200 ms and one frame later, but
    // no later than one frame past the deadline. A last stop at start + 3500 gives start + 3700
    // plus a frame; one at start + 3900 is cut to start + 4000 plus a frame.
    if (stood[2] > 0) {
        EXPECT_EQ(result, std::min(last + 200 + kStageFrameMs, start + 4000 + kStageFrameMs));
    }
    for (size_t reel = 0; reel < 3; ++reel)
        EXPECT_EQ(Offset(screen->GetReels()[reel]), screen->GetReelTargets()[reel]) << reel;
    EXPECT_FALSE(screen->IsInputSuspended());
    EXPECT_TRUE(screen->GetComponent("page1")->IsOwnEnabled());
}

TEST_F(ArtSlotStage, ALateAnswerEndsTheSpinInTheNextFrame)
{
    IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
    const int64_t start = Start(screen);
    ExpectSentCommand("/gambleart 201 0");
    // Jumps to five seconds after the start. The answer still sets the deadline to four seconds
    // after the start, which is already past, so the very next frame must end the spin and put the
    // reels on their targets.
    Advance(start + 5000 - GameNow());
    AnswerWith({ 1, 0, 0 });
    EXPECT_LT(screen->GetSpinDeadline(), GameNow());
    Frame();
    EXPECT_EQ(screen->GetSpinDeadline(), 0);
    for (size_t reel = 0; reel < 3; ++reel)
        EXPECT_EQ(Offset(screen->GetReels()[reel]), UnitStorageScreen::ReelOffsetOf(2)) << reel;
}

TEST_F(ArtSlotStage, WithoutAnAnswerTheSpinEndsAsADrawOnSymbolsDrawnOnce)
{
    IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
    const int64_t start = Start(screen);
    ExpectSentCommand("/gambleart 201 0");
    // The last frame of the spin, then the first past its deadline.
    Advance(start + 119970 - GameNow());
    Frame();
    ASSERT_NE(screen->GetSpinDeadline(), 0);
    // Seeds the generator, draws the three expected symbols, then seeds it again so that the
    // screen draws the same numbers in the next frame. This works only while the screen makes
    // exactly these three draws, in reel order and modulo 5, before any other use of rand in that
    // frame.
    std::srand(11);
    std::array<int32_t, 3> expected {};
    for (int32_t& offset : expected)
        offset = UnitStorageScreen::ReelOffsetOf(std::rand() % 5);
    std::srand(11);
    Frame();
    EXPECT_EQ(screen->GetSpinDeadline(), 0);
    EXPECT_EQ(screen->GetReelTargets(), expected);
    for (size_t reel = 0; reel < 3; ++reel)
        EXPECT_EQ(Offset(screen->GetReels()[reel]), expected[reel]) << reel;
    EXPECT_TRUE(IsSoundPlaying(kOutcomeSounds[1]));
}

// The outcome comes from comparing the rank before and after: higher wins, equal draws even if the
// words differ, lower loses. The chance rows run the other way round from the outcome numbers, so
// the row is 2 - outcome: a win, 2, flashes row 0.
TEST_F(ArtSlotStage, TheOutcomeFollowsTheModificationChangeOfTheAnswer)
{
    const struct {
        const char* what;
        std::array<uint8_t, 3> after;
        int32_t outcome;
        int32_t row;
    } cases[] = {
        { "rank 3 to 4 wins", { 1, 5, 1 }, 2, 0 },
        { "other words of rank 3 draw", { 5, 1, 0 }, 1, 1 },
        { "rank 3 to 1 loses", { 1, 0, 0 }, 0, 2 },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        ScreenManager::Instance()->Push(MakeCounted<NamedScreen>(ScreenNames[kLocationScreen]), 0, true);
        // The answer of the previous case changed the stored rifle, so it goes back to rank 3;
        // otherwise the next comparison would start from the wrong rank.
        client->storage->FindById(kArtRifle)->modifications.ids = kRankThree;
        for (const char* sound : kOutcomeSounds)
            StopSound(sound);
        IntrusivePtr<UnitStorageScreen> screen = Open(kArtRifle);
        Start(screen);
        ExpectChatCommand("/gambleart 201 0");
        // A fixed seed makes the symbols the same on each run. The checks below test relations
        // between the targets rather than particular symbols.
        std::srand(5);
        AnswerWith(c.after);
        EXPECT_EQ(screen->GetOutcome(), c.outcome) << c.what;
        const std::array<int32_t, 3> targets = screen->GetReelTargets();
        // Symbol 2 is reserved for a loss: a loss shows it on all three reels, and a win shows
        // three of any other symbol.
        const int32_t losing = UnitStorageScreen::ReelOffsetOf(2);
        if (c.outcome == 0) {
            EXPECT_EQ(targets, (std::array<int32_t, 3> { losing, losing, losing })) << c.what;
        }
        if (c.outcome == 1) {
            // A draw needs neighbouring reels to differ; the first and the third may show the same
            // symbol.
            EXPECT_TRUE(targets[0] != targets[1] && targets[1] != targets[2]) << c.what;
        }
        if (c.outcome == 2) {
            EXPECT_TRUE(targets[0] == targets[1] && targets[1] == targets[2] && targets[0] != losing) << c.what;
        }

        ASSERT_GT(RunToResult(screen, 4000), 0) << c.what;
        EXPECT_TRUE(IsSoundPlaying(kOutcomeSounds[static_cast<size_t>(c.outcome)])) << c.what;
        // The outcome's row flashes; the labels glow on a win (and red on a loss).
        const IntrusivePtr<SceneNode>& row = screen->GetComponent("chance" + std::to_string(c.row))->GetNode();
        // The flash has no name to look up, so it is recognised among the row's children by its
        // width and its x position.
        const std::vector<IntrusivePtr<SceneNode>> flashes = Children(*row);
        EXPECT_TRUE(std::any_of(flashes.begin(), flashes.end(), [](const IntrusivePtr<SceneNode>& node) {
            return node && node->GetGeometry().width == 332 && node->GetPosition().x == -81;
        })) << c.what;
        const IntrusivePtr<SceneNode>& rank = screen->GetComponent("artranklabel")->GetNode();
        const std::vector<IntrusivePtr<SceneNode>> glows = Children(*rank);
        const auto aura = std::find_if(glows.begin(), glows.end(), [](const IntrusivePtr<SceneNode>& node) {
            return node && node->GetTextureName() == "/-gui/art/sm_aura.png";
        });
        // The glow appears on a win and on a loss but not on a draw, and the colour check that
        // follows tells the two apart.
        EXPECT_EQ(aura != glows.end(), c.outcome != 1) << c.what;
        if (aura != glows.end()) {
            EXPECT_EQ((*aura)->GetGeometry().colors[0] == 0xFFFF0000, c.outcome == 0) << c.what;
        }
        // The label must show the rank after the answer, for example 4 in the winning case, and
        // not the rank the item was staked with.
        EXPECT_EQ(CaptionOf(screen, "artranklabel"), std::to_string(screen->GetArtItem()->modifications.GetLevel()))
            << c.what;
    }
}

}
