/*
 * Builds the marked-up tooltip of an item, including what its owner still lacks to use it.
 * BuildStuffHint assembles the parts in display order: title, requirement block, cost, the lines
 * of the item's kind, stack details and diagnostics. BuildKindLines picks the builder by prototype
 * kind, and the trap and upgrade builders reuse the weapon text by wrapping another prototype in a
 * temporary weapon item. Wording comes from language keys, with numbers passed as format
 * arguments. Nothing is kept between calls, but the result also depends on the session's own
 * player, the market state and the prototype repository.
 */
#include "model/lobby/StuffHint.h"

#include "core/util/xml/TextHelpers.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/TranslateSystemMessage.h"
#include "model/world/GameContainer.h"
#include "model/world/UnitStatusBlock.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "rules/StuffKinds.h"
#include "rules/WeaponProto.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kTitleLine = "#{!0xFF000000}#[@1]#[*0]#[!%d]%s\n";
constexpr const char* kDiagnosticLine = "\nLevel: %d, Rank: %d, ProtoID: %d, ID: %I64d";
constexpr const char* kInvalidUpgrade = "#{!0xFFFF0000}Invalid Weapon Upgrade";
constexpr const char* kApMark = "#{ap}";
// The one skill for which GetStuffRequirementError reports the penalised requirement separately.
constexpr int32_t kStuffHintSkillGrenade = 6;
// These five values are matched against an upgrade prototype's type in BuildUpgradeHint.
constexpr int32_t kAttachmentSilencer = 0;
constexpr int32_t kAttachmentOptic = 1;
constexpr int32_t kAttachmentGrenadeLauncher = 2;
constexpr int32_t kAttachmentSword = 3;
constexpr int32_t kAttachmentLaser = 4;
// With the penalty, the owner's points in the item's skill count this much lower.
constexpr int16_t kSkillPenalty = 20;
// Durability at or above this is left out of the hint: 19999 gets a wear line, 20000 does not.
constexpr int16_t kWearShownBelow = 20000;
constexpr float kStuffHintPercentScale = 100.0f;
// The value lines show normal damage, the four fractions as percentages and poison; never splash.
constexpr int32_t kShownValueCount = 6;
// Indexes into DamageValues and DamageTypeWords. Their order matters: the effect loop runs from
// critical chance to poison, and values from shock upwards are shown to every player.
constexpr int32_t kCriticalChanceValue = 1;
constexpr int32_t kShockValue = 3;
constexpr int32_t kPoisonValue = 5;
// Effects a trap or a thrown weapon leaves: turns from the effect's value.
constexpr double kMineEffectTurns = 0.1;
constexpr double kThrownPoisonTurns = 0.65;

// The text found under the key is itself the format string, so the arguments must suit its
// placeholders in number, type and order.
std::string Line(const std::string& key, std::initializer_list<FormatArgument> arguments)
{
    return FormatText(Text(key), arguments);
}

// Gives -1 for an item without a prototype, so the kind builders can test the kind without a null
// check of their own.
int32_t KindOf(const Stuff& item)
{
    return item.GetPrototype() ? item.GetPrototype()->GetKind() : -1;
}

// A missing status block counts as no blindness, so hints can be built without a unit.
float Blindness(const UnitStatusBlock* effects)
{
    return effects ? effects->blindness : 0.0f;
}

// Without an own player in the session the answer is false, so diagnostics stay hidden.
bool OwnPlayerShowsDiagnostics()
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    return player && (player->flags & Player::kFlagDiagnostics) != 0;
}

std::string BuildValueLines(const DamageValues& values)
{
    std::string text;
    for (int32_t i = 0; i < kShownValueCount; ++i) {
        const bool whole = i == 0 || i == kPoisonValue;
        // The cast cuts the fraction off instead of rounding: 0.256 gives 25, and 0.004 gives 0
        // and so no line at all. RoundedWeaponValue rounds to nearest instead, so the same 0.256
        // would show as 26 on a weapon.
        const auto value = static_cast<int32_t>(whole ? values[i] : values[i] * kStuffHintPercentScale);
        if (value != 0)
            text += Line(std::string("hint.") + DamageTypeWords[i], { value });
    }
    return text;
}

