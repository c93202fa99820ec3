#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"

#include <cstdint>
#include <set>

class ClanDiplomacyTagBlock;
class ClanTagBlock;
class Player;
class TimeSynchronizer;

// What the records read of the session, without reaching the session itself. The game client points this at
// its stores at start-up and the battle controller at its game id; until then the session reads as empty:
// no own player, the server's clock the local one, no clans, nothing on the market, no battle.
class SessionState {
public:
    // The game client's stores; a null pointer reads as empty.
    struct Stores {
        const IntrusivePtr<Player>* ownPlayer { nullptr };
        const IntrusivePtr<TimeSynchronizer>* timeSync { nullptr };
        const IntrusivePtr<ClanTagBlock>* allClans { nullptr };
        const std::set<int64_t>* marketIds { nullptr };
        const IntrusivePtr<ClanDiplomacyTagBlock>* clanDiplomacy { nullptr };
    };

    virtual ~SessionState() = default;

    static SessionState* Instance() { return Singleton<SessionState>::Instance(); }

    void AttachStores(const Stores& stores) { m_stores = stores; }
    void DetachStores() { m_stores = Stores(); }
    // The running battle's game id, kept by the battle controller; null when there is none.
    void AttachGameId(const int64_t* gameId) { m_gameId = gameId; }

    const IntrusivePtr<Player>& GetOwnPlayer() const;
    const IntrusivePtr<TimeSynchronizer>& GetTimeSync() const;
    // A server file time on the local clock; unchanged before the clocks are compared.
    int64_t ToLocalTime(int64_t serverTime) const;
    // The server's clock now; the local one before the clocks are compared.
    int64_t GetServerTime() const;
    const IntrusivePtr<ClanTagBlock>& GetAllClans() const;
    // The own clan's relations with other clans.
    const IntrusivePtr<ClanDiplomacyTagBlock>& GetClanDiplomacy() const;
    // Never for id 0.
    bool IsOnMarket(int64_t itemId) const;
    int64_t GetGameId() const { return m_gameId ? *m_gameId : 0; }

private:
    Stores m_stores;
    const int64_t* m_gameId { nullptr };
};
