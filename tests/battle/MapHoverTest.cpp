/*
 * Checks what the battle screen asks for as the mouse rests on a map cell: cursor number, hint
 * text or panel, zone, cost label and path preview. The tests either set cursorCell and call
 * OnMapMouse, or call UpdateCursorCell, which first decides whether the cell needs work at all.
 * Results are read from the game screen's requested cursor and pending hint and from the battle's
 * own nodes. An event probe records operations where their arguments or their absence matter.
 */
#include "ActionBattle.h"
#include "support/MapObjectText.h"

#include "battle/view/MapView.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "support/DataItems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Mode = BattleController::EActionMode;

// The expected hint of a feature mode: the title, a line break, the literal #[*0] and the text of
// the key. The same feature number also indexes the clan feature entries.
std::string FeatureText(size_t feature, const char* key)
{
    return ClanFeatures::FormatTitle(feature, true) + "\n#[*0]" + Text(key);
}

class MapHover : public ActionBattle {
protected:
    int32_t Cursor() const { return battle->gameScreen->GetRequestedCursor(); }
    const std::string& HintText() const { return battle->gameScreen->GetPendingHintText(); }
    bool HintPanel() const { return battle->gameScreen->GetPendingHintNode() != nullptr; }
    void Move(int64_t unitId, int x, int y) { UnitOf(unitId)->cell = CellPoint(x, y); }
};

// The defaults are real expectations: a row that omits cursor expects 0, and one that omits zone
// expects no zone node. Designated initializers must follow this declaration order.
struct HoverCase {
    std::string name;
    int32_t mode { Mode::kModeNone };
    uint16_t item { 0 };
    CellPoint cell;
    std::function<void()> prepare {};
    int32_t cursor { 0 };
    // Empty: the hint panel shows instead, when panel is set.
    std::string text {};
    bool panel { false };
    bool zone { false };
};

