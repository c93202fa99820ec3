/*
 * Plays a scripted server against the client in the same process and checks how the client takes
 * shots between impossible cells, refused battle starts and connections lost in a battle. The
 * fixture signs the client in to the peer, starts the GUI and records what the battle controller
 * reports through its event probe, with the game time of the report. A test sends messages through
 * the peer, runs frames on the test clock until a condition holds, then compares the recorded
 * events, the screen stack and the captured log. Screens, messages and the battle live in
 * process-wide singletons, so a new session has to empty them first.
 */
#include "battle/control/BattleController.h"
#include "battle/view/GameScreen.h"
#include "client/NameTables.h"
#include "gui/FormatText.h"
#include "gui/PopupLayoutPaths.h"
#include "handlers/MessagePopup.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "platform/TcpSocket.h"
#include "screens/lobby/LoginScreen.h"
#include "support/BattleRoad.h"
#include "support/BattleStartWire.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/PopupMessage.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kHostileWidth = 800;
constexpr int kHostileHeight = 600;
// The clock step of one frame, and so also the lateness the replay test has to allow, since an end
// that falls between two frames is noticed in the later one.
constexpr int64_t kHostileFrameMs = 20;
constexpr int64_t kHostileOwnId = 700;
constexpr const char* kHostileNick = "Hero";
// The replay test expects 120 ms of flight per cell for this item and 60 ms for the rocket.
constexpr uint16_t kGrenadeProto = 59001;
constexpr uint16_t kRocketProto = 57001;
constexpr int32_t kEnglish = 0;
constexpr int32_t kRussian = 12;

// A shot result (510) as the server writes it: the actor, the cells, the item without modifications, no flags, no
// killer, no ammunition.
Bytes ShotWire(int64_t actorId, CellPoint from, CellPoint to, uint16_t proto)
{
    Wire wire;
    // The braces give each zero its width in the message. A plain 0 would be an int and would no
    // longer match the field widths of the layout.
    wire << actorId << from.x << from.y << to.x << to.y << proto << uint8_t { 0 } << uint8_t { 0 } << uint8_t { 0 }
         << uint16_t { 0 } << uint8_t { 0 } << int16_t { 0 } << int64_t { 0 };
    return wire.Get();
}

// The client in this process with its GUI, signed in to the scripted game server, which plays a battle against it the
// way a hostile or broken server would. The frames run as the main loop runs them.
class HostileServer : public LobbyPeerFixture {
protected:
    // The prototypes and the signed-in session are set up before the GUI scene starts, and the
    // probe comes last, so applied holds nothing from the set-up.
    HostileServer()
    {
        StartSceneGraph(folder, kHostileWidth, kHostileHeight);
        UseDataPrototypes(folder);
        Arrive();
        graph = StartGuiScene(folder, kHostileWidth, kHostileHeight);
        SetStartupPopupLayouts();
        battle->SetEventProbe([this](const std::string& operation, const std::vector<int64_t>& arguments) {
            applied.push_back({ operation, arguments, GameNow() });
        });
    }

    ~HostileServer() override
    {
        // The probe captures this fixture while the controller is a singleton that outlives it. It
        // is taken off before EndBattle, so nothing can be appended to applied while the fixture
        // is being torn down.
        battle->SetEventProbe(nullptr);
        battle->EndBattle();
        ScreenManager::Instance()->RemoveAll();
        // The task manager runs once more after the screens are gone and before the unit and the
        // player are released, so tasks left by the screens still find both.
        Application::Instance()->GetTaskManager()->Update();
        client->units[0] = nullptr;
        client->ownPlayer = nullptr;
    }

