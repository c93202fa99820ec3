/*
 * Reads units from a stream, builds their hint text and handles what they wear. Equip slots hold
 * item ids, with 0 for an empty slot; BuildOutfitInfo resolves them through a container into
 * prototype ids, parts and modifications, while ReadOutfitInfo gets the same structure from a
 * stream. CleanEquipSlots clears ids that no longer fit, using the slot rules of CanEquipInSlot.
 * The direction helpers at the end turn vectors into one of eight sectors.
 */
#include "model/world/Unit.h"

#include "core/util/file/StreamOperators.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/world/GameContainer.h"
#include "rules/PrototypeRepository.h"

#include <numbers>

namespace {

constexpr size_t kPerksPerLine = 6;
constexpr int32_t kUnitDirections = 8;

bool IsKind(const Stuff& item, int32_t kind)
{
    // An item without a prototype is of no kind, so it fits no slot and is not copied as a weapon.
    const IntrusivePtr<StuffProto>& proto = item.GetPrototype();
    return proto && proto->GetKind() == kind;
}

void CopyWeapon(const Stuff& item, OutfitInfo::Weapon& weapon)
{
    weapon.protoId = item.protoId;
    for (size_t part = 0; part < OutfitInfo::kWeaponParts; ++part)
        weapon.parts[part] = item.GetInstalledUpgrade(static_cast<int32_t>(part));
    weapon.modifications = item.modifications;
}

}

bool Unit::Read(BaseFile& stream)
{
    stream >> ownerId >> unitId >> name;
    ReadEquipSlots(stream, equipSlots);
    if (!face.Read(stream))
        return false;
    bool noStats = false;
    stream >> noStats;
    // The overrun is checked before the flag is used, as a flag from a stream that ended early
    // says nothing about whether stats follow.
    if (stream.HasOverrun())
        return false;
    if (noStats)
        return true;
    return stats->Read(stream);
}

std::string Unit::BuildHint(int32_t level, bool withHeader) const
{
    LanguageResources* language = LanguageResources::Instance();
    std::string text;
    if (withHeader)
        text = FormatText(language->GetText("hint.unithintheader2"), { name });
    StatBonus bonus;
    stats->ComputeBonus(bonus, level);
    std::string skills = BuildSkillText(bonus);
    // The heading is added only when there is text to go under it, so a unit without skills gets
    // no empty section.
    if (!skills.empty())
        text += "\n#[*0]" + language->GetText("Screen.Perc.Skills") + "\n" + skills;
    std::string perks = BuildPerkText();
    if (!perks.empty())
        text += "\n#[*0]" + language->GetText("Screen.Perc.Percs") + "\n" + perks;
    return text;
}

std::string Unit::BuildSkillText(const StatBonus& bonus) const
{
    std::string text;
    for (size_t skill = 0; skill < static_cast<size_t>(kSkillCount); ++skill) {
        if (bonus.skills[skill] > 0)
            text += std::string("#{s_") + SkillNames[skill] + "}" + std::to_string(bonus.skills[skill]) + "  ";
    }
    return text;
}

std::string Unit::BuildPerkText() const
{
    std::vector<PerkEntry> entries;
    stats->GetSortedPerks(entries);
    PrototypeRepository* repository = PrototypeRepository::Instance();
    std::string text;
    for (size_t i = 0; i < entries.size(); ++i) {
        IntrusivePtr<PercProto> perk = repository->FindPerk(PrototypeRepository::kUnitPerks, entries[i].id);
        std::string icon = perk ? perk->GetIconMarkup(true) : "";
        if (icon.empty())
            continue;
        text += icon;
        if (entries[i].grade > 1)
            text += "x" + std::to_string(entries[i].grade);
        // A line break is not put in front of a single last perk.
        bool breakLine = i % kPerksPerLine == kPerksPerLine - 1 && entries.size() > i + 2;
        // With 7 entries the seventh stays on the first line, because 7 > 5 + 2 fails; with 8 the
        // line breaks after the sixth.
        text += breakLine ? "\n" : " ";
    }
    return text;
}

OutfitInfo ReadOutfitInfo(BaseFile& stream)
{
    OutfitInfo outfit;
    for (OutfitInfo::Weapon& weapon : outfit.weapons) {
        int16_t protoId = 0;
        stream >> protoId;
        // A weapon id of 0 is all the stream holds for that weapon. Reading parts or modifications
        // here would shift everything after it.
        if (protoId == 0)
            continue;
        // The id travels as a signed 16-bit number and the cast restores the upper half of the
        // range: -25536 becomes 40000.
        weapon.protoId = static_cast<uint16_t>(protoId);
        for (uint16_t& part : weapon.parts) {
            int16_t value = 0;
            stream >> value;
            part = static_cast<uint16_t>(value);
        }
        weapon.modifications.Read(stream);
    }
    int16_t armorId = 0;
    stream >> armorId;
    outfit.armorProtoId = static_cast<uint16_t>(armorId);
    // As with weapons, modifications follow only a non-zero id.
    if (armorId != 0)
        outfit.armorModifications.Read(stream);
    return outfit;
}

