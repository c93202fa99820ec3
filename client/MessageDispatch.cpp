#include "client/MessageDispatch.h"

#include <array>
#include <cstdint>

namespace {

// Indexed by id: a message's handler is one load away. Only the pages of the ids in use are ever touched.
std::array<MessageHandler, size_t { UINT16_MAX } + 1> s_messageHandlers {};
// Indexed from the first battle id: the replay looks one up every frame.
std::array<MessageHandler, kBattleMessageLast - kBattleMessageFirst + 1> s_queuedBattleHandlers {};
int64_t s_dispatchedBytes = 0;

}

void RegisterMessageHandler(uint16_t id, MessageHandler handler)
{
    s_messageHandlers[id] = handler;
}

MessageHandler FindMessageHandler(uint16_t id)
{
    return s_messageHandlers[id];
}

std::vector<uint16_t> HandledMessageIds()
{
    std::vector<uint16_t> ids;
    for (size_t id = 0; id < s_messageHandlers.size(); ++id) {
        if (s_messageHandlers[id])
            ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
}

void RegisterQueuedBattleHandler(uint16_t id, MessageHandler handler)
{
    if (IsBattleMessage(id))
        s_queuedBattleHandlers[id - kBattleMessageFirst] = handler;
}

MessageHandler FindQueuedBattleHandler(uint16_t id)
{
    return IsBattleMessage(id) ? s_queuedBattleHandlers[id - kBattleMessageFirst] : nullptr;
}

int64_t GetDispatchedBytes()
{
    return s_dispatchedBytes;
}

int64_t AddDispatchedBytes(int64_t size)
{
    s_dispatchedBytes += size;
    return s_dispatchedBytes;
}
