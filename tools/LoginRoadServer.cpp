// The road server: a stand-in for the authorization and game servers that plays scripted answers, for tools/run.sh
// and the screenshot road. It plays the account of tests/support/RoadAccount.h: it refuses every login but the
// password "right-password" (with any login), then offers the account's two nicks and two game servers, and plays
// the nick the player chose: its player, past the tutorial, and its team come into the lobby after play, where others
// stand and talk and games are open; a player comes and one goes, and the player's chat lines come back on their
// channel. With --battle it then starts the road's battle (tests/support/RoadBattle.h), which answers a walk, a
// shot, the end of the turn and leaving; its result leads back into the lobby. It prints its two ports, the
// authorization server's first, and runs until it is ended. The rules, the prototypes and the map generator read
// data/ in the working folder.
//
//     login_road_server [--battle] [--no-delays]
//
// --no-delays answers at once and starts the battle as soon as the lobby is open, for tests.
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "core/util/file/BaseFile.h"
#include "support/AccountWire.h"
#include "support/LoginRoadLobby.h"
#include "support/RoadAccount.h"
#include "support/RoadBattle.h"
#include "support/ScriptedPeer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

constexpr const char* kHash = "road-account-hash";
constexpr uint8_t kWrongPassword = 6;
constexpr uint8_t kUnknownNick = 2;
constexpr int64_t kPollMs = 20;
constexpr auto kKeepAlivePeriod = std::chrono::seconds(30);

constexpr uint16_t kMessageLogin = 7;
constexpr uint16_t kMessageEnter = 13;
constexpr uint16_t kMessagePlay = 103;
constexpr uint16_t kMessageAccount = 104;
constexpr uint16_t kMessageOwnPlayer = 105;
constexpr uint16_t kMessageAreaEntry = 201;
constexpr uint16_t kMessageArrival = 202;
constexpr uint16_t kMessageLeaver = 203;
constexpr uint16_t kMessageAreaOnline = 205;
constexpr uint16_t kMessageGameList = 402;

// How long the road waits where a server makes the player wait, for the waiting pages to be seen.
struct Delays {
    std::chrono::milliseconds reply { 1500 };
    // The lobby's players change this long after it opened; the battle starts after the road has chatted there.
    std::chrono::milliseconds changes { 1000 };
    std::chrono::milliseconds battle { 12000 };
};

struct Sign {
    std::string login;
    std::string digest;
    std::string nick;
};

// The login and the digest, and with the entry into a game server the nick, as they lead the request's body.
std::optional<Sign> ReadSign(const IntrusivePtr<DataGram>& message, bool withNick)
{
    MessageReader reader(message);
    Sign sign;
    reader >> sign.login >> sign.digest;
    if (withNick)
        reader >> sign.nick;
    return reader.IsValid() ? std::optional<Sign>(sign) : std::nullopt;
}

bool IsRightDigest(const std::optional<Sign>& sign)
{
    return sign && sign->digest == MakePasswordDigest(RoadAccount::kPassword);
}

