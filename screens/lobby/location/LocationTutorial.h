#pragma once

#include <cstdint>

// The lobby's tutorial page; the screen's methods for it are in LocationTutorial.cpp.

// The own tutorial progress once the player skipped the tutorial.
inline constexpr uint16_t kTutorialSkipped = 2;
// The pages the tutorial's end opens: the game list and the new game page.
inline constexpr int32_t kLobbyPageTutorial = 0;
inline constexpr int32_t kLobbyPageGameList = 1;
inline constexpr int32_t kLobbyPageNewGame = 2;
