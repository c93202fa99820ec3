#include "battle/control/BattleController.h"
#include "battle/view/UnitWayPointManager.h"
#include "battle/world/GameScript.h"
#include "battle/world/GameUnitManager.h"
#include "gui/GUIGrid.h"
#include "client/NameTables.h"
#include "gui/LanguageResources.h"
#include "screens/team/UnitInventoryScreen.h"
#include "support/EngineEvents.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/OwnTeam.h"
#include "support/SoundCheck.h"
#include "support/ItemLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace unit_inventory_screen_test {

constexpr int64_t kOwnId = 700;
constexpr int64_t kRivalId = 701;
constexpr std::array<int64_t, 3> kUnitIds = { 7001, 7002, 7003 };
constexpr uint16_t kSniperProto = 52001;
constexpr uint16_t kShotgunProto = 54001;
constexpr uint16_t kPistolProto = 58001;

// The first unit's items: a rifle in its first weapon slot, a vest worn, a medkit.
constexpr int64_t kRifle = 101;
constexpr int64_t kVest = 102;
constexpr int64_t kMedkit = 103;

template<class T>
Bytes Le(T value)
{
    Wire wire;
    wire << value;
    return wire.Get();
}

IntrusivePtr<GameUnit> MakeFighter(int64_t owner, int64_t id)
{
    auto fighter = MakeCounted<GameUnit>();
    fighter->unit = MakeCounted<Unit>(owner, id);
    fighter->status.hp = 10;
    fighter->status.commonAp = 5;
    fighter->bonus.stats[0] = 40;
    fighter->bonus.skills.fill(100);
    return fighter;
}

// The inventory screen on a session with the scripted peer: a level 5 player with three units, the first one
// carrying a rifle, a vest and a medkit; the GUI on a window of the default size, the manual clock. A battle is
// set up through the controller's fields: the three own units standing with 5 action points, the own turn.
class UnitInventoryStage : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = kRifle, .vest = kVest, .medkit = kMedkit });
        client->ownPlayer->counters[0] = 12;
        UnitInventoryScreen::Shared = {};
    }

    void TearDown() override
    {
        LobbyScreenStage::TearDown();
        BattleController& battle = *BattleController::Instance();
        battle.SetRunning(false);
        battle.unitManager = nullptr;
        battle.wayPointWalker = nullptr;
        battle.turnPlayerId = 0;
        battle.selectedUnitId = 0;
        client->units = {};
        client->unitContainers = {};
    }

    void StartBattle()
    {
        BattleController& battle = *BattleController::Instance();
        GameUnitManager::UnitList fighters;
        for (int64_t id : kUnitIds)
            fighters.push_back(MakeFighter(kOwnId, id));
        fighters.push_back(MakeFighter(kRivalId, 7101));
        battle.unitManager = MakeCounted<GameUnitManager>(fighters);
        battle.turnPlayerId = kOwnId;
        battle.SetRunning(true);
    }

    static IntrusivePtr<GameUnit> Fighter(size_t slot)
    {
        return BattleController::Instance()->unitManager->FindUnit(kUnitIds[slot]);
    }

    IntrusivePtr<UnitInventoryScreen> Open(int32_t unit = 0)
    {
        auto screen = MakeCounted<UnitInventoryScreen>(unit);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    using LobbyScreenStage::Click;
    void Click(const IntrusivePtr<UnitInventoryScreen>& screen, const std::string& name)
    {
        Click(screen->GetComponent(name));
    }

    static std::string CaptionOf(const IntrusivePtr<UnitInventoryScreen>& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component ? component->GetCaption() : "?";
    }

    // Closes with the button; the screen commits when it goes.
    void CloseAndSettle(IntrusivePtr<UnitInventoryScreen>& screen)
    {
        Click(screen, "closebutton2");
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen));
        // The task list lets go of it with the next run.
        Frame();
        EXPECT_EQ(screen->GetRefCount(), 1);
        screen = nullptr;
    }
};

