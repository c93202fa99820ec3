/*
 * Wires the program together at start: it registers the message handlers and fills the callbacks
 * through which the client, the battle and the screens reach other parts of the program. The
 * dispatcher gets one table and the battle queue the other, so an id's table decides by which way
 * its handler is called. The small functions before InstallHandlers are targets of those
 * callbacks; they look up screens and managers when called and keep no pointer, so they can be
 * installed before any screen exists.
 */
#include "handlers/InstallHandlers.h"

#include "battle/control/BattleController.h"
#include "battle/view/ChangeStuffScreen.h"
#include "battle/view/GameFinishScreen.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/GameScreen.h"
#include "battle/view/MapView.h"
#include "client/AutorizationClient.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageDispatch.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "client/messages/PlayerEventMessages.h"
#include "gui/ExpirienceGauge.h"
#include "gui/ScreenManager.h"
#include "handlers/AccountMessages.h"
#include "handlers/BattleMessages.h"
#include "handlers/ClanMessages.h"
#include "handlers/LocationMessages.h"
#include "handlers/LoginScreenPrompt.h"
#include "handlers/MarketMessages.h"
#include "handlers/MessagePopup.h"
#include "handlers/PreGameMessages.h"
#include "handlers/SessionMessages.h"
#include "handlers/TournamentMessages.h"
#include "handlers/TradeMessages.h"
#include "model/lobby/PlayerRequest.h"
#include "screens/commerce/ShopScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/lobby/OptionsScreen.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/lobby/common/ShowFloatingText.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/ApproveScreen.h"
#include "screens/team/StuffSlotView.h"
#include "screens/team/UnitInventoryScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"
#include "sound/SoundRepository.h"

#include <array>
#include <memory>

