/*
 * Runs the session with the game server: it connects, sends the enter request, passes incoming
 * messages on and clears the session's data at the end. A periodic task calls Update, which
 * finishes a pending connect, notices a lost connection and takes at most one received frame per
 * pass to Dispatch; from there a message goes to the running battle's queue or to its handler.
 * Outgoing frames wait in m_waiting until OpenClient first sees the connection's NetClient.
 * Disconnect drops the connection, Reset the session data, and EndSession does both and also ends
 * the battle and removes the screens.
 */
#include "client/GameClient.h"

#include "client/AutorizationClient.h"
#include "client/BattleSession.h"
#include "client/ChatSender.h"
#include "client/MessageDispatch.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "client/messages/TradeRequests.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/LoaderStart.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/Md5.h"
#include "gui/LinkManager.h"
#include "gui/Screen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/ChatLinkHandlers.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/SessionState.h"
#include "platform/WindowAttention.h"
#include "rules/GameRules.h"

namespace {

bool IsScreenOpen(EScreenName name)
{
    return ScreenManager::Instance()->FindByName(ScreenNames[name]) != nullptr;
}

bool IsBattleRunning()
{
    return BattleSession::Current().IsRunning();
}

bool LookUpIgnored(const std::string& nick, MessageQueue::IgnoreOptions& options)
{
    // The options are written only for an ignored nick; otherwise they stay as the caller passed
    // them.
    if (!GameClient::Instance()->IsInPlayerList(GameClient::kListIgnore, nick))
        return false;
    const UserSettings& settings = UserConfig::Instance()->settings;
    options = { settings.ignore[UserSettings::kIgnoreMessageCommon], settings.ignore[UserSettings::kIgnoreMessageTeam],
        settings.ignore[UserSettings::kIgnoreMessagePrivate] };
    return true;
}

}

GameClient::GCTask::GCTask()
    : Task("GameClient")
{
}

void GameClient::GCTask::Execute()
{
    GameClient::Instance()->Update();
}

GameClient::GameClient()
{
    LinkManager* links = LinkManager::Instance();
    links->RegisterHandler("www", MakeCounted<LinkHandler_WWW>());
    links->RegisterHandler("nick", MakeCounted<LinkHandler_Nick>(messages));
    links->RegisterHandler("ip", MakeCounted<LinkHandler_IP>(messages));
    // These are addresses of this object's own members, so the destructor has to detach them.
    SessionState::Instance()->AttachStores({ &ownPlayer, &timeSync, &allClans, &marketIds, &clanDiplomacy });
    MessageQueue::Instance()->InstallIgnoreLookup(&LookUpIgnored);
    messages.onChatSendRequested = [](const std::string& target, const std::string& text) {
        return SendChatText(target, text, true);
    };
    messages.onWhoisRequested = SendWhois;
    messages.onWindowFlashRequested = [] { GameClient::Instance()->SetFlashWindow(true); };
    messages.currentAreaTitle = [] {
        const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
        return area ? area->GetTitle() : std::string();
    };
    // A new client starts from the same state that the end of a session leaves.
    Reset();
}

GameClient::~GameClient()
{
    // Singletons may be destroyed in any order at exit, and each is tested before its Instance()
    // is used.
    if (!Singleton<SessionState>::IsDestroyed())
        SessionState::Instance()->DetachStores();
    if (!Singleton<MessageQueue>::IsDestroyed())
        MessageQueue::Instance()->InstallIgnoreLookup(nullptr);
    if (m_task && !Singleton<Application>::IsDestroyed())
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
}

// True means that the connect has begun, not that it is complete. A failure that shows later is
// found by Update; frames sent meanwhile are held back.
bool GameClient::Connect(const std::string& host, uint16_t port)
{
    Disconnect();
    m_socket = MakeCounted<SocketClient>(host, port);
    m_connectHost = host;
    m_connectPort = port;
    // Lets OpenClient do its one-time set-up again for the new socket.
    m_opened = false;
    m_waiting.clear();
    // Carries the connect as far as it goes without waiting; the task's passes do the rest.
    m_socket->Poll(0);
    if (ConnectFailed()) {
        DropFailedConnect();
        return false;
    }
    OpenClient();
    if (!m_task) {
        m_task = MakeCounted<GCTask>();
        Application::Instance()->GetTaskManager()->AddTask(m_task, kTaskPeriodMs);
    }
    return true;
}

