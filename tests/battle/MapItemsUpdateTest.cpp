/*
 * Checks how a map items message changes the units of a running battle: where they stand, how they
 * face, whether the view scrolls, whether a walk goes on and how long the replay then holds. The
 * fixture drives the process-wide client and battle with a manual clock: Start begins a generated
 * battle, Replay sends records through the battle's queue, and Advance runs both timers. Advance
 * between two messages, since each one holds the replay for at least 290 ms. An event probe and a
 * callout hook collect what the battle did.
 */
#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "support/BattleStartWire.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"
#include "support/LogCapture.h"
#include "support/MapItemsWire.h"
#include "support/SoundCheck.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int64_t kMapItemsUpdateOwnId = 700;
constexpr int64_t kMapItemsUpdateRivalId = 701;
constexpr int64_t kMapItemsUpdateOwnUnit = 7001;
constexpr int64_t kMapItemsUpdateSecondUnit = 7002;
constexpr int64_t kMapItemsUpdateRivalUnit = 7011;
// Belongs to no unit of the battle, so a record with this id must be passed over.
constexpr int64_t kStranger = 4242;
constexpr uint16_t kMapItemsUpdateYard = 3;
constexpr uint32_t kMapItemsUpdateSeed = 12345;
constexpr uint16_t kMapItemsUpdateMapItems = 511;
constexpr int32_t kCalloutOverScreensLayer = 20;

