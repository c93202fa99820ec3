/*
 * Drives the unit inventory screen with simulated mouse input and checks the screen, the client's
 * team and the messages that reach the scripted peer. One fixture gives the client three units and
 * can start a battle by filling in the BattleController singleton; a derived one adds more items
 * and makes a new team for each table row. Team and battle have to be set before the screen opens,
 * because it works on a copy of the unit's container. Changes are committed when the screen closes
 * or, in a battle, when another unit is shown, so the tests look at client and message after that.
 */
#include "battle/control/BattleController.h"
#include "battle/view/UnitWayPointManager.h"
#include "client/NameTables.h"
#include "gui/GUIGrid.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "handlers/MessagePopup.h"
#include "model/world/GameScript.h"
#include "model/world/GameUnitManager.h"
#include "rules/StuffKinds.h"
#include "screens/team/UnitInventoryScreen.h"
#include "support/EngineEvents.h"
#include "support/ItemLists.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/OwnTeam.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace unit_inventory_screen_test {

constexpr int64_t kOwnId = 700;
constexpr int64_t kRivalId = 701;
// The position in this array is the unit index used by the screen and by Fighter. The portrait
// names count from 1, so icon2 belongs to index 1, which is unit 7002.
constexpr std::array<int64_t, 3> kUnitIds = { 7001, 7002, 7003 };
constexpr uint16_t kSniperProto = 52001;
constexpr uint16_t kShotgunProto = 54001;
constexpr uint16_t kPistolProto = 58001;

// The first unit's items: a rifle in its first weapon slot, a vest worn, a medkit.
constexpr int64_t kRifle = 101;
constexpr int64_t kVest = 102;
constexpr int64_t kMedkit = 103;

// Writes one value through Wire and returns its bytes, to build the expected messages piece by
// piece. The number of bytes follows T, which is why an empty slot is written as Le<int64_t>(0): a
// plain 0 would be an int and move everything after it.
template<class T>
Bytes Le(T value)
{
    Wire wire;
    wire << value;
    return wire.Get();
}

