// The shop's goods lists: which goods each page lists, in which order, and what their cells show.

#include "screens/commerce/ShopScreen.h"

#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextRun.h"
#include "gui/WidgetParts.h"
#include "model/lobby/Player.h"
#include "model/lobby/StuffHint.h"
#include "rules/Ability.h"
#include "rules/PrototypeRepository.h"
#include "rules/StuffKinds.h"
#include "rules/UnitFaceRepository.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Indexed by the result of MarkOf. Mark 0 has no badge, marks 2 and 3 share one picture and so do
// 4 and 5; they still differ in the order of the list, which MarkedCells sets.
constexpr std::array<const char*, ShopScreen::kMarkCount> kBadges { nullptr, "/-object/shop-item-warn.xml",
    "/-object/shop-item-hot.xml", "/-object/shop-item-hot.xml", "/-object/shop-item-new.xml",
    "/-object/shop-item-new.xml" };
constexpr const char* kBasket = "/-object/iconbasket.xml";
constexpr const char* kRelatedMark = "/-object/shop-selector.xml";
constexpr const char* kAffordable = "#{!0xFFFFFF00!0xFFFFFF00!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kTooDear = "#{!0xFFFF3333!0xFFFF3333!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kOwnedIcon = "#{btn_ok}";
constexpr const char* kRemoverIcon = "#{btn_swap}";
constexpr const char* kVipPrefix = "#[*0]#{vip128}\n#[*0]";
constexpr const char* kOutOfReachHint = "???";
// Goods in this state are left out of the lists unless the player is a moderator or, for single
// goods, looks and abilities, has them unlocked. HasListableItem applies the same rule when it
// decides which categories show.
constexpr int32_t kRestrictedMark = 1;
constexpr int32_t kPriceFontSlot = 1;
constexpr int32_t kOwnedFontSlot = 0;
constexpr uint32_t kCellTextColor = 0xFFFFFFFF;
constexpr uint32_t kOwnedColor = 0xFFAAAAAA;
constexpr uint32_t kCellShadowColor = 0xFF000000;
constexpr int32_t kCellShadowType = 0;
constexpr uint8_t kIconFlags = Stuff::kIconCount;
constexpr uint8_t kOutOfReachFlags = Stuff::kIconCount | Stuff::kIconGhost;
constexpr float kColorQuadSize = 40.0f;
constexpr float kAbilityShift = -20.0f;
// Cuts a cell's value to the 16-bit goods id that the related marks are worked out from.
constexpr uint32_t kGoodsIdMask = 0xFFFF;

const Vector2 kGoodsPriceCorner(65.0f, 34.0f);
const Vector2 kLookPriceCorner(65.0f, 42.0f);
const Vector2 kColorPriceCorner(65.0f, 39.0f);
const Vector2 kAbilityPriceCorner(65.0f, 40.0f);
const Vector3 kOwnedCountPosition(-60.0f, 19.0f, -1.0f);
const Vector3 kGoodsBasket(-55.0f, -23.0f, -1.0f);
const Vector3 kLookBasket(-55.0f, -28.0f, -1.0f);
const Vector3 kAbilityBasket(-55.0f, -27.0f, -1.0f);
const Vector3 kBasketCount(10.0f, -8.0f, -1.0f);
const Vector3 kRemoverPosition(30.0f, -28.0f, -1.0f);

const GameClient& ListClient()
{
    return *GameClient::Instance();
}

// Gives null when the assortment has not arrived or has no such part, so callers need one check
// for both cases.
IntrusivePtr<ShopPart> AssortmentPart(size_t index)
{
    const IntrusivePtr<ShopAssortment>& assortment = ListClient().shopAssortment;
    return assortment && index < assortment->parts.size() ? assortment->parts[index] : nullptr;
}

// Without the lookup's log line: a goods id the part lacks is no fault of the list.
template<class Entry, class Key>
IntrusivePtr<Entry> FindEntry(const std::vector<IntrusivePtr<Entry>>& list, Key Entry::*field, int64_t key)
{
    // The first match in list order wins. The key comes in as 64 bits, so ids, groups and colours
    // of different widths are compared without being cut.
    auto found = std::ranges::find_if(list, [&](const IntrusivePtr<Entry>& entry) { return (*entry).*field == key; });
    return found != list.end() ? *found : nullptr;
}

