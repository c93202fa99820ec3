/*
 * Converts the preset table to and from the "equipfavourite" block of the user configuration. Read
 * empties the table and fills it by position: the first "unit" element goes to row 0, and the
 * first "preset" inside it to column 0, so the text holds no indexes. Write walks the same arrays
 * in the same order, which brings a written block back to the same places.
 */
#include "client/config/EquipPresetTable.h"

#include "core/util/TextConversion.h"

namespace {

// Entry i names upgrades[i] for both reading and writing. Raising kUpgrades without adding a name
// compiles, but leaves a null pointer at the end.
constexpr std::array<const char*, EquipPresetItem::kUpgrades> kUpgradeAttributes = { "b0", "b1", "b2", "b3", "b4" };
constexpr std::array<const char*, ModificationSet::kSize> kModificationAttributes = { "m0", "m1", "m2" };

EquipPresetItem ReadItem(const XMLElement& element)
{
    EquipPresetItem item;
    item.protoId = static_cast<uint16_t>(StringToShort(element.GetAttribute("id")));
    for (size_t i = 0; i < item.upgrades.size(); ++i)
        item.upgrades[i] = static_cast<uint16_t>(StringToShort(element.GetAttribute(kUpgradeAttributes[i])));
    for (size_t i = 0; i < item.modifications.ids.size(); ++i)
        item.modifications.ids[i] = static_cast<uint8_t>(StringToByte(element.GetAttribute(kModificationAttributes[i])));
    return item;
}

// Appends items, so the preset must arrive empty. Slots fill in order of appearance: a fourth
// "slot" is ignored, and a missing one keeps its 0.
void ReadPreset(const XMLElement& element, EquipPreset& preset)
{
    size_t slot = 0;
    for (const XMLElement::Child& child : element.children) {
        if (child.first == "proto")
            preset.items.push_back(ReadItem(*child.second));
        else if (child.first == "slot" && slot < preset.slotProtoIds.size())
            preset.slotProtoIds[slot++] = StringToInt(child.second->text);
    }
}

void WriteItem(std::string& text, const EquipPresetItem& item)
{
    text += "          <proto id=\"" + std::to_string(item.protoId) + "\"";
    for (size_t i = 0; i < item.upgrades.size(); ++i)
        text += std::string(" ") + kUpgradeAttributes[i] + "=\"" + std::to_string(item.upgrades[i]) + "\"";
    for (size_t i = 0; i < item.modifications.ids.size(); ++i)
        text += std::string(" ") + kModificationAttributes[i] + "=\"" + std::to_string(item.modifications.ids[i]) + "\"";
    text += " />\n";
}

void WritePreset(std::string& text, const EquipPreset& preset)
{
    text += "        <preset>\n";
    for (const EquipPresetItem& item : preset.items)
        WriteItem(text, item);
    for (int32_t protoId : preset.slotProtoIds)
        text += "          <slot>" + std::to_string(protoId) + "</slot>\n";
    text += "        </preset>\n";
}

}

void EquipPreset::Clear()
{
    items.clear();
    slotProtoIds.fill(0);
}

void EquipPresetTable::Clear()
{
    for (auto& unit : m_presets) {
        for (EquipPreset& preset : unit)
            preset.Clear();
    }
}

void EquipPresetTable::Read(const XMLElement& element)
{
    // Needed because ReadPreset appends: without it, a second Read would add to the old items.
    Clear();
    size_t unit = 0;
    for (const XMLElement::Child& unitChild : element.children) {
        if (unitChild.first != "unit" || unit >= kUnits)
            continue;
        // Counts "preset" elements alone, so other elements in between don't shift the columns.
        size_t preset = 0;
        for (const XMLElement::Child& presetChild : unitChild.second->children) {
            if (presetChild.first != "preset" || preset >= kPresets)
                continue;
            ReadPreset(*presetChild.second, m_presets[unit][preset++]);
        }
        ++unit;
    }
}

std::string EquipPresetTable::Write() const
{
    std::string text = "    <equipfavourite>\n";
    // Empty units and presets are written as well; leaving one out would move those after it
    // forward on the next Read.
    for (const auto& unit : m_presets) {
        text += "      <unit>\n";
        for (const EquipPreset& preset : unit)
            WritePreset(text, preset);
        text += "      </unit>\n";
    }
    text += "    </equipfavourite>\n";
    return text;
}
