/*
 * Keeps a shopping cart: counts per id for goods and abilities, and for each of three units a row
 * of chosen face elements, one per slot. A 0 among the chosen means no change, while the current
 * table, filled from outside, holds what each unit shows. Face elements with a group are bought as
 * two halves, a model and a colour, so changing, counting and pricing them compares the chosen
 * element with the current one. Unit and slot are checked before they index a table.
 */
#include "model/lobby/ShopCart.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "rules/UnitFaceRepository.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(
        value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void WriteCounts(BaseFile& stream, const ShopCart::Counts& counts)
{
    stream << static_cast<uint16_t>(counts.size());
    for (const auto& [id, count] : counts)
        stream << id << count;
}

// The entries of the section priced at the factor, times their counts; ids the section lacks add nothing.
int64_t PriceCounts(const IntrusivePtr<ShopAssortment>& assortment, size_t section, float factor,
    const ShopCart::Counts& counts)
{
    // An empty list returns before GetPart, which would log a Warning line for a section that was
    // not sent.
    if (counts.empty())
        return 0;
    IntrusivePtr<ShopPart> part = assortment->GetPart(section);
    if (!part)
        return 0;
    int64_t total = 0;
    for (const auto& [id, count] : counts) {
        // The factor applies to the single price, so rounding happens per piece: price 3 at factor
        // 0.5 is 2, and ten pieces cost 20, not 15. The product needs 64 bits, as 100000 times
        // 50000 exceeds an int32_t.
        if (IntrusivePtr<ShopItem> item = part->FindItem(id))
            total += static_cast<int64_t>(item->GetPrice(factor)) * count;
    }
    return total;
}

}

ShopCart::ShopCart(int64_t unit0, int64_t unit1, int64_t unit2)
    : unitIds { unit0, unit1, unit2 }
{
}

// The shown faces are emptied too, so current has to be filled again before faces are compared;
// the unit ids stay.
void ShopCart::Clear()
{
    current = {};
    chosen = {};
    stuff.clear();
    abilities.clear();
}

void ShopCart::Write(BaseFile& stream) const
{
    WriteCounts(stream, stuff);
    WriteCounts(stream, abilities);
    for (int64_t unitId : unitIds)
        stream << unitId;
    // All 39 slots are written, zeros included, so the place of an id tells its unit and slot.
    for (const auto& slots : chosen) {
        for (uint16_t id : slots)
            stream << id;
    }
}

bool ShopCart::Add(int32_t kind, uint16_t id, int32_t unit)
{
    if (Counts* counts = GetCounts(kind)) {
        // The lookup creates a missing id with count 0, which the increment below makes 1. The
        // limit test keeps a count of 65535 from wrapping to 0.
        uint16_t& count = (*counts)[id];
        if (count == kMaxCount) {
            LogLine(LogLevelWarning) << "ShopCart: count of id " << static_cast<int32_t>(id) << " at its limit";
            return false;
        }
        ++count;
        return true;
    }
    if (kind != kKindFace) {
        LogLine(LogLevelWarning) << "ShopCart: unknown kind: " << kind;
        return false;
    }
    IntrusivePtr<UnitFaceElement> element = FindElement(id);
    if (!element) {
        LogLine(LogLevelWarning) << "Invalid face element id: " << static_cast<int32_t>(id);
        return false;
    }
    const int32_t slot = SlotOf(*element);
    if (slot < 0 || !IsValidUnit(unit))
        return false;
    // The slot comes from the element's own category, so an earlier choice for that slot is
    // replaced.
    chosen[unit][slot] = id;
    return true;
}

bool ShopCart::Remove(int32_t kind, uint16_t id, int32_t unit)
{
    if (Counts* counts = GetCounts(kind)) {
        auto found = counts->find(id);
        if (found == counts->end())
            return false;
        // A count that reaches 0 must go: kept, it would be written into the buy request and wrap
        // to 65535 on the next removal.
        if (--found->second == 0)
            counts->erase(found);
        return true;
    }
    if (kind != kKindFace)
        return false;
    IntrusivePtr<UnitFaceElement> element = FindElement(id);
    if (!element)
        return false;
    const int32_t slot = SlotOf(*element);
    if (slot < 0 || !IsValidUnit(unit))
        return false;
    chosen[unit][slot] = 0;
    return true;
}

