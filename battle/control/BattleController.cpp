#include "battle/control/BattleController.h"

#include "battle/view/GameMenuScreen.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/world/BattleState.h"
#include "client/GameClient.h"
#include "client/MessageDispatch.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "gui/ScreenManager.h"
#include "lobby/SessionState.h"
#include "media/SceneGraph.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kActivationLockMs = 500;
// The scene layers of a battle's visuals, killed at its end.
constexpr int32_t kBattleLayerFirst = 0;
constexpr int32_t kBattleLayerLast = 90;

// Removed by ClosePopups, in this order.
constexpr std::array kBattlePopupScreens = { kPopupScreen, kGameMenuScreen, kChangeStuffScreen, kUnitInventoryScreen,
    kUnitStorageScreen, kUnitPercAddScreen, kCheckOutScreen, kOptionsScreen, kCreditsScreen, kApproveScreen,
    kPlayerInfoScreen, kClanInfoScreen, kAwardArrangeScreen, kHintScreen, kTournamentScreen, kTourTimeScreen,
    kMarketScreen, kMapScreen };

int64_t CoreNow()
{
    return Application::Instance()->GetTimer()->GetTime();
}

int64_t GameNow()
{
    return Application::Instance()->GetGameTimer()->GetTime();
}

int32_t BodySize(const DataGram& message)
{
    return message.body ? message.body->GetSize() : 0;
}

// The application's hooks are plain functions.
void AppActivatedHook()
{
    BattleController::Instance()->OnAppActivated();
}

bool BattleExitHook()
{
    return BattleController::Instance()->OnExitRequest();
}

void KillNode(IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    node->Kill(true);
    node = nullptr;
}

} // namespace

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

void BattleController::OnAppActivated()
{
    LockActions(kActivationLockMs);
    GameClient::Instance()->SetFlashWindow(false);
}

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

void BattleController::Update()
{
    if (!gameScreen)
        return;
    DispatchNextDatagram();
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
    const int32_t bytes = BodySize(*message);
    m_queue.push_back({ message, bytes, message->type });
    m_queuedBytes += bytes;
    ++m_queuedById[message->type - kBattleMessageFirst];
    while (m_queue.size() > kMaxQueuedMessages || m_queuedBytes > kMaxQueuedBytes) {
        TakeOldest();
        if (m_overflow.Drop())
            LogLine(LogLevelWarning) << "BattleController: more than " << kMaxQueuedMessages << " messages or "
                                     << kMaxQueuedBytes << " bytes wait for the replay; the oldest are dropped";
    }
}

void BattleController::ClearQueue()
{
    m_queue.clear();
    m_queuedById.fill(0);
    m_queuedBytes = 0;
    m_overflow.EndBurst();
}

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

    Application::Instance()->SetExitHook(savedExitHook);

    pathInReach = false;
    m_actionLockUntil = 0;
    viewZoneShown = false;
    m_inventoryLockUntil = 0;
    expectedMapCheck = 0;
    leaveOfferPending = false;

    hotItemIds.clear();
    petCommandCount = 0;

    GlobalLog::Instance()->SetLog(savedLog);

    for (IntrusivePtr<GUIComponent>& button : exchangeButtons) {
        if (button && button->GetParent())
            button->GetParent()->RemoveChild(button);
        button = nullptr;
    }

    ownTeam = 0;
    dangerZoneMargin = 0;
    m_holdUntil = 0;
    m_running = false;
    selectedUnitId = 0;
    turnPlayerId = 0;
    usedClanFeature = -1;
    endTurnPending = false;

    passability = nullptr;
    gameScreen = nullptr;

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

void BattleController::LockActions(int32_t milliseconds)
{
    m_actionLockUntil = CoreNow() + milliseconds;
}

bool BattleController::AreActionsLocked() const
{
    return m_actionLockUntil > CoreNow();
}

void BattleController::LockInventory(int32_t milliseconds)
{
    m_inventoryLockUntil = CoreNow() + milliseconds;
}

