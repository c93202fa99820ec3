#pragma once

#include <array>
#include <cstdint>

// One ARGB colour per team or participant index 0..13.
inline constexpr std::array<uint32_t, 14> TeamColorTable { 0xFF00FF00, 0xFF2C95FE, 0xFFFFCC00, 0xFFFE7474, 0xFF66FFFF,
    0xFFCCCCCC, 0xFFFF66FF, 0xFFB4B401, 0xFF0CFEB5, 0xFF9933FF, 0xFFFF0099, 0xFF709A96, 0xFF2525FE, 0xFFE3FF1E };

// The table's colour for an index, or the fallback for an index outside the table.
constexpr uint32_t TeamColorOr(int32_t index, uint32_t fallback)
{
    return index >= 0 && index < static_cast<int32_t>(TeamColorTable.size()) ? TeamColorTable[index] : fallback;
}
