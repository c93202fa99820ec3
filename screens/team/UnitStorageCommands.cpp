// The unit storage's whole-container commands and the sending of the edited outfit.
#include "screens/team/UnitStorageScreen.h"

#include "battle/control/BattleController.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "gui/LanguageResources.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <vector>

namespace {

constexpr const char* kDropAllKey = "Screen.Inventory.DropQueryAll";

// A call without a button acts on the unit's inventory, so each command still gets a tag that
// ContainerOf can resolve.
int32_t ButtonTag(const IntrusivePtr<GUIComponent>& button)
{
    return button ? static_cast<int32_t>(button->GetTag()) : UnitStorageScreen::kTagInventory;
}

bool BattleRuns()
{
    return BattleController::Instance()->IsRunning();
}

}

void UnitStorageScreen::OnSortClick(const IntrusivePtr<GUIComponent>& button)
{
    const IntrusivePtr<GameContainer>& container = ContainerOf(ButtonTag(button));
    // Sorting changes the positions, and the source cell remembered for a held item would no
    // longer be its place, so the hand is emptied first.
    SetHeldItem(nullptr);
    m_changed = true;
    if (container)
        container->Sort();
    Refresh();
}

void UnitStorageScreen::OnPackAmmoClick(const IntrusivePtr<GUIComponent>& button)
{
    const IntrusivePtr<GameContainer>& container = ContainerOf(ButtonTag(button));
    SetHeldItem(nullptr);
    // Packing marks the outfit as changed only when MergeStacks reports true, so a click that
    // merges nothing does not cause a send by itself. Sorting marks it every time.
    if (container && container->MergeStacks(0, nullptr))
        m_changed = true;
    Refresh();
}

void UnitStorageScreen::OnMoveAllClick(const IntrusivePtr<GUIComponent>& button)
{
    MoveAll(ButtonTag(button));
}

// Works in two passes: the items to move are collected first, because removing them during the
// walk would shift the indexes of those still to be read. A held item is not left out; the next
// PickOrDrop finds it gone from its source and lets it go.
void UnitStorageScreen::MoveAll(int32_t tag)
{
    const IntrusivePtr<GameContainer>& source = ContainerOf(tag);
    const IntrusivePtr<GameContainer>& target = ContainerOf(tag == kTagStorage ? kTagInventory : kTagStorage);
    if (!source || !target)
        return;
    const GameClient* client = GameClient::Instance();
    // Items on the market stay where they are, as every other move leaves them.
    std::vector<IntrusivePtr<Stuff>> moving;
    for (int32_t index = 0; index < source->GetCount(); ++index) {
        IntrusivePtr<Stuff> item = source->GetAt(index);
        if (item && !client->IsOnMarket(item->id))
            moving.push_back(item);
    }
    for (const IntrusivePtr<Stuff>& item : moving) {
        // Room is tested again before each item, so a full target ends the move without undoing
        // it. If every item takes one place, 5 items and 3 free places move the first 3 and leave
        // 2.
        if (!target->HasRoomFor(1))
            break;
        m_changed = true;
        target->AddStuff(item);
        source->RemoveItem(item);
    }
    Refresh();
}

void UnitStorageScreen::OnDropButtonReleased()
{
    if (BattleRuns())
        return;
    // With an empty hand the button means the whole inventory, and an empty inventory gives
    // nothing to ask about.
    if (!m_heldItem && (!m_unitContainer || m_unitContainer->GetCount() == 0))
        return;
    if (m_heldItem && GameClient::Instance()->IsOnMarket(m_heldItem->id))
        return;
    // The callback captures nothing: the screen may close while the question is open, so
    // OnDropConfirmed looks it up again.
    AskQuestion(Text(m_heldItem ? TeamScreen::kDropQueryKey : kDropAllKey), [] { OnDropConfirmed(); });
}

void UnitStorageScreen::OnDropConfirmed()
{
    IntrusivePtr<UnitStorageScreen> screen = FindScreen<UnitStorageScreen>(kUnitStorageScreen);
    if (!screen)
        return;
    if (screen->m_heldItem)
        screen->DropHeldItem();
    else
        screen->DropAllInventory();
}

void UnitStorageScreen::DropHeldItem()
{
    if (!m_heldItem)
        return;
    // ContainerOf gives the unit's container for an equipment slot's tag too, so an item taken off
    // a slot is removed from the inventory it still lies in. This must come before SetHeldItem,
    // which clears both the item and its source.
    if (const IntrusivePtr<GameContainer>& container = ContainerOf(m_heldSourceTag))
        container->RemoveItem(m_heldItem);
    SetHeldItem(nullptr);
    PlaySound(TeamScreen::kDropSound);
    m_changed = true;
    Refresh();
}

void UnitStorageScreen::DropAllInventory()
{
    if (m_heldItem || !m_unitContainer || m_unitContainer->GetCount() == 0)
        return;
    // The ids in m_equipped stay as they are here; CommitChanges writes 0 to the record for each
    // slot whose item it no longer finds.
    m_unitContainer->Clear();
    PlaySound(TeamScreen::kDropSound);
    m_changed = true;
    Refresh();
}

// Brings the unit's record in line with the screen and, if asked, sends it. The result is true
// only after a successful send. With send false the record is updated but m_changed stays set, so
// the edits go out with a later call.
bool UnitStorageScreen::CommitChanges(bool send)
{
    if (!m_unitRecord)
        return false;
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        if (m_unitRecord->equipSlots[slot] != m_equipped[slot]) {
            m_unitRecord->equipSlots[slot] = m_equipped[slot];
            m_changed = true;
        }
        const int64_t id = m_unitRecord->equipSlots[slot];
        if (id == 0)
            continue;
        IntrusivePtr<Stuff> item = m_unitContainer ? m_unitContainer->FindById(id) : nullptr;
        // A slot may name an item that has since left the inventory. If slot 1 holds id 500 and
        // that item was moved to the storage, FindById returns null and the record gets 0.
        if (!item || !CanEquipInSlot(item, static_cast<int32_t>(slot))) {
            m_unitRecord->equipSlots[slot] = 0;
            m_changed = true;
        }
    }
    if (!m_changed || !send)
        return false;
    // A send that failed keeps the edits pending for the next one.
    if (!SendUnitStorageChange())
        return false;
    m_changed = false;
    if (IntrusivePtr<LocationScreen> lobby = FindScreen<LocationScreen>(kLocationScreen))
        lobby->UpdatePlayerInfo();
    return true;
}

bool UnitStorageScreen::SaveChanges()
{
    // RefreshGrid takes this position up when it next fills the storage grid.
    if (const IntrusivePtr<GUIGrid>& grid = GetGrid(kTagStorage))
        Shared.storageScroll = grid->GetScrollPos();
    // Puts the id of an item lifted from an equipment slot back into m_equipped. It must run
    // before CommitChanges, or closing with a worn item in hand would send it as taken off.
    ReturnHeldItem();
    SetHeldItem(nullptr);
    if (m_battlePending)
        return false;
    return CommitChanges(true);
}
