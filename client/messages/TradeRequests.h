#pragma once

#include "model/world/GameContainer.h"

#include <cstdint>
#include <string>

inline constexpr uint16_t kMessageTradeRequest = 301;
inline constexpr uint16_t kMessageTradeCancel = 305;
inline constexpr uint16_t kMessageTradeAddItem = 306;
inline constexpr uint16_t kMessageTradeState = 307;
inline constexpr uint16_t kMessageTradeAgree = 308;
inline constexpr uint16_t kMessageTradeDisagree = 309;
inline constexpr uint16_t kMessageTradeOffer = 310;

// Asks the player to trade; refused for the own nick (exact case) and while the action pause runs.
bool SendPlayerRequest(const std::string& partner);
// Ends the open trade.
bool SendTradeCancel();
// Throws the item away.
bool SendTradeAddItem(int64_t itemId);
// The own confirmation of both offers, by their checksum.
bool SendTradeState(int64_t checksum);
// 308 for agree, 309 for disagree.
bool SendTradeAnswer(bool agree, int64_t checksum);
// The ids of the own offer, in list order.
bool SendTradeOffer(const GameContainer& offer);

// The wrapping sum of the ids in both offers.
int64_t GetOfferChecksum(const GameContainer& ownOffer, const GameContainer& partnerOffer);