class MapItemsUpdate : public testing::Test {
protected:
    MapItemsUpdate()
    {
        BaseFile::ShortStringLengths = true;
        UseDataPrototypes(folder);
        InstallHandlers();
        Advance(100000);
        client->ownPlayer = MakeCounted<Player>();
        client->ownPlayer->id = kMapItemsUpdateOwnId;
        client->ownPlayer->SetNick("Hero");
        client->ownPlayer->unitIds = { kMapItemsUpdateOwnUnit, kMapItemsUpdateSecondUnit, 0 };
        client->ownPlayer->counters[0] = 500;
        client->units[0] = MakeCounted<::Unit>(kMapItemsUpdateOwnId, kMapItemsUpdateOwnUnit);
        client->units[1] = MakeCounted<::Unit>(kMapItemsUpdateOwnId, kMapItemsUpdateSecondUnit);
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            probed.emplace_back(operation, arguments);
        });
        // A callout comes on the layer over every screen, as the client's own do.
        MapView::Instance()->onHintCalloutRequested = [this](const std::string& text) {
            // The node is handed over on layer 20, while the enemy test expects it on
            // MapView::kLabelLayer, so the battle has to place it there itself.
            callouts.push_back(text);
            auto callout = MakeCounted<SceneNode>();
            callout->SetLayer(kCalloutOverScreensLayer, true);
            return callout;
        };
    }

    ~MapItemsUpdate() override
    {
        // Both hooks capture the fixture, while the battle and the map view are singletons that
        // outlive it, so they have to go before the fixture does. The hint switch, the player and
        // the units are reset to keep them out of the next test.
        battle->SetEventProbe(nullptr);
        MapView::Instance()->onHintCalloutRequested = nullptr;
        enemyHintsOn = false;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        client->ownPlayer = nullptr;
        client->units[0] = nullptr;
        client->units[1] = nullptr;
    }

    void Advance(int64_t milliseconds)
    {
        // The clock moves in one jump and each timer then runs once, so timed work sees the whole
        // interval at a time and not frame by frame.
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    void Start()
    {
        BattleStartSpec spec;
        spec.params.settingId = kMapItemsUpdateYard;
        spec.params.seed = kMapItemsUpdateSeed;
        spec.participants = { { kMapItemsUpdateOwnId, "Hero", 1, 0, 0, 0 }, { kMapItemsUpdateRivalId, "Rival", 2, 1, 0, 0 } };
        spec.units = { { kMapItemsUpdateOwnId, kMapItemsUpdateOwnUnit, 1 }, { kMapItemsUpdateOwnId, kMapItemsUpdateSecondUnit, 1 }, { kMapItemsUpdateRivalId, kMapItemsUpdateRivalUnit, 2 } };
        // Computed from the same yard and seed as the parameters above; change them together, or
        // the check describes another map.
        spec.mapCheck = GeneratedMapCheck(kMapItemsUpdateYard, kMapItemsUpdateSeed, 0);
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        // A fatal assertion returns only from this method, so the tests wrap Start in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(battle->IsRunning());
        Advance(5000);
    }

    // Through the replay, as the message arrives.
    void Replay(const std::vector<MapItemRecord>& records)
    {
        // The first size check proves that nothing else was waiting, the second that the message
        // was taken and not left in the queue by an earlier hold.
        battle->QueueDatagram(ReceivedMessage(kMapItemsUpdateMapItems, MapItemsWire(records)));
        ASSERT_EQ(battle->GetQueueSize(), 1u);
        battle->DispatchNextDatagram();
        ASSERT_EQ(battle->GetQueueSize(), 0u);
    }

    IntrusivePtr<GameUnit> FindUnit(int64_t id) const { return battle->unitManager->FindUnit(id); }

    // The own unit walks on from the target: the target is where it stands once the last step is done.
    void Walk(const CellPoint& target, const CellPoint& next)
    {
        // With target (5, 7) and next (5, 8), the unit is on its step to (5, 7) and one cell of
        // the way remains after it.
        battle->selectedUnitId = kMapItemsUpdateOwnUnit;
        battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
        battle->wayPointWalker->unit = FindUnit(kMapItemsUpdateOwnUnit);
        battle->wayPointWalker->target = target;
        battle->wayPointWalker->way = { next };
    }

    // The arguments of the last call of the operation; none when it was not called.
    std::optional<std::vector<int64_t>> LastCall(const std::string& operation) const
    {
        // Searched from the end, so the latest of repeated calls counts. A call without arguments
        // gives an empty vector, which is not the same as nullopt.
        for (auto call = probed.rbegin(); call != probed.rend(); ++call) {
            if (call->first == operation)
                return call->second;
        }
        return std::nullopt;
    }

    // A node placed on the cell's point in the spot layer: the highlight of something newly seen.
    static bool IsHighlighted(const CellPoint& cell)
    {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        for (const IntrusivePtr<HierarchyNode>& child : MapView::Instance()->GetRoot()->GetChildren()->Nodes()) {
            const auto* node = dynamic_cast<const SceneNode*>(child.Get());
            // Exact comparison of floats works as long as the node took its point from the same
            // conversion; depth is left out. Only direct children of the root are looked at.
            if (node && node->GetLayer() == 6 && node->GetPosition().x == point.x && node->GetPosition().y == point.y)
                return true;
        }
        return false;
    }

    // The cell in the middle of the view.
    static CellPoint CellInView() { return MapView::Instance()->ScreenToCell(Vector2(0, 0), true); }

    static Vector2 ScrollTowards(const CellPoint& cell)
    {
        // The scroll is the cell's point negated: a cell at (120, -40) needs (-120, 40) to reach
        // the middle of the view, which is (0, 0).
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        return Vector2(-point.x, -point.y);
    }

    // Members are built in this order, so the folder and the manual clock exist before the
    // singletons are asked for here. Destruction runs backwards and leaves the folder to the end.
    TempFolder folder;
    ManualClock clock;
    GameClient* client { GameClient::Instance() };
    BattleController* battle { BattleController::Instance() };
    std::vector<std::pair<std::string, std::vector<int64_t>>> probed;
    std::vector<std::string> callouts;
};

