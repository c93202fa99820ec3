/*
 * Checks what a player's click, toolbar choice or mode change does in a battle: which request goes
 * to the server, which mode, item and selection remain, and whether a refusal holds the replay.
 * Most of it is table driven: each row starts from a fresh arrangement, may change it in a prepare
 * step, acts on the battle controller and compares the bytes sent with the expected ones. The
 * later tests follow longer courses, such as walks, pet commands and popups, where one call builds
 * on the state the last one left. Event probes stand in where the effect is an internal call and
 * not a request.
 */
#include "ActionBattle.h"

#include "battle/view/VisualPet.h"
#include "client/config/UserConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

using PlayerActionsMode = BattleController::EActionMode;

class PlayerActions : public ActionBattle {
protected:
    // One row of the click table. The defaults describe a plain left click without a mode that
    // sends nothing and keeps the actor selected, so a row names just what differs. Designated
    // initialisers must follow the order of the fields, so a new field has to be placed with the
    // rows in mind.
    struct Click {
        std::string name;
        int32_t mode { PlayerActionsMode::kModeNone };
        uint16_t item { 0 };
        CellPoint cell;
        std::function<void()> prepare {};
        bool ctrl { false };
        bool primary { true };
        bool forced { false };
        // 0: nothing is sent.
        uint16_t type { 0 };
        Bytes body {};
        // The default expects the mode to end, which also holds for some refusals, such as a shot
        // with too few points. Rows in which the player keeps the mode to try again say so.
        int32_t modeAfter { PlayerActionsMode::kModeNone };
        // The refusal's text holds the replay.
        bool held { false };
        int64_t selectedAfter { kActor };
    };

    void Run(const Click& click)
    {
        SCOPED_TRACE(click.name);
        // Rows move units, take ammunition away or raise feature levels. The arrangement is made
        // anew before prepare runs, so no row sees the changes of another.
        Arrange();
        Reset(click.mode, click.item);
        if (click.prepare)
            click.prepare();
        // Set in every run, also to false, so that Control does not stay down from the row before.
        keyboard->control = click.ctrl;
        // Moves the pointer to the cell before the click, as in play, so hover state such as the
        // path preview belongs to the clicked cell.
        battle->UpdateCursorCell(click.cell, false);
        battle->PerformAction(click.cell, click.primary, click.forced);
        if (click.type != 0)
            ExpectReceived(click.type, click.body);
        // Runs for every row: with type 0 it proves that the click sent nothing, otherwise that it
        // sent no second request.
        ExpectNothingMoreSent();
        EXPECT_EQ(battle->actionMode, click.modeAfter);
        // Compares for equality, so a hold of another length counts as not held, as in the row
        // that holds the replay for 100 ms itself. It relies on game time standing still between
        // the click and this line.
        EXPECT_EQ(battle->GetHoldUntil() - GameNow() == BattleController::kRefusedActionHoldMs, click.held);
        EXPECT_EQ(battle->selectedUnitId, click.selectedAfter);
    }

    // Body of an attack request: the attacker, the target cell, the prototype of the weapon and a
    // byte for the armed feature. That byte is 0 normally, 1 with feature 7 armed and 4 with
    // feature 16.
    static Bytes Attack(int x, int y, uint16_t proto, uint8_t aim)
    {
        return Concat({ Le64(kActor), CellBytes(x, y), Le16(proto), { aim } });
    }

    // Body of a clan feature request. The layout is the same for all kinds, and parts that do not
    // apply are zero: the satellite fills the cell and no units, teleport and vampirism fill the
    // units and leave the cell at 0, 0.
    static Bytes ClanFeature(uint8_t kind, int64_t first, int64_t second, int x, int y)
    {
        return Concat({ { kind }, Le64(first), Le64(second), CellBytes(x, y) });
    }

