/*
 * Translates between the words used in layouts and the indices used in code, by linear search
 * through fixed tables whose order defines the indices.
 */
#include "gui/GUIVocabulary.h"

namespace {

// Index 15 fires on a double click and 16 on the wheel turned forward: layouts know them by these names.
const char* const kEventNames[kEventCount] = { "none", "click", "rightclick", "mousein", "mouseout", "mousemove",
    "mouseleftpressed", "mouseleftreleased", "change", "create", "destroy", "onenable", "ondisable", "onshow",
    "onhide", "mousewheelfront", "mousewheelback", "close", "beforeswitch", "switch", "mouselefthold", "startdrag",
    "" };

const char* const kComponentTypes[kComponentTypeCount] = { "panel", "button", "label", "editbox", "grid", "list",
    "scrollbar", "scrollarea", "tabbox", "" };

const char* const kAlignments[kAlignmentCount] = { "center", "left", "right", "top", "bottom" };

int32_t FindInTable(const char* const* table, int32_t count, const std::string& text)
{
    for (int32_t i = 0; i < count; ++i) {
        // The number must be written exactly as to_string gives it: "2" finds "label" among the
        // component types, "02" finds nothing. An empty text matches the empty last component type
        // and gives 9.
        if (text == table[i] || text == std::to_string(i))
            return i;
    }
    return -1;
}

}

std::string EventName(int32_t index)
{
    if (index < 0 || index >= kEventCount)
        return std::string();
    return kEventNames[index];
}

int32_t EventIndexFromName(const std::string& name)
{
    // The table ends with an empty entry, so without this check an empty name would return 22.
    if (name.empty())
        return -1;
    for (int32_t i = 0; i < kEventCount; ++i) {
        if (name == kEventNames[i])
            return i;
    }
    return -1;
}

int32_t ParseComponentType(const std::string& text)
{
    return FindInTable(kComponentTypes, kComponentTypeCount, text);
}

int32_t ParseAlignment(const std::string& text)
{
    int32_t index = FindInTable(kAlignments, kAlignmentCount, text);
    return index == -1 ? 0 : index;
}
