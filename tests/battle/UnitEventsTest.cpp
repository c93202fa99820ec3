/*
 * Battle messages about units are replayed to the controller and judged by what they leave behind:
 * action points, equipment, sight, sounds, drawings on the map and the hold on the replay. Replay
 * takes a message body through the controller's queue, while an event probe collects the names of
 * the operations into a list that is emptied before each message. Drawings are found by their
 * traits, such as a colour keyframe at a known time or a certain scale, so a test notes the game
 * time before it replays. Cases that share one battle put back the state the next case depends on.
 */
#include "ActionBattle.h"

#include "battle/view/MapView.h"
#include "media/Keyframe.h"
#include "support/DataItems.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int64_t kSpareRifleItem = 121;
constexpr const char* kSwitchSound = "/sound/switchweapon.ogg";
constexpr const char* kScanSoundPath = "/sound/bonus3.ogg";
constexpr const char* kSwitchHint = "UnitHint hint.action_switch_weapon";
constexpr uint32_t kLineLit = 0xFFFF0000;
constexpr uint32_t kLineDim = 0x22FF0000;

using Nodes = std::vector<IntrusivePtr<SceneNode>>;

// A null node, or one without a child list, gives an empty list. A child that is not a scene node
// stays in the list as a null entry, so the counts match the tree and whoever walks the list has
// to allow for null.
Nodes ChildrenOf(const IntrusivePtr<SceneNode>& node)
{
    Nodes children;
    if (node && node->GetChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            children.push_back(DynamicPtrCast<SceneNode>(child));
    }
    return children;
}

// The whole 32-bit colour has to match, alpha included, because kLineLit and kLineDim differ in
// their top byte alone.
bool HasColourFrame(const SceneNode& node, int64_t time, uint32_t colour)
{
    const IntrusivePtr<Keyframe> frame = node.FindKeyframe(time);
    return frame && frame->HasColor() && frame->GetColor() == colour;
}

class UnitEvents : public ActionBattle {
protected:
    UnitEvents()
    {
        // The probe captures the fixture, so the destructor detaches it before the list it writes
        // to is destroyed.
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>&) {
            probed.push_back(operation);
        });
        MapView::Instance()->GetEffects()->Clear();
    }

    ~UnitEvents() override { battle->SetEventProbe(nullptr); }

    // Through the replay, as the message arrives.
    void Replay(uint16_t type, const Bytes& body)
    {
        // A hold left by an earlier message is reset first, so what HoldsReplay reports afterwards
        // comes from this message. The list is emptied for the same reason: Count speaks of the
        // last message and no other.
        battle->HoldReplay(-1);
        probed.clear();
        battle->QueueDatagram(ReceivedMessage(type, body));
        battle->DispatchNextDatagram();
        // One dispatch has to use up the message. A failure here ends the helper only; the calling
        // test runs on.
        ASSERT_EQ(battle->GetQueueSize(), 0u) << type;
    }

    static Bytes Scan(int64_t scanner, int x, int y, uint16_t size, const std::vector<CellPoint>& found)
    {
        // The number of found cells is taken from the list, so it agrees with the cells appended
        // after it. The size goes out as 16 raw bits, which lets a test send 0x8000 as it is.
        Bytes body = Concat({ Bytes { 1, 5 }, Le64(scanner), CellBytes(x, y), Le16(size),
            Le16(static_cast<uint16_t>(found.size())) });
        for (const CellPoint& cell : found)
            body = Concat({ body, CellBytes(cell.x, cell.y) });
        return body;
    }

    size_t Count(const std::string& operation) const { return std::ranges::count(probed, operation); }
    bool HoldsReplay() const { return battle->GetHoldUntil() >= GameNow(); }

    // The scan's sweep lines: every child lit at some step and dimmed at the end.
    Nodes ScanLines(int64_t start) const
    {
        Nodes lines;
        for (const IntrusivePtr<SceneNode>& child : ChildrenOf(battle->viewZoneNode)) {
            // The dim frame at 2000 ms picks out a line whatever step it lights at, even one lit
            // later than that. The fill has another colour at this time and is left out.
            if (child && HasColourFrame(*child, start + 2000, kLineDim))
                lines.push_back(child);
        }
        return lines;
    }

    // A node under the map's root scaled as the optic zone of that radius.
    IntrusivePtr<SceneNode> FindOpticZone(float radius) const
    {
        // For radius 3 this gives 60 * 3 * 1.41421, about 254.56. The comparison leaves 0.01 for
        // rounding, and a node whose lifetime is over is passed over even if it still hangs under
        // the root.
        const float width = 60.0f * radius * std::sqrt(2.0f);
        for (const IntrusivePtr<SceneNode>& child : ChildrenOf(MapView::Instance()->GetRoot())) {
            if (child && child->IsAlive() && std::abs(child->GetScale().x - width) < 0.01f)
                return child;
        }
        return nullptr;
    }

    std::vector<std::string> probed;
};