    void Wound(int64_t unitId) { UnitOf(unitId)->status.hp = 30; }
    void Move(int64_t unitId, int x, int y) { UnitOf(unitId)->cell = CellPoint(x, y); }
    void SetPoints(int8_t points) { UnitOf(kActor)->status.commonAp = points; }
};

TEST_F(PlayerActions, ClicksBecomeRequestsByModeItemCellAndKeys)
{
    const Bytes actor = Le64(kActor);
    // The user comes first, then the patient, then the item itself by its id, where an attack
    // names a prototype.
    const Bytes medkit = Concat({ actor, Le64(kMate), Le64(kMedkitItem) });
    // The actor stands on (5, 5), so the cells can be read as distances: (6, 6) touches it
    // diagonally, (5, 7) is two cells off. Many rows come in pairs that differ in one condition,
    // so that a failure points at the rule that broke.
    const std::vector<Click> clicks = {
        { .name = "a mate is selected", .cell = { 6, 6 }, .selectedAfter = kMate },
        { .name = "medkit on a diagonal mate", .mode = PlayerActionsMode::kModeMedkit, .item = kMedkit, .cell = { 6, 6 },
            .type = 522, .body = medkit },
        { .name = "medkit on a mate two cells off", .mode = PlayerActionsMode::kModeMedkit, .item = kMedkit, .cell = { 5, 7 },
            .prepare = [this] { Move(kMate, 5, 7); }, .modeAfter = PlayerActionsMode::kModeMedkit },
        { .name = "medkit on an enemy", .mode = PlayerActionsMode::kModeMedkit, .item = kMedkit, .cell = { 6, 6 },
            .prepare = [this] { Move(kEnemy, 6, 6); Move(kMate, 1, 1); }, .modeAfter = PlayerActionsMode::kModeMedkit },
        { .name = "rifle on the enemy", .cell = { 5, 8 }, .type = 520, .body = Attack(5, 8, kRifle, 0) },
        { .name = "armed concentration", .cell = { 5, 8 }, .prepare = [this] { battle->armedClanFeature = 7; },
            .type = 520, .body = Attack(5, 8, kRifle, 1) },
        { .name = "armed marauder", .cell = { 5, 8 }, .prepare = [this] { battle->armedClanFeature = 16; },
            .type = 520, .body = Attack(5, 8, kRifle, 4) },
        { .name = "a foreign trap at the minimum distance", .cell = { 3, 5 }, .type = 520,
            .body = Attack(3, 5, kRifle, 0) },
        // Own traps never block: the unit walks onto it, every cell in one request.
        { .name = "an own trap without Control", .cell = { 5, 3 },
            .prepare = [this] { Trap(kOwnTrap)->SetPosition(CellPoint(5, 3)); }, .type = 509,
            .body = Concat({ Le64(kActor), { 255, 2, 5, 4, 5, 3 } }) },
        { .name = "an own trap with Control", .cell = { 5, 3 },
            .prepare = [this] { Trap(kOwnTrap)->SetPosition(CellPoint(5, 3)); }, .ctrl = true, .type = 520,
            .body = Attack(5, 3, kRifle, 0) },
        { .name = "the post beyond the maximum distance", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 11, 11 } },
        { .name = "the area mode takes any cell", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 7 }, .type = 520,
            .body = Attack(5, 7, kRifle, 0) },
        { .name = "too near in the area mode", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 6, 5 } },
        { .name = "too few points", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 8 }, .prepare = [this] { SetPoints(2); } },
        { .name = "no ammunition", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 8 },
            .prepare = [this] { UnitOf(kActor)->container->RemoveStuff(kAmmoItem); } },
        { .name = "Control on an ally", .cell = { 3, 7 }, .ctrl = true },
        { .name = "Control on an ally with a status flag", .cell = { 3, 7 },
            .prepare = [this] { client->ownPlayer->flags = 0x80; }, .ctrl = true, .type = 520,
            .body = Attack(3, 7, kRifle, 0) },
        { .name = "the action lock", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 8 },
            .prepare = [this] { battle->LockActions(500); }, .modeAfter = PlayerActionsMode::kModeAreaAttack },
        { .name = "the walker's click passes the lock", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 8 },
            .prepare = [this] { battle->LockActions(500); }, .forced = true, .type = 520,
            .body = Attack(5, 8, kRifle, 0) },
        { .name = "the replay hold", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 8 },
            .prepare = [this] { battle->HoldReplay(100); }, .modeAfter = PlayerActionsMode::kModeAreaAttack },
        { .name = "binoculars show new cells", .mode = PlayerActionsMode::kModeUseItem, .item = kBinoculars, .cell = { 9, 9 },
            .type = 521, .body = Concat({ actor, CellBytes(9, 9), Le16(kBinoculars) }) },
        { .name = "binoculars where all is seen", .mode = PlayerActionsMode::kModeUseItem, .item = kBinoculars, .cell = { 9, 9 },
            .prepare =
                [this] {
                    // With every cell already seen the binoculars have nothing new to show, so no
                    // request goes out and the mode stays for another try.
                    battle->visibility = MakeCounted<Matrix<int32_t>>(12, 12);
                    battle->visibility->Fill(1);
                },
            .modeAfter = PlayerActionsMode::kModeUseItem },
        { .name = "a pet command", .mode = PlayerActionsMode::kModePetCommand, .cell = { 8, 8 }, .type = 526,
            .body = CellBytes(8, 8) },
        { .name = "a right click ends the pet command", .mode = PlayerActionsMode::kModePetCommand, .cell = { 8, 8 },
            .primary = false },
        { .name = "satellite", .mode = PlayerActionsMode::kModeSatellite, .cell = { 8, 8 },
            .prepare = [this] { OwnClanFeatures().entries[ClanFeatures::kSatellite].level = 1; }, .type = 527,
            .body = ClanFeature(5, 0, 0, 8, 8) },
        { .name = "satellite not owned", .mode = PlayerActionsMode::kModeSatellite, .cell = { 8, 8 },
            .modeAfter = PlayerActionsMode::kModeSatellite },
        { .name = "teleport 3 cells at level 2 with 10 points", .mode = PlayerActionsMode::kModeTeleport, .cell = { 8, 5 },
            .prepare =
                [this] {
                    // The mate is put three cells from the actor, within the 3.5 cells of level 2.
                    // The request names both units and no cell.
                    OwnClanFeatures().entries[ClanFeatures::kTeleport].level = 2;
                    Move(kMate, 8, 5);
                },
            .type = 527, .body = ClanFeature(6, kActor, kMate, 0, 0) },
        { .name = "teleport with 5 points", .mode = PlayerActionsMode::kModeTeleport, .cell = { 8, 5 },
            .prepare =
                [this] {
                    // The same level and distance as in the row before, so the 5 points alone
                    // cause the refusal.
                    OwnClanFeatures().entries[ClanFeatures::kTeleport].level = 2;
                    Move(kMate, 8, 5);
                    SetPoints(5);
                },
            .modeAfter = PlayerActionsMode::kModeTeleport },
        { .name = "teleport beyond 3.5 cells", .mode = PlayerActionsMode::kModeTeleport, .cell = { 9, 5 },
            .prepare =
                [this] {
                    // Four cells off, just past the 3.5 that level 2 allows. The points are left
                    // alone, so distance is the reason here.
                    OwnClanFeatures().entries[ClanFeatures::kTeleport].level = 2;
                    Move(kMate, 9, 5);
                },
            .modeAfter = PlayerActionsMode::kModeTeleport },
        { .name = "vampirism, the actor wounded", .mode = PlayerActionsMode::kModeVampirism, .cell = { 6, 6 },
            .prepare =
                [this] {
                    // Either of the two being wounded is enough. The request is the same in both
                    // cases, with the actor first and the mate second, so it does not tell who was
                    // hurt.
                    OwnClanFeatures().entries[ClanFeatures::kVampirism].level = 1;
                    Wound(kActor);
                },
            .type = 527, .body = ClanFeature(11, kActor, kMate, 0, 0) },
        { .name = "vampirism, the mate wounded", .mode = PlayerActionsMode::kModeVampirism, .cell = { 6, 6 },
            .prepare =
                [this] {
                    OwnClanFeatures().entries[ClanFeatures::kVampirism].level = 1;
                    Wound(kMate);
                },
            .type = 527, .body = ClanFeature(11, kActor, kMate, 0, 0) },
        { .name = "vampirism, nobody wounded", .mode = PlayerActionsMode::kModeVampirism, .cell = { 6, 6 },
            .prepare = [this] { OwnClanFeatures().entries[ClanFeatures::kVampirism].level = 1; },
            .modeAfter = PlayerActionsMode::kModeVampirism },
        { .name = "vampirism two cells off", .mode = PlayerActionsMode::kModeVampirism, .cell = { 5, 7 },
            .prepare =
                [this] {
                    // The wound would allow the feature, so the refusal comes from the distance:
                    // two cells, where the diagonal neighbour was accepted.
                    OwnClanFeatures().entries[ClanFeatures::kVampirism].level = 1;
                    Move(kMate, 5, 7);
                    Wound(kMate);
                },
            .modeAfter = PlayerActionsMode::kModeVampirism },
        { .name = "the locked chest without the key", .cell = { 4, 4 }, .held = true },
        { .name = "the locked chest with the key", .cell = { 4, 4 },
            .prepare = [this] { UnitOf(kActor)->container->AddStuff(MakeItem(120, kKey)); }, .type = 515,
            .body = Concat({ actor, Le64(kLockedChest) }) },
        { .name = "an open chest", .cell = { 4, 4 }, .prepare = [this] { Item(kLockedChest)->SetState(2, 0); },
            .type = 515, .body = Concat({ actor, Le64(kLockedChest) }) },
        { .name = "a box is no chest", .cell = { 6, 4 }, .type = 515, .body = Concat({ actor, Le64(kBox) }) },
        { .name = "the bag under the actor", .cell = { 5, 5 }, .type = 515, .body = Concat({ actor, Le64(kBag) }) },
        // A bag beside the actor is walked onto.
        { .name = "a bag beside the actor", .cell = { 4, 5 }, .type = 509,
            .body = Concat({ actor, { 255, 1, 4, 5 } }) },
        { .name = "no points for the chest", .cell = { 4, 4 }, .prepare = [this] { SetPoints(0); } },
        { .name = "the door", .cell = { 4, 6 }, .type = 514, .body = Concat({ actor, CellBytes(4, 6) }) },
        { .name = "a disabled door", .cell = { 4, 6 }, .prepare = [this] { Item(kDoor)->enabled = false; },
            .held = true },
        { .name = "a door with a unit in it", .cell = { 4, 6 }, .prepare = [this] { Move(kAlly, 4, 6); },
            .held = true },
        { .name = "a right click deselects", .mode = PlayerActionsMode::kModeAreaAttack, .cell = { 5, 8 }, .primary = false,
            .selectedAfter = 0 },
    };
    for (const Click& click : clicks)
        Run(click);
}

