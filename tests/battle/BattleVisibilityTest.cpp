/*
 * Checks what a battle shows and hides: the danger zone along the map's rim, the minimap, fog and
 * unit drawings, the free cell at the edge of sight, the cost label and the coloured cell area.
 * The tests set fields of the battle in the ActionBattle fixture, call a method and read back the
 * scene nodes, or their pixels through Texel. Hint texts arrive through a callback on the MapView
 * singleton, installed before a test and cleared after it. Many expected cells rest on the
 * fixture's 12 by 12 map and its placed units.
 */
#include "ActionBattle.h"

#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "media/DynamicTexture.h"
#include "media/TextureData.h"
#include "model/world/TeamColorTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pixel has to be read between BeginDraw and EndDraw. A node without a dynamic texture, or
// with one that cannot be opened, yields 0x12345678, a colour no test expects, so the comparison
// fails instead of crashing.
uint32_t Texel(const SceneNode& node, int x, int y)
{
    const IntrusivePtr<TextureData> data = node.GetTexture();
    const IntrusivePtr<DynamicTexture> texture = data ? data->GetDynamicTexture() : nullptr;
    if (!texture || !texture->BeginDraw(0, 0, 0, 0))
        return 0x12345678;
    const uint32_t texel = texture->GetPixel(x, y);
    texture->EndDraw();
    return texel;
}

class BattleVisibility : public ActionBattle {
protected:
    BattleVisibility()
    {
        // The handler captures this, so it must not outlive the fixture; the destructor resets it
        // because the MapView instance is shared between tests.
        MapView::Instance()->onHintCalloutRequested = [this](const std::string& text) {
            callouts.push_back(text);
            return MakeCounted<SceneNode>();
        };
    }
    ~BattleVisibility() override { MapView::Instance()->onHintCalloutRequested = nullptr; }

    VisualUnit* Figure(int64_t unitId) const { return dynamic_cast<VisualUnit*>(UnitOf(unitId)->visual.Get()); }

    std::vector<std::string> callouts;
};

TEST_F(BattleVisibility, TheZoneIsTheRimOfTheSquareAroundTheMap)
{
    // A map wider than high shows how the rim is measured: the missing 10 - 6 = 4 rows are split
    // evenly, so row 0 counts as row 2 of the square and row 5 as row 7, both just inside a margin
    // of 2.
    battle->visualMap = MakeCounted<VisualMap>(MakeCounted<Map>(10, 6));
    battle->dangerZoneMargin = 2;
    // The square has side 10; rows shift by 2, so only the columns 0, 1, 8 and 9 lie in the zone.
    const struct {
        CellPoint cell;
        bool inZone;
    } cases[] = { { { 0, 3 }, true }, { { 1, 0 }, true }, { { 8, 5 }, true }, { { 9, 2 }, true },
        { { 5, 0 }, false }, { { 5, 5 }, false }, { { 2, 0 }, false }, { { 7, 5 }, false }, { { -1, 3 }, false },
        { { 10, 3 }, false } };
    for (const auto& c : cases)
        EXPECT_EQ(battle->IsInDangerZone(c.cell), c.inZone) << c.cell.x << "," << c.cell.y;
    battle->dangerZoneMargin = 0;
    EXPECT_FALSE(battle->IsInDangerZone(CellPoint(0, 3)));
    EXPECT_EQ(battle->GetMapSize(), CellPoint(10, 6));
    // Without a visual map the size falls back to 0 by 0 and no cell counts as free.
    battle->visualMap = nullptr;
    EXPECT_EQ(battle->GetMapSize(), CellPoint(0, 0));
    EXPECT_FALSE(battle->IsCellFree(CellPoint(1, 1)));
}

TEST_F(BattleVisibility, FreeCellsAreOnTheMapAndWithoutObstacle)
{
    EXPECT_TRUE(battle->IsCellFree(CellPoint(8, 2)));
    EXPECT_FALSE(battle->IsCellFree(CellPoint(7, 5))) << "the wall";
    // Column 12 is one past the last column, 11, and (-1, -1) lies below both bounds; cells off
    // the map are not free, although no obstacle stands there.
    EXPECT_FALSE(battle->IsCellFree(CellPoint(12, 2)));
    EXPECT_FALSE(battle->IsCellFree(CellPoint(-1, -1)));
}

