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

    void Clear();
    // The "equipfavourite" element of the user configuration.
    void Read(const XMLElement& element);
    // The file block, each line indented to its place in the user configuration.
    std::string Write() const;

    EquipPreset& Get(size_t unit, size_t preset) { return m_presets[unit][preset]; }
    const EquipPreset& Get(size_t unit, size_t preset) const { return m_presets[unit][preset]; }

private:
    std::array<std::array<EquipPreset, kPresets>, kUnits> m_presets;
};
