/*
 * Selecting a unit is tested with all that follows from it: the marker, the panel, scrolling, the
 * tutorial's hint, stale walking poses and the exchange buttons over mates nearby. These belong
 * together because a selection ends the current action mode, and the return to no mode builds the
 * buttons. The first fixture calls the controller directly and reads the operation names recorded
 * by a probe; the last test clicks in the window and follows the request to the scripted peer.
 * Tests with a table arrange the battle anew for each row and apply the row's change on top.
 */
#include "ActionBattle.h"
#include "ScreenOnPeer.h"

#include "battle/view/GameScreen.h"
#include "battle/view/HintScreen.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "media/SceneGraph.h"
#include "model/world/GameScript.h"
#include "platform/HGE.h"
#include "support/BattleStartWire.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using UnitSelectionMode = BattleController::EActionMode;

// The ActionBattle with the own units in the team slots and the controller's calls recorded.
class UnitSelection : public ActionBattle {
protected:
    UnitSelection()
    {
        // The team slot becomes the tag of a mate's exchange button, so the mate in slot 1 gives
        // the tag 1.
        client->units[0] = MakeCounted<::Unit>(kOwnId, kActor);
        client->units[1] = MakeCounted<::Unit>(kOwnId, kMate);
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>&) {
            calls.push_back(operation);
        });
    }

    ~UnitSelection() override
    {
        // The probe writes to this fixture's list and has to be detached before the list is
        // destroyed. The team slots are emptied so these units do not stay behind in the client.
        battle->SetEventProbe(nullptr);
        client->units[0] = nullptr;
        client->units[1] = nullptr;
    }

    // The unit must have a figure, since the pointer is used unchecked, and the static cast
    // assumes a VisualUnit. A case that takes the figure away has to test for it before asking for
    // the marker.
    static VisualUnit& Figure(const IntrusivePtr<GameUnit>& unit) { return static_cast<VisualUnit&>(*unit->visual); }
    bool IsMarked(int64_t unitId) const { return Figure(UnitOf(unitId)).GetSelectorNode() != nullptr; }
    size_t Count(const std::string& operation) const { return std::ranges::count(calls, operation); }

    void EnterTutorial(int32_t step)
    {
        // Only the script's name and the step are set; nothing of the script is run here.
        battle->script = MakeCounted<GameScript>();
        battle->script->name = "tutorial1";
        battle->tutorialStep = step;
    }

    IntrusivePtr<HintScreen> TopHint() const
    {
        // Null unless the screen on top is a hint, so it also answers whether a hint is shown.
        return IntrusivePtr<HintScreen>(dynamic_cast<HintScreen*>(ScreenManager::Instance()->Top().Get()));
    }

    // The buttons made, in order.
    std::vector<IntrusivePtr<GUIComponent>> Buttons() const
    {
        std::vector<IntrusivePtr<GUIComponent>> made;
        for (const IntrusivePtr<GUIComponent>& button : battle->exchangeButtons) {
            // Empty places are skipped, so the size of the result is the number of buttons
            // standing.
            if (button)
                made.push_back(button);
        }
        return made;
    }

    std::vector<std::string> calls;
};

