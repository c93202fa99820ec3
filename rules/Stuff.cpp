/*
 * Holds one item's state and derives its behaviour from a shared prototype, its fitted upgrades
 * and its modifications. SetPrototype comes first: the item's kind decides which fields Read and
 * Write handle and which prototype casts are valid. The getters start from the prototype's value
 * and adjust it through HasModification, so the modifications have to be in place before
 * durability limits are computed. CreateIconNode builds the picture from the same state, with the
 * overlays and labels the flags ask for. ReadShotRecord is separate and fills a shot record from a
 * stream.
 */
#include "rules/Stuff.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "gui/Icon.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextRun.h"
#include "media/ShadowPlacement.h"
#include "rules/GameRules.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatBonus.h"
#include "rules/StuffKinds.h"

#include <algorithm>
#include <cmath>

namespace {

// The modifications the item class computes.
enum EModification : uint8_t {
    // These numbers are matched against the ids in an item's modifications, so changing one moves
    // its effect to other items. The ids 31 to 42 stand directly in kResistanceChanges.
    kTenfoldDurability = 1,
    kNoWear = 2,
    kLightened = 7,
    kWeightless = 8,
    kGodly = 16,
    kPersonal = 17,
    kAccessible = 20,
    kForgiving = 21,
    kCasual = 22,
    kLegendary = 23,
    kHardened = 28,
    kSolid = 29,
    kStoneskin = 30,
    kEpic = 53,
};

// What a modification takes off the required level and the required skill.
struct Reduction {
    uint8_t modification;
    int16_t level;
    int16_t skill;
};

// Reductions add up: kAccessible with kCasual takes off 9 levels and 20 skill points.
constexpr Reduction kReductions[] = {
    { kAccessible, 2, 5 },
    { kForgiving, 5, 10 },
    { kCasual, 7, 15 },
    { kEpic, 10, 20 },
};

// A resistance raised by one, raised by another, set by a third.
struct ResistanceChange {
    // The index points into DamageValues; the next three fields are modification ids.
    int32_t index;
    uint8_t smallStep;
    uint8_t bigStep;
    uint8_t full;
    float smallAmount;
};

constexpr int32_t kResistShock = 3;
constexpr int32_t kResistBlind = 4;
constexpr int32_t kResistPoison = 5;
constexpr int32_t kResistCriticalPower = 2;
// Shared by the four resistances, while the small amount is set per entry.
constexpr float kBigResistanceStep = 0.5f;

constexpr ResistanceChange kResistanceChanges[] = {
    { kResistBlind, 31, 32, 33, 0.1f },
    { kResistPoison, 34, 35, 36, 0.2f },
    { kResistShock, 37, 38, 39, 0.2f },
    { kResistCriticalPower, 40, 41, 42, 0.2f },
};

constexpr int32_t kTenfold = 10;
// The largest int16_t, the type durability is kept in.
constexpr int32_t kDurabilityCap = 32767;
constexpr float kResistanceFactor = 1.5f;
constexpr float kSolidFactor = 2.0f;
constexpr int32_t kSkillGrenade = 6;
constexpr int16_t kGrenadeMargin = 20;
// The place of "trap_ap" in PerkFeatureNames.
constexpr int32_t kFeatureTrapAp = 9;
// Slot numbers as used by StuffUpgradeProto::type and as index into upgrades.
constexpr int32_t kSlotSilencer = 0;
constexpr int32_t kSlotGrenadeLauncher = 2;
constexpr int32_t kSlotSword = 3;

constexpr uint32_t kUnmodifiedColor = 0xFF999999;
struct LevelColor {
    int16_t fromLevel;
    uint32_t color;
};
// From the highest level down; below 1 the unmodified colour.
constexpr LevelColor kLevelColors[] = {
    { 15, 0xFFFFFFFF },
    { 13, 0xFFFFFF00 },
    { 10, 0xFFFF9900 },
    { 6, 0xFF00FFFF },
    { 1, 0xFF3366FF },
};
// Indexed by the prototype's special value; 0 means not special, so the first entry is a filler.
constexpr uint32_t kSpecialColors[] = { 0, 0xFFFF00FF, 0xFF00FF00 };

constexpr size_t kWrapPrefixLength = 25;
constexpr size_t kWrapNameLength = 8;

constexpr float kWornShare = 0.25f;
constexpr int16_t kWornMostLeft = 15;
constexpr int16_t kNearlyBroken = 5;
constexpr uint32_t kWornColor = 0xFFFF2200;
constexpr const char* kUpgradeBadge = "/-object/status/upgrade_icon.xml";
constexpr const char* kDisabledOverlay = "/-object/status/disabled.xml";
constexpr const char* kModifiedOverlay = "/-object/status/modstuff.xml";
constexpr float kDisabledDepth = -1.1f;
constexpr float kSpecialOverlayWidth = 1.5f;
constexpr uint32_t kCountColor = 0xFF000000;
// A light outline keeps the black count readable over the dark cells of the grids as over a light picture.
constexpr uint32_t kCountOutlineColor = 0xFFD0D0D0;
constexpr float kCountDepth = -2.0f;
constexpr float kCountRight = 33.0f;
constexpr float kCountBottom = 23.0f;
constexpr const char* kHighlightIcon = "p_hot";
constexpr float kHighlightX = -50.0f;
constexpr float kHighlightY = -18.0f;
constexpr float kHighlightDepth = -1.0f;
constexpr float kHighlightScale = 0.8f;
constexpr uint32_t kGhostChildColor = 0xFF000000;
constexpr uint32_t kGhostColor = 0x55000000;
constexpr int32_t kGhostBlendMode = 2;

constexpr float kLastGambleDownChance = 0.2f;

// 2.5 gives 3 and -2.5 gives -2. The rounded value must fit an int16_t, as there is no clamping
// here.
int16_t RoundHalfUp(float value)
{
    return static_cast<int16_t>(std::floor(value + 0.5f));
}

}

