#include "battle/world/Unit.h"

#include "battle/world/GameContainer.h"
#include "core/util/file/StreamOperators.h"

bool CanEquipInSlot(const Stuff& item, int32_t slot)
{
    const IntrusivePtr<StuffProto>& proto = item.GetPrototype();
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
    for (int64_t id : unit.equipSlots)
        stream << id;
}

void CleanEquipSlots(Unit& unit, const GameContainer& inventory)
{
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        int64_t& id = unit.equipSlots[slot];
        if (id == 0)
            continue;
        IntrusivePtr<Stuff> item = inventory.FindById(id);
        if (!item || !CanEquipInSlot(*item, static_cast<int32_t>(slot)))
            id = 0;
    }
}