TEST_F(PlayerActions, AWalkTakesTheRouteAndEndsOnAClosedContainer)
{
    // One step at a time over free cells: the first step goes out at once.
    UserConfig::Instance()->settings.fastUnitMovement = false;
    // An empty matrix makes all cells passable, so the terrain puts nothing in the way of the
    // routes.
    battle->passability = MakeCounted<Matrix<int32_t>>(12, 12);
    // The bytes after the unit's id are 255, the number of cells and then the cells as x and y. A
    // single step has the count 1, where the fast walk in the click table sends 2 cells at once.
    const auto stepTo = [](const CellPoint& cell) {
        return Concat({ Le64(kActor), { 255, 1, static_cast<uint8_t>(cell.x), static_cast<uint8_t>(cell.y) } });
    };
    // Set by hand, because these clicks come without the hover that would work it out.
    battle->pathInReach = true;
    battle->PerformAction(CellPoint(8, 8), true, false);
    ASSERT_TRUE(battle->wayPointWalker);
    ExpectReceived(509, stepTo(battle->wayPointWalker->target));
    // The target is the step now being made and is no longer part of the way, which holds the
    // cells still to come and ends on the clicked one.
    EXPECT_NE(battle->wayPointWalker->target, CellPoint(5, 5));
    ASSERT_FALSE(battle->wayPointWalker->way.empty());
    EXPECT_EQ(battle->wayPointWalker->way.back(), CellPoint(8, 8));
    EXPECT_FALSE(battle->wayPointWalker->interactAtEnd);

    // A second click waits for the walk.
    const IntrusivePtr<UnitWayPointManager> walker = battle->wayPointWalker;
    battle->PerformAction(CellPoint(9, 9), true, false);
    // The same walker object must remain; a new one would mean that the click had replaced the
    // walk.
    EXPECT_EQ(battle->wayPointWalker, walker);

    // Drops the first walk, or the click on the chest would be ignored like the one before.
    Reset(PlayerActionsMode::kModeNone, 0);
    battle->pathInReach = true;
    battle->PerformAction(CellPoint(5, 2), true, false);
    ASSERT_TRUE(battle->wayPointWalker);
    ExpectReceived(509, stepTo(CellPoint(5, 4)));
    const std::list<CellPoint> way(battle->wayPointWalker->way);
    // The way ends on the chest's own cell although the chest blocks it. That last cell is not
    // walked onto: interactAtEnd marks it as something to open from the cell before.
    EXPECT_EQ(way, (std::list<CellPoint> { { 5, 3 }, { 5, 2 } }));
    EXPECT_TRUE(battle->wayPointWalker->interactAtEnd);

    // At the cell before the chest the walker clicks the chest itself, past the lock.
    UnitOf(kActor)->cell = CellPoint(5, 3);
    // The lock would stop a player's click. The walker's passes because its last argument, forced,
    // is true.
    battle->LockActions(1000);
    battle->PerformAction(CellPoint(5, 2), true, true);
    ExpectReceived(515, Concat({ Le64(kActor), Le64(kFarChest) }));
    // The interaction ends the walk, so the walker must be gone and no further step may follow.
    EXPECT_FALSE(battle->wayPointWalker);
    ExpectNothingMoreSent();
    // The settings belong to a singleton that outlives the test, and the click table expects two
    // cells in one walk request, so fast movement is switched back on.
    UserConfig::Instance()->settings.fastUnitMovement = true;
}

