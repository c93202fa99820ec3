#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/Icon.h"
#include "model/lobby/ClanMedalList.h"

#include <string>
#include <vector>

// Award rows are at most this wide, in the clan window and on the arrangement board alike.
inline constexpr float kAwardRowWidth = 640.0f;
// Rows at most this much taller than their frame still fit without a scroll bar.
inline constexpr float kAwardScrollSlack = 5.0f;

// The medals in display order: the smaller order first, equal orders the greater id first.
std::vector<IntrusivePtr<ClanMedal>> SortAwardsForDisplay(const ClanMedalList& list);

// The icon an award's markup names; null when the icon sets lack it.
IntrusivePtr<Icon> FindAwardIcon(const std::string& markup);