IntrusivePtr<SceneNode> TextNode(const IntrusivePtr<Font>& font, const std::string& text, uint32_t color)
{
    auto node = MakeCounted<SceneNode>();
    LayoutTextRun(font, text, node.Get(), color, kCellShadowColor, kCellShadowType, true);
    return node;
}

IntrusivePtr<SceneNode> Spawn(const char* path)
{
    return NodeTemplateCache::Instance()->Spawn(path, 0);
}

// Marks outside the table count as plain goods.
int32_t MarkOf(int32_t state)
{
    return state >= 0 && state < ShopScreen::kMarkCount ? state : 0;
}

bool InSupplyList(const Stuff& weapon, uint16_t supplyId)
{
    const std::vector<int32_t>& supplies = weapon.GetSupplyList();
    return std::ranges::find(supplies, static_cast<int32_t>(supplyId)) != supplies.end();
}

// Gives 0 for a thing that is no upgrade. IsRelated can compare the result directly because
// MakeGoodsRow asks it with a non-zero id.
uint16_t UpgradeTarget(const Stuff& upgrade)
{
    const auto* proto = dynamic_cast<const StuffUpgradeProto*>(upgrade.GetPrototype().Get());
    return proto ? proto->forprotoid : 0;
}

int32_t ProtoKindOf(const Stuff& item)
{
    return item.GetPrototype() ? item.GetPrototype()->GetKind() : -1;
}

// Supplies of a weapon, the weapon of supplies, an upgrade of a weapon or the weapon of an upgrade.
bool IsRelated(const Stuff& item, uint16_t relatedId)
{
    // A throwaway item, built just to reach the prototype behind the bare id.
    auto related = MakeCounted<Stuff>();
    if (related->SetPrototype(relatedId) == 0 && !related->GetPrototype())
        return false;
    const int32_t kind = ProtoKindOf(item);
    const int32_t relatedKind = ProtoKindOf(*related);
    // The supply list belongs to the weapon, so the two tests below ask whichever side is the
    // weapon: the listed item here, the selected one in the next test.
    if (kind == StuffProto::kKindWeapon && relatedKind == StuffProto::kKindSupply && InSupplyList(item, relatedId))
        return true;
    if (kind == StuffProto::kKindSupply && relatedKind == StuffProto::kKindWeapon && InSupplyList(*related, item.protoId))
        return true;
    if (kind == StuffProto::kKindUpgrade && UpgradeTarget(item) == relatedId)
        return true;
    return relatedKind == StuffProto::kKindUpgrade && UpgradeTarget(*related) == item.protoId;
}

}

void ShopScreen::ResetFonts()
{
    LanguageResources* language = LanguageResources::Instance();
    m_priceFont = language->GetFont(kPriceFontSlot);
    m_ownedFont = language->GetFont(kOwnedFontSlot);
}

// The pointer leads into the screen's own table and follows m_selectedUnit, which SelectUnit keeps
// within the units. Code that needs the values later has to copy them, as MakeGoodsRow does.
const StatBonus* ShopScreen::SelectedBonus() const
{
    return &m_unitBonuses[static_cast<size_t>(m_selectedUnit)];
}

// Compares the money with the price on top of what the cart already costs. With 100 coins and 80
// in the cart, a price of 20 is still affordable and 21 is too dear. It reads m_cartTotal, so
// UpdateSelection must have run since the cart last changed.
std::string ShopScreen::PricePrefix(int32_t price) const
{
    const Player* player = ListClient().ownPlayer.Get();
    const int64_t coins = player ? player->GetCoins(kAllCoins) : 0;
    return static_cast<int64_t>(price) + m_cartTotal > coins ? kTooDear : kAffordable;
}

std::string ShopScreen::PriceText(int32_t price) const
{
    return PricePrefix(price) + std::to_string(price) + kCoinIcon;
}

// Looks goods up through a map from id to entry, so a long page does not search the part's list
// again for each row.
IntrusivePtr<ShopItem> ShopScreen::FindGoods(uint16_t id)
{
    IntrusivePtr<ShopPart> part = AssortmentPart(ShopAssortment::kStuffPart);
    if (!part)
        return nullptr;
    // The map is rebuilt when the part is another object or its number of entries has changed;
    // otherwise the earlier one is used again.
    if (part.Get() != m_indexedPart || part->items.size() != m_indexedCount) {
        m_goodsIndex.clear();
        // The first entry of an id counts, as in the part's own lookup.
        for (const IntrusivePtr<ShopItem>& item : part->items)
            m_goodsIndex.emplace(item->id, item);
        m_indexedPart = part.Get();
        m_indexedCount = part->items.size();
    }
    auto found = m_goodsIndex.find(id);
    return found != m_goodsIndex.end() ? found->second : nullptr;
}