// Binds the item to a prototype and resets it to a full stack and full durability. For an unknown
// id the new protoId stays set, the prototype is null, and count and durability keep their values.
int16_t Stuff::SetPrototype(uint16_t prototypeId)
{
    protoId = prototypeId;
    m_prototype = PrototypeRepository::Instance()->FindStuff(prototypeId);
    if (!m_prototype) {
        LogLine(LogLevelWarning) << "Stuff::SetPrototype failed. Unknown id: " << static_cast<uint32_t>(prototypeId);
        return 0;
    }
    count = static_cast<int16_t>(m_prototype->count);
    durability = GetMaxDurability();
    return durability;
}

// Fills the item from a stream in the order Write uses. A false return can leave it partly filled.
bool Stuff::Read(BaseFile& stream)
{
    uint16_t prototypeId = 0;
    stream >> id >> prototypeId;
    if (stream.HasOverrun())
        return false;
    SetPrototype(prototypeId);
    // Tests the pointer, since SetPrototype also returns 0 for a known item without durability.
    // Without a prototype the kind is unknown, and so is the layout of the rest.
    if (!m_prototype)
        return false;
    // Replaces the full values that SetPrototype has just put in.
    stream >> count >> durability;
    if (stream.HasOverrun())
        return false;
    const int32_t kind = GetKind();
    if (kind == StuffProto::kKindWeapon) {
        for (uint16_t& upgrade : upgrades)
            stream >> upgrade;
    }
    if (kind == StuffProto::kKindWeapon || kind == StuffProto::kKindArmor)
        modifications.Read(stream);
    if (kind == StuffProto::kKindSpecial)
        stream >> text;
    if (stream.HasOverrun())
        return false;
    // Comes last because the durability limit depends on the modifications read above.
    Normalize();
    return true;
}

// Has to mirror Read field by field: upgrades for weapons, modifications for weapons and armor,
// text for special items.
void Stuff::Write(BaseFile& stream) const
{
    stream << id << protoId << count << durability;
    const int32_t kind = GetKind();
    if (kind == StuffProto::kKindWeapon) {
        for (uint16_t upgrade : upgrades)
            stream << upgrade;
    }
    if (kind == StuffProto::kKindWeapon || kind == StuffProto::kKindArmor)
        modifications.Write(stream);
    if (kind == StuffProto::kKindSpecial)
        stream << text;
}