TEST_F(MapItemsUpdate, UnitRecordsPutLivingUnitsOnTheirCellsFacingTheirWay)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1), UnitRecord(kMapItemsUpdateRivalUnit, { 9, 2 }, 6, 2),
        UnitRecord(kStranger, { 1, 1 }, 0, 2), MapItemRecord { 1, 77, { 4, 4 }, 0, 0, 0 } });
    EXPECT_GE(battle->GetHoldUntil(), Application::Instance()->GetGameTimer()->GetTime() + 290);
    struct Expected {
        int64_t id;
        CellPoint cell;
        int32_t direction;
    };
    // The second own unit had no record, so it stays off the map at (-1, -1) and keeps its facing
    // 7.
    const Expected units[] = { { kMapItemsUpdateOwnUnit, { 5, 6 }, 3 }, { kMapItemsUpdateRivalUnit, { 9, 2 }, 6 }, { kMapItemsUpdateSecondUnit, { -1, -1 }, 7 } };
    for (const Expected& expected : units) {
        IntrusivePtr<GameUnit> unit = FindUnit(expected.id);
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->GetPosition(), expected.cell) << expected.id;
        auto* figure = dynamic_cast<VisualUnit*>(unit->visual.Get());
        ASSERT_NE(figure, nullptr) << expected.id;
        EXPECT_EQ(figure->GetCell(), expected.cell) << expected.id;
        EXPECT_EQ(figure->GetFaces().GetPose().direction, expected.direction) << expected.id;
        EXPECT_EQ(figure->GetNode()->GetParent(), MapView::Instance()->GetRoot().Get()) << expected.id;
    }

    Advance(1000);
    // One cell from (5, 6) to (5, 7) must show as a walk in the record's direction 1; the position
    // alone would not tell a walk from a jump.
    Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, 7 }, 1, 1) });
    auto* walker = static_cast<VisualUnit*>(FindUnit(kMapItemsUpdateOwnUnit)->visual.Get());
    EXPECT_EQ(walker->GetFaces().GetPose(), (FacePose { 1, UnitFaceManager::kWalking })) << "one cell on";

    // A set death time makes the unit count as dead, so the record for (3, 3) must leave it at (9,
    // 2).
    FindUnit(kMapItemsUpdateRivalUnit)->deathTime = 1;
    Advance(1000);
    Replay({ UnitRecord(kMapItemsUpdateRivalUnit, { 3, 3 }, 1, 2) });
    EXPECT_EQ(FindUnit(kMapItemsUpdateRivalUnit)->GetPosition(), CellPoint(9, 2)) << "a dead unit stays";
}

TEST_F(MapItemsUpdate, TheViewGoesToTheFirstOwnUnitThatComesOntoTheMap)
{
    // The before records put units on the map first, and an empty scrolledTo means the view must
    // stay. Record order decides: of two own units the first, at (2, 8), gets the view, and an own
    // unit ahead of an enemy gets it too.
    struct Case {
        const char* what;
        std::vector<MapItemRecord> before;
        std::vector<MapItemRecord> records;
        std::optional<CellPoint> scrolledTo;
    };
    const Case cases[] = {
        { "own unit appears", {}, { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1) }, CellPoint(5, 6) },
        { "two own units appear", {}, { UnitRecord(kMapItemsUpdateSecondUnit, { 2, 8 }, 3, 1), UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1) },
            CellPoint(2, 8) },
        { "the enemy appears off screen", {}, { UnitRecord(kMapItemsUpdateRivalUnit, { 9, 2 }, 3, 2) }, CellPoint(9, 2) },
        { "the enemy appears on screen", {}, { UnitRecord(kMapItemsUpdateRivalUnit, CellInView(), 3, 2) }, std::nullopt },
        { "an own unit, then the enemy off screen", {},
            { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1), UnitRecord(kMapItemsUpdateRivalUnit, { 9, 2 }, 3, 2) }, CellPoint(5, 6) },
        { "own unit walks", { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1) }, { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 7 }, 3, 1) },
            std::nullopt },
        { "own unit stays off the map", {}, { UnitRecord(kMapItemsUpdateOwnUnit, { -1, -1 }, 3, 1) }, std::nullopt },
    };
    for (const Case& test : cases) {
        ASSERT_NO_FATAL_FAILURE(Start());
        if (!test.before.empty()) {
            Replay(test.before);
            Advance(1000);
        }
        // Read after the before records, which may scroll the view themselves, so that only the
        // tested message can make a difference.
        const Vector2 target = MapView::Instance()->GetScrollTarget();
        Replay(test.records);
        EXPECT_EQ(MapView::Instance()->GetScrollTarget(), test.scrolledTo ? ScrollTowards(*test.scrolledTo) : target)
            << test.what;
        // The rows need units that are not on the map yet, so each battle is ended and the next
        // row starts a new one.
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Advance(1000);
    }
}