// Returns null while the connect is still under way. The first call that finds a client sets the
// timeout and sends the waiting frames in the order they were queued; later calls just return the
// client.
NetClient* GameClient::OpenClient()
{
    NetClient* client = m_socket ? m_socket->GetClient().Get() : nullptr;
    if (!client || m_opened)
        return client;
    // From here on ConnectFailed is false, so a disconnect counts as a lost connection and not as
    // a failed connect.
    m_opened = true;
    client->SetReceiveTimeout(kReceiveTimeoutMs);
    for (const IntrusivePtr<NetDatagram>& frame : m_waiting)
        client->Send(frame, kSendOptions);
    m_waiting.clear();
    return client;
}

bool GameClient::ConnectFailed() const
{
    return m_socket && !m_opened && m_socket->IsDisconnected();
}

// Drops the socket with the frames queued in both directions and stops the task. No logout is
// sent, as there was no connection to carry it, and state stays as it is for Update to judge.
void GameClient::DropFailedConnect()
{
    LogLine(LogLevelWarning) << "GameClient: cannot connect to " << OutsideText(m_connectHost) << ":"
                             << static_cast<uint32_t>(m_connectPort);
    m_socket.Reset();
    m_waiting.clear();
    m_frames.Clear();
    if (m_task)
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
    m_task.Reset();
}

bool GameClient::EnterGameServerByNick(const std::string& nick, int8_t serverId)
{
    IntrusivePtr<GameServerInfo> server = FindGameServerById(loginData.servers, serverId);
    if (!server) {
        LogLine(LogLevelError) << "EnterGameServerByNick(): GameServer not found!";
        return false;
    }
    const std::string& authHost = AutorizationClient::Instance()->host;
    // A host set for the authorization server replaces the listed one; the port stays that of the
    // game server entry.
    if (!authHost.empty())
        server->host = authHost;
    LogLine(LogLevelInfo) << "Entering GameServer: " << OutsideText(server->host) << ":" << static_cast<uint32_t>(server->port)
                          << " by nick: " << OutsideText(nick);
    if (!Connect(server->host, server->port)) {
        LogLine(LogLevelError) << "Unable to connect GameServer";
        return false;
    }
    // Stored only after the connect has begun, so a failed attempt leaves the earlier nick and
    // server in place. SendEnterGame reads the nick from here, so this must come first.
    loginData.nick = nick;
    loginData.serverId = serverId;
    return SendEnterGame();
}

// The server reads the fields in the order written here, so the order and the types are part of
// the protocol. The frame usually waits in m_waiting, as the connect may not be complete yet.
bool GameClient::SendEnterGame()
{
    IntrusivePtr<DataGram> message = MakeCounted<DataGram>(kMessageEnter);
    IntrusivePtr<MemoryFile> body = MakeCounted<MemoryFile>();
    *body << loginData.login << loginData.passwordDigest << loginData.nick << kClientConstant
          << static_cast<uint32_t>(GameRules::Instance()->version);
    message->body = body;
    return Send(message);
}

// True also covers a frame that was merely queued because the connect is not complete; such a
// frame is lost if the connect then fails.
bool GameClient::Send(const IntrusivePtr<DataGram>& message)
{
    if (!IsConnected()) {
        LogLine(LogLevelWarning) << "Cannot send data: game is not connected to server";
        return false;
    }
    // The payload is the message's own stream; no receive reserve.
    IntrusivePtr<NetDatagram> frame = MakeCounted<NetDatagram>(0);
    frame->payload = DataGramToStream(message);
    if (!frame->payload)
        return false;
    // Counts payload bytes when the message is accepted, so frames that still wait are included.
    bytesSent += frame->payload->GetSize();
    NetClient* client = OpenClient();
    if (!client) {
        m_waiting.push_back(frame);
        return true;
    }
    return client->Send(frame, kSendOptions);
}

bool GameClient::IsConnected() const
{
    return m_socket && !m_socket->IsDisconnected();
}