bool BattleController::IsInventoryLocked() const
{
    return m_inventoryLockUntil > CoreNow();
}

IntrusivePtr<GameUnit> BattleController::FindLivingUnit(int64_t unitId) const
{
    return unitManager ? unitManager->FindLivingUnit(unitId) : nullptr;
}

void BattleController::EndOwnTurn()
{
    if (endTurnPending)
        ClosePopups();
    endTurnPending = false;
    turnPlayerId = 0;
}

void BattleController::ClosePopups()
{
    if (m_running)
        actionMode = 0;
    ScreenManager* screens = ScreenManager::Instance();
    for (EScreenName name : kBattlePopupScreens) {
        if (IntrusivePtr<Screen> screen = screens->FindByName(ScreenNames[name]))
            screens->Remove(screen);
    }
}

bool BattleController::HasQueuedDatagram(int32_t id) const
{
    if (id == 0)
        return !m_queue.empty();
    if (id < kBattleMessageFirst || id > kBattleMessageLast)
        return false;
    return m_queuedById[id - kBattleMessageFirst] != 0;
}

IntrusivePtr<DataGram> BattleController::TakeOldest()
{
    QueuedMessage oldest = std::move(m_queue.front());
    m_queue.pop_front();
    m_queuedBytes -= oldest.bytes;
    --m_queuedById[oldest.type - kBattleMessageFirst];
    return std::move(oldest.message);
}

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

void BattleController::HoldReplay(int64_t milliseconds)
{
    m_holdUntil = GameNow() + milliseconds;
}

void BattleController::ExtendReplayHold(int64_t milliseconds)
{
    m_holdUntil = std::max(m_holdUntil, GameNow() + milliseconds);
}

void BattleController::StartBattle()
{
    EndBattle();
    Application::Instance()->SetExitHook(&BattleExitHook);
    m_running = true;
    battleStartTime = CoreNow();
    startMessage = nullptr;
    gameScreen = MakeCounted<GameScreen>();
    ScreenManager::Instance()->Push(gameScreen, 0, true);
}

void BattleController::Probe(const char* operation, const std::vector<int64_t>& arguments) const
{
    if (m_eventProbe)
        m_eventProbe(operation, arguments);
}

bool BattleController::OnPlayerQuit(int64_t playerId)
{
    Probe("OnPlayerQuit", { playerId });
    return true;
}

bool BattleController::SetPlayerByte(int64_t playerId, int8_t flags)
{
    Probe("SetPlayerByte", { playerId, flags });
    IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr;
    if (!participant)
        return false;
    participant->byte1 = flags;
    return true;
}

bool BattleController::SetPlayerValue(int64_t playerId, uint32_t value)
{
    Probe("SetPlayerValue", { playerId, value });
    IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr;
    if (!participant)
        return false;
    participant->value = static_cast<int32_t>(value);
    return true;
}

bool BattleController::UpdateUnitState(int64_t unitId, const OutfitInfo& outfit)
{
    Probe("UpdateUnitState",
        { unitId, outfit.weapons[0].protoId, outfit.weapons[1].protoId, outfit.armorProtoId });
    IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindUnit(unitId) : nullptr;
    if (!unit)
        return false;
    unit->outfit = outfit;
    return true;
}

bool BattleController::OnUnitEvent(int64_t unitId, uint8_t mainPoints, uint8_t bonusPoints, int8_t event)
{
    Probe("OnUnitEvent", { unitId, mainPoints, bonusPoints, event });
    if (IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindUnit(unitId) : nullptr) {
        unit->status.commonAp = static_cast<int8_t>(mainPoints);
        unit->status.moveAp = static_cast<int8_t>(bonusPoints);
    }
    HoldReplay(kUnitEventHoldMs);
    return true;
}

bool BattleController::OnDamage(
    int64_t unitId, const UnitStatusBlock& status, int32_t value, int8_t first, uint8_t second)
{
    Probe("OnDamage", { unitId, status.hp, value, first, second });
    HoldReplay(kDamageHoldMs);
    return true;
}

