/*
 * Checks the guidance of the first tutorial battle: hint screens, the cell hint on the map, the
 * toolbar callouts and the sound that goes with a step. The fixture gives the battle a script
 * whose binds name cells, and the tests drive it through script triggers, unit updates,
 * hint-closed handlers or a server message. What they then compare is mainly tutorialStep, the top
 * screen and the hint cell. Screens, map view and sounds are reached through shared instances or
 * global calls and outlive a single case, so table tests put the state back, apply the case's
 * changes, act once and then compare.
 */
#include "ActionBattle.h"

#include "battle/view/GameScreen.h"
#include "battle/view/HintScreen.h"
#include "battle/view/MapView.h"
#include "client/MessageDispatch.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "model/world/GameScript.h"
#include "support/Bytes.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* kStepSound = "/sound/exchange_complete.ogg";

// The ActionBattle in the first tutorial: a script named for it whose binds stand on cells of the small map.
//
//   zone1 (0, 0)-(2, 2); manikin1zone (4, 4)-(6, 6) round the actor; door1 (4, 6); zone2 (8, 8); manikin1 (10, 10);
//   zone3 (9, 9); manikin2 (11, 11); unit1 (5, 5); unit2 (6, 6); unit3 (3, 3).
class TutorialGuidance : public ActionBattle {
protected:
    // The script is built and handed to the battle before the probe is set, so nothing from this
    // setup lands in calls. The battle and the fixture share one script object, which is why
    // renaming it through the fixture is enough to turn it into another script for the battle.
    TutorialGuidance()
    {
        script = MakeCounted<GameScript>();
        script->name = "tutorial1";
        // Each entry is a bind name with its two corner cells. A single cell is an area whose
        // corners are equal, as door1 with (4, 6) twice.
        for (const auto& [name, first, second] : std::vector<std::tuple<std::string, CellPoint, CellPoint>> {
                 { "zone1", { 0, 0 }, { 2, 2 } }, { "manikin1zone", { 4, 4 }, { 6, 6 } }, { "door1", { 4, 6 }, { 4, 6 } },
                 { "zone2", { 8, 8 }, { 8, 8 } }, { "manikin1", { 10, 10 }, { 10, 10 } }, { "zone3", { 9, 9 }, { 9, 9 } },
                 { "manikin2", { 11, 11 }, { 11, 11 } }, { "unit1", { 5, 5 }, { 5, 5 } }, { "unit2", { 6, 6 }, { 6, 6 } },
                 { "unit3", { 3, 3 }, { 3, 3 } } }) {
            auto bind = MakeCounted<ScriptBind>();
            bind->name = name;
            bind->first = first;
            bind->second = second;
            bind->kind = ScriptBind::kKindArea;
            script->binds[name] = bind;
        }
        battle->script = script;
        SetKind(0);
        // The probe notes the operation name and drops its arguments, so tests can tell that an
        // update ran but not with which values.
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>&) {
            calls.push_back(operation);
        });
    }

    // The probe captures this and writes to calls, which is destroyed before the base class is, so
    // it has to be taken off here.
    ~TutorialGuidance() override { battle->SetEventProbe(nullptr); }

    // Copies the current header, changes the game type alone and writes it back, so the other
    // header values stay as the battle had them.
    void SetKind(int32_t kind)
    {
        GameParamsHeader header = battle->GetGameParams().header;
        header.gametype = kind;
        battle->SetGameHeader(header);
    }

    // Back to the battle screen alone, no cell hint, nothing learnt yet.
    void Restart(int32_t step)
    {
        // Removes from the top down until the battle screen shows. The first check ends the loop
        // on an empty stack, where there would be nothing left to remove.
        while (ScreenManager::Instance()->Top() && ScreenManager::Instance()->Top() != battle->gameScreen)
            ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());
        // The cell (-1, -1) stands for no hint, and GetHintCell gives the same value back
        // afterwards.
        MapView::Instance()->ShowCellHint(CellPoint(-1, -1), "");
        equipHintShown = false;
        battle->tutorialStep = step;
        battle->tutorialTime = 0;
        battle->spectator = false;
        // Cases may take the script from the battle, rename it or turn the player into a watcher,
        // so all three are put back here. A case must therefore make its changes after Restart, or
        // they are lost.
        battle->script = script;
        script->name = "tutorial1";
        // Cleared last, so operations reported during the reset do not count for the case.
        calls.clear();
    }

    // The cast gives null when the top screen is of another type or there is none, so a null
    // result means that no hint is on top, not that none lies further down.
    static IntrusivePtr<HintScreen> TopHint()
    {
        return IntrusivePtr<HintScreen>(dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get()));
    }

    static CellPoint HintCell() { return MapView::Instance()->GetHintCell(); }

    GameScreen::Toolbar& Toolbar() const { return battle->gameScreen->toolbar; }

    // Which of the inventory, weapon switch, end of turn and action point callouts stand.
    std::vector<bool> Callouts() const
    {
        const GameScreen::Toolbar& toolbar = battle->gameScreen->toolbar;
        return { toolbar.inventoryCallout != nullptr, toolbar.switchCallout != nullptr,
            toolbar.endTurnCallout != nullptr, toolbar.apCallout != nullptr };
    }

    void DropCallouts() const
    {
        // Goes over the addresses of the four toolbar fields, so KillNode works on the fields
        // themselves and not on copies of the pointers.
        for (IntrusivePtr<SceneNode>* slot : { &Toolbar().inventoryCallout, &Toolbar().switchCallout,
                 &Toolbar().endTurnCallout, &Toolbar().apCallout })
            KillNode(*slot);
    }

    // The fixture's own reference keeps the script alive while a case sets the battle's pointer to
    // null, and Restart hands it back from here.
    IntrusivePtr<GameScript> script;
    std::vector<std::string> calls;
};