TEST_F(PlayerActions, ARightClickDropsTheWalkAndRebuildsTheRoutes)
{
    battle->wayPointWalker = MakeCounted<UnitWayPointManager>(std::vector<CellPoint> { { 5, 5 }, { 6, 5 } });
    std::vector<std::string> calls;
    // The probe refers to a local vector, which is why it is removed at the end of the test,
    // before the vector goes out of scope.
    battle->SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>&) {
        calls.push_back(operation);
    });
    battle->PerformAction(CellPoint(7, 7), false, false);
    EXPECT_FALSE(battle->wayPointWalker);
    // While a walk is on, the right click is used up by ending it. Without a walk the same click
    // takes the selection away, as the last row of the click table shows.
    EXPECT_EQ(battle->selectedUnitId, kActor);
    // The mode's reset runs the hover again off the map, which only clears the preview.
    EXPECT_EQ(calls,
        (std::vector<std::string> { "UpdatePathPreview", "RebuildRouteManager", "SetActionMode", "UpdatePathPreview" }));
    battle->SetEventProbe(nullptr);
}

TEST_F(PlayerActions, AMateOnTheActorsCellOrFarOffOpensItsInventory)
{
    std::vector<std::vector<int64_t>> opened;
    battle->SetEventProbe([&opened](const std::string& operation, const std::vector<int64_t>& arguments) {
        if (operation == "OpenUnitInventory")
            opened.push_back(arguments);
    });
    // With points the click on the actor's own cell would open the bag lying there and send a
    // request, so they are taken away.
    UnitOf(kActor)->status.commonAp = 0;
    // On the own cell, without the points for the bag beneath.
    battle->PerformAction(CellPoint(5, 5), true, false);
    // A mate selected from afar with Control held.
    keyboard->control = true;
    battle->PerformAction(CellPoint(6, 6), true, false);
    battle->PerformAction(CellPoint(8, 8), true, false);
    Move(kMate, 8, 8);
    battle->PerformAction(CellPoint(8, 8), true, false);
    // Of the four clicks two open an inventory, first the actor's and later the mate's. The order
    // of the list matters as much as its content.
    EXPECT_EQ(opened, (std::vector<std::vector<int64_t>> { { kActor }, { kMate } }));
    battle->SetEventProbe(nullptr);
}

