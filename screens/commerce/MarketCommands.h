#pragma once

#include "model/lobby/MarketPage.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The market's requests: chat slash commands "/market ..." sent through the chat sender.

// A password that a market request may carry: 1 to 16 code-page characters, none of them a blank, a control
// character, '#', '%' or '|', so that it stays one argument and the chat rules leave it as typed.
bool IsMarketPassword(const std::string& password);

// "/market verb" followed by each number in decimal and, when given, the password as the last argument. An empty
// password leaves the separating blank at the end; a password that IsMarketPassword refuses sends nothing and
// opens an information popup with "market.err_password". False when nothing was sent.
bool SendMarketCommand(std::string_view verb, std::initializer_list<int64_t> numbers,
    const std::optional<std::string>& password = std::nullopt);

// The typed text without the blanks at its start and its end.
std::string TrimBlanks(const std::string& typed);

// The search: the private form when the filter asks for a password search with a password, else the public form
// with its criteria. Null takes the market screen's search filter. A search sent becomes the screen's sent query.
bool SendMarketQuery(const MarketFilter* filter = nullptr);
bool SendMarketBuy(int64_t itemId);
bool SendMarketOffer(int64_t itemId, int32_t bid);
// An empty password puts the item up without one.
bool SendMarketPut(int64_t itemId, int32_t price, int32_t auction, const std::string& password);
bool SendMarketGet(int64_t itemId);
bool SendMarketPay(int64_t itemId);
bool SendMarketReject(int64_t itemId);
bool SendMarketDebugPay(int64_t itemId, int32_t amount);
