#pragma once

#include "core/log/QueueOverflow.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

// Another player's request waiting for the own player's answer.
class PlayerRequest : public Object {
public:
    static constexpr int32_t kKindTrade = 2;
    static constexpr int32_t kDefaultLifetimeMs = 60000;

    // The next process-wide request id; created now on the application clock.
    PlayerRequest(int64_t requestValue, int32_t requestKind);

    // False for a short stream; the creation time stays.
    bool Read(BaseFile& stream);
    bool IsKind2() const { return kind == kKindTrade; }
    bool IsExpired() const;

    int32_t requestId { 0 };
    int64_t value { 0 };
    std::string nick;
    uint16_t clanId { 0 };
    int32_t kind { 0 };
    int32_t lifetime { kDefaultLifetimeMs };
    // Application clock milliseconds.
    int64_t created { 0 };
    int64_t addresseeId { 0 };
};

// The requests waiting for an answer, in the order they are offered. Past its limit the request that came first goes.
class PlayerRequestQueue {
public:
    // The approval screen shows one at a time, each until the player answers it.
    static constexpr size_t kMaxRequests = 100;
    static constexpr int64_t kSweepIntervalMs = 1000;
    // After an accepted trade the next trade request waits this long.
    static constexpr int64_t kTradeHoldMs = 10000;
    static constexpr int32_t kAnswerAccept = 2;

    static PlayerRequestQueue* Instance() { return Singleton<PlayerRequestQueue>::Instance(); }

    // A trade request waits behind the others; any other kind goes to the front. False for no request.
    bool Add(const IntrusivePtr<PlayerRequest>& request);
    // The first request of that id, or null.
    IntrusivePtr<PlayerRequest> FindById(int32_t id) const;
    // Drops the expired requests, keeping the others' order; at most once a second. True when one went.
    bool Expire();
    bool HasPending();
    // The request to offer now; it stays queued. Trades are held back a while after an accepted one.
    IntrusivePtr<PlayerRequest> Next() const;
    // Removes the request and sends the answer; false, sending nothing, for an id no longer queued.
    bool Answer(int32_t id, int32_t answer);
    size_t GetCount() const { return m_requests.size(); }
    void Clear();
    int64_t GetDropped() const { return m_overflow.GetDropped(); }

    // Sends an answer to the server; installed at start-up.
    std::function<bool(int32_t requestId, int32_t answer)> onAnswerSendRequested;
    // Application clock milliseconds of the last trade request answered with kAnswerAccept.
    int64_t lastTradeAccept { 0 };

private:
    struct Waiting {
        IntrusivePtr<PlayerRequest> request;
        // Order of coming: the queue's own order puts the latest requests of most kinds first.
        uint64_t arrival { 0 };
    };

    void EndBurstWhenEmpty();

    std::deque<Waiting> m_requests;
    uint64_t m_arrivals { 0 };
    QueueOverflow m_overflow;
};
