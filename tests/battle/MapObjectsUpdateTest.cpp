/*
 * Checks how a map items message changes the objects of a battle: containers, doors, traps and
 * destructible objects, along with sounds, hints, map markers and passability. A case calls
 * Prepare for a walking actor and a chosen sight, then Replay, and compares the object, the sounds
 * playing and whether the walk survived. Where a case depends on an object's earlier id or state,
 * the test puts that back itself.
 */
#include "ActionBattle.h"

#include "battle/view/MapView.h"
#include "gui/LanguageResources.h"
#include "model/world/GameTrap.h"
#include "support/LogCapture.h"
#include "support/MapItemsWire.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kMapItemsId = 511;
constexpr int8_t kDoorKind = 1;
constexpr int8_t kContainerKind = 2;
constexpr int8_t kTrapKind = 3;
constexpr int8_t kDestructibleKind = 5;
constexpr const char* kSpottedEnemy = "/sound/lookedenemy.ogg";
constexpr const char* kSpottedContainer = "/sound/lookedcontainer.ogg";
constexpr const char* kOpenedContainer = "/sound/open_inventory.ogg";
constexpr const char* kDoorOpens = "/sound/door_open.ogg";
constexpr const char* kDoorCloses = "/sound/door_close.ogg";

// The action battle's map objects changing on the server's word, with the actor walking.
class MapObjectsUpdate : public ActionBattle {
protected:
    MapObjectsUpdate()
    {
        battle->dynamicObjects = MakeCounted<MapDynamicObjectManager>(static_cast<uint8_t>(battle->ownTeam), map);
        MapView::Instance()->onHintCalloutRequested = [this](const std::string& text) {
            callouts.push_back(text);
            return MakeCounted<SceneNode>();
        };
        // Started sounds are kept playing so that a test can still ask about them after the
        // update; Prepare stops them again between cases.
        for (const char* sound : kSounds)
            KeepPlayingOnceStarted(sound);
    }

    ~MapObjectsUpdate() override
    {
        for (const char* sound : kSounds)
            StopSound(sound);
        MapView::Instance()->onHintCalloutRequested = nullptr;
        containerHintsOn = false;
        battle->script = nullptr;
    }

    // Through the replay, as the message arrives.
    void Replay(const std::vector<MapItemRecord>& records)
    {
        // Ends the hold left by the message before, which could otherwise keep this one in the
        // queue. The clock therefore need not be advanced between two calls.
        battle->HoldReplay(-1);
        battle->QueueDatagram(ReceivedMessage(kMapItemsId, MapItemsWire(records)));
        battle->DispatchNextDatagram();
        ASSERT_EQ(battle->GetQueueSize(), 0u);
    }

    // A new case: the actor walking, nothing playing, the own side seeing the whole map or nothing of it.
    void Prepare(bool seeing)
    {
        Reset(BattleController::kModeNone, 0);
        battle->wayPointWalker = MakeCounted<UnitWayPointManager>();
        battle->wayPointWalker->unit = UnitOf(kActor);
        battle->wayPointWalker->target = CellPoint(-1, -1);
        for (const char* sound : kSounds)
            StopSound(sound);
        // A missing matrix stands for seeing nothing; one filled with 1 sees every cell.
        battle->visibility = nullptr;
        if (seeing) {
            battle->visibility = MakeCounted<Matrix<int32_t>>(map->width, map->height);
            battle->visibility->Fill(1);
        }
        callouts.clear();
        battle->containerHintNodes.clear();
    }

    void SetTutorial(bool tutorial)
    {
        GameParams params = battle->GetGameParams();
        // Game type 0 is the tutorial. The parameters are copied, changed in this one field and
        // set again, so the rest of them stays as it was.
        params.header.gametype = tutorial ? 0 : 1;
        battle->SetGameParams(params);
    }

    bool Walking() const { return battle->wayPointWalker != nullptr; }

    static constexpr const char* kSounds[] = { kSpottedEnemy, kSpottedContainer, kOpenedContainer, kDoorOpens,
        kDoorCloses };

    std::vector<std::string> callouts;
};

