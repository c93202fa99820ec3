/*
 * Checks how a battle pet follows its owner's unit, idles, hides and is released, and how the pet
 * manager drives and finds pets. The fixture fills the shared BattleController with a small free
 * map, matrices for passability and visibility, a unit manager and a pet manager, and its helpers
 * put pets and masters into them. A test then moves the manual clock, calls Update by hand and
 * compares the pet's cell, remaining way, pose, key frames or map marker. Chance is made
 * repeatable by seeding std::srand and replaying the same draws, so the order of the draws
 * matters.
 */
#include "support/MapObjectText.h"
#include "battle/control/BattleController.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualPetManager.h"
#include "battle/view/VisualUnit.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>

namespace {

constexpr int16_t kPetMapSize = 10;
constexpr int64_t kPetOwner = 801;
constexpr int64_t kPetStranger = 802;
constexpr int32_t kPetDogFace = 9000;
constexpr int16_t kMasterHp = 40;
// Stands for "no cell": pets and figures placed here are off the map, and Drawn returns it when no
// try succeeds.
const CellPoint kPetOffMap(-1, -1);

// BattleController is a singleton that outlives a single test, so the constructor replaces the
// maps and managers a test may have changed instead of relying on what the previous one left.
class Pets : public testing::Test {
protected:
    Pets()
    {
        Application::Instance();
        // Early in the battle: the ten-second rule of a pet made now has not come due.
        Advance(2000);
        UseDataPrototypes(folder);
        InstallBattleView();
        MapView::Instance()->Setup(kPetMapSize, kPetMapSize, nullptr);
        battle->SetRunning(true);
        battle->visualMap = MakeCounted<VisualMap>(map);
        // A cell of 0 can be walked and a cell of 1 cannot; the corridor test closes the map with
        // 1 and reopens one row with 0.
        battle->passability = MakeCounted<Matrix<int32_t>>(kPetMapSize, kPetMapSize);
        battle->visibility = MakeCounted<Matrix<int32_t>>(kPetMapSize, kPetMapSize);
        // Everything is in sight at first. Tests that need a hiding place set cells back to 0.
        battle->visibility->Fill(1);
        battle->petManager = MakeCounted<VisualPetManager>();
        battle->unitManager = MakeCounted<GameUnitManager>(GameUnitManager::UnitList {});
    }

    // The clock moves first and the timers run after it, so that Now() and the tasks see the new
    // time. Pets are not stepped here; tests call Update themselves afterwards.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    static int64_t Now() { return Application::Instance()->GetGameTimer()->GetTime(); }

    // A standing unit of the owner, shown on its cell (or off the map).
    IntrusivePtr<GameUnit> Master(const CellPoint& cell, int64_t owner = kPetOwner)
    {
        auto unit = MakeCounted<GameUnit>();
        unit->unit = MakeCounted<Unit>(owner, ++lastUnitId);
        unit->status.hp = kMasterHp;
        unit->cell = cell;
        unit->CreateVisual();
        // The list keeps growing, and the manager is rebuilt from the whole of it, so masters made
        // earlier stay in the battle. A test that loops over cases clears units before starting
        // the next one.
        units.push_back(unit);
        battle->unitManager = MakeCounted<GameUnitManager>(units);
        return unit;
    }

    static VisualUnit& Figure(const GameUnit& unit) { return dynamic_cast<VisualUnit&>(*unit.visual); }

    // The pet joins the manager before it gets a cell. Without a cell argument it stays off the
    // map, unseen, as a newly made pet is.
    IntrusivePtr<VisualPet> Pet(const CellPoint& cell = kPetOffMap, int64_t owner = kPetOwner)
    {
        auto pet = MakeCounted<VisualPet>(owner, kPetDogFace);
        battle->petManager->Add(pet);
        if (cell.x >= 0)
            pet->SetCell(cell, 3);
        return pet;
    }

