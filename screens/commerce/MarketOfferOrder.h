#pragma once

#include "model/lobby/MarketPage.h"

#include <cstdint>
#include <vector>

// The orders of the market's lists: the search results take the player's choice, the own offers the newest first
// and the deals the covered ones first.
inline constexpr int32_t kMarketOrderNewest = 0;
inline constexpr int32_t kMarketOrderPrice = 1;
inline constexpr int32_t kMarketOrderKind = 2;
inline constexpr int32_t kMarketOrderCovered = 3;

// Whether a comes before b in the mode; equal keys fall back to the prototype id and then the item id, lower
// first, so that the order is total.
bool CompareMarketOffers(const MarketItem& a, const MarketItem& b, int32_t mode);

// The lots of the page in the mode's order; none for a null page.
std::vector<IntrusivePtr<MarketItem>> SortMarketOffers(const MarketPage* page, int32_t mode);