namespace {

// One row of a dispatch table; InstallHandlers registers nothing but these rows, so a new handler
// needs one.
struct HandlerEntry {
    uint16_t id;
    MessageHandler handler;
};

// Every id the server sends, ascending.
constexpr auto kMessageHandlers = std::to_array<HandlerEntry>({
    { 13, HandleEnterGameReply }, { 104, HandleAccountUpdate }, { 105, HandleOwnPlayer },
    { 106, HandleLocationStatus }, { 107, HandlePlayerInfo }, { 108, HandleChargeNotice },
    { 110, HandleUnitData }, { 111, HandleShopAssortment }, { 112, HandleOpenShop }, { 114, HandlePrizeNotify },
    { 115, HandleGiveMoneyUrl }, { 117, HandleClanData },
    { 119, HandleClanTagBlock }, { 120, HandleClanBattleTagBlock }, { 121, HandleClanDiplomacy },
    { 122, HandleClanTop }, { 123, HandleClanInfo }, { 124, HandlePlayerTop },
    { 125, HandleShopBonuses }, { 126, HandleMarketPage }, { 127, HandleMarketInfo },
    { 128, HandleOpenMarket }, { 129, HandleServerPoll },
    { 201, HandleLocationPlayers }, { 202, HandlePlayerListUpdate }, { 203, HandlePlayerLeft },
    { 204, HandleChatMessage }, { 205, HandleOnlineInfo }, { 207, HandleTournamentInfo },
    { 208, HandleBlockpostInfo }, { 210, HandlePlayerEvent }, { 211, HandlePlayerRequest },
    { 212, HandleStuffUpdate }, { 302, HandleTradeOpen },
    { 303, HandleTradePartnerContainer }, { 307, HandleTradeState }, { 308, HandleTradeCompleted },
    { 309, HandleTradeFailed }, { 310, HandleTradeProposal },
    { 402, HandleGameList }, { 403, HandleGameParams }, { 505, HandleBattleStarted },
});

// The battle queue's table; the ids between have none and are dropped.
constexpr auto kQueuedBattleHandlers = std::to_array<HandlerEntry>({
    { 501, HandlePlayerQuit }, { 502, HandleBattleResult }, { 503, HandlePlayerByte }, { 504, HandlePlayerValue },
    { 506, HandleUnitState }, { 507, HandleUnitEvent }, { 508, HandleDamage }, { 510, HandleShotResult },
    { 511, HandleMapItems }, { 512, HandleNextTurn }, { 513, HandleResetSelection },
    { 517, HandleInventoryUseResult }, { 518, InventoryUpdate }, { 519, HandleWeaponSwitched },
    { 521, HandleViewZone }, { 522, HandleItemConsumed }, { 523, HandleMapMarks }, { 524, HandleTrapPlaced },
    { 525, HandleBattleMessage }, { 526, HandleMarkObject }, { 527, HandleDangerZone },
});

void OpenMainMenu()
{
    ScreenManager::Instance()->Push(MakeCounted<MainMenuScreen>(), 0, true);
}

// Unsaved storage changes go out, the battle popups close, the cart is submitted only without a pause and the perk
// screen closes without its changes.
void EndScreenActivities(int32_t pauseMs)
{
    if (IntrusivePtr<UnitStorageScreen> storage = FindScreen<UnitStorageScreen>(kUnitStorageScreen))
        storage->SaveChanges();
    BattleController::Instance()->ClosePopups();
    // With a pause of 0 the cart goes out; with 3000 the shop is not even looked up and keeps its
    // cart.
    if (pauseMs == 0) {
        if (IntrusivePtr<ShopScreen> shop = FindScreen<ShopScreen>(kShopScreen))
            shop->SubmitCart(false);
    }
    if (IntrusivePtr<UnitPercScreen> perks = FindScreen<UnitPercScreen>(kUnitPercScreen)) {
        // The changes are discarded before the screen goes. The removal stands outside the check,
        // so a perk screen without changes is closed too.
        if (perks->HasUnsavedChanges())
            perks->DiscardChanges();
        ScreenManager::Instance()->Remove(perks);
    }
}

// Does nothing while there is no location screen, so the client may ask for it at any time.
void RefreshRandomBattlePanel()
{
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdateRandomBattlePanel(true);
}

bool IsLocationScreenOpen()
{
    return FindScreen<LocationScreen>(kLocationScreen) != nullptr;
}

void RefreshBlockpostPanel()
{
    if (IntrusivePtr<LocationScreen> location = FindScreen<LocationScreen>(kLocationScreen))
        location->UpdateBlockpostPanel();
}

// Marks only a storage screen that is there now; one opened later does not get the mark from here.
// Unlike EndScreenActivities, this does not save the changes.
void WithholdStorageChanges()
{
    if (IntrusivePtr<UnitStorageScreen> storage = FindScreen<UnitStorageScreen>(kUnitStorageScreen))
        storage->SetBattlePending(true);
}

// Refreshes by selecting the current unit again, so the player stays on the unit being looked at.
void RefreshItemScreen()
{
    if (IntrusivePtr<UnitInventoryScreen> inventory = FindScreen<UnitInventoryScreen>(kUnitInventoryScreen))
        inventory->SelectUnit(inventory->GetUnitIndex());
}

// Each request makes a new screen for the slot; one that is already open is not looked for, unlike
// in RefreshItemScreen.
void OpenUnitInventoryScreen(int32_t slot)
{
    ScreenManager::Instance()->Push(MakeCounted<UnitInventoryScreen>(slot), 0, true);
}

// The tutorial's hint over a map cell: a callout above it that pops in.
IntrusivePtr<SceneNode> MakeCellHintCallout(const std::string& text)
{
    return AmbienceManager::Instance()->CreateHintCallout(text, AmbienceManager::kAbove, 0, true);
}

// Exists is asked before Instance, so that a request for music does not bring the manager into
// being. A path that comes without the manager is dropped and not kept for later.
void PlayMusic(const std::string& path)
{
    // A battle screen left on the stack at exit may go after the music and the sounds.
    if (Singleton<AmbienceManager>::Exists() && !Singleton<SoundRepository>::IsDestroyed())
        AmbienceManager::Instance()->PlayMusic(path);
}

void HideAreaBackdrop()
{
    AmbienceManager::Instance()->ShowAreaBackground(0, -1, false);
}

void ShowResultsBackdrop(int32_t layer, int16_t area)
{
    AmbienceManager::Instance()->ShowAreaBackground(layer, area, false);
}

void PlayFlyUp(const IntrusivePtr<SceneNode>& node)
{
    AmbienceManager::Instance()->PlayFlyUpEffect(node);
}

void InstallSessionHooks(GameClient& client)
{
    client.onMainMenuRequested = OpenMainMenu;
    client.onActivitiesAbortRequested = EndScreenActivities;
    client.onRandomBattlePanelRefreshRequested = RefreshRandomBattlePanel;
    client.isLocationScreenOpen = IsLocationScreenOpen;
    client.onBlockpostPanelRefreshRequested = RefreshBlockpostPanel;
}

}

