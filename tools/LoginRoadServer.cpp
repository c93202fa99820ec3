// The road server: a stand-in for the authorization and game servers that plays scripted answers, for tools/run.sh
// and the screenshot road. It refuses every login but the password "right-password" (with any login), then offers
// two nicks and two game servers, takes the sign-in and brings the player into the lobby after play, where others
// stand and talk and games are open; a player comes and one goes, and the player's chat lines come back as the
// area's. With --battle it then starts the end-to-end road's battle and gives the player the turn, whose end brings
// the result and the way back into the lobby. It prints its two ports, the authorization server's first, and runs
// until it is ended. The map generator reads data/ in the working folder.
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/util/file/BaseFile.h"
#include "support/AccountWire.h"
#include "support/BattleRoad.h"
#include "support/DataItems.h"
#include "support/LobbyWire.h"
#include "support/LoginRoadLobby.h"
#include "support/PreGameWire.h"
#include "support/ScriptedPeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr const char* kRightPassword = "right-password";
constexpr const char* kHash = "road-account-hash";
constexpr uint8_t kWrongPassword = 6;
constexpr int64_t kPollMs = 20;
constexpr auto kReplyDelay = std::chrono::milliseconds(1500);
constexpr int64_t kCharacterId = 77;
constexpr uint16_t kCharacterLevel = 3;
// Within level 3 (4150 to 8700), also after the battle's experience.
constexpr int32_t kCharacterExperience = 4600;
constexpr int64_t kServerTime = 133000000000000000LL;
constexpr const char* kNick = "Kestrel";
// The lobby's players change this long after it opened; the battle starts after the road has chatted there.
constexpr auto kChangesDelay = std::chrono::milliseconds(1000);
// The turn and the battle's time left.
constexpr auto kBattleDelay = std::chrono::milliseconds(12000);
constexpr uint32_t kTurnMs = 90000;
constexpr int64_t kBattleLeftMs = 540000;
constexpr int64_t kOwnId = 700;
constexpr auto kKeepAlivePeriod = std::chrono::seconds(30);
constexpr uint8_t kTurnPoints = 20;
// The second rifle's scope is built in; the parts run silencer, optic, launcher, blade, laser. The outfits are written
// from ids alone: the server loads no data, which would start the engine and its signal handling.
constexpr size_t kOpticPart = 1;
constexpr uint16_t kBuiltInOptic = 50111;

// The own player is past the tutorial, so the lobby opens on its game list; the battle's player has its unit.
Bytes OwnPlayerWire(bool battle)
{
    constexpr uint8_t kPlayer = 1;
    constexpr uint8_t kFirstUnit = 4;
    Player own;
    own.id = kOwnId;
    own.SetNick(kNick);
    own.level = kCharacterLevel;
    own.counters[0] = kCharacterExperience;
    own.shortValues[2] = 1;
    own.flags = Player::kFlagMale;
    if (!battle)
        return Concat({ { kPlayer }, PlayerWire(own) });
    own.unitIds = { BattleRoad::kOwnUnit, 0, 0 };
    Unit unit(kOwnId, BattleRoad::kOwnUnit);
    unit.face = BattleRoad::OwnUnitLook();
    return Concat({ { kPlayer | kFirstUnit }, PlayerWire(own), UnitWire(unit) });
}

// The area's games: two open ones, one of them a fame game with a percent sign in its title, and a started one.
Bytes AreaGamesWire()
{
    return GameListWire(true,
        { { .id = 41, .nick = "Ann", .title = "Harbour brawl", .levelMin = 1, .levelMax = 10 },
            { .id = 42, .flags = 0x0010, .nick = LoginRoad::kIconNick, .title = "50% for the bold", .type = 0,
                .teams = 4, .levelMin = 3, .levelMax = 3 },
            { .id = 38, .flags = 0x0001, .nick = "Cid", .title = "Duel at the pier", .type = 3, .levelMin = 5,
                .levelMax = 20 } });
}

// The login's digest sits after the 16-bit type and the login text.
std::string DigestOf(const IntrusivePtr<DataGram>& message)
{
    IntrusivePtr<BaseFile> body = message->body;
    if (!body)
        return "";
    body->Seek(0, BaseFile::kSeekBegin);
    uint16_t type = 0;
    std::string login;
    std::string digest;
    *body >> type >> login >> digest;
    return digest;
}

class Road {
public:
    explicit Road(bool battle)
        : m_battle(battle)
    {
    }

    void Run()
    {
        std::printf("%u %u\n", static_cast<uint32_t>(m_auth.GetPort()), static_cast<uint32_t>(m_game.GetPort()));
        std::fflush(stdout);
        for (;;) {
            ServeAuthorization();
            ServeGame();
            ChangePlayersWhenDue();
            StartBattleWhenDue();
            KeepAliveWhenDue();
        }
    }

private:
    void ServeAuthorization()
    {
        if (!m_auth.IsConnected() && !m_auth.Accept(kPollMs))
            return;
        m_auth.Pump();
        if (m_auth.GetMessages().empty()) {
            if (m_auth.HasClientClosed())
                m_auth.Close();
            return;
        }
        const bool right = DigestOf(m_auth.GetMessages().front()) == MakePasswordDigest(kRightPassword);
        std::this_thread::sleep_for(kReplyDelay);
        const Bytes reply = right ? LoginReplyWire(false, { { kNick, 1, 3 }, { "Wren", 0, 0 } },
                                        { { m_game.GetPort(), 1, "Northern front" }, { m_game.GetPort(), 2, "Southern front" } })
                                  : LoginRefusalWire(kWrongPassword);
        m_auth.Send(Message(7, reply));
        m_auth.ClearReceived();
        m_auth.WaitForClientClose();
        m_auth.Close();
    }