// Aligns the text by its right and bottom edges, so longer prices grow to the left and stay inside
// the cell.
void ShopScreen::AddPriceText(SceneNode& cell, const std::string& text, const Vector2& corner) const
{
    IntrusivePtr<SceneNode> price = TextNode(m_priceFont, text, kCellTextColor);
    price->AlignAt(corner, SceneNode::kAlignRight, SceneNode::kAlignBottom, false);
    cell.Attach(price);
}

void ShopScreen::AddBadge(SceneNode& cell, int32_t mark, bool badged) const
{
    // Callers pass false on the hot page, so its cells carry no badges.
    if (!badged)
        return;
    const char* path = kBadges[static_cast<size_t>(MarkOf(mark))];
    if (!path)
        return;
    if (IntrusivePtr<SceneNode> badge = Spawn(path))
        cell.Attach(badge);
}

void ShopScreen::AddBasket(SceneNode& cell, const Vector3& position, int32_t count) const
{
    IntrusivePtr<SceneNode> basket = Spawn(kBasket);
    // An empty node stands in for a missing template, so that the count below still has something
    // to hang on.
    if (!basket)
        basket = MakeCounted<SceneNode>();
    basket->SetPositionVec(position, false);
    // One piece shows the bare basket; three show the basket with "x3".
    if (count > 1) {
        IntrusivePtr<SceneNode> text = TextNode(m_priceFont, "x" + std::to_string(count), kCellTextColor);
        text->SetPositionVec(kBasketCount, false);
        basket->Attach(text);
    }
    cell.Attach(basket);
}

// Rebuilds the visible grid from the stored page, category and sub-category. When the same list is
// shown again, it keeps the scroll position and the selection; for another list it starts at the
// top with nothing selected.
void ShopScreen::RefreshItemList()
{
    // Has to run first: it works out m_cartTotal, from which the rows below colour their prices.
    // It also reads the selected cell, which Clear is about to remove.
    UpdateSelection();
    // Hides the three frames and lets the end of the method show the one in use, so a page out of
    // range leaves none on screen.
    for (const IntrusivePtr<GUIComponent>& frame : m_frames) {
        if (frame)
            frame->SetVisible(false);
    }
    if (selectedPage < 0 || selectedPage >= kPageCount)
        return;
    const auto page = static_cast<size_t>(selectedPage);
    const int32_t category = selectedCategory[page];
    const bool inTable = category >= 0 && category < kCategoryCount;
    const int32_t sub = inTable ? selectedSubCategory[page][static_cast<size_t>(category)] : 0;
    // The constructor fills the remembered values with -1, so the first list of a page counts as
    // changed. Sub-categories are remembered for each page and category separately.
    const bool changed = category != m_shownCategory[page]
        || (inTable && sub != m_shownSubCategory[page][static_cast<size_t>(category)]);
    m_shownCategory[page] = category;
    if (inTable)
        m_shownSubCategory[page][static_cast<size_t>(category)] = sub;
    m_hotPageShown = selectedPage == kHotPage;

    // On the hot page the category is itself a part number: hot category 1 uses grid 1 and the hot
    // part 1. On the other pages the page number is the part.
    const int32_t kind = m_hotPageShown ? category : selectedPage;
    IntrusivePtr<GUIGrid> grid = GetGrid(kind);
    IntrusivePtr<ShopPart> part = m_hotPageShown ? GetHotPart(category) : AssortmentPart(page);
    if (!grid)
        return;
    // The hot page lists the root of its part directly. Elsewhere the walk goes from the root to
    // the category and then to the sub-category, and stops at the category when that has no
    // sub-category with the stored number.
    IntrusivePtr<ShopGroup> group = part ? part->root : nullptr;
    if (group && !m_hotPageShown && inTable && static_cast<size_t>(category) < group->subgroups.size()) {
        group = group->subgroups[static_cast<size_t>(category)];
        if (group && sub >= 0 && static_cast<size_t>(sub) < group->subgroups.size())
            group = group->subgroups[static_cast<size_t>(sub)];
    }

    int32_t keptIndex = -1;
    uint16_t keptId = 0;
    // Taken before Clear drops the cells. The index restores the selection, while the id tells
    // FillGoodsList which goods to mark as related.
    if (!changed) {
        keptIndex = grid->GetSelected();
        if (IntrusivePtr<GUIGridItem> item = grid->GetItem(keptIndex))
            keptId = static_cast<uint16_t>(static_cast<uint32_t>(item->valueLow) & kGoodsIdMask);
    }
    grid->BeginUpdate();
    // Read while the old cells are still in the grid, to be put back after the refill.
    const int32_t scroll = grid->GetScrollPos();
    grid->Clear();
    // Cells are drawn later and read these fonts from the screen, so they are fetched before new
    // rows go in.
    ResetFonts();
    if (group) {
        if (kind == ShopAssortment::kStuffPart)
            FillGoodsList(*group, keptId);
        else if (kind == ShopAssortment::kFacePart)
            FillLooksList(*group);
        else
            FillAbilitiesList(*group);
    }
    if (changed) {
        grid->SetScrollPos(0);
        grid->Select(-1);
    } else {
        // The selection returns by position, not by id, which fits as the same list has just been
        // filled again.
        grid->SetScrollPos(scroll);
        grid->Select(keptIndex);
    }
    grid->EndUpdate();
    // An empty list leaves its frame hidden.
    if (const IntrusivePtr<GUIComponent>& frame = m_frames[static_cast<size_t>(kind)])
        frame->SetVisible(grid->GetItemCount() > 0);
}

