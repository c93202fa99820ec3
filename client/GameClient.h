#pragma once

#include "client/AccountInfo.h"
#include "client/LoginData.h"
#include "core/net/DataGram.h"
#include "core/net/ReceivedFrames.h"
#include "core/net/SocketClient.h"
#include "core/object/Singleton.h"
#include "core/task/Task.h"
#include "model/lobby/AwardCounters.h"
#include "model/lobby/BlockpostInfo.h"
#include "model/lobby/ClanBattleTagBlock.h"
#include "model/lobby/ClanData.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/ClanTop.h"
#include "model/lobby/MarketPage.h"
#include "model/lobby/MessageManager.h"
#include "model/lobby/Player.h"
#include "model/lobby/PlayerLockList.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/PlayerTop.h"
#include "model/lobby/ShopAssortment.h"
#include "model/lobby/ShopBonusManager.h"
#include "model/lobby/TimeSynchronizer.h"
#include "model/lobby/Tournament.h"
#include "model/world/GameContainer.h"
#include "model/world/LocationArea.h"
#include "model/world/Unit.h"

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

inline constexpr const char* kDefaultShopHost = "https://tarvex.example";
inline constexpr const char* kDefaultPlatformHost = "https://platform.tarvex.example";

// The session with a game server and the stores of everything the lobby knows about the own account.
class GameClient {
public:
    // Drives the session: one update of the singleton per run.
    class GCTask : public Task {
    public:
        GCTask();
        void Execute() override;
    };

    enum EState : int32_t {
        kStateNone = 0,
        kStateEntered = 1,
        kStateLobby = 2,
    };

    static constexpr int64_t kTaskPeriodMs = 10;
    // A payload stream grown past this for one large message is not kept for the next.
    static constexpr int32_t kKeptPayloadCapacity = 64 << 10;
    static constexpr int64_t kReceiveTimeoutMs = 120000;
    static constexpr int64_t kFlashIntervalMs = 1100;
    static constexpr int32_t kExitConnectionLost = 6;
    static constexpr uint8_t kSendOptions = 7;
    static constexpr uint16_t kMessageEnter = 13;
    static constexpr uint32_t kClientConstant = 52;
    static constexpr size_t kTeamSize = 3;
    static constexpr size_t kPlayerListCount = 4;
    static constexpr size_t kPlayerTopCount = 5;
    static constexpr size_t kClanTopCount = 11;

    enum EPlayerList : int32_t {
        kListLocation = 0,
        kListFriends = 1,
        kListIgnore = 2,
        kListClan = 3,
    };

    GameClient();
    virtual ~GameClient();

    static GameClient* Instance() { return Singleton<GameClient>::Instance(); }

    bool Connect(const std::string& host, uint16_t port);
    bool EnterGameServerByNick(const std::string& nick, int8_t serverId);
    bool Send(const IntrusivePtr<DataGram>& message);
    void Update();
    // The message's handler result; false for a queued battle message and an id without a handler.
    bool Dispatch(const IntrusivePtr<DataGram>& message);
    bool IsConnected() const;
    // Safe when already disconnected.
    void Disconnect();
    void ReturnToMainMenu();
    void Relaunch();
    void Reset();
    // True when no battle runs.
    bool AbortActivities(int32_t pauseMs);
    bool IsActionPaused() const;

    // The battle start was refused, but the server plays that battle on: its messages are dropped, with one log line,
    // until the next battle start or the location's own messages.
    void DropRefusedBattle();
    bool IsDroppingRefusedBattle() const { return m_refusedBattle; }

    void SetPauseIncoming(bool pause) { pauseIncoming = pause; }
    bool IsIncomingPaused() const { return pauseIncoming; }
    void SetFlashWindow(bool flash);
    int32_t GetState() const { return state; }

    bool IsInPlayerList(int32_t kind, const std::string& nick) const;
    // 1 friend, 2 ignored, 0 neither.
    int32_t GetRelation(const std::string& nick) const;
    bool IsOnMarket(int64_t itemId) const;
    // The slot 0 to 2 of the own unit, or -1 (also for id 0).
    int32_t GetUnitSlot(int64_t unitId) const;
    // The first slot whose container weighs more than its unit can carry, or -1.
    int32_t FindOverloadedUnit() const;
    bool IsTournamentMatchPhase() const;
    // Sends "/autocombat 1" or "/autocombat 0"; the value is kept only when the command went out.
    bool SetAutoCombat(bool on);

    // Reports going away after 5 and 15 minutes without input or focus, and coming back (message 116).
    void UpdateAwayState();
    // Counts down to the tournament's start in the chat.
    void UpdateTournamentNotices();
    // Counts down to the blockpost battles: the current area's own and, for clan members, the others'.
    void UpdateBlockpostNotices();
    // The moderator, trade and clan channels follow the own player's flags, location and clan.
    void UpdateStandardChannels();
    // A server file time on the local clock; unchanged before the clocks are compared.
    int64_t ToLocalTime(int64_t serverTime) const { return timeSync ? serverTime - timeSync->offset : serverTime; }
    // A local file time on the server's clock; unchanged before the clocks are compared.
    int64_t ToServerTime(int64_t localTime) const { return timeSync ? localTime + timeSync->offset : localTime; }
    // The eleven ranked clan lists from the clan rating and the clans known.
    void RebuildClanTagBlocks();
    // Merges a player-list event into the list of its kind and tells the user what changed.
    void OnPlayerEvent(int32_t kind, const IntrusivePtr<PlayerTagSortedBlock>& block);

