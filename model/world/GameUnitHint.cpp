/*
 * Builds the tooltip shown for a unit and plays the effects of its death or departure. BuildHint
 * lays out the text from BuildHintText, then sets the line from BuildHealthText and a bar of
 * matching width over its last line. Relation and insight together decide how much the text and
 * the health line reveal, and each of the two applies that rule for itself. PlayDeathEffects works
 * only while the unit is in play: it stamps deathTime first, which takes the unit out of play,
 * then removes the figure and puts the effects on the map.
 */
#include "model/world/GameUnit.h"

#include "core/app/Application.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "media/Keyframe.h"
#include "model/world/MapCanvas.h"
#include "model/world/UnitFaceManager.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr int32_t kHintStatHp = 2;
constexpr uint32_t kPlainNameColor = 0xFFDDDDDD;
constexpr uint32_t kEnemyStatusColor = 0xFF888888;
constexpr uint32_t kFriendStatusColor = 0xFFFF2200;
constexpr int32_t kNoVisualColor = -1;
constexpr float kPercentScale = 100.0f;
constexpr int32_t kSkillHintLevel = 100;
// Closes the hint text, so that the block has a last line for the health text and bar, which
// BuildHint positions from the height of the laid-out block.
constexpr const char* kHealthBarLine = "\n#[*0]#{hpbar}";

// Slightly below 1 because whole hit points are divided by an unrounded stat: 100 of 100.04 gives
// about 0.9996 and must still count as unhurt.
constexpr float kFullHealth = 0.999f;
// A stage is reached at or below its share of health.
constexpr float kStageShares[] = { 0.8f, 0.6f, 0.4f, 0.2f };

constexpr float kBarWidth = 122.0f;
constexpr float kBarRise = 14.0f;
constexpr float kBarDepth = 0.001f;
constexpr float kHealthTextDepth = -1.0f;
constexpr int32_t kHealthTextFont = 1;
constexpr uint32_t kHealthTextColor = 0xFFFFFFFF;
constexpr int32_t kHealthTextShadowType = -1;
constexpr uint32_t kHealthTextShadowColor = 0xFF000000;
constexpr const char* kBarNode = "/-object/status/hpbar-indicator.xml";

constexpr const char* kLeaveSound = "/sound/leave.ogg";
constexpr const char* kDeathSound = "/sound/arfa.ogg";
constexpr const char* kLeaveEffect = "/-object/effect/soulfly-leave.xml";
constexpr const char* kSoulEffect = "/-object/effect/soulfly.xml";
constexpr const char* kGraveNode = "/-object/grave.xml";
constexpr int32_t kEffectLayer = 6;
constexpr int32_t kGraveLayer = 4;
constexpr int64_t kLeaveSwellAt = 700;
constexpr int64_t kLeaveLifetime = 800;
constexpr float kLeaveSwellScale = 2.0f;
constexpr float kLeaveRise = -100.0f;
constexpr int64_t kSoulLifetime = 5000;
constexpr float kSoulWobble = 1.0f;
constexpr int64_t kGraveLifetime = 5000;
constexpr int64_t kGraveFadeFrom = 4900;
constexpr uint32_t kOpaque = 0xFFFFFFFF;
constexpr uint32_t kFaded = 0x00FFFFFF;
// The layers of the look that the soul keeps.
const std::set<int32_t> kSoulLayers = { 14, 15, 16, 17, 18, 19 };

std::string Line(const std::string& key, std::initializer_list<FormatArgument> arguments)
{
    return FormatText(Text(key), arguments);
}

// Icon, then the name in its colour; empty for a prototype id the repository doesn't know.
template <typename Item> std::string ItemNameText(uint16_t protoId, const ModificationSet& modifications)
{
    // A temporary item resolves the id and carries the modifications, since colour and display
    // name are asked of an item and not of the prototype alone.
    auto item = MakeCounted<Item>();
    item->SetPrototype(protoId);
    const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
    if (!proto)
        return "";
    item->modifications.CopyFrom(modifications);
    // GetNameColor is used only for modified or special items; the others get the plain colour.
    const bool coloured = modifications.GetLevel() > 0 || proto->special != 0;
    // The markup takes the colour as a signed decimal, so the plain 0xFFDDDDDD is written as
    // -2236963.
    const auto color = static_cast<int32_t>(coloured ? item->GetNameColor() : kPlainNameColor);
    return proto->GetIconMarkup() + " #{!" + std::to_string(color) + "}" + item->GetDisplayName(false) + "#{!}";
}

