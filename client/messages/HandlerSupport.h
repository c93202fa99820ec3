#pragma once

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/log/LogLine.h"
#include "model/lobby/MessageQueue.h"

#include <cstdint>
#include <string>

// A system line (no sender) on one of the fixed chat channels.
inline void PushSystemLine(EChatChannel channel, const std::string& text)
{
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", ChatChannelNames[channel], text));
}

// Messages about the own player wait for the first message 105.
inline bool HasOwnPlayer(uint16_t id)
{
    if (GameClient::Instance()->ownPlayer)
        return true;
    LogLine(LogLevelWarning) << "Client: message " << static_cast<int32_t>(id) << " refused: no own player yet";
    return false;
}