    // A placed pet with its master, ready for a movement decision but not for an idle animation.
    IntrusivePtr<VisualPet> Settled(const CellPoint& petCell, const CellPoint& masterCell)
    {
        // Placing the pet sets its moveStart to the present, and the pause must be exceeded, not
        // just reached, hence the one extra millisecond. Setting the owner unit directly spares
        // the pet its search for one. Refreshing idleTime last keeps the idle animation from using
        // up a random draw that the test has counted for something else.
        IntrusivePtr<VisualPet> pet = Pet(petCell);
        pet->SetOwnerUnit(Master(masterCell));
        Advance(VisualPet::kDecisionPause + 1);
        pet->idleTime = Now();
        return pet;
    }

    // A pet's marker is recognised by the key stored in its radius field, for example -1102 for
    // serial 2. The key is stored unchanged, so comparing floats exactly works. The result points
    // into the map's list, so tests ask again after each move instead of keeping it.
    const MapMarker* MarkerOf(const VisualPet& pet) const
    {
        for (const MapMarker& marker : map->GetMarkers()) {
            if (marker.radius == pet.GetMarkerKey())
                return &marker;
        }
        return nullptr;
    }

    // The cell FindPathNear picks on a free map after srand(seed): the same draws, y before x.
    CellPoint Drawn(unsigned seed, const CellPoint& target, int16_t radius) const
    {
        // Reseeds the shared generator, so a caller must call srand again before running the code
        // under test.
        std::srand(seed);
        for (int tries = 0; tries < VisualPet::kNearTries; ++tries) {
            CellPoint cell;
            // With radius 2 the remainder is 0 to 3, which gives offsets from +2 down to -1. For
            // target (5, 5), draws with remainders 0 and 3 give y = 7 and x = 4.
            cell.y = static_cast<int16_t>(target.y + radius - std::rand() % (2 * radius));
            cell.x = static_cast<int16_t>(target.x + radius - std::rand() % (2 * radius));
            // A rejected try has still used two draws, so the next one goes on further along the
            // sequence. Near a corner such as (9, 9) only offsets -1 and 0 stay on the map, and
            // retries are frequent.
            if (!(cell == target) && map->IsInBounds(cell))
                return cell;
        }
        return kPetOffMap;
    }

    // Makes an obstacle through a map item, leaving the test's own passability matrix unwritten,
    // so that a cell can close after a way was laid across it.
    void Wall(const CellPoint& cell)
    {
        auto item = MakeCounted<MapItem>(cell, MakeMapObject("wall", 0, { { 0, 0, { { 4 } } } }));
        item->id = ++lastItemId;
        item->SetState(0, 0);
        map->AddItem(item, 0);
    }

    // Members are initialised in this order, so the manual clock is in place before the battle
    // controller is fetched and before the constructor body reads a timer.
    ManualClock clock;
    TempFolder folder;
    BattleController* battle { BattleController::Instance() };
    IntrusivePtr<Map> map { MakeCounted<Map>(kPetMapSize, kPetMapSize) };
    GameUnitManager::UnitList units;
    int64_t lastUnitId { 0 };
    int64_t lastItemId { 0 };
};

TEST_F(Pets, AreBuiltOffTheMapUnseenWithTheirLookAndTask)
{
    IntrusivePtr<VisualPet> first = Pet();
    IntrusivePtr<VisualPet> second = Pet();
    EXPECT_EQ(first->GetSerial(), 1);
    EXPECT_EQ(second->GetSerial(), 2);
    EXPECT_EQ(second->GetMarkerKey(), -1102.0f);
    // Replacing the manager drops its hold on both pets, but the local pointers keep them alive
    // for the checks below.
    battle->petManager = MakeCounted<VisualPetManager>();
    EXPECT_EQ(Pet()->GetSerial(), 1) << "a new manager counts again";

    const IntrusivePtr<SceneNode>& node = first->GetNode();
    EXPECT_EQ(node->GetParent(), MapView::Instance()->GetRoot().Get());
    EXPECT_EQ(node->GetTimer(), Application::Instance()->GetGameTimer());
    EXPECT_EQ(node->GetAlpha(), 0);
    EXPECT_EQ(node->GetLayer(), VisualPet::kLayer);
    ASSERT_NE(first->GetTeamColorNode(), nullptr);
    EXPECT_EQ(Children(*node), (std::vector<IntrusivePtr<SceneNode>> { first->GetFaceNode(),
                                   first->GetTeamColorNode() }));
    EXPECT_FALSE(first->IsPlaced());
    EXPECT_TRUE(first->IsLookingForOwner());
    // A pose is the facing followed by the animation; animation 0 is standing and 1 is walking.
    EXPECT_EQ(first->GetPose(), (FacePose { 7, 0 })) << "the placement off the map turns it to 7";
    EXPECT_EQ(map->GetMarkers().size(), 0u);

    const IntrusivePtr<VisualPet::FaceUpdateTask> task = first->GetFaceTask();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->name, "AnimalUpdateTask");
    EXPECT_EQ(task->GetPeriod(), 20);
    EXPECT_TRUE(task->IsAlive());

