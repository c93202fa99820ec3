#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// A player's purchasable or awarded extra: a typed amount with its requirements and a visual.
class Ability : public Object {
public:
    explicit Ability(const IntrusivePtr<XMLElement>& element);

    // The language text of "Ability." and the type's name; empty for an unknown type.
    std::string GetTitle() const;
    // A copy of the visual (an empty node without one); with the value, its signed amount in black beside it.
    IntrusivePtr<SceneNode> CreateIconNode(bool withValue) const;

    int16_t id { 0 };
    // An index of AbilityTypeNames; -1 when absent or unknown.
    int32_t type { -1 };
    int16_t value { 0 };
    int32_t maxvalue { 0 };
    int16_t requiredlevel { 0 };
    int16_t requiredclan { 0 };
    bool forclan { false };
    IntrusivePtr<SceneNode> visual;
};