namespace {

// The cells of one list by mark, handed to the grid from mark 5 down to mark 0.
class MarkedCells {
public:
    // Drops null cells, so the fill methods can pass on whatever the row makers return, including
    // rows that are not to be listed.
    void Add(const IntrusivePtr<GUIGridItem>& cell, int32_t mark)
    {
        if (cell)
            m_cells[static_cast<size_t>(MarkOf(mark))].push_back(cell);
    }

    void MoveTo(GUIGrid& grid)
    {
        // Walks the marks backwards and keeps the order within a mark: cells added with marks 0,
        // 4, 0, 2 come out as 4, 2, 0, 0.
        for (auto list = m_cells.rbegin(); list != m_cells.rend(); ++list) {
            for (const IntrusivePtr<GUIGridItem>& cell : *list)
                grid.AddItem(cell);
        }
    }

private:
    std::array<std::vector<IntrusivePtr<GUIGridItem>>, ShopScreen::kMarkCount> m_cells;
};

}

// The row maker returns the mark through its last argument, which decides where the cell goes. A
// relatedId of 0 marks nothing as related.
void ShopScreen::FillGoodsList(const ShopGroup& group, uint16_t relatedId)
{
    MarkedCells cells;
    for (uint16_t id : group.itemIds) {
        int32_t mark = -1;
        IntrusivePtr<GUIGridItem> cell = MakeGoodsRow(id, relatedId, mark);
        cells.Add(cell, mark);
    }
    cells.MoveTo(*m_grids[ShopAssortment::kStuffPart]);
}

// Lists the looks of a group first and then the colours they come in, as separate cells that can
// be bought on their own.
void ShopScreen::FillLooksList(const ShopGroup& group)
{
    UnitFaceRepository* faces = UnitFaceRepository::Instance();
    int32_t slot = -1;
    // The first known element gives the slot for the colour rows, so the group's looks are taken
    // to share one slot. If none is known, the slot stays -1 and the colour rows count nothing as
    // worn or chosen.
    for (uint16_t id : group.itemIds) {
        if (IntrusivePtr<UnitFaceElement> element = faces->FindElement(id)) {
            slot = element->category;
            break;
        }
    }
    MarkedCells cells;
    std::set<uint8_t> colors;
    for (uint16_t id : group.itemIds) {
        int32_t mark = -1;
        IntrusivePtr<GUIGridItem> cell = MakeLookRow(id, mark);
        // Skipping here also keeps the colours of unlisted looks, such as those for the other
        // gender, from being collected. The set gives each colour once, in ascending order.
        if (!cell)
            continue;
        cells.Add(cell, mark);
        faces->ListGroupColors(id, colors);
    }
    for (uint8_t color : colors) {
        int32_t mark = -1;
        IntrusivePtr<GUIGridItem> cell = MakeColorRow(color, slot, mark);
        cells.Add(cell, mark);
    }
    cells.MoveTo(*m_grids[ShopAssortment::kFacePart]);
}

