#pragma once

#include "battle/world/UnitFaceSet.h"
#include "core/object/BaseCounted.h"

#include <array>
#include <cstdint>
#include <string>

class GameContainer;
class Stuff;

// A player's unit.
class Unit : public Object {
public:
    enum ESlot : int32_t {
        kSlotArmor = 0,
        kSlotFirstWeapon = 1,
        kSlotSecondWeapon = 2,
    };
    static constexpr size_t kEquipSlots = 3;

    Unit(int64_t owner, int64_t unit) : ownerId(owner), unitId(unit) { }

    int64_t ownerId { 0 };
    int64_t unitId { 0 };
    std::string name;
    // The worn items' ids; 0 for an empty slot.
    std::array<int64_t, kEquipSlots> equipSlots {};
    UnitFaceSet face;
};

// Armour only into slot 0, weapons only into slots 1 and 2.
bool CanEquipInSlot(const Stuff& item, int32_t slot);

void WriteEquipSlots(BaseFile& stream, const Unit& unit);

// Keeps a slot's item id only while the inventory holds that item and the slot takes it.
void CleanEquipSlots(Unit& unit, const GameContainer& inventory);
