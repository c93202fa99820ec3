/*
 * Builds the text shown for an item: a coloured title, unmet requirements, the action cost, lines
 * that depend on the item's kind, then stack, market and diagnostic lines. BuildStuffHint appends
 * these sections in that order, and GetStuffRequirementError also gives the requirement block
 * alone. Both return an empty string for a null item or one without a prototype, and the helpers
 * below them dereference the prototype unchecked, so that test has to come first. Wording comes
 * from language resources by key, while numbers come from the item, its prototype and the owner's
 * StatBonus.
 */
#include "rules/StuffHint.h"

#include "client/GameClient.h"
#include "core/util/xml/TextHelpers.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "lobby/Player.h"
#include "lobby/TranslateSystemMessage.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "rules/StuffKinds.h"

#include <cmath>

namespace {

// Takes the colour first and then one line of the name.
constexpr const char* kTitleLine = "#{!0xFF000000}#[@1]#[*0]#[!%d]%s\n";
constexpr const char* kDiagnosticLine = "\nLevel: %d, Rank: %d, ProtoID: %d, ID: %I64d";
constexpr const char* kInvalidUpgrade = "#{!0xFFFF0000}Invalid Weapon Upgrade";
constexpr const char* kApMark = "#{ap}";
constexpr int32_t kSkillGrenade = 6;
// Attachment types are positions in AttachmentSlotWords, because StuffUpgradeProto stores the
// result of its word search; reordering that table would break these two numbers.
constexpr int32_t kAttachmentSilencer = 0;
constexpr int32_t kAttachmentLaser = 4;
// With the penalty, the owner's points in the item's skill count this much lower.
constexpr int16_t kSkillPenalty = 20;
// A new item starts at 32000, so wear stays out of the hint until durability drops below this:
// 20000 shows nothing, 19999 shows the line.
constexpr int16_t kWearShownBelow = 20000;
constexpr float kPercentScale = 100.0f;
// The value lines show normal damage, the four fractions as percentages and poison; never splash.
constexpr int32_t kShownValueCount = 6;
constexpr int32_t kPoisonValue = 5;

std::string Text(const std::string& key)
{
    return LanguageResources::Instance()->GetText(key);
}

std::string Line(const std::string& key, std::initializer_list<FormatArgument> arguments)
{
    return FormatText(Text(key), arguments);
}

// Without an own player the answer is false, so the diagnostic line is left out.
bool OwnPlayerShowsDiagnostics()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    return player && (player->flags & Player::kFlagDiagnostics) != 0;
}

// Entries 0 and kPoisonValue are printed as whole amounts, the ones between as percentages. The
// cast cuts decimals before the zero test, so 0.125 becomes 12, and a fraction below 0.01 gives 0
// and no line.
std::string BuildValueLines(const DamageValues& values)
{
    std::string text;
    for (int32_t i = 0; i < kShownValueCount; ++i) {
        const bool whole = i == 0 || i == kPoisonValue;
        const auto value = static_cast<int32_t>(whole ? values[i] : values[i] * kPercentScale);
        if (value != 0)
            text += Line(std::string("hint.") + DamageTypeWords[i], { value });
    }
    return text;
}

// A wrapped name yields several lines, each formatted separately so that each carries the colour.
// The item is passed a second time as a pointer because GetIconMarkup takes one.
std::string BuildTitle(const Stuff& item, const IntrusivePtr<Stuff>& counted)
{
    std::vector<std::string> lines;
    SplitLines(item.GetDisplayName(true), lines);
    // The format takes a signed number, so a colour with its top bit set prints as negative:
    // 0xFFFFFFFF becomes -1 with the same bits.
    const auto colour = static_cast<int32_t>(item.GetNameColor());
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The icon goes before the last line only, so a name broken in two has it at the start of
        // its second line. A name that splits into no lines gets no icon.
        if (i + 1 == lines.size())
            text += Stuff::GetIconMarkup(counted);
        text += FormatText(kTitleLine, { colour, lines[i] });
    }
    return text;
}

