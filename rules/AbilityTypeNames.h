#pragma once

#include <array>
#include <cstdint>
#include <string>

inline constexpr int32_t kAbilityTypeCount = 19;

// The account features, indexed by ability type.
extern const std::array<const char*, kAbilityTypeCount> AbilityTypeNames;

// The index of the name, compared exactly; -1 for an empty or unknown name.
int32_t FindAbilityType(const std::string& name);
