/*
 * Runs the GameClient against a ScriptedPeer on the loopback address and checks the life of a
 * session: connecting, sending, receiving, dispatching, pausing and ending it. Outgoing messages
 * are queued by the client and leave when its socket is polled. Incoming bytes are read by a poll
 * as well, but a message is handled in a later Update(), one per call, so the tests run the two
 * steps separately. The client and the BattleController are shared instances, so the fixture
 * disconnects and stops the battle after each test.
 */
#include "battle/control/BattleController.h"
#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "client/MessageDispatch.h"
#include "client/NameTables.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "model/lobby/MessageQueue.h"
#include "platform/TcpSocket.h"
#include "rules/GameRules.h"
#include "screens/team/TradeScreen.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ScriptedPeer.h"

#include <gtest/gtest.h>

namespace {

// A message as the client takes it from a frame: the body stream holds the id too.
IntrusivePtr<DataGram> GameSessionReceived(uint16_t type, const Bytes& body = {})
{
    return DataGramFromStream(DataGramToStream(Message(type, body)));
}

// Member order matters here. The members are built before the constructor body, so
// GameClient::Instance() runs ahead of InstallHandlers(). They are destroyed after the destructor
// body, in reverse, so Disconnect() still finds the peer, the log capture and the clock alive.
class Session : public testing::Test {
protected:
    Session()
    {
        Application::Instance();
        InstallHandlers();
        BaseFile::ShortStringLengths = true;
    }

    ~Session() override
    {
        client->Disconnect();
        BattleController::Instance()->SetRunning(false);
    }

    void Connect(ScriptedPeer& server)
    {
        ASSERT_TRUE(server.IsListening());
        ASSERT_TRUE(client->Connect("127.0.0.1", server.GetPort()));
        ASSERT_TRUE(server.Accept());
    }

    // Sends what the client queued.
    void Flush() { client->GetSocket()->Poll(0); }

    // Waits (bounded) until the peer's bytes reach the client, then reads them.
    void Receive()
    {
        platform::SocketReadiness ready;
        // Holds a reference of its own, so the socket outlives the poll even if the client drops
        // it meanwhile.
        IntrusivePtr<SocketClient> socket = client->GetSocket();
        ASSERT_TRUE(platform::PollSocket(socket->GetClient()->GetSocket(), true, false, ScriptedPeer::kWaitMs, ready));
        socket->Poll(0);
    }

    void SendAll(const std::vector<IntrusivePtr<DataGram>>& messages)
    {
        // The frames go out in one write, so a single Receive can take them together and leave
        // several messages waiting in the client.
        Bytes all;
        for (const IntrusivePtr<DataGram>& message : messages) {
            Bytes frame = ScriptedPeer::Pack(message);
            all.insert(all.end(), frame.begin(), frame.end());
        }
        ASSERT_TRUE(peer.SendRaw(all));
        Receive();
    }

