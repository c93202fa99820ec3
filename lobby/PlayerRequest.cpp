#include "lobby/PlayerRequest.h"

#include "core/app/Application.h"
#include "core/util/file/StreamOperators.h"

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
    stream >> requestId >> value >> nick >> clanId >> kind >> lifetime;
    return !stream.HasOverrun();
}

bool PlayerRequest::IsExpired() const
{
    return Now() > created + static_cast<int64_t>(lifetime);
}

void PlayerRequestQueue::Add(const IntrusivePtr<PlayerRequest>& request)
{
    if (!request)
        return;
    if (request->IsKind2())
        m_requests.push_back(request);
    else
        m_requests.push_front(request);
}

IntrusivePtr<PlayerRequest> PlayerRequestQueue::Pop()
{
    if (m_requests.empty())
        return nullptr;
    IntrusivePtr<PlayerRequest> request = m_requests.front();
    m_requests.pop_front();
    return request;
}