TEST_F(PlayerActions, APetCommandSendsTheOwnPet)
{
    battle->passability = MakeCounted<Matrix<int32_t>>(12, 12);
    auto pet = MakeCounted<VisualPet>(kOwnId, 9000);
    battle->petManager->Add(pet);
    // The pet starts two cells from the goal, on free ground, so that a way to it can be found.
    pet->SetCell(CellPoint(8, 7), -1);
    battle->SetActionMode(PlayerActionsMode::kModePetCommand, 0);
    // Entering a mode locks the actions for a moment. The lock is lifted here, or the click would
    // be dropped.
    battle->LockActions(0);
    battle->PerformAction(CellPoint(8, 9), true, false);
    ExpectReceived(526, CellBytes(8, 9));
    // The pet gets its way at once, without an answer from the server, and the command counts
    // towards the cap.
    ASSERT_FALSE(pet->way.empty());
    EXPECT_EQ(pet->way.back(), CellPoint(8, 9));
    EXPECT_EQ(battle->petCommandCount, 1);
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModeNone);
    ExpectNothingMoreSent();
}

TEST_F(PlayerActions, ThePetButtonEntersThePetModeUntilTheCap)
{
    ASSERT_TRUE(battle->gameScreen);
    // A plain component takes the place of the real button, as the test needs nothing but its
    // enabled state.
    battle->gameScreen->petButton = MakeCounted<GUIComponent>();
    battle->TogglePetCommandMode();
    // Entering the mode already sends a command, with the cell (-1, -1) in place of a target, and
    // that command counts.
    ExpectReceived(526, CellBytes(-1, -1));
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModePetCommand);
    EXPECT_EQ(battle->petCommandCount, 1);
    // The second press leaves the mode without sending anything; a stray request would be caught
    // by the next expectation.
    battle->TogglePetCommandMode();
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModeNone);

    // One below the cap the mode can still be entered, and the command sent by that brings the
    // count to the cap.
    battle->petCommandCount = BattleController::kMaxPetCommands - 1;
    battle->TogglePetCommandMode();
    ExpectReceived(526, CellBytes(-1, -1));
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModePetCommand);
    battle->TogglePetCommandMode();
    // Reaching the cap does not disable the button yet. That happens on the next press, which
    // enters no mode and sends nothing.
    EXPECT_TRUE(battle->gameScreen->petButton->IsEnabled());

    battle->TogglePetCommandMode();
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModeNone);
    EXPECT_FALSE(battle->gameScreen->petButton->IsEnabled());
    ExpectNothingMoreSent();
}

