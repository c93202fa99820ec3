#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One test of a trigger on a bound thing; the kind is the position of its tag in the tag table.
class ScriptCondition : public Object {
public:
    enum EKind : int32_t {
        kKindNone = -1,
        kKindIsAlive = 0,
        kKindHasState = 1,
        kKindInPlace = 2,
    };
    static constexpr std::array<const char*, 3> kTags { "is_alive", "has_state", "in_place" };

    ScriptCondition() = default;
    ScriptCondition(const ScriptCondition& other) = default;

    static IntrusivePtr<ScriptCondition> Parse(const XMLElement& element);

    std::string object;
    int32_t kind { kKindNone };
    int32_t value { -1 };
    std::string place;
};

// Runs its action while every condition holds; stays enabled until an action switches it off.
class ScriptTrigger : public Object {
public:
    using ConditionList = std::vector<IntrusivePtr<ScriptCondition>>;

    ScriptTrigger() = default;
    // A new copy of every condition; the result starts false.
    ScriptTrigger(const ScriptTrigger& other);

    static IntrusivePtr<ScriptTrigger> Parse(const XMLElement& element);

    bool result { false };
    std::string name;
    bool enabled { true };
    ConditionList conditions;
    std::string action;
};