// A weapon's effect values: whole normal damage and poison, the four fractions as percentages.
int32_t RoundedWeaponValue(const DamageValues& values, int32_t index)
{
    const bool whole = index == 0 || index == kPoisonValue;
    return static_cast<int32_t>(std::lround(whole ? values[index] : values[index] * kStuffHintPercentScale));
}

// Truncates towards zero, so partial turns are not shown: a value of 25 with share 0.1 gives 2
// turns, and 10 with share 0.65 gives 6.
int32_t Turns(int32_t value, double share)
{
    return static_cast<int32_t>(std::trunc(static_cast<double>(value) * share));
}

std::string BuildEffectLine(int32_t index, int32_t value, int32_t weaponClass)
{
    const std::string key = std::string("hint.") + DamageTypeWords[index];
    // On a mine the values from shock upwards use the "_trap" wording, which takes the turns first
    // and the value second. The plain wording below takes the value alone, so key and argument
    // list must change together.
    if (weaponClass == WeaponProto::kClassMine && index >= kShockValue)
        return Line(key + "_trap", { Turns(value, kMineEffectTurns), value });
    const bool thrown = weaponClass == WeaponProto::kClassGrenade || weaponClass == WeaponProto::kClassRocketLauncher;
    // For thrown weapons only poison gets the turns wording; their other effects fall through to
    // the plain line.
    if (thrown && index == kPoisonValue)
        return Line(key + "_trap", { Turns(value, kThrownPoisonTurns), value });
    return Line(key, { value });
}

// Critical chance and power only for players who see diagnostics.
std::string BuildEffectLines(const DamageValues& values, int32_t weaponClass)
{
    const bool criticals = OwnPlayerShowsDiagnostics();
    std::string text;
    // Starts after index 0 because normal damage is already shown as a range by BuildWeaponLines.
    for (int32_t i = kCriticalChanceValue; i <= kPoisonValue; ++i) {
        const int32_t value = RoundedWeaponValue(values, i);
        if (value != 0 && (i >= kShockValue || criticals))
            text += BuildEffectLine(i, value, weaponClass);
    }
    return text;
}

// Equal ends collapse to a single number: 5 and 5 give "5", 5 and 8 give "5-8".
std::string RangeText(int32_t low, int32_t high)
{
    if (low == high)
        return std::to_string(low);
    return std::to_string(low) + "-" + std::to_string(high);
}

int32_t Percent(float fraction)
{
    return static_cast<int32_t>(std::lround(fraction * kStuffHintPercentScale));
}

// The id is widened to the list's type rather than the list entries being narrowed, so an entry
// beyond 16 bits cannot match by wrapping around.
bool Contains(const std::vector<int32_t>& ids, uint16_t id)
{
    return std::ranges::find(ids, static_cast<int32_t>(id)) != ids.end();
}

// The prototypes of the container's items that fit, in container order, each once.
template <typename Fits>
std::vector<IntrusivePtr<StuffProto>> CollectPrototypes(const GameContainer* container, Fits fits)
{
    std::vector<IntrusivePtr<StuffProto>> found;
    if (!container)
        return found;
    for (int32_t i = 0; i < container->GetCount(); ++i) {
        // The local pointer holds the item for the whole pass, because proto below is a reference
        // obtained from it.
        IntrusivePtr<Stuff> item = container->GetAt(i);
        const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
        // The prototype is tested before the predicate runs; the predicates passed in dereference
        // it without a check of their own.
        if (!proto || !fits(*item))
            continue;
        // Duplicates are recognised by prototype id, so three stacks of the same ammunition give
        // one entry, at the place of the first.
        const auto same = [&proto](const IntrusivePtr<StuffProto>& other) { return other->id == proto->id; };
        if (std::ranges::none_of(found, same))
            found.push_back(proto);
    }
    return found;
}

