/*
 * Drives a UnitWayPointManager over routes in a fixture battle and compares the requests it sends.
 * Walk puts the actor on the first cell, then builds the walker, which cuts the route by the
 * actor's points. In the stepwise mode a call to Step sends a 509 request for the next cell, and
 * the following one waits until the actor stands on the walker's target. In the fast mode the
 * constructor itself sends the route, so settings and points have to be set before Walk.
 */
#include "ActionBattle.h"

#include "battle/view/MapView.h"
#include "client/config/UserConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ActionBattle with every cell free for the walker, one step at a time unless a test asks for the fast mode.
class WayPoints : public ActionBattle {
protected:
    // The settings belong to a singleton shared with other tests, so the mode set here outlasts
    // the fixture unless the destructor changes it back.
    WayPoints()
    {
        UserConfig::Instance()->settings.fastUnitMovement = false;
        FreeCells(12, 12);
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            if (operation == "UpdatePathPreview")
                previews.push_back(arguments.front());
        });
    }

    // The probe captures this fixture and writes to previews, so it is detached before the members
    // are destroyed.
    ~WayPoints() override
    {
        battle->SetEventProbe(nullptr);
        UserConfig::Instance()->settings.fastUnitMovement = true;
    }

    // The whole matrix is replaced, which drops earlier blocks: call it before Block, not after.
    void FreeCells(int16_t width, int16_t height)
    {
        battle->passability = MakeCounted<Matrix<int32_t>>(width, height);
    }

    void Block(int16_t x, int16_t y) { battle->passability->At(x, y) = 1; }

    // The sum bounds the walk: 3 and 2 let five cells of a longer route through.
    void SetPoints(int8_t main, int8_t bonus)
    {
        UnitOf(kActor)->status.commonAp = main;
        UnitOf(kActor)->status.moveAp = bonus;
    }

    // The actor arrives where the walker sent it, as the server's map update would put it.
    void Arrive() { UnitOf(kActor)->cell = battle->wayPointWalker->target; }

    // The route must not be empty, because its first cell is read for the actor's place.
    // interactAtEnd is set after construction, so a fast walk has already sent its request by
    // then.
    IntrusivePtr<UnitWayPointManager> Walk(const std::vector<CellPoint>& route, bool interactAtEnd = false)
    {
        UnitOf(kActor)->cell = route.front();
        battle->wayPointWalker = MakeCounted<UnitWayPointManager>(route);
        battle->wayPointWalker->interactAtEnd = interactAtEnd;
        return battle->wayPointWalker;
    }

    // Both ends are included and the first cell is the start: Row(1, 1, 9) has nine cells, of
    // which eight are left to walk.
    static std::vector<CellPoint> Row(int16_t y, int16_t fromX, int16_t toX)
    {
        std::vector<CellPoint> cells;
        for (int16_t x = fromX; x <= toX; ++x)
            cells.emplace_back(x, y);
        return cells;
    }

    // Request 509 of the actor over the cells.
    static Bytes Move(const std::vector<CellPoint>& cells)
    {
        // Each coordinate takes one byte, so a cell past 255 can't be expressed here. Two cells
        // after the id give 255, 2, x, y, x, y.
        Bytes body = Concat({ Le64(kActor), { 255, static_cast<uint8_t>(cells.size()) } });
        for (const CellPoint& cell : cells) {
            body.push_back(static_cast<uint8_t>(cell.x));
            body.push_back(static_cast<uint8_t>(cell.y));
        }
        return body;
    }

    std::vector<int64_t> previews;
    // The battle writes to a log of its own.
    IntrusivePtr<LogCapture> battleLog { LogCapture::AttachToMainLog() };
};

TEST_F(WayPoints, EightCellsWithFivePointsSendFiveStepsEachAfterTheArrival)
{
    SetPoints(3, 2);
    const IntrusivePtr<UnitWayPointManager> walker = Walk(Row(1, 1, 9));
    EXPECT_EQ(walker->unit, UnitOf(kActor));
    EXPECT_EQ(walker->way.size(), 5u);
    EXPECT_EQ(walker->target, CellPoint(1, 1));
    EXPECT_EQ(previews, (std::vector<int64_t> { 0 })) << "the preview is cleared";
    for (int16_t x = 2; x <= 6; ++x) {
        // The first Step sends the cell; the second finds the actor still one cell short of the
        // target and must send nothing.
        walker->Step();
        walker->Step();
        ExpectReceived(509, Move({ { x, 1 } }));
        ExpectNothingMoreSent();
        Arrive();
    }
    EXPECT_TRUE(walker->way.empty());
    walker->Step();
    ExpectNothingMoreSent();
}

