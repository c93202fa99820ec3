/*
 * Answers questions about the session through pointers to stores kept elsewhere, so each answer
 * follows the store's present content. The getters share one helper that turns an unattached store
 * into a null result, and the clock methods fall back to uncorrected local time on null.
 */
#include "model/lobby/SessionState.h"

#include "core/util/MathHelpers.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/Player.h"
#include "model/lobby/TimeSynchronizer.h"

namespace {

// The static null gives the returned reference something that outlives the call.
template<class T>
const IntrusivePtr<T>& Read(const IntrusivePtr<T>* store)
{
    static const IntrusivePtr<T> none;
    return store ? *store : none;
}

}

const IntrusivePtr<Player>& SessionState::GetOwnPlayer() const
{
    return Read(m_stores.ownPlayer);
}

const IntrusivePtr<TimeSynchronizer>& SessionState::GetTimeSync() const
{
    return Read(m_stores.timeSync);
}

int64_t SessionState::ToLocalTime(int64_t serverTime) const
{
    const IntrusivePtr<TimeSynchronizer>& sync = GetTimeSync();
    // With an offset of 30, server time 1000 becomes 970.
    return sync ? SaturatingSub(serverTime, sync->offset) : serverTime;
}

int64_t SessionState::GetServerTime() const
{
    const IntrusivePtr<TimeSynchronizer>& sync = GetTimeSync();
    return sync ? sync->GetTime() : GetFileTimeNow(true);
}

const IntrusivePtr<ClanTagBlock>& SessionState::GetAllClans() const
{
    return Read(m_stores.allClans);
}

const IntrusivePtr<ClanDiplomacyTagBlock>& SessionState::GetClanDiplomacy() const
{
    return Read(m_stores.clanDiplomacy);
}

bool SessionState::IsOnMarket(int64_t itemId) const
{
    return itemId != 0 && m_stores.marketIds && m_stores.marketIds->contains(itemId);
}
