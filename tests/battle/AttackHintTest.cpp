/*
 * Calls the battle controller's attack hint and shot-zone drawing on a small arranged map and
 * reads back what they leave: the returned text, the requested cursor and the scene nodes in
 * zoneNode, shotZoneNode and damagedCellsNode. BuildAttackHint is used where the whole hint
 * matters, ShowShotZone where rings, sectors or friendly fire are looked at alone. The controller
 * is a single shared instance, so the tables that read the cursor reset it and arrange the map
 * again before a case. Expected positions come from MapView's own cell conversion, expected sizes
 * from RingScale or the same 60 to 30 proportion.
 */
#include "ActionBattle.h"

#include "battle/view/MapView.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "support/SceneChildren.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRefusedCursor = 19;
constexpr int32_t kFriendlyFireCursor = 20;
constexpr int32_t kNoCursor = -1;

// Drops the depth that CellToScreen returns as z; the tests compare z separately, because nodes at
// one map point can differ in it.
Vector2 MapPoint(const CellPoint& cell)
{
    const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
    return Vector2(point.x, point.y);
}

// A circle on the map is drawn twice as wide as high. Radius 2 gives 60 * 1.4142 * 2 = 169.7 by
// 84.9.
Vector2 RingScale(float radius)
{
    return Vector2(60, 30) * (std::numbers::sqrt2_v<float> * radius);
}

// Compares with a tolerance, since the points and scales are computed in floats; both axes are
// reported even if the first one fails.
void ExpectNear(const Vector2& got, const Vector2& expected, const std::string& what)
{
    EXPECT_NEAR(got.x, expected.x, 0.001f) << what;
    EXPECT_NEAR(got.y, expected.y, 0.001f) << what;
}

class AttackHint : public ActionBattle {
protected:
    int32_t Cursor() const { return battle->gameScreen->GetRequestedCursor(); }

    // The end cell of the blocked-shot line: its marker stands on that cell's map point.
    Vector2 LineEnd() const
    {
        // damagedCellsNode must exist here. The end marker is the last child, so back() finds it
        // however many parts precede it.
        const std::vector<IntrusivePtr<SceneNode>> parts = Children(*battle->damagedCellsNode);
        return parts.empty() ? Vector2(-1, -1)
                             : Vector2(parts.back()->GetPosition().x, parts.back()->GetPosition().y);
    }
};

// One row of the hint table. prepare may be null and runs after the map and mode are reset; a
// cursor of kNoCursor means that the hint must leave the cursor as the loop set it.
struct HintCase {
    std::string name;
    uint16_t item;
    CellPoint cell;
    std::function<void()> prepare;
    std::string text;
    int32_t cursor;
    bool zone;
    // A rifle in range draws no zone. (-1, -1): no blocked-shot line.
    CellPoint lineEnd;
};