// One row of the toolbar table, filled by position, so the order of the fields matters. Here
// result is what UseItem returns: true if a request went out or a mode was entered, false on a
// refusal. A type of 0 again means that nothing is sent.
struct Use {
    std::string name;
    uint16_t item;
    bool pickTarget;
    std::function<void()> prepare;
    bool result;
    uint16_t type;
    Bytes body;
    int32_t modeAfter;
    bool held;
};

TEST_F(PlayerActions, ToolbarItemsEnterModesOrSendRequests)
{
    const Bytes actor = Le64(kActor);
    // Makes a prepare step that puts the own trap on a cell. From the actor on (5, 5), (6, 6) is a
    // neighbour and refuses a new trap, while (7, 5) is two cells off and allows it.
    const auto trapAt = [this](int x, int y) { return [this, x, y] { Trap(kOwnTrap)->SetPosition(CellPoint(x, y)); }; };
    // A medkit goes straight to a wounded actor, but with pickTarget, or with an unhurt actor, it
    // enters the mode to choose a patient. A foreign trap next to the actor does not stop the
    // laying of an own one, and a grenade needs feature 7 of the unit's bonus.
    const std::vector<Use> uses = {
        { "binoculars", kBinoculars, false, nullptr, true, 0, {}, PlayerActionsMode::kModeUseItem, false },
        { "the rifle's optic", kFixedOptic, false, nullptr, true, 0, {}, PlayerActionsMode::kModeUseItem, false },
        { "the rifle's grenade launcher", kLauncher, false, nullptr, true, 0, {}, PlayerActionsMode::kModeAreaAttack, false },
        { "a medkit for the wounded actor", kMedkit, false, [this] { UnitOf(kActor)->status.hp = 30; }, true, 522,
            Concat({ actor, actor, Le64(kMedkitItem) }), PlayerActionsMode::kModeNone, false },
        { "a medkit for an unhurt actor", kMedkit, false, nullptr, true, 0, {}, PlayerActionsMode::kModeMedkit, false },
        { "a medkit for a mate", kMedkit, true, [this] { UnitOf(kActor)->status.hp = 30; }, true, 0, {},
            PlayerActionsMode::kModeMedkit, false },
        { "a trap beside an own trap", kTrap, false, trapAt(6, 6), false, 0, {}, PlayerActionsMode::kModeNone, true },
        { "a trap two cells from an own trap", kTrap, false, trapAt(7, 5), true, 524,
            Concat({ actor, Le64(kTrapItem) }), PlayerActionsMode::kModeNone, false },
        { "a trap beside a foreign trap", kTrap, false, [this] { Trap(kForeignTrap)->SetPosition(CellPoint(5, 6)); },
            true, 524, Concat({ actor, Le64(kTrapItem) }), PlayerActionsMode::kModeNone, false },
        { "a grenade without the perk", kGrenade, false, nullptr, false, 0, {}, PlayerActionsMode::kModeNone, false },
        { "a grenade with the perk", kGrenade, false, [this] { UnitOf(kActor)->bonus.features[7] = 1; }, true, 0, {},
            PlayerActionsMode::kModeAreaAttack, false },
        { "an item the actor lacks", kShotgun, false, nullptr, false, 0, {}, PlayerActionsMode::kModeNone, false },
        { "binoculars without points", kBinoculars, false, [this] { UnitOf(kActor)->status.commonAp = 0; }, false, 0,
            {}, PlayerActionsMode::kModeNone, false },
        { "in another's turn", kBinoculars, false, [this] { battle->turnPlayerId = kRivalId; }, false, 0, {},
            PlayerActionsMode::kModeNone, false },
        { "without a selected unit", kBinoculars, false, [this] { battle->selectedUnitId = 0; }, false, 0, {},
            PlayerActionsMode::kModeNone, false },
        { "no item", 0, false, nullptr, false, 0, {}, PlayerActionsMode::kModeNone, false },
    };
    for (const Use& use : uses) {
        SCOPED_TRACE(use.name);
        Arrange();
        Reset(PlayerActionsMode::kModeNone, 0);
        if (use.prepare)
            use.prepare();
        EXPECT_EQ(battle->UseItem(use.item, use.pickTarget), use.result);
        if (use.type != 0)
            ExpectReceived(use.type, use.body);
        ExpectNothingMoreSent();
        EXPECT_EQ(battle->actionMode, use.modeAfter);
        // The item is compared just when a mode was entered, since outside a mode the controller
        // falls back to the weapon.
        if (use.modeAfter != PlayerActionsMode::kModeNone) {
            EXPECT_EQ(battle->actionItemId, use.item);
        }
        EXPECT_EQ(battle->GetHoldUntil() - GameNow() == BattleController::kRefusedActionHoldMs, use.held);
    }
}

