#pragma once

#include "model/lobby/MarketPage.h"
#include "support/Bytes.h"

#include <cstdint>
#include <vector>

// A market lot as the server writes it; the item is made from the data tree's prototypes (UseDataPrototypes).
struct WireLot {
    int64_t id { 0 };
    uint16_t protoId { 0 };
    int32_t price { 0 };
    bool auction { false };
    uint8_t awaiting { 0 };
    int32_t bid { 0 };
    int64_t placedTime { 0 };
    int64_t boughtTime { 0 };
    int64_t bidTime { 0 };
    int32_t paid { 0 };
    std::string password {};
};

// Message 126's form: the item by its id.
Bytes BriefLotWire(const WireLot& lot);
// Message 127's form.
Bytes FullLotWire(const WireLot& lot);
// Message 128's form.
Bytes ListedLotWire(const WireLot& lot);
// A 16-bit count, then the lots: the bodies of messages 126 and 127.
Bytes CountedLots(const std::vector<Bytes>& lots);
// Message 128 with a whole page: the two counts, the filter as the server echoes it and the lots.
Bytes SearchPageWire(int32_t total, int32_t found, const MarketFilter& filter, const std::vector<Bytes>& lots);