bool BattleController::OnShotResult(const ShotRecord& shot)
{
    Probe("OnShotResult", { shot.unitId, shot.from.x, shot.from.y, shot.to.x, shot.to.y, shot.weaponProtoId,
                              shot.flags, shot.extra, shot.value, shot.itemId });
    return true;
}

bool BattleController::OnMapItemsUpdate(const std::vector<IntrusivePtr<MapDynamicObject>>& objects)
{
    std::vector<int64_t> arguments { static_cast<int64_t>(objects.size()) };
    for (const IntrusivePtr<MapDynamicObject>& object : objects)
        arguments.push_back(object->id);
    Probe("OnMapItemsUpdate", arguments);
    ExtendReplayHold(kMapItemsHoldMs);
    return true;
}

bool BattleController::OnNextTurn(int64_t playerId, uint32_t turnTime, uint16_t zoneStage)
{
    Probe("OnNextTurn", { playerId, turnTime, zoneStage });
    turnPlayerId = playerId;
    dangerZoneMargin = static_cast<int16_t>(zoneStage);
    usedClanFeature = -1;
    if (IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr)
        participant->timeLeft = turnTime;
    return true;
}

bool BattleController::OnWeaponSwitched(int64_t unitId)
{
    Probe("OnWeaponSwitched", { unitId });
    return true;
}

bool BattleController::OnViewZoneUpdate(int64_t unitId, const CellPoint& cell, int16_t protoId)
{
    Probe("OnViewZoneUpdate", { unitId, cell.x, cell.y, protoId });
    return true;
}

bool BattleController::OnItemConsumed(int64_t unitId, int64_t itemId)
{
    Probe("OnItemConsumed", { unitId, itemId });
    return true;
}

bool BattleController::OnMapMarks(
    int64_t id, const CellPoint& centre, uint16_t value, const std::vector<CellPoint>& cells)
{
    std::vector<int64_t> arguments { id, centre.x, centre.y, value, static_cast<int64_t>(cells.size()) };
    for (const CellPoint& cell : cells) {
        arguments.push_back(cell.x);
        arguments.push_back(cell.y);
    }
    Probe("OnMapMarks", arguments);
    HoldReplay(kMapMarksHoldMs);
    return true;
}

bool BattleController::OnTrapPlaced(int64_t ownerId, uint16_t team, int16_t protoId, int64_t trapId, uint16_t value)
{
    Probe("OnTrapPlaced", { ownerId, team, protoId, trapId, value });
    return true;
}

void BattleController::AddMarkObject(const IntrusivePtr<PlayerItem>& participant)
{
    if (participant)
        Probe("AddMarkObject", { participant->player->id, participant->markCell.x, participant->markCell.y });
}

void BattleController::OnDangerZone(const IntrusivePtr<GameUnit>& unit)
{
    if (unit && unit->unit)
        Probe("OnDangerZone", { unit->unit->unitId });
}

void BattleController::DropPathPreview()
{
    Probe("DropPathPreview", {});
}

void BattleController::UpdatePathPreview(int32_t actionPoints)
{
    Probe("UpdatePathPreview", { actionPoints });
}

void BattleController::UpdateTutorialInventory(const IntrusivePtr<GameUnit>& unit)
{
    if (unit && unit->unit)
        Probe("UpdateTutorialInventory", { unit->unit->unitId });
}

void BattleController::UpdateTutorialEquip(const IntrusivePtr<GameUnit>& unit)
{
    if (unit && unit->unit)
        Probe("UpdateTutorialEquip", { unit->unit->unitId });
}

void BattleController::RefreshItemScreen()
{
    if (onItemScreenRefreshRequested)
        onItemScreenRefreshRequested();
}

void BattleController::SetActionMode(int32_t mode, int32_t itemId)
{
    Probe("SetActionMode", { mode, itemId });
}