TEST_F(WayPoints, TheFastModeSendsTheWholeRouteAtOnceAndNothingAfter)
{
    UserConfig::Instance()->settings.fastUnitMovement = true;
    // No Step is needed, and the start cell (5, 5) is left out of the request.
    const IntrusivePtr<UnitWayPointManager> walker = Walk({ { 5, 5 }, { 6, 5 }, { 7, 6 }, { 8, 6 } });
    ExpectReceived(509, Move({ { 6, 5 }, { 7, 6 }, { 8, 6 } }));
    EXPECT_TRUE(walker->way.empty());
    UnitOf(kActor)->cell = CellPoint(8, 6);
    walker->Step();
    ExpectNothingMoreSent();
}

TEST_F(WayPoints, NoStepWhileAMapUpdateWaitsForTheReplay)
{
    const IntrusivePtr<UnitWayPointManager> walker = Walk(Row(2, 2, 4));
    // A queued 511 holds the step back but keeps the way, so the walk goes on to (3, 2) once the
    // queue is cleared.
    battle->QueueDatagram(MakeCounted<DataGram>(511));
    walker->Step();
    ExpectNothingMoreSent();
    // Other messages do not hold the walk.
    battle->ClearQueue();
    battle->QueueDatagram(MakeCounted<DataGram>(510));
    walker->Step();
    ExpectReceived(509, Move({ { 3, 2 } }));
    battle->ClearQueue();
}

TEST_F(WayPoints, ABlockedMiddleCellEndsTheWalk)
{
    const IntrusivePtr<UnitWayPointManager> walker = Walk(Row(3, 1, 5), true);
    // The cell is blocked after the walker was built, so the check has to happen at each step.
    // From (2, 3) the next cell is (3, 3), which empties the way; interactAtEnd changes nothing,
    // as this isn't the last cell.
    Block(3, 3);
    walker->Step();
    ExpectReceived(509, Move({ { 2, 3 } }));
    Arrive();
    walker->Step();
    EXPECT_TRUE(walker->way.empty());
    // Even with the actor put past the stop by hand, the emptied way doesn't resume.
    UnitOf(kActor)->cell = CellPoint(3, 3);
    walker->Step();
    ExpectNothingMoreSent();
}

TEST_F(WayPoints, AWalkWithoutAMatrixTakesNoStep)
{
    // Must come before Walk: the walker then has no matrix to ask, and Step drops the way instead
    // of treating the cells as free.
    battle->passability = nullptr;
    const IntrusivePtr<UnitWayPointManager> walker = Walk(Row(3, 1, 5));
    walker->Step();
    EXPECT_TRUE(walker->way.empty());
    ExpectNothingMoreSent();
}

TEST_F(WayPoints, AClosedContainerAtTheEndIsOpenedOnlyWithMainPointsLeft)
{
    struct Case {
        int8_t main;
        int8_t bonus;
        bool interactAtEnd;
        bool opened;
    };
    // With 0 main and 5 bonus points the actor still walks to (5, 3), but the opening isn't sent,
    // since bonus points pay for movement alone.
    const Case cases[] = { { 10, 0, true, true }, { 0, 5, true, false }, { 10, 0, false, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.main) << " " << int(c.bonus) << " " << c.interactAtEnd);
        Arrange();
        Reset(BattleController::kModeNone, 0);
        FreeCells(12, 12);
        // The chest's own cell is blocked, so the walk ends beside it at (5, 3) and the second
        // Step decides about the opening.
        Block(5, 2);
        SetPoints(c.main, c.bonus);
        // The returned pointer is a temporary and isn't kept, so the battle is left as the
        // walker's holder for the next Step.
        Walk({ { 5, 4 }, { 5, 3 }, { 5, 2 } }, c.interactAtEnd)->Step();
        ExpectReceived(509, Move({ { 5, 3 } }));
        Arrive();
        battle->LockActions(1000);
        // As the map update's replay steps it: only the controller holds the walker, and the opening drops it.
        battle->wayPointWalker->Step();
        if (c.opened) {
            ExpectReceived(515, Concat({ Le64(kActor), Le64(kFarChest) }));
            EXPECT_FALSE(battle->wayPointWalker);
        } else {
            ASSERT_TRUE(battle->wayPointWalker);
            EXPECT_TRUE(battle->wayPointWalker->way.empty());
        }
        ExpectNothingMoreSent();
    }
}