void ShopScreen::FillAbilitiesList(const ShopGroup& group)
{
    MarkedCells cells;
    for (uint16_t id : group.itemIds) {
        int32_t mark = -1;
        IntrusivePtr<GUIGridItem> cell = MakeAbilityRow(id, mark);
        cells.Add(cell, mark);
    }
    cells.MoveTo(*m_grids[ShopAssortment::kAbilityPart]);
}

// Gives null for goods that are not to be listed; otherwise it sets the mark and returns a row
// whose picture and hint are made on demand. What the row shows is fixed here, so a change of cart
// or unit needs a new list.
IntrusivePtr<GUIGridItem> ShopScreen::MakeGoodsRow(uint16_t id, uint16_t relatedId, int32_t& mark)
{
    mark = -1;
    IntrusivePtr<ShopItem> goods = FindGoods(id);
    if (!goods)
        return nullptr;
    if (goods->state == kRestrictedMark && !m_moderator && !IsUnlocked(ShopAssortment::kStuffPart, id))
        return nullptr;
    auto item = MakeCounted<Stuff>();
    item->SetPrototype(id);
    if (!item->GetPrototype())
        return nullptr;
    mark = goods->state;
    const bool outOfReach = !m_moderator && !item->IsUsableAtLevel(static_cast<int16_t>(m_playerLevel + kReachLevels))
        && goods->state == 0;
    // A copy, because the drawing and the hint come later, when another unit may be selected.
    const StatBonus bonus = *SelectedBonus();
    const bool related = relatedId != 0 && relatedId != id && IsRelated(*item, relatedId);
    const int32_t state = goods->state;
    const std::string price = PriceText(goods->GetPrice(priceFactors[ShopAssortment::kStuffPart]));
    const uint16_t owned = GetOwnedCount(id);
    const int32_t inCart = cart ? cart->GetCount(ShopCart::kKindStuff, id, m_selectedUnit) : 0;
    // The value of the cell is the plain goods id, which UpdateButtonStates and ChangeCart read
    // back. The callbacks below hold a bare pointer to the screen, so the row must not be drawn
    // after the screen is gone.
    auto row = MakeCounted<GUIGridItem>(nullptr, outOfReach ? kOutOfReachHint : "", id, 0);
    // Double and right clicks and ChangeCart pass over an inactive cell, though it can still be
    // selected.
    row->active = !outOfReach;
    // The cell is drawn while it shows, and the hint written when it first shows: a long page shows few of its
    // cells.
    row->makeNode = [this, item, bonus, level = m_playerLevel, outOfReach, related, state, price, owned, inCart,
                        badged = !m_hotPageShown] {
        IntrusivePtr<SceneNode> cell = item->CreateIconNode(&bonus, level, outOfReach ? kOutOfReachFlags : kIconFlags);
        if (!cell)
            cell = MakeCounted<SceneNode>();
        if (related) {
            if (IntrusivePtr<SceneNode> selector = Spawn(kRelatedMark))
                cell->Attach(selector);
        }
        // A ghost shows no badge, price or owned count, but it does show its basket when the cart
        // holds some.
        if (!outOfReach) {
            AddBadge(*cell, state, badged);
            AddPriceText(*cell, price, kGoodsPriceCorner);
            if (owned > 0) {
                IntrusivePtr<SceneNode> count = TextNode(m_ownedFont, "(" + std::to_string(owned) + ")", kOwnedColor);
                count->SetPositionVec(kOwnedCountPosition, false);
                cell->Attach(count);
            }
        }
        if (inCart > 0)
            AddBasket(*cell, kGoodsBasket, inCart);
        return cell;
    };
    if (!outOfReach) {
        row->prepare = [item, bonus, level = m_playerLevel](GUIGridItem& shown) {
            shown.caption = BuildStuffHint(item, &bonus, nullptr, level, nullptr, true, false);
        };
    }
    return row;
}

