#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "rules/AwardLevelSetting.h"

#include <array>
#include <cstdint>

// One award: the factor that scales its counter into a value, and its levels.
struct AwardSetting {
    static constexpr size_t kLevelCount = 5;

    // "factor", "calctype" and "level1" .. "level4"; a missing or empty element is logged.
    void Parse(const IntrusivePtr<XMLElement>& element);

    // Level 0 is the base level, never read.
    std::array<AwardLevelSetting, kLevelCount> levels {};
    float factor { 1.0f };
    // Kept, not used by the client.
    int32_t calctype { 0 };
};
