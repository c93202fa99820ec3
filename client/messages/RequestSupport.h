#pragma once

#include "client/GameClient.h"
#include "core/net/DataGram.h"

#include <cstdint>

// A request of the type with an empty body to write into.
inline IntrusivePtr<DataGram> NewRequest(uint16_t type)
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(type);
    message->body = MakeCounted<MemoryFile>();
    return message;
}

inline bool SendRequest(const IntrusivePtr<DataGram>& message)
{
    return GameClient::Instance()->Send(message);
}