    void ServeGame()
    {
        if (!m_game.IsConnected() && !m_game.Accept(kPollMs))
            return;
        m_game.Pump();
        for (const IntrusivePtr<DataGram>& message : m_game.GetMessages())
            Answer(*message);
        m_game.ClearReceived();
        if (m_game.HasClientClosed())
            m_game.Close();
    }

    void Answer(const DataGram& message)
    {
        const uint16_t type = message.type;
        const char* nick = kNick;
        if (type == 13) {
            std::this_thread::sleep_for(kReplyDelay);
            m_game.Send(Message(13, EnterReplyWire(nick, kHash, kServerTime)));
            m_game.Send(Message(104, AccountUpdateWire(nick, kHash, kCharacterId, kCharacterLevel)));
        } else if (type == 103) {
            m_game.Send(Message(105, OwnPlayerWire(m_battle)));
            m_game.Send(Message(201, LoginRoad::LobbyEntryWire(nick)));
            m_game.Send(Message(205, LoginRoad::LobbyOnlineWire()));
            m_changesDue = true;
            m_battleDue = m_battle;
            m_lobbyOpened = std::chrono::steady_clock::now();
        } else if (type == kMessageChatText) {
            EchoChatLine(message);
        } else if (type == 513 && m_inBattle) {
            // The turn's end closes the battle: the result, and at once the way back into the area, with its
            // players and games as they were; the chat keeps what it showed.
            m_inBattle = false;
            m_game.Send(Message(502, BattleRoad::WonResultWire(nick)));
            m_game.Send(Message(201, LoginRoad::LobbyEntryWire(nick, false)));
            m_game.Send(Message(205, LoginRoad::LobbyOnlineWire()));
            m_game.Send(Message(402, AreaGamesWire()));
        }
    }

    // The line said in the area comes back from the server with the sender's nick.
    void EchoChatLine(const DataGram& message)
    {
        IntrusivePtr<BaseFile> body = message.body;
        if (!body)
            return;
        body->Seek(0, BaseFile::kSeekBegin);
        uint16_t type = 0;
        std::string target;
        std::string text;
        *body >> type >> target >> text;
        if (!target.empty() || text.empty() || text.front() == '/')
            return;
        m_game.Send(Message(kMessageChatText, Concat({ WireText(kNick), WireText(""), WireText(text) })));
    }

    void ChangePlayersWhenDue()
    {
        if (!m_changesDue || !m_game.IsConnected() || std::chrono::steady_clock::now() < m_lobbyOpened + kChangesDelay)
            return;
        m_changesDue = false;
        m_game.Send(Message(202, LoginRoad::LobbyArrivalWire()));
        m_game.Send(Message(203, LoginRoad::LobbyLeaverWire()));
        // The game list goes to the lobby once it is open.
        m_game.Send(Message(402, AreaGamesWire()));
    }

    // The own unit stands armed, with points to spend in its turn.
    void StartBattleWhenDue()
    {
        if (!m_battleDue || !m_game.IsConnected() || std::chrono::steady_clock::now() < m_lobbyOpened + kBattleDelay)
            return;
        m_battleDue = false;
        m_inBattle = true;
        const int32_t mapCheck = GeneratedMapCheck(BattleRoad::kYard, BattleRoad::kSeed, 0);
        BattleStartSpec spec = BattleRoad::TwoSides(kOwnId, kNick, mapCheck);
        for (BattleStartSpec::BattleUnit& unit : spec.units)
            unit.level = BattleRoad::kArmedLevel;
        m_game.Send(Message(505, BattleStartWire(spec)));
        // What each unit holds and wears, as the server shows it to everyone.
        OutfitInfo ownOutfit;
        ownOutfit.weapons[0].protoId = kRifleProto;
        OutfitInfo rivalOutfit;
        rivalOutfit.weapons[0].protoId = kSecondRifleProto;
        rivalOutfit.weapons[0].parts[kOpticPart] = kBuiltInOptic;
        rivalOutfit.armorProtoId = kVestProto;
        m_game.Send(Message(506, BattleRoad::UnitOutfitWire(BattleRoad::kOwnUnit, ownOutfit)));
        m_game.Send(Message(506, BattleRoad::UnitOutfitWire(BattleRoad::kRivalUnit, rivalOutfit)));
        m_game.Send(Message(511, BattleRoad::UnitsOnMapWire()));
        m_game.Send(Message(518, BattleRoad::ArmedInventoryWire()));
        m_game.Send(Message(507, BattleRoad::ActionPointsWire(BattleRoad::kOwnUnit, kTurnPoints)));
        m_game.Send(Message(512, BattleRoad::TurnWire(kOwnId, kTurnMs, kBattleLeftMs)));
    }

    // The client ends a connection that has been silent for two minutes; the player may well stay that long.
    void KeepAliveWhenDue()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!m_game.IsConnected() || now < m_lastKeepAlive + kKeepAlivePeriod)
            return;
        m_lastKeepAlive = now;
        m_game.SendKeepAlive();
    }

    ScriptedPeer m_auth;
    ScriptedPeer m_game;
    bool m_battle { false };
    bool m_battleDue { false };
    bool m_inBattle { false };
    bool m_changesDue { false };
    std::chrono::steady_clock::time_point m_lobbyOpened;
    std::chrono::steady_clock::time_point m_lastKeepAlive;
};

}

int main(int argc, char** argv)
{
    // The map generator starts the engine: without a display, and without SDL's own SIGTERM and SIGINT handlers,
    // which would keep the server running when it is told to end.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    BaseFile::ShortStringLengths = true;
    Road road(argc > 1 && std::strcmp(argv[1], "--battle") == 0);
    road.Run();
    return 0;
}