TEST_F(BattleVisibility, AnOwnUnitInTheZoneIsMarkedAndToldItsLoss)
{
    battle->dangerZoneMargin = 2;
    battle->clanFeaturesEnabled = true;
    // Takes the expected text from the language entry itself, so the cases test the percentage and
    // not the wording.
    const auto loss = [](int32_t percent) {
        return FormatText(LanguageResources::Instance()->GetText("gamehint.dangerouszone"), { percent });
    };
    // The loss halves the hit points, less 2.5 % a protection level, and never turns into a gain.
    const struct {
        // Level 10 gives 50 - 10 * 2.5 = 25 and level 20 reaches 0, where 30 and 127 stay too.
        // Level -5 would give 62.5 but is held at 50, and with the clan features off the level is
        // ignored.
        int8_t protection;
        bool featuresOn;
        std::string text;
    } cases[] = { { 0, true, loss(50) }, { 10, true, loss(25) }, { 10, false, loss(50) }, { 20, true, loss(0) },
        { 30, true, loss(0) }, { 127, true, loss(0) }, { -5, true, loss(50) } };
    const IntrusivePtr<GameUnit> mate = UnitOf(kMate);
    ASSERT_TRUE(Figure(kMate));
    mate->cell = CellPoint(0, 6);
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.protection));
        battle->clanFeaturesEnabled = c.featuresOn;
        OwnClanFeatures().entries[4].level = c.protection;
        callouts.clear();
        // Forcing replaces the hint left by the previous case; otherwise that hint would stay and
        // the later cases would get no callout.
        battle->OnDangerZone(mate, true);
        ASSERT_EQ(callouts.size(), 1u);
        EXPECT_EQ(callouts[0], c.text);
        ASSERT_TRUE(Figure(kMate)->hint);
        EXPECT_EQ(Figure(kMate)->hint->GetParent(), Figure(kMate)->GetNode().Get());
        EXPECT_EQ(Figure(kMate)->hint->GetPosition(), Vector3(0, -55, -20));
        EXPECT_EQ(Figure(kMate)->hint->GetLayer(), 6);
        ASSERT_TRUE(Figure(kMate)->GetHighlightNode());
        EXPECT_NE(Figure(kMate)->GetHighlightNode()->GetTextureName().find("damagedcell"), std::string::npos);
    }
    // A hint already shown stays unless forced.
    callouts.clear();
    battle->OnDangerZone(mate, false);
    EXPECT_TRUE(callouts.empty());

    // Out of the zone the hint goes; an enemy in the zone is neither marked nor told.
    const IntrusivePtr<SceneNode> hint = Figure(kMate)->hint;
    mate->cell = CellPoint(6, 6);
    battle->OnDangerZone(mate, false);
    EXPECT_FALSE(Figure(kMate)->hint);
    EXPECT_FALSE(hint->IsAlive());
    EXPECT_FALSE(Figure(kMate)->GetHighlightNode());
    const IntrusivePtr<GameUnit> enemy = UnitOf(kEnemy);
    enemy->cell = CellPoint(0, 8);
    battle->OnDangerZone(enemy, true);
    EXPECT_FALSE(Figure(kEnemy)->GetHighlightNode());
    EXPECT_TRUE(callouts.empty());
}

TEST_F(BattleVisibility, SafeGroundMarksTheUnitEvenInTheZone)
{
    battle->dangerZoneMargin = 2;
    const IntrusivePtr<GameUnit> mate = UnitOf(kMate);
    mate->cell = CellPoint(0, 6);
    // Ground value 6 outranks the zone: (0, 6) still lies in the rim, but the unit gets the
    // highlight_unit texture and no loss is announced.
    map->ground->At(0, 6) = 6;
    battle->OnDangerZone(mate, true);
    ASSERT_TRUE(Figure(kMate)->GetHighlightNode());
    EXPECT_NE(Figure(kMate)->GetHighlightNode()->GetTextureName().find("highlight_unit"), std::string::npos);
    EXPECT_FALSE(Figure(kMate)->hint);
    EXPECT_TRUE(callouts.empty());
}