TEST_F(UnitSelection, OnlyOwnLivingShownUnitsAreSelected)
{
    struct Case {
        // The defaults describe a refusal: the call returns false, the actor stays selected, the
        // paid switch is kept and no marker is left. A row names only what differs.
        std::string name;
        int64_t id;
        std::function<void()> prepare {};
        bool selected { false };
        int64_t selectedAfter { kActor };
        bool paidAfter { true };
        bool hint { false };
        int32_t stepAfter { 0 };
        // The own unit under the selection marker; a refused choice still takes it away.
        int64_t marked { 0 };
    };
    // The returned value and the selection are separate things. For id 0 and for a mate without a
    // figure the call returns false, yet selectedUnitId has changed. The paid switch follows the
    // selection: it is kept in the rows where the actor stays selected and lost in those where the
    // selection changes.
    const std::vector<Case> cases = {
        { .name = "another player's unit", .id = kEnemy },
        { .name = "an ally of another player", .id = kAlly },
        { .name = "a dead mate", .id = kMate, .prepare = [this] { UnitOf(kMate)->status.hp = 0; } },
        { .name = "the selected unit again", .id = kActor, .selected = true, .marked = kActor },
        { .name = "another mate", .id = kMate, .selected = true, .selectedAfter = kMate, .paidAfter = false,
            .marked = kMate },
        { .name = "none", .id = 0, .selectedAfter = 0, .paidAfter = false },
        { .name = "a mate not shown", .id = kMate, .prepare = [this] { UnitOf(kMate)->visual = nullptr; },
            .selectedAfter = kMate, .paidAfter = false },
        { .name = "the tutorial's first attempt", .id = kMate, .prepare = [this] { EnterTutorial(0); },
            .marked = kActor },
        { .name = "a watcher of the tutorial", .id = kMate,
            .prepare =
                [this] {
                    // At step 0 a player's choice of the mate is refused, as in the row before; a
                    // watcher's choice goes through and leaves the step alone.
                    EnterTutorial(0);
                    battle->spectator = true;
                },
            .selected = true, .selectedAfter = kMate, .paidAfter = false, .marked = kMate },
        { .name = "the tutorial's next step", .id = kMate, .prepare = [this] { EnterTutorial(1); }, .selected = true,
            .selectedAfter = kMate, .paidAfter = false, .hint = true, .stepAfter = 2, .marked = kMate },
        { .name = "the tutorial later on", .id = kMate, .prepare = [this] { EnterTutorial(2); }, .selected = true,
            .selectedAfter = kMate, .paidAfter = false, .stepAfter = 2, .marked = kMate },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        Reset(UnitSelectionMode::kModeNone, 0);
        // The tutorial of an earlier row is taken away before the actor is selected, or it could
        // interfere with the common starting point.
        battle->script = nullptr;
        battle->spectator = false;
        battle->tutorialStep = 0;
        battle->SelectUnit(kActor, false);
        // Set after the selection, because a changed selection clears it.
        battle->SetWeaponSwitchCharged(true);
        // One row removes the mate's figure, so it is kept here and put back at the end of the
        // row.
        const IntrusivePtr<UnitFigure> mateFigure = UnitOf(kMate)->visual;
        if (c.prepare)
            c.prepare();
        EXPECT_EQ(battle->SelectUnit(c.id, false), c.selected);
        EXPECT_EQ(battle->selectedUnitId, c.selectedAfter);
        EXPECT_EQ(battle->IsWeaponSwitchCharged(), c.paidAfter);
        EXPECT_EQ(battle->tutorialStep, c.stepAfter);
        for (const int64_t own : { kActor, kMate }) {
            if (UnitOf(own)->visual) {
                EXPECT_EQ(IsMarked(own), own == c.marked) << own;
            }
        }
        EXPECT_EQ(TopHint() != nullptr, c.hint);
        // A hint left on top would be taken for the next row's.
        ScreenManager::Instance()->RemoveAll();
        UnitOf(kMate)->visual = mateFigure;
    }
}

TEST_F(UnitSelection, TheUnitPanelShowsTheSelectionAndNoneToo)
{
    ASSERT_TRUE(battle->SelectUnit(kMate, false));
    EXPECT_EQ(battle->gameScreen->GetPanelUnit(), UnitOf(kMate));
    // The call returns false for id 0 but still clears the selection, the panel and the marker.
    // The enemy tried afterwards leaves the selection at 0.
    EXPECT_FALSE(battle->SelectUnit(0, false));
    EXPECT_EQ(battle->gameScreen->GetPanelUnit(), nullptr);
    EXPECT_FALSE(IsMarked(kMate));
    EXPECT_FALSE(battle->SelectUnit(kEnemy, false));
    EXPECT_EQ(battle->selectedUnitId, 0);
}