// Makes a fighter that is alive and able to act. In a battle stats[0] is the weight limit that the
// screen shows; 40 leaves plenty of room above the 15 that the first unit's three items weigh, so
// a test that wants an overload has to lower it.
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
        // A fatal failure inside a called function does not stop its caller, so this macro leaves
        // SetUp before the lines below use a client that was never made.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        Advance(100000);
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = kRifle, .vest = kVest, .medkit = kMedkit });
        // With 12 here the player counts as experienced and gets no weapon suggestion; the test of
        // the suggestion sets 0 to see it.
        client->ownPlayer->counters[0] = 12;
        // Static state of the screen class lives on from one screen to the next, so each test
        // begins with it reset.
        UnitInventoryScreen::Shared = {};
    }

    void TearDown() override
    {
        // The battle fields are still set while the base class tears down and are cleared after
        // it. The lines below go on using client, so the base class must leave it valid.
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

    // Makes new fighters on each call, so hit points, action points and limits changed by an
    // earlier table row are gone. It touches the controller alone: containers and equipped slots
    // stay as the client has them and need their own reset.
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

    // Needs StartBattle first, as it goes through the controller's unit manager. The result points
    // to the fighter itself, so a test can write through it to change what the screen will read.
    static IntrusivePtr<GameUnit> Fighter(size_t slot)
    {
        return BattleController::Instance()->unitManager->FindUnit(kUnitIds[slot]);
    }

    // The load check is an EXPECT because gtest's fatal assertions can't be used in a function
    // that returns a value.
    IntrusivePtr<UnitInventoryScreen> Open(int32_t unit = 0)
    {
        auto screen = MakeCounted<UnitInventoryScreen>(unit);
        EXPECT_TRUE(screen->IsLoaded());
        Show(screen);
        return screen;
    }

    using LobbyScreenStage::Click;
    // This overload would hide the ones of the base class, and the one-argument call in its body
    // would not compile, without the using declaration above.
    void Click(const IntrusivePtr<UnitInventoryScreen>& screen, const std::string& name)
    {
        Click(screen->GetComponent(name));
    }

    // A missing component gives "?" instead of an empty string, so a test that expects an empty
    // caption still fails when the name is wrong.
    static std::string CaptionOf(const IntrusivePtr<UnitInventoryScreen>& screen, const char* name)
    {
        IntrusivePtr<GUIComponent> component = screen->GetComponent(name);
        return component ? component->GetCaption() : "?";
    }

    static WindowPoint PointOf(const IntrusivePtr<GUIComponent>& component)
    {
        return WindowPointOf(*component, kStageWidth, kStageHeight);
    }

    // The name must exist on the screen, since the overload above dereferences the component.
    static WindowPoint PointOf(const IntrusivePtr<UnitInventoryScreen>& screen, const char* name)
    {
        return PointOf(screen->GetComponent(name));
    }

    // The grid cell that shows the item.
    static WindowPoint CellOf(const IntrusivePtr<UnitInventoryScreen>& screen, int64_t id)
    {
        // The item's position in the list of shown ids is also its cell index. For an id that
        // isn't shown, find ends at ids.size(), the EXPECT reports it, and the min further down
        // takes the last cell instead of reading past the end: with five items index 5 becomes 4.
        // The grid must hold at least one item.
        const std::vector<int64_t> ids = GridIds(screen->GetGrid());
        const auto cell = static_cast<size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
        EXPECT_LT(cell, ids.size()) << "item " << id << " is not in the grid";
        return PointOf(screen->GetGrid()->GetCells()[std::min(cell, ids.size() - 1)]);
    }

    // Press and release on the item's cell: the item goes onto the cursor.
    void PickUp(const IntrusivePtr<UnitInventoryScreen>& screen, int64_t id)
    {
        // The point is worked out before the press, because the held item leaves the grid and then
        // has no cell to look up. The fatal asserts below end this helper, not the test that
        // called it.
        const WindowPoint at = CellOf(screen, id);
        Drag(at, at);
        ASSERT_TRUE(screen->GetHeldItem());
        ASSERT_EQ(screen->GetHeldItem()->id, id);
    }

    // Adds to the client's container, so it has to run before Open; a screen that is already open
    // keeps its own copy.
    void AddItem(size_t unit, int64_t id, uint16_t proto)
    {
        client->unitContainers[unit]->AddStuff(MakeItem(id, proto));
    }

    // Closes with the button; the screen commits when it goes.
    void CloseAndSettle(IntrusivePtr<UnitInventoryScreen>& screen)
    {
        Click(screen, "closebutton2");
        // The screen may stay on the stack for some frames after the click. The bound of 30 turns
        // a screen that never closes into a failed check instead of an endless loop.
        for (int frame = 0; frame < 30 && OnStack(screen); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(screen));
        // The task list lets go of it with the next run.
        Frame();
        // A count of 1 means that the caller's pointer is the last one, so clearing it below
        // destroys the screen. The caller's variable is null afterwards, and results have to be
        // read from the client.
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
    // Slot 0 is for armour, slots 1 and 2 are for weapons. A filled slot has an item node and
    // hides its placeholder icon, while an empty one shows the icon and has no node.
    EXPECT_TRUE(screen->GetSlotNode(0));
    EXPECT_TRUE(screen->GetSlotNode(1));
    EXPECT_FALSE(screen->GetSlotNode(2));
    EXPECT_FALSE(screen->GetComponent("armorsloticon")->IsOwnVisible());
    EXPECT_TRUE(screen->GetComponent("weaponslot2icon")->IsOwnVisible());
    // Equipped items stay listed in the grid and are told apart only by their colour, so the vest
    // is tinted and the medkit is not.
    EXPECT_EQ(GridItemOf(screen->GetGrid(), kVest)->node->GetGeometry().colors[0], UnitInventoryScreen::kEquippedColor);
    EXPECT_NE(GridItemOf(screen->GetGrid(), kMedkit)->node->GetGeometry().colors[0], UnitInventoryScreen::kEquippedColor);
    EXPECT_EQ(CaptionOf(screen, "countvalue"), "3/6");
    // Outside a battle the limit comes from the unit's stats at the player's level.
    ASSERT_GT(screen->GetWeightLimit(), 0);
    // The three items weigh 15 together. The limit is read back from the screen because it is
    // computed from stats and level; it must be above 0, since a limit of 0 leaves out the slash
    // and the number after it.
    EXPECT_EQ(CaptionOf(screen, "weightvalue"), "15/" + std::to_string(screen->GetWeightLimit()));
    // The portrait of the shown unit is disabled, so only a change to another unit can be clicked.
    EXPECT_FALSE(screen->GetComponent("icon1")->IsOwnEnabled());
    EXPECT_TRUE(screen->GetComponent("icon2")->IsOwnEnabled());
    EXPECT_FALSE(screen->GetComponent("dropbutton")->IsOwnEnabled());
    EXPECT_EQ(screen->GetComponent("unitselector")->GetPosition(),
        screen->GetComponent("icon1")->GetPosition() - Vector3(0, 0, 2));
    // The working copy holds new items equal to the client's.
    EXPECT_NE(screen->GetWorkingContainer(), client->unitContainers[0]);
    // Even the items are separate objects, so editing the working container leaves the client's
    // one as it was until the screen commits.
    EXPECT_NE(screen->GetWorkingContainer()->FindById(kRifle), client->unitContainers[0]->FindById(kRifle));
    EXPECT_TRUE(screen->GetWorkingContainer()->Equals(client->unitContainers[0]));
    // Dropped items gather in this container. Owner 0 and capacity 1000 are part of the commit
    // message, where the tests expect the same values.
    EXPECT_EQ(screen->GetGroundContainer()->capacity, 1000);
    EXPECT_EQ(screen->GetGroundContainer()->ownerId, 0);
}

TEST_F(UnitInventoryStage, ViewOnlyCasesInABattleSayWhy)
{
    // The first two rows mark the boundary for action points: 2 allow editing, 1 does not. A null
    // statusKey stands for an empty status line, which holds for the editable row but also for the
    // walking row, where the screen is view-only without giving a text.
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
        // The screen of the previous row is still on the stack and has to go before the fighters
        // are replaced.
        ScreenManager::Instance()->RemoveAll();
        StartBattle();
        BattleController& battle = *BattleController::Instance();
        battle.turnPlayerId = c.turn;
        Fighter(0)->status.commonAp = c.actionPoints;
        Fighter(0)->status.hp = c.hp;
        // The walker has to carry the shown unit, because the screen reports whether that unit is
        // walking.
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
        // In a view-only screen the slot's item is drawn fainter, with alpha 170 instead of 255.
        EXPECT_EQ(screen->GetSlotNode(1)->GetAlpha(), c.editable ? 255 : 170) << c.what;
        // StartBattle does not reset the walker, so without this line the rows after the walking
        // one would also count as walking.
        battle.wayPointWalker = nullptr;
    }
}

