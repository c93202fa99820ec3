/*
 * Reads units and outfits from a stream and keeps equip slots in line with an inventory. Optional
 * parts depend on a flag or id read just before them, so one read too many or too few shifts
 * everything after it. CleanEquipSlots relies on CanEquipInSlot to decide which ids may stay.
 */
#include "battle/world/Unit.h"

#include "battle/world/GameContainer.h"
#include "core/util/file/StreamOperators.h"

void Unit::Read(BaseFile& stream)
{
    stream >> ownerId >> unitId >> name;
    for (int64_t& id : equipSlots)
        stream >> id;
    face.Read(stream);
    bool noStats = false;
    // The flag is inverted: true means that no stats follow.
    stream >> noStats;
    if (!noStats)
        stats->Read(stream);
}

OutfitInfo ReadOutfitInfo(BaseFile& stream)
{
    OutfitInfo outfit;
    for (OutfitInfo::Weapon& weapon : outfit.weapons) {
        int16_t protoId = 0;
        stream >> protoId;
        // After id 0 neither parts nor modifications follow; the next value already belongs to the
        // next entry.
        if (protoId == 0)
            continue;
        // Ids travel as signed 16-bit values and the cast restores the upper half: 40000 arrives
        // as -25536.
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
    if (armorId != 0)
        outfit.armorModifications.Read(stream);
    return outfit;
}

bool CanEquipInSlot(const Stuff& item, int32_t slot)
{
    const IntrusivePtr<StuffProto>& proto = item.GetPrototype();
    // An item without a prototype has no known kind and fits no slot.
    if (!proto)
        return false;
    if (proto->GetKind() == StuffProto::kKindArmor)
        return slot == Unit::kSlotArmor;
    if (proto->GetKind() == StuffProto::kKindWeapon)
        return slot == Unit::kSlotFirstWeapon || slot == Unit::kSlotSecondWeapon;
    return false;
}

void WriteEquipSlots(BaseFile& stream, const Unit& unit)
{
    // Slot order and width match what Unit::Read expects.
    for (int64_t id : unit.equipSlots)
        stream << id;
}

void CleanEquipSlots(Unit& unit, const GameContainer& inventory)
{
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        // A reference, so that setting it to 0 below empties the unit's slot. A weapon's id in
        // slot 0, for example, is cleared even if the inventory holds the weapon.
        int64_t& id = unit.equipSlots[slot];
        if (id == 0)
            continue;
        IntrusivePtr<Stuff> item = inventory.FindById(id);
        if (!item || !CanEquipInSlot(*item, static_cast<int32_t>(slot)))
            id = 0;
    }
}