TEST_F(UnitEvents, OnlyTheFirstWeaponSwitchBeforeTheNextActionCostsAndShowsItsHint)
{
    const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
    actor->container->AddStuff(MakeItem(kSpareRifleItem, kEvenRifle));
    actor->unit->equipSlots = { 0, kRifleItem, kSpareRifleItem };
    const int8_t cost = static_cast<int8_t>(actor->GetActionCost(GameUnit::kActionSwitchWeapon));
    ASSERT_GT(cost, 0);
    battle->SetWeaponSwitchCharged(false);
    // This has to come before the message, so the sound is still playing when it is looked for.
    // Stopping it after each check means that the next check needs a new start.
    KeepPlayingOnceStarted(kSwitchSound);

    Replay(519, Le64(kActor));
    EXPECT_EQ(actor->status.commonAp, 10 - cost);
    EXPECT_EQ(actor->unit->equipSlots[Unit::kSlotFirstWeapon], kSpareRifleItem);
    EXPECT_EQ(actor->unit->equipSlots[Unit::kSlotSecondWeapon], kRifleItem);
    EXPECT_EQ(battle->actionItemId, kEvenRifle);
    EXPECT_EQ(Count(kSwitchHint), 1u);
    EXPECT_TRUE(IsSoundPlaying(kSwitchSound));
    EXPECT_TRUE(MapView::Instance()->GetEffects()->FindRoot(actor->GetPosition(), false));
    StopSound(kSwitchSound);

    Replay(519, Le64(kActor));
    EXPECT_EQ(actor->status.commonAp, 10 - cost);
    EXPECT_EQ(actor->unit->equipSlots[Unit::kSlotFirstWeapon], kRifleItem);
    EXPECT_EQ(battle->actionItemId, kRifle);
    EXPECT_EQ(Count(kSwitchHint), 0u);
    EXPECT_TRUE(IsSoundPlaying(kSwitchSound));
    StopSound(kSwitchSound);

    // An action request charges the next switch again; in another player's turn it shows no hint.
    ASSERT_TRUE(battle->RequestAbility(0));
    ExpectReceived(523, Concat({ Le64(kActor), Bytes { 0, 0, 0, 0 } }));
    battle->turnPlayerId = kRivalId;
    Replay(519, Le64(kActor));
    // Ten points less two costs, with 0 as the floor should a cost ever be above 5.
    EXPECT_EQ(actor->status.commonAp, std::max(10 - 2 * cost, 0));
    EXPECT_EQ(Count(kSwitchHint), 0u);
    StopSound(kSwitchSound);
    // No unit has this id, so the call reports that nothing was switched.
    EXPECT_FALSE(battle->OnWeaponSwitched(4242));
}

