/*
 * Builds the pieces that market screens put into grids and panels: icons, hints, price texts, grid
 * cells and popups. Icons and hints both depend on the own player's level, taken from
 * MarketPlayerLevel at the moment of building, so they do not follow a later level change by
 * themselves. MakeMarketCell joins a finished node with the item's hint and id, while
 * ShowMarketPicture swaps the picture inside an existing component.
 */
#include "screens/commerce/MarketCells.h"

#include "client/GameClient.h"
#include "gui/GUIComponent.h"
#include "gui/IconManager.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "model/lobby/Player.h"
#include "model/lobby/StuffHint.h"

#include <vector>

namespace {

constexpr uint8_t kMarketIconFlags = Stuff::kIconCount;
constexpr float kMarkSize = 30.0f;
constexpr uint32_t kMarkColor = 0xFFFFFFFF;
constexpr int32_t kMarkShadowType = -1;
constexpr int32_t kMarketTextFont = 1;
constexpr int32_t kMarketTextShadowType = 0;
constexpr uint32_t kMarketTextShadowColor = 0xFF000000;
constexpr float kPictureZ = -1.0f;
constexpr const char* kLargeRight = "#[@1]#[*2]";
// The leading line break puts the price below the bid.
constexpr const char* kSmallRight = "\n#[@0]#[*2]";

}

int32_t MarketPlayerLevel()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    return player ? player->level : 0;
}

IntrusivePtr<SceneNode> MakeMarketItemIcon(const IntrusivePtr<Stuff>& item)
{
    return item ? item->CreateIconNode(nullptr, MarketPlayerLevel(), kMarketIconFlags) : nullptr;
}

std::string MarketItemHint(const IntrusivePtr<Stuff>& item)
{
    return item ? BuildStuffHint(item, nullptr, nullptr, MarketPlayerLevel(), nullptr, true, false) : std::string();
}

IntrusivePtr<SceneNode> MakeMarketMark(const std::string& name, const Vector3& at)
{
    IntrusivePtr<SceneNode> mark
        = IconManager::Instance()->CreateIconNode(name, kMarkColor, kMarkSize, kMarkShadowType, 0, true);
    if (mark)
        mark->SetPosition(at.x, at.y, at.z);
    return mark;
}

IntrusivePtr<SceneNode> MakeMarketText(const std::string& text, uint32_t color)
{
    auto node = MakeCounted<SceneNode>();
    BuildTextBlock(text, node, kMarketTextFont, color, kMarketTextShadowType, kMarketTextShadowColor);
    return node;
}

std::string BidOverPriceText(int32_t bid, int32_t price, const char* priceColor)
{
    // A bid of 500 over a price of 200 puts "500#{ec}" on the first line and "200#{ec}" on the
    // second, after the colour code.
    return kLargeRight + std::to_string(bid) + kMarketMoney + kSmallRight + priceColor + std::to_string(price)
        + kMarketMoney;
}

IntrusivePtr<GUIGridItem> MakeMarketCell(const IntrusivePtr<SceneNode>& node, const IntrusivePtr<Stuff>& item)
{
    const int64_t id = item ? item->id : 0;
    // The 64-bit id is split into a low and a high half: 4294967298 gives 2 and 1. A cell without
    // an item carries 0 in both.
    return MakeCounted<GUIGridItem>(node, MarketItemHint(item), static_cast<int32_t>(static_cast<uint32_t>(id)),
        static_cast<int32_t>(static_cast<uint64_t>(id) >> 32));
}

void ShowMarketPicture(GUIComponent& holder, const IntrusivePtr<SceneNode>& picture, int32_t layer)
{
    const IntrusivePtr<SceneNode>& node = holder.GetNode();
    if (!node)
        return;
    // The children are copied first, because detaching nodes while walking the live list would
    // change it under the loop.
    const std::vector<IntrusivePtr<HierarchyNode>> shown
        = node->GetChildren() ? node->GetChildren()->Nodes() : std::vector<IntrusivePtr<HierarchyNode>>();
    for (const IntrusivePtr<HierarchyNode>& old : shown) {
        if (old != holder.GetCaptionNode())
            node->Detach(old, true);
    }
    // A null picture just clears the holder.
    if (!picture)
        return;
    picture->SetPosition(0, 0, kPictureZ);
    picture->SetLayer(layer, true);
    node->Attach(picture);
}

void PushMarketPopup(int32_t kind, const std::string& text, int64_t userValue, GUIScreen::ClosedHandler onYes)
{
    auto popup = MakeCounted<PopupScreen>(kind, "");
    popup->SetMessageText(text, 0, 0);
    popup->userValue = userValue;
    // Without a callback the popup's own yes handling is left alone. Value and callback are both
    // set before the popup is pushed.
    if (onYes)
        popup->SetYesCallback(std::move(onYes));
    ScreenManager::Instance()->Push(popup, 0, true);
}