// Lists each accepted ammunition found in the container with the amount used per shot. When
// nothing fits, or there is no container, it returns a single line naming the need, with the
// pictogram of the first accepted id.
std::string BuildAmmoLines(const std::vector<int32_t>& accepted, uint16_t perShot, const GameContainer* container)
{
    const std::string count = std::to_string(perShot);
    const auto fits = [&accepted](const Stuff& item) {
        return item.GetPrototype()->GetKind() == StuffProto::kKindSupply && Contains(accepted, item.protoId);
    };
    std::string text;
    for (const IntrusivePtr<StuffProto>& ammo : CollectPrototypes(container, fits))
        text += Text("hint.ammo") + ammo->pictogram + Text(ammo->description) + " (" + count + ")\n";
    if (!text.empty())
        return text;
    std::string pictogram;
    // The range is checked before narrowing to 16 bits: an entry of 65537 would otherwise become 1
    // and show the pictogram of an unrelated prototype. If the lookup fails the line is still
    // built, just without a pictogram.
    if (!accepted.empty() && accepted.front() > 0 && accepted.front() <= UINT16_MAX) {
        const auto first = static_cast<uint16_t>(accepted.front());
        if (IntrusivePtr<StuffProto> ammo = PrototypeRepository::Instance()->FindStuff(first))
            pictogram = ammo->pictogram;
    }
    return Text("hint.ammorequire") + pictogram + "(" + count + ")\n";
}

std::string BuildPartLines(const Stuff& item)
{
    std::string parts;
    bool any = false;
    for (int32_t slot = 0; slot < kAttachmentSlotCount; ++slot) {
        // A zero id marks a slot with nothing installed.
        if (item.GetInstalledUpgrade(slot) == 0)
            continue;
        parts += Text(std::string("hint.buildin_") + AttachmentSlotWords[slot]);
        any = true;
    }
    // The heading appears only when at least one slot is filled, so a plain weapon gets no empty
    // section.
    return any ? Text("hint.buildin") + parts : std::string();
}

// An item made only to describe a prototype's weapon.
IntrusivePtr<Stuff> MakeWeaponItem(uint16_t protoId)
{
    IntrusivePtr<Stuff> weapon = MakeCounted<StuffWeapon>();
    weapon->SetPrototype(protoId);
    return weapon;
}

// Both parameters refer to the same item; the counted pointer is needed for the icon markup. A
// display name may span several lines, and each one is wrapped in the colour markup separately.
std::string BuildTitle(const Stuff& item, const IntrusivePtr<Stuff>& counted)
{
    std::vector<std::string> lines;
    SplitLines(item.GetDisplayName(true), lines);
    const auto colour = static_cast<int32_t>(item.GetNameColor());
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The icon goes in front of the last line only. For a two-line name it therefore stands
        // between the first line and the second.
        if (i + 1 == lines.size())
            text += Stuff::GetIconMarkup(counted);
        text += FormatText(kTitleLine, { colour, lines[i] });
    }
    return text;
}

// The item must have a prototype, which BuildStuffHint checks first. Kinds without a case add no
// lines, so the tooltip then consists of the common parts alone.
std::string BuildKindLines(const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects,
    const GameContainer* container)
{
    switch (item.GetPrototype()->GetKind()) {
    case StuffProto::kKindArmor:
        return BuildArmorHint(item, bonus);
    case StuffProto::kKindWeapon:
        return BuildWeaponHint(item, bonus, effects, container);
    case StuffProto::kKindMedkit:
        return BuildMedkitHint(item, bonus);
    case StuffProto::kKindTrap:
        return BuildTrapHint(item, bonus, effects, container);
    case StuffProto::kKindSupply:
        return BuildSupplyHint(item, bonus, container);
    case StuffProto::kKindOptic:
        return BuildOpticHint(item, bonus);
    case StuffProto::kKindUpgrade:
        return BuildUpgradeHint(item, bonus, effects, container);
    case StuffProto::kKindSpecial:
        return BuildSpecialHint(item);
    default:
        return std::string();
    }
}

