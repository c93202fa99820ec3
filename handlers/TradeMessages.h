#pragma once

#include "core/net/DataGram.h"

// Message 302: the server opened a trade with the partner.
bool HandleTradeOpen(const IntrusivePtr<DataGram>& message);
// Message 303: an own container after a change; stored by its owner, shown by an open trade screen.
bool HandleTradePartnerContainer(const IntrusivePtr<DataGram>& message);
// Message 307: the partner confirmed.
bool HandleTradeState(const IntrusivePtr<DataGram>& message);
// Message 308: the trade is done.
bool HandleTradeCompleted(const IntrusivePtr<DataGram>& message);
// Message 309: the trade failed.
bool HandleTradeFailed(const IntrusivePtr<DataGram>& message);
// The end of a trade; always false.
bool HandleTradeResult(bool completed);
// Message 310: the partner's offer.
bool HandleTradeProposal(const IntrusivePtr<DataGram>& message);