TEST_F(MapItemsUpdate, AMessageHoldsTheReplayAtLeast290MsAndNeverShortensALongerHold)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    const struct {
        int64_t pending;
        int64_t held;
    } cases[] = { { -1000, 290 }, { 0, 290 }, { 100, 290 }, { 290, 290 }, { 291, 291 }, { 1000, 1000 } };
    for (const auto& c : cases) {
        // The update keeps the later of the pending hold and 290 ms from now: a pending 100
        // becomes 290, while 291 stays 291. A negative value stands for a hold already over.
        battle->HoldReplay(c.pending);
        battle->OnMapItemsUpdate({});
        EXPECT_EQ(battle->GetHoldUntil(), Application::Instance()->GetGameTimer()->GetTime() + c.held) << c.pending;
    }
}

TEST_F(MapItemsUpdate, AnEnemySteppingOntoTheMapIsHeardHighlightedHintedOnceAndStopsTheWalk)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    enemyHintsOn = true;
    Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1) });
    Advance(1000);
    // The own unit already stands on (5, 6) with a step to (5, 5) still to go. The next message
    // has no record for it, so losing the walker is the enemy's doing alone.
    Walk({ 5, 6 }, { 5, 5 });
    const CellPoint far(9, 2);
    ASSERT_FALSE(MapView::Instance()->IsCellOnScreen(far));
    KeepPlayingOnceStarted("/sound/lookedenemy.ogg");
    probed.clear();

    Replay({ UnitRecord(kMapItemsUpdateRivalUnit, far, 3, 2) });
    EXPECT_TRUE(IsSoundPlaying("/sound/lookedenemy.ogg"));
    EXPECT_TRUE(IsHighlighted(far));
    EXPECT_EQ(battle->wayPointWalker, nullptr);
    EXPECT_TRUE(LastCall("DropPathPreview") && LastCall("RebuildRouteManager"));
    EXPECT_EQ(MapView::Instance()->GetScrollTarget(), ScrollTowards(far));
    auto* figure = dynamic_cast<VisualUnit*>(FindUnit(kMapItemsUpdateRivalUnit)->visual.Get());
    ASSERT_NE(figure, nullptr);
    ASSERT_EQ(battle->enemyHintNodes.size(), 1u);
    EXPECT_EQ(figure->hint, battle->enemyHintNodes.front());
    EXPECT_EQ(figure->hint->GetParent(), figure->GetNode().Get());
    EXPECT_EQ(figure->hint->GetPosition(), Vector3(0, -55, -20));
    EXPECT_EQ(figure->hint->GetLayer(), MapView::kLabelLayer) << "under the battle screen and its hints";
    EXPECT_EQ(callouts, std::vector<std::string> { Text("gamehint.enemyunit") });
    // Stopped so that the later check passes only if the sound starts afresh.
    StopSound("/sound/lookedenemy.ogg");

    Advance(1000);
    // (-1, -1) takes the enemy off the map, so its return at (9, 3) counts as a new sighting: the
    // sound comes again, the callout does not.
    Replay({ UnitRecord(kMapItemsUpdateRivalUnit, { -1, -1 }, 3, 2) });
    Advance(1000);
    Replay({ UnitRecord(kMapItemsUpdateRivalUnit, { 9, 3 }, 3, 2) });
    EXPECT_TRUE(IsSoundPlaying("/sound/lookedenemy.ogg")) << "seen again";
    EXPECT_EQ(battle->enemyHintNodes.size(), 1u) << "the callout comes once";
    EXPECT_EQ(callouts.size(), 1u);
    StopSound("/sound/lookedenemy.ogg");
}