    // Released: the task ends, the parts go at once and the body a second later.
    const IntrusivePtr<SceneNode> body = node;
    // Counted copies are needed here: node is merely a reference taken from the pet, and the nodes
    // must outlive the pet to be asked whether they are alive.
    const IntrusivePtr<SceneNode> ring = first->GetTeamColorNode();
    battle->petManager = nullptr;
    // The manager that once held this pet is already gone, so this gives up the last reference and
    // destroys the pet.
    first = nullptr;
    EXPECT_FALSE(task->IsAlive());
    EXPECT_FALSE(ring->IsAlive());
    EXPECT_TRUE(body->IsAlive());
    Advance(VisualPet::kLingerTime);
    EXPECT_FALSE(body->IsAlive());
}

TEST_F(Pets, ShowUpAtOnceStepIn200MsAndLeaveWithTheirMarker)
{
    IntrusivePtr<VisualPet> pet = Pet();
    const IntrusivePtr<SceneNode>& node = pet->GetNode();
    // The position a body should have on a cell. Its z is minus the screen y, so depth follows the
    // row on the screen.
    const auto target = [](const CellPoint& cell) {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        return Vector3(point.x, point.y, -point.y);
    };

    pet->SetCell(CellPoint(2, 3), 5);
    EXPECT_EQ(node->GetPosition(), target(CellPoint(2, 3)));
    EXPECT_EQ(pet->GetPose(), (FacePose { 5, 0 }));
    EXPECT_EQ(pet->moveStart, Now());
    IntrusivePtr<Keyframe> fade = node->FindKeyframe(Now() + 200);
    ASSERT_NE(fade, nullptr);
    // The top byte is the opacity: 0xFFFFFFFF ends the fade in fully visible, and 0x00FFFFFF
    // further down ends the fade out invisible.
    EXPECT_EQ(fade->GetColor(), 0xFFFFFFFFu);
    ASSERT_NE(MarkerOf(*pet), nullptr);
    EXPECT_EQ(MarkerOf(*pet)->cell, CellPoint(2, 3));

    // Longer than the 200 ms fade, so the single key frame counted after the next SetCell can be
    // the step's own.
    Advance(300);
    // With -1 the pet turns the way it walks: from (2, 3) to (3, 3) the offset is (1, 0). On the
    // first placement the given direction 5 was taken instead.
    pet->SetCell(CellPoint(3, 3), -1);
    EXPECT_EQ(pet->GetPose(), (FacePose { CellOffsetToDirection(CellPoint(1, 0)), 1 }));
    EXPECT_EQ(pet->stepTime, Now());
    ASSERT_EQ(node->GetKeyframeCount(), 1u);
    IntrusivePtr<Keyframe> step = node->FindKeyframe(Now() + 200);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->GetPosition(), target(CellPoint(3, 3)));
    EXPECT_EQ(map->GetMarkers().size(), 1u) << "the entry moves along";
    EXPECT_EQ(MarkerOf(*pet)->cell, CellPoint(3, 3));

    Advance(300);
    pet->SetCell(kPetOffMap, -1);
    EXPECT_FALSE(pet->IsPlaced());
    fade = node->FindKeyframe(Now() + 200);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetColor(), 0x00FFFFFFu);
    EXPECT_EQ(MarkerOf(*pet), nullptr) << "no terrain stays see-through for a pet that left";
}