    // The shop page addresses for the account; every query value percent-encoded.
    void BuildShopUrls();
    // Asks the platform to send the activation mail again; true when the web server answered.
    bool ResendActivation();
    // The market page of an item: the id in upper-case hexadecimal put in by text replacement.
    std::string GetShopMarketUrl(uint64_t itemId) const;

    IntrusivePtr<SocketClient> GetSocket() const { return m_socket; }
    IntrusivePtr<GCTask> GetTask() const { return m_task; }

    // What the session asks of the screens; the handlers install these at start-up.
    std::function<void()> onMainMenuRequested;
    // Open screens end their work; a pause of 0 also submits the shop's cart.
    std::function<void(int32_t pauseMs)> onActivitiesAbortRequested;
    std::function<void()> onRandomBattlePanelRefreshRequested;
    // The blockpost registration notices run only while the location screen is open.
    std::function<bool()> isLocationScreenOpen;
    std::function<void()> onBlockpostPanelRefreshRequested;

    IntrusivePtr<TimeSynchronizer> timeSync;
    int64_t bytesReceived { 0 };
    int64_t bytesSent { 0 };
    int32_t exitReason { 0 };
    AccountInfo account;
    PlayerLockList playerLocks;
    uint64_t machineId { 0 };
    LoginData loginData;
    bool autoCombat { false };
    IntrusivePtr<Tournament> tournament;
    IntrusivePtr<BlockpostInfo> blockpostInfo;
    IntrusivePtr<LocationArea> currentArea;
    std::string shopChargeUrl;
    std::string shopMarketUrl;
    std::string shopFreeUrl;
    // The game's web host of the shop pages and the maker's platform host.
    std::string shopHost { kDefaultShopHost };
    std::string platformHost { kDefaultPlatformHost };
    int32_t state { kStateNone };
    bool playRequested { false };
    int64_t lastChatTime { 0 };
    int64_t lastChargeTime { 0 };
    int64_t actionPauseUntil { 0 };

    IntrusivePtr<ClanTagBlock> allClans;
    IntrusivePtr<ClanBattleTagBlock> clanBattles;
    IntrusivePtr<ClanDiplomacyTagBlock> clanDiplomacy;
    std::set<uint16_t> hostileClans;
    std::set<uint16_t> enemyClans;
    IntrusivePtr<ClanTop> clanTop;
    int64_t clanTopTime { 0 };
    std::array<IntrusivePtr<ClanTagBlock>, kClanTopCount> clanTopLists;

    IntrusivePtr<PlayerTop> playerTop;
    int64_t playerTopTime { 0 };
    std::array<IntrusivePtr<PlayerTagBlock>, kPlayerTopCount> topLists;
    std::array<int16_t, kPlayerTopCount> topPlaces {};

    std::array<IntrusivePtr<PlayerTagSortedBlock>, kPlayerListCount> playerLists;
    std::array<bool, kPlayerListCount> playerListDirty {};
    uint8_t awayState { 0 };
    MessageManager messages;
    ShopBonusManager shopBonuses;

    IntrusivePtr<Player> ownPlayer;
    IntrusivePtr<GameContainer> storage;
    std::array<IntrusivePtr<Unit>, kTeamSize> units;
    std::array<IntrusivePtr<GameContainer>, kTeamSize> unitContainers;
    IntrusivePtr<ClanData> clanData;
    int32_t previousLevel { 0 };
    AwardCounters previousAwards;

    IntrusivePtr<MarketPage> marketPage;
    IntrusivePtr<MarketPage> marketPage2;
    IntrusivePtr<MarketPage> marketRecord;
    std::set<int64_t> marketIds;
    IntrusivePtr<ShopAssortment> shopAssortment;

    bool pauseIncoming { false };
    int64_t flashTime { 0 };
    int64_t lastTournamentNotice { 0 };
    int64_t blockpostNoticeHold { 0 };

private:
    void EndSession();
    bool SendEnterGame();

    // The connection once it is made: takes the receive time-out and the frames sent while connecting.
    NetClient* OpenClient();
    // A connect that ended before the connection was made.
    bool ConnectFailed() const;
    void DropFailedConnect();
    // The oldest taken frame's payload, out of the queue.
    IntrusivePtr<MemoryFile> TakeFramePayload();

    IntrusivePtr<SocketClient> m_socket;
    IntrusivePtr<GCTask> m_task;
    std::string m_connectHost;
    uint16_t m_connectPort { 0 };
    bool m_opened { false };
    std::vector<IntrusivePtr<NetDatagram>> m_waiting;
    // The frames taken from the connection in one go, dispatched one an update.
    ReceivedFrames m_frames;
    // The payload of the frame dispatched, in this one stream while no handler keeps it.
    IntrusivePtr<MemoryFile> m_payload;
    // The received messages are read into this one datagram while no handler keeps it.
    IntrusivePtr<DataGram> m_received;
    bool m_refusedBattle { false };
    bool m_refusedBattleLogged { false };
};

// The login digest of a password: its MD5 as 32 upper-case hexadecimal digits.
std::string MakePasswordDigest(const std::string& password);

// The command line's secret is a digest when it has exactly 32 characters (either case, kept in upper case), else a
// password (or nothing).
void SetLoginCredentials(LoginData& data, const std::string& login, const std::string& secret);

// The id is the own player's; never for id 0.
bool IsOwnPlayerId(int64_t id);
// The own player lists a unit of that id.
bool IsOwnUnit(int64_t unitId);
