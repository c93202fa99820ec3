// The unit storage's item moves: picking up and putting down by drag or by two clicks, the quick moves of the right
// button, the slot marks of the held item and giving it to another unit.
#include "screens/team/UnitStorageScreen.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenCallbacks.h"
#include "rules/StuffProto.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

using namespace TeamScreen;

namespace {

bool MoveBattleRuns()
{
    // The singleton is tested first, so Instance() is not called once the controller has been
    // destroyed.
    return !Singleton<BattleController>::IsDestroyed() && BattleController::Instance()->IsRunning();
}

bool OnMarket(const IntrusivePtr<Stuff>& item)
{
    return item && GameClient::Instance()->IsOnMarket(item->id);
}

int32_t TargetTag(const IntrusivePtr<GUIComponent>& component)
{
    return component ? static_cast<int32_t>(component->GetTag()) : UnitStorageScreen::kTagNone;
}

void PlayOn(const IntrusivePtr<GUIComponent>& component, const char* event)
{
    if (component)
        component->PlayEvent(event);
}

// Relies on the tags of the armor and the two weapon slots following one another; the callers
// subtract kTagArmor to get the slot's index.
bool IsEquipmentTag(int32_t tag)
{
    return tag >= UnitStorageScreen::kTagArmor && tag <= UnitStorageScreen::kTagWeapon2;
}

void ResetPress()
{
    UnitStorageScreen::Shared.pressedTag = UnitStorageScreen::kNoPressTag;
    UnitStorageScreen::Shared.pressedCell = UnitStorageScreen::kNoPressCell;
}

}

// Press and release together serve both ways of moving. A press on cell 3 picks the item up; a
// release on cell 3 does nothing, so the item stays in hand for a second click, while a release on
// cell 7 puts it down there as a drag.
void UnitStorageScreen::OnGridPressed(int32_t tag, int32_t cell)
{
    Shared.pressedTag = tag;
    Shared.pressedCell = cell;
    PickOrDrop(tag, cell);
}

void UnitStorageScreen::OnGridReleased(int32_t tag, int32_t cell)
{
    if (tag != Shared.pressedTag || cell != Shared.pressedCell)
        PickOrDrop(tag, cell);
    ResetPress();
}

void UnitStorageScreen::OnGridRightClick(int32_t tag, int32_t cell)
{
    QuickMove(tag, cell);
    // Forgets the pressed place, so a later release is not matched with a press from before the
    // quick move.
    ResetPress();
}

void UnitStorageScreen::OnSlotPressed(const IntrusivePtr<GUIComponent>& slot)
{
    const int32_t tag = TargetTag(slot);
    Shared.pressedTag = tag;
    // A slot has a single place, so its cell is always 0 and only the tag tells slots apart.
    Shared.pressedCell = 0;
    PickOrDrop(tag, 0);
}

void UnitStorageScreen::OnSlotReleased(const IntrusivePtr<GUIComponent>& slot)
{
    const int32_t tag = TargetTag(slot);
    if (tag != Shared.pressedTag || Shared.pressedCell != 0)
        PickOrDrop(tag, 0);
    ResetPress();
}

void UnitStorageScreen::OnSlotRightClick(const IntrusivePtr<GUIComponent>& slot)
{
    QuickMove(TargetTag(slot), 0);
    ResetPress();
}

IntrusivePtr<Stuff> UnitStorageScreen::GridItemAt(int32_t tag, int32_t cell) const
{
    const IntrusivePtr<GUIGrid>& grid = GetGrid(tag);
    const IntrusivePtr<GameContainer>& container = ContainerOf(tag);
    IntrusivePtr<GUIGridItem> cellItem = grid ? grid->GetItem(cell) : nullptr;
    // The cell's value is the item's id, not a position. The grid leaves out the held item and
    // filtered items, so its cells can differ from container positions: if the filter passes only
    // positions 2 and 5, the second cell stands for position 5.
    return cellItem && container ? container->FindById(cellItem->GetValue()) : nullptr;
}

