#pragma once

#include <array>
#include <cstddef>

inline constexpr size_t kCountryCodeCount = 249;

// Two-letter country codes by a player's country byte: 0 is none (two blanks), then the ISO codes in alphabetical
// order and a few codes added later.
extern const std::array<const char*, kCountryCodeCount> CountryCodes;
