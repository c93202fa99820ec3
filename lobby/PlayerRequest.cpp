/*
 * Stamps player requests with an id and a creation time and queues them within a limit. The queue
 * is not in arrival order: kind 2 joins at the back, others at the front, so of two other requests
 * the later one pops first. The arrival number records the true age for dropping.
 */
#include "lobby/PlayerRequest.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"

#include <algorithm>

namespace {

int32_t s_lastRequestId = 0;

int64_t Now()
{
    return Application::Instance()->GetTimer()->GetTime();
}

}

PlayerRequest::PlayerRequest(int64_t requestValue, int32_t requestKind)
    : requestId(++s_lastRequestId)
    , value(requestValue)
    , kind(requestKind)
    , created(Now())
{
}

bool PlayerRequest::Read(BaseFile& stream)
{
    // The received id replaces the one from the counter, but the creation time stays, so the
    // lifetime runs from local construction.
    stream >> requestId >> value >> nick >> clanId >> kind >> lifetime;
    return !stream.HasOverrun();
}

bool PlayerRequest::IsExpired() const
{
    // With creation at 1000 and a lifetime of 500, a request still stands at 1500 and expires at
    // 1501.
    return Now() > created + static_cast<int64_t>(lifetime);
}

void PlayerRequestQueue::Add(const IntrusivePtr<PlayerRequest>& request)
{
    if (!request)
        return;
    const Waiting waiting { request, ++m_arrivals };
    if (request->IsKind2())
        m_requests.push_back(waiting);
    else
        m_requests.push_front(waiting);
    if (m_requests.size() <= kMaxRequests)
        return;
    // The oldest may sit anywhere in the queue, so it is found by arrival number; one was added,
    // so one removal is enough.
    m_requests.erase(std::ranges::min_element(m_requests, {}, &Waiting::arrival));
    if (m_overflow.Drop())
        LogLine(LogLevelWarning) << "PlayerRequestQueue: more than " << kMaxRequests
                                 << " requests wait; the oldest are dropped";
}

IntrusivePtr<PlayerRequest> PlayerRequestQueue::Pop()
{
    if (m_requests.empty())
        return nullptr;
    IntrusivePtr<PlayerRequest> request = m_requests.front().request;
    m_requests.pop_front();
    if (m_requests.empty())
        m_overflow.EndBurst();
    return request;
}

void PlayerRequestQueue::Clear()
{
    m_requests.clear();
    m_overflow.EndBurst();
}