// The kind picks the builder. Kinds not listed, weapons and traps among them, add nothing here.
std::string BuildKindLines(const Stuff& item, const StatBonus* bonus, const UnitStatusBlock* effects,
    const GameContainer* container)
{
    switch (item.GetPrototype()->GetKind()) {
    case StuffProto::kKindArmor:
        return item.BuildArmorHint(bonus);
    case StuffProto::kKindSupply:
        return item.BuildSupplyHint(bonus, container);
    case StuffProto::kKindUpgrade:
        return item.BuildUpgradeHint(bonus, effects, container);
    case StuffProto::kKindSpecial:
        return item.BuildSpecialHint();
    default:
        return std::string();
    }
}

// The line gets the cost both as a number and as a row of marks: a cost of 3 passes 3 and three
// copies of kApMark. A cost of 0 leaves the line out.
std::string BuildOwnerLines(const Stuff& item, const StatBonus* bonus)
{
    std::string text;
    const int16_t ap = item.GetApCost(bonus);
    if (ap != 0) {
        std::string marks;
        for (int16_t i = 0; i < ap; ++i)
            marks += kApMark;
        text += Line("hint.usingcost", { static_cast<int32_t>(ap), marks });
    }
    return text;
}

std::string BuildStackLines(const Stuff& item)
{
    std::string text;
    // The prototype's count decides whether the kind stacks; a single item of a stacking kind
    // still shows its count of 1.
    if (item.count != 0 && item.GetPrototype()->count > 1)
        text += Line("hint.counter", { static_cast<int32_t>(item.count) });
    if (const uint16_t weight = item.GetWeight(); weight != 0)
        text += Line("hint.weight", { static_cast<int32_t>(weight) });
    if (item.Wears() && item.durability < kWearShownBelow)
        text += Line("hint.attrition",
            { static_cast<int32_t>(item.durability), static_cast<int32_t>(item.GetMaxDurability()) });
    return text;
}

// An upgrade is judged by the skill of the part it becomes once installed, and by its own skill
// when that part's prototype is not found. The result may lie outside the skill table, so the
// caller checks its range before indexing.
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

std::string GetStuffRequirementError(const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t ownerLevel,
    const GameContainer* /*container*/, bool skillPenalty)
{
    if (!item || !item->GetPrototype())
        return std::string();
    const int16_t requiredLevel = item->GetRequiredLevel();
    const int16_t requiredSkill = item->GetRequiredSkill();
    const int32_t skill = RequirementSkillIndex(*item);
    const bool knownSkill = skill >= 0 && skill < kSkillCount;
    std::string text;
    // An owner level of 0 turns the level test off.
    if (ownerLevel != 0 && ownerLevel < requiredLevel)
        text += Line("Screen.Inventory.ErrorRequiredLevel", { static_cast<int32_t>(requiredLevel) });
    if (knownSkill && bonus && bonus->skills[skill] < requiredSkill) {
        // A requirement below 1 is still tested, but its number is replaced by an empty string in
        // the message.
        const std::string points = requiredSkill < 1 ? std::string() : std::to_string(requiredSkill);
        const std::string name = Text(std::string("Stat.skill_") + SkillNames[skill]);
        text += Line("Screen.Inventory.ErrorRequiredSkill", { name, points });
    } else if (skillPenalty && skill == kSkillGrenade && bonus
        && bonus->skills[skill] < requiredSkill + kSkillPenalty) {
        text += Line("Screen.Inventory.ErrorRequiredGrenadeSkill", { requiredSkill + kSkillPenalty });
    }
    // The heading is added only when at least one requirement failed.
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
    // Gets the caller's bonus and not the lowered copy; otherwise the grenade test would count the
    // penalty twice.
    if (showRequirements && bonus)
        text += GetStuffRequirementError(item, bonus, ownerLevel, container, skillPenalty);

    // The penalty lowers a copy: the caller's record stays as it is.
    StatBonus penalised;
    // Points either at the caller's record or at the local copy, which is declared outside the
    // branch so that it outlives the calls below. A skill of 45 reads as 25 through the copy.
    const StatBonus* owner = bonus;
    const int32_t skill = item->GetPrototype()->GetSkillIndex();
    if (skillPenalty && bonus && skill >= 0 && skill < kSkillCount) {
        penalised = *bonus;
        penalised.skills[skill] = static_cast<int16_t>(penalised.skills[skill] - kSkillPenalty);
        owner = &penalised;
    }
    if (showRequirements)
        text += BuildOwnerLines(*item, owner);
    text += BuildKindLines(*item, owner, effects, container);
    if (showRequirements)
        text += BuildStackLines(*item);
    // The market is asked by the item's own id, so another item of the same prototype does not
    // trigger the note.
    if (showRequirements && GameClient::Instance()->IsOnMarket(item->id))
        text += "\n" + Text("hint.action_fail");
    if (OwnPlayerShowsDiagnostics()) {
        const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
        // The arguments follow the order of kDiagnosticLine; the item id stays 64 bits wide to
        // match its last placeholder.
        text += FormatText(kDiagnosticLine, { static_cast<int32_t>(proto->GetItemLevel()),
            static_cast<int32_t>(item->modifications.GetLevel()), static_cast<int32_t>(proto->id), item->id });
    }
    return text;
}

