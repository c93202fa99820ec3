#pragma once

#include "core/object/IntrusivePtr.h"

#include <cstdint>

class GUIComponent;

// The recharge button of the shop, checkout and unit storage screens: the shop's charge page in the browser, or
// the information popup "Screen.Main.ShopLocked" while the shop is locked. x and y are ignored.
void OpenRechargePage(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);

// The free-cash button of the shop and checkout screens: the shop's free-cash page, or the same popup.
void OpenFreeCashPage(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y);