std::string BuildOwnerLines(const Stuff& item, const StatBonus* bonus)
{
    std::string text;
    // The cost is taken with the bonus handed in, which BuildStuffHint may already have lowered by
    // the skill penalty.
    const int16_t ap = item.GetApCost(bonus);
    if (ap != 0) {
        std::string marks;
        // Repeats the mark once per point, so a cost of 3 passes the number 3 and three marks in a
        // row.
        for (int16_t i = 0; i < ap; ++i)
            marks += kApMark;
        text += Line("hint.usingcost", { static_cast<int32_t>(ap), marks });
    }
    return text;
}

std::string BuildStackLines(const Stuff& item)
{
    std::string text;
    // The prototype's count decides whether the item can stack; an item whose prototype count is 1
    // shows no counter even though its own count is 1.
    if (item.count != 0 && item.GetPrototype()->count > 1)
        text += Line("hint.counter", { static_cast<int32_t>(item.count) });
    if (const uint16_t weight = item.GetWeight(); weight != 0)
        text += Line("hint.weight", { static_cast<int32_t>(weight) });
    if (item.Wears() && item.durability < kWearShownBelow)
        text += Line("hint.attrition",
            { static_cast<int32_t>(item.durability), static_cast<int32_t>(item.GetMaxDurability()) });
    return text;
}

// An upgrade is judged by the skill of the thing it installs, so a launcher upgrade asks for the
// launcher's skill. If the installed prototype is not found, the upgrade's own skill index is
// used. The cast relies on the kind check just above it.
int32_t RequirementSkillIndex(const Stuff& item)
{
    const IntrusivePtr<StuffProto>& proto = item.GetPrototype();
    if (proto->GetKind() != StuffProto::kKindUpgrade)
        return proto->GetSkillIndex();
    const auto& upgrade = static_cast<const StuffUpgradeProto&>(*proto);
    IntrusivePtr<StuffProto> installed = PrototypeRepository::Instance()->FindStuff(upgrade.installedprotoid);
    return installed ? installed->GetSkillIndex() : proto->GetSkillIndex();
}

}

// Collects one line per unmet condition and adds the heading only if there are any. The bonus must
// be the owner's unlowered one, since the penalty is added to the requirement here.
std::string GetStuffRequirementError(const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t ownerLevel,
    const GameContainer* container, bool skillPenalty)
{
    if (!item || !item->GetPrototype())
        return std::string();
    const int16_t requiredLevel = item->GetRequiredLevel();
    const int16_t requiredSkill = item->GetRequiredSkill();
    const int32_t skill = RequirementSkillIndex(*item);
    // Guards the reads of skills and SkillNames below: a skill index outside the table skips both
    // skill checks.
    const bool knownSkill = skill >= 0 && skill < kSkillCount;
    std::string text;
    // An owner level of 0 switches the level check off.
    if (ownerLevel != 0 && ownerLevel < requiredLevel)
        text += Line("Screen.Inventory.ErrorRequiredLevel", { static_cast<int32_t>(requiredLevel) });
    if (knownSkill && bonus && bonus->skills[skill] < requiredSkill) {
        // A requirement below 1 is shown without a number. This branch is reachable with it when
        // the owner's points are negative, for example -5 against a requirement of 0.
        const std::string points = requiredSkill < 1 ? std::string() : std::to_string(requiredSkill);
        const std::string name = Text(std::string("Stat.skill_") + SkillNames[skill]);
        // Reached only when the plain requirement is met, so the owner sees one skill message at
        // most. With 50 required, 45 points give the message above, 60 points give this one asking
        // for 70, and 70 points give none.
        text += Line("Screen.Inventory.ErrorRequiredSkill", { name, points });
    } else if (skillPenalty && skill == kStuffHintSkillGrenade && bonus
        && bonus->skills[skill] < requiredSkill + kSkillPenalty) {
        text += Line("Screen.Inventory.ErrorRequiredGrenadeSkill", { requiredSkill + kSkillPenalty });
    }
    const bool weapon = item->GetPrototype()->GetKind() == StuffProto::kKindWeapon;
    // Weapons that use no ammunition per shot are never reported, and without a container the
    // check is skipped.
    if (container && weapon && item->GetAmmoPerShot() != 0 && !container->FindAmmoFor(item))
        text += Text("Screen.Inventory.ErrorRequiredAmmo");
    if (text.empty())
        return text;
    return Text("Screen.Inventory.ErrorRequired") + text + "\n";
}

