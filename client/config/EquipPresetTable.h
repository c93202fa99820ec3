#pragma once

#include "core/util/xml/XMLElement.h"
#include "rules/ModificationSet.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One remembered item: its prototype, upgrades and modifications, not its id.
struct EquipPresetItem {
    static constexpr size_t kUpgrades = 5;

    // The icon and name; a weapon's remembered parts follow. Empty for prototype 0.
    std::string GetText() const;

    uint16_t protoId { 0 };
    std::array<uint16_t, kUpgrades> upgrades {};
    ModificationSet modifications;
};

// A remembered outfit: the inventory in container order and the prototypes worn in the three slots.
struct EquipPreset {
    static constexpr size_t kSlots = 3;

    void Clear();

    std::vector<EquipPresetItem> items;
    std::array<int32_t, kSlots> slotProtoIds {};
};

// Three presets for each of the three team units.
class EquipPresetTable {
public:
    static constexpr size_t kUnits = 3;
    static constexpr size_t kPresets = 3;

    enum EApplyResult : int32_t {
        kApplyComplete = 0,
        kApplyPartial = 1,
        kApplyInvalid = 2,
        kApplyStorageFull = 3,
    };

    void Clear();
    // Remembers the unit's inventory; with slot ids, also the prototypes worn in the three slots.
    void Store(int32_t unit, int32_t preset, const std::array<int64_t, EquipPreset::kSlots>* slotIds);
    // Rebuilds the unit's inventory and slots from the items of the unit and the storage. The containers change
    // only for a complete or partial result; toBuy receives the prototypes the player lacks.
    int32_t Apply(int32_t unit, int32_t preset, std::vector<uint16_t>& toBuy);
    // The preset's hint: one line per item text, equal texts counted together, in text order.
    std::string GetText(int32_t unit, int32_t preset) const;
    // The "equipfavourite" element of the user configuration.
    void Read(const XMLElement& element);
    // The file block, each line indented to its place in the user configuration.
    std::string Write() const;

    EquipPreset& Get(size_t unit, size_t preset) { return m_presets[unit][preset]; }
    const EquipPreset& Get(size_t unit, size_t preset) const { return m_presets[unit][preset]; }

private:
    static bool IsValidIndex(int32_t unit, int32_t preset);

    std::array<std::array<EquipPreset, kPresets>, kUnits> m_presets;
};