TEST_F(WayPoints, ACellBeyondTheWayPointsIsNeverSentTruncated)
{
    // The matrix is wide enough for the whole route, so the stop at 255 comes from the coordinate
    // and not from the map's edge.
    FreeCells(300, 4);
    const IntrusivePtr<UnitWayPointManager> walker = Walk(Row(1, 253, 257));
    walker->Step();
    ExpectReceived(509, Move({ { 254, 1 } }));
    Arrive();
    walker->Step();
    EXPECT_TRUE(walker->way.empty());
    ExpectNothingMoreSent();
    EXPECT_TRUE(battleLog->ContainsAtLevel("WayPointManager: cell (255, 1)", LogLevelWarning.value));

    // The fast mode cuts the route in front of the first unsendable cell: of 253 to 257, the cells
    // 253 and 254 still go out.
    UserConfig::Instance()->settings.fastUnitMovement = true;
    Walk(Row(2, 252, 257));
    ExpectReceived(509, Move({ { 253, 2 }, { 254, 2 } }));
    ExpectNothingMoreSent();
    EXPECT_TRUE(battleLog->ContainsAtLevel("WayPointManager: cell (255, 2)", LogLevelWarning.value));
}

TEST_F(WayPoints, WithoutTheSelectedLivingUnitThereIsNoWalk)
{
    UserConfig::Instance()->settings.fastUnitMovement = true;
    // Two ways to have no walker's unit: nothing selected, or the selected actor dead. The fast
    // mode is on, so a faulty constructor would send at once.
    for (const bool dead : { false, true }) {
        battle->selectedUnitId = dead ? kActor : 0;
        UnitOf(kActor)->deathTime = dead ? 1 : 0;
        const auto walker = MakeCounted<UnitWayPointManager>(std::vector<CellPoint> { { 5, 5 }, { 6, 5 } });
        EXPECT_FALSE(walker->unit);
        EXPECT_TRUE(walker->way.empty());
        walker->Step();
    }
    ExpectNothingMoreSent();
    EXPECT_TRUE(battleLog->ContainsAtLevel("WayPointManager: source unit not found", LogLevelInfo.value));
}

TEST_F(WayPoints, NegativePointsCountAsNoneAndAnEmptyRouteDoesNothing)
{
    UserConfig::Instance()->settings.fastUnitMovement = true;
    // The sum of -3 must be taken as zero steps, not used as a length for cutting the way.
    SetPoints(-3, 0);
    EXPECT_TRUE(Walk(Row(1, 1, 4))->way.empty());
    SetPoints(10, 0);
    previews.clear();
    // Built directly because Walk reads the route's first cell. The unit stays unset, so the empty
    // route is left before any lookup.
    const auto idle = MakeCounted<UnitWayPointManager>(std::vector<CellPoint> {});
    EXPECT_FALSE(idle->unit);
    EXPECT_TRUE(previews.empty()) << "an empty route prepares nothing";
    ExpectNothingMoreSent();
}

TEST_F(WayPoints, AUnitOffScreenIsScrolledToSmoothly)
{
    MapView* view = MapView::Instance();
    const Vector3 point = view->CellToScreen(CellPoint(1, 1), false);
    // Scrolling by the negated screen point brings the cell to the centre.
    const Vector2 centred(-point.x, -point.y);
    view->SetScrollPosition(centred);
    const Vector2 target = view->GetScrollTarget();
    Walk(Row(1, 1, 3));
    EXPECT_EQ(view->GetScrollTarget(), target) << "on screen";

    // Far enough sideways to put the cell off screen. The walk changes the scroll target at once,
    // while the position stays, as no time passes in between.
    const Vector2 away = centred + Vector2(2000, 0);
    view->SetScrollPosition(away);
    Walk(Row(1, 1, 3));
    EXPECT_EQ(view->GetScrollTarget(), centred);
    EXPECT_EQ(view->GetScrollPosition(), away) << "smoothly: not yet moved";
}

} // namespace