TEST_F(PlayerActions, TheSplashModeNeedsAnAreaWeaponInTheFirstSlot)
{
    EXPECT_FALSE(battle->EnterSplashAttackMode());
    // The grenade goes to index 1 of the slots, by its item id. The first attempt, made before
    // this, had no area weapon to find.
    UnitOf(kActor)->unit->equipSlots = { 0, kGrenadeItem, 0 };
    // The weapon now fits, so the second refusal can come from the rival's turn alone.
    battle->turnPlayerId = kRivalId;
    EXPECT_FALSE(battle->EnterSplashAttackMode());
    battle->turnPlayerId = kOwnId;
    EXPECT_TRUE(battle->EnterSplashAttackMode());
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModeAreaAttack);
    // The slot holds an item id, but the mode keeps the prototype, kGrenade.
    EXPECT_EQ(battle->actionItemId, kGrenade);
}

TEST_F(PlayerActions, AModeTakesItsItemOrTheWeaponAndLocksActions)
{
    struct Case {
        int32_t mode;
        uint16_t item;
        int64_t selected;
        uint16_t itemAfter;
        bool locked;
    };
    // Leaving a mode, an area attack without an item and the pet command all end with the actor's
    // rifle. The teleport and satellite modes drop the medkit passed to them, and with an enemy
    // selected even the binoculars become 0. Every mode but kModeNone locks the actions.
    const Case cases[] = {
        { PlayerActionsMode::kModeNone, 0, kActor, kRifle, false },
        { PlayerActionsMode::kModeMedkit, kMedkit, kActor, kMedkit, true },
        { PlayerActionsMode::kModeAreaAttack, 0, kActor, kRifle, true },
        { PlayerActionsMode::kModeTeleport, kMedkit, kActor, 0, true },
        { PlayerActionsMode::kModeSatellite, kMedkit, kEnemy, 0, true },
        { PlayerActionsMode::kModeUseItem, kBinoculars, kEnemy, 0, true },
        { PlayerActionsMode::kModePetCommand, kMedkit, kActor, kRifle, true },
    };
    for (const Case& c : cases) {
        Reset(PlayerActionsMode::kModeNone, 0);
        // Follows the Reset, which prepares the battle for each row, and precedes SetActionMode,
        // whose choice of item depends on the selected unit.
        battle->selectedUnitId = c.selected;
        battle->SetActionMode(c.mode, c.item);
        EXPECT_EQ(battle->actionMode, c.mode);
        EXPECT_EQ(battle->actionItemId, c.itemAfter) << c.mode;
        EXPECT_EQ(battle->AreActionsLocked(), c.locked) << c.mode;
    }
    // A dead selected unit keeps the item given.
    Reset(PlayerActionsMode::kModeNone, 0);
    UnitOf(kActor)->status.hp = 0;
    battle->SetActionMode(PlayerActionsMode::kModeMedkit, kMedkit);
    EXPECT_EQ(battle->actionItemId, kMedkit);
}

TEST_F(PlayerActions, ClosingThePopupsLeavesTheMedkitModeWithItsItem)
{
    battle->SetActionMode(PlayerActionsMode::kModeMedkit, kMedkit);
    // Closing the popups ends the mode the same way as setting kModeNone: the medkit is dropped
    // and the rifle is the current item again.
    battle->ClosePopups();
    EXPECT_EQ(battle->actionMode, PlayerActionsMode::kModeNone);
    EXPECT_EQ(battle->actionItemId, kRifle);
}

} // namespace
