#pragma once

#include "core/util/file/BaseFile.h"
#include "model/lobby/MarketItem.h"

#include <cstdint>
#include <string>
#include <vector>

// The search that a result page answers.
class MarketFilter : public Object {
public:
    static constexpr uint32_t kAllTypes = 0xFFFF;

    // The screen's own choices, modFilter and privateSearch, are not on the wire.
    bool Read(BaseFile& stream);

    uint32_t type { kAllTypes };
    uint8_t levelMin { 0 };
    uint8_t levelMax { 100 };
    uint8_t rankMin { 1 };
    uint8_t rankMax { 15 };
    bool modFilter { false };
    uint8_t modification { 17 };
    bool privateSearch { false };
    std::string password;
    int32_t page { 0 };
};

// A list of market lots: the own lots, the deals or a search result with its filter.
class MarketPage : public Object {
public:
    static constexpr int32_t kLotsPerPage = 100;

    // False when the stream ran out or a lot did not read; the lots read before stay.
    bool Read(BaseFile& stream);

    int32_t GetCount() const { return static_cast<int32_t>(items.size()); }
    // The first lot of the item, or null.
    IntrusivePtr<MarketItem> FindItem(int64_t itemId) const;
    void RemoveItem(int64_t itemId);
    // A lot of the same item moves to the end as the new one; a new item's lot is appended only when asked.
    void PutItem(const IntrusivePtr<MarketItem>& lot, bool append);
    void AddItem(const IntrusivePtr<MarketItem>& lot) { items.push_back(lot); }
    // The first lot whose deal is concluded, or null.
    IntrusivePtr<MarketItem> FindConcluded() const;

    int32_t found { 0 };
    int32_t total { 0 };
    IntrusivePtr<MarketFilter> filter;
    std::vector<IntrusivePtr<MarketItem>> items;
};