std::string BuildStuffHint(const IntrusivePtr<Stuff>& item, const StatBonus* bonus, const UnitStatusBlock* effects,
    int32_t ownerLevel, const GameContainer* container, bool showRequirements, bool skillPenalty)
{
    if (!item || !item->GetPrototype())
        return std::string();
    std::string text = BuildTitle(*item, item);
    // Runs before the penalty is applied to the copy below, with the original bonus. Passing the
    // lowered copy would count the penalty twice.
    if (showRequirements && bonus)
        text += GetStuffRequirementError(item, bonus, ownerLevel, container, skillPenalty);

    // The penalty lowers a copy: the caller's record stays as it is.
    StatBonus penalised;
    // Points at either the caller's record or the local copy, which is declared outside the branch
    // so that it outlives all uses of this pointer.
    const StatBonus* owner = bonus;
    const int32_t skill = item->GetPrototype()->GetSkillIndex();
    if (skillPenalty && bonus && skill >= 0 && skill < kSkillCount) {
        penalised = *bonus;
        // No floor is applied: 30 points become 10, and 15 become -5. Only the skill of the item's
        // own prototype is lowered, all others keep their points.
        penalised.skills[skill] = static_cast<int16_t>(penalised.skills[skill] - kSkillPenalty);
        owner = &penalised;
    }
    if (showRequirements)
        text += BuildOwnerLines(*item, owner);
    text += BuildKindLines(*item, owner, effects, container);
    if (showRequirements)
        text += BuildStackLines(*item);
    if (showRequirements && SessionState::Instance()->IsOnMarket(item->id))
        text += "\n" + Text("hint.action_fail");
    // Independent of showRequirements, so a player with the flag sees this line in the short form
    // of the tooltip too.
    if (OwnPlayerShowsDiagnostics()) {
        const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
        text += FormatText(kDiagnosticLine, { static_cast<int32_t>(proto->GetItemLevel()),
            static_cast<int32_t>(item->modifications.GetLevel()), static_cast<int32_t>(proto->id), item->id });
    }
    return text;
}

// Adds one line per non-zero resistance, then places them with the overall maximum into a single
// text. The armour text is returned even when no resistance line was made.
std::string BuildArmorHint(const Stuff& item, const StatBonus* /*bonus*/)
{
    DamageValues resistances {};
    item.GetArmorResistances(resistances);
    std::string lines;
    for (int32_t i = 0; i < kDamageTypeCount; ++i) {
        // Each resistance is truncated while the maximum below is rounded, so 0.256 reads as 25
        // here but would read as 26 there. Negative resistances are shown as well, since only 0 is
        // skipped.
        const auto percent = static_cast<int32_t>(resistances[i] * kStuffHintPercentScale);
        if (percent != 0)
            lines += Line(std::string("hint.resist_") + DamageTypeWords[i], { percent });
    }
    const auto maximum = static_cast<int32_t>(std::lround(item.GetMaxDamageResistance() * kStuffHintPercentScale));
    return Line("hint.armor", { std::to_string(maximum) + "%", lines });
}