bool ShopCart::AddGroupColor(int32_t group, uint8_t color, int32_t unit)
{
    IntrusivePtr<UnitFaceElement> variant = FindRowElement(group, color, unit);
    if (!variant)
        return false;
    const int32_t slot = variant->category;
    uint16_t& choice = chosen[unit][slot];
    // An earlier choice goes before what the unit shows, so a model and a colour can be picked one
    // after the other.
    IntrusivePtr<UnitFaceElement> present = FindElement(choice != 0 ? choice : current[unit][slot]);
    if (!present || present->group == 0) {
        choice = variant->id;
        return true;
    }
    // A row of group 7 over a present element of group 4 and colour 2 looks for group 7 in colour
    // 2. Without such a match for the slot, the row's own first element is taken in whatever
    // colour it has.
    const int32_t wantedGroup = group != 0 ? group : present->group;
    const int32_t wantedColor = color != 0 ? color : present->color;
    IntrusivePtr<UnitFaceElement> match = FindInSlot(wantedGroup, wantedColor, slot);
    choice = match ? match->id : variant->id;
    return true;
}

bool ShopCart::RemoveGroupColor(int32_t group, uint8_t color, int32_t unit)
{
    IntrusivePtr<UnitFaceElement> variant = FindRowElement(group, color, unit);
    if (!variant)
        return false;
    const int32_t slot = variant->category;
    uint16_t& choice = chosen[unit][slot];
    IntrusivePtr<UnitFaceElement> picked = FindElement(choice);
    if (!picked || picked->group == 0)
        return false;
    IntrusivePtr<UnitFaceElement> shown = FindElement(current[unit][slot]);
    choice = 0;
    // With group 4, colour 2 shown and group 7, colour 3 picked, a group row goes back to group 4
    // and keeps colour 3, while a colour row goes back to colour 2 and keeps group 7. Without a
    // match the slot stays at 0.
    if (shown && shown->group != 0) {
        const int32_t wantedGroup = group != 0 ? shown->group : picked->group;
        const int32_t wantedColor = color != 0 ? shown->color : picked->color;
        IntrusivePtr<UnitFaceElement> match = FindInSlot(wantedGroup, wantedColor, slot);
        if (match && match != shown)
            choice = match->id;
    }
    LogLine(LogLevelInfo) << static_cast<int32_t>(choice);
    return true;
}

ShopCart::Counts ShopCart::GetIds(int32_t kind, int32_t unit) const
{
    if (const Counts* counts = GetCounts(kind))
        return *counts;
    Counts faces;
    if (kind != kKindFace || !IsValidUnit(unit))
        return faces;
    for (uint16_t id : chosen[unit]) {
        if (id != 0)
            faces[id] = 1;
    }
    return faces;
}

int32_t ShopCart::GetCount(int32_t kind, uint16_t id, int32_t unit) const
{
    if (const Counts* counts = GetCounts(kind)) {
        int64_t total = 0;
        for (const auto& [entryId, count] : *counts) {
            if (id == 0 || entryId == id)
                total += count;
        }
        return ClampToInt32(total);
    }
    if (kind != kKindFace || !IsValidUnit(unit))
        return 0;
    if (id != 0)
        return static_cast<int32_t>(std::ranges::count(chosen[unit], id));
    int32_t changes = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        IntrusivePtr<UnitFaceElement> picked = FindElement(chosen[unit][slot]);
        if (!picked)
            continue;
        // An element without a group is one change. A grouped one adds one for a new model and one
        // for a new colour: group 4, colour 3 over group 4, colour 2 adds 1, and with nothing
        // shown it adds 2.
        if (picked->group == 0) {
            ++changes;
            continue;
        }
        IntrusivePtr<UnitFaceElement> shown = FindElement(current[unit][slot]);
        changes += (!shown || shown->group != picked->group) ? 1 : 0;
        changes += (!shown || shown->color != picked->color) ? 1 : 0;
    }
    return changes;
}

