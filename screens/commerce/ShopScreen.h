#pragma once

#include "gui/Screen.h"
#include "lobby/ShopCart.h"

#include <array>

// The shop.
class ShopScreen : public Screen {
public:
    ShopScreen();

    void ProcessInput() override { }

    // Submits the purchase, with or without the cart; false when nothing was submitted. A sent cart is replaced by
    // an empty one for the same units.
    bool SubmitCart(bool withCart);
    // The discount and referral labels from the shop bonuses.
    void UpdateDiscounts() { ++discountUpdates; }
    // The goods rows of the page shown.
    void RefreshItemList() { ++itemListRefreshes; }

    int32_t discountUpdates { 0 };
    int32_t itemListRefreshes { 0 };
    // What the player means to buy, for the own team's units.
    IntrusivePtr<ShopCart> cart;
    // The stuff, face and ability sections' discount factors; 1 without a discount.
    std::array<float, ShopAssortment::kPartCount> priceFactors { 1.0f, 1.0f, 1.0f };
};

// Opens the shop.
void SwitchToShopScreen();
