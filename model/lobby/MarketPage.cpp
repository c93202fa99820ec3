/*
 * Reads a page of market lots with the search it answers, and keeps the list up to date by item
 * id. Lookups walk the list from the front and replacements go to its end, so the order of the
 * lots changes as they are updated.
 */
#include "model/lobby/MarketPage.h"

#include "core/util/file/StreamOperators.h"

#include <algorithm>

bool MarketFilter::Read(BaseFile& stream)
{
    stream >> type >> levelMin >> levelMax >> rankMin >> rankMax >> modification >> password >> page;
    return !stream.HasOverrun();
}

bool MarketPage::Read(BaseFile& stream)
{
    items.clear();
    stream >> total >> found;
    filter = MakeCounted<MarketFilter>();
    if (!filter->Read(stream))
        return false;
    uint16_t count = 0;
    stream >> count;
    // The stream test matters when the count itself could not be read; a lot cut short ends the
    // loop through ReadListed.
    for (uint16_t index = 0; index < count && !stream.HasOverrun(); ++index) {
        auto lot = MakeCounted<MarketItem>();
        if (!lot->ReadListed(stream))
            return false;
        items.push_back(lot);
    }
    return !stream.HasOverrun();
}

IntrusivePtr<MarketItem> MarketPage::FindItem(int64_t itemId) const
{
    auto found = std::ranges::find_if(items, [&](const IntrusivePtr<MarketItem>& lot) {
        return lot->GetItemId() == itemId;
    });
    return found == items.end() ? nullptr : *found;
}

void MarketPage::RemoveItem(int64_t itemId)
{
    if (IntrusivePtr<MarketItem> lot = FindItem(itemId))
        std::erase(items, lot);
}

void MarketPage::PutItem(const IntrusivePtr<MarketItem>& lot, bool append)
{
    if (!lot)
        return;
    // With lots A, B, C, a new lot for B gives A, C, B. An unknown item without append leaves the
    // list alone.
    IntrusivePtr<MarketItem> old = FindItem(lot->GetItemId());
    if (!old && !append)
        return;
    if (old)
        std::erase(items, old);
    items.push_back(lot);
}

IntrusivePtr<MarketItem> MarketPage::FindConcluded() const
{
    // ReadListed does not fill boughtTime, so lots read by Read do not match here; a match needs a
    // lot filled in another way.
    auto found = std::ranges::find_if(items, [](const IntrusivePtr<MarketItem>& lot) { return lot->boughtTime != 0; });
    return found == items.end() ? nullptr : *found;
}