    // A fresh session in the lobby of area 1, connected to the peer, for a player who knows the game.
    void Arrive()
    {
        ScreenManager::Instance()->RemoveAll();
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(kEnglish));
        // Messages left over from an earlier session would otherwise be handled in the new one.
        while (MessageQueue::Instance()->Pop()) { }
        client->Reset();
        // The peer takes the next connection once the last is closed.
        client->Disconnect();
        peer.Close();
        Connect();
        EnterLobby();
        Advance(100000);
        // The id must be the one that Battle() puts among the participants; a battle start that
        // does not name the own player is refused.
        client->ownPlayer->id = kHostileOwnId;
        client->ownPlayer->SetNick(kHostileNick);
        client->ownPlayer->counters[Player::kCounterExperience] = 8000;
        client->ownPlayer->level = 3;
        client->ownPlayer->SetLocation(1);
        // The unit id stands both in the player's list and in the unit object below, and the two
        // have to agree.
        client->ownPlayer->unitIds = { BattleRoad::kOwnUnit, 0, 0 };
        client->units[0] = MakeCounted<::Unit>(kHostileOwnId, BattleRoad::kOwnUnit);
        // The tests count log lines, often expecting exactly one, so the lines of signing in must
        // not be among them.
        capture->Clear();
    }

    // The map check is generated from the same yard and seed constants instead of being a fixed
    // number, so it follows them when they change.
    static BattleStartSpec Battle()
    {
        return BattleRoad::TwoSides(
            kHostileOwnId, kHostileNick, GeneratedMapCheck(BattleRoad::kYard, BattleRoad::kSeed, 0));
    }

    // The peer's battle start, until the battle screen is on top.
    void StartBattle()
    {
        ASSERT_TRUE(peer.Send(Message(505, BattleStartWire(Battle()))));
        ASSERT_TRUE(RunUntil([] { return TopName() == ScreenNames[kGameScreen]; })) << TopName();
        ASSERT_TRUE(battle->IsRunning());
    }

    // The clock moves before the engine frame, so the tasks of a frame already see its new time.
    void Frame()
    {
        Advance(kHostileFrameMs);
        RunOneFrame(graph->GetEngine(), [] { Application::Instance()->GetTaskManager()->Update(); });
    }

    // Frames on the test clock until the check holds. Between frames it waits a little in real time for the peer's
    // bytes, which a loaded machine may hand over later than the frames run.
    bool RunUntil(const std::function<bool()>& check, int64_t limitMs = 30000)
    {
        // The limit counts test time, not real time: 30000 ms at 20 ms a frame are 1500 frames.
        // The check comes before the frame, so a condition that already holds costs none, and the
        // return after the loop looks once more at the result of the last frame.
        for (int64_t passed = 0; passed < limitMs; passed += kHostileFrameMs) {
            if (check())
                return true;
            WaitForServerBytes();
            Frame();
        }
        return check();
    }

    void WaitForServerBytes()
    {
        IntrusivePtr<SocketClient> socket = client->GetSocket();
        // After a disconnect there is nothing to wait on, and the frames still have to run so that
        // the client can act on the loss.
        if (!socket || !socket->GetClient())
            return;
        platform::SocketReadiness ready;
        // The result is not looked at: the call is there for its short wait, and the bytes are
        // read later, by the client in its own frame.
        platform::PollSocket(socket->GetClient()->GetSocket(), true, false, 1, ready);
    }

    // An empty stack gives an empty name, so this can be printed in any failure message.
    static std::string TopName()
    {
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        return top ? top->name : std::string();
    }

    // A popup with that text is on the stack.
    static bool ShownPopup(const std::string& text)
    {
        // The whole stack is searched, so a popup covered by another screen counts as shown too.
        for (const IntrusivePtr<Screen>& screen : ScreenManager::Instance()->GetScreens()) {
            const auto* popup = dynamic_cast<const PopupScreen*>(screen.Get());
            if (popup && PopupMessageOf(*popup) == text)
                return true;
        }
        return false;
    }

    static int64_t GameNow() { return Application::Instance()->GetGameTimer()->GetTime(); }

    // The log lines of the program's log that hold the text.
    size_t LinesWith(const std::string& text) const
    {
        const auto& entries = capture->GetEntries();
        // Counts entries, not occurrences: an entry that holds the text twice counts once.
        return static_cast<size_t>(std::count_if(entries.begin(), entries.end(),
            [&text](const LogCapture::Entry& entry) { return entry.text.find(text) != std::string::npos; }));
    }

    // One report of the event probe; the time is the game time at which the controller made it,
    // which lets a test measure the gap between two events.
    struct Applied {
        std::string operation;
        std::vector<int64_t> arguments;
        int64_t at { 0 };
    };
    // Gives the first report with that name, or null. The pointer leads into the vector, so it is
    // good only until the next report is appended or the list is cleared; run no frame while
    // holding one.
    const Applied* Find(const std::string& operation) const
    {
        auto found = std::find_if(
            applied.begin(), applied.end(), [&operation](const Applied& each) { return each.operation == operation; });
        return found == applied.end() ? nullptr : &*found;
    }

    SceneGraph* graph { nullptr };
    BattleController* battle { BattleController::Instance() };
    std::vector<Applied> applied;
};

