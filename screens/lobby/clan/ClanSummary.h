#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "model/lobby/ClanData.h"
#include "model/lobby/PlayerTag.h"

#include <cstdint>
#include <string>

// Seven days in 100 ns units: the span of a clan's recent awards.
inline constexpr int64_t kRecentAwardSpan = 6048000000000LL;
inline constexpr int32_t kClanFeatureSlots = 20;

// The clan at a glance: leader, members and their limit, awards and those of the last seven days, areas held, then
// the clan's stat bonuses and perk icons. Empty without a clan; without members there is no leader and 0 members.
std::string BuildClanInfoText(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<PlayerTagSortedBlock>& members);

// One stat line of the clan text: the stat's name and, at a tab, its value signed ("+" also for 0), in percent for
// the fraction stats.
std::string FormatClanStatLine(int32_t index, float value);

// The clan's active features as icons with their levels in twenty slots under the root, made on the first call and
// reused after; the root is shown only when a feature is. Does nothing without a clan or a root.
void UpdateClanFeatureIcons(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<GUIComponent>& root);
