#pragma once

#include "battle/world/UnitFaceSet.h"
#include "core/object/IntrusivePtr.h"
#include "rules/ModificationSet.h"
#include "rules/StatManager.h"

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

    // Without stats on the wire the stat manager keeps what it held.
    void Read(BaseFile& stream);
    void ClearSlots() { equipSlots = {}; }

    int64_t ownerId { 0 };
    int64_t unitId { 0 };
    std::string name;
    // The worn items' ids; 0 for an empty slot.
    std::array<int64_t, kEquipSlots> equipSlots {};
    UnitFaceSet face;
    IntrusivePtr<StatManager> stats { MakeCounted<StatManager>(StatManager::kOwnerUnit) };
};

// What a unit shows in its hands and on its body; a prototype id of 0 leaves its entry empty.
struct OutfitInfo {
    static constexpr size_t kWeaponParts = 5;

    struct Weapon {
        uint16_t protoId { 0 };
        std::array<uint16_t, kWeaponParts> parts {};
        ModificationSet modifications;
    };

    std::array<Weapon, 2> weapons {};
    uint16_t armorProtoId { 0 };
    ModificationSet armorModifications;
};

OutfitInfo ReadOutfitInfo(BaseFile& stream);

// Armour only into slot 0, weapons only into slots 1 and 2.
bool CanEquipInSlot(const Stuff& item, int32_t slot);

void WriteEquipSlots(BaseFile& stream, const Unit& unit);

// Keeps a slot's item id only while the inventory holds that item and the slot takes it.
void CleanEquipSlots(Unit& unit, const GameContainer& inventory);