// Returns 0 for an item that does not wear. Otherwise it is the prototype's attrition, tenfold
// with kTenfoldDurability: 500 becomes 5000, and 4000 stops at 32767.
int16_t Stuff::GetMaxDurability() const
{
    if (!m_prototype || HasModification(kNoWear))
        return 0;
    const auto attrition = static_cast<int16_t>(m_prototype->attrition);
    if (attrition > 0 && HasModification(kTenfoldDurability))
        return static_cast<int16_t>(std::min(attrition * kTenfold, kDurabilityCap));
    return attrition;
}

void Stuff::Wear(int16_t amount)
{
    // Durability may drop below 0, which IsBroken treats like 0.
    if (Wears())
        durability = static_cast<int16_t>(durability - amount);
}

bool Stuff::IsBroken() const
{
    // An empty stack counts as broken even if the item does not wear.
    return (Wears() && durability <= 0) || count <= 0;
}

// Brings count and durability back into the range the prototype and modifications allow.
void Stuff::Normalize()
{
    if (!m_prototype)
        return;
    const auto stackSize = static_cast<int16_t>(m_prototype->count);
    // In a stack of 20, a count of 0 becomes 1 and 50 becomes 20. An unstackable item takes the
    // prototype's count as it is.
    if (stackSize > 1)
        count = std::clamp<int16_t>(count, 1, stackSize);
    else
        count = stackSize;
    int16_t maximum = GetMaxDurability();
    // With kNoWear the maximum is 0, so the item carries the prototype's plain attrition instead.
    if (maximum <= 0)
        maximum = static_cast<int16_t>(m_prototype->attrition);
    // A durability of 0 or less is refilled to the maximum, just as one above it is cut down.
    if (durability > maximum || durability <= 0)
        durability = maximum;
}

// The prototype's level less the reductions, at least 0: level 12 with kAccessible and kForgiving
// gives 5. kLegendary drops the requirement altogether.
int16_t Stuff::GetRequiredLevel() const
{
    if (!m_prototype || HasModification(kLegendary))
        return 0;
    auto required = static_cast<int16_t>(m_prototype->level);
    for (const Reduction& reduction : kReductions) {
        if (HasModification(reduction.modification))
            required = static_cast<int16_t>(required - reduction.level);
    }
    return required < 0 ? int16_t { 0 } : required;
}

// Unlike the level, the result is not held at 0: skill 10 with kEpic gives -10.
int16_t Stuff::GetRequiredSkill() const
{
    if (!m_prototype)
        return 0;
    if (HasModification(kLegendary))
        return -1;
    int16_t required = m_prototype->skill;
    if (GetKind() == StuffProto::kKindUpgrade) {
        const auto& upgrade = static_cast<const StuffUpgradeProto&>(*m_prototype);
        // An upgrade asks for the skill of the item named by installedprotoid, or for its own if
        // that item is unknown.
        if (IntrusivePtr<StuffProto> part = PrototypeRepository::Instance()->FindStuff(upgrade.installedprotoid))
            required = part->skill;
    }
    for (const Reduction& reduction : kReductions) {
        if (HasModification(reduction.modification))
            required = static_cast<int16_t>(required - reduction.skill);
    }
    return required;
}

// Level 0 skips the level test. The skill test is skipped without a bonus or when the item's skill
// index is outside the table.
bool Stuff::MeetsRequirements(const StatBonus* bonus, int32_t level, bool grenadeCheck) const
{
    if (!m_prototype)
        return false;
    if (level != 0 && level < GetRequiredLevel())
        return false;
    const int32_t skill = m_prototype->GetSkillIndex();
    if (skill < 0 || skill >= kSkillCount || !bonus)
        return true;
    const int16_t points = bonus->skills[static_cast<size_t>(skill)];
    const int16_t required = GetRequiredSkill();
    if (points < required)
        return false;
    // With grenadeCheck, a grenade needs 20 points more than usual: 50 where 30 are required.
    return !(grenadeCheck && skill == kSkillGrenade && points < required + kGrenadeMargin);
}

