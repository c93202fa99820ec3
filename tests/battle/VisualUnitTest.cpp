/*
 * Checks the figure that shows a unit on the battle map: placement and movement, health bar,
 * status icons, selector, highlight, colours, afterimages and its end. The fixture loads the data
 * and GUI the figure draws from and sets up the map view. Tests change the figure through its
 * setters and then inspect the scene nodes below its body. Movement and fades are key frames on
 * the game timer, so a test has to advance the manual clock and update the body node before it
 * reads a position or an opacity.
 */
#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/task/TaskManager.h"
#include "core/task/Timer.h"
#include "gui/GUIRepository.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"
#include "support/SceneChildren.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

constexpr int16_t kVisualUnitMapSize = 12;
constexpr const char* kOverloadIcon = "/-gui/art/status_overload.png";
constexpr const char* kPoisonIcon = "/-gui/art/status_poison.png";
constexpr const char* kBlindIcon = "/-gui/art/status_blind.png";
constexpr const char* kShockIcon = "/-gui/art/status_shock.png";
constexpr const char* kConcentrationIcon = "/-gui/art/clanbonus_concentration.png";
constexpr const char* kRetaliationIcon = "/-gui/art/clanbonus_retaliation.png";
constexpr const char* kMarauderIcon = "/-gui/art/clanbonus_marauder.png";

// The textures of the drawn quads under the node, depth first.
void CollectQuadTextures(const SceneNode& node, std::vector<std::string>& textures)
{
    for (const IntrusivePtr<SceneNode>& child : Children(node)) {
        // A node without width is taken as a mere container: its name is left out, but its
        // children are still searched. The node passed in first is not listed itself.
        if (child->GetGeometry().width > 0)
            textures.push_back(child->GetTextureName());
        CollectQuadTextures(*child, textures);
    }
}

// The order of the result counts, since tests compare whole lists and thereby also check the order
// in which icons were added.
std::vector<std::string> QuadTextures(const SceneNode& node)
{
    std::vector<std::string> textures;
    CollectQuadTextures(node, textures);
    return textures;
}

bool HasTaskNamed(const IntrusivePtr<Task>& task)
{
    // A null task gives false, so an ASSERT on this result stops the test before the task is used.
    return task && task->name == "FaceUpdateTask";
}

class VisualUnits : public testing::Test {
protected:
    VisualUnits()
    {
        Application::Instance();
        UseDataPrototypes(folder);
        Config::Instance()->data->language = "English";
        Config::Instance()->data->languageDetected = true;
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        // Moves the time away from zero, so that a start time that was set can be told from one
        // still at 0, as the walkStart check needs.
        Advance(1000);
        MapView::Instance()->Setup(kVisualUnitMapSize, kVisualUnitMapSize, nullptr);
    }