TEST_F(UnitSelection, ASelectionScrollsOnRequestRebuildsTheRoutesOnTheOwnTurnAndEndsTheMode)
{
    MapView* view = MapView::Instance();
    const Vector3 point = view->CellToScreen(UnitOf(kMate)->GetPosition(), false);
    // Starting in another mode makes the return to kModeNone visible.
    Reset(UnitSelectionMode::kModeAreaAttack, 0);
    view->SetScrollPosition(Vector2(0, 0));
    calls.clear();
    ASSERT_TRUE(battle->SelectUnit(kMate, false));
    EXPECT_EQ(view->GetScrollPosition(), Vector2(0, 0));
    EXPECT_EQ(battle->actionMode, UnitSelectionMode::kModeNone);
    EXPECT_EQ(Count("RebuildRouteManager"), 1u);

    battle->turnPlayerId = kRivalId;
    calls.clear();
    // The mate is already selected, so the actor is chosen first to make the mate a real change
    // again. Both calls end the mode, which gives two SetActionMode operations, while no routes
    // are rebuilt in another player's turn.
    ASSERT_TRUE(battle->SelectUnit(kActor, true));
    ASSERT_TRUE(battle->SelectUnit(kMate, true));
    EXPECT_EQ(view->GetScrollPosition(), Vector2(-point.x, -point.y));
    EXPECT_EQ(Count("RebuildRouteManager"), 0u);
    EXPECT_EQ(Count("SetActionMode"), 2u);
}

TEST_F(UnitSelection, TheTutorialsActionPointHintComesOnceWithItsArrowAndCallback)
{
    EnterTutorial(1);
    // The armed actor's equipment hint came before.
    equipHintShown = true;
    // A hint on the map is put up beforehand so its removal can be seen: afterwards the hint cell
    // is (-1, -1).
    MapView::Instance()->ShowCellHint(CellPoint(2, 2), "select");
    ASSERT_TRUE(battle->SelectUnit(kMate, false));
    IntrusivePtr<HintScreen> hint = TopHint();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetText(), LanguageResources::Instance()->GetText("tutorial1.about_ap"));
    EXPECT_NE(hint->GetText(), "tutorial1.about_ap") << "the key has a text";
    ASSERT_TRUE(hint->GetArrow());
    EXPECT_EQ(hint->GetArrow()->GetPosition(), Vector3(-160.0f, ScreenHeight / 2 - 105.0f, -1.0f));
    EXPECT_FLOAT_EQ(hint->GetArrow()->GetRotation(), 2.356194f);
    EXPECT_EQ(hint->onClosed, &BattleController::OnApHintClosed);
    EXPECT_EQ(MapView::Instance()->GetHintCell(), CellPoint(-1, -1));
    EXPECT_EQ(battle->tutorialStep, 2);

    // The step is 2 by now, so a further selection has to leave the same hint on top, its callback
    // still not run.
    ASSERT_TRUE(battle->SelectUnit(kActor, false));
    EXPECT_EQ(TopHint(), hint) << "no second hint";
    EXPECT_EQ(Count("OnApHintClosed"), 0u);
    ScreenManager::Instance()->Remove(hint);
    // The test's own reference has to go as well, or it would keep the screen alive through the
    // task pass below.
    hint = nullptr;
    // The next pass drops the screen's task and with it the screen.
    Application::Instance()->GetTaskManager()->Update();
    EXPECT_EQ(Count("OnApHintClosed"), 1u);
}