TEST_F(MapObjectsUpdate, AFreshContainerStopsTheWalkADroppedBagOrTheTutorialDoesNot)
{
    containerHintsOn = true;
    const MapItemRecord chest = ObjectRecord(kContainerKind, kFarChest, { 5, 2 }, 1);
    const MapItemRecord bag = ObjectRecord(kContainerKind, kBag, { 5, 5 }, 0);
    // Stopping and hinting are separate: in the tutorial a chest still sounds and brings its
    // callout, but the walk goes on. The last row puts the bag after the chest, so that a record
    // which stops nothing cannot take back the stop an earlier one caused.
    const struct {
        const char* what;
        std::vector<MapItemRecord> records;
        bool tutorial;
        bool walking;
        size_t callouts;
    } cases[] = {
        { "a chest comes into sight", { chest }, false, false, 1 },
        { "a dropped bag comes into sight", { bag }, false, true, 0 },
        { "a chest in the tutorial", { chest }, true, true, 1 },
        { "a bag after a chest keeps the chest's stop", { chest, bag }, false, false, 1 },
    };
    for (const auto& c : cases) {
        Prepare(false);
        // The chest's record carries state 1, so the chest goes back to 0 to make that a change in
        // each row.
        Item(kFarChest)->SetState(0, 0);
        SetTutorial(c.tutorial);
        Replay(c.records);
        EXPECT_EQ(Walking(), c.walking) << c.what;
        EXPECT_TRUE(IsSoundPlaying(kSpottedContainer)) << c.what;
        EXPECT_EQ(battle->containerHintNodes.size(), c.callouts) << c.what;
        EXPECT_EQ(callouts, std::vector<std::string>(c.callouts, Text("gamehint.container"))) << c.what;
        EXPECT_EQ(Item(c.records.front().id)->GetState(), c.records.front().state) << c.what;
    }

    // With the cell in sight, a container's new state is heard as an opening and not as a find,
    // and the walk goes on.
    Prepare(true);
    Replay({ ObjectRecord(kContainerKind, kLockedChest, { 4, 4 }, 2) });
    EXPECT_TRUE(IsSoundPlaying(kOpenedContainer)) << "a chest in sight opens";
    EXPECT_FALSE(IsSoundPlaying(kSpottedContainer));
    EXPECT_TRUE(Walking());
    EXPECT_EQ(Item(kLockedChest)->GetState(), 2);
}

TEST_F(MapObjectsUpdate, ABagForAnEmptyCellAppearsFiveSecondsAfterTheDeathThere)
{
    const CellPoint cell(8, 8);
    constexpr int64_t kNewBag = 99;
    // delay is what remains of 5000 ms since the death, and not less than zero: 2000 ms ago leaves
    // 3000, 4500 leaves 500 and 6000 leaves 0. A unit that has left does not delay the bag. A
    // deathAgo of -1 stands for no death and becomes a death time of 0.
    const struct {
        const char* what;
        int64_t deathAgo;
        bool left;
        int64_t delay;
    } cases[] = {
        { "a death 2 s ago", 2000, false, 3000 },
        { "a death 4.5 s ago", 4500, false, 500 },
        { "a unit that left 2 s ago", 2000, true, 0 },
        { "a death 6 s ago", 6000, false, 0 },
        { "no death", -1, false, 0 },
    };
    for (const auto& c : cases) {
        Prepare(false);
        const IntrusivePtr<GameUnit> mate = UnitOf(kMate);
        mate->cell = cell;
        mate->deathTime = c.deathAgo < 0 ? 0 : Application::Instance()->GetTimer()->GetTime() - c.deathAgo;
        mate->hasLeft = c.left;
        Replay({ ObjectRecord(kContainerKind, kNewBag, cell, 1) });
        const IntrusivePtr<MapItem> made = Item(kNewBag);
        ASSERT_NE(made, nullptr) << c.what;
        EXPECT_TRUE(made->IsBag()) << c.what;
        EXPECT_EQ(made->cell, cell) << c.what;
        EXPECT_EQ(made->GetState(), 1) << c.what;
        ASSERT_FALSE(made->GetPictures().empty()) << c.what;
        SceneNode& picture = *made->GetPictures().front()->node;
        // A bag shown at once has no keyframes at all; a delayed one starts with alpha 0 and has a
        // keyframe exactly where the delay ends.
        if (c.delay == 0) {
            EXPECT_EQ(picture.GetKeyframeCount(), 0u) << c.what;
        } else {
            EXPECT_EQ(picture.GetAlpha(), 0) << c.what;
            EXPECT_NE(picture.FindKeyframe(picture.Now() + c.delay), nullptr) << c.what;
        }
        EXPECT_TRUE(Walking()) << c.what;
        // State -1 removes the bag, so the next row creates it anew instead of updating it.
        Replay({ ObjectRecord(kContainerKind, kNewBag, cell, -1) });
        EXPECT_EQ(Item(kNewBag), nullptr) << c.what;
    }
}