TEST_F(AttackHint, TheChecksRunInOrderAndTheTextTellsDamageAndChance)
{
    const auto damage = [](const std::string& value, int32_t second) {
        return FormatText(Text("Message.Damage"), { value, second });
    };
    // Returns a closure instead of acting at once, because the table is built before the loop
    // resets the units and the clan features. Level 0 leaves the feature armed but without effect
    // on the hint; level 2 turns 10-20 damage into 6-12 and a chance of 75 into 100.
    const auto concentrate = [this](int8_t level) {
        return [this, level] {
            battle->armedClanFeature = static_cast<int32_t>(ClanFeatures::kConcentration);
            OwnClanFeatures().entries[ClanFeatures::kConcentration].level = level;
        };
    };
    const CellPoint none(-1, -1);
    // Rows with two faults fix the order of the checks: (11, 11) is about 8.5 cells from (5, 5),
    // beyond the rifle's 8, yet missing points or ammunition are reported first, and then without
    // a range zone. Both range limits are inclusive: (5, 7) is 2 cells away, and (1, 9) is 8 from
    // the moved actor at (1, 1).
    const std::vector<HintCase> cases = {
        { "points before range", kRifle, { 11, 11 }, [this] { UnitOf(kActor)->status.commonAp = 2; },
            Text("Message.NotEnoughtAP"), kRefusedCursor, false, none },
        { "ammunition before distance", kRifle, { 11, 11 },
            [this] { UnitOf(kActor)->container->RemoveStuff(kAmmoItem); }, Text("Message.NotEnoughtAmmo"),
            kRefusedCursor, false, none },
        { "too near", kRifle, { 6, 5 }, nullptr, Text("Message.TargetNear"), kRefusedCursor, true, none },
        { "too far", kRifle, { 11, 11 }, nullptr, Text("Message.TargetFar"), kRefusedCursor, true, none },
        { "exactly the minimum", kRifle, { 5, 7 }, nullptr, damage("10-20", 75), kNoCursor, false, none },
        { "exactly the maximum", kRifle, { 1, 9 }, [this] { UnitOf(kActor)->cell = CellPoint(1, 1); },
            damage("10-20", 75), kNoCursor, false, none },
        { "concentration of level 2", kRifle, { 5, 8 }, concentrate(2), damage("6-12", 100), kNoCursor, false,
            none },
        { "concentration armed but not owned", kRifle, { 5, 8 }, concentrate(0), damage("10-20", 75), kNoCursor,
            false, none },
        { "equal damage", kEvenRifle, { 5, 8 }, nullptr, damage("15", 100), kNoCursor, false, none },
        { "a rifle past the wall", kRifle, { 9, 5 }, nullptr, Text("Message.TargetClosed"), kRefusedCursor, false,
            { 7, 5 } },
        // It lands beside the thrower and the mate.
        { "a grenade behind the wall", kGrenade, { 9, 5 }, nullptr,
            FormatText(Text("Message.DamageRocket"), { "10-20", 2 }), kFriendlyFireCursor, true, { 6, 5 } },
        { "a concentrated grenade", kGrenade, { 5, 8 }, concentrate(2),
            FormatText(Text("Message.DamageRocket"), { "6-12", 0 }), kNoCursor, true, none },
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        // prepare takes away points or ammunition or moves the actor, so the map is set up again
        // for each row.
        Arrange();
        Reset(BattleController::kModeNone, c.item);
        // A pair of (-1, -1) cells removes the line of the row before; otherwise the check for a
        // missing line would find the old node.
        battle->ShowDamagedCells(CellPoint(-1, -1), CellPoint(-1, -1));
        battle->gameScreen->SetCursor(kNoCursor);
        // Has to follow Reset, which disarms the clan feature that concentrate arms.
        if (c.prepare)
            c.prepare();
        EXPECT_EQ(battle->BuildAttackHint(UnitOf(kActor), c.cell), c.text);
        EXPECT_EQ(Cursor(), c.cursor);
        EXPECT_EQ(battle->zoneNode != nullptr, c.zone);
        // The line belongs to blocked shots, so the node must exist exactly when the row names an
        // end cell.
        EXPECT_EQ(battle->damagedCellsNode != nullptr, c.lineEnd.x >= 0);
        if (c.lineEnd.x >= 0)
            ExpectNear(LineEnd(), MapPoint(c.lineEnd), "line end");
    }
}

// The wall at (7, 5) lies between the thrower and the target (9, 5), so the grenade comes down on
// (6, 5), the last cell before it.
TEST_F(AttackHint, AGrenadeLandsBeforeTheWallWithItsBlastRing)
{
    Reset(BattleController::kModeNone, kGrenade);
    battle->BuildAttackHint(UnitOf(kActor), CellPoint(9, 5));
    ASSERT_TRUE(battle->zoneNode);
    ExpectNear(Vector2(battle->zoneNode->GetPosition().x, battle->zoneNode->GetPosition().y), MapPoint({ 5, 5 }),
        "zone at the thrower");
    EXPECT_EQ(battle->zoneNode->GetPosition().z, -2.0f);
    const std::vector<IntrusivePtr<SceneNode>> rings = Children(*battle->zoneNode);
    ASSERT_EQ(rings.size(), 1u) << "in range: the blast ring only";
    // Ring positions are relative to the zone node, which stands on the thrower, hence the
    // difference of two map points.
    ExpectNear(Vector2(rings[0]->GetPosition().x, rings[0]->GetPosition().y), MapPoint({ 6, 5 }) - MapPoint({ 5, 5 }),
        "blast ring on the landing cell");
    ExpectNear(rings[0]->GetScale(), RingScale(1.5f), "blast radius");
    EXPECT_EQ(battle->zoneNode->GetLayer(), MapView::kOverlayLayer);

    // The line from the thrower to the landing cell, and the costs label at the cursor.
    ASSERT_TRUE(battle->damagedCellsNode);
    const std::vector<IntrusivePtr<SceneNode>> line = Children(*battle->damagedCellsNode);
    // The first child is the stretched line, the second the marker at its end, one unit apart in
    // z.
    ASSERT_EQ(line.size(), 2u);
    ExpectNear(Vector2(line[0]->GetPosition().x, line[0]->GetPosition().y), MapPoint({ 5, 5 }), "line start");
    EXPECT_EQ(line[0]->GetPosition().z, -10000.0f);
    EXPECT_EQ(line[1]->GetPosition().z, -10001.0f);
    // Length and angle are taken on the screen, not in cells, because the line is a sprite turned
    // and stretched between two map points.
    const Vector2 span = MapPoint({ 6, 5 }) - MapPoint({ 5, 5 });
    EXPECT_NEAR(line[0]->GetGeometry().displayWidth, span.Length(), 0.001f);
    EXPECT_EQ(line[0]->GetGeometry().colors[0], 0xFFFF0000u);
    const float angle = std::atan2(span.y, span.x);
    // The remainder folds the difference into -pi to pi, so a rotation that is a full turn away
    // from the atan2 angle still counts as equal.
    EXPECT_NEAR(std::remainder(line[0]->GetRotation() - angle, 2 * std::numbers::pi_v<float>), 0.0f, 0.0001f);

    battle->ShowDamagedCells(CellPoint(-1, -1), CellPoint(-1, -1));
    EXPECT_FALSE(battle->damagedCellsNode);
}