void GameClient::Update()
{
    const int64_t now = CoreNow();
    // flashTime is 0 while flashing is off, else the time of the last flash. SetFlashWindow starts
    // it at 1, which is so far back that the next pass flashes at once instead of waiting out an
    // interval.
    if (flashTime != 0 && flashTime + kFlashIntervalMs < now) {
        SceneGraph* graph = SceneGraph::Current();
        if (graph && graph->GetEngine())
            platform::FlashWindow(graph->GetEngine()->System_GetState(HGE_HWND));
        flashTime = now;
    }
    if (ConnectFailed()) {
        DropFailedConnect();
        // Without a session there is nothing to end. Otherwise the socket is gone, IsConnected is
        // false, and the branch below returns to the main menu.
        if (state == kStateNone)
            return;
    }
    NetClient* client = OpenClient();
    if (!IsConnected() && state != kStateNone) {
        // In a battle the connection's own line went to the battle log; the program's log is back once it ends.
        const bool inBattle = IsBattleRunning();
        // Read now, as is inBattle: ReturnToMainMenu releases the socket, after which client must
        // not be used, and it ends the battle.
        const std::string cause = client ? client->GetDisconnectText() : std::string();
        // Set before the return to the menu; Reset leaves it alone, so the reason outlives the
        // session.
        exitReason = kExitConnectionLost;
        ReturnToMainMenu();
        if (inBattle)
            LogLine(LogLevelWarning) << "GameClient: the connection was lost in the battle: disconnected "
                                     << (cause.empty() ? std::string("for no reason the connection knows") : cause);
        return;
    }
    if (!pauseIncoming && client && IsConnected()) {
        // A new batch is taken only when the last one is used up, which keeps the frames in order.
        // With three frames received, three passes handle them.
        if (m_frames.Empty())
            client->TakeReceived(m_frames);
        if (!m_frames.Empty()) {
            // Out of the queue before the handler runs: a handler may disconnect, which empties it.
            const IntrusivePtr<MemoryFile> payload = TakeFramePayload();
            Dispatch(DataGramFromStream(payload, m_received));
            // The payload goes with the frame, as a datagram of its own would have taken it.
            if (m_received->GetRefCount() == 1)
                m_received->body.Reset();
        }
    }
    UpdateTournamentNotices();
    UpdateBlockpostNotices();
    UpdateAwayState();
    // Comes after the dispatch, so the battle's run follows any message queued for it in this
    // pass.
    BattleSession::Current().Update();
}

// Moves the front frame into a stream that is reused from frame to frame. A new one is made when
// someone still holds the old stream, whose content must not change under them, or when a large
// frame has grown it beyond the capacity worth keeping.
IntrusivePtr<MemoryFile> GameClient::TakeFramePayload()
{
    const int32_t size = m_frames.Front().size;
    if (!m_payload || m_payload->GetRefCount() != 1 || m_payload->GetCapacity() > kKeptPayloadCapacity)
        m_payload = MakeCounted<MemoryFile>();
    // The payload belongs to the front frame, so it has to be taken over before the pop.
    m_payload->Assign(m_frames.FrontPayload(), size);
    m_frames.PopFront();
    bytesReceived += size;
    return m_payload;
}

// Gives the handler's result. False does not have to mean an error: it is also returned for a
// message queued for the battle and for one dropped on purpose.
bool GameClient::Dispatch(const IntrusivePtr<DataGram>& message)
{
    if (!message)
        return false;
    const uint16_t id = message->type;
    const int64_t size = message->body ? message->body->GetSize() : 0;
    const int64_t total = AddDispatchedBytes(size);
    if (Config::Instance()->data->debugInfo && Screen::IsDebugOverlayShown()) {
        MessageQueue::Instance()->Push(
            MakeCounted<MSGData>("", "", "* received: " + std::to_string(size) + " / " + std::to_string(total)));
    }
    if (m_refusedBattle) {
        // The next battle start or a location message ends the dropping, and that message itself
        // goes on to normal handling below.
        if (id == kMessageBattleStart || IsLocationMessage(id)) {
            m_refusedBattle = false;
        } else if (IsBattleMessage(id)) {
            // One line per refused battle, however many of its messages arrive.
            if (!m_refusedBattleLogged)
                LogLine(LogLevelWarning) << "Client: the battle was not started; its messages (first " << static_cast<uint32_t>(id)
                                         << ") are dropped until the next battle start or the location's messages";
            m_refusedBattleLogged = true;
            return false;
        }
    }
    if (IsBattleMessage(id) && IsBattleRunning()) {
        // The result is still queued, but the frames behind it are to wait: Update takes none
        // while pauseIncoming is set.
        if (id == kMessageBattleResult)
            SetPauseIncoming(true);
        BattleSession::Current().QueueDatagram(message);
        return false;
    }
    if (id == kMessageDropped)
        return false;
    MessageHandler handler = FindMessageHandler(id);
    if (!handler) {
        LogLine(LogLevelWarning) << "Client: unknown command: " << static_cast<uint32_t>(id);
        return false;
    }
    return handler(message);
}

