/*
 * Turns items into what the team screens draw and ask about them. For a cell, MakeStuffIcon gives
 * the node, MarkStuffCellNode may fade it and MakeStuffGridItem wraps it. For an item on the
 * cursor, MakeHeldIcon registers an icon, FollowHeldCursor moves it each frame and RemoveSceneNode
 * takes it away. The functions keep no state of their own: the caller holds the nodes and the
 * HeldCursor passed in.
 */
#include "screens/team/StuffSlotView.h"

#include "battle/view/StuffSlotNode.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "model/lobby/StuffHint.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "rules/Stuff.h"
#include "rules/StuffKinds.h"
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

void MarkStuffCellNode(const IntrusivePtr<SceneNode>& node, const std::string& overlayPath)
{
    if (!node)
        return;
    node->SetColorOnce(TeamScreen::kMarkedColor);
    if (IntrusivePtr<SceneNode> overlay = NodeTemplateCache::Instance()->Spawn(overlayPath, 0))
        node->Attach(overlay);
}

IntrusivePtr<GUIGridItem> MakeStuffGridItem(
    const IntrusivePtr<SceneNode>& icon, const std::string& hint, int64_t itemId)
{
    // The unsigned copy makes the shift fill with zeros. A low half above 0x7FFFFFFF becomes a
    // negative int32_t, so whoever joins the halves again must widen it as unsigned.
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

void ShowRequirementPopup(
    const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t level, const std::string& screenName)
{
    // Without this test the popup would also come up over other screens once the named one has
    // closed.
    if (!ScreenManager::Instance()->FindByName(screenName))
        return;
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    popup->SetMessageText(GetStuffRequirementError(item, bonus, level, nullptr, false), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
}

bool MayEquipInSlot(const IntrusivePtr<Stuff>& item, int32_t slot, const StatBonus* bonus, int32_t level,
    const std::string& screenName)
{
    // A wrong slot is refused silently; only an item that fits the slot but fails its requirements
    // brings up the popup.
    if (!CanEquipInSlot(item, slot))
        return false;
    if (item->MeetsRequirements(bonus, level, false))
        return true;
    ShowRequirementPopup(item, bonus, level, screenName);
    return false;
}

IntrusivePtr<SceneNode> MakeHeldIcon(
    const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t level, int32_t layer, int32_t x, int32_t y)
{
    IntrusivePtr<SceneNode> icon = item ? item->CreateIconNode(bonus, level, 0) : nullptr;
    if (!icon)
        return nullptr;
    icon->SetLayer(layer + 1, true);
    icon->SetPosition(static_cast<float>(x), static_cast<float>(y), 0);
    // The icon hangs under no parent, only in the scene graph, so the caller must take it out with
    // RemoveSceneNode when the hold ends.
    SceneGraph::Instance()->RegisterNode(icon, true, true);
    return icon;
}

void ShowStuffCount(const IntrusivePtr<GUIComponent>& label, int32_t count, int32_t capacity)
{
    if (!label)
        return;
    label->SetCaption(std::to_string(count) + "/" + std::to_string(capacity));
    label->SetCaptionColor(count < capacity ? TeamScreen::kCaptionColor : TeamScreen::kFullCountColor, true);
}

void ShowStuffCount(const IntrusivePtr<GUIComponent>& label, const IntrusivePtr<GameContainer>& container)
{
    // No container shows as 0/0, and since 0 is not below 0 that caption gets the full colour.
    ShowStuffCount(label, container ? container->GetCount() : 0, container ? container->capacity : 0);
}

IntrusivePtr<UnitFaceManager> MakeUnitFace(
    const Unit& unit, bool male, const IntrusivePtr<GameContainer>& container, IntrusivePtr<SceneNode>& node)
{
    // The caller's pointer is simply overwritten: a face node already in it stays under its parent
    // unless RemoveSceneNode took it out before.
    node = MakeCounted<SceneNode>();
    node->SetPosition(0, TeamScreen::kFaceY, TeamScreen::kFaceDepth);
    auto manager = MakeCounted<UnitFaceManager>(unit.face, male);
    manager->SetTargetNode(node);
    manager->SetAppearance(BuildOutfitInfo(unit.equipSlots, container));
    manager->Update(true);
    return manager;
}

void AttachToComponent(const IntrusivePtr<GUIComponent>& component, const IntrusivePtr<SceneNode>& node)
{
    IntrusivePtr<SceneNode> target = component ? component->GetNode() : nullptr;
    if (!node || !target)
        return;
    target->Attach(node);
    // Setting the layer the target already has passes it on to the node just attached.
    target->SetLayer(target->GetLayer(), true);
}

bool InstallUpgrade(Stuff& target, const IntrusivePtr<Stuff>& upgrade)
{
    if (!target.CanInstallUpgrade(upgrade))
        return false;
    // The cast is unchecked and holds only while CanInstallUpgrade accepts nothing but items with
    // a StuffUpgradeProto. The part's type picks the entry, so an earlier part of that type is
    // replaced.
    const auto& part = static_cast<const StuffUpgradeProto&>(*upgrade->GetPrototype());
    target.upgrades[static_cast<size_t>(part.type)] = part.installedprotoid;
    return true;
}

bool FollowHeldCursor(int32_t x, int32_t y, HeldCursor& last, const IntrusivePtr<SceneNode>& heldIcon)
{
    const bool moved = x != last.x || y != last.y;
    last.x = x;
    last.y = y;
    IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    const bool rightDown = mouse && mouse->IsRightDown();
    // True for one frame only: down then up gives true, and the next call sees up and up. A
    // missing mouse counts as up, so losing it while pressed also reports a release.
    const bool released = last.rightDown && !rightDown;
    last.rightDown = rightDown;
    if (moved && heldIcon)
        heldIcon->SetPosition(static_cast<float>(x), static_cast<float>(y), 0);
    return released;
}

void AskQuestion(const std::string& text, const std::function<void()>& yes)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    // The popup keeps its own copy of `yes`, so the caller's function may be gone by then.
    popup->SetYesCallback([yes](GUIScreen&) { yes(); });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void ShowMessage(const std::string& text)
{
    if (TeamScreen::onMessagePopupRequested)
        TeamScreen::onMessagePopupRequested(text);
}

void ShowGiveCursor(GUIScreen& screen, const IntrusivePtr<GameContainer>& target)
{
    if (target && target->HasRoomFor(1)) {
        screen.SetCursor(TeamScreen::kAllowCursor);
        return;
    }
    screen.SetCursor(TeamScreen::kRefuseCursor);
    screen.SetHintText(Text(TeamScreen::kGiveRefusedKey), GUIScreen::DefaultHintValue);
}