TEST_F(UnitEvents, AUnitEventSetsBothPoolsAndOnlyADoorItemOrInventoryEventShowsItsHintInTheOwnTurn)
{
    struct Case {
        int8_t event;
        int64_t turn;
        const char* hint;
    };
    const Case cases[] = {
        { -1, kOwnId, nullptr },
        { 0, kOwnId, nullptr },
        { 1, kOwnId, "UnitHint hint.action_door_open" },
        { 5, kOwnId, "UnitHint hint.action_inv_interract" },
        { 6, kOwnId, nullptr },
        { 7, kOwnId, nullptr },
        { -128, kOwnId, nullptr },
        { 3, kRivalId, nullptr },
    };
    const IntrusivePtr<GameUnit> mate = UnitOf(kMate);
    for (const Case& c : cases) {
        // The number of effect stacks is compared exactly below, so what the previous case drew
        // has to go first.
        MapView::Instance()->GetEffects()->Clear();
        battle->turnPlayerId = c.turn;
        // The event travels as a single byte: -1 goes out as 0xFF and -128 as 0x80, and neither
        // may end up as an event with a hint.
        Replay(507, Concat({ Le64(kMate), Bytes { 7, 2, static_cast<uint8_t>(c.event) } }));
        EXPECT_EQ(mate->status.commonAp, 7) << int { c.event };
        EXPECT_EQ(mate->status.moveAp, 2) << int { c.event };
        const bool shown = c.hint != nullptr;
        EXPECT_EQ(std::ranges::count_if(probed, [](const std::string& operation) {
            return operation.starts_with("UnitHint ");
        }), shown ? 1 : 0) << int { c.event };
        if (shown) {
            EXPECT_EQ(Count(c.hint), 1u) << int { c.event };
        }
        EXPECT_EQ(MapView::Instance()->GetEffects()->GetStacks().size(), shown ? 1u : 0u) << int { c.event };
        EXPECT_EQ(HoldsReplay(), shown) << int { c.event };
        if (shown) {
            EXPECT_EQ(battle->GetHoldUntil(), GameNow() + BattleController::kUnitEventHoldMs);
        }
        // Without this the 7 written by the previous case would satisfy the next check even if no
        // points were set.
        mate->status.commonAp = 0;
    }
    EXPECT_FALSE(battle->OnUnitEvent(4242, 1, 1, 1));
}

TEST_F(UnitEvents, ASizeTwoScanSweepsTenLinesOver400MsAndHoldsTheReplayASecond)
{
    KeepPlayingOnceStarted(kScanSoundPath);
    const int64_t start = GameNow();
    Replay(523, Scan(kRivalId, 3, 4, 2, {}));
    EXPECT_TRUE(IsSoundPlaying(kScanSoundPath));
    StopSound(kScanSoundPath);
    ASSERT_TRUE(battle->viewZoneNode);
    EXPECT_EQ(battle->viewZoneNode->GetLayer(), 3);
    const Nodes lines = ScanLines(start);
    // A size of 2 gives 2 * 2 + 1 = 5 lines in each direction, 10 in all, which light in pairs at
    // 0, 100, 200, 300 and 400 ms.
    ASSERT_EQ(lines.size(), 10u);
    // A pair lights every 100 ms, the one through the first corner last.
    for (int64_t step = 0; step <= 4; ++step) {
        EXPECT_EQ(std::ranges::count_if(lines,
                      [&](const IntrusivePtr<SceneNode>& line) {
                          return HasColourFrame(*line, start + step * 100, kLineLit);
                      }),
            2)
            << step;
    }
    const Nodes children = ChildrenOf(battle->viewZoneNode);
    // The fill is the first child and the ten lines make up the rest.
    ASSERT_EQ(children.size(), 11u);
    EXPECT_TRUE(HasColourFrame(*children.front(), start + 300, 0x882222FF));
    EXPECT_TRUE(HasColourFrame(*children.front(), start + 2000, 0x222222FF));
    EXPECT_FALSE(battle->zoneNode);
    EXPECT_EQ(battle->GetHoldUntil(), start + BattleController::kMapMarksHoldMs);
    // The scroll target is the negated screen point of the scanned cell.
    EXPECT_EQ(MapView::Instance()->GetScrollTarget(), [] {
        const Vector3 point = MapView::Instance()->CellToScreen(CellPoint(3, 4), false);
        return Vector2(-point.x, -point.y);
    }());

    // The next scan takes the drawing down; one of no size draws nothing and holds nothing.
    const IntrusivePtr<SceneNode> drawn = battle->viewZoneNode;
    // Read as signed 16-bit numbers these are 0, -32768 and -1, so none of them is a positive
    // size.
    for (uint16_t size : { 0, 0x8000, 0xFFFF }) {
        Replay(523, Scan(kRivalId, 3, 4, size, {}));
        EXPECT_FALSE(battle->viewZoneNode) << size;
        EXPECT_FALSE(HoldsReplay()) << size;
    }
    EXPECT_FALSE(drawn->IsAlive());
}

