#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A change to a bound thing; a value not given stays kNotGiven.
class ChangeStateObj : public Object {
public:
    static constexpr int32_t kNotGiven = -1000;
    static constexpr std::array<const char*, 2> kTags { "enable", "highlight" };

    static IntrusivePtr<ChangeStateObj> Parse(const XMLElement& element);

    std::string object;
    int32_t enable { kNotGiven };
    int32_t highlight { kNotGiven };
};

// Switches triggers off and on, then changes bound things. Copies share the change entries.
class ScriptAction : public Object {
public:
    using ChangeList = std::vector<IntrusivePtr<ChangeStateObj>>;

    ScriptAction() = default;
    ScriptAction(const ScriptAction& other) = default;

    static IntrusivePtr<ScriptAction> Parse(const XMLElement& element);

    std::string name;
    std::vector<std::string> triggerDisable;
    std::vector<std::string> triggerEnable;
    ChangeList changestate;
};
