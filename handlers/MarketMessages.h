#pragma once

#include "core/net/DataGram.h"

// Message 111: the shop's assortment.
bool HandleShopAssortment(const IntrusivePtr<DataGram>& message);
// Message 112: the own coins; opens the shop or refreshes it.
bool HandleOpenShop(const IntrusivePtr<DataGram>& message);
// Message 125: the shop bonuses, their end times moved onto the local clock.
bool HandleShopBonuses(const IntrusivePtr<DataGram>& message);
// Message 126: the own market lots; only lots of items in the own storage are kept.
bool HandleMarketPage(const IntrusivePtr<DataGram>& message);
// Message 127: the lots the player takes part in; changes become chat notices.
bool HandleMarketInfo(const IntrusivePtr<DataGram>& message);
// Message 128: a search result page or a change of one of its lots; opens the market or refreshes it.
bool HandleOpenMarket(const IntrusivePtr<DataGram>& message);