TEST_F(UnitEvents, OnlyTheOwnSideOrAWatcherMarksTheUnseenCellsOnTheMapWhereUnitsWereFound)
{
    struct Case {
        const char* name;
        int64_t scanner;
        bool spectator;
        size_t marks;
    };
    const Case cases[] = {
        { "own", kOwnId, false, 1 },
        { "ally", kAllyId, false, 1 },
        { "enemy", kRivalId, false, 0 },
        { "watcher", kRivalId, true, 1 },
    };
    // (2, 2) is listed twice; (8, 8) is seen; the rest lie off the map.
    const std::vector<CellPoint> found { CellPoint(2, 2), CellPoint(8, 8), CellPoint(2, 2), CellPoint(40, 3),
        CellPoint(-1, 3), CellPoint(3, 12) };
    for (const Case& c : cases) {
        map->ClearMarkers();
        // The new grid has only (8, 8) seen. Its indexes run from 0 to 11, so (3, 12) lies one
        // past the edge and (-1, 3) one before it. Of the six listed cells this leaves (2, 2),
        // which is marked once although it is listed twice.
        battle->visibility = MakeCounted<Matrix<int32_t>>(12, 12);
        battle->visibility->At(8, 8) = 1;
        battle->spectator = c.spectator;
        const int64_t start = GameNow();
        Replay(523, Scan(c.scanner, 1, 1, 8, found));
        EXPECT_EQ(map->GetMarkers().size(), c.marks) << c.name;
        if (c.marks != 0) {
            EXPECT_EQ(map->GetMarkers().front().cell, CellPoint(2, 2)) << c.name;
        }
        const Nodes children = ChildrenOf(battle->viewZoneNode);
        const size_t lines = ScanLines(start).size();
        EXPECT_EQ(lines, 34u) << c.name;
        // Size 8 gives 2 * 8 + 1 = 17 lines each way, 34 in all. A mark adds two nodes, one of
        // them on layer 4: with a mark there are 1 + 34 + 2 = 37 children, without one 35.
        EXPECT_EQ(children.size(), 1 + lines + 2 * c.marks) << c.name;
        const auto onLayer = [&children](int32_t layer) {
            return std::ranges::count_if(
                children, [layer](const IntrusivePtr<SceneNode>& child) { return child->GetLayer() == layer; });
        };
        EXPECT_EQ(onLayer(4), static_cast<int64_t>(c.marks)) << c.name;
    }
    battle->spectator = false;
}

