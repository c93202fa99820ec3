#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector2.h"
#include "model/world/UnitFaceSet.h"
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
    using EquipSlots = std::array<int64_t, kEquipSlots>;

    Unit(int64_t owner, int64_t unit) : ownerId(owner), unitId(unit) { }

    // Without stats on the wire the stat manager keeps what it held. False for a cut stream.
    bool Read(BaseFile& stream);
    void ClearSlots() { equipSlots = {}; }
    // The unit's skills and perks as hint text, optionally under its name.
    std::string BuildHint(int32_t level, bool withHeader) const;

    int64_t ownerId { 0 };
    int64_t unitId { 0 };
    std::string name;
    // The worn items' ids; 0 for an empty slot.
    EquipSlots equipSlots {};
    UnitFaceSet face;
    IntrusivePtr<StatManager> stats { MakeCounted<StatManager>(StatManager::kOwnerUnit) };

private:
    std::string BuildSkillText(const StatBonus& bonus) const;
    std::string BuildPerkText() const;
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
// From the items worn in the slots; all empty without a container.
OutfitInfo BuildOutfitInfo(const Unit::EquipSlots& slots, const IntrusivePtr<GameContainer>& container);
// A single weapon with the parts a new one has, and an armour, for previews.
OutfitInfo MakeOutfitInfo(uint16_t weaponProtoId, uint16_t armorProtoId);

// Armour only into slot 0, weapons only into slots 1 and 2.
bool CanEquipInSlot(const Stuff& item, int32_t slot);
bool CanEquipInSlot(const IntrusivePtr<Stuff>& item, int32_t slot);

void WriteEquipSlots(BaseFile& stream, const Unit& unit);
void WriteEquipSlots(BaseFile& stream, const Unit::EquipSlots& slots);
void ReadEquipSlots(BaseFile& stream, Unit::EquipSlots& slots);
inline bool IdEquals(int64_t a, int64_t b) { return a == b; }

// Keeps a slot's item id only while the inventory holds that item and the slot takes it.
void CleanEquipSlots(Unit& unit, const GameContainer& inventory);

// Eight directions 0 to 7, the angle rounded to 45 degrees; 7 also when there is none.
inline constexpr int32_t kNoDirection = 7;
int32_t VectorToDirection(const Vector2& vector);
int32_t CellOffsetToDirection(const CellPoint& offset);