// The pet belongs to an owner without units and would leave at its first pass. That it is still
// placed after the Update of a stopped battle shows that the manager did not reach its pets.
TEST_F(Pets, TheManagerRunsEveryFiftyMillisecondsWhileTheBattleRuns)
{
    IntrusivePtr<VisualPet> pet = Pet(CellPoint(4, 4), kPetStranger);
    VisualPetManager& manager = *battle->petManager;
    battle->SetRunning(false);
    manager.Update();
    EXPECT_EQ(manager.GetLastUpdate(), 0);
    EXPECT_TRUE(pet->IsPlaced());

    battle->SetRunning(true);
    manager.Update();
    const int64_t first = Now();
    EXPECT_EQ(manager.GetLastUpdate(), first);
    // After 49 ms the call is ignored and the recorded time stays; one more millisecond makes
    // exactly 50, which is enough.
    Advance(49);
    manager.Update();
    EXPECT_EQ(manager.GetLastUpdate(), first);
    Advance(1);
    manager.Update();
    EXPECT_EQ(manager.GetLastUpdate(), first + 50);
}

TEST_F(Pets, AnOwnerlessPetLeavesAtItsFirstPassAndNeverComesBack)
{
    struct Case {
        const char* what;
        bool hadMaster;
    };
    for (const Case& test : { Case { "no unit at all", false }, Case { "its last unit fell", true } }) {
        SCOPED_TRACE(test.what);
        IntrusivePtr<VisualPet> pet = Pet(CellPoint(4, 4));
        if (test.hadMaster) {
            IntrusivePtr<GameUnit> master = Master(CellPoint(4, 6));
            pet->Update();
            EXPECT_EQ(pet->GetOwnerUnit(), master);
            // The master falls only after the pet has taken it as its own, so this case covers
            // losing a unit, while the other covers never finding one.
            master->status.hp = 0;
        }
        // A way still to be walked must not delay the leaving.
        pet->way = { CellPoint(4, 4), CellPoint(5, 4), CellPoint(6, 4) };
        pet->Update();
        EXPECT_FALSE(pet->IsPlaced());
        EXPECT_EQ(pet->GetOwnerUnit(), nullptr);
        EXPECT_FALSE(pet->IsLookingForOwner());
        // A new unit of the owner does not call it back either.
        Master(CellPoint(2, 2));
        // Forty passes of 300 ms make 12 seconds, longer than the decision pause, the idle pause
        // and the ten-second rule, so none of them brings the pet back.
        for (int pass = 0; pass < 40; ++pass) {
            Advance(300);
            pet->Update();
            ASSERT_FALSE(pet->IsPlaced()) << pass;
        }
        units.clear();
        battle->unitManager = MakeCounted<GameUnitManager>(units);
    }
}