TEST_F(MapObjectsUpdate, ADoorSoundsOnlyInSightAndWhileNoOpticZoneIsShown)
{
    // heard is null or one of the sound constants, and the checks compare pointers, not
    // characters. A new row must name the constant itself, as a literal with the same text need
    // not have the same address.
    const struct {
        const char* what;
        int8_t state;
        bool seeing;
        bool viewZone;
        const char* heard;
    } cases[] = {
        { "opens in sight", 1, true, false, kDoorOpens },
        { "closes in sight", 0, true, false, kDoorCloses },
        { "opens with the optic's zone shown", 1, true, true, nullptr },
        { "opens out of sight", 1, false, false, nullptr },
    };
    const IntrusivePtr<MapItem> door = Item(kDoor);
    for (const auto& c : cases) {
        Prepare(c.seeing);
        battle->viewZoneShown = c.viewZone;
        // 360 is not the door's id beforehand, so the door at (4, 6) has to be recognised by
        // something other than its id.
        Replay({ ObjectRecord(kDoorKind, 360, { 4, 6 }, c.state) });
        EXPECT_EQ(Item(360), door) << c.what << ": the door takes the record's id";
        EXPECT_EQ(door->GetState(), c.state) << c.what;
        EXPECT_EQ(IsSoundPlaying(kDoorOpens), c.heard == kDoorOpens) << c.what;
        EXPECT_EQ(IsSoundPlaying(kDoorCloses), c.heard == kDoorCloses) << c.what;
        EXPECT_FALSE(battle->viewZoneShown) << c.what;
        EXPECT_TRUE(Walking()) << c.what;
        // Gives the old id back; otherwise the next row would find the door by 360 directly and no
        // longer test the adoption.
        door->id = kDoor;
    }
}

TEST_F(MapObjectsUpdate, TrapsMoveHideAndGoAndAnEnemyTrapComingIntoSightStopsTheWalk)
{
    // The state tells what becomes of the trap: -2 and -3 remove it, -1 keeps it at (-1, -1), and
    // 0 puts it on the record's cell. Only -2 on a seen cell sets removalSeen. A move from (3, 5)
    // to (2, 3) is no sighting; the same record for a trap hidden before is one, and it stops the
    // walk.
    const struct {
        const char* what;
        int8_t state;
        CellPoint cell;
        bool seeing;
        bool hiddenBefore;
        bool kept;
        bool removalSeen;
        CellPoint position;
        bool spotted;
    } cases[] = {
        { "set off on a seen cell", -2, { 3, 5 }, true, false, false, true, {}, false },
        { "set off out of sight", -2, { 3, 5 }, false, false, false, false, {}, false },
        { "gone", -3, { 3, 5 }, true, false, false, false, {}, false },
        { "hidden", -1, { 3, 5 }, true, false, true, false, { -1, -1 }, false },
        { "moved", 0, { 2, 3 }, true, false, true, false, { 2, 3 }, false },
        { "comes into sight", 0, { 2, 3 }, true, true, true, false, { 2, 3 }, true },
    };
    for (const auto& c : cases) {
        Prepare(c.seeing);
        // An earlier row may have moved or removed the trap, so each row starts with a new one at
        // (3, 5). Removing first keeps two traps from sharing the id.
        battle->trapManager->RemoveTrap(kForeignTrap);
        battle->trapManager->AddTrap(MakeCounted<GameTrap>(kTrap, kForeignTrap, CellPoint(3, 5), 2));
        // This pointer keeps the trap alive after the manager has dropped it, so removalSeen can
        // still be read.
        const IntrusivePtr<GameTrap> trap = Trap(kForeignTrap);
        if (c.hiddenBefore)
            trap->SetPosition(CellPoint(-1, -1));
        Replay({ ObjectRecord(kTrapKind, kForeignTrap, c.cell, c.state, 2) });
        EXPECT_EQ(Trap(kForeignTrap) != nullptr, c.kept) << c.what;
        EXPECT_EQ(trap->removalSeen, c.removalSeen) << c.what;
        if (c.kept) {
            EXPECT_EQ(trap->GetPosition(), c.position) << c.what;
        }
        EXPECT_EQ(IsSoundPlaying(kSpottedEnemy), c.spotted) << c.what;
        EXPECT_EQ(Walking(), !c.spotted) << c.what;
    }
}

