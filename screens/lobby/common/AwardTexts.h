#pragma once

#include "core/object/IntrusivePtr.h"

#include <cstdint>
#include <string>

class Player;

// The marked-up texts of a player's awards. An index outside the award table or a level above the highest gives
// the empty text in each of them.

// The icon code, such as "#{award053}" or, small, "#{award053s}"; empty for level 0.
std::string AwardIconMarkup(int32_t index, uint8_t level, bool small);
// The level's text formatted with the award's title.
std::string AwardTitleText(int32_t index, uint8_t level);
// The award's hint with the threshold of the level.
std::string AwardHintText(int32_t index, uint8_t level);
// Title and hint centred, with the large icon on top and the minimum-level note below when asked.
std::string AwardTooltipText(int32_t index, uint8_t level, bool withIcon, bool minimumLevelNote);
// A bar of the player's way toward the award's next level; empty when there is none to show.
std::string AwardProgressText(const IntrusivePtr<Player>& player, int32_t index);
