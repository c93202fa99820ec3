/*
 * Sorts the lots of a market page for display. SortMarketOffers copies the pointers, so the page
 * keeps its order, and compares through CompareMarketOffers: first the mode's key, then the ids.
 * The key helpers return a sign, so that a tie can be told apart and passed on to the next key.
 */
#include "screens/commerce/MarketOfferOrder.h"

#include <algorithm>

namespace {

// Negative when a comes first, positive when b does, 0 when the keys are equal.
template<class T>
int32_t Before(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int32_t KindOf(const MarketItem& offer)
{
    return offer.stuff && offer.stuff->GetPrototype() ? offer.stuff->GetPrototype()->GetKind() : -1;
}

// Higher kind codes first; weapons among themselves by their type, lower first.
int32_t CompareKinds(const MarketItem& a, const MarketItem& b)
{
    const int32_t kindA = KindOf(a);
    const int32_t kindB = KindOf(b);
    // Swapped arguments reverse the order: kinds 3 and 5 give 1, so b comes first.
    if (kindA != kindB)
        return Before(kindB, kindA);
    if (kindA != StuffProto::kKindWeapon)
        return 0;
    // KindOf gives -1 without stuff, so two weapons both have it.
    return Before(a.stuff->GetWeaponType(), b.stuff->GetWeaponType());
}

int32_t CompareByMode(const MarketItem& a, const MarketItem& b, int32_t mode)
{
    switch (mode) {
    case kMarketOrderNewest:
        return Before(b.placedTime, a.placedTime);
    case kMarketOrderPrice:
        if (a.price != b.price)
            return Before(a.price, b.price);
        return CompareKinds(a, b);
    case kMarketOrderKind:
        return CompareKinds(a, b);
    case kMarketOrderCovered:
        if (a.IsPriceCovered() != b.IsPriceCovered())
            return a.IsPriceCovered() ? -1 : 1;
        // Uncovered running auctions, with bought time 0, end up last.
        return Before(b.boughtTime, a.boughtTime);
    default:
        return 0;
    }
}

uint16_t ProtoIdOf(const MarketItem& offer)
{
    return offer.stuff ? offer.stuff->protoId : 0;
}

}

bool CompareMarketOffers(const MarketItem& a, const MarketItem& b, int32_t mode)
{
    if (const int32_t order = CompareByMode(a, b, mode))
        return order < 0;
    if (ProtoIdOf(a) != ProtoIdOf(b))
        return ProtoIdOf(a) < ProtoIdOf(b);
    return a.GetItemId() < b.GetItemId();
}

std::vector<IntrusivePtr<MarketItem>> SortMarketOffers(const MarketPage* page, int32_t mode)
{
    std::vector<IntrusivePtr<MarketItem>> offers;
    if (!page)
        return offers;
    for (const IntrusivePtr<MarketItem>& offer : page->items) {
        // The comparison dereferences both pointers, so null entries must go.
        if (offer)
            offers.push_back(offer);
    }
    std::stable_sort(offers.begin(), offers.end(),
        [mode](const IntrusivePtr<MarketItem>& a, const IntrusivePtr<MarketItem>& b) {
            return CompareMarketOffers(*a, *b, mode);
        });
    return offers;
}