TEST_F(UnitInventoryStage, OpensOnTheUnitWithItsSlotsGridAndCounts)
{
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    EXPECT_EQ(screen->GetUnitIndex(), 0);
    EXPECT_TRUE(screen->IsEditable()) << "outside a battle";
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    EXPECT_TRUE(screen->GetSlotNode(0));
    EXPECT_TRUE(screen->GetSlotNode(1));
    EXPECT_FALSE(screen->GetSlotNode(2));
    EXPECT_FALSE(screen->GetComponent("armorsloticon")->IsOwnVisible());
    EXPECT_TRUE(screen->GetComponent("weaponslot2icon")->IsOwnVisible());
    EXPECT_EQ(GridItemOf(screen->GetGrid(), kVest)->node->GetGeometry().colors[0], UnitInventoryScreen::kEquippedColor);
    EXPECT_NE(GridItemOf(screen->GetGrid(), kMedkit)->node->GetGeometry().colors[0], UnitInventoryScreen::kEquippedColor);
    EXPECT_EQ(CaptionOf(screen, "countvalue"), "3/6");
    // Outside a battle the limit comes from the unit's stats at the player's level.
    ASSERT_GT(screen->GetWeightLimit(), 0);
    EXPECT_EQ(CaptionOf(screen, "weightvalue"), "15/" + std::to_string(screen->GetWeightLimit()));
    EXPECT_FALSE(screen->GetComponent("icon1")->IsOwnEnabled());
    EXPECT_TRUE(screen->GetComponent("icon2")->IsOwnEnabled());
    EXPECT_FALSE(screen->GetComponent("dropbutton")->IsOwnEnabled());
    EXPECT_EQ(screen->GetComponent("unitselector")->GetPosition(),
        screen->GetComponent("icon1")->GetPosition() - Vector3(0, 0, 2));
    // The working copy holds new items equal to the client's.
    EXPECT_NE(screen->GetWorkingContainer(), client->unitContainers[0]);
    EXPECT_NE(screen->GetWorkingContainer()->FindById(kRifle), client->unitContainers[0]->FindById(kRifle));
    EXPECT_TRUE(screen->GetWorkingContainer()->Equals(client->unitContainers[0]));
    EXPECT_EQ(screen->GetGroundContainer()->capacity, 1000);
    EXPECT_EQ(screen->GetGroundContainer()->ownerId, 0);
}

TEST_F(UnitInventoryStage, ViewOnlyCasesInABattleSayWhy)
{
    const struct {
        const char* what;
        int8_t actionPoints;
        bool walking;
        int64_t turn;
        int16_t hp;
        bool editable;
        const char* statusKey;
    } cases[] = {
        { "own turn, 2 points", 2, false, kOwnId, 10, true, nullptr },
        { "1 action point", 1, false, kOwnId, 10, false, "Screen.Inventory.ViewOnly2" },
        { "walking", 5, true, kOwnId, 10, false, nullptr },
        { "another player's turn", 5, false, kRivalId, 10, false, "Screen.Inventory.ViewOnly1" },
        { "own turn ended", 5, false, 0, 10, false, "Screen.Inventory.ViewOnly1" },
        { "dead unit", 5, false, kOwnId, 0, false, "Screen.Inventory.ViewOnly2" },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        StartBattle();
        BattleController& battle = *BattleController::Instance();
        battle.turnPlayerId = c.turn;
        Fighter(0)->status.commonAp = c.actionPoints;
        Fighter(0)->status.hp = c.hp;
        if (c.walking) {
            battle.wayPointWalker = MakeCounted<UnitWayPointManager>();
            battle.wayPointWalker->unit = Fighter(0);
        }
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        EXPECT_EQ(screen->IsEditable(), c.editable) << c.what;
        EXPECT_EQ(screen->IsWalkingUnit(), c.walking) << c.what;
        EXPECT_EQ(CaptionOf(screen, "status"), c.statusKey ? Text(c.statusKey) : "") << c.what;
        for (const char* name : { "armorslot", "weaponframe1", "sortbutton", "invframe" })
            EXPECT_EQ(screen->GetComponent(name)->IsOwnEnabled(), c.editable) << c.what << " " << name;
        EXPECT_EQ(screen->GetGrid()->IsComponentEnabled(), c.editable) << c.what;
        ASSERT_TRUE(screen->GetSlotNode(1)) << c.what;
        EXPECT_EQ(screen->GetSlotNode(1)->GetAlpha(), c.editable ? 255 : 170) << c.what;
        battle.wayPointWalker = nullptr;
    }
}