// Makes Dispatch discard the messages of a battle that was not started. Clearing the second flag
// allows one new log line for this battle.
void GameClient::DropRefusedBattle()
{
    m_refusedBattle = true;
    m_refusedBattleLogged = false;
}

void GameClient::Disconnect()
{
    if (m_task)
        Application::Instance()->GetTaskManager()->RemoveTask(m_task);
    if (IsConnected()) {
        SendLogout();
        // The logout may only have been queued. This gives the queue a last chance to leave before
        // the close; if there is still no client, it is discarded below.
        OpenClient();
        m_socket->Close();
    }
    m_socket.Reset();
    m_waiting.clear();
    m_frames.Clear();
    // With no state set, Update does not take the missing connection for a lost one.
    state = kStateNone;
    m_task.Reset();
}

void GameClient::EndSession()
{
    Disconnect();
    Reset();
    BattleSession& battle = BattleSession::Current();
    battle.EndBattle();
    battle.ClearQueue();
    ScreenManager::Instance()->RemoveAll();
}

void GameClient::ReturnToMainMenu()
{
    EndSession();
    // Called last, because EndSession removes every screen and would take a menu opened earlier
    // with it.
    if (onMainMenuRequested)
        onMainMenuRequested();
}

void GameClient::Relaunch()
{
    EndSession();
    Application::Instance()->Shutdown(0);
    StartConfiguredLoader("Launch tarvex: ");
}

// Puts the session's data back to its starting values. The connection, loginData, exitReason and
// the byte counters are not touched, so whoever needs those cleared must do it separately.
void GameClient::Reset()
{
    pauseIncoming = false;
    m_refusedBattle = false;
    playerTop.Reset();
    clanTop.Reset();
    timeSync.Reset();
    flashTime = 0;
    lastTournamentNotice = 0;
    blockpostNoticeHold = 0;
    awayState = 0;
    actionPauseUntil = 0;
    allClans.Reset();
    currentArea.Reset();
    blockpostInfo.Reset();
    state = kStateNone;
    autoCombat = false;
    tournament = MakeCounted<Tournament>();
    lastChatTime = 0;
    lastChargeTime = 0;
    clanBattles = MakeCounted<ClanBattleTagBlock>();
    clanDiplomacy = MakeCounted<ClanDiplomacyTagBlock>();
    marketPage = MakeCounted<MarketPage>();
    marketPage2 = MakeCounted<MarketPage>();
    marketRecord.Reset();
    marketIds.clear();
    hostileClans.clear();
    enemyClans.clear();
    ownPlayer.Reset();
    storage.Reset();
    clanData.Reset();
    for (size_t slot = 0; slot < kTeamSize; ++slot) {
        // Slots get a unit of id 0 instead of null, which is why GetUnitSlot refuses to look up id
        // 0.
        units[slot] = MakeCounted<Unit>(0, 0);
        unitContainers[slot].Reset();
    }
    previousLevel = 0;
    previousAwards.Clear();
    shopBonuses.Clear();
    for (size_t kind = 0; kind < kPlayerListCount; ++kind) {
        playerLists[kind].Reset();
        playerListDirty[kind] = true;
    }
    clanTopTime = 0;
    playerTopTime = 0;
    for (size_t list = 0; list < kPlayerTopCount; ++list) {
        topLists[list].Reset();
        topPlaces[list] = 0;
    }
    for (IntrusivePtr<ClanTagBlock>& list : clanTopLists)
        list.Reset();
}

// Starts the action pause and stops what the player has under way. The result is false while a
// battle runs, and an open trade is then not cancelled either.
bool GameClient::AbortActivities(int32_t pauseMs)
{
    actionPauseUntil = CoreNow() + pauseMs;
    if (autoCombat)
        SetAutoCombat(false);
    if (onActivitiesAbortRequested)
        onActivitiesAbortRequested(pauseMs);
    const bool battle = IsBattleRunning();
    if (!battle && IsScreenOpen(kTradeScreen))
        SendTradeCancel();
    return !battle;
}

