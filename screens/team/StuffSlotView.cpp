#include "screens/team/StuffSlotView.h"

#include "battle/view/StuffSlotNode.h"
#include "rules/Stuff.h"
#include "rules/StuffProto.h"

IntrusivePtr<SceneNode> MakeStuffIcon(const IntrusivePtr<Stuff>& item, const IntrusivePtr<GameContainer>& container,
    const StatBonus* bonus, int32_t level, uint8_t flags)
{
    if (!item)
        return nullptr;
    const IntrusivePtr<StuffProto>& proto = item->GetPrototype();
    if (proto && proto->GetKind() == StuffProto::kKindWeapon)
        return CreateStuffSlotNode(item, container, bonus);
    return item->CreateIconNode(bonus, level, flags);
}

IntrusivePtr<GUIGridItem> MakeStuffGridItem(
    const IntrusivePtr<SceneNode>& icon, const std::string& hint, int64_t itemId)
{
    const auto id = static_cast<uint64_t>(itemId);
    return MakeCounted<GUIGridItem>(
        icon, hint, static_cast<int32_t>(id & 0xFFFFFFFFu), static_cast<int32_t>(id >> 32));
}

void RemoveSceneNode(IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    if (HierarchyNode* parent = node->GetParent())
        parent->Detach(node, true);
    KillNode(node);
}
