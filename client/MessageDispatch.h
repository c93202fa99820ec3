#pragma once

#include "core/net/DataGram.h"

#include <cstdint>
#include <vector>

// A message's handler: reads the whole body, applies it only when complete and valid, true when applied.
using MessageHandler = bool (*)(const IntrusivePtr<DataGram>& message);

inline constexpr uint16_t kMessageDropped = 103;
inline constexpr uint16_t kMessageBattleResult = 502;
inline constexpr uint16_t kBattleMessageFirst = 500;
inline constexpr uint16_t kBattleMessageLast = 528;

inline bool IsBattleMessage(uint16_t id)
{
    return id >= kBattleMessageFirst && id <= kBattleMessageLast;
}

// The handler of an id, or null while the id has none. Handlers run outside a battle; battle
// messages in a battle go to the battle queue instead.
MessageHandler FindMessageHandler(uint16_t id);
// The ids that have a handler, ascending.
std::vector<uint16_t> HandledMessageIds();

// Received payload bytes of every dispatched message, for the debug line.
int64_t GetDispatchedBytes();
int64_t AddDispatchedBytes(int64_t size);