TEST_F(UnitInventoryStage, WeightLimitAndOverloadInABattle)
{
    const struct {
        const char* what;
        int32_t limit;
        const char* weight;
        bool overloaded;
    } cases[] = {
        { "no limit", 0, "15", false },
        { "below the weight", 10, "15/10", true },
        { "at the weight", 15, "15/15", false },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        StartBattle();
        Fighter(0)->bonus.stats[0] = c.limit;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        ASSERT_EQ(screen->GetWorkingContainer()->GetWeight(), 15);
        EXPECT_EQ(screen->GetWeightLimit(), c.limit) << c.what;
        EXPECT_EQ(CaptionOf(screen, "weightvalue"), c.weight) << c.what;
        EXPECT_EQ(screen->IsOverloadShown(), c.overloaded) << c.what;
        EXPECT_EQ(CaptionOf(screen, "status"), c.overloaded ? Text("Screen.Inventory.Overloaded") + "\n\n" : "")
            << c.what;
        IntrusivePtr<GUIComponent> label = screen->GetComponent("weightvalue");
        EXPECT_EQ(label->GetHint(), c.overloaded ? Text("hint.overweighthint") : "") << c.what;
        EXPECT_EQ(label->GetLastEvent() == "highlight", c.overloaded) << c.what;
    }
}

TEST_F(UnitInventoryStage, OverloadTextsComeBeforeTheViewOnlyText)
{
    StartBattle();
    Fighter(0)->bonus.stats[0] = 10;
    BattleController::Instance()->turnPlayerId = kRivalId;
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    EXPECT_EQ(CaptionOf(screen, "status"),
        Text("Screen.Inventory.Overloaded") + "\n\n" + Text("Screen.Inventory.ViewOnly1"));
    // The highlight plays only when the state changes.
    IntrusivePtr<GUIComponent> label = screen->GetComponent("weightvalue");
    label->PlayEvent("create");
    screen->Refresh();
    EXPECT_EQ(label->GetLastEvent(), "create");
    screen->GetWorkingContainer()->RemoveStuff(kRifle);
    screen->Refresh();
    EXPECT_EQ(label->GetLastEvent(), "unhighlight");
    EXPECT_EQ(label->GetHint(), "");
}

TEST_F(UnitInventoryStage, CountAtCapacityTurnsOrange)
{
    const struct {
        int16_t capacity;
        const char* caption;
        uint32_t color;
    } cases[] = {
        { 4, "3/4", UnitInventoryScreen::kCaptionColor },
        { 3, "3/3", UnitInventoryScreen::kFullCountColor },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        client->unitContainers[0]->capacity = c.capacity;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        EXPECT_EQ(CaptionOf(screen, "countvalue"), c.caption);
        EXPECT_EQ(screen->GetComponent("countvalue")->GetCaptionStyle().color, c.color) << c.caption;
    }
}