std::string RelationCaption(int32_t relation)
{
    if (relation == GameUnit::kRelationEnemy)
        return Text("hint.unit_enemy");
    if (relation == GameUnit::kRelationAllied)
        return Text("hint.unit_friendly");
    return "";
}

// Returns 0 for an unhurt unit, else 1 plus one for each share reached. A fraction of 0.5 is at or
// below 0.8 and 0.6 and gives stage 3; 0.9 gives 1, and 0.2 or less gives 5, the highest.
int32_t DamageStage(float fraction)
{
    if (fraction > kFullHealth)
        return 0;
    int32_t stage = 1;
    for (float share : kStageShares) {
        if (fraction <= share)
            ++stage;
    }
    return stage;
}

// At most the rounded hp stat, never below 0.
int32_t ShownHitPoints(const GameUnit& unit)
{
    // With a stat that rounds to 100, 130 hit points show as 100 and -5 show as 0.
    return std::max(std::min<int32_t>(unit.status.hp, unit.bonus.GetStat(kHintStatHp)), 0);
}

// Shown hit points over the unrounded stat; 0 when the stat is 0 or below.
float ShownHealthFraction(const GameUnit& unit)
{
    const float maximum = unit.bonus.stats[kHintStatHp];
    // Written as a negated comparison so that a NaN stat also ends here instead of reaching the
    // division.
    if (!(maximum > 0.0f))
        return 0.0f;
    // The cap is the rounded stat but the divisor is not, so the result can pass 1 slightly: 100
    // hit points over a stat of 99.6 give about 1.004.
    return static_cast<float>(ShownHitPoints(unit)) / maximum;
}

// Own and allied units show their numbers at any insight; an enemy does so from insight 1 on.
bool SeesStageOnly(const GameUnit& unit, int8_t insight)
{
    return unit.relation == GameUnit::kRelationEnemy && insight == 0;
}

void AddColorKeyframe(SceneNode& node, int64_t time, uint32_t color)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(color);
    node.AddKeyframe(keyframe);
}

// A new node the composer draws the look into, under the effect.
void AttachLook(SceneNode& effect, UnitFaceManager& look)
{
    auto figure = MakeCounted<SceneNode>();
    // The target has to be set before the update, which draws into it. Any choice of layers must
    // also be made on the composer before this call, as PlaySoulEffect does.
    look.SetTargetNode(figure);
    look.Update(false);
    effect.Attach(figure);
}

void PlayLeaveEffect(MapCanvas& canvas, const CellPoint& cell, UnitFaceManager& look)
{
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(kLeaveEffect, 0);
    if (!effect)
        return;
    AttachLook(*effect, look);
    const int64_t start = effect->Now();
    // This keyframe holds the normal size until 700, so the growth to double size falls into the
    // last 100 before the lifetime ends at 800.
    auto swelling = MakeCounted<Keyframe>(start + kLeaveSwellAt);
    swelling->SetUniformScale(1.0f);
    effect->AddKeyframe(swelling);
    auto fading = MakeCounted<Keyframe>(start + kLeaveLifetime);
    fading->SetUniformScale(kLeaveSwellScale);
    fading->SetColor(kFaded);
    effect->AddKeyframe(fading);
    effect->SetLifetime(kLeaveLifetime);
    effect->SetVelocity(Vector3(0.0f, kLeaveRise, 0.0f));
    canvas.PlaceNode(cell, effect, 0, kEffectLayer);
}