TEST_F(MapItemsUpdate, AnOwnUnitThatStaysDropsItsWalkOneThatMovesWalksOnAndOwnMovesRebuildTheSight)
{
    // fromScratch is the argument expected in the last RebuildVisibility call: 1 when an own unit
    // changed its cell, otherwise 0. Where the walk is kept, walkTarget tells how far it got: the
    // walker's own move to (5, 7) advances the target to (5, 8), while a move of the second unit
    // or of an enemy already on the map leaves it at (5, 7).
    const struct {
        const char* what;
        std::vector<MapItemRecord> before;
        std::vector<MapItemRecord> records;
        bool walkKept;
        CellPoint walkTarget;
        int64_t fromScratch;
    } cases[] = {
        { "own unit stays", {}, { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 2, 1) }, false, {}, 0 },
        { "own unit moves", {}, { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 7 }, 2, 1) }, true, { 5, 8 }, 1 },
        { "own unit moves, an enemy comes into sight", {},
            { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 7 }, 2, 1), UnitRecord(kStranger, { 1, 1 }, 2, 2),
                UnitRecord(kMapItemsUpdateRivalUnit, { 6, 8 }, 2, 2) },
            false, {}, 1 },
        { "the second own unit moves", {}, { UnitRecord(kMapItemsUpdateSecondUnit, { 2, 9 }, 2, 1) }, true, { 5, 7 }, 1 },
        { "the second own unit stays", {}, { UnitRecord(kMapItemsUpdateSecondUnit, { 2, 8 }, 2, 1) }, false, {}, 0 },
        { "the enemy moves", { UnitRecord(kMapItemsUpdateRivalUnit, { 9, 2 }, 3, 2) }, { UnitRecord(kMapItemsUpdateRivalUnit, { 9, 3 }, 2, 2) },
            true, { 5, 7 }, 0 },
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start());
        std::vector<MapItemRecord> placed { UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1),
            UnitRecord(kMapItemsUpdateSecondUnit, { 2, 8 }, 3, 1) };
        placed.insert(placed.end(), c.before.begin(), c.before.end());
        Replay(placed);
        Advance(1000);
        Walk({ 5, 7 }, { 5, 8 });
        // Forgets the calls made by the placing message, so LastCall answers for the tested one
        // only.
        probed.clear();
        Replay(c.records);
        ASSERT_EQ(battle->wayPointWalker != nullptr, c.walkKept) << c.what;
        if (c.walkKept) {
            EXPECT_EQ(battle->wayPointWalker->target, c.walkTarget) << c.what;
        }
        EXPECT_EQ(LastCall("RebuildVisibility"), std::vector<int64_t> { c.fromScratch }) << c.what;
        EXPECT_EQ(LastCall("RebuildRouteManager").has_value(), !c.walkKept) << c.what;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Advance(1000);
    }
}

TEST_F(MapItemsUpdate, AFacingOutsideTheEightDirectionsKeepsTheUnitsOwnWithAWarning)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, 6 }, 3, 1) });
    // Directions run from 0 to 7, so 8 and -1 lie just outside, and 127 and -128 are the ends of
    // int8_t. The rows with 0 and 7 show that both bounds are accepted without a warning.
    const struct {
        int8_t direction;
        int32_t facing;
        bool warned;
    } cases[] = { { 8, 3, true }, { -1, 3, true }, { 127, 3, true }, { -128, 3, true }, { 5, 5, false },
        { 7, 7, false }, { 0, 0, false } };
    int16_t row = 6;
    for (const auto& c : cases) {
        capture->Clear();
        Advance(1000);
        // The increment comes before the use, so each case is a real step down: the first goes to
        // (5, 7), the seventh to (5, 13).
        Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, ++row }, c.direction, 1) });
        auto* figure = dynamic_cast<VisualUnit*>(FindUnit(kMapItemsUpdateOwnUnit)->visual.Get());
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->GetFaces().GetPose().direction, c.facing) << int(c.direction);
        EXPECT_EQ(capture->Contains("keeping its facing"), c.warned) << int(c.direction);
        Advance(1000);
        // Turns the unit back to 3, the facing that the rejected directions are expected to keep;
        // otherwise the facing of an accepted one would carry over.
        Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, row }, 3, 1) });
    }
}

}