// One entry for clicks and drags: an empty hand picks up, a full one puts down. Tags outside the
// range from the inventory to the art slot, such as that of a missing component, are ignored.
void UnitStorageScreen::PickOrDrop(int32_t tag, int32_t cell)
{
    if (tag < kTagInventory || tag > kTagArt)
        return;
    if (!m_heldItem) {
        PickUp(tag, cell);
        return;
    }
    // The held item left its container under the hand (a command or a server update): it is let go, never put
    // down a second time.
    if (!ContainerOf(m_heldSourceTag) || !ContainerOf(m_heldSourceTag)->Contains(m_heldItem)) {
        LogLine(LogLevelWarning) << "UnitStorageScreen: the held item is no longer where it was taken from";
        SetHeldItem(nullptr);
        Refresh();
        return;
    }
    if (tag == kTagArt) {
        // The slot only names the item; it goes back where it came from.
        if (CanUseArtSlot(m_heldItem)) {
            Shared.artItemId = m_heldItem->id;
            ReturnHeldItem();
        }
        return;
    }
    if (IsEquipmentTag(tag))
        PutOnSlot(tag - kTagArmor);
    else
        PutOnGrid(tag, cell);
}

// Takes an item into the hand without removing it from its container; Refresh merely leaves it out
// of the grid. Thus letting go needs no move back, and the put methods do the real transfer.
void UnitStorageScreen::PickUp(int32_t tag, int32_t cell)
{
    IntrusivePtr<Stuff> item;
    int32_t source = tag;
    if (tag == kTagArt) {
        if (Shared.artItemId == 0)
            return;
        // The art slot holds only an id, so the item is looked for in the storage and then in the
        // unit's inventory. The source becomes the container where it was found, since PickOrDrop
        // later checks that the item is still there.
        source = kTagStorage;
        item = m_storage ? m_storage->FindById(Shared.artItemId) : nullptr;
        if (!item) {
            source = kTagInventory;
            item = m_unitContainer ? m_unitContainer->FindById(Shared.artItemId) : nullptr;
        }
        if (!item) {
            // The named item is in neither container, so the slot is cleared instead of picking
            // anything up.
            PlaySound(kPutSound);
            Shared.artItemId = 0;
            Refresh();
            return;
        }
    } else if (IsEquipmentTag(tag)) {
        const int64_t id = m_equipped[static_cast<size_t>(tag - kTagArmor)];
        item = m_unitContainer ? m_unitContainer->FindById(id) : nullptr;
    } else {
        item = GridItemAt(tag, cell);
    }
    if (!item || OnMarket(item))
        return;
    if (IsEquipmentTag(tag)) {
        SetEquipmentSlot(tag - kTagArmor, nullptr);
        // The slot is emptied while the item stays in the inventory. ReturnHeldItem can restore
        // the id because the source tag still names the slot.
        m_equipped[static_cast<size_t>(tag - kTagArmor)] = 0;
        m_changed = true;
    }
    SetHeldItem(item, source, cell);
    Refresh();
}

