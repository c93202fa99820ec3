/*
 * Runs one battle at a time on the client: it builds the battle from a stored start message,
 * replays queued battle messages in order of arrival, and resets its state at the end. StartBattle
 * validates the message and then goes through fixed stages, each using what the earlier ones set.
 * QueueDatagram fills a bounded queue, and each Update passes at most one message to its handler
 * before the timed checks run. gameScreen doubles as the sign that a battle is on, since Update
 * does nothing without it. The game clock times the replay, the birds and the unit refresh; the
 * core clock times the locks, the map check and the offer to leave.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/HintScreen.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualPet.h"
#include "battle/view/VisualUnit.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/MessageDispatch.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "core/log/LogTarget.h"
#include "core/util/Random.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/ChannelCode.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/SessionState.h"
#include "model/world/BattleState.h"
#include "model/world/MapRepository.h"
#include "model/world/TeamColorTable.h"
#include "platform/FileOperations.h"
#include "rules/GameRules.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>
#include <vector>

using namespace battle_controller;

namespace {

constexpr int32_t kActivationLockMs = 500;

// Both names are joined to the storage path. OpenBattleLog moves the current file to the old name,
// so only the previous battle's log is kept.
constexpr const char* kBattleLogFileName = "game.txt";
constexpr const char* kOldBattleLogFileName = "game_old.txt";
constexpr const char* kSelectionNode = "/-object/select.xml";
constexpr int32_t kSelectionLayer = 4;
constexpr const char* kBattleStartedSound = "/sound/combatstarted.ogg";
// A participant's state while only watching.
constexpr int32_t kParticipantWatching = 3;
// The owner's flag word: the face option, and pets shown for every participant.
constexpr uint16_t kFaceOptionFlag = 0x8000;
constexpr uint16_t kPetsFlag = 0x80;
constexpr int32_t kPetFaceId = 9000;
// For a spectator this is only the fallback that TeamColorOr gets; the team or player colour comes
// first.
constexpr uint32_t kEnemyShadowColor = 0xFF900000;
// Birds: one for so many cells of the map view, at most kMaxBirds.
constexpr int32_t kCellsPerBird = 300;
// This caps the birds of all kinds together, not those of one kind.
constexpr int32_t kMaxBirds = 6;
constexpr int32_t kActiveFeatureKind = 2;
constexpr int32_t kPassiveFeatureKind = 1;
// The attacked player may be offered to leave only this early in the battle.
constexpr int64_t kLeaveOfferMs = 30000;
// The second attack-ability count holds the player's free leaves.
constexpr size_t kFreeLeaveCharge = 1;
// The offer to leave shows from this long after the battle's start; its countdown runs to kLeaveOfferMs.
constexpr int64_t kLeaveOfferShownMs = 2000;
constexpr const char* kAttackCommand = "/attack ";
// Opens the colour and the bracket; UpdateLeaveOffer appends the seconds and the closing bracket.
constexpr const char* kLeaveCountdownColour = "#{!0xFFFF0000} (";
// Wounded units draw the birds: one call for all of them at most this often, on the game timer.
constexpr int64_t kBirdCallMs = 15000;
// Index into a unit's bonus.stats.
constexpr size_t kMaxHpStat = 2;
// The generated map is checked this long after the start, on the core clock.
constexpr int64_t kMapCheckDelayMs = 5000;
constexpr const char* kMapCheckWarning = "Warning: Map generator CRC error.\nSetting id: ";
// The tutorial's end hint comes this long after its last step.
constexpr int64_t kTutorialEndMs = 2000;
constexpr int64_t kAutoEndCheckMs = 1000;
constexpr int64_t kUnitRefreshMs = 50;
// A walking pose without a new step for longer stands still.
constexpr int64_t kWalkPoseMs = 600;
constexpr int32_t kOwnTurnLockMs = 500;
constexpr const char* kZoneMarginSound = "/sound/leave.ogg";
constexpr const char* kOwnTurnSound = "/sound/startround.ogg";
// The action mode that a turn change keeps.
constexpr int32_t kKeptActionMode = 5;
// With no battle won, a player is new to the game while this counter is below 20 or no battle was lost.
constexpr size_t kNewPlayerCounter = 8;
// Reaching the limit is not enough to stop the objective text: AnnounceTurn also wants at least
// one lost battle.
constexpr int32_t kNewPlayerLimit = 20;

// The scene layers of a battle's visuals, killed at its end.
constexpr int32_t kBattleLayerFirst = 0;
constexpr int32_t kBattleLayerLast = 90;

// Removed by ClosePopups, in this order.
constexpr std::array kBattlePopupScreens = { kPopupScreen, kGameMenuScreen, kChangeStuffScreen, kUnitInventoryScreen,
    kUnitStorageScreen, kUnitPercAddScreen, kCheckOutScreen, kOptionsScreen, kCreditsScreen, kApproveScreen,
    kPlayerInfoScreen, kClanInfoScreen, kAwardArrangeScreen, kHintScreen, kTournamentScreen, kTourTimeScreen,
    kMarketScreen, kMapScreen };

// Without an own player the answer is no, so callers need no null test of their own.
bool HasFreeLeave()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && own->attackCharges[kFreeLeaveCharge] >= 1;
}

// A hint still open at exit goes after the client.
void SendTutorialEnd()
{
    if (!Singleton<GameClient>::IsDestroyed())
        SendBattleAction509();
}

// A message without a body counts as zero bytes, so only the limit on the number of messages
// applies to it.
int32_t BodySize(const DataGram& message)
{
    return message.body ? message.body->GetSize() : 0;
}

// The application's hooks are plain functions.
void AppActivatedHook()
{
    BattleController::Instance()->OnAppActivated();
}

// Begin installs this hook and EndBattle puts the saved one back, so it answers only while a
// battle is on.
bool BattleExitHook()
{
    return BattleController::Instance()->OnExitRequest();
}

void PushNotice(const std::string& key)
{
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$sd", key));
}

} // namespace

// The exit hook and the log are saved here, before any battle replaces them, because EndBattle
// restores exactly these two. SessionState and BattleState receive the addresses of this object's
// members, so the destructor has to withdraw them.
BattleController::BattleController()
    : savedExitHook(Application::Instance()->GetExitHook())
{
    savedLog = GlobalLog::Instance()->GetLog();
    Application::Instance()->SetActivatedHook(&AppActivatedHook);
    BattleSession::Install(this);
    InstallBattleView();
    SessionState::Instance()->AttachGameId(&m_params.header.gameId);
    BattleState::Instance()->Attach({ &ownTeam, &spectator, &soloTeams, &hotItemIds, &turnManager });
}

// The battle ends first, which restores the saved hook and log; then the addresses given out by
// the constructor are withdrawn. The two state singletons may already be destroyed at exit, hence
// the tests.
BattleController::~BattleController()
{
    EndBattle();
    Application::Instance()->SetActivatedHook(nullptr);
    BattleSession::Uninstall(this);
    if (!Singleton<SessionState>::IsDestroyed())
        SessionState::Instance()->AttachGameId(nullptr);
    if (!Singleton<BattleState>::IsDestroyed())
        BattleState::Instance()->Detach();
}

// Clears the window flashing that Begin and AnnounceTurn turn on while the application is
// inactive.
void BattleController::OnAppActivated()
{
    LockActions(kActivationLockMs);
    GameClient::Instance()->SetFlashWindow(false);
}

// While the application is terminating, the battle ends here and the saved hook decides, with true
// when there is none. Otherwise the answer is false, and with a game screen present the quit popup
// asks the player instead.
bool BattleController::OnExitRequest()
{
    if (Application::Instance()->IsTerminating()) {
        EndBattle();
        return !savedExitHook || savedExitHook();
    }
    ClosePopups();
    if (gameScreen)
        GameMenuScreen::ShowQuitPopup(nullptr);
    return false;
}

// Both times are read once at the top, so the core-clock checks after the dispatch still use the
// time from before it. UpdateUnits and CheckAutoEndTurn read the game clock afresh.
void BattleController::Update()
{
    if (!gameScreen)
        return;
    if (script && script->active)
        script->Update();
    const int64_t gameNow = GameNow();
    const int64_t coreNow = CoreNow();
    MapView::Instance()->Update();
    if (birdManager && visibility) {
        AttractBirds(gameNow);
        birdManager->Update();
    }
    if (petManager)
        petManager->Update();
    if (ambientSound)
        ambientSound->Update();
    DispatchNextDatagram();
    // The replayed message may have ended the battle.
    if (!gameScreen)
        return;
    // A path with no steps left is dropped before UpdateUnits, which takes a walker with remaining
    // steps as a unit still on its way.
    if (wayPointWalker && wayPointWalker->way.empty())
        DropPathPreview();
    UpdateUnits();
    CheckAutoEndTurn();
    ShowChatAnnouncement();
    CheckMap(coreNow);
    UpdateLeaveOffer(coreNow);
    CheckTutorialEnd(coreNow);
}

// The caller has to make sure that birdManager and visibility exist. The time of the call is
// stored even if no unit qualifies, so the next attempt still waits the full interval.
void BattleController::AttractBirds(int64_t gameNow)
{
    if (gameNow - m_lastBirdCall <= kBirdCallMs || !unitManager)
        return;
    m_lastBirdCall = gameNow;
    GameUnitManager::UnitList units;
    unitManager->GetTeamUnits(0, units);
    for (const IntrusivePtr<GameUnit>& unit : units) {
        // Integer division: with 75 maximum hit points the half is 37, so a unit with 37 attracts
        // birds and one with 38 does not.
        const int32_t halfHp = static_cast<int32_t>(unit->bonus.stats[kMaxHpStat]) / 2;
        const CellPoint& cell = unit->GetPosition();
        // The bounds test stands before AtPoint so that a cell outside the visibility map is not
        // looked up. Units on cells with visibility 0 are skipped, so birds do not give away a
        // unit the player cannot see.
        if (unit->status.hp > halfHp || !visibility->IsInsidePoint(cell) || visibility->AtPoint(cell) == 0)
            continue;
        Probe("AttractBirds", { cell.x, cell.y });
        birdManager->AttractBirds(cell);
    }
}

// Handles at most one message per call, so several waiting messages are announced over successive
// updates. Empty ones and those of the trade channel are not announced.
void BattleController::ShowChatAnnouncement()
{
    IntrusivePtr<MSGData> message = GameClient::Instance()->messages.Update();
    if (!message || message->text.empty() || ChannelCodeOf(message->channel) == kChannelTrade)
        return;
    // Wrapped by the message itself, so that each row keeps the message's colours; a long word of the server's own
    // line is cut as a player's is, so that no row runs past the announcements' width.
    std::vector<std::string> rows;
    message->Format(rows, GameScreen::kAnnouncementWidth,
        LanguageResources::Instance()->GetFont(GameScreen::kAnnouncementFont), false,
        GameScreen::kAnnouncementWordLimit);
    gameScreen->ShowAnnouncementRows(std::move(rows));
}

void BattleController::CheckMap(int64_t coreNow)
{
    // An expected value of 0 means that there is nothing to compare, either from the start or
    // because the warning was already given.
    if (expectedMapCheck == 0 || coreNow - startAppliedTime <= kMapCheckDelayMs || !visualMap || !visualMap->GetMap())
        return;
    // On a mismatch with another screen on top, expectedMapCheck stays set, so the warning is
    // tried again at each update until the game screen is uppermost.
    if (static_cast<int32_t>(visualMap->GetMap()->checkValue) == expectedMapCheck || !IsTopScreen(kGameScreen))
        return;
    // Cleared before the request goes out, so the warning comes once per battle.
    expectedMapCheck = 0;
    // The seed as the battle log's first line gives it: signed.
    const std::string text = kMapCheckWarning + std::to_string(m_params.settingId) + ", Gen: "
        + std::to_string(static_cast<int32_t>(m_params.seed));
    if (onMessagePopupRequested)
        onMessagePopupRequested(text, true, true);
}

// Runs the offer from 2 to 30 seconds after battleStartTime. That time is dated back by the
// elapsed part of the battle, so a player who joins 10 seconds in has about 20 seconds left to
// decide.
void BattleController::UpdateLeaveOffer(int64_t coreNow)
{
    if (!leaveOfferPending || coreNow < battleStartTime + kLeaveOfferShownMs)
        return;
    const bool freeLeave = HasFreeLeave();
    if (coreNow >= battleStartTime + kLeaveOfferMs) {
        // Closing the popups and clearing the flag end the offer for good. With a free leave,
        // running out of time counts as a yes and the command is sent; without one the player
        // stays.
        ClosePopups();
        leaveOfferPending = false;
        m_leaveOffer = nullptr;
        if (freeLeave)
            SendAttackCommand();
        return;
    }
    const IntrusivePtr<Screen> shown = ScreenManager::Instance()->FindByName(ScreenNames[kPopupScreen]);
    // An offer without its layout is not shown again; the countdown still ends it.
    if (!m_leaveOffer || (m_leaveOffer->IsLoaded() && shown != m_leaveOffer))
        ShowLeaveOffer(freeLeave);
    // Whole seconds, rounded down: 2,500 ms after the start 27,500 ms remain and 27 is shown, and
    // during the last second 0 is shown.
    const int32_t seconds = static_cast<int32_t>((battleStartTime - coreNow + kLeaveOfferMs) / 1000);
    // The captions are rebuilt only when the whole second changes; the -1 set by ShowLeaveOffer
    // never equals a running countdown, so a new popup gets its number at once.
    if (seconds == m_leaveCountdown)
        return;
    m_leaveCountdown = seconds;
    const std::string countdown = kLeaveCountdownColour + std::to_string(seconds) + ")";
    // The countdown stands on the button that matches what happens when time runs out: yes with a
    // free leave, no without one.
    if (freeLeave)
        m_leaveOffer->SetYesCaption(Text("yes") + countdown);
    else
        m_leaveOffer->SetNoCaption(Text("no") + countdown);
}

// Closes the other battle popups first. The popup is stored in m_leaveOffer even if its layout
// failed to load, since UpdateLeaveOffer would otherwise build it and log the warning again at
// every update.
void BattleController::ShowLeaveOffer(bool freeLeave)
{
    ClosePopups();
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text(freeLeave ? "attack.leavepopup1" : "attack.leavepopup2"), 0, 0);
    popup->SetYesCaption(Text("yes"));
    popup->SetNoCaption(Text("no"));
    popup->SetYesCallback([](GUIScreen&) { Instance()->SendAttackCommand(); });
    // Clearing the flag is enough to refuse: UpdateLeaveOffer returns at its first test and
    // neither shows the popup again nor sends the command.
    popup->SetNoCallback([](GUIScreen&) { Instance()->leaveOfferPending = false; });
    m_leaveOffer = popup;
    // A new popup shows the countdown again.
    m_leaveCountdown = -1;
    if (!popup->IsLoaded()) {
        LogLine(LogLevelWarning) << "BattleController: the offer to leave the battle has no popup layout";
        return;
    }
    ScreenManager::Instance()->Push(popup, 0, true);
}

// Leaves by sending the attack command as chat text with the player's own nick. The pending flag
// is cleared first, so the countdown cannot send it a second time after the player has pressed
// yes.
void BattleController::SendAttackCommand()
{
    leaveOfferPending = false;
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (own)
        SendChatText("", kAttackCommand + own->GetNick(), true);
}

// A tutorialTime of 0 means that no end is due. It is cleared before the hint is pushed, so the
// hint appears once, and closing it sends the final message.
void BattleController::CheckTutorialEnd(int64_t coreNow)
{
    if (tutorialTime == 0 || coreNow - tutorialTime <= kTutorialEndMs)
        return;
    tutorialTime = 0;
    auto hint = MakeCounted<HintScreen>(Text("tutorial1.finish"));
    hint->onClosed = &SendTutorialEnd;
    ScreenManager::Instance()->Push(hint, 0, true);
}

void BattleController::QueueDatagram(const IntrusivePtr<DataGram>& message)
{
    if (!message)
        return;
    if (!IsBattleMessage(message->type)) {
        LogLine(LogLevelWarning) << "BattleController: message " << static_cast<uint32_t>(message->type)
                                 << " is no battle message - not queued";
        return;
    }
    // The size is stored with the entry, so TakeOldest subtracts exactly what was added here,
    // whatever happens to the body meanwhile.
    const int32_t bytes = BodySize(*message);
    m_queue.push_back({ message, bytes, message->type });
    m_queuedBytes += bytes;
    ++m_queuedById[message->type - kBattleMessageFirst];
    // Drops from the front until both limits hold. A single message larger than the byte limit
    // empties the whole queue, itself included, and the loop then ends because the byte count is
    // back at 0.
    while (m_queue.size() > kMaxQueuedMessages || m_queuedBytes > kMaxQueuedBytes) {
        TakeOldest();
        // Drop decides whether this loss is logged; the burst it keeps track of ends when the
        // queue runs empty or is cleared.
        if (m_overflow.Drop())
            LogLine(LogLevelWarning) << "BattleController: more than " << kMaxQueuedMessages << " messages or "
                                     << kMaxQueuedBytes << " bytes wait for the replay; the oldest are dropped";
    }
}

// The queue, the counts per type and the byte total must change together. EndBattle does not clear
// them, so messages already waiting outlast the reset that StartBattle begins with.
void BattleController::ClearQueue()
{
    m_queue.clear();
    m_queuedById.fill(0);
    m_queuedBytes = 0;
    m_overflow.EndBurst();
}

// Brings the controller back to its state without a battle. It also runs when no battle is on,
// from StartBattle and the destructor, so each step has to cope with null pointers and values
// already reset. The message queue and startMessage are left alone.
void BattleController::EndBattle()
{
    equipHintShown = false;
    tutorialStep = 0;
    m_weaponSwitchPaid = false;
    minimapChanged = false;
    tutorialTime = 0;
    spectator = false;
    clanFeaturesEnabled = false;
    battleStartTime = 0;
    startAppliedTime = 0;

    // From here on an exit request goes to the saved hook, no longer to BattleExitHook.
    Application::Instance()->SetExitHook(savedExitHook);

    pathInReach = false;
    m_actionLockUntil = 0;
    viewZoneShown = false;
    m_inventoryLockUntil = 0;
    expectedMapCheck = 0;
    leaveOfferPending = false;
    m_leaveOffer = nullptr;

    hotItemIds.clear();
    petCommandCount = 0;

    // Ends the writing to the battle's log file; later lines go to the log that was in place when
    // the controller was made.
    GlobalLog::Instance()->SetLog(savedLog);

    // Each button is taken off its parent before the reference is dropped, otherwise the parent
    // would go on holding and showing it.
    for (IntrusivePtr<GUIComponent>& button : exchangeButtons) {
        if (button && button->GetParent())
            button->GetParent()->RemoveChild(button);
        button = nullptr;
    }

    ownTeam = 0;
    dangerZoneMargin = 0;
    m_holdUntil = 0;
    // With this false, ClosePopups still removes screens but no longer touches the action mode.
    m_running = false;
    selectedUnitId = 0;
    turnPlayerId = 0;
    usedClanFeature = -1;
    armedClanFeature = -1;
    endTurnPending = false;

    passability = nullptr;
    gameScreen = nullptr;

    // There may be no current scene, for instance at exit; the layers are then skipped and the
    // managers are released all the same.
    if (SceneGraph* scene = SceneGraph::Current())
        scene->KillLayers(kBattleLayerFirst, kBattleLayerLast);

    dynamicObjects = nullptr;
    unitManager = nullptr;
    turnManager = nullptr;
    trapManager = nullptr;
    clanData = nullptr;
    birdManager = nullptr;
    petManager = nullptr;
    markManager = nullptr;
    ambientSound = nullptr;
    script = nullptr;

    KillNode(apCostNode);
    KillNode(zoneNode);
    KillNode(shotZoneNode);
    KillNode(viewZoneNode);

    // At exit the view may be gone already; a view never made has nothing to clear.
    if (Singleton<MapView>::Exists())
        MapView::Instance()->Clear();

    viewZones.clear();
}

// The new end replaces the old one, so a short lock set during a longer one brings the end
// forward.
void BattleController::LockActions(int32_t milliseconds)
{
    m_actionLockUntil = CoreNow() + milliseconds;
}

// The comparison is strict, so the lock is over at the very millisecond it was set to end.
bool BattleController::AreActionsLocked() const
{
    return m_actionLockUntil > CoreNow();
}

// Separate from the action lock: neither one extends or ends the other.
void BattleController::LockInventory(int32_t milliseconds)
{
    m_inventoryLockUntil = CoreNow() + milliseconds;
}

bool BattleController::IsInventoryLocked() const
{
    return m_inventoryLockUntil > CoreNow();
}

// Returns null when no battle has units yet, so callers test the result and not unitManager.
IntrusivePtr<GameUnit> BattleController::FindLivingUnit(int64_t unitId) const
{
    return unitManager ? unitManager->FindLivingUnit(unitId) : nullptr;
}

// After this no player has the turn until OnNextTurn names one. The popups are closed only if an
// end of turn was still pending.
void BattleController::EndOwnTurn()
{
    if (endTurnPending)
        ClosePopups();
    endTurnPending = false;
    turnPlayerId = 0;
}

// The action mode is reset only while a battle runs. At most one screen is removed per name, and
// names without an open screen are passed over.
void BattleController::ClosePopups()
{
    if (m_running)
        SetActionMode(kModeNone, 0);
    ScreenManager* screens = ScreenManager::Instance();
    for (EScreenName name : kBattlePopupScreens) {
        if (IntrusivePtr<Screen> screen = screens->FindByName(ScreenNames[name]))
            screens->Remove(screen);
    }
}

// Answers from the counts per type instead of searching the queue. An id of 0 asks whether any
// message waits, and ids outside the battle range get false before they can index the array.
bool BattleController::HasQueuedDatagram(int32_t id) const
{
    if (id == 0)
        return !m_queue.empty();
    if (id < kBattleMessageFirst || id > kBattleMessageLast)
        return false;
    return m_queuedById[id - kBattleMessageFirst] != 0;
}

// The queue must not be empty. DispatchNextDatagram tests for that, and QueueDatagram calls it
// only while a limit is exceeded, which takes at least one entry.
IntrusivePtr<DataGram> BattleController::TakeOldest()
{
    QueuedMessage oldest = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= oldest.bytes;
    --m_queuedById[oldest.type - kBattleMessageFirst];
    return std::move(oldest.message);
}

// Does nothing while the replay is held. The message leaves the queue before its handler runs, so
// a handler that calls HasQueuedDatagram sees only the later ones. A message without a body or
// without a handler is used up without effect on the battle.
void BattleController::DispatchNextDatagram()
{
    if (m_queue.empty() || m_holdUntil > GameNow())
        return;
    IntrusivePtr<DataGram> message = TakeOldest();
    if (m_queue.empty())
        m_overflow.EndBurst();
    if (!message->body) {
        LogLine(LogLevelWarning) << "Packet data is NULL - ignored";
        return;
    }
    if (MessageHandler handler = FindQueuedBattleHandler(message->type))
        handler(message);
}

// Sets the hold anew, longer or shorter than before, up to kMaxReplayHoldMs from now. Zero
// milliseconds release the replay at once.
void BattleController::HoldReplay(int64_t milliseconds)
{
    m_holdUntil = GameNow() + std::min(milliseconds, kMaxReplayHoldMs);
}

// Unlike HoldReplay this never shortens a hold: with 800 ms left, a call with 300 leaves the 800
// in place.
void BattleController::ExtendReplayHold(int64_t milliseconds)
{
    m_holdUntil = std::max(m_holdUntil, GameNow() + std::min(milliseconds, kMaxReplayHoldMs));
}

// The old battle is ended before the message is examined, so a refused start leaves no battle
// running. The setting and the own player's part are checked before Begin, so a refusal has
// nothing half-built to undo.
void BattleController::StartBattle()
{
    EndBattle();
    // Taken out of the member first, so each stored message is used for one start only, even if it
    // is refused.
    IntrusivePtr<BaseFile> message = startMessage;
    startMessage = nullptr;
    BattleStartBody body;
    if (!body.Read(message)) {
        RefuseStart("its message is cut or malformed", "msg.battle_damaged", body);
        return;
    }
    IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(body.params.settingId);
    if (!setting) {
        RefuseStart("its map setting is unknown", "msg.battle_nomap", body);
        return;
    }
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!own || !body.participants->FindPlayer(own->id)) {
        RefuseStart("the own player takes no part in it", "msg.battle_notyours", body);
        return;
    }
    // The order matters: BuildWorld needs the parameters stored by Begin, PlaceUnits needs its
    // turnManager and clanData, and Dress needs the map from BuildWorld and the ownTeam found by
    // PlaceUnits. The log is opened before the units are placed, so lines logged from then on land
    // in the battle's file.
    Begin(body);
    BuildWorld(*setting);
    OpenBattleLog();
    PlaceUnits(body);
    Dress(body, *setting);
}

// The plain reason goes to the log and the key gives the player's translated text. A cut message
// may end before its parameters, so the setting id is named only when paramsRead says it was read.
void BattleController::RefuseStart(const char* reason, const char* reasonKey, const BattleStartBody& body)
{
    const std::string setting
        = body.paramsRead ? "map setting " + std::to_string(body.params.settingId) : std::string("no map setting");
    LogLine(LogLevelWarning) << "BattleController: the battle is not started: " << reason << " (" << setting << ")";
    GameClient::Instance()->DropRefusedBattle();
    if (onStartRefused)
        onStartRefused(FormatText(Text("msg.battle_not_started"), { Text(reasonKey) }));
}

void BattleController::Begin(const BattleStartBody& body)
{
    GameClient* client = GameClient::Instance();
    client->AbortActivities(0);
    if (!Application::Instance()->IsActive())
        client->SetFlashWindow(true);
    Application::Instance()->SetExitHook(&BattleExitHook);
    m_running = true;
    clanData = body.clans;
    turnManager = body.participants;
    markManager = MakeCounted<MarkManager>(UserConfig::Instance()->settings.showMarkFlag);
    // FindOwnParticipant searches turnManager, which is why that is assigned a few lines earlier.
    const IntrusivePtr<PlayerItem> own = FindOwnParticipant();
    spectator = own && own->value == kParticipantWatching;
    hotItemIds = body.hotItemIds;
    const int64_t now = CoreNow();
    // Two start times are kept. For a battle already running for 12,000 ms, battleStartTime lies
    // 12 seconds in the past and drives the offer to leave, while startAppliedTime is now and
    // drives the delay of the map check.
    battleStartTime = now - body.elapsedMs;
    startAppliedTime = now;
    expectedMapCheck = body.mapCheck;
    m_params = body.params;
    clanFeaturesEnabled = (m_params.header.flags & GameParamsHeader::kFlagNoClanFeatures) == 0;
    gameScreen = MakeCounted<GameScreen>();
    ScreenManager::Instance()->Push(gameScreen, 0, true);
}

void BattleController::BuildWorld(const MapSetting& setting)
{
    if (setting.script) {
        script = MakeCounted<GameScript>(*setting.script);
        // Only the tutorial reacts to script triggers; in other battles the script runs without
        // this callback.
        if (m_params.header.gametype == kTutorialKind)
            script->triggerCallback = &BattleController::OnTutorialTrigger;
    }
    // The generator gets its own number source, seeded from the start message, so the map does not
    // depend on random draws made elsewhere. An extra draw before Generate would shift the
    // sequence and change the map, which CheckMap would then report.
    Random random;
    random.SetSeed(m_params.seed);
    MapDynamicObjectList objects;
    IntrusivePtr<Map> map = setting.Generate(random, objects, m_params.header.flags);
    visualMap = MakeCounted<VisualMap>(map);
    // Kept until Dress, because the manager of these objects also takes ownTeam, which is not
    // known until PlaceUnits has run.
    m_generatedObjects = std::move(objects);
}

void BattleController::OpenBattleLog()
{
    const std::string storage = Application::Instance()->GetStoragePath();
    const std::string current = MakeResourcePath(storage + kBattleLogFileName);
    const std::string old = MakeResourcePath(storage + kOldBattleLogFileName);
    // The old file is removed before the current one takes its name, so the new log starts with
    // the current name free.
    platform::RemoveFile(old);
    platform::ReplaceFile(current, old);
    auto battleLog = MakeCounted<Log>();
    battleLog->AddTarget(MakeCounted<LogTargetFile>(storage + kBattleLogFileName, true));
    battleLog->AddTarget(MakeCounted<LogTargetDebug>());
    GlobalLog::Instance()->SetLog(battleLog);
    // The seed is written signed, as in CheckMap's warning, so the two can be compared directly:
    // 0xFFFFFFFF appears as -1 in both.
    LogLine(LogLevelInfo) << "GameID: " << m_params.header.gameId << ", seed: " << static_cast<int32_t>(m_params.seed)
                          << ", crc: " << static_cast<uint32_t>(expectedMapCheck);
}

// Goes over the units twice: ownTeam must be settled before PlaceUnit can tell allies from
// enemies.
void BattleController::PlaceUnits(const BattleStartBody& body)
{
    trapManager = MakeCounted<TrapManager>();
    unitManager = MakeCounted<GameUnitManager>(body.units);
    if (const IntrusivePtr<PlayerItem> own = FindOwnParticipant())
        ownTeam = static_cast<int8_t>(own->team);
    GameClient* client = GameClient::Instance();
    for (const IntrusivePtr<GameUnit>& unit : body.units) {
        if (!unit->unit || !IsOwnUnit(unit->unit->unitId))
            continue;
        // Used when the participant gave no team: the first own unit then decides it.
        if (ownTeam == 0)
            ownTeam = unit->team;
        const int32_t slot = client->GetUnitSlot(unit->unit->unitId);
        // The client's slot now shares the battle's own unit and container objects, so changes
        // made to them in battle show there too. An own unit without a slot is left out.
        if (slot >= 0) {
            client->units[static_cast<size_t>(slot)] = unit->unit;
            client->unitContainers[static_cast<size_t>(slot)] = unit->container;
        }
    }
    GameTurnManager::PlayerList everyone;
    turnManager->GetTeamPlayers(0, everyone);
    std::set<uint8_t> teams;
    soloTeams = true;
    // insert reports false for a team already in the set, so teams 1, 2, 3 keep soloTeams true
    // while 1, 2, 2 make it false.
    for (const IntrusivePtr<PlayerItem>& participant : everyone)
        soloTeams = soloTeams && teams.insert(participant->team).second;
    for (const IntrusivePtr<GameUnit>& unit : body.units)
        PlaceUnit(unit);
}

// Relies on ownTeam and clanData being set. A unit whose owner is no participant gets its clan
// bonus and relation but nothing further, neither colours nor a reset position.
void BattleController::PlaceUnit(const IntrusivePtr<GameUnit>& unit)
{
    if (!unit->unit)
        return;
    if (IntrusivePtr<ClanData> clan = clanData->FindClan(static_cast<uint16_t>(unit->clanId)))
        unit->bonus.Add(clan->bonus);
    if (IsOwnUnit(unit->unit->unitId))
        unit->relation = GameUnit::kRelationOwn;
    else
        unit->relation = unit->team == ownTeam ? GameUnit::kRelationAllied : GameUnit::kRelationEnemy;
    IntrusivePtr<PlayerItem> participant = turnManager->FindPlayer(unit->unit->ownerId);
    if (!participant)
        return;
    unit->colourIndex = participant->index;
    unit->lookFlag = (participant->player->flags & kFaceOptionFlag) != 0 ? 1 : 0;
    // Cell -1, -1 lies off the map, so the unit stands nowhere until a real position is set.
    unit->SetPosition(CellPoint(-1, -1), -1);
    unit->AddHitPoints(0);
    if (IntrusivePtr<UnitFigure> figure = unit->visual) {
        // Own figures keep the team colour they came with; the others take their participant's
        // colour, or keep their own if the table gives none.
        if (unit->relation != GameUnit::kRelationOwn)
            figure->SetColor(TeamColorOr(participant->index, figure->teamColor));
        const bool enemy = unit->relation == GameUnit::kRelationEnemy;
        uint32_t shadow = enemy ? kEnemyShadowColor : UnitFigure::kDefaultShadowColor;
        // A spectator has no enemies, so shadows tell the sides apart instead: by player if
        // everyone fights alone, otherwise by team.
        if (spectator)
            shadow = TeamColorOr(soloTeams ? participant->index : participant->team, shadow);
        figure->SetShadowColor(shadow);
        figure->ownerName = participant->player->GetNick();
    }
    UpdateTutorialEquip(unit);
}

// Needs the map, units and participants in place. The visibility is built only after the dynamic
// objects exist, and the offer to leave is decided last.
void BattleController::Dress(const BattleStartBody& body, const MapSetting& setting)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    const bool newPlayer = own && own->counters[0] == 0;
    containerHintsOn = newPlayer || (m_params.header.gametype == kTutorialKind && !spectator);
    enemyHintsOn = containerHintsOn;
    dynamicObjects = MakeCounted<MapDynamicObjectManager>(
        static_cast<uint8_t>(ownTeam), visualMap->GetMap(), m_generatedObjects);
    m_generatedObjects.clear();
    gameScreen->UpdatePlayerList();
    selectionNode = NodeTemplateCache::Instance()->Spawn(kSelectionNode, 0);
    // Spawn may give no node; the battle then goes on without a selection marker.
    if (selectionNode) {
        selectionNode->SetLayer(kSelectionLayer, true);
        MapView::Instance()->GetRoot()->Attach(selectionNode);
    }
    SetActionMode(0, 0);
    RebuildVisibility(true);
    if (!spectator)
        PlaySound(kBattleStartedSound);
    ambientSound = setting.soundSurround;
    if (ambientSound)
        ambientSound->Start();
    SpawnBirds(setting);
    AddPets(own);
    QueueStartNotices(own);
    leaveOfferPending = MayOfferLeave(body, own);
}

void BattleController::SpawnBirds(const MapSetting& setting)
{
    birdManager = MakeCounted<BirdManager>();
    if (setting.birds.empty())
        return;
    const MapView* view = MapView::Instance();
    // A view of 40 by 30 cells gives 1200 / 300 = 4 birds. At least one is counted even for a tiny
    // view.
    const int32_t count = std::clamp(view->GetWidth() * view->GetHeight() / kCellsPerBird, 1, kMaxBirds);
    // The remainder is not handed out: 4 birds over 3 kinds make 1 of each, and with more kinds
    // than birds each kind gets 0.
    const int32_t perKind = count / static_cast<int32_t>(setting.birds.size());
    for (int64_t kind : setting.birds)
        birdManager->SpawnBirds(static_cast<int32_t>(kind), perKind);
}

// The manager is made even without pets. The own player's flag decides for the whole battle: if it
// is set, each participant who is not just watching gets a pet, opponents included.
void BattleController::AddPets(const IntrusivePtr<Player>& own)
{
    petManager = MakeCounted<VisualPetManager>();
    if (!own || (own->flags & kPetsFlag) == 0)
        return;
    for (const IntrusivePtr<PlayerItem>& participant : turnManager->GetPlayers()) {
        if (participant->value != kParticipantWatching)
            petManager->Add(MakeCounted<VisualPet>(participant->player->id, kPetFaceId));
    }
}

void BattleController::QueueStartNotices(const IntrusivePtr<Player>& own)
{
    const uint16_t flags = m_params.header.flags;
    if (flags & GameParamsHeader::kFlagTournament)
        PushNotice("$tournament.battle_valid_hint");
    if (flags & GameParamsHeader::kFlagTopFame)
        PushNotice("$fame.battlefame");
    // Meant for the attacked side of a duel that allows no leaving, so the battle's creator and
    // spectators do not get it.
    if ((flags & GameParamsHeader::kFlagDuel) && !(flags & GameParamsHeader::kFlagAttackedMayLeave) && !spectator
        && own && own->GetNick() != m_params.header.creatorNick)
        PushNotice("$attack.cannotevade");
    const IntrusivePtr<ClanData>& ownClan = GameClient::Instance()->clanData;
    // Goes on only when the battle switches clan features off and the player's clan is known; the
    // notice then depends on the clan having some active feature to lose.
    if (clanFeaturesEnabled || !own || own->clanId == 0 || !ownClan)
        return;
    std::vector<int16_t> active;
    ownClan->features.CollectActive(kActiveFeatureKind, active);
    ownClan->features.CollectActive(kPassiveFeatureKind, active);
    if (!active.empty())
        PushNotice("$ClanFeatures.disabled");
}

// Offers the leave only to the attacked player of a duel that permits it, within the first 30
// seconds. The player must also have a free leave or enough coins for attack_tax2, and a late
// joiner past the limit gets no offer.
bool BattleController::MayOfferLeave(const BattleStartBody& body, const IntrusivePtr<Player>& own) const
{
    const uint16_t flags = m_params.header.flags;
    if (!own || !(flags & GameParamsHeader::kFlagDuel) || !(flags & GameParamsHeader::kFlagAttackedMayLeave) || spectator)
        return false;
    if (body.elapsedMs >= kLeaveOfferMs || own->GetNick() == m_params.header.creatorNick)
        return false;
    return own->attackCharges[kFreeLeaveCharge] >= 1 || own->GetCoins(0) >= GameRules::Instance()->attack_tax2;
}

IntrusivePtr<PlayerItem> BattleController::FindOwnParticipant() const
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && turnManager ? turnManager->FindPlayer(own->id) : nullptr;
}

// Does nothing without a probe. OnNextTurn, SelectUnit and the two player setters report before
// their own checks, so the probe also sees calls that are then refused.
void BattleController::Probe(const char* operation, const std::vector<int64_t>& arguments) const
{
    if (m_eventProbe)
        m_eventProbe(operation, arguments);
}

bool BattleController::SetPlayerByte(int64_t playerId, int8_t flags)
{
    Probe("SetPlayerByte", { playerId, flags });
    IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr;
    if (!participant)
        return false;
    participant->byte1 = flags;
    if (gameScreen)
        gameScreen->UpdatePlayerList();
    return true;
}

// Changes the participant's state only; spectator was settled in Begin and does not follow a later
// change here.
bool BattleController::SetPlayerValue(int64_t playerId, uint32_t value)
{
    Probe("SetPlayerValue", { playerId, value });
    IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr;
    if (!participant)
        return false;
    participant->value = static_cast<int32_t>(value);
    if (gameScreen)
        gameScreen->UpdatePlayerList();
    return true;
}

// Passes the turn to the given player. Without a turnManager it is refused, but an unknown player
// still takes the turn, only without a time or an announcement.
bool BattleController::OnNextTurn(int64_t playerId, uint32_t turnTime, uint16_t zoneStage)
{
    Probe("OnNextTurn", { playerId, turnTime, zoneStage });
    if (!turnManager)
        return false;
    const auto margin = static_cast<int16_t>(zoneStage);
    // The sound marks a change of the margin, while the danger zone check below runs on every turn
    // for which the margin is not 0.
    if (margin != dangerZoneMargin) {
        dangerZoneMargin = margin;
        PlaySound(kZoneMarginSound);
    }
    usedClanFeature = -1;
    armedClanFeature = -1;
    if (dangerZoneMargin != 0 && unitManager) {
        GameUnitManager::UnitList units;
        unitManager->GetTeamUnits(0, units);
        for (const IntrusivePtr<GameUnit>& unit : units)
            OnDangerZone(unit, false);
    }
    DropPathPreview();
    UpdatePathPreview(0);
    viewZones.clear();
    RebuildVisibility(true);
    // Has to be read before turnPlayerId is overwritten. Popups are closed when the own turn
    // begins or ends, so a turn passing between two others does not disturb the player.
    const bool wasOwn = IsOwnPlayerId(turnPlayerId);
    const IntrusivePtr<PlayerItem> participant = turnManager->FindPlayer(playerId);
    // Kept as a signed count downwards: a larger time would be negative and end the turn at once.
    if (participant)
        participant->timeLeft = std::min<uint32_t>(turnTime, std::numeric_limits<int32_t>::max());
    turnPlayerId = playerId;
    if (gameScreen)
        gameScreen->UpdatePlayerList();
    const bool isOwn = IsOwnPlayerId(turnPlayerId);
    if (wasOwn || isOwn)
        ClosePopups();
    if (participant && m_params.header.gametype != kTutorialKind)
        AnnounceTurn(*participant, isOwn);
    if (gameScreen)
        gameScreen->SetOwnTurn(isOwn);
    RebuildRouteManager();
    if (actionMode != kKeptActionMode)
        SetActionMode(0, 0);
    if (gameScreen)
        gameScreen->RefreshUnitPanel(FindLivingUnit(selectedUnitId));
    return true;
}

std::string BattleController::TurnAnnouncement(const PlayerItem& participant, bool isOwn)
{
    if (isOwn)
        return FormatText(Text("gamehint.youturn"), {});
    // The nick goes into marked-up text, so it is escaped first; otherwise characters in it could
    // be read as markup.
    std::string nick = EscapeMarkup(participant.player ? participant.player->GetNick() : std::string());
    if (participant.index >= 0 && participant.index < static_cast<int32_t>(TeamColorTable.size())) {
        // The colour is written as a signed decimal, so a value such as 0xFFFF0000 becomes -65536.
        // An index outside the table leaves the nick uncoloured.
        const auto colour = static_cast<int32_t>(TeamColorTable[static_cast<size_t>(participant.index)]);
        nick = "#{!" + std::to_string(colour) + "}" + nick + "#{!}";
    }
    return FormatText(Text("gamehint.otherturn"), { nick });
}

void BattleController::AnnounceTurn(const PlayerItem& participant, bool isOwn)
{
    const std::string text = TurnAnnouncement(participant, isOwn);
    if (isOwn) {
        LockActions(kOwnTurnLockMs);
        if (!Application::Instance()->IsActive())
            GameClient::Instance()->SetFlashWindow(true);
        PlaySound(kOwnTurnSound);
        // Keeps the selected unit if it is still among the player's units and otherwise takes the
        // first, whether or not it has action points.
        SelectNextUnit(true, true);
    }
    if (!gameScreen)
        return;
    gameScreen->ShowBattleNotice(text, 0);
    gameScreen->ShowAnnouncement(text);
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!own || own->counters[Player::kCounterGamesWon] != 0)
        return;
    // With no win, a counter of 25 and 3 losses end the objective text, but 25 without a loss or
    // 19 with losses still show it.
    if (own->counters[kNewPlayerCounter] >= kNewPlayerLimit && own->counters[Player::kCounterGamesLost] != 0)
        return;
    std::string objective = Text("gamehint.objective") + text;
    if (!isOwn)
        objective += Text("gamehint.waitturn");
    gameScreen->ShowObjective(objective);
}

// Ends the own turn when its time or its action points are used up. The check time is stored only
// during the own turn, so other players' turns do not delay the first check.
void BattleController::CheckAutoEndTurn()
{
    const int64_t now = GameNow();
    if (now - m_lastAutoEndCheck < kAutoEndCheckMs || !IsOwnPlayerId(turnPlayerId))
        return;
    m_lastAutoEndCheck = now;
    const IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(turnPlayerId) : nullptr;
    if (!participant || !unitManager)
        return;
    GameUnitManager::UnitList units;
    unitManager->GetPlayerUnits(turnPlayerId, units);
    int32_t points = 0;
    for (const IntrusivePtr<GameUnit>& unit : units)
        points += unit->GetActionPoints(GameUnit::kPointsTotal);
    // The time is read as signed, so a count that has passed below zero also counts as used up. A
    // unit still walking delays the end.
    const bool timeUsedUp = static_cast<int32_t>(participant->timeLeft) <= 0 && !wayPointWalker;
    // With no points left the turn ends only if the game screen is on top, so an open popup puts
    // it off; time running out does not wait for that. A player without units has 0 points and
    // falls under the same rule.
    if (timeUsedUp || (points == 0 && IsTopScreen(kGameScreen)))
        SendEndTurn();
}

// Steps through the own units and wraps around at the end. With anyUnit false, only units with
// action points count: for A, B, C with B exhausted, A leads to C and C back to A.
bool BattleController::SelectNextUnit(bool anyUnit, bool keepCurrent)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!own || !unitManager)
        return false;
    GameUnitManager::UnitList units;
    unitManager->GetPlayerUnits(own->id, units);
    if (units.empty())
        return false;
    GameUnitManager::UnitList candidates;
    for (const IntrusivePtr<GameUnit>& unit : units) {
        if (anyUnit || unit->GetActionPoints(GameUnit::kPointsTotal) > 0)
            candidates.push_back(unit);
    }
    const auto selected = std::ranges::find_if(candidates,
        [this](const IntrusivePtr<GameUnit>& unit) { return unit->unit && unit->unit->unitId == selectedUnitId; });
    IntrusivePtr<GameUnit> chosen;
    // The selected unit is not a candidate, perhaps for lack of points. The first candidate is
    // taken, or the first unit at all when nobody has points left.
    if (selected == candidates.end())
        chosen = candidates.empty() ? units.front() : candidates.front();
    else if (keepCurrent)
        chosen = *selected;
    else
        chosen = std::next(selected) == candidates.end() ? candidates.front() : *std::next(selected);
    return chosen->unit && SelectUnit(chosen->unit->unitId, true);
}

// Returns true only when a figure ends up selected. An id of 0 passes the ownership test and
// clears the selection, but without a figure the result is false.
bool BattleController::SelectUnit(int64_t unitId, bool scroll)
{
    Probe("SelectUnit", { unitId, scroll });
    if (IsTutorialPlayer() && tutorialStep == 0)
        return false;
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!own || !unitManager)
        return false;
    GameUnitManager::UnitList units;
    unitManager->GetPlayerUnits(own->id, units);
    bool owned = false;
    // Clears the mark on all own figures while looking for the id, so the old mark is gone even if
    // the new id is then refused.
    for (const IntrusivePtr<GameUnit>& unit : units) {
        owned = owned || (unit->unit && unit->unit->unitId == unitId);
        if (VisualUnit* figure = FigureOf(*unit))
            figure->SetSelected(false);
    }
    if (unitId != 0 && !owned)
        return false;
    if (unitId != selectedUnitId) {
        // The paid weapon switch belongs to the unit selected before, so it is forgotten only when
        // the selection really changes.
        m_weaponSwitchPaid = false;
        selectedUnitId = unitId;
    }
    const IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    if (gameScreen)
        gameScreen->RefreshUnitPanel(unit);
    VisualUnit* figure = unit ? FigureOf(*unit) : nullptr;
    if (!figure)
        return false;
    ShowApTutorialHint(unitId, true);
    figure->SetSelected(true);
    selectedUnitId = unitId;
    if (scroll) {
        const Vector3 point = MapView::Instance()->CellToScreen(unit->GetPosition(), false);
        // The offset is the negated screen position: a unit at 120, -40 scrolls the view to -120,
        // 40.
        MapView::Instance()->ScrollTo(Vector2(-point.x, -point.y), false);
    }
    if (IsOwnTurn())
        RebuildRouteManager();
    SetActionMode(kModeNone, 0);
    return true;
}

// Returns units to the standing pose once their last step is more than 600 ms old. If that happens
// during the own turn with an own unit selected, the path is dropped and the routes are rebuilt.
void BattleController::UpdateUnits()
{
    const int64_t now = GameNow();
    if (now < lastUnitRefresh + kUnitRefreshMs)
        return;
    lastUnitRefresh = now;
    if (!unitManager)
        return;
    const bool ownSelected = IsOwnTurn() && IsOwnUnit(selectedUnitId);
    const bool walking = wayPointWalker && !wayPointWalker->way.empty();
    bool stopped = false;
    for (const IntrusivePtr<GameUnit>& unit : unitManager->GetUnits()) {
        VisualUnit* figure = unit->IsStanding() ? FigureOf(*unit) : nullptr;
        if (!figure || now - figure->walkStart <= kWalkPoseMs)
            continue;
        const FacePose pose = figure->GetFaces().GetPose();
        if (pose.animation != UnitFaceManager::kWalking)
            continue;
        // The selected walker still has steps to go, so its clock is restarted and it does not
        // drop into the standing pose between two steps.
        if (ownSelected && walking && wayPointWalker->unit == unit) {
            figure->walkStart = now;
            continue;
        }
        figure->SetPose({ pose.direction, UnitFaceManager::kStanding });
        stopped = stopped || ownSelected;
    }
    if (!stopped)
        return;
    // The routes are rebuilt from where the units now stand. A pet command being prepared keeps
    // its action mode.
    wayPointWalker = nullptr;
    RebuildRouteManager();
    if (actionMode != kModePetCommand)
        SetActionMode(kModeNone, 0);
}

// Hints are given to a player without any experience in every kind of battle, and to everyone in
// the tutorial.
bool BattleController::IsTutorialHintTime() const
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return (own && own->counters[Player::kCounterExperience] == 0) || m_params.header.gametype == kTutorialKind;
}

void BattleController::AddMarkObject(const IntrusivePtr<PlayerItem>& participant)
{
    if (!participant || !participant->player)
        return;
    Probe("AddMarkObject", { participant->player->id, participant->markCell.x, participant->markCell.y });
    if (markManager)
        markManager->AddMark(participant);
}

// Does nothing unless someone has set the callback.
void BattleController::RefreshItemScreen()
{
    if (onItemScreenRefreshRequested)
        onItemScreenRefreshRequested();
}
