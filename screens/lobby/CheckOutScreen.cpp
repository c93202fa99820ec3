/*
 * Shows the open shop's cart as a list of rows and lets the player buy it or take entries out. The
 * constructor takes over the shop's cart and price factors, wires the buttons, builds the grid and
 * ends in Refresh. Each Refresh runs in a fixed order: total and labels, then m_rows, then the
 * dressed units, then the grid cells made from both. Grid item i stands for m_rows[i], and
 * removing relies on that match. Without an open shop there is no cart, and Refresh returns at
 * once.
 */
#include "screens/lobby/CheckOutScreen.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/LanguageResources.h"
#include "gui/TextRun.h"
#include "model/lobby/Player.h"
#include "model/lobby/StuffHint.h"
#include "rules/Ability.h"
#include "rules/PrototypeRepository.h"
#include "rules/UnitFaceRepository.h"
#include "screens/RechargePage.h"
#include "screens/commerce/ShopScreen.h"

#include <algorithm>

namespace {

constexpr int32_t kColumns = 1;
constexpr float kGridDepth = -50.0f;
constexpr int32_t kSmallFont = 0;
constexpr int32_t kLargeFont = 1;
constexpr uint32_t kPriceColor = 0xFFFFFF00;
constexpr uint32_t kCountColor = 0xFF22FF22;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kShadowColor = 0xFF000000;
constexpr int32_t kShadowType = 0;
// The palette that keeps the price's digits yellow.
constexpr const char* kPriceTag = "#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kCoinIcon = "#{ec}";
constexpr int32_t kAllCoins = 0;
// Each offset counts from the node it is attached to: picture, count and price from the cell, the
// detail from the price, the arrow and the unit's look from the face preview, the name from the
// look.
const Vector3 kPicturePosition(-80.0f, 0.0f, 0.0f);
const Vector3 kCountPosition(-30.0f, -2.0f, -1.0f);
const Vector3 kDetailPosition(0.0f, -17.0f, -1.0f);
const Vector2 kPriceLeftCentre(80.0f, 0.0f);
const Vector3 kArrowPosition(50.0f, 0.0f, 0.0f);
constexpr float kArrowWidth = 64.0f;
constexpr float kArrowHeight = 32.0f;
constexpr float kArrowTextureY = 97.0f;
constexpr float kArrowScale = 0.5f;
const Vector3 kUnitLookPosition(100.0f, 35.0f, 0.0f);
const Vector2 kUnitNameBottom(0.0f, -66.0f);
// Over the look's layers.
constexpr float kUnitNameDepth = -1.0f;

// Null while there is no own player, so callers check it. The pointer is borrowed and used only
// within the calling function.
const Player* OwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

int32_t OwnLevel()
{
    const Player* player = OwnPlayer();
    return player ? player->level : 1;
}

// The last argument true lets the text's tags work, which the price palette and the coin icon
// need. Unit names are laid out separately with false.
IntrusivePtr<SceneNode> TextNode(const std::string& text, const IntrusivePtr<Font>& font, uint32_t color)
{
    auto node = MakeCounted<SceneNode>();
    LayoutTextRun(font, text, node.Get(), color, kShadowColor, kShadowType, true);
    return node;
}

// Cuts a 64 by 32 piece at x 0, y 97 out of the texture and draws it at half size, 32 by 16.
IntrusivePtr<SceneNode> ArrowNode()
{
    auto arrow = MakeCounted<SceneNode>();
    arrow->SetTextureFile(CheckOutScreen::kArrowTexture);
    // This is a local copy, so the changes count only once SetGeometry hands it back.
    SpriteGeometry geometry = arrow->GetGeometry();
    geometry.Init(kArrowWidth, kArrowHeight, kArrowWidth, kArrowHeight);
    geometry.textureX = 0;
    geometry.textureY = kArrowTextureY;
    arrow->SetGeometry(geometry);
    arrow->SetUniformScale(kArrowScale);
    arrow->SetPositionVec(kArrowPosition, false);
    return arrow;
}

// The section's goods of the id; null when the assortment lacks it.
IntrusivePtr<ShopItem> FindGoods(int32_t kind, uint16_t id)
{
    // The cart's kind number serves directly as the assortment's section index, and in BuildRows
    // also as the index into m_priceFactors.
    const IntrusivePtr<ShopAssortment>& assortment = GameClient::Instance()->shopAssortment;
    return assortment ? assortment->FindItem(static_cast<size_t>(kind), id) : nullptr;
}

}

