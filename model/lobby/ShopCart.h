#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"
#include "model/lobby/ShopAssortment.h"
#include "rules/UnitFaceElement.h"

#include <array>
#include <cstdint>
#include <map>

// What the player means to buy in one checkout: goods and abilities by id and count, and the face elements chosen for
// the three units of the team. Prices come from the assortment on request.
class ShopCart : public Object {
public:
    // Kinds of goods: the assortment's sections.
    static constexpr int32_t kKindStuff = ShopAssortment::kStuffPart;
    static constexpr int32_t kKindFace = ShopAssortment::kFacePart;
    static constexpr int32_t kKindAbility = ShopAssortment::kAbilityPart;
    static constexpr int32_t kUnitCount = 3;
    static constexpr int32_t kSlotCount = 13;
    static constexpr uint16_t kMaxCount = 0xFFFF;

    using FaceTable = std::array<std::array<uint16_t, kSlotCount>, kUnitCount>;
    using Counts = std::map<uint16_t, uint16_t>;

    ShopCart(int64_t unit0, int64_t unit1, int64_t unit2);

    void Clear();
    // The body of the buy request: goods, abilities, unit ids and chosen faces.
    void Write(BaseFile& stream) const;

    // One more of the goods or ability, or the face element in its slot of the unit. False with a Warning line for an
    // unknown element, a unit or slot outside the table, a count at its limit and an unknown kind.
    bool Add(int32_t kind, uint16_t id, int32_t unit);
    // One less of the goods or ability, or the element's slot of the unit back to no change; false when absent.
    bool Remove(int32_t kind, uint16_t id, int32_t unit);
    // A group row (colour 0) changes the model and keeps the shown colour; a colour row (group 0) recolours and keeps
    // the model.
    bool AddGroupColor(int32_t group, uint8_t color, int32_t unit);
    // Takes back one half of such a change; a slot that comes back to the shown element goes back to no change.
    bool RemoveGroupColor(int32_t group, uint8_t color, int32_t unit);

    // Goods or abilities with their counts, or the unit's chosen face elements with count 1.
    Counts GetIds(int32_t kind, int32_t unit) const;
    // Of goods and abilities the count of the id, all counts for id 0; of faces the unit's slots holding the id, or for
    // id 0 the number of priced changes.
    int32_t GetCount(int32_t kind, uint16_t id, int32_t unit) const;
    // The priced changes of one slot and their price at the factor.
    void GetFaceSlotPrice(const IntrusivePtr<ShopAssortment>& assortment, float factor, int32_t unit, int32_t slot,
        int32_t& count, int32_t& price) const;
    int64_t GetTotalPrice(
        const IntrusivePtr<ShopAssortment>& assortment, float stuffFactor, float faceFactor, float abilityFactor) const;

    // What each unit shows today; the owner screen fills it.
    FaceTable current {};
    Counts stuff;
    Counts abilities;
    std::array<int64_t, kUnitCount> unitIds {};
    FaceTable chosen {};

private:
    Counts* GetCounts(int32_t kind);
    const Counts* GetCounts(int32_t kind) const;
    // False with a Warning line for a unit outside the table.
    static bool IsValidUnit(int32_t unit);
    // The element's slot, or -1 with a Warning line for a category outside the table.
    static int32_t SlotOf(const UnitFaceElement& element);
    static IntrusivePtr<UnitFaceElement> FindElement(uint16_t id);
    // The first element of the group and colour, 0 for any; null when there is none or it fills another slot.
    static IntrusivePtr<UnitFaceElement> FindInSlot(int32_t group, int32_t color, int32_t slot);
    // The first element of a group or colour row, 0 for any; null with a Warning line when there is none, it fills no
    // slot or the unit is outside the team.
    static IntrusivePtr<UnitFaceElement> FindRowElement(int32_t group, uint8_t color, int32_t unit);
};