void PlaySoulEffect(MapCanvas& canvas, const CellPoint& cell, UnitFaceManager& look)
{
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(kSoulEffect, 0);
    if (!effect)
        return;
    effect->SetLifetime(kSoulLifetime);
    // Must come before AttachLook, or the whole look would be drawn. It changes the caller's
    // composer, which is therefore no longer fit for a full picture.
    look.SetElements(kSoulLayers);
    AttachLook(*effect, look);
    effect->SetRoamType(PhysicalNode::kRoamWobbling);
    effect->SetRoamValue(kSoulWobble);
    canvas.PlaceNode(cell, effect, 0, kEffectLayer);
}

// On the game clock, so that it stays while the game is paused.
void PlaceGrave(MapCanvas& canvas, const CellPoint& cell)
{
    IntrusivePtr<SceneNode> grave = NodeTemplateCache::Instance()->Spawn(kGraveNode, 0);
    if (!grave)
        return;
    const Vector3 point = canvas.CellToScreen(cell, false);
    grave->SetPosition(point.x, point.y, -point.y);
    grave->SetLayer(kGraveLayer, true);
    // The clock is switched before Now is read below, because the keyframe times have to be
    // counted on the clock the node runs on.
    grave->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    grave->SetLifetime(kGraveLifetime);
    const int64_t now = grave->Now();
    // Pins the full colour at 4900, so that the fade is confined to the last 100 of the lifetime
    // instead of stretching over all of it.
    AddColorKeyframe(*grave, now + kGraveFadeFrom, kOpaque);
    AddColorKeyframe(*grave, now + kGraveLifetime, kFaded);
    canvas.GetRoot()->Attach(grave);
}

}

std::string GameUnit::BuildHintText(const std::string& extra, int8_t insight) const
{
    // A unit without a figure gets -1, which has all bits set and so reads as opaque white, and an
    // empty owner name.
    const int32_t color = visual ? static_cast<int32_t>(visual->teamColor) : kNoVisualColor;
    const std::string owner = visual ? EscapeMarkup(visual->ownerName) : "";
    // Names are escaped so that markup characters in them appear as text and can't alter the rest
    // of the tooltip.
    const std::string name = unit ? EscapeMarkup(unit->name) : "";
    std::string text = Line("hint.unithintheader", { color, owner, name, RelationCaption(relation), extra });

    const bool enemy = relation == kRelationEnemy;
    // At insight 0 only the first weapon is considered; any other insight goes through the whole
    // outfit.
    const size_t weaponsShown = insight != 0 ? outfit.weapons.size() : 1;
    for (size_t i = 0; i < weaponsShown; ++i) {
        const OutfitInfo::Weapon& weapon = outfit.weapons[i];
        // Passes over an enemy's weapon at insight 0, an entry without a prototype and, at insight
        // 0, the fallback weapon. With insight the fallback weapon is listed like the others.
        if ((enemy && insight == 0) || weapon.protoId == 0 || (insight == 0 && weapon.protoId == kFallbackWeaponProto))
            continue;
        const std::string itemName = ItemNameText<StuffWeapon>(weapon.protoId, weapon.modifications);
        if (!itemName.empty())
            text += Line("hint.unithintweapon", { itemName });
    }
    if (!(enemy && insight == 0) && outfit.armorProtoId != 0) {
        const std::string itemName = ItemNameText<StuffArmor>(outfit.armorProtoId, outfit.armorModifications);
        if (!itemName.empty())
            text += Line("hint.unithintarmor", { itemName });
    }

    const auto statusColor = static_cast<int32_t>(enemy ? kEnemyStatusColor : kFriendStatusColor);
    // Shock and blindness are kept as fractions and shown as percentages, 0.25 as 25. The rounded
    // value is what is tested, so an effect too small to show as a number adds no line.
    const int32_t shock = RoundStatValue(status.shock * kPercentScale);
    const int32_t blindness = RoundStatValue(status.blindness * kPercentScale);
    if (shock != 0)
        text += Line("hint.unitstateshock", { statusColor, shock });
    if (blindness != 0)
        text += Line("hint.unitstateblind", { statusColor, blindness });
    if (status.poison != 0)
        text += Line("hint.unitstatepoison", { statusColor, int32_t { status.poison } });
    if (IsOverloaded())
        text += Line("hint.unitstateoverload", { statusColor });

    // Own units list their skills at any insight and enemies from insight 2 on; allied units never
    // do.
    if (unit && (relation == kRelationOwn || (enemy && insight >= 2)))
        text += unit->BuildHint(kSkillHintLevel, false);
    return text + kHealthBarLine;
}