TEST_F(BattleVisibility, TheThreeDrawingsColourEachCellBySightAndZone)
{
    battle->dangerZoneMargin = 2;
    // The four cells pair sight with zone: (5, 5) is seen outside it, (1, 1) seen inside, (8, 8)
    // unseen outside and (11, 11) unseen inside. The asserts settle the sight first, so a wrong
    // colour further down points at the drawing.
    map->SetMarker(CellPoint(5, 5), 1.5f, 1);
    map->SetMarker(CellPoint(1, 1), 1.5f, 1);
    battle->RebuildVisibility(true);
    ASSERT_TRUE(battle->visibility);
    ASSERT_NE(battle->visibility->At(5, 5), 0);
    ASSERT_NE(battle->visibility->At(1, 1), 0);
    ASSERT_EQ(battle->visibility->At(8, 8), 0);
    ASSERT_EQ(battle->visibility->At(11, 11), 0);
    ASSERT_TRUE(battle->minimapNode);
    ASSERT_TRUE(battle->minimapUnitsNode);
    EXPECT_TRUE(battle->minimapChanged);
    const IntrusivePtr<SceneNode>& fog = MapView::Instance()->GetOverlay();
    ASSERT_TRUE(fog);

    // Colours are alpha first. Outside the zone the fog is fully transparent over a seen cell and
    // black at 0x77 over an unseen one. The zone is red, twice as opaque where unseen: 0x66
    // against 0x33 in the fog, 0x88 against 0x44 on the minimap.
    const struct {
        CellPoint cell;
        uint32_t minimap;
        uint32_t overlay;
    } cells[] = {
        { { 5, 5 }, 0xFF999999, 0x00000000 },
        { { 1, 1 }, 0x44FF0000, 0x33FF0000 },
        { { 8, 8 }, 0x77000000, 0x77000000 },
        { { 11, 11 }, 0x88FF0000, 0x66FF0000 },
    };
    for (const auto& c : cells) {
        EXPECT_EQ(Texel(*battle->minimapNode, c.cell.x, c.cell.y), c.minimap) << c.cell.x;
        EXPECT_EQ(Texel(*fog, c.cell.x + 17, c.cell.y + 17), c.overlay) << c.cell.x;
    }
    // The frame round the map's cells: eight rings from texel 10 on, black outside them.
    const struct {
        int x;
        int y;
        uint32_t texel;
    } frame[] = { { 0, 0, 0xFF000000 }, { 9, 20, 0xFF000000 }, { 10, 20, 0xEE000000 }, { 16, 16, 0x88000000 },
        { 17, 16, 0x88000000 }, { 34, 20, 0xDD000000 }, { 35, 35, 0xEE000000 }, { 36, 20, 0xFF000000 },
        { 45, 45, 0xFF000000 }, { 20, 12, 0xCC000000 } };
    for (const auto& f : frame)
        EXPECT_EQ(Texel(*fog, f.x, f.y), f.texel) << f.x << "," << f.y;

    // Units: the own side green, the others red, nothing elsewhere.
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 3, 7), 0xFF00FF00u) << "the ally's own team";
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 5, 8), 0xFFFF0000u);
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 8, 8), 0u);

    // The fog texture is stretched over the outer vertices of the cells 17 beyond the map.
    const SpriteGeometry& geometry = fog->GetGeometry();
    const MapView* view = MapView::Instance();
    // The outer vertices lie 30 sideways or 15 up or down from a cell's screen point. The four
    // corners run left, top, right, bottom, and 28 is the last cell, 11, plus 17.
    const auto point = [view](int x, int y, float dx, float dy) {
        const Vector3 p = view->CellToScreen(CellPoint(x, y), false);
        return Vector2(p.x + dx, p.y + dy);
    };
    EXPECT_EQ(geometry.vertexOffsets[0], point(-17, -17, -30, 0));
    EXPECT_EQ(geometry.vertexOffsets[1], point(28, -17, 0, -15));
    EXPECT_EQ(geometry.vertexOffsets[2], point(28, 28, 30, 0));
    EXPECT_EQ(geometry.vertexOffsets[3], point(-17, 28, 0, 15));
}