OutfitInfo BuildOutfitInfo(const Unit::EquipSlots& slots, const IntrusivePtr<GameContainer>& container)
{
    OutfitInfo outfit;
    if (!container)
        return outfit;
    if (IntrusivePtr<Stuff> armor = container->FindById(slots[Unit::kSlotArmor])) {
        outfit.armorProtoId = armor->protoId;
        outfit.armorModifications = armor->modifications;
    }
    for (size_t weapon = 0; weapon < outfit.weapons.size(); ++weapon) {
        // The weapon slots must stay consecutive from kSlotFirstWeapon, in the order of
        // outfit.weapons.
        IntrusivePtr<Stuff> item = container->FindById(slots[Unit::kSlotFirstWeapon + weapon]);
        if (item && IsKind(*item, StuffProto::kKindWeapon))
            CopyWeapon(*item, outfit.weapons[weapon]);
    }
    return outfit;
}

OutfitInfo MakeOutfitInfo(uint16_t weaponProtoId, uint16_t armorProtoId)
{
    OutfitInfo outfit;
    outfit.armorProtoId = armorProtoId;
    if (weaponProtoId == 0)
        return outfit;
    // A temporary item is made from the prototype so that CopyWeapon can ask it for its installed
    // parts.
    auto weapon = MakeCounted<Stuff>();
    weapon->SetPrototype(weaponProtoId);
    if (IsKind(*weapon, StuffProto::kKindWeapon)) {
        CopyWeapon(*weapon, outfit.weapons[0]);
        // Only the id and parts are wanted from the temporary item, so its modifications are reset
        // to an empty set.
        outfit.weapons[0].modifications = ModificationSet {};
    }
    return outfit;
}

bool CanEquipInSlot(const Stuff& item, int32_t slot)
{
    if (IsKind(item, StuffProto::kKindArmor))
        return slot == Unit::kSlotArmor;
    if (IsKind(item, StuffProto::kKindWeapon))
        return slot == Unit::kSlotFirstWeapon || slot == Unit::kSlotSecondWeapon;
    return false;
}

bool CanEquipInSlot(const IntrusivePtr<Stuff>& item, int32_t slot)
{
    return item && CanEquipInSlot(*item, slot);
}

void WriteEquipSlots(BaseFile& stream, const Unit& unit)
{
    WriteEquipSlots(stream, unit.equipSlots);
}

void WriteEquipSlots(BaseFile& stream, const Unit::EquipSlots& slots)
{
    // No count is written, so ReadEquipSlots relies on the same number and order of slots;
    // changing either changes the stream format.
    for (int64_t id : slots)
        stream << id;
}

void ReadEquipSlots(BaseFile& stream, Unit::EquipSlots& slots)
{
    for (int64_t& id : slots)
        stream >> id;
}

void CleanEquipSlots(Unit& unit, const GameContainer& inventory)
{
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        int64_t& id = unit.equipSlots[slot];
        if (id == 0)
            continue;
        IntrusivePtr<Stuff> item = inventory.FindById(id);
        // An id is cleared when the inventory lacks the item or the item's kind does not suit the
        // slot, for example armor in a weapon slot.
        if (!item || !CanEquipInSlot(*item, static_cast<int32_t>(slot)))
            id = 0;
    }
}

int32_t VectorToDirection(const Vector2& vector)
{
    if (vector.IsZero())
        return kNoDirection;
    constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;
    float angle = vector.GetAngle();
    // Adding pi before dividing rounds to the nearest sector, so each is centred on its direction:
    // pi/4 gives 3 pi / 2 pi = 1.5, hence 1.
    auto sector = static_cast<int32_t>((angle * kUnitDirections + std::numbers::pi_v<float>) / kTurn);
    // Angles in the last half sector before a full turn come out as 8 and wrap to 0: 1.95 pi gives
    // 16.6 / 2 = 8.3, hence 8, then 0.
    return sector % kUnitDirections;
}

int32_t CellOffsetToDirection(const CellPoint& offset)
{
    if (offset.IsZero())
        return kNoDirection;
    return VectorToDirection(Vector2(offset.x, offset.y));
}
