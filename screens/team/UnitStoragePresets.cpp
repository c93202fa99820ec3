// The unit storage's outfit preset buttons and the purchase of what a loaded preset lacks.
#include "screens/team/UnitStorageScreen.h"

#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "client/messages/RequestSupport.h"
#include "core/app/Application.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/ShopBonusManager.h"
#include "screens/lobby/common/ShowFloatingText.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <string>

namespace {

constexpr const char* kSlotKey = "Screen.Inventory.memorizer_slot";
constexpr const char* kBuySlotKey = "Screen.Inventory.buyability";
constexpr const char* kSaveQueryKey = "Screen.Inventory.memorizer_popup";
constexpr const char* kLoadResultKey = "Screen.Inventory.memorizer_load";
constexpr const char* kPurchaseKey = "Screen.Shop.purchase";
// Goods of this shop mark are not sold to everyone.
constexpr int32_t kRestrictedMark = 1;
constexpr float kNoDiscount = 1.0f;

int32_t OwnedPresetSlots()
{
    // A missing player or ability list counts as no owned preset slots.
    const Player* player = GameClient::Instance()->ownPlayer.Get();
    return player && player->abilities ? player->abilities->GetValue(UnitStorageScreen::kPresetSlotsAbility) : 0;
}

bool CtrlHeld()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    if (!keyboard)
        return false;
    int modifier = 0;
    keyboard->ScanKeys(modifier);
    return modifier == KEY_LCONTROL || modifier == KEY_RCONTROL;
}

int32_t PresetOf(const IntrusivePtr<GUIComponent>& button)
{
    // Button tags count from 1 and presets from 0, so tag 3 means preset 2. A missing button gives
    // -1.
    return button ? static_cast<int32_t>(button->GetTag()) - 1 : -1;
}

}

void UnitStorageScreen::RefreshPresetButtons()
{
    const int32_t owned = OwnedPresetSlots();
    for (size_t slot = 0; slot < kPresetButtons; ++slot) {
        const IntrusivePtr<GUIComponent>& button = m_presetButtons[slot];
        if (!button)
            continue;
        const auto preset = static_cast<int32_t>(slot);
        // With 2 owned slots, presets 0 and 1 show their stored items and preset 2 onwards the
        // text about buying a slot.
        const std::string items = owned > preset ? UserConfig::Instance()->presets.GetText(m_selectedUnit, preset)
                                                 : Text(kBuySlotKey);
        button->SetHint(Text(kSlotKey) + "\n" + items);
    }
}

void UnitStorageScreen::OnPresetRightClick(const IntrusivePtr<GUIComponent>& button)
{
    // The confirmation callback captures nothing, so the chosen preset waits in the shared state.
    Shared.presetToSave = PresetOf(button);
    AskQuestion(Text(kSaveQueryKey), [] { OnPresetSaveConfirmed(); });
}

void UnitStorageScreen::OnPresetSaveConfirmed()
{
    // The screen may have closed while the question was open; then nothing is stored.
    IntrusivePtr<UnitStorageScreen> screen = FindScreen<UnitStorageScreen>(kUnitStorageScreen);
    if (!screen)
        return;
    // The game client's container is the one the screen edits: moves not yet sent are saved too.
    UserConfig::Instance()->presets.Store(screen->m_selectedUnit, Shared.presetToSave, &screen->m_equipped);
    PlaySound(kPresetDoneSound);
    UserConfig::Instance()->Save();
    screen->RefreshPresetButtons();
}

void UnitStorageScreen::OnPresetClick(const IntrusivePtr<GUIComponent>& button)
{
    // Ctrl with a left click saves, just as a right click does.
    if (CtrlHeld()) {
        OnPresetRightClick(button);
        return;
    }
    LoadPreset(PresetOf(button), button ? button->GetWorldPosition() : Vector3());
}