TEST_F(Pets, ARouteNearATargetEndsOnADrawnCellOneBehindToTwoAhead)
{
    IntrusivePtr<VisualPet> pet = Pet(CellPoint(4, 0));
    // One target in the open, two in corners and one near the edge, where draws off the map have
    // to be repeated. The pet's cell (4, 0) lies outside the reach of all four, so a route never
    // ends where it starts.
    for (const CellPoint& target : { CellPoint(5, 5), CellPoint(0, 0), CellPoint(9, 9), CellPoint(8, 2) }) {
        for (unsigned seed = 1; seed <= 100; ++seed) {
            const CellPoint expected = Drawn(seed, target, 2);
            std::srand(seed);
            const std::vector<CellPoint> path = pet->FindPathNear(target, 2);
            // When the tries run out without a usable cell, the route must be empty too.
            if (expected == kPetOffMap) {
                EXPECT_TRUE(path.empty()) << seed;
                continue;
            }
            ASSERT_FALSE(path.empty()) << seed;
            EXPECT_EQ(path.front(), pet->GetCell());
            EXPECT_EQ(path.back(), expected) << seed;
            const CellPoint offset = path.back() - target;
            // The range is lopsided because the draw is radius minus a remainder below twice the
            // radius: 2 - 0 = 2 at one end and 2 - 3 = -1 at the other.
            for (int16_t axis : { offset.x, offset.y }) {
                EXPECT_GE(axis, -1) << seed;
                EXPECT_LE(axis, 2) << seed;
            }
        }
    }
    // Without a visual map there is nothing to search, and the answer is an empty route.
    battle->visualMap = nullptr;
    EXPECT_TRUE(pet->FindPathNear(CellPoint(5, 5), 2).empty());
}