CheckOutScreen::CheckOutScreen()
{
    name = ScreenNames[kCheckOutScreen];
    // A failed load leaves cart, grid and buttons null, which the other methods check for.
    if (!Load(kLayoutPath))
        return;
    // The cart is shared with the shop, so removals here change the shop's cart too. The factors
    // are copied and stay as they were at opening; without a shop they remain 1.0.
    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen)) {
        m_cart = shop->cart;
        std::copy(shop->priceFactors.begin(), shop->priceFactors.end(), m_priceFactors.begin());
    }
    m_buyButton = GetComponent("buybutton");
    m_removeButton = GetComponent("removebutton");
    SetHandler("buybutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnBuyClicked(); });
    SetHandler(
        "removebutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnRemoveClicked(); });
    SetHandler("rechargebutton", GUIComponent::kClick, OpenRechargePage);
    SetHandler("freecashbutton", GUIComponent::kClick, OpenFreeCashPage);
    SetHandler(
        "closebutton", GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnCloseClicked(); });
    if (IntrusivePtr<GUIComponent> frame = GetComponent("frame")) {
        m_grid = MakeCounted<GUIGrid>(*frame, kColumns, kGridRows, kCellWidth, kCellHeight);
        if (IntrusivePtr<GUIComponent> root = m_grid->GetRoot())
            root->SetPosition(0, 0, kGridDepth);
        m_grid->SetSelectable(true);
        // A click can change the selection, which decides whether the remove button is enabled.
        m_grid->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIGrid>&, int32_t) { UpdateMoneyLabels(); });
    }
    // Comes last because it needs the cart, the factors and the grid set above.
    Refresh();
}

CheckOutScreen::~CheckOutScreen() = default;

// Reads m_total as the last Refresh left it, so a change to the cart needs a Refresh rather than
// this call alone.
void CheckOutScreen::UpdateMoneyLabels()
{
    const Player* player = OwnPlayer();
    const int64_t coins = player ? player->GetCoins(kAllCoins) : 0;
    if (IntrusivePtr<GUIComponent> cash = GetComponent("cashvalue"))
        cash->SetCaption(std::to_string(coins) + kCoinIcon);
    if (IntrusivePtr<GUIComponent> cost = GetComponent("costvalue"))
        cost->SetCaption(std::to_string(m_total) + kCoinIcon);
    int64_t pieces = 0;
    if (m_cart) {
        pieces = m_cart->GetCount(ShopCart::kKindAbility, 0, 0);
        // Faces are kept per team unit, so their counts are added up over all units; the other two
        // kinds are asked for under unit 0 only.
        for (int32_t unit = ShopCart::kUnitCount - 1; unit >= 0; --unit)
            pieces += m_cart->GetCount(ShopCart::kKindFace, 0, unit);
        pieces += m_cart->GetCount(ShopCart::kKindStuff, 0, 0);
    }
    if (m_buyButton)
        m_buyButton->SetEnabled(pieces > 0 && coins >= m_total);
    if (m_removeButton)
        m_removeButton->SetEnabled(m_grid && m_grid->IsValidIndex(m_grid->GetSelected()));
}

void CheckOutScreen::Refresh()
{
    if (!m_cart)
        return;
    // The total must be renewed before UpdateMoneyLabels, which shows it and compares it with the
    // coins.
    m_total = m_cart->GetTotalPrice(
        GameClient::Instance()->shopAssortment, m_priceFactors[0], m_priceFactors[1], m_priceFactors[2]);
    UpdateMoneyLabels();
    // Both are read before the grid is cleared, so that they can be put back after the rows are
    // added.
    const int32_t selected = m_grid ? m_grid->GetSelected() : -1;
    const int32_t scroll = m_grid ? m_grid->GetScrollPos() : 0;
    if (m_grid) {
        m_grid->BeginUpdate();
        m_grid->Clear();
    }
    BuildRows();
    // Has to run before BuildItem, because the pictures of face rows clone the unit nodes made
    // here.
    BuildUnitLooks();
    if (!m_grid)
        return;
    LanguageResources* language = LanguageResources::Instance();
    const IntrusivePtr<Font> small = language->GetFont(kSmallFont);
    const IntrusivePtr<Font> large = language->GetFont(kLargeFont);
    for (const CartRow& row : m_rows)
        m_grid->AddItem(BuildItem(row, small, large));
    // This is -1 for an empty grid, which then selects nothing. With four rows and the fourth
    // removed, selected is 3 and last is 2, so the new last row is selected; after removing the
    // second, index 1 stays and now means the row that moved up.
    const int32_t last = m_grid->GetItemCount() - 1;
    // The grid keeps the scroll within its content at the rebuild.
    m_grid->SetScrollPos(scroll);
    m_grid->Select(std::min(selected, last));
    m_grid->EndUpdate();
}

