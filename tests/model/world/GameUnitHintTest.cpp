/*
 * Checks the hint shown for a unit, meaning its text, health line and bar, and what happens on the
 * map when a unit dies or leaves. MakeUnit supplies a unit with known stats, weapons and status
 * effects, and each test changes the few fields it is about. The effects are judged by the nodes
 * found under the map view's root and by the sounds playing. Two timers matter: the application's
 * and the game's, which can be paused. RunClocks updates both and has to follow each move of the
 * manual clock.
 */
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/TextMarkup.h"
#include "model/world/GameUnit.h"
#include "support/DataItems.h"
#include "support/ManualClock.h"
#include "support/SoundCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Indexes into the unit's bonus.stats array, here and on the next line.
constexpr int32_t kStatMaxWeight = 0;
constexpr int32_t kGameUnitHintStatHp = 2;
constexpr uint16_t kBareHands = GameUnit::kFallbackWeaponProto;
// The last part of the hint text for each relation and insight tested, which reserves the place of
// the health bar.
constexpr const char* kHealthBar = "\n#[*0]#{hpbar}";

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool IsPlaying(const char* name)
{
    return IsSoundPlaying(std::string("/sound/") + name + ".ogg");
}


// Looks only at direct children of the map root. A root without an attachment has no children and
// gives an empty list.
std::vector<IntrusivePtr<SceneNode>> MapNodesOnLayer(int32_t layer)
{
    std::vector<IntrusivePtr<SceneNode>> nodes;
    IntrusivePtr<HierarchyNode::Attachment> children = MapView::Instance()->GetRoot()->GetChildren();
    if (!children)
        return nodes;
    for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
        auto node = DynamicPtrCast<SceneNode>(child);
        if (node && node->GetLayer() == layer)
            nodes.push_back(node);
    }
    return nodes;
}

// What was placed on the map besides the view's own overlay and border bands.
size_t MapNodeCount()
{
    IntrusivePtr<HierarchyNode::Attachment> children = MapView::Instance()->GetRoot()->GetChildren();
    if (!children)
        return 0;
    size_t count = 0;
    for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
        auto node = DynamicPtrCast<SceneNode>(child);
        // A child that is not a SceneNode casts to null and is counted as placed too, provided
        // that the view has an overlay.
        if (node != MapView::Instance()->GetOverlay() && !(node && node->GetLayer() == MapView::kBandLayer))
            ++count;
    }
    return count;
}

// Searches depth first below the given node, not the node itself. The bar is recognised by its
// texture name, and a child that is not a SceneNode is passed over together with what hangs below
// it.
IntrusivePtr<SceneNode> FindBar(const SceneNode& node)
{
    IntrusivePtr<HierarchyNode::Attachment> children = node.GetChildren();
    if (!children)
        return nullptr;
    for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
        auto scene = DynamicPtrCast<SceneNode>(child);
        if (!scene)
            continue;
        if (Contains(scene->GetTextureName(), "hpbar_indicator"))
            return scene;
        if (IntrusivePtr<SceneNode> found = FindBar(*scene))
            return found;
    }
    return nullptr;
}

class GameUnitHints : public testing::Test {
protected:
    GameUnitHints()
    {
        Application::Instance();
        // Moves time away from 0, so that a recorded death time of 1000 can be told from an unset
        // one.
        clock.AdvanceMilliseconds(1000);
        RunClocks();
        UseDataPrototypes(folder);
        // The expected texts are English, so the language is fixed here instead of being left to
        // detection.
        Config::Instance()->data->language = "English";
        Config::Instance()->data->languageDetected = true;
        InstallBattleView();
        MapView::Instance()->Setup(10, 10, nullptr);
        // Keeps a sound reported as playing once it has started, so that a test can ask about it
        // after the call.
        KeepPlayingOnceStarted("/sound/arfa.ogg");
        KeepPlayingOnceStarted("/sound/leave.ogg");
    }