TEST_F(MapObjectsUpdate, ADestructibleObjectTakesItsStateAndHitPointsAndIsSpottedOutsideTheTutorial)
{
    const IntrusivePtr<MapItem> post = Item(kPost);
    for (const bool tutorial : { false, true }) {
        Prepare(false);
        // The record gives the post the id 370, so the second round needs the old one back. The
        // object itself must stay the same, only found under the new id.
        post->id = kPost;
        SetTutorial(tutorial);
        MapItemRecord record = ObjectRecord(kDestructibleKind, 370, { 11, 11 }, 0);
        record.hitPoints = 7;
        Replay({ record });
        EXPECT_EQ(Item(370), post);
        EXPECT_EQ(post->GetHitPoints(), 7);
        EXPECT_TRUE(IsSoundPlaying(kSpottedContainer));
        EXPECT_EQ(Walking(), tutorial);
    }
}

TEST_F(MapObjectsUpdate, UnknownItemsAndDoorsAreLoggedAndSkipped)
{
    IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
    Prepare(false);
    // Two unknown ids come before a known box in one message. The box still goes, which shows that
    // an error skips its own record and not the ones behind it.
    Replay({ ObjectRecord(kContainerKind, 555, { 0, 0 }, -1), ObjectRecord(kDoorKind, 9, { 0, 0 }, 1),
        ObjectRecord(kContainerKind, kBox, { 6, 4 }, -1) });
    EXPECT_TRUE(capture->ContainsAtLevel("MapItem not found. ID: 555, type: 2", LogLevelError.value));
    EXPECT_TRUE(capture->ContainsAtLevel("MapDynObj: Unknown Gate ID: 9", LogLevelError.value));
    EXPECT_EQ(Item(kBox), nullptr) << "a known item goes";
    EXPECT_FALSE(capture->Contains("ID: " + std::to_string(kBox)));
    EXPECT_EQ(Item(kDoor)->GetState(), 0);
}

TEST_F(MapObjectsUpdate, TheScriptIsBoundOnTheFirstUpdateOnly)
{
    battle->script = MakeCounted<GameScript>();
    Prepare(false);
    Replay({});
    EXPECT_EQ(battle->script->map, map);
    EXPECT_EQ(battle->script->unitManager, battle->unitManager);
    EXPECT_TRUE(battle->script->active);
    // Cleared as a telltale: a second binding would fill it again.
    battle->script->unitManager = nullptr;
    Replay({});
    EXPECT_EQ(battle->script->unitManager, nullptr) << "bound once";
}

TEST_F(MapObjectsUpdate, ForeignLivingUnitsAndClosedContainersWithHintsAreMarkedAndThePassabilityRenewed)
{
    for (const bool hints : { false, true }) {
        Prepare(false);
        containerHintsOn = hints;
        map->ClearMarkers();
        battle->passability = nullptr;
        // State 2 keeps the box out of the expected marks even with hints on, while the locked
        // chest is among them.
        Replay({ ObjectRecord(kContainerKind, kBox, { 6, 4 }, 2) });
        std::vector<CellPoint> marked;
        for (const MapMarker& marker : map->GetMarkers()) {
            EXPECT_EQ(marker.radius, 0.0f);
            marked.push_back(marker.cell);
        }
        // The comparison depends on order: the unit's mark comes before the container's.
        std::vector<CellPoint> expected { UnitOf(kEnemy)->cell };
        if (hints)
            expected.push_back(Item(kLockedChest)->cell);
        EXPECT_EQ(marked, expected) << hints;
        ASSERT_NE(battle->passability, nullptr);
        EXPECT_EQ(battle->passability->AtPoint(CellPoint(7, 5)), map->GetPassability(1)->AtPoint(CellPoint(7, 5)));
        // Rules out that the equality above passed merely because both values were zero.
        EXPECT_NE(battle->passability->AtPoint(CellPoint(7, 5)), 0) << "the wall";
    }
}

}
