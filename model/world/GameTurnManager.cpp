/*
 * Keeps the battle's participants and answers searches by player, unit, index and team. Read
 * replaces the list, and the searches walk it in stream order, so the first match wins. Results
 * share the stored objects, so changes made through them reach the battle.
 */
#include "model/world/GameTurnManager.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>

bool GameTurnManager::Read(BaseFile& stream)
{
    m_players.clear();
    int16_t count = 0;
    stream >> count;
    // The overrun test stops a large count from a cut stream from adding entries without end.
    for (int16_t i = 0; i < count && !stream.HasOverrun(); ++i) {
        auto item = MakeCounted<PlayerItem>();
        // On failure the participants read so far stay in the list, so callers have to heed the
        // result.
        if (!item->Read(stream))
            return false;
        m_players.push_back(item);
    }
    return !stream.HasOverrun();
}

IntrusivePtr<PlayerItem> GameTurnManager::FindPlayer(int64_t playerId) const
{
    auto found = std::ranges::find_if(m_players, [playerId](const auto& item) { return item->player->id == playerId; });
    return found == m_players.end() ? nullptr : *found;
}

IntrusivePtr<PlayerItem> GameTurnManager::FindPlayerByUnit(int64_t unitId) const
{
    // A player matches when its unit index is 0 or higher; a negative index means that the unit
    // isn't its own.
    auto found = std::ranges::find_if(
        m_players, [unitId](const auto& item) { return item->player->FindUnitIndex(unitId) >= 0; });
    return found == m_players.end() ? nullptr : *found;
}

IntrusivePtr<PlayerItem> GameTurnManager::FindPlayerByIndex(int8_t index) const
{
    auto found = std::ranges::find_if(m_players, [index](const auto& item) { return item->index == index; });
    return found == m_players.end() ? nullptr : *found;
}

bool GameTurnManager::IsSingleTeam() const
{
    // An empty list counts as one team, which also keeps front() below valid.
    if (m_players.size() <= 1)
        return true;
    uint8_t first = m_players.front()->team;
    // Teams 2, 2, 1 give false, and 2, 2, 2 give true.
    return std::ranges::all_of(m_players, [first](const auto& item) { return item->team == first; });
}

bool GameTurnManager::ClearTimeLeft(int64_t playerId)
{
    IntrusivePtr<PlayerItem> item = FindPlayer(playerId);
    if (!item)
        return false;
    item->timeLeft = 0;
    return true;
}

bool GameTurnManager::RemovePlayer(int64_t playerId)
{
    auto found = std::ranges::find_if(m_players, [playerId](const auto& item) { return item->player->id == playerId; });
    if (found == m_players.end())
        return false;
    // Erasing drops just the list's reference; an entry obtained earlier stays usable for its
    // holder.
    m_players.erase(found);
    return true;
}

void GameTurnManager::GetTeamPlayers(uint8_t team, PlayerList& out) const
{
    for (const IntrusivePtr<PlayerItem>& item : m_players) {
        if (team == 0 || item->team == team)
            out.push_back(item);
    }
}