// Equips the unit from a stored preset, shows the outcome as floating text at the button and
// offers to buy what was lacking. A partial result still counts as a change.
void UnitStorageScreen::LoadPreset(int32_t preset, const Vector3& at)
{
    // The hand is emptied first, so no item is held while the preset moves things under it.
    ReturnHeldItem();
    std::vector<uint16_t> missing;
    const int32_t result = UserConfig::Instance()->presets.Apply(m_selectedUnit, preset, missing);
    const bool moved = result == EquipPresetTable::kApplyComplete || result == EquipPresetTable::kApplyPartial;
    if (moved && m_unitRecord) {
        m_changed = true;
        // Apply leaves its result in the unit's record. Without this copy, CommitChanges would
        // write the slots from before the load back over it.
        m_equipped = m_unitRecord->equipSlots;
        Refresh();
    }
    // The result's number completes the text key: a result of 2 gives a key ending in
    // memorizer_load2.
    ShowFloatingText(at, Text(kLoadResultKey + std::to_string(result)));
    PlaySound(result == EquipPresetTable::kApplyComplete ? kPresetDoneSound : kPresetFailedSound);
    OfferPurchase(missing);
}

// Builds a cart of the missing items and asks only if it is not empty and the player can pay for
// all of it. An absent shop or a full storage ends it without a message.
void UnitStorageScreen::OfferPurchase(const std::vector<uint16_t>& missing)
{
    GameClient* client = GameClient::Instance();
    const IntrusivePtr<ShopAssortment>& assortment = client->shopAssortment;
    if (!assortment || !m_storage)
        return;
    // Free places cap the cart. With a capacity of 100, 98 items stored and 5 missing, at most 2
    // are offered.
    int32_t free = m_storage->capacity - m_storage->GetCount();
    if (free <= 0)
        return;
    std::array<int64_t, ShopCart::kUnitCount> unitIds {};
    // A place without a unit is passed to the cart as id 0.
    for (size_t unit = 0; unit < unitIds.size(); ++unit)
        unitIds[unit] = client->units[unit] ? client->units[unit]->unitId : 0;
    m_cart = MakeCounted<ShopCart>(unitIds[0], unitIds[1], unitIds[2]);
    for (uint16_t id : missing) {
        if (free <= 0)
            break;
        IntrusivePtr<ShopItem> goods = assortment->FindItem(ShopAssortment::kStuffPart, id);
        // Goods that are unknown, restricted or without a positive price are skipped and use up no
        // place.
        if (!goods || goods->state == kRestrictedMark || goods->price <= 0)
            continue;
        // Only goods the cart accepts count against the free places.
        if (m_cart->Add(ShopCart::kKindStuff, id, 0))
            --free;
    }
    IntrusivePtr<ShopBonus> bonus = client->shopBonuses.FindBonus(ShopBonus::kDiscountStuff);
    // Without a discount bonus the factor is 1, which leaves the price as it is.
    const float factor = bonus ? bonus->GetPriceFactor() : kNoDiscount;
    const int64_t total = m_cart->GetTotalPrice(assortment, factor, kNoDiscount, kNoDiscount);
    const Player* player = client->ownPlayer.Get();
    // Both sides in 64 bits: a total past the 32-bit range must not wrap to a price the player can pay.
    if (m_cart->stuff.empty() || !player || total > player->GetCoins(0))
        return;
    const auto entries = static_cast<int32_t>(m_cart->stuff.size());
    AskQuestion(FormatText(Text(kPurchaseKey), { entries, total }), [] { OnPurchaseConfirmed(); });
}

// The cart was filled before the question, so both the screen and its cart are checked again.
void UnitStorageScreen::OnPurchaseConfirmed()
{
    IntrusivePtr<UnitStorageScreen> screen = FindScreen<UnitStorageScreen>(kUnitStorageScreen);
    if (!screen || !screen->m_cart || screen->m_cart->stuff.empty())
        return;
    // The server takes the arrangement first, then adds the bought items to it.
    screen->CommitChanges(true);
    // The cart is sent whatever CommitChanges returned, since false also means that there was
    // nothing to send.
    IntrusivePtr<DataGram> message = NewRequest(kMessageShopCart);
    screen->m_cart->Write(*message->body);
    SendRequest(message);
    // The server's player record (105) that answers the purchase lifts the lock at once.
    ClickBlockedUntil = CoreNow() + kPurchaseClickLockMs;
}