// A turn message follows the shot at once, and the controller has to play the shot out before it
// applies the turn. The time between the two reports is therefore how long the shot held up the
// replay.
TEST_F(HostileServer, ShotsBetweenFarCellsHoldTheReplayNoLongerThanTheLongestFlightOnTheMap)
{
    StartBattle();
    const IntrusivePtr<Map> map = battle->visualMap->GetMap();
    ASSERT_TRUE(map);
    // The first case flies to column 12, which must lie on the map for it to stand for an ordinary
    // shot.
    ASSERT_GT(map->width, 12);
    // The distance between opposite corner cells, hence one less than the size each way. No flight
    // between two cells of the map is longer.
    const double diagonal = std::hypot(map->width - 1, map->height - 1);
    // The first case is ordinary: 10 cells at 120 ms make 1200 ms, and the diagonal is at least 12
    // cells, so nothing is cut. The third would cover about 46341 cells, which without the limit
    // would hold the replay for over 92 minutes.
    const struct {
        uint16_t proto;
        CellPoint from;
        CellPoint to;
        int32_t msPerCell;
    } cases[] = {
        { kGrenadeProto, { 2, 2 }, { 12, 2 }, 120 },
        { kGrenadeProto, { 0, 0 }, { 300, 0 }, 120 },
        { kGrenadeProto, { 32767, 32767 }, { -1, -1 }, 120 },
        { kRocketProto, { 0, 0 }, { -32768, -32768 }, 60 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.proto << " " << c.from.x << "," << c.from.y << " -> " << c.to.x << ","
                                        << c.to.y);
        // Find returns the first match, so the reports of the case before have to go.
        applied.clear();
        ASSERT_TRUE(peer.Send(Message(510, ShotWire(BattleRoad::kRivalUnit, c.from, c.to, c.proto))));
        ASSERT_TRUE(peer.Send(Message(512, BattleRoad::TurnWire(BattleRoad::kRivalId, 30000, 600000))));
        ASSERT_TRUE(RunUntil([this] { return Find("OnNextTurn") != nullptr; }));
        const Applied* shot = Find("OnShotResult");
        const Applied* flight = Find("ShotFlight");
        ASSERT_TRUE(shot && flight);
        const double distance = std::hypot(static_cast<double>(c.to.x) - c.from.x, static_cast<double>(c.to.y) - c.from.y);
        // The distance is limited first, then multiplied and cut to whole milliseconds. Rounding
        // in another order could differ by one from the controller's value.
        const auto hold = static_cast<int64_t>(std::min(distance, diagonal) * c.msPerCell);
        EXPECT_LE(hold, BattleController::kMaxReplayHoldMs);
        EXPECT_EQ(flight->arguments.front(), hold);
        // The next turn comes in the first frame once the shot has played.
        const int64_t waited = Find("OnNextTurn")->at - shot->at;
        EXPECT_GE(waited, hold);
        // Frames are 20 ms apart, so the end is noticed less than one frame late: a hold of 1200
        // ms gives 1200, one of 1210 gives 1220.
        EXPECT_LT(waited, hold + kHostileFrameMs);
    }
    // The reports of the last case are still there. Its rocket must have been held for exactly the
    // diagonal, which shows that the limit was reached and not merely respected.
    EXPECT_EQ(Find("ShotFlight")->arguments.front(), static_cast<int64_t>(diagonal * 60));
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value), "");
}

