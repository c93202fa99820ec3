#include "client/MessageDispatch.h"

#include <algorithm>
#include <array>

namespace {

struct DispatchEntry {
    uint16_t id;
    MessageHandler handler;
};

// Ascending by id.
using DispatchTable = std::vector<DispatchEntry>;

DispatchTable s_messageHandlers;
// Indexed from the first battle id: the replay looks one up every frame.
std::array<MessageHandler, kBattleMessageLast - kBattleMessageFirst + 1> s_queuedBattleHandlers {};
int64_t s_dispatchedBytes = 0;

DispatchTable::iterator Lookup(DispatchTable& table, uint16_t id)
{
    return std::lower_bound(table.begin(), table.end(), id,
        [](const DispatchEntry& e, uint16_t wanted) { return e.id < wanted; });
}

void Register(DispatchTable& table, uint16_t id, MessageHandler handler)
{
    auto entry = Lookup(table, id);
    const bool present = entry != table.end() && entry->id == id;
    if (!handler) {
        if (present)
            table.erase(entry);
        return;
    }
    if (present)
        entry->handler = handler;
    else
        table.insert(entry, { id, handler });
}

MessageHandler Find(DispatchTable& table, uint16_t id)
{
    auto entry = Lookup(table, id);
    if (entry == table.end() || entry->id != id)
        return nullptr;
    return entry->handler;
}

}

void RegisterMessageHandler(uint16_t id, MessageHandler handler)
{
    Register(s_messageHandlers, id, handler);
}

MessageHandler FindMessageHandler(uint16_t id)
{
    return Find(s_messageHandlers, id);
}

std::vector<uint16_t> HandledMessageIds()
{
    std::vector<uint16_t> ids;
    for (const DispatchEntry& entry : s_messageHandlers)
        ids.push_back(entry.id);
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
