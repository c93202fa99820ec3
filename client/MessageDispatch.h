#pragma once

#include "core/net/DataGram.h"

#include <cstdint>
#include <vector>

// A message's handler: reads the whole body, applies it only when complete and valid, true when applied.
using MessageHandler = bool (*)(const IntrusivePtr<DataGram>& message);

inline constexpr uint16_t kMessageDropped = 103;
inline constexpr uint16_t kMessageBattleResult = 502;
inline constexpr uint16_t kMessageBattleStart = 505;
inline constexpr uint16_t kBattleMessageFirst = 500;
inline constexpr uint16_t kBattleMessageLast = 528;

inline bool IsBattleMessage(uint16_t id)
{
    return id >= kBattleMessageFirst && id <= kBattleMessageLast;
}

// The location's own messages: the entry with its players, and the changes of its player list.
inline bool IsLocationMessage(uint16_t id)
{
    return id >= 201 && id <= 203;
}

// The handlers are registered at start-up; an id registered again keeps the later handler, a null one leaves the
// id without.
void RegisterMessageHandler(uint16_t id, MessageHandler handler);
// The handler of an id, or null while the id has none. Handlers run outside a battle; battle
// messages in a battle go to the battle queue instead.
MessageHandler FindMessageHandler(uint16_t id);
// The ids that have a handler, ascending.
std::vector<uint16_t> HandledMessageIds();

// The battle queue's handlers, registered the same way; only battle ids take one.
void RegisterQueuedBattleHandler(uint16_t id, MessageHandler handler);
// The handler the battle queue calls for an id; null for the ids it drops.
MessageHandler FindQueuedBattleHandler(uint16_t id);

// Received payload bytes of every dispatched message, for the debug line.
int64_t GetDispatchedBytes();
int64_t AddDispatchedBytes(int64_t size);