TEST_F(MapHover, TheCellTellsWhatAClickWouldDo)
{
    // Returns a closure and changes nothing yet: the level is written when the row's prepare runs,
    // on the freshly arranged battle. Feature and value are copied in, as the arguments are gone
    // by then.
    const auto level = [this](size_t feature, int8_t value) {
        return [this, feature, value] { OwnClanFeatures().entries[feature].level = value; };
    };
    const int32_t heal = MakeItem(1, kMedkit)->GetHealAmount(&UnitOf(kActor)->bonus);
    // Neighbouring rows often differ in one condition, which shows what decides the cursor. The
    // enemy at (5, 8) gives 15, but 19 once the actor has 2 points. Vampirism on the mate at (6,
    // 6) gives 21 among the unhurt and 1 when the mate is down to 20 hit points.
    const std::vector<HoverCase> cases = {
        { .name = "an enemy in range", .cell = { 5, 8 }, .cursor = 15, .panel = true },
        { .name = "an enemy with too few points", .cell = { 5, 8 },
            .prepare = [this] { UnitOf(kActor)->status.commonAp = 2; }, .cursor = 19, .panel = true },
        { .name = "a mate", .cell = { 6, 6 }, .cursor = 1, .panel = true },
        { .name = "the own bag under the unit", .cell = { 5, 5 }, .prepare = [this] { Item(kBag)->SetState(1, 0); },
            .cursor = 14, .panel = true },
        { .name = "the own bag with no points left", .cell = { 5, 5 },
            .prepare = [this] { UnitOf(kActor)->status.commonAp = 0; }, .cursor = 12 },
        { .name = "a chest", .cell = { 4, 4 }, .cursor = 11, .panel = true },
        { .name = "a door", .cell = { 4, 6 }, .cursor = 13, .panel = true },
        { .name = "a door with a mate in it", .cell = { 4, 6 }, .prepare = [this] { Move(kMate, 4, 6); },
            .cursor = 4, .panel = true },
        { .name = "a foreign trap is a target", .cell = { 3, 5 }, .cursor = 15,
            .text = FormatText(Text("Message.Damage"), { "10-20", 75 }) },
        { .name = "an own trap is only told", .cell = { 9, 9 }, .cursor = 0, .text = "trap" },
        { .name = "a post out of range", .cell = { 11, 11 }, .cursor = 19, .zone = true },
        { .name = "a standing post in range", .cell = { 10, 11 },
            .prepare =
                [this] {
                    // A second post, one column nearer than the one at (11, 11) that gives 19 for
                    // being out of range. It must be on the map before the hover runs, and expects
                    // the same 15 as an enemy in range.
                    auto post = MakeCounted<MapItem>(
                        CellPoint(10, 11), MakeMapObject("post2", 5, { { 0, 0, { { 3 }, { 3 } } } }, 10));
                    post->id = 38;
                    post->SetState(1, 0);
                    map->AddItem(post, 0);
                },
            .cursor = 15, .panel = true },
        { .name = "an empty cell", .cell = { 8, 2 }, .cursor = 0 },
        { .name = "a medkit without a unit", .mode = Mode::kModeMedkit, .item = kMedkit, .cell = { 8, 2 },
            .text = Text("hint.usemedikithint") },
        { .name = "a medkit on a diagonal mate", .mode = Mode::kModeMedkit, .item = kMedkit, .cell = { 6, 6 },
            .cursor = 18, .text = FormatText(Text("hint.usemedikit"), { heal }) },
        { .name = "a medkit on an enemy", .mode = Mode::kModeMedkit, .item = kMedkit, .cell = { 6, 6 },
            .prepare = [this] { Move(kEnemy, 6, 6); Move(kMate, 1, 1); }, .cursor = 21,
            .text = Text("hint.usemedikiterror") },
        { .name = "a medkit on a far ally", .mode = Mode::kModeMedkit, .item = kMedkit, .cell = { 3, 7 },
            .cursor = 21, .text = Text("hint.usemedikiterror") },
        { .name = "binoculars over the unseen", .mode = Mode::kModeUseItem, .item = kBinoculars, .cell = { 8, 2 },
            .prepare = [this] { battle->visibility = MakeCounted<Matrix<int32_t>>(12, 12); },
            .text = Text("hint.useoptic"), .zone = true },
        { .name = "binoculars over the seen", .mode = Mode::kModeUseItem, .item = kBinoculars, .cell = { 8, 2 },
            .prepare =
                [this] {
                    // The unseen row leaves its new matrix unfilled; here it is filled with 1.
                    // That alone turns the binoculars' cursor from 0 to 4 and their hint into the
                    // error text.
                    battle->visibility = MakeCounted<Matrix<int32_t>>(12, 12);
                    battle->visibility->Fill(1);
                },
            .cursor = 4, .text = Text("hint.useopticerror"), .zone = true },
        { .name = "the satellite", .mode = Mode::kModeSatellite, .cell = { 8, 2 },
            .prepare = level(ClanFeatures::kSatellite, 5), .cursor = 1,
            .text = FeatureText(ClanFeatures::kSatellite, "ClanFeatures.usemsg1"), .zone = true },
        { .name = "a teleport to a mate", .mode = Mode::kModeTeleport, .cell = { 6, 6 },
            .prepare = level(ClanFeatures::kTeleport, 2), .cursor = 1,
            .text = FeatureText(ClanFeatures::kTeleport, "ClanFeatures.usemsg4")
                + FormatText(Text("hint.aprequire"), { 6 }),
            .zone = true },
        { .name = "a teleport to an enemy", .mode = Mode::kModeTeleport, .cell = { 5, 8 },
            .prepare = level(ClanFeatures::kTeleport, 2), .cursor = 21,
            .text = FeatureText(ClanFeatures::kTeleport, "ClanFeatures.usemsg3"), .zone = true },
        { .name = "a teleport to nobody", .mode = Mode::kModeTeleport, .cell = { 8, 2 },
            .prepare = level(ClanFeatures::kTeleport, 2), .cursor = 0,
            .text = FeatureText(ClanFeatures::kTeleport, "ClanFeatures.usemsg2"), .zone = true },
        { .name = "vampirism between the unhurt", .mode = Mode::kModeVampirism, .cell = { 6, 6 },
            .prepare = level(ClanFeatures::kVampirism, 1), .cursor = 21,
            .text = FeatureText(ClanFeatures::kVampirism, "ClanFeatures.usemsg3"), .zone = true },
        { .name = "vampirism on a wounded mate", .mode = Mode::kModeVampirism, .cell = { 6, 6 },
            .prepare =
                [this] {
                    OwnClanFeatures().entries[ClanFeatures::kVampirism].level = 1;
                    UnitOf(kMate)->status.hp = 20;
                },
            .cursor = 1, .text = FeatureText(ClanFeatures::kVampirism, "ClanFeatures.usemsg4"), .zone = true },
        { .name = "a pet command", .mode = Mode::kModePetCommand, .cell = { 8, 2 }, .cursor = 23 },
    };
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the battle is arranged and reset to the row's mode and item, then
        // prepare alters it, and only then does the hover run. Preparing earlier could let the
        // reset undo the change.
        Arrange();
        Reset(c.mode, c.item);
        battle->ShowViewZone(CellPoint(0, 0), 0, 0);
        if (c.prepare)
            c.prepare();
        battle->cursorCell = c.cell;
        battle->OnMapMouse();
        EXPECT_EQ(Cursor(), c.cursor);
        // The word trap is a marker, not an expected text: that hint only has to contain the
        // friendly object text. Rows with a panel skip the text check, so a text given there would
        // go unread.
        if (c.text == "trap") {
            EXPECT_NE(HintText().find(Text("hint.object_friendly")), std::string::npos) << HintText();
        } else if (!c.panel) {
            EXPECT_EQ(HintText(), c.text);
        }
        EXPECT_EQ(HintPanel(), c.panel);
        EXPECT_EQ(battle->zoneNode != nullptr, c.zone);
    }
}