class Road {
public:
    Road(bool battle, const Delays& delays)
        : m_battle(battle)
        , m_delays(delays)
        , m_characters(RoadAccount::Characters())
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
        const bool right = IsRightDigest(ReadSign(m_auth.GetMessages().front(), false));
        std::this_thread::sleep_for(m_delays.reply);
        std::vector<WireNick> nicks;
        for (const RoadAccount::Character& character : m_characters) {
            const Player& player = character.player;
            const bool male = (player.flags & Player::kFlagMale) != 0;
            nicks.push_back({ player.GetNick(), male ? AccountNick::kFlagMale : int16_t { 0 },
                static_cast<uint16_t>(player.level) });
        }
        const std::vector<WireServer> servers
            = { { m_game.GetPort(), 1, "Northern front" }, { m_game.GetPort(), 2, "Southern front" } };
        const Bytes reply = right ? LoginReplyWire(false, nicks, servers) : LoginRefusalWire(kWrongPassword);
        m_auth.Send(Message(kMessageLogin, reply));
        m_auth.ClearReceived();
        m_auth.WaitForClientClose();
        m_auth.Close();
    }

    void ServeGame()
    {
        if (!m_game.IsConnected()) {
            if (!m_game.Accept(kPollMs))
                return;
            // A new session: nobody signed in, nothing due.
            m_playing = nullptr;
            m_fight.reset();
            m_changesDue = false;
            m_battleDue = false;
        }
        m_game.Pump();
        for (const IntrusivePtr<DataGram>& message : m_game.GetMessages())
            Answer(message);
        m_game.ClearReceived();
        if (m_game.HasClientClosed())
            m_game.Close();
    }

    void Answer(const IntrusivePtr<DataGram>& message)
    {
        const uint16_t type = message->type;
        if (type == kMessageEnter) {
            Enter(message);
        } else if (!m_playing) {
            return;
        } else if (type == kMessagePlay) {
            m_game.Send(Message(kMessageOwnPlayer, RoadAccount::OwnPlayerWire(*m_playing)));
            EnterArea(false);
            m_changesDue = true;
            m_battleDue = m_battle;
            m_lobbyOpened = std::chrono::steady_clock::now();
        } else if (type == kMessageChatText) {
            EchoChatLine(message);
        } else if (m_fight) {
            for (const IntrusivePtr<DataGram>& answer : m_fight->Answer(message))
                m_game.Send(answer);
            if (m_fight->IsOver())
                EndBattle();
        }
    }

    // The game server takes the account's password and one of its nicks, and plays that one.
    void Enter(const IntrusivePtr<DataGram>& message)
    {
        const std::optional<Sign> sign = ReadSign(message, true);
        std::this_thread::sleep_for(m_delays.reply);
        if (!IsRightDigest(sign)) {
            m_game.Send(Message(kMessageEnter, LoginRefusalWire(kWrongPassword)));
            return;
        }
        auto chosen = std::ranges::find_if(m_characters,
            [&sign](const RoadAccount::Character& character) { return character.player.GetNick() == sign->nick; });
        if (chosen == m_characters.end()) {
            m_game.Send(Message(kMessageEnter, LoginRefusalWire(kUnknownNick)));
            return;
        }
        m_playing = &*chosen;
        const Player& player = m_playing->player;
        const std::string nick = player.GetNick();
        m_game.Send(Message(kMessageEnter, EnterReplyWire(nick, kHash, LoginRoad::kServerTime)));
        m_game.Send(Message(kMessageAccount,
            AccountUpdateWire(nick, kHash, player.id, static_cast<uint16_t>(player.level))));
    }

    // The area: who stands there and how many are online; the first time, its last lines too.
    void EnterArea(bool back)
    {
        m_game.Send(Message(kMessageAreaEntry, RoadAccount::AreaEntryWire(m_playing->player, back)));
        m_game.Send(Message(kMessageAreaOnline, LoginRoad::LobbyOnlineWire()));
    }

    // A line comes back from the server on its channel with the sender's nick; commands are not played.
    void EchoChatLine(const IntrusivePtr<DataGram>& message)
    {
        MessageReader reader(message);
        std::string channel;
        std::string text;
        reader >> channel >> text;
        if (!reader.Finish() || text.empty() || text.front() == '/')
            return;
        m_game.Send(Message(kMessageChatText,
            Concat({ WireText(m_playing->player.GetNick()), WireText(channel), WireText(text) })));
    }

    // The result counts in the player's record, which comes with the way back into the area, with its players
    // and games as they were; the chat keeps what it showed.
    void EndBattle()
    {
        const GameResult& result = m_fight->GetResult();
        Player& player = m_playing->player;
        player.AddExperience(result.experience);
        player.AddCounter(result.IsWin() ? Player::kCounterGamesWon : Player::kCounterGamesLost, 1);
        player.AddCounter(Player::kCounterUnitsKilled, result.unitsKilled);
        player.AddCounter(Player::kCounterUnitsLost, result.unitsLost);
        player.AddCounter(Player::kCounterDamageGiven, result.damageGiven);
        m_fight.reset();
        m_game.Send(Message(kMessageOwnPlayer, RoadAccount::OwnPlayerWire(*m_playing)));
        EnterArea(true);
        m_game.Send(Message(kMessageGameList, RoadAccount::AreaGamesWire()));
    }

    void ChangePlayersWhenDue()
    {
        if (!m_changesDue || !m_game.IsConnected()
            || std::chrono::steady_clock::now() < m_lobbyOpened + m_delays.changes)
            return;
        m_changesDue = false;
        m_game.Send(Message(kMessageArrival, RoadAccount::AreaArrivalWire()));
        m_game.Send(Message(kMessageLeaver, RoadAccount::AreaLeaverWire()));
        // The game list goes to the lobby once it is open.
        m_game.Send(Message(kMessageGameList, RoadAccount::AreaGamesWire()));
    }

    void StartBattleWhenDue()
    {
        if (!m_battleDue || !m_game.IsConnected() || std::chrono::steady_clock::now() < m_lobbyOpened + m_delays.battle)
            return;
        m_battleDue = false;
        m_fight = std::make_unique<RoadBattle>(*m_playing, RoadAccount::Rival(m_playing->player.level));
        for (const IntrusivePtr<DataGram>& message : m_fight->Start())
            m_game.Send(message);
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
    Delays m_delays;
    std::vector<RoadAccount::Character> m_characters;
    RoadAccount::Character* m_playing { nullptr };
    std::unique_ptr<RoadBattle> m_fight;
    bool m_battleDue { false };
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
    bool battle = false;
    Delays delays;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--battle") == 0) {
            battle = true;
        } else if (std::strcmp(argv[i], "--no-delays") == 0) {
            delays = { std::chrono::milliseconds(0), std::chrono::milliseconds(0), std::chrono::milliseconds(0) };
        } else {
            std::fprintf(stderr, "usage: %s [--battle] [--no-delays]\n", argv[0]);
            return 2;
        }
    }
    Road road(battle, delays);
    road.Run();
    return 0;
}