// Lists stuff first, then faces unit by unit, then abilities. Entries skipped here get no row,
// though the total, which comes from the cart itself, does not depend on the rows.
void CheckOutScreen::BuildRows()
{
    m_rows.clear();
    UnitFaceRepository* faces = UnitFaceRepository::Instance();
    const IntrusivePtr<ShopAssortment>& assortment = GameClient::Instance()->shopAssortment;
    for (int32_t kind : { ShopCart::kKindStuff, ShopCart::kKindFace, ShopCart::kKindAbility }) {
        const int32_t units = kind == ShopCart::kKindFace ? ShopCart::kUnitCount : 1;
        const float factor = m_priceFactors[static_cast<size_t>(kind)];
        for (int32_t unit = 0; unit < units; ++unit) {
            for (const auto& [id, count] : m_cart->GetIds(kind, unit)) {
                CartRow row { kind, static_cast<uint16_t>(unit), id, count, 0, 0 };
                // Goods missing from the assortment do not drop the row: it stays with days 0, and
                // for stuff and abilities with price 0.
                IntrusivePtr<ShopItem> goods = FindGoods(kind, id);
                if (kind == ShopCart::kKindFace) {
                    // A look the repository lacks, like an ability it lacks, has no picture: its row is left out.
                    IntrusivePtr<UnitFaceElement> element = faces->FindElement(id);
                    if (!element)
                        continue;
                    // The price of a face row is the whole change of its slot, and FormatPrice
                    // multiplies by the count, so the count must be 1.
                    row.count = 1;
                    row.days = goods ? goods->days : 0;
                    int32_t changes = 0;
                    // Only the price is used afterwards; the number of changes is not read.
                    m_cart->GetFaceSlotPrice(assortment, factor, unit, element->category, changes, row.price);
                } else {
                    if (kind == ShopCart::kKindAbility && !PrototypeRepository::Instance()->FindAbility(id))
                        continue;
                    row.price = goods ? goods->GetPrice(factor) : 0;
                }
                m_rows.push_back(row);
            }
        }
    }
}

// Builds one picture per team unit wearing the faces in the cart. It runs anew at each Refresh, so
// a removed face also disappears from the unit's look.
void CheckOutScreen::BuildUnitLooks()
{
    const GameClient* client = GameClient::Instance();
    const Player* player = OwnPlayer();
    const bool male = player && (player->flags & Player::kFlagMale) != 0;
    const IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(kSmallFont);
    for (int32_t unit = 0; unit < ShopCart::kUnitCount; ++unit) {
        const auto slot = static_cast<size_t>(unit);
        // Cleared before the check for a unit, so that an empty team slot keeps no look from an
        // earlier run.
        m_unitLooks[slot] = nullptr;
        m_unitNodes[slot] = nullptr;
        const IntrusivePtr<Unit>& member = client->units[slot];
        if (!member)
            continue;
        // Starts with the face the unit has now and lays the cart's elements over it, so the
        // picture shows the unit after the purchase.
        UnitFaceSet faces;
        faces.Assign(member->face);
        for (const auto& [id, count] : m_cart->GetIds(ShopCart::kKindFace, unit))
            faces.SetElement(id, 0);
        auto node = MakeCounted<SceneNode>();
        auto look = MakeCounted<UnitFaceManager>(faces, male);
        look->SetTargetNode(node);
        look->Update(true);
        IntrusivePtr<SceneNode> name = MakeCounted<SceneNode>();
        // The unit's name is the player's own text: drawn as typed.
        LayoutTextRun(font, member->name, name.Get(), kWhite, kShadowColor, kShadowType, false);
        name->AlignAt(kUnitNameBottom, SceneNode::kAlignHorizontalCentre, SceneNode::kAlignBottom, false);
        // AlignAt has settled x and y; they are passed on unchanged and only the depth is
        // replaced.
        name->SetPosition(name->GetPosition().x, name->GetPosition().y, kUnitNameDepth);
        node->Attach(name);
        // The manager is kept beside the node it targets, and both are replaced together.
        m_unitLooks[slot] = look;
        m_unitNodes[slot] = node;
    }
}