    // Runs the timers but does not update the body; Step does both.
    void Advance(int64_t milliseconds)
    {
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    static int64_t Now() { return Application::Instance()->GetGameTimer()->GetTime(); }

    // Where the body belongs when it stands on the cell, with z as minus the screen y, the same
    // rule the pets follow.
    static Vector3 Target(const CellPoint& cell)
    {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        return Vector3(point.x, point.y, -point.y);
    }

    static IntrusivePtr<VisualUnit> Make() { return MakeCounted<VisualUnit>(UnitFaceSet(), OutfitInfo(), true); }

    // On the cell facing 3, faded in.
    IntrusivePtr<VisualUnit> Placed(const CellPoint& cell)
    {
        IntrusivePtr<VisualUnit> unit = Make();
        unit->SetCell(cell, 3);
        // An update with no time passed lets the fade begin at the present moment, and the second
        // one carries it to its end. Tests that need a visible, resting figure start from here.
        Step(*unit, 0);
        Step(*unit, VisualUnit::kFadeTime);
        return unit;
    }

    // Lets the game timer run and the body follow its key frames.
    void Step(VisualUnit& unit, int64_t milliseconds)
    {
        Advance(milliseconds);
        // Key frames change what the node reports only when it is updated, so the time has to move
        // first.
        unit.GetNode()->Update();
    }

    ManualClock clock;
    TempFolder folder;
};

TEST_F(VisualUnits, AreBuiltInvisibleOffTheMapWithTheirPartsAndTheirTask)
{
    IntrusivePtr<VisualUnit> unit = Make();
    const IntrusivePtr<SceneNode>& node = unit->GetNode();
    EXPECT_EQ(node->GetParent(), MapView::Instance()->GetRoot().Get());
    EXPECT_EQ(node->GetTimer(), Application::Instance()->GetGameTimer());
    EXPECT_EQ(node->GetAlpha(), 0);
    EXPECT_FALSE(unit->IsPlaced());
    EXPECT_EQ(unit->GetCell(), CellPoint(-1, -1));
    EXPECT_EQ(unit->lastValidCell, CellPoint(-1, -1));
    // White stands for no tint until SetColor is called.
    EXPECT_EQ(unit->teamColor, 0xFFFFFFFFu);
    EXPECT_EQ(unit->GetFaces().GetPose(), (FacePose { 7, 0 })) << "the placement off the map turns it to 7";

    ASSERT_NE(unit->GetTeamColorNode(), nullptr);
    // The list is compared in order, so adding the parts in another sequence fails here too.
    EXPECT_EQ(Children(*node), (std::vector<IntrusivePtr<SceneNode>> { unit->GetFaceNode(), unit->GetEffectsNode(),
                                   unit->GetTeamColorNode(), unit->GetHealthBarNode(), unit->GetStatusNode() }));
    EXPECT_EQ(unit->GetEffectsNode()->GetPosition(), Vector3(0, 0, -100));
    EXPECT_EQ(unit->GetHealthBarNode()->GetPosition(), Vector3(0, -76, -10));
    EXPECT_EQ(unit->GetStatusNode()->GetPosition(), Vector3(0, -93, -1000));
    // The standing parts share one layer, while the selector and the highlight made later have
    // layers of their own.
    for (const IntrusivePtr<SceneNode>& part : Children(*node))
        EXPECT_EQ(part->GetLayer(), VisualUnit::kLayer);

    const IntrusivePtr<VisualUnit::FaceUpdateTask>& task = unit->GetFaceTask();
    ASSERT_TRUE(HasTaskNamed(task));
    EXPECT_EQ(task->GetPeriod(), 20);
    EXPECT_TRUE(task->IsAlive());
}

TEST_F(VisualUnits, SetCellTurnsPlacesWalksJumpsOrLeaves)
{
    // What a call of SetCell may lead to. A jump places the body at once with a burst of
    // afterimages, and a walk moves it there over the step time.
    enum Outcome { kTurn, kShowUp, kWalk, kJump, kLeave };
    struct Case {
        const char* what;
        CellPoint from;
        bool instantMove;
        CellPoint to;
        int32_t direction;
        Outcome outcome;
        FacePose pose;
    };
    // A direction of -1 ends as 7, on the spot as well as on a walk. A jump ignores the given
    // direction and ends as 7 too, and leaving keeps the old facing 3 although 2 is passed.
    const Case cases[] = {
        { "turn on the spot", { 3, 3 }, false, { 3, 3 }, 5, kTurn, { 5, 0 } },
        { "turn to 7 on the spot", { 3, 3 }, false, { 3, 3 }, -1, kTurn, { 7, 0 } },
        { "first placement", { -1, -1 }, false, { 4, 2 }, 2, kShowUp, { 2, 0 } },
        { "first placement taken as is", { -1, -1 }, true, { 4, 2 }, 2, kJump, { 7, 0 } },
        { "walk", { 3, 3 }, false, { 3, 4 }, 1, kWalk, { 1, 1 } },
        { "walk facing 7", { 3, 3 }, false, { 4, 4 }, -1, kWalk, { 7, 1 } },
        { "jump", { 3, 3 }, true, { 8, 6 }, 2, kJump, { 7, 0 } },
        { "leaving the map", { 3, 3 }, false, { -1, -1 }, 2, kLeave, { 3, 0 } },
    };
    for (const Case& test : cases) {
        // A negative start means a new figure that was never placed, still invisible and facing 7.
        IntrusivePtr<VisualUnit> unit = test.from.x >= 0 ? Placed(test.from) : Make();
        const IntrusivePtr<SceneNode>& node = unit->GetNode();
        const Vector3 before = node->GetPosition();
        const int64_t movedBefore = unit->moveStart;
        // Puts a distance between the earlier move and this one; without it a turn that wrongly
        // restarted moveStart would go unnoticed.
        Advance(50);
        unit->instantMove = test.instantMove;
        unit->SetCell(test.to, test.direction);

        EXPECT_EQ(unit->GetFaces().GetPose(), test.pose) << test.what;
        // The flag holds for a single call: SetCell clears it whatever the outcome, so the next
        // move is a walk again unless it is set anew.
        EXPECT_FALSE(unit->instantMove) << test.what;
        EXPECT_EQ(unit->GetCell(), test.to) << test.what;
        // Leaving the map keeps the cell the figure was last on, here (3, 3), while the current
        // cell becomes (-1, -1).
        EXPECT_EQ(unit->lastValidCell, test.to.x >= 0 ? test.to : test.from) << test.what;
        EXPECT_EQ(unit->moveStart, test.outcome == kTurn ? movedBefore : Now()) << test.what;
        EXPECT_EQ(unit->walkStart, test.outcome == kWalk ? Now() : 0) << test.what;
        const size_t burst = test.outcome == kJump ? 4 : 0;
        EXPECT_EQ(Children(*unit->GetEffectsNode()).size(), burst) << test.what;

        node->Update();
        // Appearing and jumping put the body on its cell immediately; in the other outcomes it is
        // still where it was before the call.
        const Vector3 shownAt = test.outcome == kShowUp || test.outcome == kJump ? Target(test.to) : before;
        EXPECT_EQ(node->GetPosition(), shownAt) << test.what;
        // Halfway through the 200 ms fade, so the opacity must lie strictly between the ends. The
        // next step fills up the walk's duration, which also outlasts the fade.
        Step(*unit, 100);
        const uint8_t halfway = node->GetAlpha();
        Step(*unit, VisualUnit::kStepTime - 100);
        const Vector3 finalPlace = test.outcome == kWalk ? Target(test.to) : shownAt;
        EXPECT_EQ(node->GetPosition(), finalPlace) << test.what;
        // A jump from off the map fades in as well, so its opacity is judged like a first
        // placement although its outcome is kJump.
        const bool appears = test.from.x < 0 && test.to.x >= 0;
        switch (appears ? kShowUp : test.outcome) {
        case kShowUp:
            EXPECT_GT(halfway, 0) << test.what;
            EXPECT_LT(halfway, 255) << test.what << " fades in over 200 ms";
            EXPECT_EQ(node->GetAlpha(), 255) << test.what;
            break;
        case kLeave:
            EXPECT_GT(halfway, 0) << test.what;
            EXPECT_LT(halfway, 255) << test.what << " fades out over 200 ms";
            EXPECT_EQ(node->GetAlpha(), 0) << test.what;
            break;
        // Turns, walks and jumps within the map do not touch the opacity.
        default:
            EXPECT_EQ(halfway, 255) << test.what << " stays in sight";
            EXPECT_EQ(node->GetAlpha(), 255) << test.what;
        }
    }
}

TEST_F(VisualUnits, AWalkTakes290MillisecondsAndASecondWalkStartsWhereTheBodyIs)
{
    IntrusivePtr<VisualUnit> unit = Placed(CellPoint(3, 3));
    const IntrusivePtr<SceneNode>& node = unit->GetNode();
    const Vector3 start = Target(CellPoint(3, 3));
    const Vector3 first = Target(CellPoint(4, 3));
    unit->SetCell(CellPoint(4, 3), 2);
    ASSERT_EQ(node->GetKeyframeCount(), 1u);
    EXPECT_NE(node->FindKeyframe(Now() + 290), nullptr);
    // Starts the walk at the present moment, so that 145 of 290 ms are exactly half of the way.
    node->Update();
    Step(*unit, 145);
    const Vector3 midway = node->GetPosition();
    EXPECT_NEAR(midway.x, (start.x + first.x) / 2, 0.01f);
    EXPECT_NEAR(midway.y, (start.y + first.y) / 2, 0.01f);

    const Vector3 second = Target(CellPoint(4, 4));
    // Called in the middle of the first walk. The old key frame must go, or the body would still
    // be drawn towards (4, 3).
    unit->SetCell(CellPoint(4, 4), 3);
    ASSERT_EQ(node->GetKeyframeCount(), 1u) << "the first walk's key frame is gone";
    EXPECT_NE(node->FindKeyframe(Now() + 290), nullptr);
    node->Update();
    EXPECT_EQ(node->GetPosition(), midway) << "no snap back or forward";
    Step(*unit, 145);
    // The second walk takes the full 290 ms from the point between the cells, so after 145 ms the
    // body is halfway from there to the new cell.
    EXPECT_NEAR(node->GetPosition().x, (midway.x + second.x) / 2, 0.01f);
    Step(*unit, 145);
    EXPECT_EQ(node->GetPosition(), second);

    unit->instantMove = true;
    unit->SetCell(CellPoint(9, 9), 4);
    // Longer than a walk, so a key frame left over from one would have moved the body by now.
    Step(*unit, 300);
    EXPECT_EQ(node->GetPosition(), Target(CellPoint(9, 9))) << "a finished walk does not pull a jump back";
}

TEST_F(VisualUnits, HealthBarsShowTheClampedShareInItsColour)
{
    struct Case {
        float fraction;
        float width;
        uint32_t color;
    };
    // The share is held between 0 and 1 and multiplied by the full width of 24: 0.5 gives 12 and
    // 0.2 gives 4.8, while 1.5 stays at 24 and -1 at 0. The colour goes from green over yellow to
    // red as the share falls.
    const Case cases[] = {
        { 1.5f, 24, 0xFFBFF354 },
        { 1.0f, 24, 0xFFBFF354 },
        { 0.5f, 12, 0xFFFFFF00 },
        { 0.2f, 4.8f, 0xFFFF3300 },
        { -1, 0, 0xFFFF3300 },
    };
    IntrusivePtr<VisualUnit> unit = Make();
    for (const Case& test : cases) {
        unit->SetHealthBar(test.fraction);
        std::vector<IntrusivePtr<SceneNode>> bars = Children(*unit->GetHealthBarNode());
        ASSERT_EQ(bars.size(), 1u) << "the last bar replaces the one before";
        std::vector<IntrusivePtr<SceneNode>> parts = Children(*bars.front());
        ASSERT_EQ(parts.size(), 3u);
        // The second part always has the full width and lies behind the third, which shows the
        // share.
        EXPECT_EQ(parts[1]->GetGeometry().width, 24);
        EXPECT_EQ(parts[1]->GetGeometry().height, 2);
        EXPECT_FLOAT_EQ(parts[2]->GetGeometry().width, test.width) << test.fraction;
        EXPECT_EQ(parts[2]->GetGeometry().colors[0], test.color) << test.fraction;
        for (const IntrusivePtr<SceneNode>& part : parts)
            EXPECT_EQ(part->GetLayer(), VisualUnit::kLayer);
    }
}

TEST_F(VisualUnits, StatusIconsShowOverloadPoisonBlindnessAndShock)
{
    struct Case {
        bool overloaded;
        int16_t poison;
        float blindness;
        float shock;
        std::vector<std::string> icons;
    };
    // Tiny remainders of blindness and shock, 0.001 and 0.0005, count as none, while 0.01 of
    // blindness shows. Poison shows at 3 but not at -2. With everything set, the icons follow one
    // fixed order.
    const Case cases[] = {
        { false, 0, 0, 0, {} },
        { false, 0, 0.001f, 0.0005f, {} },
        { true, 0, 0, 0, { kOverloadIcon } },
        { false, 3, 0, 0, { kPoisonIcon } },
        { false, -2, 0.01f, 0, { kBlindIcon } },
        { false, 0, 0, 0.5f, { kShockIcon } },
        { true, 1, 1, 1, { kOverloadIcon, kPoisonIcon, kBlindIcon, kShockIcon } },
    };
    IntrusivePtr<VisualUnit> figure = Make();
    // One unit serves for the whole table, so each case writes the three status values again.
    // Overload is not among them; it is passed to the call separately.
    GameUnit unit;
    for (const Case& test : cases) {
        unit.status.poison = test.poison;
        unit.status.blindness = test.blindness;
        unit.status.shock = test.shock;
        figure->UpdateStatusIcons(unit, test.overloaded);
        std::vector<IntrusivePtr<SceneNode>> rows = Children(*figure->GetStatusNode());
        // With nothing to show there is no row node at all, not an empty one, and the row of the
        // case before must be gone.
        if (test.icons.empty()) {
            EXPECT_TRUE(rows.empty()) << test.poison;
            continue;
        }
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(QuadTextures(*rows.front()), test.icons) << test.poison << " " << test.overloaded;
        Vector2 min;
        Vector2 max;
        rows.front()->GetBounds(min, max, true, false);
        // The bounds are relative to the row, so its position is added: bounds from 0 to 40 need a
        // position of -20 to have their middle at 0. One unit of rounding is allowed.
        EXPECT_NEAR(rows.front()->GetPosition().x + (min.x + max.x) / 2, 0, 1) << "centred across";
        EXPECT_EQ(rows.front()->GetLayer(), VisualUnit::kLayer);
    }
}

TEST_F(VisualUnits, TheSelectorCarriesTheArmedClanBonus)
{
    struct Case {
        int32_t armed;
        std::vector<std::string> label;
    };
    // Three of the numbers have an icon; -1 and 8 give a selector without a label.
    const Case cases[] = {
        { 7, { kConcentrationIcon } },
        { 12, { kRetaliationIcon } },
        { 16, { kMarauderIcon } },
        { -1, {} },
        { 8, {} },
    };
    IntrusivePtr<VisualUnit> unit = Make();
    for (const Case& test : cases) {
        BattleController::Instance()->armedClanFeature = test.armed;
        // A counted copy, because the selector is replaced by the next call and the old node is
        // asked about afterwards. Selecting a selected unit builds a new selector, which is how
        // the label follows the armed bonus.
        IntrusivePtr<SceneNode> previous = unit->GetSelectorNode();
        unit->SetSelected(true);
        if (previous) {
            EXPECT_FALSE(previous->IsAlive()) << test.armed;
        }
        const IntrusivePtr<SceneNode>& selector = unit->GetSelectorNode();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(selector->GetParent(), unit->GetNode().Get());
        EXPECT_EQ(selector->GetLayer(), VisualUnit::kSelectorLayer);
        std::vector<IntrusivePtr<SceneNode>> labels;
        for (const IntrusivePtr<SceneNode>& child : Children(*selector)) {
            // The layer tells the label from the selector's other children.
            if (child->GetLayer() == VisualUnit::kLayer)
                labels.push_back(child);
        }
        if (test.label.empty()) {
            EXPECT_TRUE(labels.empty()) << test.armed;
            continue;
        }
        ASSERT_EQ(labels.size(), 1u) << test.armed;
        EXPECT_EQ(QuadTextures(*labels.front()), test.label);
        Vector2 min;
        Vector2 max;
        labels.front()->GetBounds(min, max, true, false);
        // The lower edge is what is fixed, so a taller label grows upwards, away from the figure.
        EXPECT_NEAR(labels.front()->GetPosition().y + max.y, -85, 0.01f) << "standing on -85";
    }
    IntrusivePtr<SceneNode> last = unit->GetSelectorNode();
    unit->SetSelected(false);
    EXPECT_EQ(unit->GetSelectorNode(), nullptr);
    EXPECT_FALSE(last->IsAlive());
    // The controller is shared with other tests, so the armed bonus is put back to none.
    BattleController::Instance()->armedClanFeature = -1;
}

TEST_F(VisualUnits, AHighlightReplacesTheOneBefore)
{
    struct Case {
        int32_t kind;
        const char* texture;
    };
    // Kind 1 comes twice in a row to show that even the same kind is built anew. Both -1 and 2
    // remove the highlight without a successor.
    const Case cases[] = { { 0, "highlight_unit" }, { 1, "damagedcell" }, { 1, "damagedcell" }, { -1, nullptr },
        { 0, "highlight_unit" }, { 2, nullptr } };
    IntrusivePtr<VisualUnit> unit = Make();
    for (const Case& test : cases) {
        IntrusivePtr<SceneNode> previous = unit->GetHighlightNode();
        unit->SetHighlight(test.kind);
        if (previous) {
            EXPECT_FALSE(previous->IsAlive()) << test.kind;
            // The old node is detached at once, so two highlights are never shown together.
            EXPECT_EQ(previous->GetParent(), nullptr) << test.kind;
        }
        const IntrusivePtr<SceneNode>& highlight = unit->GetHighlightNode();
        if (!test.texture) {
            EXPECT_EQ(highlight, nullptr) << test.kind;
            continue;
        }
        ASSERT_NE(highlight, nullptr) << test.kind;
        EXPECT_NE(highlight->GetTextureName().find(test.texture), std::string::npos) << highlight->GetTextureName();
        EXPECT_EQ(highlight->GetLayer(), VisualUnit::kHighlightLayer);
        EXPECT_EQ(highlight->GetParent(), unit->GetNode().Get());
    }
}

TEST_F(VisualUnits, TheTeamColourTintsTheMarkerAndTheShadowGoesToTheLook)
{
    IntrusivePtr<VisualUnit> unit = Make();
    unit->SetColor(0xFF3366CC);
    EXPECT_EQ(unit->teamColor, 0xFF3366CCu);
    // The colour is written to the four corners of the quad, which tints it evenly.
    EXPECT_EQ(unit->GetTeamColorNode()->GetGeometry().colors,
        (std::array<uint32_t, 4> { 0xFF3366CC, 0xFF3366CC, 0xFF3366CC, 0xFF3366CC }));
    unit->SetShadowColor(0xFF900000);
    EXPECT_EQ(unit->GetShadowColor(), 0xFF900000u);
    // The figure hands the shadow colour on to its faces, so both must report the same value.
    EXPECT_EQ(unit->GetFaces().GetShadowColor(), 0xFF900000u);
}

TEST_F(VisualUnits, AfterimagesFlashOnAHitAndBurstOnAJump)
{
    IntrusivePtr<VisualUnit> unit = Placed(CellPoint(5, 5));
    unit->PlayAfterimage(2);
    unit->PlayAfterimage(-1);
    EXPECT_EQ(Children(*unit->GetEffectsNode()).size(), 0u) << "other kinds show nothing";

    unit->PlayAfterimage(0);
    std::vector<IntrusivePtr<SceneNode>> flashes = Children(*unit->GetEffectsNode());
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0]->GetBlendMode(), 1);
    // The flash expires at the very moment its fade reaches full transparency, so nothing is seen
    // to vanish abruptly.
    EXPECT_EQ(flashes[0]->GetExpiry(), Now() + 200);
    IntrusivePtr<Keyframe> fade = flashes[0]->FindKeyframe(Now() + 200);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->GetColor(), 0x00FFFFFFu);
    Step(*unit, 250);
    unit->GetEffectsNode()->Update();
    EXPECT_FALSE(flashes[0]->IsAlive());

    // A second figure is used so that the burst is counted without what the first one has shown.
    IntrusivePtr<VisualUnit> jumper = Placed(CellPoint(5, 5));
    jumper->PlayAfterimage(1);
    std::vector<IntrusivePtr<SceneNode>> burst = Children(*jumper->GetEffectsNode());
    ASSERT_EQ(burst.size(), 4u);
    for (const IntrusivePtr<SceneNode>& clone : burst)
        EXPECT_EQ(clone->GetBlendMode(), 1);
    // The first clone stays in place, a tenth larger than the figure, and shrinks to normal size
    // while it fades over two seconds.
    EXPECT_EQ(burst[0]->GetScale(), Vector2(1.1f, 1.1f));
    EXPECT_EQ(burst[0]->GetExpiry(), Now() + 2000);
    IntrusivePtr<Keyframe> settle = burst[0]->FindKeyframe(Now() + 2000);
    ASSERT_NE(settle, nullptr);
    EXPECT_EQ(settle->GetColor(), 0x00FFFFFFu);
    EXPECT_EQ(settle->GetScale(), Vector2(1, 1));
    // The other three start to the left, to the right and above, and move in towards the figure.
    const Vector3 offsets[] = { { -70, 0, 0 }, { 70, 0, 0 }, { 0, -90, 0 } };
    for (size_t i = 0; i < 3; ++i) {
        const IntrusivePtr<SceneNode>& clone = burst[i + 1];
        EXPECT_EQ(clone->GetPosition(), offsets[i]) << i;
        EXPECT_EQ(clone->GetGeometry().colors[0], 0x55FFFFFFu) << i;
        EXPECT_EQ(clone->GetExpiry(), Now() + 300) << i;
        // The key frame lies at 500 ms but the clone expires at 300, so it disappears on the way.
        // At an even pace it has covered three fifths by then: the one that starts at -70 is at
        // -28.
        IntrusivePtr<Keyframe> back = clone->FindKeyframe(Now() + 500);
        ASSERT_NE(back, nullptr) << i;
        EXPECT_EQ(back->GetColor(), 0xFFFFFFFFu);
        EXPECT_EQ(back->GetPosition(), Vector3(0, 0, 0));
    }
}