// Runs UpdateTutorialEquip from step 4 for each case. Either everything happens together (hint
// screen, flag, sound, step 6, cell hint) or nothing does, and then the step is still 4.
TEST_F(TutorialGuidance, TheEquipmentStepComesOnceForARealWeaponInTheTutorialOnly)
{
    struct Case {
        std::string name;
        std::function<void()> prepare {};
        bool hint { false };
    };
    // Weapons sit at indexes 1 and 2 of equipSlots, so { 0, 0, kRifleItem } arms the second slot
    // and { 0, 0, 0 } means bare hands. A case without a prepare function runs on the state
    // Arrange leaves.
    const std::vector<Case> cases = {
        { .name = "a weapon in the first slot", .hint = true },
        { .name = "a weapon in the second slot only",
            .prepare = [this] { UnitOf(kActor)->unit->equipSlots = { 0, 0, kRifleItem }; }, .hint = true },
        { .name = "bare hands", .prepare = [this] { UnitOf(kActor)->unit->equipSlots = { 0, 0, 0 }; } },
        { .name = "a watcher", .prepare = [this] { battle->spectator = true; } },
        { .name = "another script", .prepare = [this] { script->name = "tutorial2"; } },
        { .name = "no script", .prepare = [this] { battle->script = nullptr; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        Restart(4);
        if (c.prepare)
            c.prepare();
        // Silences what an earlier case may have started, so the sound check below speaks for this
        // case.
        StopSound(kStepSound);
        KeepPlayingOnceStarted(kStepSound);
        battle->UpdateTutorialEquip(UnitOf(kActor));
        const IntrusivePtr<HintScreen> hint = TopHint();
        EXPECT_EQ(hint != nullptr, c.hint);
        EXPECT_EQ(equipHintShown, c.hint);
        EXPECT_EQ(IsSoundPlaying(kStepSound), c.hint);
        EXPECT_EQ(battle->tutorialStep, c.hint ? 6 : 4);
        // The cell (11, 11) is the bind of manikin2, the next target. Without a hint the cell
        // keeps the (-1, -1) from Restart.
        EXPECT_EQ(HintCell(), c.hint ? CellPoint(11, 11) : CellPoint(-1, -1));
        // The whole list is compared, so exactly one operation is reported, also for a watcher or
        // without a script.
        EXPECT_EQ(calls, (std::vector<std::string> { "UpdateTutorialEquip" })) << "the status icons in every battle";
        if (!hint)
            continue;
        EXPECT_EQ(hint->GetText(), Text("tutorial1.about_equip"));
        ASSERT_TRUE(hint->GetArrow());
        EXPECT_EQ(hint->GetArrow()->GetPosition(), Vector3(-230.0f, 205.0f, -1.0f));
        EXPECT_FLOAT_EQ(hint->GetArrow()->GetRotation(), 2.356f);
        EXPECT_EQ(MapView::Instance()->GetHint() != nullptr, true);

        // Once per battle: another armed unit shows nothing more.
        UnitOf(kMate)->unit->equipSlots = { 0, kRifleItem, 0 };
        // A slot holds an item number, so the matching rifle goes into the mate's container as
        // well.
        UnitOf(kMate)->container->AddStuff(MakeItem(kRifleItem, kRifle));
        // Step 4 is set again so that the step cannot be what holds the second hint back;
        // equipHintShown, still set from the first unit, is.
        battle->tutorialStep = 4;
        battle->UpdateTutorialEquip(UnitOf(kMate));
        EXPECT_EQ(TopHint(), hint);
        EXPECT_EQ(battle->tutorialStep, 4);
    }
    // The sound was told to keep playing, so it is stopped before other tests look at it.
    StopSound(kStepSound);
}

// Sends each trigger through OnTutorialTrigger from step 9, a value no trigger in the table moves
// to, so a step that is still 9 means the trigger left it alone.
TEST_F(TutorialGuidance, EachTriggerShowsItsHintAndMovesTheStep)
{
    struct Case {
        std::string trigger;
        int32_t step { 9 };
        // A negative x means the trigger points at no cell of its own. Whether the old hint then
        // stays or goes is decided in the loop.
        CellPoint cell { -1, -1 };
        std::string hint {};
        bool sound { true };
        bool inventoryUpdate { false };
        bool tutorialTime { false };
    };
    const std::vector<Case> cases = {
        { .trigger = "trigger_onstart", .step = 1, .hint = "tutorial1.about_playerlist", .sound = false },
        { .trigger = "trigger_all_units_in_zone1", .step = 3, .cell = { 4, 6 } },
        { .trigger = "trigger_door1_opened", .cell = { 8, 8 } },
        { .trigger = "trigger_unit1_in_zone2", .step = 4, .cell = { 10, 10 } },
        { .trigger = "trigger_unit3_in_zone2", .step = 4, .cell = { 10, 10 } },
        { .trigger = "trigger_manikin1_eliminated", .step = 5, .cell = { 9, 9 }, .inventoryUpdate = true },
        { .trigger = "trigger_unit2_in_zone3", .hint = "tutorial1.container" },
        { .trigger = "trigger_manikin2_eliminated", .tutorialTime = true },
        { .trigger = "trigger_unknown", .sound = false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Restart(9);
        // A hint is placed at (1, 1) beforehand, because otherwise a trigger that clears the hint
        // would look the same as one that leaves it.
        MapView::Instance()->ShowCellHint(CellPoint(1, 1), "before");
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>&) {
            calls.push_back(operation);
        });
        StopSound(kStepSound);
        KeepPlayingOnceStarted(kStepSound);
        BattleController::OnTutorialTrigger(script, c.trigger);
        EXPECT_EQ(battle->tutorialStep, c.step);
        const bool cellHint = c.cell.x >= 0;
        const bool cleared = c.trigger == "trigger_unit2_in_zone3" || c.trigger == "trigger_manikin2_eliminated";
        // Three outcomes are told apart: trigger_door1_opened moves the hint to (8, 8),
        // trigger_unit2_in_zone3 clears it to (-1, -1), and trigger_onstart leaves it at (1, 1).
        EXPECT_EQ(HintCell(), cellHint ? c.cell : (cleared ? CellPoint(-1, -1) : CellPoint(1, 1)));
        EXPECT_EQ(IsSoundPlaying(kStepSound), c.sound);
        EXPECT_EQ(std::ranges::count(calls, "UpdateTutorialInventory") != 0, c.inventoryUpdate);
        EXPECT_EQ(battle->tutorialTime != 0, c.tutorialTime);
        if (c.tutorialTime) {
            // Compared for equality, so this relies on the core clock standing still between the
            // trigger and this line.
            EXPECT_EQ(battle->tutorialTime, CoreNow());
        }
        const IntrusivePtr<HintScreen> hint = TopHint();
        ASSERT_EQ(hint != nullptr, !c.hint.empty());
        if (hint) {
            EXPECT_EQ(hint->GetText(), Text(c.hint));
        }
    }
    StopSound(kStepSound);
}

TEST_F(TutorialGuidance, TheStartHintPointsAtThePlayerListAndASecondStartOpensItAgain)
{
    Restart(0);
    BattleController::OnTutorialTrigger(script, "trigger_onstart");
    const IntrusivePtr<HintScreen> first = TopHint();
    ASSERT_TRUE(first && first->GetArrow());
    // The arrow follows the screen size: at 1024 by 768 it would stand at x = 512 - 100 = 412 and
    // y = 40 - 384 = -344.
    EXPECT_EQ(first->GetArrow()->GetPosition(), Vector3(ScreenWidth / 2 - 100, 40 - ScreenHeight / 2, -1.0f));
    EXPECT_FLOAT_EQ(first->GetArrow()->GetRotation(), -1.0f);
    // The handler is compared here and called directly further down, so the test does not need to
    // close the screen itself.
    EXPECT_EQ(first->onClosed, &BattleController::OnStartHintClosed);

    battle->tutorialStep = 3;
    BattleController::OnTutorialTrigger(script, "trigger_onstart");
    // A different object shows that a new screen was opened and the first was not reused. The step
    // also falls back from 3 to 1.
    EXPECT_NE(TopHint(), first);
    EXPECT_EQ(TopHint()->GetText(), Text("tutorial1.about_playerlist"));
    EXPECT_EQ(battle->tutorialStep, 1);

    // Closing it shows which unit to select.
    BattleController::OnStartHintClosed();
    EXPECT_EQ(HintCell(), CellPoint(6, 6));
    ASSERT_TRUE(MapView::Instance()->GetHint());
}

TEST_F(TutorialGuidance, TheContainerHintStandsLowWhileTheViewScrollsToTheCrateOnTheCoreClock)
{
    Restart(5);
    MapView* view = MapView::Instance();
    view->SetScrollPosition(Vector2(0, 0));
    BattleController::OnTutorialTrigger(script, "trigger_unit1_in_zone3");
    const IntrusivePtr<HintScreen> hint = TopHint();
    ASSERT_TRUE(hint && hint->GetArrow());
    // Arrow and form are moved by 120 in opposite directions along y, so the arrow stays clear of
    // the form's centre.
    EXPECT_EQ(hint->GetArrow()->GetPosition(), Vector3(0.0f, -120.0f, -1.0f));
    EXPECT_FLOAT_EQ(hint->GetArrow()->GetRotation(), -1.5708f);
    ASSERT_TRUE(hint->GetComponent("form"));
    EXPECT_EQ(hint->GetComponent("form")->GetPosition(), Vector3(0.0f, 120.0f, 0.0f));
    EXPECT_EQ(hint->onClosed, &BattleController::OnContainerHintClosed);
    // While the hint is open the view runs on the application's own timer, so the scroll goes on;
    // closing the hint hands it back to the game timer. A change that skips the second half would
    // leave the view on the wrong clock.
    EXPECT_EQ(view->GetTimer(), Application::Instance()->GetTimer());
    const Vector3 crate = view->CellToScreen(CellPoint(17, 18), false);
    // The scroll target is the negated screen position of the crate's cell: a crate at (300, 200)
    // would need a scroll of (-300, -200).
    EXPECT_EQ(view->GetScrollTarget(), Vector2(-crate.x, -crate.y));

    BattleController::OnContainerHintClosed();
    EXPECT_EQ(view->GetTimer(), Application::Instance()->GetGameTimer());
}

TEST_F(TutorialGuidance, AWatcherOrAnotherScriptGetsNoGuidance)
{
    // Each round breaks one condition alone: the watcher still has the tutorial1 script, and the
    // other script is seen by a player who is no watcher.
    for (const bool watcher : { true, false }) {
        SCOPED_TRACE(watcher ? "a watcher" : "another script");
        Restart(0);
        battle->spectator = watcher;
        if (!watcher)
            script->name = "tutorial2";
        // In a tutorial that is followed, these would open a hint screen, move the step to 3 and
        // set tutorialTime, so each would leave a trace in the checks below.
        for (const char* trigger : { "trigger_onstart", "trigger_all_units_in_zone1", "trigger_manikin2_eliminated" })
            BattleController::OnTutorialTrigger(script, trigger);
        EXPECT_FALSE(TopHint());
        EXPECT_EQ(battle->tutorialStep, 0);
        EXPECT_EQ(battle->tutorialTime, 0);
        EXPECT_EQ(HintCell(), CellPoint(-1, -1));
    }
}

// Puts one state in place per case and compares all four callouts, so a callout that appears
// beside the expected one fails too. Most cases run at step 0, where the inventory, switch and
// action point callouts depend on slots and points alone.
TEST_F(TutorialGuidance, TheButtonCalloutsFollowTheirConditions)
{
    // Inventory, weapon switch, end of turn, action points.
    using Shown = std::vector<bool>;
    struct Case {
        std::string name;
        std::function<void()> prepare {};
        Shown shown { false, false, false, false };
    };
    // Empties the slots but leaves the container alone, so the weapon in the bag is still there to
    // be equipped.
    const auto unarmed = [this](int8_t points) {
        UnitOf(kActor)->unit->equipSlots = { 0, 0, 0 };
        UnitOf(kActor)->status.commonAp = points;
    };
    // Two main points are too few for a shot with the weapon in hand, yet not zero, so the
    // callouts seen here come from the step and not from the rule for a unit without points.
    const auto outOfShots = [this](int32_t step) {
        battle->tutorialStep = step;
        UnitOf(kActor)->status.commonAp = 2;
    };
    const std::vector<Case> cases = {
        { .name = "unarmed with a weapon in the bag and 2 main points", .prepare = [=] { unarmed(2); },
            .shown = { true, false, false, false } },
        { .name = "unarmed with 1 main point", .prepare = [=] { unarmed(1); } },
        { .name = "unarmed with bonus points only",
            .prepare =
                [=, this] {
                    unarmed(1);
                    // Five bonus points on top of one main point still bring no inventory callout,
                    // since the two points needed must be main ones.
                    UnitOf(kActor)->status.moveAp = 5;
                } },
        { .name = "an experienced player in an ordinary battle",
            .prepare =
                [=, this] {
                    unarmed(2);
                    SetKind(1);
                    // Experience of 5 hides the callout in game type 1; the next case has the same
                    // experience in type 0 and still shows it.
                    client->ownPlayer->counters[Player::kCounterExperience] = 5;
                } },
        { .name = "an experienced player in the tutorial",
            .prepare =
                [=, this] {
                    unarmed(2);
                    client->ownPlayer->counters[Player::kCounterExperience] = 5;
                },
            .shown = { true, false, false, false } },
        { .name = "a new player in an ordinary battle",
            .prepare =
                [=, this] {
                    unarmed(2);
                    SetKind(1);
                },
            .shown = { true, false, false, false } },
        { .name = "a watcher",
            .prepare =
                [=, this] {
                    unarmed(2);
                    battle->spectator = true;
                } },
        { .name = "another screen on top",
            .prepare =
                [=] {
                    unarmed(2);
                    // Any screen above the battle screen will do here; its text plays no part.
                    ScreenManager::Instance()->Push(MakeCounted<HintScreen>("x"), 0, true);
                } },
        { .name = "only the second slot armed",
            .prepare =
                [this] {
                    UnitOf(kActor)->unit->equipSlots = { 0, 0, kRifleItem };
                    // One main point is enough for the switch callout, whereas the inventory
                    // callout needs two.
                    UnitOf(kActor)->status.commonAp = 1;
                },
            .shown = { false, true, false, false } },
        { .name = "only the second slot armed, no points but the switch paid",
            .prepare =
                [this] {
                    UnitOf(kActor)->unit->equipSlots = { 0, 0, kRifleItem };
                    UnitOf(kActor)->status.commonAp = 0;
                    // With the switch already paid for, the callout is expected even at zero
                    // points.
                    battle->SetWeaponSwitchCharged(true);
                },
            .shown = { false, true, false, false } },
        { .name = "no points left while a mate has some",
            .prepare =
                [this] {
                    UnitOf(kActor)->status.commonAp = 0;
                    // The mate's point makes the difference: this callout stands on the next unit
                    // button, which is of use when another unit can still act.
                    UnitOf(kMate)->status.commonAp = 1;
                },
            .shown = { false, false, false, true } },
        { .name = "no points left anywhere", .prepare = [this] { UnitOf(kActor)->status.commonAp = 0; } },
        { .name = "step 4 without a shot inside the target's zone", .prepare = [=] { outOfShots(4); },
            .shown = { false, false, true, true } },
        { .name = "step 4 without a shot outside the target's zone",
            .prepare =
                [=, this] {
                    outOfShots(4);
                    // The zone of manikin1 ends at (6, 6), so (7, 7) is just outside. The end of
                    // turn callout stays, the action point one goes.
                    UnitOf(kActor)->cell = CellPoint(7, 7);
                },
            .shown = { false, false, true, false } },
        { .name = "step 4 with a shot left", .prepare = [this] { battle->tutorialStep = 4; } },
        { .name = "step 4 during the replay's hold",
            .prepare =
                [=, this] {
                    outOfShots(4);
                    battle->HoldReplay(100);
                } },
        { .name = "step 4 during a walk",
            .prepare =
                [=, this] {
                    outOfShots(4);
                    // A walker that is set counts as a walk in progress, even one without any way
                    // points given.
                    battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
                } },
        { .name = "step 6 armed without a shot", .prepare = [=] { outOfShots(6); },
            .shown = { false, false, true, true } },
        { .name = "step 5 without a shot", .prepare = [=] { outOfShots(5); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        Reset(BattleController::kModeNone, 0);
        Restart(0);
        // Restart does not touch the game type, the experience or the paid switch, so they are put
        // back by hand before the case changes them.
        SetKind(0);
        client->ownPlayer->counters[Player::kCounterExperience] = 0;
        battle->SetWeaponSwitchCharged(false);
        // A callout left by the previous case could otherwise be taken for one of this case.
        DropCallouts();
        if (c.prepare)
            c.prepare();
        battle->UpdateTutorialInventory(UnitOf(kActor));
        EXPECT_EQ(Callouts(), c.shown);
    }
}

TEST_F(TutorialGuidance, ACalloutStandsOnItsButtonUntilItsConditionEnds)
{
    Restart(4);
    UnitOf(kActor)->status.commonAp = 2;
    battle->UpdateTutorialInventory(UnitOf(kActor));
    const IntrusivePtr<SceneNode> callout = Toolbar().apCallout;
    ASSERT_TRUE(callout);
    const Vector3 button = Toolbar().nextUnitButton->GetWorldPosition();
    EXPECT_EQ(callout->GetPosition(), button);
    EXPECT_EQ(callout->GetLayer(), 10);
    EXPECT_TRUE(callout->GetRegistration());
    // Searches the direct children for the first node whose texture name contains highlight_button
    // and answers whether it sits at (0, 0, -1). A node without children, or without such a child,
    // gives false.
    const auto framed = [](const HierarchyNode& node) {
        const IntrusivePtr<HierarchyNode::Attachment> children = node.GetChildren();
        if (!children)
            return false;
        for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
            const auto* frame = dynamic_cast<const SceneNode*>(child.Get());
            if (frame && frame->GetTextureName().find("highlight_button") != std::string::npos)
                return frame->GetPosition() == Vector3(0, 0, -1);
        }
        return false;
    };
    EXPECT_TRUE(framed(*callout)) << "the highlight frame";

    // Kept, not made again, while it holds.
    battle->UpdateTutorialInventory(UnitOf(kActor));
    EXPECT_EQ(Toolbar().apCallout, callout);

    // The unit leaves the target's zone: the callout goes at the next update.
    UnitOf(kActor)->cell = CellPoint(8, 5);
    battle->UpdateTutorialInventory(UnitOf(kActor));
    EXPECT_FALSE(Toolbar().apCallout);
    // The test's own pointer still holds the node, so its end is read from IsAlive and not from
    // the pointer.
    EXPECT_FALSE(callout->IsAlive());
    EXPECT_TRUE(Toolbar().endTurnCallout) << "still no shot left";
}

// A unit is still to go when it has main points and stands outside zone1. If the selected unit is
// one of these, or none is left, the hint stands on the zone's first cell (0, 0); otherwise it
// stands on the cell of the unit still to go.
TEST_F(TutorialGuidance, TheSecondStepPointsAtTheLastUnitStillToGoOrAtTheZone)
{
    struct Case {
        std::string name;
        std::function<void()> prepare {};
        CellPoint cell;
        std::string key;
    };
    // With the actor out of points and the mate at (6, 6) holding 3, the hint goes to (6, 6). Once
    // the mate is selected it goes to (0, 0), whatever its place among the units.
    const std::vector<Case> cases = {
        { .name = "no candidate",
            .prepare =
                [this] {
                    UnitOf(kActor)->status.commonAp = 0;
                    UnitOf(kMate)->status.commonAp = 0;
                },
            .cell = { 0, 0 }, .key = "tutorial1.go_zone1" },
        { .name = "the selected unit first among them", .cell = { 0, 0 }, .key = "tutorial1.go_zone1" },
        { .name = "the selected unit last among them", .prepare = [this] { battle->selectedUnitId = kMate; },
            .cell = { 0, 0 }, .key = "tutorial1.go_zone1" },
        { .name = "the selected unit without points",
            .prepare = [this] { UnitOf(kActor)->status.commonAp = 0; }, .cell = { 6, 6 }, .key = "tutorial1.select" },
        { .name = "the selected unit in the zone",
            .prepare = [this] { UnitOf(kActor)->cell = CellPoint(2, 1); }, .cell = { 6, 6 },
            .key = "tutorial1.select" },
        { .name = "the mate in the zone, another unit selected",
            .prepare =
                [this] {
                    battle->selectedUnitId = kMate;
                    UnitOf(kMate)->cell = CellPoint(1, 1);
                },
            .cell = { 5, 5 }, .key = "tutorial1.select" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        Reset(BattleController::kModeNone, 0);
        Restart(2);
        // Makes the mate a unit still to go by default; it must follow Arrange and come before the
        // case's own changes.
        UnitOf(kMate)->status.commonAp = 3;
        if (c.prepare)
            c.prepare();
        battle->UpdateTutorialInventory(battle->FindLivingUnit(battle->selectedUnitId));
        EXPECT_EQ(HintCell(), c.cell);
        ASSERT_TRUE(MapView::Instance()->GetHint());

        // A hint standing there already stays as it is.
        const IntrusivePtr<SceneNode> standing = MapView::Instance()->GetHint();
        // The second step's guidance does not need a unit, so null is a valid argument, and the
        // same node must still be there afterwards.
        battle->UpdateTutorialInventory(nullptr);
        EXPECT_EQ(MapView::Instance()->GetHint(), standing);
    }
    // The text is the key's.
    Arrange();
    Reset(BattleController::kModeNone, 0);
    Restart(2);
    MapView::Instance()->ShowCellHint(CellPoint(-1, -1), "");
    std::string shown;
    // The map view asks this handler for the callout node and passes the text along, which lets
    // the test read the text. The returned node can be blank.
    MapView::Instance()->onHintCalloutRequested = [&shown](const std::string& text) {
        shown = text;
        return MakeCounted<SceneNode>();
    };
    battle->UpdateTutorialInventory(nullptr);
    EXPECT_EQ(shown, Text("tutorial1.go_zone1"));
}

TEST_F(TutorialGuidance, ClosingTheActionPointHintRunsTheSelectionActionThenTheCallouts)
{
    auto trigger = MakeCounted<ScriptTrigger>();
    trigger->name = "trigger_all_units_in_zone1";
    // The trigger starts disabled and the action lists it in triggerEnable, so finding it enabled
    // later proves that the action ran.
    trigger->enabled = false;
    script->triggers.push_back(trigger);
    auto action = MakeCounted<ScriptAction>();
    action->name = "action_unit_selected";
    action->triggerEnable = { "trigger_all_units_in_zone1" };
    script->actions.push_back(action);
    Restart(2);
    // With no points on either unit nobody is left to go, so the guidance must fall back to the
    // zone's cell (0, 0).
    UnitOf(kActor)->status.commonAp = 0;
    UnitOf(kMate)->status.commonAp = 0;
    BattleController::OnApHintClosed();
    EXPECT_TRUE(trigger->enabled);
    EXPECT_EQ(HintCell(), CellPoint(0, 0)) << "the second step's guidance ran";
}

TEST_F(TutorialGuidance, TheEquipmentHintOfAnInventoryUpdateStaysWhileOlderPopupsGo)
{
    Restart(4);
    // Lists the actor's unit among the client's own for the handling of the message; the entry is
    // emptied again at the end.
    client->units[0] = UnitOf(kActor)->unit;
    auto before = MakeCounted<HintScreen>("before");
    ScreenManager::Instance()->Push(before, 0, true);
    // The server's inventory update: the rifle in the first slot, the actor's container.
    IntrusivePtr<MemoryFile> container = MakeCounted<MemoryFile>();
    UnitOf(kActor)->container->Write(*container);
    // The body is the unit's number, the three slots with the rifle at index 1, then the
    // container: four 8-byte values, 32 bytes, before the container's content.
    const Bytes body = Concat({ Le64(kActor), Le64(0), Le64(kRifleItem), Le64(0), Content(container) });
    const MessageHandler handler = FindQueuedBattleHandler(518);
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler(ReceivedMessage(518, body)));
    const IntrusivePtr<HintScreen> hint = TopHint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetText(), Text("tutorial1.about_equip"));
    // The same message both removes older popups and opens the equipment hint, so the removal must
    // not take the new hint with it.
    EXPECT_FALSE(ScreenManager::Instance()->Contains(before.Get()));
    client->units[0] = nullptr;
}

} // namespace
