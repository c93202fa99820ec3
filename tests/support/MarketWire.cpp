/*
 * Writes a market lot in three forms that differ in how they carry the item, the bid and the
 * times. Optional fields depend on values written earlier in the same record, so the order must
 * stay as it is.
 */
#include "support/MarketWire.h"

#include "support/DataItems.h"
#include "support/LobbyWire.h"

namespace {

// The item serializes itself, so the full and listed forms hold a whole item where the brief one
// has only its id.
Bytes ItemWire(const WireLot& lot)
{
    IntrusivePtr<MemoryFile> stream = MakeCounted<MemoryFile>();
    MakeItem(lot.id, lot.protoId)->Write(*stream);
    return Content(stream);
}

}

Bytes BriefLotWire(const WireLot& lot)
{
    Wire wire;
    wire << lot.id << lot.price << lot.auction << WireText(lot.password) << lot.placedTime << lot.awaiting;
    if (lot.auction)
        wire << lot.bid;
    return wire.Get();
}

Bytes FullLotWire(const WireLot& lot)
{
    Wire wire;
    wire << ItemWire(lot) << lot.price << lot.auction << lot.boughtTime << lot.paid;
    if (lot.auction)
        wire << lot.bid;
    // An auction with bid 50 and no bought time carries the bid time; once the lot is bought, or
    // while the bid is 0, it is left out.
    if (lot.auction && lot.bid != 0 && lot.boughtTime == 0)
        wire << lot.bidTime;
    return wire.Get();
}

Bytes ListedLotWire(const WireLot& lot)
{
    Wire wire;
    wire << ItemWire(lot) << lot.price << lot.auction << lot.awaiting;
    // A lot with a nonzero awaiting value carries neither bid nor bid time, even in an auction.
    const bool withBid = lot.auction && lot.awaiting == 0;
    if (withBid)
        wire << lot.bid;
    if (withBid && lot.bid != 0)
        wire << lot.bidTime;
    return wire.Get();
}

Bytes CountedLots(const std::vector<Bytes>& lots)
{
    Wire wire;
    wire << static_cast<uint16_t>(lots.size());
    for (const Bytes& lot : lots)
        wire << lot;
    return wire.Get();
}

Bytes SearchPageWire(int32_t total, int32_t found, const MarketFilter& filter, const std::vector<Bytes>& lots)
{
    Wire wire;
    wire << int8_t { 0 } << total << found << filter.type << filter.levelMin << filter.levelMax << filter.rankMin
         << filter.rankMax << filter.modification << WireText(filter.password) << filter.page << CountedLots(lots);
    return wire.Get();
}