TEST_F(HostileServer, ARefusedBattleStartIsToldInWordsAndTheBattlesMessagesAreDroppedWithOneLine)
{
    const Bytes whole = BattleStartWire(Battle());
    BattleStartSpec unknownMap = Battle();
    // Only the setting id changes, so the message is well formed and is refused for its map alone.
    unknownMap.params.settingId = 999;
    BattleStartSpec others = Battle();
    // The own player's entry gets an id that is neither his nor the rival's, which leaves a
    // complete battle between strangers.
    others.participants.front().playerId = BattleRoad::kRivalId + 1;
    // The cut message lacks its last 5 bytes, yet its map setting can still be read, so the log
    // names setting 3; the empty one has none to name.
    const struct {
        const char* name;
        Bytes body;
        const char* reasonKey;
        const char* logged;
        // The next battle start ends the dropping, else the location's entry.
        bool endedByStart;
    } cases[] = {
        { "cut", Bytes(whole.begin(), whole.end() - 5), "msg.battle_damaged",
            "the battle is not started: its message is cut or malformed (map setting 3)", false },
        { "empty", Bytes {}, "msg.battle_damaged",
            "the battle is not started: its message is cut or malformed (no map setting)", false },
        { "unknown map setting", BattleStartWire(unknownMap), "msg.battle_nomap",
            "the battle is not started: its map setting is unknown (map setting 999)", true },
        { "without the own player", BattleStartWire(others), "msg.battle_notyours",
            "the battle is not started: the own player takes no part in it (map setting 3)", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arrive();
        // The refused start and the battle messages after it are sent together, as a server would
        // that does not know of the refusal.
        ASSERT_TRUE(peer.Send(Message(505, c.body)));
        ASSERT_TRUE(peer.Send(Message(507, BattleRoad::ActionPointsWire(BattleRoad::kRivalUnit, 5))));
        ASSERT_TRUE(peer.Send(Message(512, BattleRoad::TurnWire(BattleRoad::kRivalId, 30000, 600000))));
        ASSERT_TRUE(peer.Send(Message(510, ShotWire(BattleRoad::kRivalUnit, { 1, 1 }, { 2, 2 }, kGrenadeProto))));
        // The popup's text is a frame sentence with the reason put into it, both taken from the
        // current language.
        const std::string told = FormatText(Text("msg.battle_not_started"), { Text(c.reasonKey) });
        ASSERT_TRUE(RunUntil([&told] { return ShownPopup(told); })) << TopName() << " " << GetNoticeText();
        EXPECT_TRUE(ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]));
        EXPECT_FALSE(battle->IsRunning());
        // The three battle messages come in, one an update.
        for (int frame = 0; frame < 10; ++frame) {
            WaitForServerBytes();
            Frame();
        }
        EXPECT_EQ(LinesWith(c.logged), 1u) << capture->AllText();
        // Three messages are dropped but only the first may be logged, so a server that keeps
        // sending cannot fill the log.
        EXPECT_EQ(LinesWith("are dropped until the next battle start"), 1u) << capture->AllText();
        // The dropped messages must not reach the handling of unknown commands either, which would
        // log them one by one.
        EXPECT_EQ(LinesWith("unknown command"), 0u) << capture->AllText();
        EXPECT_TRUE(client->IsDroppingRefusedBattle());

        if (c.endedByStart) {
            ASSERT_TRUE(peer.Send(Message(505, BattleStartWire(Battle()))));
            ASSERT_TRUE(RunUntil([this] { return battle->IsRunning(); }));
        } else {
            ASSERT_TRUE(peer.Send(Message(201, BattleRoad::LocationEntryWire())));
            ASSERT_TRUE(peer.Send(Message(512, BattleRoad::TurnWire(BattleRoad::kRivalId, 30000, 600000))));
            // Outside a battle a battle message is again what it always was: unknown.
            ASSERT_TRUE(RunUntil([this] { return LinesWith("unknown command: 512") == 1; })) << capture->AllText();
        }
        EXPECT_FALSE(client->IsDroppingRefusedBattle());
        // Still the single line from before: ending the refusal must not begin a second round of
        // dropping.
        EXPECT_EQ(LinesWith("are dropped until the next battle start"), 1u);
        CloseNoticePopup();
        battle->EndBattle();
    }
}

