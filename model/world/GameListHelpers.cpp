/*
 * Deals players evenly over teams for a head count and neutralises percent signs in text.
 */
#include "model/world/GameListHelpers.h"

#include <algorithm>

int32_t DistributeOverTeams(int8_t players, int8_t teams, TeamCounters& counters)
{
    counters.fill(0);
    const int32_t teamCount = std::clamp<int32_t>(teams, 0, static_cast<int32_t>(kTeamCounterCount));
    int32_t team = 0;
    for (int32_t player = 0; player < players; ++player) {
        ++counters[static_cast<size_t>(team)];
        ++team;
        // Five players on two teams give counts 3 and 2 and return 1; with no teams everyone lands
        // on team 0.
        if (team >= teamCount)
            team = 0;
    }
    return team;
}

std::string StripPercentSigns(const std::string& text)
{
    std::string stripped = text;
    std::replace(stripped.begin(), stripped.end(), '%', '?');
    return stripped;
}
