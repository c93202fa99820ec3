/*
 * Queues other players' requests until the own player answers them or they expire. Add places a
 * request by its kind and numbers it by arrival, Next offers the first one that may be shown, and
 * Answer takes it out and passes the answer to the installed sender. Expired requests leave only
 * when Expire or HasPending is called, so FindById and Next can still give one.
 */
#include "model/lobby/PlayerRequest.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"

#include <algorithm>

namespace {

int32_t s_lastRequestId = 0;
// Application clock milliseconds of the last expiry sweep, for the whole process.
int64_t s_lastSweep = 0;

constexpr auto kRequestIdOf = [](const auto& waiting) { return waiting.request->requestId; };

}

PlayerRequest::PlayerRequest(int64_t requestValue, int32_t requestKind)
    : requestId(++s_lastRequestId)
    , value(requestValue)
    , kind(requestKind)
    , created(CoreNow())
{
}

bool PlayerRequest::Read(BaseFile& stream)
{
    // The stream's id replaces the one drawn by the constructor, while the lifetime runs from when
    // this object was made.
    stream >> requestId >> value >> nick >> clanId >> kind >> lifetime;
    return !stream.HasOverrun();
}

bool PlayerRequest::IsExpired() const
{
    return CoreNow() > created + static_cast<int64_t>(lifetime);
}

bool PlayerRequestQueue::Add(const IntrusivePtr<PlayerRequest>& request)
{
    if (!request)
        return false;
    const Waiting waiting { request, ++m_arrivals };
    if (request->IsKind2())
        m_requests.push_back(waiting);
    else
        m_requests.push_front(waiting);
    if (m_requests.size() <= kMaxRequests)
        return true;
    // The queue's order is not the order of coming, so the least arrival number is searched for.
    // After request 1, trade 2 and request 3 the queue reads 3, 1, 2, and 1 is the one to go.
    m_requests.erase(std::ranges::min_element(m_requests, {}, &Waiting::arrival));
    if (m_overflow.Drop())
        LogLine(LogLevelWarning) << "PlayerRequestQueue: more than " << kMaxRequests
                                 << " requests wait; the oldest are dropped";
    return true;
}

IntrusivePtr<PlayerRequest> PlayerRequestQueue::FindById(int32_t id) const
{
    const auto found = std::ranges::find(m_requests, id, kRequestIdOf);
    return found != m_requests.end() ? found->request : nullptr;
}

bool PlayerRequestQueue::Expire()
{
    const int64_t now = CoreNow();
    // A skipped sweep returns false too, so false does not mean that no request has expired.
    if (now < s_lastSweep + kSweepIntervalMs)
        return false;
    s_lastSweep = now;
    const size_t removed
        = std::erase_if(m_requests, [](const Waiting& waiting) { return waiting.request->IsExpired(); });
    EndBurstWhenEmpty();
    return removed > 0;
}

bool PlayerRequestQueue::HasPending()
{
    Expire();
    return !m_requests.empty();
}

IntrusivePtr<PlayerRequest> PlayerRequestQueue::Next() const
{
    // A trade accepted at 50000 holds the next trades through 60000, while other kinds are still
    // offered.
    const bool tradesHeld = lastTradeAccept + kTradeHoldMs >= CoreNow();
    for (const Waiting& waiting : m_requests) {
        if (!waiting.request->IsKind2() || !tradesHeld)
            return waiting.request;
    }
    return nullptr;
}

bool PlayerRequestQueue::Answer(int32_t id, int32_t answer)
{
    const auto found = std::ranges::find(m_requests, id, kRequestIdOf);
    if (found == m_requests.end()) {
        LogLine(LogLevelWarning) << "PlayerRequestQueue: no request " << id << " to answer";
        return false;
    }
    // This pointer keeps the request alive past the erase, as its kind is read below.
    const IntrusivePtr<PlayerRequest> request = found->request;
    m_requests.erase(found);
    EndBurstWhenEmpty();
    if (request->IsKind2() && answer == kAnswerAccept)
        lastTradeAccept = CoreNow();
    // The request has already left the queue here, so an answer that fails to go out is not asked
    // for again.
    if (!onAnswerSendRequested) {
        LogLine(LogLevelError) << "PlayerRequestQueue: no sender for the answer to request " << id;
        return false;
    }
    return onAnswerSendRequested(id, answer);
}

void PlayerRequestQueue::Clear()
{
    m_requests.clear();
    m_overflow.EndBurst();
}

void PlayerRequestQueue::EndBurstWhenEmpty()
{
    if (m_requests.empty())
        m_overflow.EndBurst();
}