// Registration has to come before the first message is dispatched. The callbacks are assigned, not
// added, so a later assignment elsewhere replaces the one made here.
void InstallHandlers()
{
    for (const HandlerEntry& entry : kMessageHandlers)
        RegisterMessageHandler(entry.id, entry.handler);
    // 505 is not among these: it arrives before there is a battle whose queue could replay it.
    for (const HandlerEntry& entry : kQueuedBattleHandlers)
        RegisterQueuedBattleHandler(entry.id, entry.handler);
    InstallSessionHooks(*GameClient::Instance());
    // The prompt is handed over with its ownership; nothing here keeps a pointer to it.
    AutorizationClient::Instance()->SetLoginPrompt(std::make_unique<LoginScreenPrompt>());
    // Made now, so that the session and the requests reach the battle from the first message on.
    BattleController::Instance()->onItemScreenRefreshRequested = RefreshItemScreen;
    BattleController::Instance()->onUnitInventoryRequested = OpenUnitInventoryScreen;
    BattleController::Instance()->onStorageChangesWithheld = WithholdStorageChanges;
    MapView::Instance()->onHintCalloutRequested = MakeCellHintCallout;
    // This callback has no shift parameter, so 0 is passed; the one for GameScreen's buttons below
    // takes both side and shift from the caller.
    ChangeStuffScreen::onHintCalloutRequested = [](const std::string& text, int32_t side) {
        return AmbienceManager::Instance()->CreateHintCallout(text, side, 0, true);
    };
    // The switch to the location comes first, so that the notice opens over that screen and not
    // over the one being left.
    BattleController::Instance()->onStartRefused = [](const std::string& text) {
        SwitchToLocationAction().Execute();
        ShowNoticePopup(text, nullptr);
    };
    BattleController::Instance()->onMessagePopupRequested = ShowMessagePopup;
    // The team screens give only the text, so both flags are fixed to false here.
    TeamScreen::onMessagePopupRequested = [](const std::string& text) { ShowMessagePopup(text, false, false); };
    // The queue hands over signed numbers, while the answer is sent with unsigned ones. The casts
    // keep the bits: an id held as -1 goes out as 4294967295.
    PlayerRequestQueue::Instance()->onAnswerSendRequested = [](int32_t requestId, int32_t answer) {
        return SendRequestAnswer(static_cast<uint32_t>(requestId), static_cast<uint32_t>(answer));
    };
    GameClient::Instance()->messages.onApprovalRequested = [] { ApproveScreen::OpenIfPending(); };
    // These callbacks belong to the class, not to an object, so they hold for each screen made
    // later and need no screen now.
    GameScreen::onMusicRequested = PlayMusic;
    GameScreen::onAreaBackdropHideRequested = HideAreaBackdrop;
    GameScreen::onFloatingTextRequested = ShowFloatingText;
    GameScreen::onButtonCalloutRequested = [](const std::string& text, int32_t side, int32_t shift) {
        return AmbienceManager::Instance()->CreateHintCallout(text, side, shift, true);
    };
    GameFinishScreen::onAreaBackdropRequested = ShowResultsBackdrop;
    GameFinishScreen::onFlyUpRequested = PlayFlyUp;
    GameMenuScreen::onOptionsRequested = OpenOptionsScreen;
    // Shares PlayFlyUp with the results screen, so a change to that function shows in both.
    ExpirienceGauge::onFlyUpRequested = PlayFlyUp;
}