TEST_F(MapHover, TheCostOfANeighbourActionStandsAtItsCell)
{
    std::vector<std::vector<int64_t>> labels;
    battle->SetEventProbe([&labels](const std::string& operation, const std::vector<int64_t>& arguments) {
        // Calls whose fifth argument is not positive are dropped, so labels holds just those that
        // carry a cost.
        if (operation == "ShowApCostLabel" && arguments[4] > 0)
            labels.push_back(arguments);
    });
    const auto at = [](const CellPoint& cell, int64_t cost) {
        const Vector3 p = MapView::Instance()->CellToScreen(cell, true);
        return std::vector<int64_t> { std::lround(p.x), std::lround(p.y), 0, cost, cost, 0 };
    };
    battle->cursorCell = CellPoint(4, 4);
    battle->OnMapMouse();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], at({ 4, 4 }, UnitOf(kActor)->GetActionCost(GameUnit::kActionOpenBag)));
    labels.clear();
    battle->cursorCell = CellPoint(4, 6);
    battle->OnMapMouse();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0], at({ 4, 6 }, UnitOf(kActor)->GetActionCost(GameUnit::kActionUseItem)));
    // Two cells off, a chest shows no cost.
    labels.clear();
    battle->cursorCell = CellPoint(5, 2);
    battle->OnMapMouse();
    EXPECT_TRUE(labels.empty());
    // The probe refers to the local vector, so it must not outlive the test.
    battle->SetEventProbe(nullptr);
}

TEST_F(MapHover, TheCursorCellRecomputesOnlyOnAMoveOrWhenForced)
{
    std::vector<std::string> calls;
    battle->SetEventProbe([&calls](const std::string& operation, const std::vector<int64_t>&) {
        calls.push_back(operation);
    });
    EXPECT_TRUE(battle->UpdateCursorCell(CellPoint(8, 2), false));
    EXPECT_TRUE(battle->selectionNode->IsVisible());
    const Vector3 point = MapView::Instance()->CellToScreen(CellPoint(8, 2), false);
    EXPECT_NEAR(battle->selectionNode->GetPosition().y, point.y + 0.01f, 0.0001f);
    EXPECT_EQ(Cursor(), 10) << "a walk";
    ASSERT_TRUE(battle->pathNode);
    calls.clear();
    // -1 is a telltale that survives only if the next call leaves the cursor alone. Repeating the
    // cell does so and probes no operation, though the call still returns true; the forced call
    // brings back 10.
    battle->gameScreen->SetCursor(-1);
    EXPECT_TRUE(battle->UpdateCursorCell(CellPoint(8, 2), false));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Cursor(), -1);
    battle->UpdateCursorCell(CellPoint(8, 2), true);
    EXPECT_EQ(Cursor(), 10);

    const auto cursorMarkers = [this] {
        std::vector<CellPoint> cells;
        for (const MapMarker& marker : map->GetMarkers()) {
            if (marker.radius == -1.0f)
                cells.push_back(marker.cell);
        }
        return cells;
    };
    EXPECT_EQ(cursorMarkers(), std::vector<CellPoint> { CellPoint(8, 2) });

    // The wall is not marked, and the map's cursor marker is withdrawn rather than left on the last cell; a cell
    // under the GUI only clears the preview.
    EXPECT_FALSE(battle->UpdateCursorCell(CellPoint(7, 5), false));
    EXPECT_FALSE(battle->selectionNode->IsVisible());
    EXPECT_TRUE(cursorMarkers().empty());
    // The path must exist again before (-1, -1) is tried, or the check that it goes away would
    // prove nothing. Unlike the wall, this cell leaves the selection node visible.
    battle->UpdateCursorCell(CellPoint(8, 2), false);
    ASSERT_TRUE(battle->pathNode);
    EXPECT_FALSE(battle->UpdateCursorCell(CellPoint(-1, -1), false));
    EXPECT_FALSE(battle->pathNode);
    EXPECT_TRUE(battle->selectionNode->IsVisible());

    // While the replay holds, neither the hover nor the preview runs unless forced.
    battle->HoldReplay(1000);
    battle->gameScreen->SetCursor(-1);
    // A new cell, so an unchanged -1 is due to the hold and not to a repeated cell. Forcing gets
    // the hover through, yet with 0 rather than the 10 of a walk, and without a path.
    battle->UpdateCursorCell(CellPoint(8, 3), false);
    EXPECT_EQ(Cursor(), -1);
    EXPECT_FALSE(battle->pathNode);
    battle->UpdateCursorCell(CellPoint(8, 3), true);
    EXPECT_EQ(Cursor(), 0);
    EXPECT_FALSE(battle->pathNode);
    battle->SetEventProbe(nullptr);
}

TEST_F(MapHover, ControlOrTheMiddleButtonShowsTheWeaponsRings)
{
    keyboard->control = true;
    battle->UpdateCursorCell(CellPoint(8, 2), false);
    ASSERT_TRUE(battle->zoneNode) << "the rings without a target";
    keyboard->control = false;
    // The cell changes from (8, 2) to (8, 3) because an unforced update on the same cell does no
    // work and would leave the rings standing after the key is released.
    battle->UpdateCursorCell(CellPoint(8, 3), false);
    EXPECT_FALSE(battle->zoneNode);
}

} // namespace