TEST_F(HostileServer, ASecondRefusedBattleStartReplacesTheFirstsNoticeWithoutAnError)
{
    const std::string told = FormatText(Text("msg.battle_not_started"), { Text("msg.battle_damaged") });
    for (int refusal = 0; refusal < 2; ++refusal) {
        SCOPED_TRACE(refusal);
        ASSERT_TRUE(peer.Send(Message(505, Bytes {})));
        // The log is not cleared between the rounds, so the count is 1 and then 2. In the second
        // round the popup check alone would prove nothing, because the first notice has the same
        // text and may still be shown.
        ASSERT_TRUE(RunUntil([this, refusal] {
            return LinesWith("the battle is not started") == static_cast<size_t>(refusal + 1);
        })) << capture->AllText();
        ASSERT_TRUE(RunUntil([&told] { return ShownPopup(told); })) << TopName();
    }
    // A late removal of the first notice gets ten more frames to show itself as an error or as a
    // second popup.
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    EXPECT_EQ(LinesWith("Cannot remove task"), 0u) << capture->AllText();
    EXPECT_EQ(capture->TextsFromLevel(LogLevelError.value), "");
    EXPECT_EQ(std::ranges::count_if(ScreenManager::Instance()->GetScreens(),
                  [](const IntrusivePtr<Screen>& screen) { return dynamic_cast<PopupScreen*>(screen.Get()); }),
        1);
    EXPECT_EQ(std::ranges::count_if(ScreenManager::Instance()->GetScreens(),
                  [](const IntrusivePtr<Screen>& screen) { return screen->name == ScreenNames[kLocationScreen]; }),
        1);
    CloseNoticePopup();
}

TEST_F(HostileServer, AConnectionDroppedInABattleLogsItsCauseAndTheLoginPageTellsItInTheLanguage)
{
    const struct {
        const char* name;
        // What the peer does to the connection once the battle runs: an orderly close, a reset, or
        // eight raw bytes that do not begin with the frame marker.
        std::function<void(ScriptedPeer&)> serverDoes;
        // Compared as the beginning of the logged cause. The reset case stops after 104, the Linux
        // number for a connection reset by the peer, so the system's wording after it does not
        // matter.
        const char* cause;
        int32_t language;
    } cases[] = {
        { "closed", [](ScriptedPeer& server) { server.Close(); }, "disconnected by the server", kEnglish },
        { "reset", [](ScriptedPeer& server) { server.Reset(); }, "disconnected by a reset (error 104", kRussian },
        { "bad frame", [](ScriptedPeer& server) { ASSERT_TRUE(server.SendRaw({ 0x13, 0, 0, 0, 0, 0, 0, 0 })); },
            "disconnected by a bad frame (a wrong frame marker)", kEnglish },
    };
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(kEnglish));
    const std::string english = Text("msg.exit_connection");
    EXPECT_EQ(english, "The connection to the game server was lost.");
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(kRussian));
    const std::string russian = Text("msg.exit_connection");
    // If both languages had the same text, the cases could not tell which one the login page used.
    EXPECT_NE(russian, english);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Arrive();
        // Has to come after Arrive, which switches back to English.
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(c.language));
        StartBattle();
        capture->Clear();
        c.serverDoes(peer);
        ASSERT_TRUE(RunUntil([] { return LoginScreen::Find() != nullptr; })) << TopName();
        EXPECT_FALSE(battle->IsRunning());
        EXPECT_EQ(LoginScreen::Find()->GetErrorText(), c.language == kRussian ? russian : english);
        // The log line is the same English text in the Russian case as well; only the text on the
        // login page follows the language.
        EXPECT_EQ(LinesWith(std::string("GameClient: the connection was lost in the battle: ") + c.cause), 1u)
            << capture->AllText();
    }
}

} // namespace