TEST_F(UnitInventoryStage, WeightLimitAndOverloadInABattle)
{
    // In a battle the limit is the fighter's stats[0] as it stands. 0 means no limit, so the
    // caption is just "15". Overload needs a weight above the limit: 15 with a limit of 10 is
    // overloaded, 15 with a limit of 15 is not.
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
        // The captions in the table are written for a weight of 15, so the test stops here if the
        // item data gives another.
        ASSERT_EQ(screen->GetWorkingContainer()->GetWeight(), 15);
        EXPECT_EQ(screen->GetWeightLimit(), c.limit) << c.what;
        EXPECT_EQ(CaptionOf(screen, "weightvalue"), c.weight) << c.what;
        EXPECT_EQ(screen->IsOverloadShown(), c.overloaded) << c.what;
        // The overload text ends in a blank line that sets it apart from a view-only text; it
        // stays even when no such text follows, as here.
        EXPECT_EQ(CaptionOf(screen, "status"), c.overloaded ? Text("Screen.Inventory.Overloaded") + "\n\n" : "")
            << c.what;
        IntrusivePtr<GUIComponent> label = screen->GetComponent("weightvalue");
        EXPECT_EQ(label->GetHint(), c.overloaded ? Text("hint.overweighthint") : "") << c.what;
        // Comparing two booleans covers both directions: the highlight must have played when
        // overloaded and must not have played otherwise.
        EXPECT_EQ(label->GetLastEvent() == "highlight", c.overloaded) << c.what;
    }
}

TEST_F(UnitInventoryStage, OverloadTextsComeBeforeTheViewOnlyText)
{
    StartBattle();
    // A limit of 10 against a weight of 15 gives the overload, and the rival's turn below makes
    // the screen view-only, so both texts apply at once.
    Fighter(0)->bonus.stats[0] = 10;
    BattleController::Instance()->turnPlayerId = kRivalId;
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    EXPECT_EQ(CaptionOf(screen, "status"),
        Text("Screen.Inventory.Overloaded") + "\n\n" + Text("Screen.Inventory.ViewOnly1"));
    // The highlight plays only when the state changes.
    IntrusivePtr<GUIComponent> label = screen->GetComponent("weightvalue");
    // Overwrites the "highlight" that opening left as the last event. If Refresh played the
    // highlight again without a change of state, the check below would see it.
    label->PlayEvent("create");
    screen->Refresh();
    EXPECT_EQ(label->GetLastEvent(), "create");
    // Edits the working copy directly, which works although the screen is view-only. The rifle
    // must weigh at least 5, so that the rest of the 15 no longer exceeds the limit of 10.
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
        // Set on the client's container before Open, since the screen takes the capacity over into
        // its copy. The unit has three items in both rows, so only the capacity decides between
        // the plain and the full colour.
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
    // Keeps the sound playing once it has started, so that a short sound can't end before the
    // checks ask for it. Each such sound has to be stopped by hand before the next check.
    KeepPlayingOnceStarted(UnitInventoryScreen::kSwitchSound);
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    EXPECT_FALSE(IsSoundPlaying(UnitInventoryScreen::kSwitchSound)) << "the first selection is silent";
    EXPECT_FALSE(screen->IsPresent(1));
    EXPECT_FALSE(screen->GetComponent("icon2")->IsOwnEnabled()) << "a dead unit's portrait";
    ASSERT_TRUE(screen->GetFaceNode(1));
    EXPECT_NE(screen->GetFaceNode(1)->GetTextureName().find("grave"), std::string::npos);
    // The next index after 0 is 1, but that unit has 0 hit points, so the selection goes on to 2.
    Click(screen, "nextunitbutton");
    EXPECT_EQ(screen->GetUnitIndex(), 2);
    EXPECT_TRUE(IsSoundPlaying(UnitInventoryScreen::kSwitchSound));
    // Without this stop the sound of the first switch would still be playing at the last check,
    // which expects silence.
    StopSound(UnitInventoryScreen::kSwitchSound);

    // Alone: the button stays on the unit without the sound.
    Fighter(0)->status.hp = 0;
    ScreenManager::Instance()->RemoveAll();
    // Units 0 and 1 are both dead now, so the screen opens on index 2 and the search for a next
    // unit comes back to it.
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
    // 301 is the only item of the second unit, so the grid shows that the contents changed along
    // with the index.
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ 301 }));
    EXPECT_TRUE(screen->GetComponent("icon1")->IsOwnEnabled());
    EXPECT_FALSE(screen->GetComponent("icon2")->IsOwnEnabled());
}

TEST_F(UnitInventoryStage, AUnitWithoutAContainerKeepsThePreviousSelection)
{
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    // Removed only after opening, so that there is a valid selection to fall back on. SelectUnit
    // must check the container before it changes anything, or the grid and index below would
    // already be those of unit 2.
    client->unitContainers[2] = nullptr;
    EXPECT_FALSE(screen->SelectUnit(2));
    EXPECT_TRUE(capture->ContainsAtLevel("Inventory: invalid unit or unitcontainer", LogLevelError.value));
    EXPECT_EQ(screen->GetUnitIndex(), 0);
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    // 3 and -1 lie just outside the valid indices 0 to 2.
    EXPECT_FALSE(screen->SelectUnit(3));
    EXPECT_FALSE(screen->SelectUnit(-1));
}

TEST_F(UnitInventoryStage, AnItemThatCannotStayInItsSlotShowsInTheGridAndLosesItsId)
{
    // The vest in a weapon slot, the rifle in the armour slot.
    client->units[0]->equipSlots = { kRifle, kVest, 0 };
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    // Opening already clears the ids, because slot 0 takes no rifle and slot 1 takes no vest. The
    // items themselves stay in the container and show in the grid without the equipped colour.
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { 0, 0, 0 }));
    EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ kRifle, kVest, kMedkit }));
    EXPECT_NE(GridItemOf(screen->GetGrid(), kRifle)->node->GetGeometry().colors[0], UnitInventoryScreen::kEquippedColor);
    CloseAndSettle(screen);
    // The cleared slots reach the client's unit on closing, though the player moved nothing. No
    // battle is running, so no message goes out.
    EXPECT_EQ(client->units[0]->equipSlots, (Unit::EquipSlots { 0, 0, 0 }));
    ExpectNothingMoreSent();
}

TEST_F(UnitInventoryStage, TheKeyHeldAtOpeningMustBeReleasedFirst)
{
    // The screen is passed as a function, so that the helper can decide when it opens and have the
    // key down by then.
    ExpectHeldKeyMustBeReleasedFirst("I", [this] { return Open(); });
}