TEST_F(Pets, APetFollowsFromFourCellsAwayAndOtherwiseOnlyByTheTenSecondRule)
{
    // Seeds whose first draw fires the ten-second rule and whose first draw does not.
    unsigned firing = 0;
    unsigned idle = 0;
    // The values of std::rand differ between C libraries, so suitable seeds are searched for
    // instead of written down. The loop ends once there is one of each kind.
    for (unsigned seed = 1; firing == 0 || idle == 0; ++seed) {
        std::srand(seed);
        (std::rand() % 3 == 0 ? firing : idle) = seed;
    }
    struct Case {
        const char* what;
        CellPoint master;
        int64_t sinceMove;
        unsigned seed;
        bool follows;
    };
    const CellPoint petCell(1, 1);
    // Distances are from (1, 1): (5, 1) is 4 away, (4, 4) is the root of 18 or 4.24, and (4, 3) is
    // the root of 13 or 3.6. Four cells already count as far. Both time limits must be exceeded:
    // 1000 ms is too soon and 1001 is not.
    const Case cases[] = {
        { "4.0 cells", CellPoint(5, 1), 1001, idle, true },
        { "4.24 cells", CellPoint(4, 4), 1001, idle, true },
        { "3.6 cells", CellPoint(4, 3), 1001, firing, false },
        { "3.6 cells after ten seconds, no luck", CellPoint(4, 3), 10001, idle, false },
        { "3.6 cells after ten seconds, lucky", CellPoint(4, 3), 10001, firing, true },
        { "4.0 cells, too soon", CellPoint(5, 1), 1000, idle, false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new manager and an empty unit list keep the pets and masters of earlier cases from
        // blocking cells in this one.
        battle->petManager = MakeCounted<VisualPetManager>();
        units.clear();
        IntrusivePtr<VisualPet> pet = Settled(petCell, test.master);
        pet->moveStart = Now() - test.sinceMove;
        const int64_t before = pet->moveStart;
        // The rule's draw comes first only when the distance does not decide.
        const bool ruleDraws = (test.master - petCell).Length() < 4.0f && test.sinceMove > 10000;
        std::srand(test.seed);
        if (ruleDraws)
            std::rand();
        const CellPoint expected = Drawn(test.seed, test.master, 2);
        // Drawn has used up numbers, so the seed is set again for the pet to start from the same
        // first draw.
        std::srand(test.seed);
        pet->Update();
        if (!test.follows) {
            EXPECT_TRUE(pet->way.empty());
            // Deciding to stay leaves moveStart alone, so the time since the last move keeps
            // adding up towards the ten-second rule.
            EXPECT_EQ(pet->moveStart, before);
            continue;
        }
        EXPECT_EQ(pet->moveStart, Now());
        ASSERT_FALSE(pet->way.empty());
        // When the rule draws first, the cell comes from later numbers than the ones Drawn
        // replayed, so the end cell is compared only where the distance decides.
        if (!ruleDraws) {
            EXPECT_EQ(pet->way.back(), expected);
        }
        EXPECT_EQ(pet->GetCell(), petCell) << "the first cell of the way is its own";
    }
}

TEST_F(Pets, APetAppearsOnTheNearestFreeCellBesideItsShownMaster)
{
    // Seen: the square of radius 2 round the master.
    for (int16_t x = 0; x < kPetMapSize; ++x) {
        for (int16_t y = 0; y < kPetMapSize; ++y)
            battle->visibility->At(x, y) = std::abs(x - 5) <= 2 && std::abs(y - 5) <= 2;
    }
    IntrusivePtr<GameUnit> master = Master(CellPoint(5, 5));
    IntrusivePtr<VisualPet> pet = Pet();
    // Asked before the pet appears, because a pet standing there could change which cell is the
    // nearest free one.
    const CellPoint expected = battle->FindNearestFreeCell(CellPoint(5, 5));
    ASSERT_TRUE(map->IsInBounds(expected));
    pet->idleTime = Now();
    pet->Update();
    EXPECT_EQ(pet->GetOwnerUnit(), master);
    EXPECT_EQ(pet->GetCell(), expected);
    // Other placements set moveStart to the present. Here it ends at zero, so appearing does not
    // count as a move that the next decision has to wait for.
    EXPECT_EQ(pet->moveStart, 0);
    EXPECT_EQ(battle->petManager->FindAtCell(expected), pet);

    // Without a shown master it waits off the map.
    IntrusivePtr<VisualPet> other = Pet(kPetOffMap, kPetStranger);
    Master(kPetOffMap, kPetStranger);
    other->idleTime = Now();
    other->Update();
    EXPECT_FALSE(other->IsPlaced());
}

TEST_F(Pets, APetWalksOutOfSightAfterItsMasterLeft)
{
    struct Case {
        const char* what;
        std::vector<CellPoint> hidden;
        std::deque<CellPoint> way;
    };
    const CellPoint petCell(4, 4);
    // The second column lists the unseen cells, the third the way expected. In the second case the
    // pet enters the unseen diagonal (3, 5) before it vanishes. In the last one (4, 3) is found
    // ahead of the diagonal (5, 3); otherwise the way would begin with (5, 3).
    const Case cases[] = {
        { "own cell unseen", { petCell, CellPoint(5, 5) }, { kPetOffMap } },
        { "a diagonal is stepped into first", { CellPoint(5, 5), CellPoint(3, 5) }, { CellPoint(3, 5), kPetOffMap } },
        { "a straight neighbour is not", { CellPoint(5, 5), CellPoint(3, 4) }, { kPetOffMap } },
        { "dx before dy", { CellPoint(5, 3), CellPoint(4, 3) }, { kPetOffMap } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        battle->visibility->Fill(1);
        for (const CellPoint& cell : test.hidden)
            battle->visibility->AtPoint(cell) = 0;
        battle->petManager = MakeCounted<VisualPetManager>();
        units.clear();
        IntrusivePtr<VisualPet> pet = Settled(petCell, CellPoint(4, 6));
        // Only the figure is taken off the map; the unit keeps its cell and its hit points. The
        // pet therefore goes by what is shown, and it still has an owner.
        pet->GetOwnerUnit()->visual->SetCell(kPetOffMap, -1);
        pet->Update();
        // The first cell of the way is taken at once.
        std::deque<CellPoint> left = test.way;
        EXPECT_EQ(pet->GetCell(), left.front());
        left.pop_front();
        EXPECT_EQ(pet->way, left);
        Advance(VisualPet::kStepTime + 1);
        pet->Update();
        EXPECT_FALSE(pet->IsPlaced());
        EXPECT_EQ(MarkerOf(*pet), nullptr);
    }

    // Nothing unseen next to it: back to where the master was last seen.
    battle->visibility->Fill(1);
    // One cell is unseen, but far from the pet's neighbours around (7, 7), so it must not be
    // chosen.
    battle->visibility->At(3, 9) = 0;
    battle->petManager = MakeCounted<VisualPetManager>();
    units.clear();
    IntrusivePtr<VisualPet> pet = Settled(CellPoint(7, 7), CellPoint(1, 8));
    pet->GetOwnerUnit()->visual->SetCell(kPetOffMap, -1);
    const CellPoint goal = battle->FindNearestFreeCell(CellPoint(1, 8));
    ASSERT_TRUE(map->IsInBounds(goal));
    pet->Update();
    ASSERT_FALSE(pet->way.empty());
    EXPECT_EQ(pet->way.back(), goal);
    EXPECT_TRUE(pet->IsPlaced());
}

TEST_F(Pets, AStepOntoACellTurnedObstacleDropsTheWholeWay)
{
    IntrusivePtr<VisualPet> pet = Settled(CellPoint(2, 2), CellPoint(2, 4));
    pet->way = { CellPoint(3, 2), CellPoint(4, 2), CellPoint(5, 2) };
    pet->Update();
    EXPECT_EQ(pet->GetCell(), CellPoint(3, 2));
    EXPECT_EQ(pet->GetPose().animation, 1);

    // Too soon for the next step.
    Advance(VisualPet::kStepTime);
    pet->Update();
    EXPECT_EQ(pet->GetCell(), CellPoint(3, 2));

    Wall(CellPoint(4, 2));
    Advance(1);
    pet->Update();
    EXPECT_EQ(pet->GetCell(), CellPoint(3, 2));
    // The free cell (5, 2) behind the wall is dropped as well; the pet does not try to get round.
    EXPECT_TRUE(pet->way.empty());
    Advance(VisualPet::kStepTime + 1);
    // Keeps an idle animation, numbered 2 to 4, from hiding the return to 0.
    pet->idleTime = Now();
    pet->Update();
    EXPECT_EQ(pet->GetPose().animation, 0) << "it stops walking";
}

TEST_F(Pets, PetsAndUnitsBlockEachOthersRoutes)
{
    // A corridor along row 5.
    battle->passability->Fill(1);
    for (int16_t x = 0; x < kPetMapSize; ++x)
        battle->passability->At(x, 5) = 0;
    IntrusivePtr<VisualPet> first = Pet(CellPoint(1, 5));
    IntrusivePtr<VisualPet> second = Pet(CellPoint(5, 5), kPetStranger);
    EXPECT_FALSE(first->SetDestination(CellPoint(8, 5), true));
    EXPECT_TRUE(first->way.empty());
    ASSERT_NE(first->GetRoutes(), nullptr);
    // The other pet's cell is entered in the route search as blocked, which closes the
    // one-cell-wide corridor between (1, 5) and (8, 5).
    EXPECT_TRUE(first->GetRoutes()->IsBlocked(second->GetCell()));
    EXPECT_TRUE(first->SetDestination(CellPoint(3, 5), true));
    EXPECT_EQ(first->way, (std::deque<CellPoint> { CellPoint(1, 5), CellPoint(2, 5), CellPoint(3, 5) }));
    EXPECT_TRUE(first->SetDestination(first->GetCell(), false)) << "already there";

    // The other pet moved off: a unit blocks the corridor instead.
    second->SetCell(CellPoint(5, 4), -1);
    EXPECT_TRUE(battle->petManager->SendPetTo(kPetOwner, CellPoint(8, 5)));
    EXPECT_EQ(first->way.back(), CellPoint(8, 5));
    Master(CellPoint(6, 5), kPetStranger);
    EXPECT_FALSE(battle->petManager->SendPetTo(kPetOwner, CellPoint(8, 5)));
    EXPECT_FALSE(battle->petManager->SendPetTo(999, CellPoint(2, 5))) << "no such pet";
    EXPECT_EQ(battle->petManager->FindByOwner(kPetStranger), second);
    EXPECT_EQ(battle->petManager->FindAtCell(CellPoint(5, 4)), second);
    EXPECT_EQ(battle->petManager->FindAtCell(CellPoint(5, 5)), nullptr);
}

TEST_F(Pets, OnlyPetsOnAScaredCellOfTheMapRunOff)
{
    IntrusivePtr<VisualPet> onCell = Pet(CellPoint(4, 4));
    IntrusivePtr<VisualPet> elsewhere = Pet(CellPoint(8, 8));
    IntrusivePtr<VisualPet> away = Pet();
    // The first cell equals the place of the pet that is off the map, so a comparison of cells
    // alone would scare it. The other two lie just past the right edge and above the map.
    for (const CellPoint& cell : { kPetOffMap, CellPoint(10, 4), CellPoint(4, -3) }) {
        std::srand(7);
        battle->petManager->ScarePets(cell);
        // If ScarePets had drawn a number, this would be the second or a later one after seed 7
        // and would differ from the first.
        const int next = std::rand();
        std::srand(7);
        EXPECT_EQ(next, std::rand()) << "nothing was drawn";
        EXPECT_TRUE(away->way.empty());
    }

    const CellPoint expected = Drawn(11, CellPoint(4, 4), 2);
    std::srand(11);
    battle->petManager->ScarePets(CellPoint(4, 4));
    ASSERT_FALSE(onCell->way.empty());
    EXPECT_EQ(onCell->way.back(), expected);
    EXPECT_TRUE(elsewhere->way.empty());
    EXPECT_TRUE(away->way.empty());
}

TEST_F(Pets, AnIdleAnimationComesEveryTwoSecondsAtBestAndHoldsTheSteps)
{
    unsigned firing = 0;
    unsigned idle = 0;
    for (unsigned seed = 1; firing == 0 || idle == 0; ++seed) {
        std::srand(seed);
        (std::rand() % 3 == 0 ? firing : idle) = seed;
    }
    struct Case {
        int64_t sinceIdle;
        unsigned seed;
        bool plays;
    };
    for (const Case& test : { Case { 2001, firing, true }, Case { 2001, idle, false }, Case { 2000, firing, false } }) {
        SCOPED_TRACE(test.sinceIdle);
        SCOPED_TRACE(test.seed);
        battle->petManager = MakeCounted<VisualPetManager>();
        units.clear();
        IntrusivePtr<VisualPet> pet = Settled(CellPoint(2, 2), CellPoint(2, 4));
        // A fresh moveStart rules out a movement decision, whose draws could otherwise come before
        // those of the animation.
        pet->moveStart = Now();
        pet->idleTime = Now() - test.sinceIdle;
        pet->way = { CellPoint(3, 2) };
        std::srand(test.seed);
        // The first draw decides whether an animation plays, the second which one: a remainder of
        // 0 to 2 gives animation 2 to 4.
        std::rand();
        const int32_t kind = 2 + std::rand() % 3;
        std::srand(test.seed);
        pet->Update();
        if (!test.plays) {
            // Without an animation the same pass takes the waiting step, so the two exclude each
            // other.
            EXPECT_EQ(pet->GetCell(), CellPoint(3, 2));
            continue;
        }
        EXPECT_EQ(pet->idleTime, Now());
        EXPECT_EQ(pet->GetPose().animation, kind);
        EXPECT_EQ(pet->GetCell(), CellPoint(2, 2)) << "no step while it plays";
        EXPECT_EQ(pet->way.size(), 1u);
    }
}

} // namespace