std::string GameUnit::BuildHealthText(int8_t insight) const
{
    if (SeesStageOnly(*this, insight)) {
        const int32_t stage = DamageStage(ShownHealthFraction(*this));
        return Line("hint.unithinthp_stage", { Text("hint.damagestage" + std::to_string(stage)) });
    }
    return Line("hint.unithinthp", { ShownHitPoints(*this), bonus.GetStat(kHintStatHp) });
}

IntrusivePtr<SceneNode> GameUnit::BuildHint(const std::string& extra, int8_t insight) const
{
    // Filled in by CreateTextNode, so the text must be laid out before the positions below can be
    // worked out.
    Vector2 size;
    IntrusivePtr<SceneNode> hint = CreateTextNode(BuildHintText(extra, insight), size);
    const Vector2 barCentre(size.x * 0.5f, size.y - kBarRise);

    auto healthText = MakeCounted<SceneNode>();
    BuildTextBlock(BuildHealthText(insight), healthText, kHealthTextFont, kHealthTextColor, kHealthTextShadowType,
        kHealthTextShadowColor);
    healthText->AlignAt(barCentre, SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    // AlignAt has settled x and y from the size of the text; they are read back so that only the
    // depth changes.
    const Vector3 textPosition = healthText->GetPosition();
    healthText->SetPosition(textPosition.x, textPosition.y, kHealthTextDepth);
    hint->Attach(healthText);

    if (IntrusivePtr<SceneNode> bar = NodeTemplateCache::Instance()->Spawn(kBarNode, 0)) {
        bar->SetLayer(hint->GetLayer(), true);
        // The left end is fixed by the full width, whatever the health: in a block 300 wide the
        // bar starts at 89, which centres a full bar, and lost health shortens it from there.
        bar->SetPosition((size.x - kBarWidth) * 0.5f, barCentre.y, kBarDepth);
        SpriteGeometry geometry = bar->GetGeometry();
        // Both widths change together; at half health they become 61.
        geometry.width = geometry.displayWidth = kBarWidth * ShownHealthFraction(*this);
        bar->SetGeometry(geometry);
        hint->Attach(bar);
    }
    hint->SetLayer(hint->GetLayer(), true);
    return hint;
}

void GameUnit::PlayDeathEffects()
{
    // A repeated call leaves the first death time as it is and plays nothing again.
    if (deathTime > 0)
        return;
    // A death at the clock's very start still counts as one.
    deathTime = std::max<int64_t>(Application::Instance()->GetTimer()->GetTime(), 1);
    // The status must already say whether the unit left when this method is called, since the
    // answer picks both sound and effect.
    hasLeft = status.LeftBattle();
    if (visual) {
        // The detach needs the node that visual holds, so visual is cleared only afterwards.
        const IntrusivePtr<SceneNode>& figure = visual->GetNode();
        if (HierarchyNode* parent = figure->GetParent())
            parent->Detach(figure, true);
        visual = nullptr;
    }
    PlaySound(hasLeft ? kLeaveSound : kDeathSound);
    MapCanvas* canvas = MapCanvas::Get();
    // Only the pictures need a map and a valid cell. By this point the unit is already out of play
    // and its sound has started.
    if (!canvas || cell.x < 0 || cell.y < 0)
        return;
    // The figure is gone by now, so the effects get a composer of their own, built from the unit's
    // look.
    const IntrusivePtr<UnitFaceManager> look = CreateLook();
    if (hasLeft) {
        PlayLeaveEffect(*canvas, cell, *look);
        return;
    }
    PlaySoulEffect(*canvas, cell, *look);
    PlaceGrave(*canvas, cell);
}
