#include "battle/control/BattleController.h"

#include "battle/view/GameMenuScreen.h"
#include "battle/view/InstallBattleView.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualPet.h"
#include "battle/world/MapRepository.h"
#include "battle/world/TeamColorTable.h"
#include "battle/world/BattleState.h"
#include "client/GameClient.h"
#include "client/MessageDispatch.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "core/app/ResourcePath.h"
#include "core/log/GlobalLog.h"
#include "core/log/LogLine.h"
#include "core/log/LogTarget.h"
#include "core/util/Random.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "lobby/MessageQueue.h"
#include "lobby/SessionState.h"
#include "media/SceneGraph.h"
#include "platform/FileOperations.h"
#include "rules/GameRules.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kActivationLockMs = 500;

constexpr const char* kBattleLogFileName = "game.txt";
constexpr const char* kOldBattleLogFileName = "game_old.txt";
constexpr const char* kSelectionNode = "/-object/select.xml";
constexpr int32_t kSelectionLayer = 4;
constexpr const char* kBattleStartedSound = "/sound/combatstarted.ogg";
// A participant's state while only watching.
constexpr int32_t kParticipantWatching = 3;
constexpr int32_t kTutorialKind = 0;
// The owner's flag word: the face option, and pets shown for every participant.
constexpr uint16_t kFaceOptionFlag = 0x8000;
constexpr uint16_t kPetsFlag = 0x80;
constexpr int32_t kPetFaceId = 9000;
constexpr uint32_t kEnemyShadowColor = 0xFF900000;
// Birds: one for so many cells of the map view, at most kMaxBirds.
constexpr int32_t kCellsPerBird = 300;
constexpr int32_t kMaxBirds = 6;
constexpr int32_t kActiveFeatureKind = 2;
constexpr int32_t kPassiveFeatureKind = 1;
// The attacked player may be offered to leave only this early in the battle.
constexpr int64_t kLeaveOfferMs = 30000;
// The second attack-ability count holds the player's free leaves.
constexpr size_t kFreeLeaveCharge = 1;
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

void PlaySound(const char* path)
{
    if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(path))
        sound->Play();
}

void PushNotice(const std::string& key)
{
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$sd", key));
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
    IntrusivePtr<BaseFile> message = startMessage;
    startMessage = nullptr;
    BattleStartBody body;
    if (!body.Read(message)) {
        RefuseStart("its message is malformed");
        return;
    }
    IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(body.params.settingId);
    if (!setting) {
        RefuseStart("its map setting is unknown");
        return;
    }
    Begin(body);
    BuildWorld(*setting);
    OpenBattleLog();
    PlaceUnits(body);
    Dress(body, *setting);
}

void BattleController::RefuseStart(const char* reason)
{
    LogLine(LogLevelWarning) << "BattleController: the battle is not started: " << reason;
    if (onStartRefused)
        onStartRefused();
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
    const IntrusivePtr<PlayerItem> own = FindOwnParticipant();
    spectator = own && own->value == kParticipantWatching;
    hotItemIds = body.hotItemIds;
    const int64_t now = CoreNow();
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
        if (m_params.header.gametype == kTutorialKind)
            script->triggerCallback = &BattleController::OnTutorialTrigger;
    }
    Random random;
    random.SetSeed(m_params.seed);
    MapDynamicObjectList objects;
    IntrusivePtr<Map> map = setting.Generate(random, objects, m_params.header.flags);
    visualMap = MakeCounted<VisualMap>(map);
    m_generatedObjects = std::move(objects);
}

void BattleController::OpenBattleLog()
{
    const std::string storage = Application::Instance()->GetStoragePath();
    const std::string current = MakeResourcePath(storage + kBattleLogFileName);
    const std::string old = MakeResourcePath(storage + kOldBattleLogFileName);
    platform::RemoveFile(old);
    platform::ReplaceFile(current, old);
    auto battleLog = MakeCounted<Log>();
    battleLog->AddTarget(MakeCounted<LogTargetFile>(storage + kBattleLogFileName, true));
    battleLog->AddTarget(MakeCounted<LogTargetDebug>());
    GlobalLog::Instance()->SetLog(battleLog);
    LogLine(LogLevelInfo) << "GameID: " << m_params.header.gameId << ", seed: " << static_cast<int32_t>(m_params.seed)
                          << ", crc: " << static_cast<uint32_t>(expectedMapCheck);
}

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
        if (ownTeam == 0)
            ownTeam = unit->team;
        const int32_t slot = client->GetUnitSlot(unit->unit->unitId);
        if (slot >= 0) {
            client->units[static_cast<size_t>(slot)] = unit->unit;
            client->unitContainers[static_cast<size_t>(slot)] = unit->container;
        }
    }
    GameTurnManager::PlayerList everyone;
    turnManager->GetTeamPlayers(0, everyone);
    std::set<uint8_t> teams;
    soloTeams = true;
    for (const IntrusivePtr<PlayerItem>& participant : everyone)
        soloTeams = soloTeams && teams.insert(participant->team).second;
    for (const IntrusivePtr<GameUnit>& unit : body.units)
        PlaceUnit(unit);
}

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
    unit->SetPosition(CellPoint(-1, -1), -1);
    unit->AddHitPoints(0);
    if (IntrusivePtr<UnitFigure> figure = unit->visual) {
        if (unit->relation != GameUnit::kRelationOwn)
            figure->color = TeamColorOr(participant->index, figure->color);
        figure->shadowColor = unit->relation == GameUnit::kRelationEnemy ? kEnemyShadowColor : UnitFigure::kDefaultShadowColor;
        if (spectator)
            figure->shadowColor = TeamColorOr(soloTeams ? participant->index : participant->team, figure->shadowColor);
        figure->ownerName = participant->player->GetNick();
    }
    UpdateTutorialEquip(unit);
}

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
    const int32_t count = std::clamp(view->GetWidth() * view->GetHeight() / kCellsPerBird, 1, kMaxBirds);
    const int32_t perKind = count / static_cast<int32_t>(setting.birds.size());
    for (int64_t kind : setting.birds)
        birdManager->SpawnBirds(static_cast<int32_t>(kind), perKind);
}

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
    if ((flags & GameParamsHeader::kFlagDuel) && !(flags & GameParamsHeader::kFlagAttackedMayLeave) && !spectator
        && own && own->GetNick() != m_params.header.creatorNick)
        PushNotice("$attack.cannotevade");
    const IntrusivePtr<ClanData>& ownClan = GameClient::Instance()->clanData;
    if (clanFeaturesEnabled || !own || own->clanId == 0 || !ownClan)
        return;
    std::vector<int16_t> active;
    ownClan->features.CollectActive(kActiveFeatureKind, active);
    ownClan->features.CollectActive(kPassiveFeatureKind, active);
    if (!active.empty())
        PushNotice("$ClanFeatures.disabled");
}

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

void BattleController::OnTutorialTrigger(IntrusivePtr<GameScript> script, std::string trigger)
{
    if (script)
        Instance()->Probe("OnTutorialTrigger", { static_cast<int64_t>(trigger.size()) });
}

void BattleController::RebuildVisibility(bool fromScratch)
{
    Probe("RebuildVisibility", { fromScratch });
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
    if (!participant || !participant->player)
        return;
    Probe("AddMarkObject", { participant->player->id, participant->markCell.x, participant->markCell.y });
    if (markManager)
        markManager->AddMark(participant);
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