namespace {

// Chooses one of four layouts: mine, splash weapon, single distance, or near and far distance. The
// item must have a weapon prototype, which BuildWeaponHint checks before calling.
std::string BuildWeaponLines(const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects)
{
    const WeaponProto& weapon = *item.GetWeaponProto();
    DamageValues values {};
    item.GetWeaponValues(values, bonus);
    const std::string effectLines = BuildEffectLines(values, weapon.weapontype);
    float low = 1.0f;
    float high = 1.0f;
    item.GetSkillDamageFactors(bonus, low, high);
    // Minimum damages take the low factor and maximum damages the high one, which widens the
    // range. With factors 0.9 and 1.1, near damage 10 to 20 becomes 9 to 22 and far damage 6 to 12
    // becomes 5 to 13.
    const auto scaled = [](int16_t damage, float factor) {
        return static_cast<int32_t>(std::lround(static_cast<float>(damage) * factor));
    };
    const int32_t nearLow = scaled(item.GetDamage1Min(), low);
    const int32_t nearHigh = scaled(item.GetDamage1Max(), high);
    const int32_t farLow = scaled(item.GetDamage2Min(), low);
    const int32_t farHigh = scaled(item.GetDamage2Max(), high);
    // Spans both distances: 9 to 22 near and 5 to 13 far give "5-22".
    const std::string overall = RangeText(std::min(nearLow, farLow), std::max(nearHigh, farHigh));
    const float nearest = item.GetMinDistance(bonus);
    const float farthest = item.GetMaxDistance(bonus);
    const auto nearDistance = static_cast<int32_t>(nearest);
    const auto farDistance = static_cast<int32_t>(farthest);
    const auto radius = static_cast<int32_t>(weapon.splashradius);
    // Tested before the splash check, so a mine keeps its own layout, without distances or
    // dispersion, even if it also counts as a splash weapon.
    if (weapon.weapontype == WeaponProto::kClassMine)
        return Line("hint.trapmine", { overall, radius, effectLines });
    if (item.IsSplashWeapon()) {
        return Line("hint.rocketlauncher", { overall, nearDistance, farDistance, radius,
            item.GetDispersionRadius(bonus, Blindness(effects)), effectLines });
    }
    const std::string title = Line("hint.weapon_hint_title", { overall, RangeText(nearDistance, farDistance) });
    const int32_t nearAccuracy = Percent(item.GetAccuracyAt(nearest, bonus, Blindness(effects)));
    // Compares the truncated distances, as they are what the player reads: 1.2 and 1.9 both show
    // as 1 and give the short layout. The accuracy is still computed from the untruncated
    // distances.
    if (nearDistance == farDistance)
        return title + Line("hint.weapon_hint_damageshort", { nearAccuracy, effectLines });
    return title + Line("hint.weapon_hint_damagelong", { RangeText(nearLow, nearHigh), nearAccuracy,
        RangeText(farLow, farHigh), Percent(item.GetAccuracyAt(farthest, bonus, Blindness(effects))), effectLines });
}

}

// Tests for a weapon prototype rather than the item's kind, and also serves the temporary items
// made for traps and upgrades. Ammunition lines are left out for a weapon that uses none per shot.
std::string BuildWeaponHint(
    const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container)
{
    if (!item.GetWeaponProto())
        return std::string();
    std::string text = BuildWeaponLines(item, bonus, effects);
    if (const uint16_t perShot = item.GetAmmoPerShot(); perShot != 0)
        text += BuildAmmoLines(item.GetSupplyList(), perShot, container);
    return text + BuildPartLines(item);
}

std::string BuildMedkitHint(const Stuff& item, const StatBonus* bonus)
{
    if (KindOf(item) != StuffProto::kKindMedkit)
        return std::string();
    return Line("hint.medikit", { static_cast<int32_t>(item.GetHealAmount(bonus)) });
}

// The kind check comes first because the cast to OpticProto depends on it.
std::string BuildOpticHint(const Stuff& item, const StatBonus* bonus)
{
    if (KindOf(item) != StuffProto::kKindOptic)
        return std::string();
    const float radius = static_cast<const OpticProto&>(*item.GetPrototype()).GetViewRadius(bonus);
    return Line("hint.optic", { static_cast<int32_t>(static_cast<int16_t>(std::lround(radius))) });
}