TEST_F(UnitInventoryStage, NextUnitSkipsTheDeadAndStaysAloneWithoutSound)
{
    StartBattle();
    Fighter(1)->status.hp = 0;
    KeepPlayingOnceStarted(UnitInventoryScreen::kSwitchSound);
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    EXPECT_FALSE(IsSoundPlaying(UnitInventoryScreen::kSwitchSound)) << "the first selection is silent";
    EXPECT_FALSE(screen->IsPresent(1));
    EXPECT_FALSE(screen->GetComponent("icon2")->IsOwnEnabled()) << "a dead unit's portrait";
    ASSERT_TRUE(screen->GetFaceNode(1));
    EXPECT_NE(screen->GetFaceNode(1)->GetTextureName().find("grave"), std::string::npos);
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetUnitIndex(), 2);
    EXPECT_TRUE(IsSoundPlaying(UnitInventoryScreen::kSwitchSound));
    StopSound(UnitInventoryScreen::kSwitchSound);

    // Alone: the button stays on the unit without the sound.
    Fighter(0)->status.hp = 0;
    ScreenManager::Instance()->RemoveAll();
    screen = Open(2);
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetUnitIndex(), 2);
    EXPECT_FALSE(IsSoundPlaying(UnitInventoryScreen::kSwitchSound));
}

TEST_F(UnitInventoryStage, PortraitSwitchesTheUnitWithOneSound)
{
    KeepPlayingOnceStarted(UnitInventoryScreen::kSwitchSound);
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    Click(screen, "icon2");
    EXPECT_EQ(screen->GetUnitIndex(), 1);
    EXPECT_TRUE(IsSoundPlaying(UnitInventoryScreen::kSwitchSound));
    StopSound(UnitInventoryScreen::kSwitchSound);
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ 301 }));
    EXPECT_TRUE(screen->GetComponent("icon1")->IsOwnEnabled());
    EXPECT_FALSE(screen->GetComponent("icon2")->IsOwnEnabled());
}

TEST_F(UnitInventoryStage, AUnitWithoutAContainerKeepsThePreviousSelection)
{
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    client->unitContainers[2] = nullptr;
    EXPECT_FALSE(screen->SelectUnit(2));
    EXPECT_TRUE(capture->ContainsAtLevel("Inventory: invalid unit or unitcontainer", LogLevelError.value));
    EXPECT_EQ(screen->GetUnitIndex(), 0);
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    EXPECT_FALSE(screen->SelectUnit(3));
    EXPECT_FALSE(screen->SelectUnit(-1));
}

TEST_F(UnitInventoryStage, AnItemThatCannotStayInItsSlotShowsInTheGridAndLosesItsId)
{
    // The vest in a weapon slot, the rifle in the armour slot.
    client->units[0]->equipSlots = { kRifle, kVest, 0 };
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { 0, 0, 0 }));
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    EXPECT_NE(GridItemOf(screen->GetGrid(), kRifle)->node->GetGeometry().colors[0], UnitInventoryScreen::kEquippedColor);
    CloseAndSettle(screen);
    EXPECT_EQ(client->units[0]->equipSlots, (Unit::EquipSlots { 0, 0, 0 }));
    ExpectNothingMoreSent();
}

TEST_F(UnitInventoryStage, TheKeyHeldAtOpeningMustBeReleasedFirst)
{
    ExpectHeldKeyMustBeReleasedFirst("I", [this] { return Open(); });
}

TEST_F(UnitInventoryStage, ClosingInABattleSendsTheChangeOnlyWhenThereIsOne)
{
    StartBattle();
    BattleController& battle = *BattleController::Instance();
    battle.selectedUnitId = kUnitIds[0];
    std::vector<std::string> calls;
    battle.SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>& arguments) {
        if (operation == "SetActionMode")
            calls.push_back(operation + std::to_string(arguments.at(0)));
    });
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    CloseAndSettle(screen);
    ExpectNothingMoreSent();
    EXPECT_TRUE(battle.AreActionsLocked()) << "the closing click is not to act on the map";
    EXPECT_EQ(calls, std::vector<std::string>({ "SetActionMode0" })) << "the battle's action mode is reset";
    battle.SetEventProbe(nullptr);

    screen = Open();
    screen->GetWorkingContainer()->MoveStuff(kMedkit, 0);
    CloseAndSettle(screen);
    const GameContainer& sent = *client->unitContainers[0];
    EXPECT_EQ(sent.GetAt(0)->id, kMedkit) << "the client's container took the change";
    ExpectReceived(518,
        Concat({ Le(kUnitIds[0]), Le(kVest), Le(kRifle), Le<int64_t>(0), ContainerBytes(sent),
            ContainerBytes(GameContainer(0, 1000)) }));
    ExpectNothingMoreSent();
}