TEST_F(UnitInventoryStage, ClosingInABattleSendsTheChangeOnlyWhenThereIsOne)
{
    StartBattle();
    BattleController& battle = *BattleController::Instance();
    battle.selectedUnitId = kUnitIds[0];
    std::vector<std::string> calls;
    // The probe records only SetActionMode with its first argument, so other controller events
    // don't disturb the comparison. It holds a reference to the local vector and must be removed
    // before that goes out of scope.
    battle.SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>& arguments) {
        if (operation == "SetActionMode")
            calls.push_back(operation + std::to_string(arguments.at(0)));
    });
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    CloseAndSettle(screen);
    // Nothing was changed on the screen, so closing it in a battle must not produce a message.
    ExpectNothingMoreSent();
    EXPECT_TRUE(battle.AreActionsLocked()) << "the closing click is not to act on the map";
    EXPECT_EQ(calls, std::vector<std::string>({ "SetActionMode0" })) << "the battle's action mode is reset";
    battle.SetEventProbe(nullptr);

    screen = Open();
    // The items stay the same and only their order changes, which already counts as a change that
    // must be sent.
    screen->GetWorkingContainer()->MoveStuff(kMedkit, 0);
    CloseAndSettle(screen);
    const GameContainer& sent = *client->unitContainers[0];
    EXPECT_EQ(sent.GetAt(0)->id, kMedkit) << "the client's container took the change";
    // The message holds the unit id, the three slots in the order armour, first weapon, second
    // weapon, then the unit's container and the ground container. The last is empty here because
    // nothing was dropped.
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
    // Had the view-only screen committed this, the rifle would be first in the client's container.
    // The medkit, put there by the first half of the test, must still be first after the explicit
    // commit and after closing.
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
    // Takes the medkit out of the working copy without putting it on the ground, which is why the
    // ground container in the message is empty.
    screen->GetWorkingContainer()->RemoveStuff(kMedkit);
    Click(screen, "icon2");
    EXPECT_EQ(screen->GetUnitIndex(), 1);
    // The comparison is by bytes, so owner, capacity and the order of the items have to match the
    // unit's container: rifle first, then vest.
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
    // A suggested id of 0 means that no callout may appear. It takes a counter of 0 and an empty
    // first weapon slot; a weapon in the second slot does not prevent the suggestion but is itself
    // passed over, so 403 is expected in place of 404.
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
        // The loop hands out ids in the order of its list: 401 for kSniperProto, 402 for
        // kPistolProto, 403 for kShotgunProto and 404 for kRifleProto. Changing that order changes
        // which ids the table must expect.
        int64_t id = 401;
        for (uint16_t proto : { kSniperProto, kPistolProto, kShotgunProto, kRifleProto })
            items->AddStuff(MakeItem(id++, proto));
        client->unitContainers[0] = items;
        client->units[0]->equipSlots = c.slots;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        const IntrusivePtr<SceneNode>& callout = screen->GetTutorialCallout();
        EXPECT_EQ(callout != nullptr, c.suggested != 0) << c.what;
        if (callout && c.suggested != 0) {
            // The callout hangs below the node of the suggested item, so its parent tells which
            // item it points to.
            EXPECT_EQ(callout->GetParent(), GridItemOf(screen->GetGrid(), c.suggested)->node.Get()) << c.what;
        }
    }
}

TEST_F(UnitInventoryStage, TheTutorialOffersItsActionPointHintForTheShownUnit)
{
    StartBattle();
    BattleController& battle = *BattleController::Instance();
    battle.script = MakeCounted<GameScript>();
    battle.script->name = "tutorial1";
    battle.tutorialStep = 1;
    // Built directly and not through Open, because the constructor alone moves the tutorial from
    // step 1 to 2 and puts up the hint. Showing the inventory as well could cover the hint that
    // the next check looks for on top.
    IntrusivePtr<UnitInventoryScreen> screen = MakeCounted<UnitInventoryScreen>(0);
    EXPECT_EQ(battle.tutorialStep, 2);
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->name, ScreenNames[kHintScreen]);
    // TearDown does not clear the script, so it is taken out here to keep later tests out of the
    // tutorial.
    battle.script = nullptr;
}

constexpr int64_t kSecondRifle = 104;
constexpr int64_t kSilencer = 105;
constexpr uint16_t kSilencerProto = 50010;

// The stage's team again, the first unit also carrying a second rifle and a silencer for its rifle; for the cases of
// a table, each on a fresh team.
class UnitInventoryMoves : public UnitInventoryStage {
protected:
    // Has to run before Open, which copies the container. The two extra items bring the first unit
    // to five, in the order rifle, vest, medkit, second rifle, silencer; the expected lists of the
    // tests rely on that order.
    void ResetTeam(const Unit::EquipSlots& slots = { kVest, kRifle, 0 })
    {
        GiveOwnTeam(*client, kOwnId, kUnitIds, { .rifle = kRifle, .vest = kVest, .medkit = kMedkit });
        AddItem(0, kSecondRifle, kSecondRifleProto);
        AddItem(0, kSilencer, kSilencerProto);
        client->units[0]->equipSlots = slots;
    }

    // Closes every screen; the inventory commits into the client's team before the next case makes a new one.
    void CloseAll(IntrusivePtr<UnitInventoryScreen>& screen)
    {
        ScreenManager::Instance()->RemoveAll();
        // One run of the task manager makes it let go of the closed screen, so that clearing the
        // pointer below destroys it.
        Application::Instance()->GetTaskManager()->Update();
        screen = nullptr;
        // Ended only after the screen is gone, so that its last commit still happens under the
        // conditions of the battle. Rows that don't call StartBattle rely on this to run outside
        // one.
        BattleController::Instance()->SetRunning(false);
        StopSounds();
    }