// Returns the row's picture and fills the hint. If the ability or face element cannot be found,
// the result is null and the hint stays empty, and BuildItem then makes a cell without a picture.
IntrusivePtr<SceneNode> CheckOutScreen::BuildPicture(const CartRow& row, std::string& hint) const
{
    if (row.kind == ShopCart::kKindStuff) {
        // A temporary item made from the prototype id, needed only for its hint and icon.
        auto item = MakeCounted<Stuff>();
        item->SetPrototype(row.id);
        hint = BuildStuffHint(item, nullptr, nullptr, OwnLevel(), nullptr, true, false);
        return item->CreateIconNode(nullptr, OwnLevel(), 0);
    }
    if (row.kind == ShopCart::kKindAbility) {
        IntrusivePtr<Ability> ability = PrototypeRepository::Instance()->FindAbility(row.id);
        if (!ability)
            return nullptr;
        hint = ability->GetTitle();
        return ability->CreateIconNode(false);
    }
    IntrusivePtr<UnitFaceElement> element = UnitFaceRepository::Instance()->FindElement(row.id);
    if (!element)
        return nullptr;
    hint = element->BuildHint(row.days);
    IntrusivePtr<SceneNode> preview = element->CreatePreview();
    preview->Attach(ArrowNode());
    // The node is null for an empty team slot; the preview then shows the arrow alone.
    if (const IntrusivePtr<SceneNode>& unitNode = m_unitNodes[row.unit]) {
        // Several rows may show the same unit, so each gets its own copy, and the node in
        // m_unitNodes is neither moved nor attached.
        auto look = DynamicPtrCast<SceneNode>(unitNode->CloneTree(true));
        look->SetPositionVec(kUnitLookPosition, false);
        preview->Attach(look);
    }
    return preview;
}

IntrusivePtr<GUIGridItem> CheckOutScreen::BuildItem(
    const CartRow& row, const IntrusivePtr<Font>& small, const IntrusivePtr<Font>& large) const
{
    auto cell = MakeCounted<SceneNode>();
    std::string hint;
    if (IntrusivePtr<SceneNode> picture = BuildPicture(row, hint)) {
        picture->SetPositionVec(kPicturePosition, false);
        cell->Attach(picture);
    }
    IntrusivePtr<SceneNode> price = TextNode(FormatPrice(row), large, kPriceColor);
    // A single piece shows just its price, as count and detail would repeat it. Face rows
    // therefore never show them.
    if (row.count > 1) {
        IntrusivePtr<SceneNode> count = TextNode(FormatCount(row), large, kCountColor);
        count->SetPositionVec(kCountPosition, false);
        cell->Attach(count);
        IntrusivePtr<SceneNode> detail = TextNode(FormatDetail(row), small, kWhite);
        detail->SetPositionVec(kDetailPosition, false);
        // Attached to the price rather than the cell, so the detail moves along when the price is
        // aligned below.
        price->Attach(detail);
    }
    price->AlignAt(kPriceLeftCentre, SceneNode::kAlignLeft, SceneNode::kAlignVerticalCentre, false);
    cell->Attach(price);
    return MakeCounted<GUIGridItem>(cell, hint, 0, 0);
}

std::string CheckOutScreen::FormatPrice(const CartRow& row)
{
    // Widened before multiplying, since the product can exceed 32 bits: 50000 coins times 50000
    // pieces is 2500000000. For a price of 150 and a count of 3 this shows 450, while FormatDetail
    // shows 3 x 150.
    return kPriceTag + std::to_string(static_cast<int64_t>(row.price) * row.count) + kCoinIcon;
}

std::string CheckOutScreen::FormatCount(const CartRow& row)
{
    return "x" + std::to_string(row.count);
}

std::string CheckOutScreen::FormatDetail(const CartRow& row)
{
    return std::to_string(row.count) + " x " + kPriceTag + std::to_string(row.price);
}

// The shop does the buying; if it is no longer open, this only closes the screen.
void CheckOutScreen::OnBuyClicked()
{
    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
        shop->SubmitCart(true);
    Close(nullptr);
}

void CheckOutScreen::OnRemoveClicked()
{
    const int32_t selected = m_grid ? m_grid->GetSelected() : -1;
    // The selection indexes m_rows directly, so a missing selection or an index past the rows ends
    // here.
    if (!m_cart || selected < 0 || selected >= static_cast<int32_t>(m_rows.size()))
        return;
    const CartRow row = m_rows[static_cast<size_t>(selected)];
    m_cart->Remove(row.kind, row.id, row.unit);
    Refresh();
}

void CheckOutScreen::OnCloseClicked()
{
    // The shop's list is refreshed because its cart may have lost entries on this screen.
    if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
        shop->RefreshItemList();
    Close(nullptr);
}