    ManualClock clock;
    IntrusivePtr<LogCapture> capture { LogCapture::AttachToMainLog() };
    ScriptedPeer peer;
    GameClient* client { GameClient::Instance() };
};

TEST_F(Session, EnterSendsMessage13ByteForByteToTheAuthorizationHost)
{
    // Four different byte values make the byte order visible: the message must end in 4, 3, 2, 1.
    GameRules::Instance()->version = 0x01020304;
    IntrusivePtr<GameServerInfo> server = MakeCounted<GameServerInfo>();
    server->host = "game.invalid";
    server->port = peer.GetPort();
    server->id = 3;
    client->loginData.servers = { server };
    client->loginData.login = "player";
    client->loginData.passwordDigest = "5EF50BDFAEBA5BE9DABDC9804099A663";
    AutorizationClient::Instance()->host = "127.0.0.1";

    EXPECT_FALSE(client->EnterGameServerByNick("Nick", 4));
    EXPECT_TRUE(capture->Contains("EnterGameServerByNick(): GameServer not found!"));

    ASSERT_TRUE(client->EnterGameServerByNick("Nick", 3));
    ASSERT_TRUE(peer.Accept());
    Flush();
    ASSERT_TRUE(peer.WaitForMessages(1));
    // The body starts with the id 13 as two bytes, then each text follows its two-byte length: 6
    // for "player", 32 for the digest, 4 for "Nick". The digest is what travels; the typed
    // password is not among the fields.
    Bytes expected = { 13, 0, 6, 0, 'p', 'l', 'a', 'y', 'e', 'r', 32, 0 };
    for (char c : client->loginData.passwordDigest)
        expected.push_back(static_cast<uint8_t>(c));
    expected.insert(expected.end(), { 4, 0, 'N', 'i', 'c', 'k', 52, 0, 0, 0, 4, 3, 2, 1 });
    EXPECT_EQ(Payload(peer.GetMessages()[0]), expected);
    // The count covers the payload with its id: 12 + 32 + 14 = 58 bytes here.
    EXPECT_EQ(client->bytesSent, static_cast<int64_t>(expected.size()));
    EXPECT_EQ(client->loginData.nick, "Nick");
    EXPECT_EQ(client->loginData.serverId, 3);
    EXPECT_TRUE(capture->Contains("Entering GameServer: 127.0.0.1:"));
    EXPECT_EQ(client->GetTask()->name, "GameClient");
    EXPECT_EQ(client->GetTask()->GetPeriod(), GameClient::kTaskPeriodMs);
    EXPECT_EQ(client->GetSocket()->GetClient()->GetReceiveTimeout(), GameClient::kReceiveTimeoutMs);
}

TEST_F(Session, SendBeforeConnectIsRefused)
{
    EXPECT_FALSE(client->Send(Message(106)));
    EXPECT_TRUE(capture->Contains("Cannot send data: game is not connected to server"));
    EXPECT_EQ(client->bytesSent, 0);
}

TEST_F(Session, FailedConnectLeavesNoSocketAndNoTask)
{
    uint16_t port = 0;
    {
        // The listener lives just to the end of this block. Nothing listens on its port
        // afterwards, so a connect to it is refused.
        ScriptedPeer gone;
        port = gone.GetPort();
    }
    EXPECT_FALSE(client->Connect("127.0.0.1", port));
    EXPECT_TRUE(capture->Contains("GameClient: cannot connect to 127.0.0.1:" + std::to_string(port)));
    EXPECT_FALSE(client->GetSocket());
    EXPECT_FALSE(client->GetTask());
}

// A name is resolved off the main loop, so the connect is still going on when Connect returns.
TEST_F(Session, FramesSentWhileConnectingLeaveOnceConnected)
{
    ASSERT_TRUE(client->Connect("localhost", peer.GetPort()));
    // IsConnected() already holds while the connect is under way, and Send() accepts frames during
    // that time.
    EXPECT_TRUE(client->IsConnected());
    ASSERT_TRUE(client->Send(Message(201, { 7 })));
    // Bounded at 500 polls of 10 ms, about five seconds, so a connect that does not finish cannot
    // hang the test.
    for (int pass = 0; pass < 500 && client->GetSocket()->IsConnecting(); ++pass)
        client->GetSocket()->Poll(10);
    ASSERT_TRUE(peer.Accept());
    client->Update();
    Flush();
    ASSERT_TRUE(peer.WaitForMessages(1));
    EXPECT_EQ(peer.GetMessages()[0]->type, 201);
    EXPECT_EQ(client->GetSocket()->GetClient()->GetReceiveTimeout(), GameClient::kReceiveTimeoutMs);
}

TEST_F(Session, ConnectFailingLaterLeavesNoSocketAndNoTask)
{
    uint16_t port = 0;
    {
        ScriptedPeer gone;
        port = gone.GetPort();
    }
    // The name usually resolves after Connect returns; when the lookup is quicker the refusal comes at once.
    if (client->Connect("localhost", port)) {
        for (int pass = 0; pass < 500 && client->GetSocket() && client->GetSocket()->IsConnecting(); ++pass)
            client->GetSocket()->Poll(10);
        // After this Update() the late failure must be logged and the socket and task gone, the
        // same end as for an immediate refusal.
        client->Update();
        EXPECT_TRUE(capture->Contains("GameClient: cannot connect to localhost:" + std::to_string(port)));
    }
    EXPECT_FALSE(client->GetSocket());
    EXPECT_FALSE(client->GetTask());
    EXPECT_EQ(client->state, GameClient::kStateNone);
}

TEST_F(Session, SecondConnectLogsOutFirstAndStartsAFreshTask)
{
    Connect(peer);
    // The reference keeps the old task in memory. Without it the new task could be given the same
    // address, and the comparison below would mean nothing.
    IntrusivePtr<GameClient::GCTask> first = client->GetTask();
    ScriptedPeer second;
    Connect(second);
    ASSERT_TRUE(peer.WaitForMessages(1));
    EXPECT_EQ(peer.GetMessages()[0]->type, 106);
    EXPECT_FALSE(peer.GetMessages()[0]->body);
    EXPECT_TRUE(peer.WaitForClientClose());
    EXPECT_NE(client->GetTask(), first);
    EXPECT_FALSE(first->IsAlive());
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(Session, OneMessageARunAndThePauseKeepsTheOrder)
{
    Connect(peer);
    client->SetPauseIncoming(true);
    SendAll({ Message(901), Message(902, { 1, 2, 3 }), Message(903) });
    client->Update();
    EXPECT_FALSE(capture->Contains("unknown command"));

    client->SetPauseIncoming(false);
    client->Update();
    EXPECT_TRUE(capture->Contains("Client: unknown command: 901"));
    EXPECT_FALSE(capture->Contains("unknown command: 902"));
    // Bytes are counted when a message is dispatched, not when it arrives: all three are in, but
    // just the 2 of message 901 count so far.
    EXPECT_EQ(client->bytesReceived, 2);
    client->Update();
    EXPECT_TRUE(capture->Contains("Client: unknown command: 902"));
    EXPECT_FALSE(capture->Contains("unknown command: 903"));
    EXPECT_EQ(client->bytesReceived, 2 + 5);
    // 903 is still waiting when 904 arrives, so the next Update() must take 903 first.
    SendAll({ Message(904) });
    client->Update();
    EXPECT_TRUE(capture->Contains("Client: unknown command: 903"));
    EXPECT_FALSE(capture->Contains("unknown command: 904"));
    client->Update();
    EXPECT_TRUE(capture->Contains("Client: unknown command: 904"));
}

// The frames that arrived with the one whose handler ends the connection go with the connection.
TEST_F(Session, AHandlerThatDisconnectsDropsTheFramesReceivedWithItsOwn)
{
    Connect(peer);
    RegisterMessageHandler(905, [](const IntrusivePtr<DataGram>&) {
        GameClient::Instance()->Disconnect();
        return true;
    });
    // The pause holds both frames back, so that 906 is already waiting when the handler of 905
    // disconnects.
    client->SetPauseIncoming(true);
    SendAll({ Message(905), Message(906) });
    client->SetPauseIncoming(false);
    client->Update();
    RegisterMessageHandler(905, nullptr);
    EXPECT_FALSE(client->GetSocket());

    ScriptedPeer server;
    Connect(server);
    ASSERT_TRUE(server.Send(Message(907)));
    Receive();
    client->Update();
    EXPECT_TRUE(capture->Contains("Client: unknown command: 907"));
    EXPECT_FALSE(capture->Contains("unknown command: 906"));
}

// A handler may keep its message; the messages dispatched after it leave the kept body as it came, and a body
// read past its end does not mark the next one.
TEST_F(Session, AMessageAHandlerKeepsKeepsItsBodyAndTheNextStartsClean)
{
    // Static locals can be used by the lambdas without a capture. They outlive the test, so they
    // are emptied before use.
    static IntrusivePtr<DataGram> kept;
    static std::vector<Bytes> seen;
    static std::vector<bool> overrun;
    kept.Reset();
    seen.clear();
    overrun.clear();
    RegisterMessageHandler(908, [](const IntrusivePtr<DataGram>& message) {
        kept = message;
        return true;
    });
    RegisterMessageHandler(909, [](const IntrusivePtr<DataGram>& message) {
        // The flag is read before this handler overruns its own body, so it shows what the
        // previous message left behind.
        overrun.push_back(message->body->HasOverrun());
        seen.push_back(Content(IntrusivePtr<MemoryFile>(message->body->AsMemoryFile())));
        // Eight bytes exceed the longest body here, 2 bytes of id and 4 of data, so each read runs
        // past the end.
        uint8_t past[8];
        message->body->Read(past, sizeof past);
        return true;
    });
    Connect(peer);
    SendAll({ Message(908, { 1, 2, 3 }), Message(909, { 4, 5 }), Message(909, { 6 }), Message(909, { 7, 8, 9, 10 }) });
    for (int i = 0; i < 4; ++i)
        client->Update();
    RegisterMessageHandler(908, nullptr);
    RegisterMessageHandler(909, nullptr);

    ASSERT_TRUE(kept && kept->body);
    EXPECT_EQ(kept->type, 908);
    EXPECT_EQ(Content(IntrusivePtr<MemoryFile>(kept->body->AsMemoryFile())), (Bytes { 0x8C, 0x03, 1, 2, 3 }));
    EXPECT_EQ(seen, (std::vector<Bytes> { { 0x8D, 0x03, 4, 5 }, { 0x8D, 0x03, 6 }, { 0x8D, 0x03, 7, 8, 9, 10 } }));
    EXPECT_EQ(overrun, (std::vector<bool> { false, false, false }));
    kept.Reset();
}

TEST_F(Session, PeerCloseEndsTheSessionOnlyOnceEntered)
{
    // State 0 has to come first: it expects an empty ScreenManager, and the pass with state 1
    // leaves the main menu there.
    for (int32_t state : { 0, 1 }) {
        ScriptedPeer server;
        Connect(server);
        client->state = state;
        server.Close();
        Receive();
        ASSERT_FALSE(client->IsConnected());
        client->exitReason = 0;
        client->Update();
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        if (state == 0) {
            EXPECT_EQ(client->exitReason, 0);
            EXPECT_FALSE(top);
            continue;
        }
        EXPECT_EQ(client->exitReason, GameClient::kExitConnectionLost);
        EXPECT_EQ(client->GetState(), 0);
        EXPECT_FALSE(client->GetTask());
        ASSERT_TRUE(top);
        EXPECT_EQ(top->name, kMainMenuScreenName);
        EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 1u);
    }
}

TEST_F(Session, AbortActivitiesCancelsTheTradeOnlyOutsideABattle)
{
    struct Case {
        bool battle;
        bool result;
        size_t sent;
    };
    // The battle case comes first because the trade screen is pushed once and must survive it; the
    // second case then sends the 305.
    const Case cases[] = { { true, false, 0 }, { false, true, 1 } };
    ScreenManager::Instance()->Push(MakeCounted<TradeScreen>(), 0, true);
    for (const Case& c : cases) {
        ScriptedPeer server;
        Connect(server);
        BattleController::Instance()->SetRunning(c.battle);
        EXPECT_EQ(client->AbortActivities(0), c.result);
        EXPECT_FALSE(client->IsActionPaused());
        // Disconnect() adds the 106 at the end, hence c.sent + 1 below. Waiting for the close
        // makes sure that no message is still under way when they are counted.
        client->Disconnect();
        ASSERT_TRUE(server.WaitForClientClose());
        ASSERT_GE(server.GetMessages().size(), 1u);
        EXPECT_EQ(server.GetMessages().size(), c.sent + 1) << c.battle;
        if (c.sent) {
            EXPECT_EQ(server.GetMessages()[0]->type, 305);
        }
        EXPECT_EQ(server.GetMessages().back()->type, 106);
    }
    client->AbortActivities(500);
    EXPECT_TRUE(client->IsActionPaused());
    // The pause is over at exactly 500 ms, once the timer has taken up the moved clock.
    clock.AdvanceMilliseconds(500);
    Application::Instance()->GetTimer()->Execute();
    EXPECT_FALSE(client->IsActionPaused());
}

TEST_F(Session, DispatchRoutesByTheBattleFlag)
{
    enum class Route { Queued, Unknown, Silent };
    struct Case {
        bool battle;
        uint16_t id;
        Route route;
    };
    // During a battle 500, 505 and 528 go to the battle queue, while 499 and 529, just outside, do
    // not. Outside a battle 510 is merely an unknown command. 103 is neither queued nor logged,
    // battle or not.
    const Case cases[] = {
        { true, 500, Route::Queued },
        { true, 505, Route::Queued },
        { true, 528, Route::Queued },
        { true, 529, Route::Unknown },
        { true, 499, Route::Unknown },
        { false, 510, Route::Unknown },
        { false, 103, Route::Silent },
        { true, 103, Route::Silent },
        { false, 101, Route::Unknown },
    };
    BattleController* battle = BattleController::Instance();
    for (const Case& c : cases) {
        capture->Clear();
        battle->ClearQueue();
        battle->SetRunning(c.battle);
        // False is expected on each route, so the result does not tell a queued message from an
        // unknown one.
        EXPECT_FALSE(client->Dispatch(GameSessionReceived(c.id, { 1 })));
        EXPECT_EQ(battle->GetQueueSize(), c.route == Route::Queued ? 1u : 0u) << c.id;
        bool logged = capture->Contains("Client: unknown command: " + std::to_string(c.id));
        EXPECT_EQ(logged, c.route == Route::Unknown) << c.id;
        if (c.route == Route::Silent) {
            EXPECT_TRUE(capture->GetEntries().empty()) << c.id;
        }
    }
    EXPECT_FALSE(client->Dispatch(nullptr));
}

TEST_F(Session, BattleResultPausesIncomingBeforeItIsQueued)
{
    Connect(peer);
    BattleController::Instance()->SetRunning(true);
    SendAll({ Message(502, { 7 }), Message(503) });
    client->Update();
    EXPECT_TRUE(client->IsIncomingPaused());
    ASSERT_EQ(BattleController::Instance()->GetQueueSize(), 1u);
    EXPECT_EQ(BattleController::Instance()->GetOldestQueued()->type, 502);
    // Without the pause set by 502 this call would queue 503 as well.
    client->Update();
    EXPECT_EQ(BattleController::Instance()->GetQueueSize(), 1u);
}

TEST_F(Session, DebugLineOnlyWhileTheOverlayIsShown)
{
    Config::Instance()->data->debugInfo = true;
    client->Dispatch(GameSessionReceived(103, { 1, 2 }));
    EXPECT_EQ(MessageQueue::Instance()->GetCount(), 0u);
    Screen::SetDebugOverlayShown(true);
    client->Dispatch(GameSessionReceived(103, { 5 }));
    IntrusivePtr<MSGData> line = MessageQueue::Instance()->Pop();
    ASSERT_TRUE(line);
    // This message has 3 bytes, the id and one of data. The total of 7 includes the 4 bytes of the
    // first message, which were counted although no line was shown.
    EXPECT_EQ(line->text, "* received: 3 / 7");
    EXPECT_TRUE(line->sender.empty());
    EXPECT_TRUE(line->channel.empty());
}

TEST_F(Session, FlashRepeatsEvery1100MsWhileWanted)
{
    client->SetFlashWindow(true);
    // A wanted flash starts at 1 because 0 means off, as the last check shows.
    EXPECT_EQ(client->flashTime, 1);
    clock.AdvanceMilliseconds(5000);
    Application::Instance()->GetTimer()->Execute();
    client->Update();
    EXPECT_EQ(client->flashTime, 5000);
    client->SetFlashWindow(true);
    EXPECT_EQ(client->flashTime, 5000);
    clock.AdvanceMilliseconds(1100);
    Application::Instance()->GetTimer()->Execute();
    client->Update();
    // The clock stands at 6100, exactly 1100 ms after the last flash, and that is not yet enough:
    // the interval has to be exceeded.
    EXPECT_EQ(client->flashTime, 5000);
    client->SetFlashWindow(false);
    EXPECT_EQ(client->flashTime, 0);
}

TEST_F(Session, RelaunchShutsDownThenStartsTheConfiguredLoader)
{
    Connect(peer);
    client->state = 2;
    // This program exits at once with success, so a real process is started without side effects.
    Config::Instance()->data->loaderPath = "/bin/true";
    client->Relaunch();
    EXPECT_TRUE(capture->Contains("Launch tarvex: "));
    EXPECT_TRUE(capture->Contains("* Core shutdown"));
    EXPECT_EQ(Application::Instance()->GetExitCode(), 0);
    EXPECT_EQ(client->GetState(), 0);
    EXPECT_TRUE(ScreenManager::Instance()->GetScreens().empty());
    ASSERT_TRUE(peer.WaitForMessages(1));
    EXPECT_EQ(peer.GetMessages()[0]->type, 106);
}

TEST_F(Session, ResetKeepsTheLoginButEmptiesTheStores)
{
    client->loginData.login = "player";
    client->state = 2;
    client->marketIds.insert(5);
    client->ownPlayer = MakeCounted<Player>();
    IntrusivePtr<PlayerTagSortedBlock> friends = MakeCounted<PlayerTagSortedBlock>();
    friends->Insert(MakeCounted<PlayerTag>("Friend"));
    client->playerLists[GameClient::kListFriends] = friends;
    // The lookup ignores case. The friends list gives relation 1, and a name in no list gives 0.
    EXPECT_EQ(client->GetRelation("fRIEND"), 1);
    EXPECT_TRUE(client->IsOnMarket(5));
    EXPECT_FALSE(client->IsOnMarket(0));

    client->Reset();
    EXPECT_EQ(client->loginData.login, "player");
    EXPECT_EQ(client->GetState(), 0);
    EXPECT_FALSE(client->ownPlayer);
    EXPECT_FALSE(client->IsOnMarket(5));
    EXPECT_EQ(client->GetRelation("Friend"), 0);
    EXPECT_TRUE(client->playerListDirty[GameClient::kListIgnore]);
    // Reset() must leave blank objects in units and tournament rather than null pointers, while
    // ownPlayer does become null.
    ASSERT_TRUE(client->units[2]);
    EXPECT_EQ(client->units[2]->unitId, 0);
    EXPECT_TRUE(client->tournament);
    EXPECT_FALSE(client->IsTournamentMatchPhase());
}

}