// Puts the held item on a slot, with one of several outcomes: it goes back, it is offered as an
// upgrade for the worn item, it is refused and stays in hand, or it is equipped and the displaced
// item comes into the hand.
void UnitStorageScreen::PutOnSlot(int32_t slot)
{
    const size_t k = static_cast<size_t>(slot);
    const int32_t tag = slot + kTagArmor;
    // Cleared first, so that InstallHeldUpgrade cannot work with the target of an earlier drop.
    m_swapTarget = nullptr;
    if (tag != m_heldSourceTag && m_equipped[k] != 0 && m_unitContainer)
        m_swapTarget = m_unitContainer->FindById(m_equipped[k]);
    // The item was picked from the inventory grid while it is worn in this very slot, so there is
    // nothing to swap.
    if (m_swapTarget == m_heldItem) {
        ReturnHeldItem();
        return;
    }
    const IntrusivePtr<StuffProto>& proto = m_heldItem->GetPrototype();
    // An upgrade dropped on a worn item is not equipped. Both the held item and m_swapTarget are
    // kept as they are until the question is answered, because InstallHeldUpgrade reads them.
    if (proto && proto->GetKind() == StuffProto::kKindUpgrade && m_swapTarget) {
        if (m_swapTarget->CanInstallUpgrade(m_heldItem))
            AskQuestion(Text(kUpgradeQueryKey), [] { OnUpgradeConfirmed(); });
        else
            ShowMessage(Text(kUpgradeErrorKey));
        return;
    }
    const bool fromStorage = m_heldSourceTag == kTagStorage;
    // Equipping from the storage brings the item into the unit's inventory: it needs room unless it swaps.
    if (fromStorage && !m_swapTarget && !(m_unitContainer && m_unitContainer->HasRoomFor(1)))
        return;
    // The check for the slot lies in here and runs before any container changes, so a refusal
    // leaves the item in hand and everything in place.
    if (!SetEquipmentSlot(slot, m_heldItem))
        return;
    m_equipped[k] = m_heldItem->id;
    // One weapon is never in both weapon slots.
    if (slot != Unit::kSlotArmor && m_equipped[Unit::kSlotFirstWeapon] == m_equipped[Unit::kSlotSecondWeapon]) {
        // Weapon 42, worn in the first slot and picked from the grid, is put on the second: both
        // ids are now 42, so the first slot is cleared.
        const int32_t other = slot == Unit::kSlotFirstWeapon ? Unit::kSlotSecondWeapon : Unit::kSlotFirstWeapon;
        SetEquipmentSlot(other, nullptr);
        m_equipped[static_cast<size_t>(other)] = 0;
    }
    m_changed = true;
    // Own references are taken because the moves below and SetHeldItem change what the members
    // refer to.
    const IntrusivePtr<Stuff> equipped = m_heldItem;
    const IntrusivePtr<Stuff> displaced = m_swapTarget;
    if (fromStorage && m_unitContainer) {
        // Each side gives up its item before it receives the other, so a swap works even when both
        // containers are full.
        m_storage->RemoveItem(equipped);
        if (displaced) {
            m_unitContainer->RemoveItem(displaced);
            m_storage->AddStuff(displaced, m_heldSourceCell);
        }
        m_unitContainer->AddStuff(equipped);
    }
    // The displaced item keeps the source of the one that replaced it. After a swap from the
    // storage it does lie there. After a drag from the first weapon slot to the second,
    // ReturnHeldItem would put it into the first. With nothing displaced, this empties the hand.
    SetHeldItem(displaced, m_heldSourceTag, m_heldSourceCell);
    PlaySound(slot == Unit::kSlotArmor ? kUseArmorSound : kUseWeaponSound);
    Refresh();
}

void UnitStorageScreen::PutOnGrid(int32_t tag, int32_t cell)
{
    // An item taken from an equipment slot still lies in the inventory, so any source but the
    // storage counts as the inventory.
    const int32_t from = m_heldSourceTag == kTagStorage ? kTagStorage : kTagInventory;
    const IntrusivePtr<GameContainer>& source = ContainerOf(from);
    const IntrusivePtr<GameContainer>& target = ContainerOf(tag);
    if (!source || !target)
        return;
    if (from == kTagInventory && tag == kTagInventory) {
        // Within the inventory the item is moved by its id and never leaves the container.
        target->MoveStuff(m_heldItem->id, cell);
    } else if (target->HasRoomFor(1) || from == tag) {
        // Removing first frees a place, which is why a move within a full storage needs no check
        // for room.
        source->RemoveItem(m_heldItem);
        target->AddStuff(m_heldItem, cell);
    } else {
        // A full container of the other side: the held item swaps with the one at that place.
        IntrusivePtr<Stuff> other = target->GetAt(cell);
        // Without an item at that place, or with either one on the market, nothing moves and the
        // held item stays in hand.
        if (!other || OnMarket(other) || OnMarket(m_heldItem))
            return;
        // Both items leave before either is added, since the target is full and the source may be
        // too.
        target->RemoveItem(other);
        source->RemoveItem(m_heldItem);
        target->AddStuff(m_heldItem, cell);
        source->AddStuff(other, m_heldSourceCell);
    }
    // No change is marked here: SetHeldItem already set m_changed when the item was picked up.
    SetHeldItem(nullptr);
    Refresh();
}