bool Stuff::PassesLevelTest(int16_t level) const
{
    // Works without an owner's skills by allowing two skill points per level: skill 15 needs level
    // 8, as 7 * 2 is 14.
    return level * 2 >= GetRequiredSkill() && level >= GetRequiredLevel();
}

// An upgrade must pass the test itself, and so must the item it is made for, if it names one.
bool Stuff::IsUsableAtLevel(int16_t level) const
{
    if (!PassesLevelTest(level))
        return false;
    if (GetKind() != StuffProto::kKindUpgrade)
        return true;
    const auto& upgrade = static_cast<const StuffUpgradeProto&>(*m_prototype);
    if (upgrade.forprotoid == 0)
        return true;
    // The fitted item alone: two upgrades made for each other would ask each other forever.
    Stuff fitted;
    fitted.SetPrototype(upgrade.forprotoid);
    return fitted.PassesLevelTest(level);
}

// A part built into the prototype takes precedence over one fitted to this item. 0 means an empty
// slot or a slot number out of range.
uint16_t Stuff::GetInstalledUpgrade(int32_t slot) const
{
    if (slot < 0 || slot >= static_cast<int32_t>(kUpgradeSlots))
        return 0;
    const auto index = static_cast<size_t>(slot);
    if (m_prototype && m_prototype->installed[index] != 0)
        return m_prototype->installed[index];
    return upgrades[index];
}

// The upgrade must be made for this prototype and its slot must be empty, with built-in parts
// counting as fitted.
bool Stuff::CanInstallUpgrade(const IntrusivePtr<Stuff>& upgrade) const
{
    if (!upgrade || upgrade->GetKind() != StuffProto::kKindUpgrade)
        return false;
    const auto& proto = static_cast<const StuffUpgradeProto&>(*upgrade->GetPrototype());
    if (proto.forprotoid != protoId || proto.type < 0 || proto.type >= static_cast<int32_t>(kUpgradeSlots))
        return false;
    if (GetInstalledUpgrade(proto.type) != 0)
        return false;
    // A sword excludes a silencer and a grenade launcher, so the rule is tested in both
    // directions: here for the part joining a sword, below for the sword itself.
    const bool swordInstalled = GetInstalledUpgrade(kSlotSword) != 0;
    if (swordInstalled && (proto.type == kSlotSilencer || proto.type == kSlotGrenadeLauncher))
        return false;
    if (proto.type == kSlotSword)
        return GetInstalledUpgrade(kSlotSilencer) == 0 && GetInstalledUpgrade(kSlotGrenadeLauncher) == 0;
    return true;
}

uint16_t Stuff::GetWeight() const
{
    // kWeightless covers the fitted parts as well, since it returns before they are added.
    if (!m_prototype || HasModification(kWeightless))
        return 0;
    uint32_t total = m_prototype->weight;
    for (int32_t slot = 0; slot < static_cast<int32_t>(kUpgradeSlots); ++slot) {
        uint16_t part = GetInstalledUpgrade(slot);
        if (part == 0)
            continue;
        if (IntrusivePtr<StuffProto> partProto = PrototypeRepository::Instance()->FindStuff(part))
            total += partProto->weight;
    }
    auto weight = static_cast<uint16_t>(total);
    // Halves the total including parts, rounding down, then adds 1: 9 gives 5, and 1 stays 1.
    if (HasModification(kLightened))
        weight = static_cast<uint16_t>(weight / 2 + 1);
    return weight;
}

int16_t Stuff::GetApCost(const StatBonus* bonus) const
{
    if (!m_prototype)
        return 0;
    int16_t cost = m_prototype->ap;
    // The perk feature is added as it is, so a negative value makes the trap cheaper.
    if (GetKind() == StuffProto::kKindTrap && bonus)
        cost = static_cast<int16_t>(cost + bonus->features[kFeatureTrapAp]);
    // Takes off one point but does not bring a cost of 1 down to 0.
    if (cost > 1 && HasModification(kGodly))
        --cost;
    return cost;
}

bool Stuff::IsPersonal() const
{
    return (m_prototype && m_prototype->ispersonal) || HasModification(kPersonal);
}