// Covers the whole damage table, unlike BuildValueLines, which stops before splash. Single
// resistances are cut to whole percents while the maximum is rounded: 0.125 shows as 12 in a
// resistance line and as 13 for the maximum.
std::string Stuff::BuildArmorHint(const StatBonus* /*bonus*/) const
{
    DamageValues resistances {};
    GetArmorResistances(resistances);
    std::string lines;
    for (int32_t i = 0; i < kDamageTypeCount; ++i) {
        const auto percent = static_cast<int32_t>(resistances[i] * kPercentScale);
        if (percent != 0)
            lines += Line(std::string("hint.resist_") + DamageTypeWords[i], { percent });
    }
    const auto maximum = static_cast<int32_t>(std::lround(GetMaxDamageResistance() * kPercentScale));
    return Line("hint.armor", { std::to_string(maximum) + "%", lines });
}

std::string Stuff::BuildSupplyHint(const StatBonus* /*bonus*/, const GameContainer* /*container*/) const
{
    // The kind test is what makes the cast below valid, as in the other builders that cast.
    if (GetKind() != StuffProto::kKindSupply)
        return std::string();
    return BuildValueLines(static_cast<const SupplyProto&>(*m_prototype).damage);
}

std::string Stuff::BuildUpgradeHint(
    const StatBonus* /*bonus*/, const UnitStatusBlock* /*effects*/, const GameContainer* /*container*/) const
{
    if (GetKind() != StuffProto::kKindUpgrade)
        return std::string();
    const auto& upgrade = static_cast<const StuffUpgradeProto&>(*m_prototype);
    PrototypeRepository* repository = PrototypeRepository::Instance();
    IntrusivePtr<StuffProto> target = repository->FindStuff(upgrade.forprotoid);
    // An upgrade whose target prototype is unknown shows only this error in place of its lines.
    if (!target)
        return kInvalidUpgrade;
    std::string text = Text("hint.forstuff") + target->GetIconMarkup() + Text(target->description) + "\n";
    IntrusivePtr<StuffProto> installed = repository->FindStuff(upgrade.installedprotoid);
    // Silencer values are read from the installed part, so both its existence and its kind are
    // checked before the cast. The laser line needs only the slot.
    if (upgrade.type == kAttachmentSilencer && installed && installed->GetKind() == StuffProto::kKindSilencer)
        text += BuildValueLines(static_cast<const SilencerProto&>(*installed).damage);
    else if (upgrade.type == kAttachmentLaser)
        text += Text("hint.laserpointer");
    return text;
}

std::string Stuff::BuildSpecialHint() const
{
    if (GetKind() != StuffProto::kKindSpecial)
        return std::string();
    const auto& special = static_cast<const SpecialProto&>(*m_prototype);
    // An empty note is not looked up as a language key.
    const std::string note = special.note.empty() ? std::string() : Text(special.note);
    const std::string own = TranslateSystemMessage(text);
    // For this kind the item's own text is inserted into the note; otherwise the two are joined,
    // with a line break only when both have content.
    if (special.kind == SpecialProto::kKindFormattedNote)
        return FormatText(note, { own });
    if (!note.empty() && !own.empty())
        return note + "\n" + own;
    return note + own;
}