TEST_F(UnitInventoryStage, ViewOnlyScreensAndScreensOutsideABattleSendNothing)
{
    // Outside a battle the change is kept but not sent.
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    screen->GetWorkingContainer()->MoveStuff(kMedkit, 0);
    CloseAndSettle(screen);
    EXPECT_EQ(client->unitContainers[0]->GetAt(0)->id, kMedkit);

    // A view-only screen commits nothing.
    StartBattle();
    BattleController::Instance()->turnPlayerId = kRivalId;
    screen = Open();
    screen->GetWorkingContainer()->MoveStuff(kRifle, 0);
    EXPECT_FALSE(screen->CommitChanges());
    CloseAndSettle(screen);
    EXPECT_EQ(client->unitContainers[0]->GetAt(0)->id, kMedkit);
    ExpectNothingMoreSent();
}

TEST_F(UnitInventoryStage, SwitchingUnitsInABattleCommitsTheShownOne)
{
    StartBattle();
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    screen->GetWorkingContainer()->RemoveStuff(kMedkit);
    Click(screen, "icon2");
    EXPECT_EQ(screen->GetUnitIndex(), 1);
    GameContainer expected(kUnitIds[0], 6);
    expected.AddStuff(MakeItem(kRifle, kRifleProto));
    expected.AddStuff(MakeItem(kVest, kVestProto));
    ExpectReceived(518,
        Concat({ Le(kUnitIds[0]), Le(kVest), Le(kRifle), Le<int64_t>(0), ContainerBytes(expected),
            ContainerBytes(GameContainer(0, 1000)) }));
    EXPECT_EQ(client->unitContainers[0]->GetCount(), 2);
}

TEST_F(UnitInventoryStage, TheWeaponTutorialSuggestsTheBestUsableWeapon)
{
    const struct {
        const char* what;
        int32_t counter;
        Unit::EquipSlots slots;
        int64_t suggested;
    } cases[] = {
        { "a new player with an empty first slot", 0, { 0, 0, 0 }, 404 },
        { "an experienced player", 12, { 0, 0, 0 }, 0 },
        { "a weapon in the first slot", 0, { 0, 404, 0 }, 0 },
        { "the best weapon in the second slot", 0, { 0, 0, 404 }, 403 },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        StartBattle();
        client->ownPlayer->counters[0] = c.counter;
        auto items = MakeCounted<GameContainer>(kUnitIds[0], 10);
        int64_t id = 401;
        for (uint16_t proto : { kSniperProto, kPistolProto, kShotgunProto, kRifleProto })
            items->AddStuff(MakeItem(id++, proto));
        client->unitContainers[0] = items;
        client->units[0]->equipSlots = c.slots;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        const IntrusivePtr<SceneNode>& callout = screen->GetTutorialCallout();
        EXPECT_EQ(callout != nullptr, c.suggested != 0) << c.what;
        if (callout && c.suggested != 0)
            EXPECT_EQ(callout->GetParent(), GridItemOf(screen->GetGrid(), c.suggested)->node.Get()) << c.what;
    }
}

TEST_F(UnitInventoryStage, TheTutorialOffersItsActionPointHintForTheShownUnit)
{
    StartBattle();
    BattleController& battle = *BattleController::Instance();
    battle.script = MakeCounted<GameScript>();
    battle.script->name = "tutorial1";
    battle.tutorialStep = 1;
    IntrusivePtr<UnitInventoryScreen> screen = MakeCounted<UnitInventoryScreen>(0);
    EXPECT_EQ(battle.tutorialStep, 2);
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, ScreenNames[kHintScreen]);
    battle.script = nullptr;
}

} // namespace unit_inventory_screen_test