// A special value of 1 or 2 decides the colour before the modification level does. Otherwise level
// 11 passes over 15 and 13 and takes the colour from 10 on.
uint32_t Stuff::GetNameColor() const
{
    const int32_t special = m_prototype ? m_prototype->special : 0;
    if (special > 0 && special < static_cast<int32_t>(std::size(kSpecialColors)))
        return kSpecialColors[special];
    const int16_t level = modifications.GetLevel();
    for (const LevelColor& entry : kLevelColors) {
        if (level >= entry.fromLevel)
            return entry.color;
    }
    return kUnmodifiedColor;
}

// Puts the modification text in front of the item's name. Items that are special or personal by
// prototype show the bare name.
std::string Stuff::GetDisplayName(bool wrap) const
{
    if (!m_prototype)
        return "";
    std::string name = LanguageResources::Instance()->GetText(m_prototype->description);
    if (m_prototype->special != 0 || m_prototype->ispersonal)
        return name;
    std::string prefix = modifications.GetNameText();
    // Breaks the line between prefix and name when both are long; the lengths are in bytes, not
    // characters.
    if (wrap && prefix.size() > kWrapPrefixLength && name.size() > kWrapNameLength)
        prefix += "\n";
    return prefix + name;
}

// Joins the parts of the name with bars and leaves the words as "$" keys instead of resolving
// them: colour, modifications, suffix, description. The colour is written as a signed number, so
// 0xFF999999 appears as -6710887.
std::string Stuff::GetMessageName() const
{
    std::string text = "|" + std::to_string(static_cast<int32_t>(GetNameColor()));
    for (uint8_t modification : modifications.ids) {
        const std::string word = ModificationSet::GetWord(modification);
        // A modification without a word still adds its bar, so the later fields keep their
        // positions.
        text += word.empty() ? "|" : "|$stuff.modification_" + word;
    }
    text += IsModified() ? "|$stuff.modification_suffix|$" : "||$";
    return text + (m_prototype ? m_prototype->description : "");
}

std::string Stuff::GetIconMarkup(const IntrusivePtr<Stuff>& item)
{
    if (!item || !item->m_prototype)
        return "";
    return item->m_prototype->GetIconMarkup();
}

// Any difference outside the upgrade slots, id included, makes the items different. After that the
// result says how this item's parts relate to the other's, looking at fitted upgrades and not at
// built-in ones.
Stuff::ECompare Stuff::Compare(const IntrusivePtr<Stuff>& other) const
{
    if (!other || id != other->id || protoId != other->protoId || count != other->count
        || durability != other->durability || text != other->text || !modifications.Equals(other->modifications))
        return kCompareDifferent;
    bool thisOnly = false;
    bool otherOnly = false;
    bool differing = false;
    for (size_t slot = 0; slot < kUpgradeSlots; ++slot) {
        const uint16_t mine = upgrades[slot];
        const uint16_t theirs = other->upgrades[slot];
        thisOnly = thisOnly || (mine != 0 && theirs == 0);
        otherOnly = otherOnly || (mine == 0 && theirs != 0);
        differing = differing || (mine != 0 && theirs != 0 && mine != theirs);
    }
    // Slots 5 and 0 against 5 and 7 give kCompareFewerParts; 5 and 0 against 0 and 7 have a part
    // missing on both sides and give kCompareOtherParts.
    if (differing || (thisOnly && otherOnly))
        return kCompareOtherParts;
    if (otherOnly)
        return kCompareFewerParts;
    return thisOnly ? kCompareMoreParts : kCompareIdentical;
}

float Stuff::GetMinDamageResistance() const
{
    if (GetKind() != StuffProto::kKindArmor)
        return 0.0f;
    // The cast relies on the kind test above.
    float value = static_cast<const ArmorProto&>(*m_prototype).mindamageresistance;
    return HasModification(kStoneskin) ? value * kResistanceFactor : value;
}

// The factors multiply: with kStoneskin, kHardened and kSolid the value grows 4.5 times. The
// minimum responds to kStoneskin alone.
float Stuff::GetMaxDamageResistance() const
{
    if (GetKind() != StuffProto::kKindArmor)
        return 0.0f;
    float value = static_cast<const ArmorProto&>(*m_prototype).maxdamageresistance;
    if (HasModification(kStoneskin))
        value *= kResistanceFactor;
    if (HasModification(kHardened))
        value *= kResistanceFactor;
    if (HasModification(kSolid))
        value *= kSolidFactor;
    return value;
}