bool GameClient::IsActionPaused() const
{
    // The end is exclusive: a pause of 3000 ms begun at 10000 is over at 13000.
    return CoreNow() < actionPauseUntil;
}

void GameClient::SetFlashWindow(bool flash)
{
    // A repeated request leaves a running flash alone, so it does not restart the interval.
    if (flash && flashTime == 0)
        flashTime = 1;
    else if (!flash)
        flashTime = 0;
}

bool GameClient::IsInPlayerList(int32_t kind, const std::string& nick) const
{
    // An unknown kind and a list that has not arrived both count as not being on the list.
    if (kind < 0 || static_cast<size_t>(kind) >= kPlayerListCount || !playerLists[kind])
        return false;
    return playerLists[kind]->FindByNick(nick) != nullptr;
}

int32_t GameClient::GetRelation(const std::string& nick) const
{
    // Friends are looked up first, so a nick on both lists counts as a friend.
    if (IsInPlayerList(kListFriends, nick))
        return kListFriends;
    if (IsInPlayerList(kListIgnore, nick))
        return kListIgnore;
    return 0;
}

bool GameClient::IsOnMarket(int64_t itemId) const
{
    return itemId != 0 && marketIds.contains(itemId);
}

int32_t GameClient::GetUnitSlot(int64_t unitId) const
{
    // Empty slots hold units of id 0.
    if (unitId == 0)
        return -1;
    for (size_t slot = 0; slot < kTeamSize; ++slot) {
        if (units[slot] && units[slot]->unitId == unitId)
            return static_cast<int32_t>(slot);
    }
    return -1;
}

// Finds the first unit that carries more than its capacity, or -1. Slots without a unit or
// container are passed over.
int32_t GameClient::FindOverloadedUnit() const
{
    constexpr int32_t kCarryingCapacityStat = 0;
    const int32_t level = ownPlayer ? ownPlayer->level : 0;
    for (size_t slot = 0; slot < kTeamSize; ++slot) {
        if (!units[slot] || !unitContainers[slot])
            continue;
        StatBonus bonus;
        units[slot]->stats->ComputeBonus(bonus, level);
        // The clan's bonus is added to each unit's own before the comparison.
        if (clanData)
            bonus.Add(clanData->bonus);
        // A full load is still allowed: with a capacity of 50, weight 50 passes and 51 is
        // reported.
        if (bonus.GetStat(kCarryingCapacityStat) < unitContainers[slot]->GetWeight())
            return static_cast<int32_t>(slot);
    }
    return -1;
}

bool GameClient::IsTournamentMatchPhase() const
{
    return tournament && tournament->IsActive() && tournament->matchState.state == TournamentMatchState::kStateMatch;
}

bool GameClient::SetAutoCombat(bool on)
{
    // The flag and the panel change only if the command was accepted. A switch within 500 ms of
    // another chat message fails the flood check and leaves both unchanged.
    if (!SendChatText("", on ? "/autocombat 1" : "/autocombat 0", true))
        return false;
    autoCombat = on;
    if (onRandomBattlePanelRefreshRequested)
        onRandomBattlePanelRefreshRequested();
    return true;
}

std::string MakePasswordDigest(const std::string& password)
{
    // Upper-case hex is the form that goes into the enter request.
    return ToUpper(Md5::HashToHex(password));
}

void SetLoginCredentials(LoginData& data, const std::string& login, const std::string& secret)
{
    data.login = login;
    // The length alone tells a digest from a password. An empty secret matches neither branch: the
    // login changes, while the stored password and digest stay.
    if (secret.size() == LoginData::kDigestLength) {
        // md5sum prints lower case; the wire carries upper case.
        data.passwordDigest = ToUpper(secret);
        data.password.clear();
    } else if (!secret.empty()) {
        data.password = secret;
        data.passwordDigest = MakePasswordDigest(secret);
    }
}

bool IsOwnPlayerId(int64_t id)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // Id 0 stands for no player and is never the own one, even if the own player's id is still 0.
    return id != 0 && own && own->id == id;
}

bool IsOwnUnit(int64_t unitId)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // Before the own player is known, no unit counts as own.
    return own && own->FindUnitIndex(unitId) >= 0;
}