// Does in one click what otherwise takes a pick and a drop, and only with an empty hand. Grid
// items go to the other container, a worn item is taken off, and the art slot is cleared.
void UnitStorageScreen::QuickMove(int32_t tag, int32_t cell)
{
    if (m_heldItem)
        return;
    if (tag == kTagInventory || tag == kTagStorage) {
        IntrusivePtr<Stuff> item = GridItemAt(tag, cell);
        if (!item)
            return;
        // On the slot machine page a right click names the item for the art slot instead of moving
        // it.
        if (Shared.page == kPageSlotMachine) {
            if (!CanUseArtSlot(item))
                return;
            Shared.artItemId = item->id;
            PlaySound(kPutSound);
            Refresh();
            return;
        }
        const IntrusivePtr<GameContainer>& other = ContainerOf(tag == kTagStorage ? kTagInventory : kTagStorage);
        if (OnMarket(item) || !other || !other->HasRoomFor(1))
            return;
        ContainerOf(tag)->RemoveItem(item);
        other->AddStuff(item);
    } else if (tag == kTagArt) {
        if (Shared.artItemId == 0)
            return;
        // Only the id is forgotten; the item never left its container.
        Shared.artItemId = 0;
    } else if (IsEquipmentTag(tag)) {
        const size_t k = static_cast<size_t>(tag - kTagArmor);
        if (m_equipped[k] == 0)
            return;
        SetEquipmentSlot(tag - kTagArmor, nullptr);
        m_equipped[k] = 0;
    } else {
        return;
    }
    // The art slot is not part of the outfit that is sent, so clearing it marks no change.
    if (tag != kTagArt)
        m_changed = true;
    PlaySound(kPutSound);
    Refresh();
}

// The single place where the hand changes. It replaces the icon, remembers the source and redraws
// the slot marks; a null item empties the hand. The containers are not touched.
void UnitStorageScreen::SetHeldItem(const IntrusivePtr<Stuff>& item, int32_t sourceTag, int32_t sourceCell)
{
    if (m_heldNode) {
        // The put sound depends on an icon being shown, so emptying a hand without one is silent.
        if (!item)
            PlaySound(kPutSound);
        RemoveSceneNode(m_heldNode);
    }
    m_heldItem = item;
    m_heldSourceTag = item ? sourceTag : kTagNone;
    m_heldSourceCell = item ? sourceCell : -1;
    ResetSlotMarks();
    if (!item)
        return;
    // Set as soon as an item is lifted, before it is known whether it will move; PutOnGrid and the
    // give to another unit build on this.
    m_changed = true;
    const StatBonus* bonus = Shared.page == kPageSlotMachine ? nullptr : &m_unitBonus;
    m_heldNode = MakeHeldIcon(item, bonus, m_playerLevel, GetLayer(), m_cursorX, m_cursorY);
    // MarkSlots reads m_heldSourceTag, so the source has to be stored before this call.
    MarkSlots(item);
    PlaySound(kGetSound);
    // A filter of another kind gives way to the held item's.
    const int32_t kind = GetStorageKind(item);
    // With the filter on armor (2) and a weapon (1) in hand, the storage switches to weapons. Kind
    // 0 shows everything and is left alone.
    if (Shared.kind != 0 && Shared.kind != kind)
        SetStorageKind(kind);
}

void UnitStorageScreen::ResetSlotMarks()
{
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        if (!m_slotFrames[slot] || !m_slotFrames[slot]->IsEnabled())
            continue;
        m_slotFrames[slot]->PlayEvent("onenable");
        PlayOn(m_slotIcons[slot], "create");
    }
    if (m_artFrame && m_artFrame->IsEnabled()) {
        m_artFrame->PlayEvent("onenable");
        PlayOn(m_artIcon, "create");
    }
}

void UnitStorageScreen::MarkSlots(const IntrusivePtr<Stuff>& item)
{
    // Shows for each slot whether the held item would be taken. The upgrade test comes first,
    // because an upgrade may fit the worn item though it cannot be equipped itself.
    const bool fit = item->MeetsRequirements(&m_unitBonus, m_playerLevel, false);
    // A worn item lifts this limit: a swap takes one item out for the one that comes in.
    const bool noRoom = m_heldSourceTag == kTagStorage && !(m_unitContainer && m_unitContainer->HasRoomFor(1));
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        const IntrusivePtr<Stuff> worn = m_unitContainer ? m_unitContainer->FindById(m_equipped[slot]) : nullptr;
        const IntrusivePtr<GUIComponent>& frame = m_slotFrames[slot];
        const IntrusivePtr<GUIComponent>& icon = m_slotIcons[slot];
        if (worn && worn->CanInstallUpgrade(item)) {
            PlayOn(frame, "highlight");
            PlayOn(icon, "highlight");
        } else if (!CanEquipInSlot(item, static_cast<int32_t>(slot)) || !fit) {
            PlayOn(frame, "ondisable");
        } else if (noRoom && !worn) {
            // An empty slot cannot take a storage item into a full inventory.
            PlayOn(frame, "lock");
            // SetEquipmentSlot recognises this event later and then gives the slot its error hint.
            PlayOn(icon, "white");
        } else {
            PlayOn(frame, "highlight");
            PlayOn(icon, "highlight");
        }
    }
    if (CanUseArtSlot(item)) {
        PlayOn(m_artFrame, "highlight");
        PlayOn(m_artIcon, "highlight");
    } else {
        PlayOn(m_artFrame, "ondisable");
    }
}