TEST_F(AttackHint, TheAttackHintShowsTheCostAtTheCursorCell)
{
    std::vector<std::vector<int64_t>> labels;
    // The probe reports controller operations by name with integer arguments; the other operations
    // are ignored.
    battle->SetEventProbe([&labels](const std::string& operation, const std::vector<int64_t>& arguments) {
        if (operation == "ShowApCostLabel")
            labels.push_back(arguments);
    });
    Reset(BattleController::kModeNone, 0);
    battle->UpdateCursorCell(CellPoint(5, 8), false);
    // The hover over the enemy built the same hint already.
    ASSERT_EQ(labels.size(), 1u);
    // Drops the label from the hover, so that the next count covers the direct call alone.
    labels.clear();
    battle->BuildAttackHint(UnitOf(kActor), CellPoint(5, 8));
    const Vector3 point = MapView::Instance()->CellToScreen(CellPoint(5, 8), true);
    ASSERT_EQ(labels.size(), 1u);
    // The screen point is rounded to whole numbers, as the probe passes integers. The 3 is the
    // rifle's price in action points.
    EXPECT_EQ(labels[0], (std::vector<int64_t> { std::lround(point.x), std::lround(point.y), 0, 3, 3, 0 }));
    // The probe holds a reference to the local vector and must be gone before the vector is.
    battle->SetEventProbe(nullptr);
}

TEST_F(AttackHint, RangeRingsShowTheInnerRingFromAMinimumOfTwo)
{
    struct Case {
        uint16_t weapon;
        CellPoint cell;
        bool always;
        std::vector<Vector2> scales;
    };
    // Without the flag the rings appear for a target out of range, here at about 8.5 cells and at
    // 1 cell with limits of 2 and 8. The target 3 cells away is in range and needs the flag. The
    // outer ring comes first among the children.
    const Case cases[] = {
        { kRifle, { 11, 11 }, false, { RingScale(8), RingScale(2) } },
        { kRifle, { 6, 5 }, false, { RingScale(8), RingScale(2) } },
        { kRifle, { 5, 8 }, true, { RingScale(8), RingScale(2) } },
        { kEvenRifle, { 5, 8 }, true, { RingScale(8) } },
    };
    for (const Case& c : cases) {
        battle->ShowShotZone(UnitOf(kActor), c.cell, MakeItem(1, c.weapon), c.always);
        ASSERT_TRUE(battle->zoneNode) << c.weapon;
        const std::vector<IntrusivePtr<SceneNode>> rings = Children(*battle->zoneNode);
        ASSERT_EQ(rings.size(), c.scales.size()) << c.weapon;
        for (size_t i = 0; i < rings.size(); ++i)
            ExpectNear(rings[i]->GetScale(), c.scales[i], "ring " + std::to_string(i));
    }
    // In range without the flag a weapon that hits one cell draws no zone, only the hit cell.
    battle->ShowShotZone(UnitOf(kActor), CellPoint(5, 8), MakeItem(1, kRifle), false);
    EXPECT_FALSE(battle->zoneNode);
    ASSERT_TRUE(battle->shotZoneNode);
    const std::vector<IntrusivePtr<SceneNode>> hits = Children(*battle->shotZoneNode);
    ASSERT_EQ(hits.size(), 1u);
    ExpectNear(Vector2(hits[0]->GetPosition().x, hits[0]->GetPosition().y), MapPoint({ 5, 8 }), "hit cell");
    EXPECT_EQ(battle->shotZoneNode->GetPosition().z, -20.0f);

    // Without a unit the call clears both nodes, including the hit cell drawn just before.
    battle->ShowShotZone(nullptr, CellPoint(5, 8), MakeItem(1, kRifle), false);
    EXPECT_FALSE(battle->zoneNode);
    EXPECT_FALSE(battle->shotZoneNode);
}