std::string BuildTrapHint(
    const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container)
{
    if (KindOf(item) != StuffProto::kKindTrap)
        return std::string();
    const IntrusivePtr<StuffProto>& weapon = static_cast<const TrapProto&>(*item.GetPrototype()).weapon;
    std::string text;
    const auto radius = static_cast<int32_t>(item.GetTrapViewRadius(bonus));
    // A radius of 1 or less is hidden when the trap has a weapon to describe; without a weapon it
    // is shown regardless, so the hint is not left empty.
    if (radius > 1 || !weapon)
        text += Line("hint.viewradius", { radius });
    if (const int32_t level = item.GetTrapDetectLevel(bonus); level > 1)
        text += Line("hint.viewlevel", { level });
    // The temporary item lives until the end of this statement, long enough for the call, and the
    // result is a string of its own.
    if (weapon)
        text += BuildWeaponHint(*MakeWeaponItem(weapon->id), bonus, effects, container);
    return text;
}

// Shows the supply's own damage values, then the weapons in the container that accept it. This is
// the reverse of the search in BuildAmmoLines and uses the same supply list.
std::string BuildSupplyHint(const Stuff& item, const StatBonus* /*bonus*/, const GameContainer* container)
{
    if (KindOf(item) != StuffProto::kKindSupply)
        return std::string();
    std::string text = BuildValueLines(static_cast<const SupplyProto&>(*item.GetPrototype()).damage);
    const uint16_t supplyId = item.GetPrototype()->id;
    const auto fits = [supplyId](const Stuff& other) {
        return other.GetPrototype()->GetKind() == StuffProto::kKindWeapon && Contains(other.GetSupplyList(), supplyId);
    };
    const std::vector<IntrusivePtr<StuffProto>> weapons = CollectPrototypes(container, fits);
    // Stops before the heading, so it never stands without a weapon beneath it.
    if (weapons.empty())
        return text;
    text += Text("hint.forweapon");
    for (const IntrusivePtr<StuffProto>& weapon : weapons)
        text += weapon->GetIconMarkup() + Text(weapon->description) + "\n";
    return text;
}

std::string BuildUpgradeHint(
    const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container)
{
    if (KindOf(item) != StuffProto::kKindUpgrade)
        return std::string();
    const auto& upgrade = static_cast<const StuffUpgradeProto&>(*item.GetPrototype());
    PrototypeRepository* repository = PrototypeRepository::Instance();
    IntrusivePtr<StuffProto> target = repository->FindStuff(upgrade.forprotoid);
    // Without the prototype the upgrade is meant for, nothing else can be described, so the red
    // message replaces the whole hint.
    if (!target)
        return kInvalidUpgrade;
    std::string text = Text("hint.forstuff") + target->GetIconMarkup() + Text(target->description) + "\n";
    // May be null; the cases that use it test it and otherwise leave just the line naming the
    // target.
    IntrusivePtr<StuffProto> installed = repository->FindStuff(upgrade.installedprotoid);
    switch (upgrade.type) {
    case kAttachmentGrenadeLauncher:
    case kAttachmentSword:
        if (installed)
            text += BuildWeaponHint(*MakeWeaponItem(installed->id), bonus, effects, container);
        break;
    case kAttachmentSilencer:
        // The kind is checked before the cast, because the upgrade's type alone does not prove
        // that the installed prototype is a SilencerProto.
        if (installed && installed->GetKind() == StuffProto::kKindSilencer)
            text += BuildValueLines(static_cast<const SilencerProto&>(*installed).damage);
        break;
    case kAttachmentLaser:
        text += Text("hint.laserpointer");
        break;
    // An optic adds nothing beyond the target line, the same as a type without a case.
    case kAttachmentOptic:
    default:
        break;
    }
    return text;
}

std::string BuildSpecialHint(const Stuff& item)
{
    if (KindOf(item) != StuffProto::kKindSpecial)
        return std::string();
    const auto& special = static_cast<const SpecialProto&>(*item.GetPrototype());
    const std::string note = special.note.empty() ? std::string() : Text(special.note);
    const std::string own = TranslateSystemMessage(item.text);
    // Here the note is a format string with the item's own text as its argument, so the two are
    // not joined as below.
    if (special.kind == SpecialProto::kKindFormattedNote)
        return FormatText(note, { own });
    // The line break is added only between two non-empty texts; if one is missing the other stands
    // alone.
    if (!note.empty() && !own.empty())
        return note + "\n" + own;
    return note + own;
}