// A size the server may send up to 32767: the square ends at the map's far edge, lines off the map are not drawn.
TEST_F(UnitEvents, AHugeScanStaysWithinTheMap)
{
    struct Case {
        int x;
        int y;
        size_t lines;
        int64_t litAt;
        int64_t litThen;
    };
    // The pair through the first corner lights last; far off the map only the lines over it are drawn.
    const Case cases[] = {
        { 3, 3, 38, 1800, 2 },
        { 0, 0, 50, 2400, 2 },
        { 11, 11, 6, 200, 2 },
        { -20, 5, 25 + 15, 2400, 1 },
        { -30000, 5, 25 + 15, 2400, 1 },
    };
    for (const Case& c : cases) {
        const int64_t start = GameNow();
        Replay(523, Scan(kRivalId, c.x, c.y, 0x7FFF, {}));
        const Nodes lines = ScanLines(start);
        EXPECT_EQ(lines.size(), c.lines) << c.x;
        EXPECT_EQ(std::ranges::count_if(lines,
                      [&](const IntrusivePtr<SceneNode>& line) {
                          return HasColourFrame(*line, start + c.litAt, kLineLit);
                      }),
            c.litThen)
            << c.x;
        EXPECT_EQ(battle->GetHoldUntil(), start + BattleController::kMapMarksHoldMs) << c.x;
    }
}

TEST_F(UnitEvents, AnOwnOpticPaysWidensTheSightAndDrawsItsZoneAWatchersOnlyDrawsIt)
{
    battle->RebuildVisibility(false);
    const auto seenCells = [this] {
        int32_t seen = 0;
        for (int32_t x = 0; x < 12; ++x) {
            for (int32_t y = 0; y < 12; ++y)
                seen += battle->visibility->At(x, y) != 0;
        }
        return seen;
    };
    ASSERT_EQ(seenCells(), 0);
    const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
    const Bytes look = Concat({ Le64(kActor), Le16(kBinoculars), CellBytes(9, 9) });

    // The watcher goes first, while the actor still has his 10 points and there are no view zones,
    // so a change to either would show.
    battle->spectator = true;
    const IntrusivePtr<Matrix<int32_t>> before = battle->visibility;
    Replay(521, look);
    EXPECT_TRUE(FindOpticZone(3.0f));
    EXPECT_EQ(actor->status.commonAp, 10);
    EXPECT_TRUE(battle->viewZones.empty());
    EXPECT_FALSE(battle->viewZoneShown);
    // Pointers are compared here: a watcher's optic must not put another matrix in place.
    EXPECT_EQ(battle->visibility, before);
    // The watcher's drawing has to be gone before the second look, or FindOpticZone could find it
    // instead of the new one.
    Advance(2000);
    EXPECT_FALSE(FindOpticZone(3.0f)) << "gone with its lifetime";

    battle->spectator = false;
    const int64_t start = GameNow();
    Replay(521, look);
    const IntrusivePtr<SceneNode> zone = FindOpticZone(3.0f);
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->GetLayer(), 3);
    EXPECT_TRUE(HasColourFrame(*zone, start + 200, 0x99FFFFFF));
    EXPECT_TRUE(HasColourFrame(*zone, start + 2000, 0x00FFFFFF));
    EXPECT_EQ(actor->status.commonAp, 9);
    ASSERT_EQ(battle->viewZones.size(), 1u);
    // The eye is the actor's own cell, the centre is the cell from the message, and the radius
    // comes with the binoculars.
    EXPECT_EQ(battle->viewZones[0].eye, CellPoint(5, 5));
    EXPECT_EQ(battle->viewZones[0].centre, CellPoint(9, 9));
    EXPECT_EQ(battle->viewZones[0].radius, 3);
    EXPECT_TRUE(battle->viewZoneShown);
    EXPECT_GT(seenCells(), 0);
    EXPECT_FALSE(HoldsReplay());

    // Not an optic, or nobody's: nothing happens.
    EXPECT_FALSE(battle->OnViewZoneUpdate(kActor, CellPoint(9, 9), static_cast<int16_t>(kRifle)));
    EXPECT_FALSE(battle->OnViewZoneUpdate(4242, CellPoint(9, 9), static_cast<int16_t>(kBinoculars)));
    EXPECT_EQ(actor->status.commonAp, 9);
    EXPECT_EQ(battle->viewZones.size(), 1u);
}

} // namespace