void Stuff::GetArmorResistances(DamageValues& out) const
{
    out = {};
    if (GetKind() != StuffProto::kKindArmor)
        return;
    out = static_cast<const ArmorProto&>(*m_prototype).resistances;
    // The steps add up and the full value comes last, so it overrides them: a shock resistance of
    // 0.1 with both steps gives 0.8, and with id 39 it is 1.
    for (const ResistanceChange& change : kResistanceChanges) {
        float& value = out[static_cast<size_t>(change.index)];
        if (HasModification(change.smallStep))
            value += change.smallAmount;
        if (HasModification(change.bigStep))
            value += kBigResistanceStep;
        if (HasModification(change.full))
            value = 1.0f;
    }
}

void Stuff::GetGambleTerms(int32_t& cost, float& chanceUp, float& chanceSame, float& chanceDown) const
{
    const GameRules& rules = *GameRules::Instance();
    const auto itemLevel = static_cast<float>(m_prototype ? m_prototype->GetItemLevel() : 0);
    const int16_t modLevel = modifications.GetLevel();
    const int16_t levelPart = RoundHalfUp(rules.gamblecostlevelfactor * itemLevel);
    // Both levels become floats first; an integer division would give 0 for a level below the
    // maximum.
    const int16_t rankPart = RoundHalfUp(
        rules.gamblecostrankfactor * (static_cast<float>(modLevel) / static_cast<float>(ModificationSet::kMaxLevel)));
    // Multiplies before halving, in whole numbers: a rank part of 2, a base of 10 and a level part
    // of 5 give 3 * 15 / 2 = 22.
    cost = (rankPart + 1) * (rules.gamblecostbase + levelPart) / 2;
    if (modLevel == ModificationSet::kMaxLevel) {
        // At the highest modification level there is nothing to gain, and a fixed chance of loss
        // replaces the one from the rules.
        chanceDown = kLastGambleDownChance;
        chanceUp = 0.0f;
    } else {
        // Levels 0 and 1 cannot drop.
        chanceDown = modLevel > 1 ? rules.gamblechancedecrease : 0.0f;
        chanceUp = modLevel < ModificationSet::kMaxLevel ? rules.gamblechanceincrease : 0.0f;
    }
    chanceSame = 1.0f - chanceDown - chanceUp;
}

// Warns at low durability. Of a maximum of 100, 15 warns but 20 does not, although both are under
// a quarter; of 10, 5 warns through the second test.
bool Stuff::ShowsWearWarning() const
{
    const int16_t maximum = GetMaxDurability();
    // Also covers kNoWear items, whose maximum is 0.
    if (maximum <= 1)
        return false;
    const float share = static_cast<float>(durability) / static_cast<float>(maximum);
    const bool lowShare = share < kWornShare && durability <= kWornMostLeft;
    return lowShare || (durability <= kNearlyBroken && maximum > kNearlyBroken);
}

// Returns null without a visual. Otherwise the root holds the picture with its overlays, and
// beside it the count and the highlight marker, which the tints applied to the picture do not
// reach.
IntrusivePtr<SceneNode> Stuff::CreateIconNode(const StatBonus* bonus, int32_t level, uint8_t flags) const
{
    if (!m_prototype || !m_prototype->visual)
        return nullptr;
    auto root = MakeCounted<SceneNode>();
    // A copy, so parts and overlays are not attached to the visual that the prototype shares
    // between items.
    auto picture = MakeCounted<SceneNode>(*m_prototype->visual);
    AddOverlays(*picture, bonus, level, flags);
    root->Attach(picture);
    // Depends on the prototype's stack size, so a stackable item with one piece left still shows
    // its count.
    if ((flags & kIconCount) != 0 && (flags & kIconGhost) == 0 && m_prototype->count > 1)
        AddCountLabel(*root);
    if ((flags & kIconHighlight) != 0)
        AddHighlightMarker(*root);
    root->SetTimer(Application::Instance()->GetTimer(), true, true);
    root->SetLayer(picture->GetLayer(), true);
    if ((flags & kIconGhost) != 0) {
        // Runs after AddOverlays, when parts and overlays are already attached; the picture's own
        // colour is then set separately.
        picture->SetColorRecursive(kGhostChildColor, false);
        picture->SetColor(kGhostColor);
        picture->SetBlendMode(kGhostBlendMode, true);
    }
    return root;
}

