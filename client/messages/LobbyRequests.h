#pragma once

#include <cstdint>

inline constexpr uint16_t kMessageLogout = 106;

// Leaves the game server; false (nothing sent) without a connection.
bool SendLogout();