TEST_F(AttackHint, TheSectorsCornersFadeWithTheFarDamage)
{
    struct Case {
        uint16_t weapon;
        // Alpha of the apex (corner 2) and of the far corners.
        uint32_t apex;
        uint32_t edge;
    };
    // The template's corners are 0x88: the shotgun's means are 20 near and 6 far, the spray has no damage.
    const Case cases[] = { { kShotgun, 0x88, 0x88 * 6 / 20 }, { kHarmlessSpray, 0x88, 0x88 } };
    for (const Case& c : cases) {
        battle->ShowShotZone(UnitOf(kActor), CellPoint(5, 8), MakeItem(1, c.weapon), false);
        ASSERT_TRUE(battle->zoneNode) << c.weapon;
        const SpriteGeometry& geometry = battle->zoneNode->GetGeometry();
        EXPECT_EQ(geometry.colors[2] >> 24, c.apex) << c.weapon;
        for (size_t corner : { 0, 1, 3 })
            EXPECT_EQ(geometry.colors[corner] >> 24, c.edge) << c.weapon << " " << corner;
        // Fading touches the top byte alone; the colour below it stays the same at every corner.
        for (uint32_t colour : geometry.colors)
            EXPECT_EQ(colour & 0x00FFFFFF, 0x00FFB040u);
    }
    // Aimed down the map's y axis, half the spread to either side, the apex on the unit.
    const float half = 0.52f / 2;
    // The zone is still the spray's from the last pass of the loop. This reference is read before
    // the next ShowShotZone call, and the shotgun's geometry is fetched anew after it.
    const SpriteGeometry& geometry = battle->zoneNode->GetGeometry();
    ExpectNear(geometry.vertexOffsets[2], Vector2(0, 0), "apex");
    battle->ShowShotZone(UnitOf(kActor), CellPoint(5, 8), MakeItem(1, kShotgun), false);
    const SpriteGeometry& shotgun = battle->zoneNode->GetGeometry();
    // In the sprite's own space the map's y axis lies at 45 degrees, so the axis corner is
    // (0.7071, 0.7071) and the edges are 0.26 radians to either side.
    const float diagonal = std::numbers::sqrt2_v<float> / 2;
    ExpectNear(shotgun.vertexOffsets[0], Vector2(diagonal, diagonal), "axis");
    ExpectNear(shotgun.vertexOffsets[1],
        Vector2(std::cos(std::numbers::pi_v<float> / 4 + half), std::sin(std::numbers::pi_v<float> / 4 + half)),
        "left edge");
    ExpectNear(shotgun.vertexOffsets[3],
        Vector2(std::cos(std::numbers::pi_v<float> / 4 - half), std::sin(std::numbers::pi_v<float> / 4 - half)),
        "right edge");
    // The scale is about 254.6 by 127.3. Times the axis corner this gives 180 by 90, or 30 by 15
    // for each of the 6 cells of reach.
    ExpectNear(battle->zoneNode->GetScale(), Vector2(60, 30) * (6 / std::numbers::sqrt2_v<float>), "reach");
}

TEST_F(AttackHint, AShotThatWouldHitAFriendSetsItsCursor)
{
    struct Case {
        std::string name;
        CellPoint mate;
        CellPoint target;
        int32_t cursor;
    };
    // The mate at (5, 7) stands between the actor and the target. At (6, 6) it is 45 degrees off
    // the axis, outside the half spread of about 15 degrees. In the last row it stands right on
    // the line of fire, but the target is beyond the reach of 6, so no friendly-fire cursor is
    // set.
    const Case cases[] = {
        { "the mate in the sector", { 5, 7 }, { 5, 8 }, kFriendlyFireCursor },
        { "the mate beside it", { 6, 6 }, { 5, 8 }, kNoCursor },
        { "out of range", { 7, 7 }, { 11, 11 }, kNoCursor },
    };
    for (const Case& c : cases) {
        Arrange();
        battle->gameScreen->SetCursor(kNoCursor);
        UnitOf(kMate)->cell = c.mate;
        battle->ShowShotZone(UnitOf(kActor), c.target, MakeItem(1, kShotgun), false);
        EXPECT_EQ(Cursor(), c.cursor) << c.name;
    }
}

} // namespace