// Lists a look that fits the player's gender. An element with a group is sold as that group, with
// the group's price and mark; one without is sold by its own id.
IntrusivePtr<GUIGridItem> ShopScreen::MakeLookRow(uint16_t id, int32_t& mark)
{
    mark = -1;
    IntrusivePtr<UnitFaceElement> element = UnitFaceRepository::Instance()->FindElement(id);
    if (!element || (element->forgender != UnitFaceElement::kGenderBoth && element->forgender != GetGenderCode()))
        return nullptr;
    IntrusivePtr<ShopPart> part = AssortmentPart(ShopAssortment::kFacePart);
    if (!part)
        return nullptr;
    UnitFaceRepository* faces = UnitFaceRepository::Instance();
    const auto unit = static_cast<size_t>(m_selectedUnit);
    const int32_t slot = element->category;
    // Guards the reads by slot below: a category outside the cart's slots gives 0 for the worn,
    // current and chosen elements.
    const bool slotInTable = slot >= 0 && slot < ShopCart::kSlotCount;
    const IntrusivePtr<Unit>& member = ListClient().units[unit];
    const uint16_t own = member && slotInTable ? member->face.GetElement(slot) : 0;
    const uint16_t current = cart && slotInTable ? cart->current[unit][static_cast<size_t>(slot)] : 0;
    const uint16_t chosen = cart && slotInTable ? cart->chosen[unit][static_cast<size_t>(slot)] : 0;
    // An id of 0 stands for an empty slot and belongs to no group.
    auto inGroup = [faces](uint16_t elementId, int32_t group) {
        IntrusivePtr<UnitFaceElement> found = elementId != 0 ? faces->FindElement(elementId) : nullptr;
        return found && found->group == group;
    };
    const float factor = priceFactors[ShopAssortment::kFacePart];
    int32_t price = 0;
    int32_t days = 0;
    bool inCart = false;
    bool owned = false;
    if (element->group != 0) {
        IntrusivePtr<ShopGroupItem> groupItem = FindEntry(part->groupItems, &ShopGroupItem::group, element->group);
        // A restricted group is listed for moderators alone; unlocks are asked about for single
        // looks in the other branch.
        if (!groupItem || (groupItem->state == kRestrictedMark && !m_moderator))
            return nullptr;
        mark = groupItem->state;
        price = groupItem->GetPrice(factor);
        // The slot may hold another colour of the same group, so the groups are compared instead
        // of the ids. A group the unit already wears does not count as in the cart.
        inCart = inGroup(chosen, element->group) && !inGroup(current, element->group);
        owned = inGroup(own, element->group);
    } else {
        IntrusivePtr<ShopItem> goods = FindEntry(part->items, &ShopItem::id, id);
        if (!goods || (goods->state == kRestrictedMark && !m_moderator && !IsUnlocked(ShopAssortment::kFacePart, id)))
            return nullptr;
        mark = goods->state;
        price = goods->GetPrice(factor);
        days = goods->days;
        inCart = cart && cart->GetCount(ShopCart::kKindFace, id, m_selectedUnit) > 0;
        owned = member && member->face.Contains(id);
    }
    std::string hint = element->BuildHint(days);
    if (element->vip)
        hint = kVipPrefix + hint;
    // Groups and colours are moved above the plain ids, so one number tells the three apart.
    // UpdateButtonStates and ChangeCart undo this, and both test for groups before colours, so the
    // group base has to be the higher one.
    const int32_t value = element->group != 0 ? kGroupIdBase + element->group : id;
    auto row = MakeCounted<GUIGridItem>(nullptr, hint, value, 0);
    // Owned looks show a tick in place of the number, in the colour the price would have had. The
    // mark is copied in, since the argument refers to a local of the caller that is gone when the
    // cell is drawn.
    row->makeNode = [this, element, text = owned ? PricePrefix(price) + kOwnedIcon : PriceText(price), mark, inCart,
                        badged = !m_hotPageShown] {
        IntrusivePtr<SceneNode> cell = element->CreatePreview();
        if (!cell)
            cell = MakeCounted<SceneNode>();
        AddPriceText(*cell, text, kLookPriceCorner);
        AddBadge(*cell, mark, badged);
        if (inCart)
            AddBasket(*cell, kLookBasket, 1);
        if (element->remover) {
            IntrusivePtr<SceneNode> remover = TextNode(m_priceFont, kRemoverIcon, kCellTextColor);
            remover->SetPositionVec(kRemoverPosition, false);
            cell->Attach(remover);
        }
        return cell;
    };
    return row;
}