TEST_F(UnitSelection, AStaleWalkingPoseStandsAtTheNextRefresh)
{
    VisualUnit& enemy = Figure(UnitOf(kEnemy));
    battle->turnPlayerId = kRivalId;
    Advance(100);
    battle->UpdateUnits();
    // Counted from here, the checks fall at 600, 620 and 650 ms. The pass at 600 is a refresh that
    // finds the pose still fresh, the one at 620 comes too soon after it to refresh again, and the
    // one at 650 finds the pose stale. The figure then stands, with the first number of its pose
    // unchanged.
    enemy.SetPose({ 3, UnitFaceManager::kWalking });
    Advance(600);
    battle->UpdateUnits();
    EXPECT_EQ(enemy.GetFaces().GetPose(), (FacePose { 3, UnitFaceManager::kWalking })) << "600 ms is not yet stale";
    Advance(20);
    battle->UpdateUnits();
    EXPECT_EQ(enemy.GetFaces().GetPose(), (FacePose { 3, UnitFaceManager::kWalking })) << "between two refreshes";
    Advance(30);
    battle->UpdateUnits();
    EXPECT_EQ(enemy.GetFaces().GetPose(), (FacePose { 3, UnitFaceManager::kStanding }));
    EXPECT_EQ(Count("RebuildRouteManager"), 0u) << "not the own turn: no stop";
}

TEST_F(UnitSelection, TheSelectedUnitsWalkKeepsItsPoseWhileTheWalkerHoldsWayPoints)
{
    VisualUnit& actor = Figure(UnitOf(kActor));
    auto walker = MakeCounted<UnitWayPointManager>();
    walker->unit = UnitOf(kActor);
    // Two cells are left to walk, so 700 ms do not count as a stall although an idle figure would
    // be stale by then. The pass stamps walkStart with the current time instead.
    walker->way = { CellPoint(6, 5), CellPoint(7, 5) };
    battle->wayPointWalker = walker;
    actor.SetPose({ 2, UnitFaceManager::kWalking });
    Advance(700);
    battle->UpdateUnits();
    EXPECT_EQ(actor.GetFaces().GetPose(), (FacePose { 2, UnitFaceManager::kWalking }));
    EXPECT_EQ(actor.walkStart, GameNow()) << "restamped";
    EXPECT_EQ(battle->wayPointWalker, walker);
    EXPECT_EQ(Count("RebuildRouteManager"), 0u);

    // The way is used up and no step comes: the walk has stalled.
    Reset(UnitSelectionMode::kModeAreaAttack, 0);
    // The walker is set after Reset, and the calls are cleared last, so the list compared below
    // holds only what the update itself did.
    battle->wayPointWalker = walker;
    walker->way.clear();
    calls.clear();
    Advance(700);
    battle->UpdateUnits();
    EXPECT_EQ(actor.GetFaces().GetPose(), (FacePose { 2, UnitFaceManager::kStanding }));
    EXPECT_FALSE(battle->wayPointWalker);
    // The order is part of the check: routes are rebuilt first, then the mode is set, then the
    // path preview follows.
    EXPECT_EQ(calls, (std::vector<std::string> { "RebuildRouteManager", "SetActionMode", "UpdatePathPreview" }));
    EXPECT_EQ(battle->actionMode, UnitSelectionMode::kModeNone);
}

TEST_F(UnitSelection, AStallKeepsThePetCommandMode)
{
    Reset(UnitSelectionMode::kModePetCommand, 0);
    Figure(UnitOf(kMate)).SetPose({ 5, UnitFaceManager::kWalking });
    // A walker with no unit and no way points is enough for a stall; the stale figure here is the
    // mate's.
    battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
    calls.clear();
    Advance(700);
    battle->UpdateUnits();
    EXPECT_FALSE(battle->wayPointWalker);
    // The walker is dropped and the routes are rebuilt as in any stall, but SetActionMode is
    // missing from the list, so a pet command being prepared survives.
    EXPECT_EQ(calls, (std::vector<std::string> { "RebuildRouteManager" }));
    EXPECT_EQ(battle->actionMode, UnitSelectionMode::kModePetCommand);
}

