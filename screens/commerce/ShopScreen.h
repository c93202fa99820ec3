#pragma once

#include "gui/Screen.h"

// The shop.
class ShopScreen : public Screen {
public:
    ShopScreen();

    void ProcessInput() override { }

    // Submits the purchase, with or without the cart; false when nothing was submitted.
    bool SubmitCart(bool withCart) { return withCart && m_cartSize > 0; }
    // The discount and referral labels from the shop bonuses.
    void UpdateDiscounts() { ++discountUpdates; }

    int32_t discountUpdates { 0 };

private:
    int32_t m_cartSize { 0 };
};

// Opens the shop.
void SwitchToShopScreen();
