#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "media/SceneNode.h"
#include "rules/Stuff.h"

#include <array>
#include <cstdint>
#include <string>

// What the market's grids and panels draw of a lot: the item's picture and hint, price texts and marks.

inline constexpr const char* kMarketMoney = "#{ec}";
inline constexpr const char* kMarketAuctionMark = "auction";
// The start price below a bid in the lists.
inline constexpr const char* kMarketListGrey = "#{!0xFF888888}";
// The captions of an option's check box, off and on.
inline constexpr std::array<const char*, 2> kMarketOptionBoxes = { "#{checkbox}", "#{checkbox}#{<-32}#{btn_ok}" };

// The own player's level, 0 before the player record.
int32_t MarketPlayerLevel();
// The item's icon for the player's level, with its count; null without an item.
IntrusivePtr<SceneNode> MakeMarketItemIcon(const IntrusivePtr<Stuff>& item);
// The item's hint for the player's level; empty without an item.
std::string MarketItemHint(const IntrusivePtr<Stuff>& item);
// A mark icon 30 high at the point; null for an unknown icon.
IntrusivePtr<SceneNode> MakeMarketMark(const std::string& name, const Vector3& at);
// A text laid out in the market's price font with a dark shadow.
IntrusivePtr<SceneNode> MakeMarketText(const std::string& text, uint32_t color);
// The bid large, the start price below it in the grey given as a colour code.
std::string BidOverPriceText(int32_t bid, int32_t price, const char* priceColor);
// A grid cell of the item: the node, the item's hint and the item id as its user data.
IntrusivePtr<GUIGridItem> MakeMarketCell(const IntrusivePtr<SceneNode>& node, const IntrusivePtr<Stuff>& item);
// The holder's pictures replaced by the one given, in front of its background on the layer; its caption stays.
void ShowMarketPicture(GUIComponent& holder, const IntrusivePtr<SceneNode>& picture, int32_t layer);
// A popup of the kind on top with the text; the opener's value and yes-callback go with it.
void PushMarketPopup(
    int32_t kind, const std::string& text, int64_t userValue = 0, GUIScreen::ClosedHandler onYes = nullptr);