void Stuff::AddOverlays(SceneNode& picture, const StatBonus* bonus, int32_t level, uint8_t flags) const
{
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    const int32_t kind = GetKind();
    if (kind == StuffProto::kKindWeapon) {
        for (int32_t slot = 0; m_prototype->drawattachment && slot < static_cast<int32_t>(kUpgradeSlots); ++slot) {
            IntrusivePtr<StuffProto> part = PrototypeRepository::Instance()->FindStuff(GetInstalledUpgrade(slot));
            if (part && part->visual)
                picture.Attach(MakeCounted<SceneNode>(*part->visual));
        }
        // Done after the parts are attached, so the weapon is centred together with them.
        picture.AlignAt(Vector2(0.0f, 0.0f), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    } else if (kind == StuffProto::kKindUpgrade && (flags & kIconCount) != 0 && (flags & kIconGhost) == 0) {
        if (IntrusivePtr<SceneNode> badge = templates->Spawn(kUpgradeBadge, 0))
            picture.Attach(badge);
    }
    picture.SetVivid(true);
    // Tints before the overlays below are attached, so they keep their own colours.
    if (ShowsWearWarning())
        picture.SetColorRecursive(kWornColor, true);
    // Without a bonus this comes down to the level test, and level 0 skips that too.
    if ((flags & kIconGhost) == 0 && !MeetsRequirements(bonus, level, false)) {
        if (IntrusivePtr<SceneNode> disabled = templates->Spawn(kDisabledOverlay, 0)) {
            disabled->SetPosition(0.0f, 0.0f, kDisabledDepth);
            picture.Attach(disabled);
        }
    }
    if (modifications.GetLevel() != 0 || m_prototype->special != 0) {
        if (IntrusivePtr<SceneNode> overlay = templates->Spawn(kModifiedOverlay, 0)) {
            // The overlay is wider for special items, and its colour matches the item's name.
            if (m_prototype->special != 0)
                overlay->SetScale(kSpecialOverlayWidth, 1.0f);
            overlay->SetColorRecursive(GetNameColor(), true);
            picture.Attach(overlay);
        }
    }
}

void Stuff::AddCountLabel(SceneNode& root) const
{
    auto label = MakeCounted<SceneNode>();
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(0);
    if (!LayoutTextRun(font, std::to_string(count), label.Get(), kCountColor, kCountOutlineColor, kShadowOutline, false))
        return;
    label->SetPosition(0.0f, 0.0f, kCountDepth);
    // Aligned by its right and bottom edges, so a longer number grows to the left.
    label->AlignAt(Vector2(kCountRight, kCountBottom), SceneNode::kAlignRight, SceneNode::kAlignBottom, false);
    root.Attach(label);
}

void Stuff::AddHighlightMarker(SceneNode& root) const
{
    // An item with id 0 is not marked, and the set of highlighted ids may be absent.
    if (id == 0 || !s_highlightedItems || !s_highlightedItems->contains(id))
        return;
    IntrusivePtr<Icon> icon = IconManager::Instance()->FindIcon(kHighlightIcon);
    IntrusivePtr<SceneNode> marker = icon ? icon->CreateNode(true) : nullptr;
    if (!marker)
        return;
    marker->SetPosition(kHighlightX, kHighlightY, kHighlightDepth);
    marker->SetUniformScale(kHighlightScale);
    root.Attach(marker);
}

// Reads the fields in stream order. Nothing here tests for a short stream, so that is left to the
// caller, who can ask HasOverrun.
void ReadShotRecord(BaseFile& stream, ShotRecord& record)
{
    stream >> record.unitId >> record.from >> record.to >> record.weaponProtoId;
    record.weaponModifications.Read(stream);
    stream >> record.flags >> record.extra >> record.value >> record.itemId;
}
