#pragma once

#include <cstdint>

inline constexpr uint16_t kMessageTradeCancel = 305;

// Ends the open trade.
bool SendTradeCancel();