TEST_F(BattleVisibility, AWatcherSeesTeamOrParticipantColours)
{
    battle->spectator = true;
    UnitOf(kEnemy)->colourIndex = 4;
    UnitOf(kActor)->colourIndex = 20;
    // With soloTeams off a watcher sees the colour of the unit's team; turned on, the lookup uses
    // the unit's own colourIndex, here 4.
    battle->soloTeams = false;
    battle->RebuildVisibility(false);
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 5, 8), TeamColorTable[UnitOf(kEnemy)->team]);
    battle->soloTeams = true;
    battle->RebuildVisibility(false);
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 5, 8), TeamColorTable[4]);
    // An index past the table gives no colour read from beyond it.
    EXPECT_EQ(Texel(*battle->minimapUnitsNode, 5, 5), 0xFFFFFFFFu);
    battle->spectator = false;
    battle->soloTeams = false;
}

TEST_F(BattleVisibility, OnlyARebuildFromScratchDropsTheViewZones)
{
    battle->viewZones = { ViewZone { CellPoint(5, 5), CellPoint(8, 8), 2 } };
    battle->viewZoneNode = MakeCounted<SceneNode>();
    const IntrusivePtr<SceneNode> zone = battle->viewZoneNode;
    battle->RebuildVisibility(false);
    EXPECT_EQ(battle->viewZones.size(), 1u);
    EXPECT_NE(battle->visibility->At(8, 8), 0) << "the zone widens the sight";
    battle->RebuildVisibility(true);
    EXPECT_TRUE(battle->viewZones.empty());
    EXPECT_FALSE(battle->viewZoneNode);
    EXPECT_FALSE(zone->IsAlive());
    // The zones have to go before the sight is worked out again; in the other order (8, 8) would
    // still be seen after this rebuild.
    EXPECT_EQ(battle->visibility->At(8, 8), 0);
}

TEST_F(BattleVisibility, TheNearestFreeCellLiesAtTheEdgeOfTheSeenArea)
{
    // Marks the cells whose larger axis distance from the centre is at most seenRadius: radius 2
    // round (5, 5) covers columns and rows 3 to 7.
    const auto square = [](int side, int seenRadius, const CellPoint& centre) {
        auto seen = MakeCounted<Matrix<int32_t>>(side, side);
        for (int x = 0; x < side; ++x) {
            for (int y = 0; y < side; ++y)
                seen->At(x, y) = std::max(std::abs(x - centre.x), std::abs(y - centre.y)) <= seenRadius;
        }
        return seen;
    };
    battle->visibility = square(12, 2, CellPoint(5, 5));
    battle->passability = MakeCounted<Matrix<int32_t>>(12, 12);
    battle->petManager = MakeCounted<VisualPetManager>();
    // The first ring is seen all round; on the second, smaller x first, then smaller y.
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(5, 5)), CellPoint(3, 3));
    battle->passability->At(3, 3) = 1;
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(5, 5)), CellPoint(3, 4));
    auto pet = MakeCounted<VisualPet>(kOwnId, 9000);
    battle->petManager->Add(pet);
    pet->SetCell(CellPoint(3, 4), -1);
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(5, 5)), CellPoint(3, 5));
    // A seen cell whose unseen diagonal neighbours are all blocked does not count.
    battle->passability->At(2, 4) = 1;
    battle->passability->At(2, 6) = 1;
    // The blocked (2, 4) and (2, 6) are the unseen diagonals of (3, 5), while (3, 6) still has the
    // free, unseen (2, 5).
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(5, 5)), CellPoint(3, 6));

    // Nineteen rings at most.
    battle->passability = MakeCounted<Matrix<int32_t>>(50, 50);
    // The edge of radius 19 begins at 25 - 19 = 6, on the last ring searched. Radius 20 puts it
    // one ring too far, and the answer is (-1, -1), the same as without a visibility matrix.
    battle->visibility = square(50, 19, CellPoint(25, 25));
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(25, 25)), CellPoint(6, 6));
    battle->visibility = square(50, 20, CellPoint(25, 25));
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(25, 25)), CellPoint(-1, -1));
    battle->visibility = nullptr;
    EXPECT_EQ(battle->FindNearestFreeCell(CellPoint(25, 25)), CellPoint(-1, -1));
}