// Makes the cell of a bare colour, which recolours what the unit has in the given slot. With a
// slot of -1 the three element ids are 0, so the cell shows its price and no basket.
IntrusivePtr<GUIGridItem> ShopScreen::MakeColorRow(uint8_t color, int32_t slot, int32_t& mark)
{
    mark = -1;
    IntrusivePtr<ShopPart> part = AssortmentPart(ShopAssortment::kFacePart);
    IntrusivePtr<ShopColorItem> colorItem = part ? FindEntry(part->colorItems, &ShopColorItem::color, color) : nullptr;
    if (!colorItem)
        return nullptr;
    mark = colorItem->state;
    UnitFaceRepository* faces = UnitFaceRepository::Instance();
    const auto unit = static_cast<size_t>(m_selectedUnit);
    const bool slotInTable = slot >= 0 && slot < ShopCart::kSlotCount;
    const IntrusivePtr<Unit>& member = ListClient().units[unit];
    // Compares by colour across elements, so a worn element of another group counts as well when
    // it has this colour.
    auto hasColor = [faces, color](uint16_t elementId) {
        IntrusivePtr<UnitFaceElement> found = elementId != 0 ? faces->FindElement(elementId) : nullptr;
        return found && found->color == color;
    };
    const uint16_t own = member && slotInTable ? member->face.GetElement(slot) : 0;
    const uint16_t current = cart && slotInTable ? cart->current[unit][static_cast<size_t>(slot)] : 0;
    const uint16_t chosen = cart && slotInTable ? cart->chosen[unit][static_cast<size_t>(slot)] : 0;
    const int32_t price = colorItem->GetPrice(priceFactors[ShopAssortment::kFacePart]);
    const std::string hint = Text("faceelement.color") + std::to_string(color);
    auto row = MakeCounted<GUIGridItem>(nullptr, hint, kColorIdBase + color, 0);
    // Worn and chosen are worked out while the row is made, not when it is drawn, so the cell
    // agrees with the cart the list was built for.
    row->makeNode = [this, argb = colorItem->argb,
                        text = hasColor(own) ? PricePrefix(price) + kOwnedIcon : PriceText(price), mark,
                        inCart = hasColor(chosen) && !hasColor(current), badged = !m_hotPageShown] {
        IntrusivePtr<SceneNode> cell = MakeColorQuad(kColorQuadSize, kColorQuadSize, argb, false);
        AddPriceText(*cell, text, kColorPriceCorner);
        AddBadge(*cell, mark, badged);
        if (inCart)
            AddBasket(*cell, kGoodsBasket, 1);
        return cell;
    };
    return row;
}

// Needs both the shop's entry and the ability's prototype; either one missing leaves the ability
// out. No level or clan is checked here, since CheckPurchase does that when the ability is added.
IntrusivePtr<GUIGridItem> ShopScreen::MakeAbilityRow(uint16_t id, int32_t& mark)
{
    mark = -1;
    IntrusivePtr<ShopPart> part = AssortmentPart(ShopAssortment::kAbilityPart);
    IntrusivePtr<ShopItem> goods = part ? FindEntry(part->items, &ShopItem::id, id) : nullptr;
    IntrusivePtr<Ability> ability = PrototypeRepository::Instance()->FindAbility(id);
    if (!goods || !ability)
        return nullptr;
    if (goods->state == kRestrictedMark && !m_moderator && !IsUnlocked(ShopAssortment::kAbilityPart, id))
        return nullptr;
    mark = goods->state;
    const int32_t inCart = cart ? cart->GetCount(ShopCart::kKindAbility, id, m_selectedUnit) : 0;
    auto row = MakeCounted<GUIGridItem>(nullptr, ability->GetTitle(), id, 0);
    row->makeNode = [this, ability, price = PriceText(goods->GetPrice(priceFactors[ShopAssortment::kAbilityPart])),
                        mark, inCart, badged = !m_hotPageShown] {
        auto cell = MakeCounted<SceneNode>();
        // The shift is added to the icon's own position, leaving room for the price at the right.
        // Without an icon the cell still shows its price, badge and basket.
        if (IntrusivePtr<SceneNode> icon = ability->CreateIconNode(false)) {
            const Vector3 at = icon->GetPosition();
            icon->SetPositionVec(Vector3(at.x + kAbilityShift, at.y, at.z), false);
            cell->Attach(icon);
        }
        AddPriceText(*cell, price, kAbilityPriceCorner);
        AddBadge(*cell, mark, badged);
        if (inCart > 0)
            AddBasket(*cell, kAbilityBasket, inCart);
        return cell;
    };
    return row;
}
