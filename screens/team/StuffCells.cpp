/*
 * Turns an item into a grid cell: CreateStuffCellNode makes the node, MarkStuffCellNode can fade
 * it, and MakeStuffGridItem wraps it with the item's id, with no state kept between the calls.
 */
#include "screens/team/StuffCells.h"

#include "battle/view/StuffSlotNode.h"
#include "gui/NodeTemplateCache.h"
#include "rules/StuffProto.h"

IntrusivePtr<SceneNode> CreateStuffCellNode(const IntrusivePtr<Stuff>& item,
    const IntrusivePtr<GameContainer>& container, const StatBonus* bonus, int32_t level)
{
    if (!item)
        return nullptr;
    const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
    if (proto && proto->GetKind() == StuffProto::kKindWeapon)
        return CreateStuffSlotNode(item, container, bonus);
    return item->CreateIconNode(bonus, level, stuff_cells::kCellIconFlags);
}

void MarkStuffCellNode(const IntrusivePtr<SceneNode>& node, const std::string& overlayPath)
{
    if (!node)
        return;
    // Fading comes before the overlay is attached, so the recursive colour leaves the overlay
    // alone.
    node->SetColorRecursive(stuff_cells::kMarkedColor, true);
    if (IntrusivePtr<SceneNode> overlay = NodeTemplateCache::Instance()->Spawn(overlayPath, 0))
        node->Attach(overlay);
}

IntrusivePtr<GUIGridItem> MakeStuffGridItem(
    const IntrusivePtr<SceneNode>& node, const std::string& hint, int64_t itemId)
{
    // The cell takes two 32-bit halves, low first: id 0x500000007 is stored as 7 and 5, and a
    // reader must join them in that order.
    const auto id = static_cast<uint64_t>(itemId);
    return MakeCounted<GUIGridItem>(
        node, hint, static_cast<int32_t>(id & 0xFFFFFFFFu), static_cast<int32_t>(id >> 32));
}

void ShowStuffCount(const IntrusivePtr<GUIComponent>& label, int32_t count, int32_t capacity)
{
    if (!label)
        return;
    label->SetCaption(std::to_string(count) + "/" + std::to_string(capacity));
    label->SetCaptionColor(count < capacity ? stuff_cells::kCountColor : stuff_cells::kFullCountColor, true);
}