    static void StopSounds()
    {
        for (const char* sound : kMoveSounds)
            StopSound(sound);
    }

    static void KeepSounds()
    {
        for (const char* sound : kMoveSounds)
            KeepPlayingOnceStarted(sound);
    }

    // The move sound playing now, or none.
    static const char* PlayingSound()
    {
        // Reports the first match in the order of the table, so if two of the sounds play at once
        // the later one goes unnoticed.
        for (const char* sound : kMoveSounds) {
            if (IsSoundPlaying(sound))
                return sound;
        }
        return nullptr;
    }

    // 0 stands for an empty cursor, just as it stands for an empty slot in the equipped ids.
    static int64_t HeldId(const IntrusivePtr<UnitInventoryScreen>& screen)
    {
        return screen->GetHeldItem() ? screen->GetHeldItem()->id : 0;
    }

    // The item made here is gone when the function returns; the reference is to the prototype
    // shared by items of this kind. A change made through it therefore shows in silencers created
    // later.
    static const StuffUpgradeProto& SilencerPart()
    {
        return static_cast<const StuffUpgradeProto&>(*MakeItem(kSilencer, kSilencerProto)->GetPrototype());
    }

    // The pick-up sound kGetSound is left out on purpose of the checks: PlayingSound then tells
    // what the move itself played. A test that keeps kGetSound playing has to stop it on its own.
    static constexpr std::array<const char*, 5> kMoveSounds = { TeamScreen::kUseWeaponSound,
        TeamScreen::kUseArmorSound, TeamScreen::kPutSound, TeamScreen::kDropSound, TeamScreen::kUpgradeSound };
};

