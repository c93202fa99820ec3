/*
 * Reads a market lot in three stream forms, writes one of them, and answers questions about its
 * price and deal. Some fields are present only when values read before them say so, which makes
 * the order of reading part of the format. ReadFull and Write mirror each other and must change
 * together.
 */
#include "model/lobby/MarketItem.h"

#include "core/util/FileTime.h"
#include "core/util/file/StreamOperators.h"
#include "rules/GameRules.h"
#include "rules/StuffKinds.h"

namespace {

bool ReadWholeItem(BaseFile& stream, IntrusivePtr<Stuff>& item)
{
    item = MakeCounted<Stuff>();
    return item->Read(stream);
}

}

MarketItem::MarketItem()
    : placedTime(GetFileTimeNow(true))
{
}

bool MarketItem::ReadBrief(BaseFile& stream)
{
    stuff = MakeCounted<Stuff>();
    // This is the one form that carries the password and the placing time; the other readers leave
    // both as they were.
    stream >> stuff->id >> price >> auction >> password >> placedTime >> awaiting;
    if (auction)
        stream >> bid;
    return !stream.HasOverrun();
}

bool MarketItem::ReadListed(BaseFile& stream)
{
    if (!ReadWholeItem(stream, stuff))
        return false;
    stream >> price >> auction >> awaiting;
    // A bid follows only for an auction whose awaiting is 0, and its time only when the bid is not
    // 0.
    const bool withBid = auction && awaiting == 0;
    if (withBid)
        stream >> bid;
    if (withBid && bid != 0)
        stream >> bidTime;
    return !stream.HasOverrun();
}

bool MarketItem::ReadFull(BaseFile& stream)
{
    if (!ReadWholeItem(stream, stuff))
        return false;
    stream >> price >> auction >> boughtTime >> paid;
    if (auction)
        stream >> bid;
    // The bid's time is present only until the deal is concluded. Write tests the same condition;
    // a difference would shift whatever follows in the stream.
    if (auction && bid != 0 && boughtTime == 0)
        stream >> bidTime;
    return !stream.HasOverrun();
}

void MarketItem::Write(BaseFile& stream) const
{
    if (!stuff)
        return;
    stuff->Write(stream);
    stream << price << auction << boughtTime << paid;
    if (auction)
        stream << bid;
    if (auction && bid != 0 && boughtTime == 0)
        stream << bidTime;
}

int32_t MarketItem::GetCurrentPrice() const
{
    // With a price of 100, a bid of 0 gives 100 and a bid of 150 gives 150.
    return bid >= price ? bid : price;
}

int64_t MarketItem::GetBuyingDuration() const
{
    const GameRules& rules = *GameRules::Instance();
    return auction ? rules.market_duration_auction_buying : rules.market_duration_buying;
}

std::string MarketItem::GetName() const
{
    return stuff ? stuff->GetMessageName() : "";
}

bool CanSellOnMarket(const IntrusivePtr<Stuff>& item)
{
    if (!item)
        return false;
    const IntrusivePtr<StuffProto>& prototype = item->GetPrototype();
    // The kind is tested before the cast, since only a prototype of that kind may be read as a
    // SpecialProto.
    if (prototype && prototype->GetKind() == StuffProto::kKindSpecial
        && static_cast<const SpecialProto&>(*prototype).kind == SpecialProto::kKindFormattedNote)
        return true;
    return item->IsModified() || (prototype && prototype->special != 0);
}