void ShopCart::GetFaceSlotPrice(const IntrusivePtr<ShopAssortment>& assortment, float factor, int32_t unit,
    int32_t slot, int32_t& count, int32_t& price) const
{
    count = 0;
    price = 0;
    if (!IsValidUnit(unit))
        return;
    if (slot < 0 || slot >= kSlotCount) {
        LogLine(LogLevelWarning) << "ShopCart: face slot outside the table: " << slot;
        return;
    }
    IntrusivePtr<UnitFaceElement> picked = FindElement(chosen[unit][slot]);
    if (!picked)
        return;
    IntrusivePtr<ShopPart> faces = assortment ? assortment->GetPart(kKindFace) : nullptr;
    if (picked->group == 0) {
        count = 1;
        IntrusivePtr<ShopItem> item = faces ? faces->FindItem(picked->id) : nullptr;
        price = item ? item->GetPrice(factor) : 0;
        return;
    }
    IntrusivePtr<UnitFaceElement> shown = FindElement(current[unit][slot]);
    int64_t sum = 0;
    // Unlike in GetCount, a half counts here only when the section has an entry for it. At factor
    // 0.5 a group priced 300 and a colour priced 50 give count 2 and price 175.
    if (faces && (!shown || shown->group != picked->group)) {
        if (IntrusivePtr<ShopGroupItem> groupItem = faces->FindGroupItem(picked->group)) {
            ++count;
            sum += groupItem->GetPrice(factor);
        }
    }
    if (faces && (!shown || shown->color != picked->color)) {
        if (IntrusivePtr<ShopColorItem> colorItem = faces->FindColorItem(picked->color)) {
            ++count;
            sum += colorItem->GetPrice(factor);
        }
    }
    price = ClampToInt32(sum);
}

int64_t ShopCart::GetTotalPrice(
    const IntrusivePtr<ShopAssortment>& assortment, float stuffFactor, float faceFactor, float abilityFactor) const
{
    // PriceCounts uses the assortment without a null test of its own, so this check has to come
    // first.
    if (!assortment) {
        LogLine(LogLevelWarning) << "ShopCart: no assortment to price the cart";
        return 0;
    }
    int64_t total = PriceCounts(assortment, kKindStuff, stuffFactor, stuff);
    total += PriceCounts(assortment, kKindAbility, abilityFactor, abilities);
    for (int32_t unit = 0; unit < kUnitCount; ++unit) {
        for (int32_t slot = 0; slot < kSlotCount; ++slot) {
            int32_t count = 0;
            int32_t price = 0;
            GetFaceSlotPrice(assortment, faceFactor, unit, slot, count, price);
            total += price;
        }
    }
    return total;
}

ShopCart::Counts* ShopCart::GetCounts(int32_t kind)
{
    // Going through as_const picks the const overload; without it this method would call itself
    // without end.
    return const_cast<Counts*>(std::as_const(*this).GetCounts(kind));
}

const ShopCart::Counts* ShopCart::GetCounts(int32_t kind) const
{
    if (kind == kKindStuff)
        return &stuff;
    if (kind == kKindAbility)
        return &abilities;
    return nullptr;
}

bool ShopCart::IsValidUnit(int32_t unit)
{
    if (unit >= 0 && unit < kUnitCount)
        return true;
    LogLine(LogLevelWarning) << "ShopCart: unit outside the team: " << unit;
    return false;
}

int32_t ShopCart::SlotOf(const UnitFaceElement& element)
{
    if (element.category >= 0 && element.category < kSlotCount)
        return element.category;
    LogLine(LogLevelWarning) << "ShopCart: face element " << static_cast<int32_t>(element.id)
                             << " of a category outside the slots: " << element.category;
    return -1;
}

IntrusivePtr<UnitFaceElement> ShopCart::FindElement(uint16_t id)
{
    return UnitFaceRepository::Instance()->FindElement(id);
}

IntrusivePtr<UnitFaceElement> ShopCart::FindInSlot(int32_t group, int32_t color, int32_t slot)
{
    // The first match alone is tested for the slot; later elements of the same group and colour
    // are not tried.
    IntrusivePtr<UnitFaceElement> match = UnitFaceRepository::Instance()->FindFirstMatching(group, color);
    return match && match->category == slot ? match : nullptr;
}

IntrusivePtr<UnitFaceElement> ShopCart::FindRowElement(int32_t group, uint8_t color, int32_t unit)
{
    // AddGroupColor and RemoveGroupColor index their tables straight from the unit and the
    // returned element's category, so both are checked here before an element is handed out.
    if (!IsValidUnit(unit))
        return nullptr;
    IntrusivePtr<UnitFaceElement> variant = UnitFaceRepository::Instance()->FindFirstMatching(group, color);
    if (!variant) {
        LogLine(LogLevelWarning) << "ShopCart: no face element of group " << group << " and colour "
                                 << static_cast<int32_t>(color);
        return nullptr;
    }
    return SlotOf(*variant) < 0 ? nullptr : variant;
}