TEST_F(UnitInventoryMoves, APressPicksUpAndAReleaseOnAnotherCellPutsDown)
{
    enum class Gesture { SameCell, TwoCells, ClickThenClick };
    const struct {
        const char* what;
        Gesture gesture;
        int64_t held;
        // The order in the working container, which still includes an item on the cursor. In the
        // first row the medkit is held and yet keeps its third place here.
        std::vector<int64_t> order;
    } cases[] = {
        { "press and release on one cell picks up", Gesture::SameCell, kMedkit,
            { kRifle, kVest, kMedkit, kSecondRifle, kSilencer } },
        { "press on one cell and release on another moves", Gesture::TwoCells, 0,
            { kMedkit, kRifle, kVest, kSecondRifle, kSilencer } },
        { "a click picks up and a click on another cell puts down", Gesture::ClickThenClick, 0,
            { kMedkit, kRifle, kVest, kSecondRifle, kSilencer } },
    };
    for (const auto& c : cases) {
        ResetTeam();
        KeepPlayingOnceStarted(TeamScreen::kGetSound);
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        // Both points are taken before the gesture, since lifting the medkit changes what the grid
        // shows.
        const WindowPoint medkit = CellOf(screen, kMedkit);
        const WindowPoint first = CellOf(screen, kRifle);
        switch (c.gesture) {
        case Gesture::SameCell: Drag(medkit, medkit); break;
        case Gesture::TwoCells: Drag(medkit, first); break;
        case Gesture::ClickThenClick:
            Drag(medkit, medkit);
            Drag(first, first);
            break;
        }
        EXPECT_TRUE(IsSoundPlaying(TeamScreen::kGetSound)) << c.what;
        EXPECT_EQ(HeldId(screen), c.held) << c.what;
        EXPECT_EQ(ContainerIds(screen->GetWorkingContainer()), c.order) << c.what;
        std::vector<int64_t> shown = c.order;
        // Turns the container's order into the grid's. Holding 103, the list 101, 102, 103, 104,
        // 105 becomes 101, 102, 104, 105; with held at 0 nothing matches and the list stays whole.
        std::erase(shown, c.held);
        EXPECT_EQ(GridIds(screen->GetGrid()), shown) << c.what << ": the held item leaves the grid";
        EXPECT_EQ(screen->GetComponent("dropbutton")->IsOwnEnabled(), c.held != 0) << c.what;
        StopSound(TeamScreen::kGetSound);
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, PuttingTheHeldItemOnASlot)
{
    const struct {
        const char* what;
        int64_t item;
        // The slot the item is taken from; none for the grid.
        const char* from;
        const char* onto;
        Unit::EquipSlots equipped;
        // An equipped item on the cursor keeps its id in the equipped ids until it is put
        // somewhere else. That is why the refused row expects the vest both as held and in slot 0,
        // while the swap row holds the rifle that has lost its slot.
        int64_t held;
        const char* sound;
    } cases[] = {
        { "a weapon onto the slot of another weapon swaps them", kSecondRifle, nullptr, "weaponslot1",
            { kVest, kSecondRifle, 0 }, kRifle, TeamScreen::kUseWeaponSound },
        { "slot 1's weapon from the grid onto slot 2 empties slot 1", kRifle, nullptr, "weaponslot2",
            { kVest, 0, kRifle }, 0, TeamScreen::kUseWeaponSound },
        { "slot 1's weapon from its slot onto slot 2", kRifle, "weaponslot1", "weaponslot2", { kVest, 0, kRifle }, 0,
            TeamScreen::kUseWeaponSound },
        { "an equipped item from the grid back on its slot", kRifle, nullptr, "weaponslot1", { kVest, kRifle, 0 }, 0,
            TeamScreen::kPutSound },
        { "armour taken from its slot and put back", kVest, "armorslot", "armorslot", { kVest, kRifle, 0 }, 0,
            TeamScreen::kUseArmorSound },
        { "armour onto a weapon slot is refused silently", kVest, nullptr, "weaponslot2", { kVest, kRifle, 0 }, kVest,
            nullptr },
    };
    for (const auto& c : cases) {
        ResetTeam();
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        if (c.from) {
            Click(screen, c.from);
            ASSERT_EQ(HeldId(screen), c.item) << c.what;
        } else {
            PickUp(screen, c.item);
        }
        // Called after the pick-up, so that only sounds started by the click on the target are
        // kept for the check.
        KeepSounds();
        Click(screen, c.onto);
        EXPECT_EQ(screen->GetEquippedIds(), c.equipped) << c.what;
        EXPECT_EQ(HeldId(screen), c.held) << c.what;
        const char* playing = PlayingSound();
        EXPECT_STREQ(playing ? playing : "none", c.sound ? c.sound : "none") << c.what;
        for (int32_t slot = 0; slot < 3; ++slot) {
            // The held item's slot shows empty.
            const int64_t worn = c.equipped[static_cast<size_t>(slot)];
            // In the refused row slot 0 still has the vest's id, 102, but 102 is also held, so no
            // node is expected there; slot 1 has the rifle, which is not held, and needs a node.
            EXPECT_EQ(screen->GetSlotNode(slot) != nullptr, worn != 0 && worn != c.held) << c.what << ", slot " << slot;
        }
        // The second rifle is never on the cursor at this point in any row, so it can be found in
        // the grid each time. Only the swap row equips it and expects the tint.
        const uint32_t tint = GridItemOf(screen->GetGrid(), kSecondRifle)->node->GetGeometry().colors[0];
        EXPECT_EQ(tint == UnitInventoryScreen::kEquippedColor, c.equipped[1] == kSecondRifle) << c.what;
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, ARightClickEquipsOrEmpties)
{
    const struct {
        const char* what;
        Unit::EquipSlots before;
        int64_t cellItem;
        const char* slot;
        Unit::EquipSlots after;
        const char* sound;
    } cases[] = {
        { "an armour with the armour slot empty", { 0, kRifle, 0 }, kVest, nullptr, { kVest, kRifle, 0 },
            TeamScreen::kUseArmorSound },
        { "a weapon goes to the first free weapon slot", { kVest, kRifle, 0 }, kSecondRifle, nullptr,
            { kVest, kRifle, kSecondRifle }, TeamScreen::kUseWeaponSound },
        { "an item already in a slot", { kVest, kRifle, 0 }, kRifle, nullptr, { kVest, kRifle, 0 }, nullptr },
        { "an item no slot takes", { kVest, kRifle, 0 }, kMedkit, nullptr, { kVest, kRifle, 0 }, nullptr },
        { "a filled slot empties", { kVest, kRifle, 0 }, 0, "weaponslot1", { kVest, 0, 0 }, TeamScreen::kPutSound },
        { "an empty slot", { kVest, kRifle, 0 }, 0, "weaponslot2", { kVest, kRifle, 0 }, nullptr },
    };
    for (const auto& c : cases) {
        ResetTeam(c.before);
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        KeepSounds();
        // A row with a slot name clicks that slot and leaves cellItem at 0; the others click the
        // grid cell of cellItem. In both cases the item goes straight to its place and never onto
        // the cursor.
        RightClick(c.slot ? PointOf(screen, c.slot) : CellOf(screen, c.cellItem));
        EXPECT_EQ(screen->GetEquippedIds(), c.after) << c.what;
        EXPECT_FALSE(screen->GetHeldItem()) << c.what;
        const char* playing = PlayingSound();
        EXPECT_STREQ(playing ? playing : "none", c.sound ? c.sound : "none") << c.what;
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, ReleasingTheRightButtonPutsTheHeldItemBack)
{
    const struct {
        const char* what;
        const char* from;
        int64_t item;
    } cases[] = {
        { "an item from its slot goes back into it", "weaponslot1", kRifle },
        { "an item from the grid stays where it was", nullptr, kMedkit },
    };
    for (const auto& c : cases) {
        ResetTeam();
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        if (c.from)
            Click(screen, c.from);
        else
            PickUp(screen, c.item);
        ASSERT_EQ(HeldId(screen), c.item) << c.what;
        // The status text is neither a slot nor a grid cell, so the right click can only let go of
        // the held item and does not equip or empty anything.
        RightClick(PointOf(screen, "status"));
        EXPECT_FALSE(screen->GetHeldItem()) << c.what;
        EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, kRifle, 0 })) << c.what;
        EXPECT_TRUE(screen->GetSlotNode(1)) << c.what;
        EXPECT_EQ(GridIds(screen->GetGrid()), std::vector<int64_t>({ kRifle, kVest, kMedkit, kSecondRifle, kSilencer }))
            << c.what;
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, TheDropButtonDropsAtOnceInABattleAndAsksOutside)
{
    // The battle comes first; CloseAll ends it, so the second round runs outside one without
    // further setup.
    for (bool battle : { true, false }) {
        ResetTeam();
        if (battle)
            StartBattle();
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        PickUp(screen, kMedkit);
        KeepSounds();
        Click(screen, "dropbutton");
        if (!battle) {
            EXPECT_TRUE(screen->GetHeldItem()) << "the question comes first";
            EXPECT_EQ(TopPopupText(), Text("Screen.Inventory.DropQuery"));
            AnswerYes();
        }
        EXPECT_FALSE(screen->GetHeldItem()) << battle;
        EXPECT_EQ(ContainerIds(screen->GetWorkingContainer()),
            std::vector<int64_t>({ kRifle, kVest, kSecondRifle, kSilencer }))
            << battle;
        // A dropped item isn't destroyed but moves from the working container to the ground
        // container.
        EXPECT_EQ(ContainerIds(screen->GetGroundContainer()), std::vector<int64_t>({ kMedkit })) << battle;
        EXPECT_TRUE(IsSoundPlaying(TeamScreen::kDropSound)) << battle;
        EXPECT_FALSE(screen->GetComponent("dropbutton")->IsOwnEnabled()) << battle;
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, MovesInABattleReachTheServerWhenTheScreenCloses)
{
    ResetTeam();
    StartBattle();
    KeepPlayingOnceStarted(TeamScreen::kUpgradeSound);
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    PickUp(screen, kMedkit);
    Click(screen, "dropbutton");
    // The first click takes the rifle out of slot 1, the second puts it into slot 2, so the
    // equipped ids go from 102, 101, 0 to 102, 0, 101.
    Click(screen, "weaponslot1");
    Click(screen, "weaponslot2");
    EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, 0, kRifle }));
    // The figure's weapons[0] belongs to equipment slot 1 and weapons[1] to slot 2, since slot 0
    // is the armour.
    const OutfitInfo& look = screen->GetFaceManager(0)->GetAppearance();
    EXPECT_EQ(look.weapons[0].protoId, 0) << "the figure follows the slots";
    EXPECT_EQ(look.weapons[1].protoId, kRifleProto);
    PickUp(screen, kSilencer);
    // A weapon held over a filled weapon slot would swap; an upgrade part asks instead whether to
    // install it on the weapon in the slot.
    Click(screen, "weaponslot2");
    EXPECT_EQ(TopPopupText(), Text("Screen.Inventory.UpgradeQuery"));
    EXPECT_EQ(HeldId(screen), kSilencer) << "held until the answer";
    AnswerYes();
    EXPECT_FALSE(screen->GetHeldItem());
    EXPECT_TRUE(IsSoundPlaying(TeamScreen::kUpgradeSound));
    const StuffUpgradeProto& part = SilencerPart();
    EXPECT_EQ(screen->GetWorkingContainer()->FindById(kRifle)->GetInstalledUpgrade(part.type), part.installedprotoid);
    CloseAndSettle(screen);

    // What should be left after the moves: the medkit lies on the ground, and the silencer is no
    // longer an item but an entry in the rifle's upgrades. Three items remain, in their old order.
    GameContainer inventory(kUnitIds[0], 6);
    IntrusivePtr<Stuff> rifle = MakeItem(kRifle, kRifleProto);
    rifle->upgrades[static_cast<size_t>(part.type)] = part.installedprotoid;
    inventory.AddStuff(rifle);
    inventory.AddStuff(MakeItem(kVest, kVestProto));
    inventory.AddStuff(MakeItem(kSecondRifle, kSecondRifleProto));
    GameContainer ground(0, 1000);
    ground.AddStuff(MakeItem(kMedkit, kMedkitProto));
    // The drop, the change of slot and the upgrade arrive together in one message at closing, and
    // nothing may follow it.
    ExpectReceived(518,
        Concat({ Le(kUnitIds[0]), Le(kVest), Le<int64_t>(0), Le(kRifle), ContainerBytes(inventory),
            ContainerBytes(ground) }));
    ExpectNothingMoreSent();
}