void UnitStorageScreen::ReturnHeldItem()
{
    if (!m_heldItem)
        return;
    // The item never left its container, so only the id of an equipment slot has to be restored.
    // This must precede SetHeldItem, which clears the item and the source tag.
    if (IsEquipmentTag(m_heldSourceTag))
        m_equipped[static_cast<size_t>(m_heldSourceTag - kTagArmor)] = m_heldItem->id;
    SetHeldItem(nullptr);
    Refresh();
}

void UnitStorageScreen::OnUpgradeConfirmed()
{
    if (IntrusivePtr<UnitStorageScreen> screen = FindScreen<UnitStorageScreen>(kUnitStorageScreen))
        screen->InstallHeldUpgrade();
}

void UnitStorageScreen::InstallHeldUpgrade()
{
    if (!m_heldItem || !m_swapTarget)
        return;
    const IntrusivePtr<GameContainer>& source = ContainerOf(m_heldSourceTag);
    // The question may outlive the pair it was asked for: an upgrade that no longer fits stays held.
    if (!source || !source->Contains(m_heldItem) || !m_unitContainer || !m_unitContainer->Contains(m_swapTarget)
        || !InstallUpgrade(*m_swapTarget, m_heldItem)) {
        LogLine(LogLevelWarning) << "UnitStorageScreen: the upgrade does not fit the item";
        return;
    }
    // The installed upgrade is used up, so it leaves the container it was taken from.
    source->RemoveItem(m_heldItem);
    PlaySound(kUpgradeSound);
    SetHeldItem(nullptr);
    m_changed = true;
    Refresh();
}

void UnitStorageScreen::OnUnitIconMouseIn(const IntrusivePtr<GUIComponent>& icon)
{
    const int32_t unit = TargetTag(icon);
    if (!m_heldItem || unit == m_selectedUnit || unit < 0 || unit >= static_cast<int32_t>(kUnits))
        return;
    ShowGiveCursor(*this, GameClient::Instance()->unitContainers[static_cast<size_t>(unit)]);
}

// Has two uses: with an item in hand, and outside a battle, it gives the item to another unit;
// otherwise it selects that unit.
void UnitStorageScreen::OnUnitIconReleased(const IntrusivePtr<GUIComponent>& icon)
{
    const int32_t unit = TargetTag(icon);
    if (unit < 0 || unit >= static_cast<int32_t>(kUnits))
        return;
    if (!MoveBattleRuns() && m_heldItem && unit != m_selectedUnit) {
        const IntrusivePtr<GameContainer>& target = GameClient::Instance()->unitContainers[static_cast<size_t>(unit)];
        const IntrusivePtr<GameContainer>& source = ContainerOf(m_heldSourceTag);
        // RemoveItem stands last in the condition, so nothing leaves the source unless the target
        // exists, differs from it and has room.
        if (!target || target == source || !target->HasRoomFor(1) || !source || !source->RemoveItem(m_heldItem))
            return;
        target->AddStuff(m_heldItem);
        SetHeldItem(nullptr);
        m_changed = true;
        Refresh();
        SetCursor(kGivenCursor);
        return;
    }
    // The held item is let go where it lies: one taken from a slot stays unequipped.
    SetHeldItem(nullptr);
    // Must come before SelectUnit, which overwrites m_equipped with the next unit's slots. The
    // edits reach the old unit's record but are not sent yet.
    CommitChanges(false);
    SelectUnit(unit);
}
