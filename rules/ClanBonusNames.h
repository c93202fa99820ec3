#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr std::size_t kClanBonusCount = 20;

// The clan features by index; the names are also their language-key suffixes and icon names.
extern const std::array<const char*, kClanBonusCount> ClanBonusNames;

// The index of the name, compared exactly; -1 for an unknown name.
int32_t FindClanBonus(const std::string& name);
