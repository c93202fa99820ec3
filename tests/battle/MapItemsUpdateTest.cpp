#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "support/BattleStartWire.h"
#include "support/Bytes.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"
#include "support/MapItemsWire.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr int64_t kMapItemsUpdateOwnId = 700;
constexpr int64_t kMapItemsUpdateRivalId = 701;
constexpr int64_t kMapItemsUpdateOwnUnit = 7001;
constexpr int64_t kMapItemsUpdateSecondUnit = 7002;
constexpr int64_t kMapItemsUpdateRivalUnit = 7011;
constexpr int64_t kStranger = 4242;
constexpr uint16_t kMapItemsUpdateYard = 3;
constexpr uint32_t kMapItemsUpdateSeed = 12345;
constexpr uint16_t kMapItemsUpdateMapItems = 511;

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
    }

    ~MapItemsUpdate() override
    {
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        client->ownPlayer = nullptr;
        client->units[0] = nullptr;
        client->units[1] = nullptr;
    }

    void Advance(int64_t milliseconds)
    {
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
        spec.mapCheck = GeneratedMapCheck(kMapItemsUpdateYard, kMapItemsUpdateSeed, 0);
        battle->startMessage = BattleStartStream(spec);
        battle->StartBattle();
        ASSERT_TRUE(battle->IsRunning());
        Advance(5000);
    }

    // Through the replay, as the message arrives.
    void Replay(const std::vector<MapItemRecord>& records)
    {
        battle->QueueDatagram(ReceivedMessage(kMapItemsUpdateMapItems, MapItemsWire(records)));
        ASSERT_EQ(battle->GetQueueSize(), 1u);
        battle->DispatchNextDatagram();
        ASSERT_EQ(battle->GetQueueSize(), 0u);
    }

    IntrusivePtr<GameUnit> FindUnit(int64_t id) const { return battle->unitManager->FindUnit(id); }

    static Vector2 ScrollTowards(const CellPoint& cell)
    {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        return Vector2(-point.x, -point.y);
    }

    TempFolder folder;
    ManualClock clock;
    GameClient* client { GameClient::Instance() };
    BattleController* battle { BattleController::Instance() };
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
    Replay({ UnitRecord(kMapItemsUpdateOwnUnit, { 5, 7 }, 1, 1) });
    auto* walker = static_cast<VisualUnit*>(FindUnit(kMapItemsUpdateOwnUnit)->visual.Get());
    EXPECT_EQ(walker->GetFaces().GetPose(), (FacePose { 1, UnitFaceManager::kWalking })) << "one cell on";

    FindUnit(kMapItemsUpdateRivalUnit)->deathTime = 1;
    Advance(1000);
    Replay({ UnitRecord(kMapItemsUpdateRivalUnit, { 3, 3 }, 1, 2) });
    EXPECT_EQ(FindUnit(kMapItemsUpdateRivalUnit)->GetPosition(), CellPoint(9, 2)) << "a dead unit stays";
}

TEST_F(MapItemsUpdate, TheViewGoesToTheFirstOwnUnitThatComesOntoTheMap)
{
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
        { "the enemy appears", {}, { UnitRecord(kMapItemsUpdateRivalUnit, { 9, 2 }, 3, 2) }, std::nullopt },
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
        const Vector2 target = MapView::Instance()->GetScrollTarget();
        Replay(test.records);
        EXPECT_EQ(MapView::Instance()->GetScrollTarget(), test.scrolledTo ? ScrollTowards(*test.scrolledTo) : target)
            << test.what;
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        Advance(1000);
    }
}

}