    void RunClocks()
    {
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // Shocked, blinded, poisoned; the bare hands first, then a rifle and a vest.
    static IntrusivePtr<GameUnit> MakeUnit(int32_t relation)
    {
        auto unit = MakeCounted<GameUnit>();
        unit->relation = relation;
        unit->unit = MakeCounted<Unit>(7, 8);
        unit->unit->name = "Vex";
        // Gives the unit's own hint something to show, which the skills check depends on.
        unit->unit->stats->skills[4] = 9;
        unit->bonus.stats[kGameUnitHintStatHp] = 100.0f;
        unit->bonus.stats[kStatMaxWeight] = 50.0f;
        unit->status.hp = 100;
        // Chosen to need rounding: 0.254 is shown as 25%.
        unit->status.shock = 0.254f;
        unit->status.blindness = 0.5f;
        unit->status.poison = 4;
        unit->outfit.weapons[0].protoId = kBareHands;
        unit->outfit.weapons[1].protoId = kRifleProto;
        unit->outfit.armorProtoId = kVestProto;
        return unit;
    }

    ManualClock clock;
    TempFolder folder;
};

// Relation and insight decide together. An enemy at insight 0 shows none of the four parts, at 1
// weapons, armour and health numbers, and from 2 on the skills too, while -1 behaves like 1. An
// ally shows armour and numbers at once but no skills, and an own unit's skills are visible at
// each level tested.
TEST_F(GameUnitHints, TheDetailFollowsRelationAndInsight)
{
    struct Case {
        int32_t relation;
        int8_t insight;
        bool weapons;
        bool armour;
        bool skills;
        bool numbers;
    };
    const Case cases[] = {
        { GameUnit::kRelationEnemy, 0, false, false, false, false },
        { GameUnit::kRelationEnemy, 1, true, true, false, true },
        { GameUnit::kRelationEnemy, 2, true, true, true, true },
        { GameUnit::kRelationEnemy, 3, true, true, true, true },
        { GameUnit::kRelationEnemy, -1, true, true, false, true },
        { GameUnit::kRelationAllied, 0, false, true, false, true },
        { GameUnit::kRelationAllied, 1, true, true, false, true },
        { GameUnit::kRelationAllied, 2, true, true, false, true },
        { GameUnit::kRelationOwn, 0, false, true, true, true },
        { GameUnit::kRelationOwn, 1, true, true, true, true },
        { GameUnit::kRelationOwn, 2, true, true, true, true },
    };
    // Each text contains an empty string, so an empty unit hint would make the skills check pass
    // for nothing.
    ASSERT_FALSE(MakeUnit(GameUnit::kRelationOwn)->unit->BuildHint(100, false).empty());
    for (const Case& test : cases) {
        IntrusivePtr<GameUnit> unit = MakeUnit(test.relation);
        const std::string text = unit->BuildHintText("", test.insight);
        const std::string label = std::to_string(test.relation) + "/" + std::to_string(test.insight);
        EXPECT_EQ(Contains(text, "Weapon: #{s_melee} #{!-2236963}Bare hands#{!}"), test.weapons) << label;
        EXPECT_EQ(Contains(text, "Weapon: #{s_assaultrifle} #{!-2236963}Assault rifle#{!}"), test.weapons) << label;
        EXPECT_EQ(Contains(text, "Armour: #{s_armor} #{!-2236963}Armour vest#{!}"), test.armour) << label;
        EXPECT_EQ(Contains(text, unit->unit->BuildHint(100, false)), test.skills) << label;
        EXPECT_EQ(unit->BuildHealthText(test.insight) == "100 / 100", test.numbers) << label;
        EXPECT_TRUE(text.ends_with(kHealthBar)) << label;
    }

    IntrusivePtr<GameUnit> own = MakeUnit(GameUnit::kRelationOwn);
    // Both weapons are now rifles and only the first is modified, so the longer name must come
    // from the modification.
    own->outfit.weapons[0] = own->outfit.weapons[1];
    own->outfit.weapons[0].modifications.ids = { 3, 0, 0 };
    const std::string text = own->BuildHintText("", 0);
    // The expected colour is taken from a separate weapon with the same prototype and
    // modifications, so no colour value has to be written here.
    StuffWeapon modified;
    modified.SetPrototype(kRifleProto);
    modified.modifications.ids = { 3, 0, 0 };
    EXPECT_TRUE(Contains(text,
        " #{!" + std::to_string(static_cast<int32_t>(modified.GetNameColor())) + "}Accurate Assault rifle#{!}"))
        << text;
}

TEST_F(GameUnitHints, AnEnemySeenWithoutInsightShowsHeaderStatusAndStage)
{
    IntrusivePtr<GameUnit> enemy = MakeUnit(GameUnit::kRelationEnemy);
    enemy->container = MakeCounted<GameContainer>(8, 10);
    enemy->container->AddStuff(MakeItem(1, kRifleProto));
    // With a weight limit of 0 the single rifle in the container is enough to overload the unit.
    enemy->bonus.stats[kStatMaxWeight] = 0.0f;
    ASSERT_TRUE(enemy->IsOverloaded());
    // There is no visual and so no owner name, yet the first line stays, with an empty name. The
    // extra text is added behind the relation, and each status gets a line of its own.
    EXPECT_EQ(enemy->BuildHintText(" [attack]", 0),
        "#[*0]#{!-1}#{!}\n#[*0]#{!0xFFFFFF00}Vex#{!} (enemy) [attack]"
        "\n#{!-7829368}Shocked: 25%#{!}\n#{!-7829368}Blinded: 50%#{!}\n#{!-7829368}Poisoned: 4#{!}"
        "\n#{!-7829368}Overloaded#{!}" + std::string(kHealthBar));

    IntrusivePtr<GameUnit> ally = MakeUnit(GameUnit::kRelationAllied);
    // Clears the shock, blindness and poison set by MakeUnit, so that only the tiny shock below
    // remains.
    ally->status = UnitStatusBlock();
    ally->status.hp = 100;
    ally->status.shock = 0.004f;
    ally->CreateVisual();
    ally->visual->teamColor = 0xFF00FF00;
    // The names contain markup of their own. It has to be escaped, or it would recolour the hint
    // or insert an icon.
    ally->visual->ownerName = "Kes#{!0xFFFF0000}trel";
    ally->unit->name = "#{ap}";
    const std::string text = ally->BuildHintText("", 0);
    // The team colour is printed as a signed number: 0xFF00FF00 becomes -16711936.
    EXPECT_TRUE(text.starts_with("#[*0]#{!-16711936}" + EscapeMarkup(ally->visual->ownerName) + "#{!}\n")) << text;
    EXPECT_TRUE(Contains(text, "#{!0xFFFFFF00}" + EscapeMarkup("#{ap}") + "#{!} (ally)")) << text;
    EXPECT_FALSE(Contains(text, "Shocked")) << "a shock that rounds to 0 percent is not listed";

    IntrusivePtr<GameUnit> own = MakeUnit(GameUnit::kRelationOwn);
    EXPECT_TRUE(Contains(own->BuildHintText("", 2), "\n#{!-56832}Shocked: 25%#{!}"));
    // An own unit has no relation word, but the space before it remains at the end of the line.
    EXPECT_TRUE(Contains(own->BuildHintText("", 2), "#{!0xFFFFFF00}Vex#{!} \n"));
}

TEST_F(GameUnitHints, HealthShowsStagesNumbersAndTheBar)
{
    struct Case {
        float stat;
        int16_t hp;
        int32_t relation;
        const char* line;
        float barWidth;
    };
    // The full bar is 122 wide, so 80 of 100 gives 97.6. Hit points are limited to between 0 and
    // the rounded maximum, but the width is divided by the unrounded one: 130 of 99.6 becomes 100,
    // and 122 * 100 / 99.6 is about 122.49. A maximum of 0 or less gives an empty bar instead of a
    // division.
    const Case cases[] = {
        { 100.0f, 100, GameUnit::kRelationEnemy, "Unhurt", 122.0f },
        { 100.0f, 80, GameUnit::kRelationEnemy, "Lightly wounded", 97.6f },
        { 100.0f, 10, GameUnit::kRelationEnemy, "Near death", 12.2f },
        { 100.0f, 99, GameUnit::kRelationEnemy, "Scratched", 120.78f },
        { 100.0f, 60, GameUnit::kRelationEnemy, "Wounded", 73.2f },
        { 100.0f, -20, GameUnit::kRelationEnemy, "Near death", 0.0f },
        { 100.0f, 130, GameUnit::kRelationOwn, "100 / 100", 122.0f },
        { 99.6f, 130, GameUnit::kRelationAllied, "100 / 100", 122.0f * 100 / 99.6f },
        { 100.0f, -20, GameUnit::kRelationOwn, "0 / 100", 0.0f },
        { 0.0f, 10, GameUnit::kRelationOwn, "0 / 0", 0.0f },
        { 0.0f, 10, GameUnit::kRelationEnemy, "Near death", 0.0f },
        { -5.0f, 10, GameUnit::kRelationOwn, "0 / -5", 0.0f },
    };
    for (const Case& test : cases) {
        IntrusivePtr<GameUnit> unit = MakeUnit(test.relation);
        unit->bonus.stats[kGameUnitHintStatHp] = test.stat;
        unit->status.hp = test.hp;
        EXPECT_EQ(unit->BuildHealthText(0), test.line) << test.stat << " " << test.hp;
        IntrusivePtr<SceneNode> hint = unit->BuildHint("", 0);
        ASSERT_NE(hint, nullptr);
        IntrusivePtr<SceneNode> bar = FindBar(*hint);
        ASSERT_NE(bar, nullptr);
        EXPECT_NEAR(bar->GetGeometry().width, test.barWidth, 0.01f) << test.stat << " " << test.hp;
        EXPECT_NEAR(bar->GetGeometry().displayWidth, test.barWidth, 0.01f) << test.stat << " " << test.hp;
        EXPECT_EQ(bar->GetLayer(), hint->GetLayer());
    }
}

// Death at time 1000 removes the figure and places a soul and a grave, both lasting 5000 ms. The
// soul follows the application's timer and the grave the game timer, so a pause separates them. A
// second call must change nothing.
TEST_F(GameUnitHints, DeathEffectsPlayOnceAndPlaceTheSoulAndTheGrave)
{
    IntrusivePtr<GameUnit> unit = MakeUnit(GameUnit::kRelationEnemy);
    unit->cell = CellPoint(3, 4);
    unit->status.hp = 0;
    unit->CreateVisual();
    // Held here because the unit drops its visual, and the test still needs the node to see that
    // it left the map.
    IntrusivePtr<SceneNode> figure = unit->visual->GetNode();
    MapView::Instance()->GetRoot()->Attach(figure);

    unit->PlayDeathEffects();
    EXPECT_EQ(unit->deathTime, 1000);
    EXPECT_FALSE(unit->hasLeft);
    EXPECT_FALSE(unit->IsInPlay());
    EXPECT_EQ(unit->visual, nullptr);
    EXPECT_EQ(figure->GetParent(), nullptr);
    EXPECT_TRUE(IsPlaying("arfa"));
    EXPECT_FALSE(IsPlaying("leave"));

    std::vector<IntrusivePtr<SceneNode>> souls = MapNodesOnLayer(6);
    std::vector<IntrusivePtr<SceneNode>> graves = MapNodesOnLayer(4);
    ASSERT_EQ(souls.size(), 1u);
    ASSERT_EQ(graves.size(), 1u);
    const IntrusivePtr<SceneNode>& soul = souls.front();
    const IntrusivePtr<SceneNode>& grave = graves.front();
    const Vector3 point = MapView::Instance()->CellToScreen(unit->cell, false);
    EXPECT_EQ(soul->GetPosition(), Vector3(point.x, point.y, -20));
    EXPECT_EQ(soul->GetRoamType(), PhysicalNode::kRoamWobbling);
    EXPECT_EQ(soul->GetRoamValue(), 1.0f);
    EXPECT_EQ(soul->GetExpiry(), 1000 + 5000);
    ASSERT_TRUE(soul->HasChildren());
    // The depth is the negated screen y, so it varies with the grave's place on the map, unlike
    // the soul's fixed -20.
    EXPECT_EQ(grave->GetPosition(), Vector3(point.x, point.y, -point.y));
    EXPECT_EQ(grave->GetTimer(), Application::Instance()->GetGameTimer());
    EXPECT_EQ(grave->GetExpiry(), 1000 + 5000);
    ASSERT_NE(grave->FindKeyframe(1000 + 4900), nullptr);
    ASSERT_NE(grave->FindKeyframe(1000 + 5000), nullptr);
    // The grave stays opaque until 5900 and fades out during its last 100 ms.
    EXPECT_EQ(grave->FindKeyframe(1000 + 4900)->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(grave->FindKeyframe(1000 + 5000)->GetColor(), 0x00FFFFFFu);

    // The sound would otherwise still be reported as playing, and a second start could not be
    // noticed.
    StopSound("/sound/arfa.ogg");
    clock.AdvanceMilliseconds(100);
    RunClocks();
    const size_t placed = MapNodeCount();
    unit->PlayDeathEffects();
    EXPECT_EQ(unit->deathTime, 1000);
    EXPECT_FALSE(IsPlaying("arfa"));
    EXPECT_EQ(MapNodeCount(), placed);

    // The application's timer goes from 1100 to 7100, past the soul's expiry at 6000, while game
    // time stands still at 1100.
    Application::Instance()->GetGameTimer()->SetRunning(false);
    clock.AdvanceMilliseconds(6000);
    RunClocks();
    EXPECT_FALSE(soul->IsAlive());
    EXPECT_TRUE(grave->IsAlive()) << "the grave waits while the game is paused";
    Application::Instance()->GetGameTimer()->SetRunning(true);
    // Game time goes on from 1100 to 5100, still before 6000. The last 1000 ms bring it to 6100,
    // and the grave expires.
    clock.AdvanceMilliseconds(4000);
    RunClocks();
    EXPECT_TRUE(grave->IsAlive());
    clock.AdvanceMilliseconds(1000);
    RunClocks();
    EXPECT_FALSE(grave->IsAlive());
}

// Hit points below -3000 mean that the unit left instead of dying. It then plays another sound,
// and on the map gets a rising, growing and fading effect without a grave. Both -3001 and -3000
// are tried, to fix the border.
TEST_F(GameUnitHints, ALeavingUnitPlaysTheLeaveSoundAndRisesOnTheMapOnly)
{
    IntrusivePtr<GameUnit> away = MakeUnit(GameUnit::kRelationOwn);
    away->status.hp = -5000;
    away->PlayDeathEffects();
    EXPECT_TRUE(away->hasLeft);
    EXPECT_TRUE(IsPlaying("leave"));
    EXPECT_FALSE(IsPlaying("arfa"));
    // The unit was given no cell, so it gets the sound and nothing is placed on the map.
    EXPECT_EQ(MapNodeCount(), 0u);

    IntrusivePtr<GameUnit> onMap = MakeUnit(GameUnit::kRelationOwn);
    onMap->status.hp = -3001;
    onMap->cell = CellPoint(2, 5);
    onMap->PlayDeathEffects();
    EXPECT_TRUE(onMap->hasLeft);
    // The leave sound is still held from the first unit and would prove nothing here, so only the
    // absence of the death sound is checked.
    EXPECT_FALSE(IsPlaying("arfa"));
    EXPECT_TRUE(MapNodesOnLayer(4).empty()) << "no grave for a unit that left";
    std::vector<IntrusivePtr<SceneNode>> effects = MapNodesOnLayer(6);
    ASSERT_EQ(effects.size(), 1u);
    const IntrusivePtr<SceneNode>& effect = effects.front();
    EXPECT_EQ(effect->GetVelocity(), Vector3(0, -100, 0));
    EXPECT_EQ(effect->GetExpiry(), 1000 + 800);
    ASSERT_NE(effect->FindKeyframe(1000 + 700), nullptr);
    ASSERT_NE(effect->FindKeyframe(1000 + 800), nullptr);
    // Size and opacity change only in the last 100 ms, from 1700 to 1800.
    EXPECT_EQ(effect->FindKeyframe(1000 + 700)->GetScale(), Vector2(1, 1));
    EXPECT_EQ(effect->FindKeyframe(1000 + 800)->GetScale(), Vector2(2, 2));
    EXPECT_EQ(effect->FindKeyframe(1000 + 800)->GetColor(), 0x00FFFFFFu);
    EXPECT_TRUE(effect->HasChildren());

    IntrusivePtr<GameUnit> died = MakeUnit(GameUnit::kRelationOwn);
    died->status.hp = -3000;
    died->PlayDeathEffects();
    EXPECT_FALSE(died->hasLeft) << "-3000 is still a death";
}

}