TEST_F(UnitSelection, ExchangeButtonsStandOverMatesBesideTheSelectedUnit)
{
    struct Case {
        std::string name;
        std::function<void()> prepare {};
        bool removeOnly { false };
        bool made { false };
    };
    // The actor stands on (5, 5) with the mate diagonally beside him, and each row changes one
    // condition. A button needs the own turn, no replay hold, a living and shown mate at most one
    // cell away in either direction, and at least 2 main points. Cells (7, 7) and (5, 7) are both
    // two away in some direction. It is enough if one of the two containers holds something.
    const std::vector<Case> cases = {
        { .name = "a mate on the diagonal", .made = true },
        { .name = "two main points", .prepare = [this] { UnitOf(kActor)->status.commonAp = 2; }, .made = true },
        { .name = "one main point", .prepare = [this] { UnitOf(kActor)->status.commonAp = 1; } },
        { .name = "bonus points do not count",
            .prepare =
                [this] {
                    UnitOf(kActor)->status.commonAp = 1;
                    UnitOf(kActor)->status.moveAp = 5;
                } },
        { .name = "remove only", .removeOnly = true },
        { .name = "the replay hold", .prepare = [this] { battle->HoldReplay(100); } },
        { .name = "another's turn", .prepare = [this] { battle->turnPlayerId = kRivalId; } },
        { .name = "no selection", .prepare = [this] { battle->selectedUnitId = 0; } },
        { .name = "a mate two cells off diagonally", .prepare = [this] { UnitOf(kMate)->cell = CellPoint(7, 7); } },
        { .name = "a mate two cells off straight", .prepare = [this] { UnitOf(kMate)->cell = CellPoint(5, 7); } },
        { .name = "a mate straight beside", .prepare = [this] { UnitOf(kMate)->cell = CellPoint(5, 6); },
            .made = true },
        { .name = "a dead mate", .prepare = [this] { UnitOf(kMate)->status.hp = 0; } },
        { .name = "a mate not shown", .prepare = [this] { UnitOf(kMate)->visual = nullptr; } },
        { .name = "both containers empty", .prepare = [this] { UnitOf(kActor)->container->Clear(); } },
        { .name = "only the mate's container filled",
            .prepare =
                [this] {
                    // The item is handed over before the actor's container is cleared, since it is
                    // looked up there.
                    UnitOf(kMate)->container->AddStuff(UnitOf(kActor)->container->FindById(kMedkitItem));
                    UnitOf(kActor)->container->Clear();
                },
            .made = true },
        { .name = "the selected unit walks",
            .prepare =
                [this] {
                    // A walk stands in the way only if the walker carries one of the two units; a
                    // walker without a unit, as in the last row, does not.
                    battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
                    battle->wayPointWalker->unit = UnitOf(kActor);
                } },
        { .name = "the mate walks",
            .prepare =
                [this] {
                    battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
                    battle->wayPointWalker->unit = UnitOf(kMate);
                } },
        { .name = "another walk", .prepare = [this] { battle->wayPointWalker = MakeCounted<UnitWayPointManager>(); },
            .made = true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Arrange();
        Reset(UnitSelectionMode::kModeNone, 0);
        const IntrusivePtr<UnitFigure> mateFigure = UnitOf(kMate)->visual;
        if (c.prepare)
            c.prepare();
        EXPECT_EQ(battle->ShowExchangeButton(c.removeOnly), c.made);
        EXPECT_EQ(Buttons().size(), c.made ? 1u : 0u);
        // Put back for the next row, as one row takes the figure away.
        UnitOf(kMate)->visual = mateFigure;
    }
}

TEST_F(UnitSelection, TheExchangeButtonHangsUnderTheMateAndAsksForTheExchange)
{
    battle->SelectUnit(kActor, false);
    const std::vector<IntrusivePtr<GUIComponent>> made = Buttons();
    ASSERT_EQ(made.size(), 1u) << "the mode's return builds the buttons";
    const IntrusivePtr<GUIComponent> button = made.front();
    EXPECT_EQ(button->GetTag(), 1) << "the mate's team slot";
    EXPECT_EQ(button->GetWidth(), 22);
    EXPECT_EQ(button->GetHeight(), 22);
    EXPECT_EQ(button->GetPosition(), Vector3(0, -90, -20));
    EXPECT_EQ(button->GetHint(), LanguageResources::Instance()->GetText("hint.exchange_items"));
    EXPECT_NE(button->GetHint(), "hint.exchange_items") << "the key has a text";
    EXPECT_EQ(button->GetCaption(), "#{btn_change}");
    // The button has two parents. As a component it belongs to the screen's root, while its scene
    // node hangs under the mate's figure, so its position is relative to that figure.
    EXPECT_EQ(button->GetParent(), battle->gameScreen->GetRootComponent().Get());
    ASSERT_TRUE(button->GetNode());
    EXPECT_EQ(button->GetNode()->GetParent(), UnitOf(kMate)->visual->GetNode().Get());
    EXPECT_NE(button->GetNode()->GetTextureName().find("game_button_22x22"), std::string::npos) << "the template's art";

    // The next mode removes the button.
    battle->SetActionMode(UnitSelectionMode::kModeAreaAttack, 0);
    EXPECT_TRUE(Buttons().empty());
    // The button is still held here, so it can be asked after its removal: either it has no
    // parent, or the parent no longer lists it.
    EXPECT_FALSE(button->GetParent() && std::ranges::count(button->GetParent()->GetChildren(), button) != 0);

    battle->SetActionMode(UnitSelectionMode::kModeNone, 0);
    ASSERT_EQ(Buttons().size(), 1u);
    Buttons().front()->Click(true);
    ExpectReceived(515, Concat({ Le64(kActor), Le64(kMate) }));
    // The click itself sets both locks; no answer from the peer is played in between.
    EXPECT_TRUE(battle->AreActionsLocked());
    EXPECT_TRUE(battle->IsInventoryLocked());

    // Clicking while the selected unit walks asks nothing; a tag that is no team slot neither.
    battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
    battle->wayPointWalker->unit = UnitOf(kActor);
    Buttons().front()->Click(true);
    battle->wayPointWalker = nullptr;
    // The tag is what leads from the button to the mate, and -1 names no team slot.
    Buttons().front()->SetTag(-1);
    Buttons().front()->Click(true);
    // A single check serves both clicks, since a message sent by either would turn up here.
    ExpectNothingMoreSent();
}

// The battle screen in a window taking the mouse, the session connected to the scripted peer; two own units side
// by side in the own turn.
class ExchangeOnScreen : public ScreenOnPeer {
protected:
    IntrusivePtr<GameUnit> UnitOf(int64_t id) const { return battle->unitManager->FindUnit(id); }
};

TEST_F(ExchangeOnScreen, AClickOnTheButtonOverTheMateAsksForTheExchange)
{
    // The setup meets the conditions for a button one by one: own turn, both units alive, 6 main
    // points, neighbouring cells and an item with the actor. Drop one and the selection below
    // makes no button.
    battle->turnPlayerId = kOwnId;
    for (const int64_t id : { kActor, kMate }) {
        const IntrusivePtr<GameUnit> unit = UnitOf(id);
        unit->status.hp = 40;
        unit->status.commonAp = 6;
        unit->container = MakeCounted<GameContainer>(id, 30);
    }
    UnitOf(kActor)->cell = CellPoint(5, 5);
    UnitOf(kMate)->cell = CellPoint(6, 5);
    UnitOf(kActor)->container->AddStuff(MakeItem(101, 20001));
    ASSERT_TRUE(battle->SelectUnit(kActor, false));
    const IntrusivePtr<GUIComponent> button = battle->exchangeButtons[0];
    ASSERT_TRUE(button);
    // ClickOn can fail inside a helper, which would not stop this test by itself; the wrapper ends
    // it before it waits for a request that cannot come.
    ASSERT_NO_FATAL_FAILURE(ClickOn(*button));
    ExpectReceived(515, Concat({ Le64(kActor), Le64(kMate) }));
    ExpectNothingMoreSent();
}

} // namespace