TEST_F(VisualUnits, GoingAwayPlaysTheEliminationSoundAndLeavesTheBodyASecond)
{
    // Makes a started sound stay in the playing state, so that the check after the release does
    // not depend on how long the sound lasts.
    KeepPlayingOnceStarted(VisualUnit::kEliminatedSound);
    IntrusivePtr<VisualUnit> unit = Placed(CellPoint(2, 2));
    unit->SetSelected(true);
    unit->SetHighlight(0);
    EXPECT_FALSE(IsSoundPlaying(VisualUnit::kEliminatedSound));
    // The node, its parts and the task are held by counted pointers, since they are examined after
    // the figure itself has been destroyed.
    const IntrusivePtr<SceneNode> node = unit->GetNode();
    const std::vector<IntrusivePtr<SceneNode>> parts = Children(*node);
    const IntrusivePtr<VisualUnit::FaceUpdateTask> task = unit->GetFaceTask();
    unit = nullptr;

    EXPECT_TRUE(IsSoundPlaying(VisualUnit::kEliminatedSound));
    EXPECT_FALSE(task->IsAlive());
    EXPECT_EQ(node->GetParent(), MapView::Instance()->GetRoot().Get());
    EXPECT_EQ(node->GetExpiry(), Now() + 1000);
    // Five standing parts plus the selector and the highlight added above. They end together with
    // the figure, while the body stays attached to the map root.
    EXPECT_EQ(parts.size(), 7u);
    for (const IntrusivePtr<SceneNode>& part : parts)
        EXPECT_FALSE(part->IsAlive());
    // One millisecond before the expiry the body is still alive; on reaching it, it is gone.
    Advance(999);
    EXPECT_TRUE(node->IsAlive());
    Advance(1);
    EXPECT_FALSE(node->IsAlive());
    // The sound was told to keep playing, so it is stopped here and does not run on into other
    // tests.
    StopSound(VisualUnit::kEliminatedSound);
}

}