TEST_F(BattleVisibility, TheCostLabelTellsTheCostOrWhatStays)
{
    const struct {
        // The relative form shows points - cost: 10 - 3 gives +7, 3 - 5 gives -2 behind a red
        // colour code, and 5 - 5 gives 0 without a sign. The plain form shows the cost uncoloured,
        // even when it exceeds the points.
        int32_t points;
        int32_t cost;
        bool relative;
        std::string text;
    } cases[] = { { 10, 3, false, "#{ap} 3" }, { 10, 3, true, "#{ap} +7" }, { 3, 5, true, "#{ap} #{!0xFFFF0000}-2" },
        { 5, 5, true, "#{ap} 0" }, { 2, 5, false, "#{ap} 5" } };
    for (const auto& c : cases)
        EXPECT_EQ(BattleController::FormatApCost(c.points, c.cost, c.relative), c.text);
}

TEST_F(BattleVisibility, TheCostLabelStandsBesideThePointInTheOwnTurn)
{
    battle->ShowApCostLabel(Vector2(100, 50), 1, 4, 4, true);
    ASSERT_TRUE(battle->apCostNode);
    EXPECT_EQ(battle->apCostNode->GetPosition(), Vector3(102, 40, -100));
    EXPECT_EQ(battle->apCostNode->GetLayer(), 7);
    EXPECT_EQ(battle->gameScreen->GetShownApMode(), 1);
    EXPECT_EQ(battle->gameScreen->GetShownApCost(), 4);
    const IntrusivePtr<SceneNode> label = battle->apCostNode;
    // Zero mode and cost take the label away, yet the acting unit is still returned.
    EXPECT_EQ(battle->ShowApCostLabel(Vector2(100, 50), 0, 0, 0, false), UnitOf(kActor));
    EXPECT_FALSE(battle->apCostNode);
    EXPECT_FALSE(label->IsAlive());
    // Once the turn is the rival's, even a cost of 3 makes no label, and the screen shows 0.
    battle->turnPlayerId = kRivalId;
    battle->ShowApCostLabel(Vector2(100, 50), 1, 3, 3, false);
    EXPECT_FALSE(battle->apCostNode);
    EXPECT_EQ(battle->gameScreen->GetShownApCost(), 0);
}

TEST_F(BattleVisibility, ACellAreaIsAQuadOverTheCellsCorners)
{
    const MapView* view = MapView::Instance();
    // The area starts at (2, 3) and spans 3 by 3 cells, so its far corners use 2 + 3 = 5 and 3 + 3
    // = 6, one past the last cells. The left vertex of such a cell, 30 left of its screen point,
    // is the area's own corner.
    ASSERT_TRUE(battle->ShowCellArea(CellPoint(2, 3), CellPoint(3, 3), 0x552222FF));
    const IntrusivePtr<SceneNode> area = battle->zoneNode;
    ASSERT_TRUE(area);
    const CellPoint corners[] = { { 2, 3 }, { 5, 3 }, { 5, 6 }, { 2, 6 } };
    for (size_t i = 0; i < 4; ++i) {
        const Vector3 p = view->CellToScreen(corners[i], false);
        EXPECT_EQ(area->GetGeometry().vertexOffsets[i], Vector2(p.x - 30, p.y)) << i;
    }
    EXPECT_EQ(area->GetGeometry().colors[0], 0x552222FFu);
    EXPECT_EQ(area->GetPosition(), Vector3(0, 0, -2));
    EXPECT_EQ(area->GetLayer(), 3);
    EXPECT_EQ(area->GetParent(), view->GetRoot().Get());
    // A width of 0 is refused, and the refusal also removes the area shown before.
    EXPECT_FALSE(battle->ShowCellArea(CellPoint(2, 3), CellPoint(0, 3), 0x552222FF));
    EXPECT_FALSE(battle->zoneNode);
    EXPECT_FALSE(area->IsAlive());
}

} // namespace