TEST_F(UnitInventoryMoves, AnUpgradeThatDoesNotFitChangesNothingEvenWhenConfirmed)
{
    const struct {
        const char* what;
        const char* slot;
        int64_t target;
        int32_t partType;
    } cases[] = {
        { "a part for another weapon", "weaponslot2", kSecondRifle, SilencerPart().type },
        { "a part of slot type -1", "weaponslot1", kRifle, -1 },
    };
    // This writes to the prototype shared by all silencers, not to a copy. The old type is put
    // back after the loop, because the changed one would otherwise stay in force for later tests.
    auto& part = const_cast<StuffUpgradeProto&>(SilencerPart());
    const int32_t type = part.type;
    for (const auto& c : cases) {
        ResetTeam({ kVest, kRifle, kSecondRifle });
        part.type = c.partType;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        PickUp(screen, kSilencer);
        KeepSounds();
        Click(screen, c.slot);
        EXPECT_EQ(GetNoticeText(), Text("Screen.Inventory.UpgradeError")) << c.what;
        EXPECT_TRUE(CloseNoticePopup());
        // The target stays set after the error notice, so the handler below has a complete pair of
        // held part and weapon to work on.
        ASSERT_TRUE(screen->GetUpgradeTarget()) << c.what;
        EXPECT_EQ(screen->GetUpgradeTarget()->id, c.target) << c.what;
        // A question confirmed for a pair that does not fit.
        UnitInventoryScreen::OnUpgradeConfirmed(*screen);
        EXPECT_EQ(HeldId(screen), kSilencer) << c.what;
        EXPECT_TRUE(screen->GetWorkingContainer()->FindById(kSilencer)) << c.what;
        // All upgrade entries must still be 0, so the part was not written into some other
        // position either.
        EXPECT_EQ(screen->GetUpgradeTarget()->upgrades, (std::array<uint16_t, Stuff::kUpgradeSlots> {})) << c.what;
        EXPECT_EQ(screen->GetEquippedIds(), (Unit::EquipSlots { kVest, kRifle, kSecondRifle })) << c.what;
        EXPECT_EQ(PlayingSound(), nullptr) << c.what;
        CloseAll(screen);
    }
    part.type = type;
}

