#pragma once

#include "core/util/file/BaseFile.h"
#include "rules/Stuff.h"

#include <cstdint>
#include <string>

// One lot of the player market. Times are file times; the handlers move them onto the local clock.
class MarketItem : public Object {
public:
    MarketItem();

    // The own lots' form: the item by its id only. Each reader starts with a new item; false when the stream ran out
    // or the item did not read.
    bool ReadBrief(BaseFile& stream);
    // The search result's form.
    bool ReadListed(BaseFile& stream);
    // The deals' form, the one Write writes.
    bool ReadFull(BaseFile& stream);
    void Write(BaseFile& stream) const;

    // The larger of price and bid.
    int32_t GetCurrentPrice() const;
    bool IsPriceCovered() const { return paid >= GetCurrentPrice(); }
    // The time a buyer has to complete a concluded deal, in file-time units.
    int64_t GetBuyingDuration() const;
    // The item's name as the arguments of a system message; empty without an item.
    std::string GetName() const;
    int64_t GetItemId() const { return stuff ? stuff->id : 0; }

    bool auction { false };
    int32_t price { 0 };
    int64_t placedTime { 0 };
    uint8_t awaiting { 0 };
    int64_t boughtTime { 0 };
    IntrusivePtr<Stuff> stuff;
    std::string password;
    int32_t bid { 0 };
    int64_t bidTime { 0 };
    int32_t paid { 0 };
};

// Whether the item may be offered on the market: a special item of the formatted-note kind always, else a modified
// item or one whose prototype is flagged special.
bool CanSellOnMarket(const IntrusivePtr<Stuff>& item);