TEST_F(UnitInventoryMoves, PortraitsTellWhetherTheUnitMayTakeTheHeldItem)
{
    // Cursor 21 goes with a refusal and 22 with a unit that can take the item; 0 means that
    // neither may show. The row with a battle and a full unit settles the precedence: the hint
    // about the battle wins over the one about the missing room.
    const struct {
        const char* what;
        bool battle;
        bool holding;
        const char* portrait;
        bool full;
        int32_t cursor;
        const char* hintKey;
    } cases[] = {
        { "the selected unit", false, true, "icon1", false, 0, nullptr },
        { "nothing held", false, false, "icon2", false, 0, nullptr },
        { "a battle", true, true, "icon2", false, 21, "Screen.ChangeStuff.movestufferror2" },
        { "a battle and a full unit", true, true, "icon2", true, 21, "Screen.ChangeStuff.movestufferror2" },
        { "a full unit", false, true, "icon2", true, 21, "Screen.ChangeStuff.movestufferror" },
        { "a unit with room", false, true, "icon3", false, 22, nullptr },
    };
    const IntrusivePtr<GameMouse> mouse = ScreenManager::Instance()->GetGameMouse();
    ASSERT_TRUE(mouse);
    for (const auto& c : cases) {
        ResetTeam();
        // The second unit carries one item, so a capacity of 1 makes it full, and 6 leaves room.
        client->unitContainers[1]->capacity = c.full ? 1 : 6;
        if (c.battle)
            StartBattle();
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        if (c.holding)
            PickUp(screen, kMedkit);
        // Starts away from the portraits, so that the next frame moves the mouse onto the portrait
        // afresh.
        FrameAt(PointOf(screen, "status"));
        FrameAt(PointOf(screen, c.portrait));
        if (c.cursor != 0) {
            EXPECT_EQ(mouse->GetCursorId(), c.cursor) << c.what;
        } else {
            EXPECT_NE(mouse->GetCursorId(), 21) << c.what;
            EXPECT_NE(mouse->GetCursorId(), 22) << c.what;
        }
        if (c.hintKey) {
            EXPECT_EQ(mouse->GetHintText(), Text(c.hintKey)) << c.what;
        } else {
            // The portrait may show some other hint of its own, so only the two refusal texts are
            // ruled out.
            EXPECT_NE(mouse->GetHintText(), Text("Screen.ChangeStuff.movestufferror")) << c.what;
            EXPECT_NE(mouse->GetHintText(), Text("Screen.ChangeStuff.movestufferror2")) << c.what;
        }
        // Leaving the portrait clears both.
        FrameAt(PointOf(screen, "status"));
        EXPECT_EQ(mouse->GetCursorId(), 0) << c.what;
        EXPECT_EQ(mouse->GetHintText(), "") << c.what;
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, OutsideABattleAPortraitTakesTheHeldItemWhenItsUnitHasRoom)
{
    for (bool full : { false, true }) {
        ResetTeam();
        client->unitContainers[1]->capacity = full ? 1 : 6;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        PickUp(screen, kMedkit);
        Click(screen, "icon2");
        // With an item on the cursor a click on a portrait hands the item over and does not switch
        // to that unit.
        EXPECT_EQ(screen->GetUnitIndex(), 0) << full;
        EXPECT_EQ(HeldId(screen), full ? kMedkit : 0) << full;
        std::vector<int64_t> kept = { kRifle, kVest, kMedkit, kSecondRifle, kSilencer };
        if (!full)
            std::erase(kept, kMedkit);
        EXPECT_EQ(ContainerIds(screen->GetWorkingContainer()), kept) << full;
        // The client's containers already have the result while the screen is still open, so
        // giving an item away does not wait for closing. When the unit is full, both stay as they
        // were and the item remains on the cursor.
        EXPECT_EQ(ContainerIds(client->unitContainers[0]), kept) << full;
        const std::vector<int64_t> given = full ? std::vector<int64_t> { 301 } : std::vector<int64_t> { 301, kMedkit };
        EXPECT_EQ(ContainerIds(client->unitContainers[1]), given) << full;
        CloseAll(screen);
    }
}

TEST_F(UnitInventoryMoves, PackingAndSortingLetGoOfTheHeldItem)
{
    ResetTeam();
    // Two stacks of 10 and 15 make one of 25 when packed. The first stack, 106, takes it all, and
    // 107 is gone from the list.
    AddItem(0, 106, kAmmoProto);
    client->unitContainers[0]->FindById(106)->count = 10;
    AddItem(0, 107, kAmmoProto);
    client->unitContainers[0]->FindById(107)->count = 15;
    // With the two stacks the unit has seven items, more than the six places it normally has.
    client->unitContainers[0]->capacity = 10;
    IntrusivePtr<UnitInventoryScreen> screen = Open();
    PickUp(screen, kMedkit);
    Click(screen, "packammo");
    EXPECT_FALSE(screen->GetHeldItem());
    const IntrusivePtr<GameContainer>& working = screen->GetWorkingContainer();
    EXPECT_EQ(ContainerIds(working), std::vector<int64_t>({ kRifle, kVest, kMedkit, kSecondRifle, kSilencer, 106 }));
    EXPECT_EQ(working->FindById(106)->count, 25);

    PickUp(screen, kMedkit);
    Click(screen, "sortbutton");
    EXPECT_FALSE(screen->GetHeldItem());
    // The expected order comes from the container's own Sort on a copy, so this checks that the
    // button sorts, not what the right order is. The last check makes sure that there was
    // something to sort.
    GameContainer sorted(*working);
    sorted.Sort();
    EXPECT_EQ(ContainerIds(working), ContainerIds(MakeCounted<GameContainer>(sorted)));
    EXPECT_EQ(GridIds(screen->GetGrid()), ContainerIds(working));
    EXPECT_NE(ContainerIds(working).front(), kRifle) << "the sort changed the order";
}

TEST_F(UnitInventoryMoves, AUnitNotPresentKeepsItsLook)
{
    for (int16_t hp : { 10, 0 }) {
        ResetTeam();
        StartBattle();
        Fighter(1)->status.hp = hp;
        IntrusivePtr<UnitInventoryScreen> screen = Open();
        // Changed after opening, so the figure can pick up the weapon only through SelectUnit.
        // Both a living and a dead unit can be selected, but the dead one's figure is not updated
        // and still has no weapon.
        client->units[1]->equipSlots = { 0, 301, 0 };
        ASSERT_TRUE(screen->SelectUnit(1));
        EXPECT_EQ(screen->GetFaceManager(1)->GetAppearance().weapons[0].protoId, hp > 0 ? kSecondRifleProto : 0)
            << hp;
        CloseAll(screen);
    }
}

} // namespace unit_inventory_screen_test
