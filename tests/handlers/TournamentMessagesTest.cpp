/*
 * Checks what a connected client stores and shows after tournament messages (207) and blockpost
 * messages (208). The client's synchronised clock runs ahead of the wall clock, so server times in
 * a tournament body must come out shifted to local time. A tournament message updates the stored
 * object in place, while a blockpost message replaces its state whole. Outside a battle, an open
 * lobby screen is told to refresh its panel.
 */
#include "gui/ScreenManager.h"
#include "client/FindScreen.h"
#include "screens/commerce/TournamentScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyTagWire.h"
#include "support/MessageDelivery.h"

namespace {

// Seven seconds in 100-nanosecond ticks; a server time minus 70,000,000 is the local one.
constexpr int64_t kTournamentMessagesServerAhead = 70000000;

struct TournamentSpec {
    uint8_t open { 0 };
    uint16_t flags { 1 };
    int64_t startTime { 0 };
    uint8_t state { 0 };
    int64_t battleTime { 0 };
};

// Mode 0: the settings and the progress.
Bytes TournamentWire(const TournamentSpec& t)
{
    Wire wire;
    wire << t.open << uint8_t { 0 } << int64_t { 11 } << t.flags << uint16_t { 1 } << uint8_t { 10 } << uint8_t { 15 }
         << uint8_t { 24 } << t.startTime;
    for (int32_t place = 0; place < 2; ++place)
        wire << int32_t { 100 } << uint8_t { 1 } << uint8_t { 2 } << uint8_t { 3 } << uint16_t { 4 };
    wire << uint8_t { 1 } << Concat({ WireText("Champ"), { 20, 0, 0, 0, 0, 0 } }) << uint8_t { 0 } << int16_t { 8 }
         << int16_t { 6 } << uint8_t { 2 } << int16_t { 3 } << int16_t { 1 };
    wire << t.state << int8_t { 2 };
    // State 3 is followed by the battle time and the opponent; a body in state 0 ends with the
    // byte before.
    if (t.state == 3)
        wire << int8_t { 1 } << t.battleTime << Concat({ WireText("Rival"), { 9, 0, 0, 0, 0, 0 } });
    return wire.Get();
}

class TournamentMessages : public LobbyPeerFixture {
protected:
    TournamentMessages()
    {
        ScreenManager::Instance()->RemoveAll();
        client->Reset();
        Connect();
        EnterLobby();
        // Set after EnterLobby, so that this clock is in place whatever the lobby setup left
        // there.
        client->timeSync = MakeCounted<TimeSynchronizer>(kWallClock + kTournamentMessagesServerAhead);
    }

    ~TournamentMessages() override { ScreenManager::Instance()->RemoveAll(); }

    bool Deliver(uint16_t type, const Bytes& body) { return DeliverFrame(peer, *client, Message(type, body)); }
};

TEST_F(TournamentMessages, TournamentDataMovesTimesToTheLocalClockAndOpensTheScreenWhenAsked)
{
    // Start 70,000,500 becomes 500 and battle time 70,000,009 becomes 9. A start of 0 is not
    // shifted, or it would turn into -70,000,000. With open 1 the tournament screen appears even
    // in a battle, but the lobby panel is not refreshed then.
    const struct {
        const char* name;
        TournamentSpec spec;
        bool battle;
        int64_t start;
        uint8_t state;
        int32_t panelUpdates;
        bool screen;
    } cases[] = {
        { "open 0", { .open = 0, .startTime = kTournamentMessagesServerAhead + 500, .state = 3, .battleTime = kTournamentMessagesServerAhead + 9 }, false,
            500, 3, 1, false },
        { "start 0 stays 0", { .open = 0, .startTime = 0 }, false, 0, 0, 1, false },
        { "open 1 in a battle", { .open = 1, .startTime = kTournamentMessagesServerAhead }, true, 0, 0, 0, true },
    };
    for (const auto& c : cases) {
        // A message with state 0 leaves the stored match state alone, so without a fresh object
        // the 3 from the first case would still be there in the second.
        client->tournament = MakeCounted<Tournament>();
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<LocationScreen> location = MakeCounted<LocationScreen>();
        ScreenManager::Instance()->Push(location, 0, true);
        BattleController::Instance()->SetRunning(c.battle);
        ASSERT_TRUE(Deliver(207, TournamentWire(c.spec))) << c.name;
        EXPECT_EQ(client->tournament->settings.startTime, c.start) << c.name;
        EXPECT_EQ(client->tournament->matchState.state, c.state) << c.name;
        EXPECT_EQ(client->tournament->progress.places[0]->nick, "Champ") << c.name;
        EXPECT_EQ(client->tournament->progress.registered, 8) << c.name;
        EXPECT_EQ(location->tournamentPanelUpdates, c.panelUpdates) << c.name;
        EXPECT_EQ(FindScreen<TournamentScreen>(kTournamentScreen) != nullptr, c.screen) << c.name;
        if (c.state == 3) {
            EXPECT_EQ(client->tournament->matchState.battleTime, 9) << c.name;
            EXPECT_EQ(client->tournament->matchState.opponent->nick, "Rival") << c.name;
        }
    }
}

TEST_F(TournamentMessages, StateZeroKeepsTheStoredMatchStateAndARefusedBodyKeepsEverything)
{
    const TournamentSpec first { .startTime = kTournamentMessagesServerAhead + 5, .state = 3, .battleTime = kTournamentMessagesServerAhead + 9 };
    ASSERT_TRUE(Deliver(207, TournamentWire(first)));
    IntrusivePtr<Tournament> kept = client->tournament;
    // This body carries state 0 and no match data: the start moves to 6 while state 3 and battle
    // time 9 remain in the same object.
    ASSERT_TRUE(Deliver(207, TournamentWire({ .flags = 5, .startTime = kTournamentMessagesServerAhead + 6 })));
    EXPECT_EQ(client->tournament, kept);
    EXPECT_EQ(kept->matchState.state, 3);
    EXPECT_EQ(kept->matchState.battleTime, 9);
    EXPECT_EQ(kept->settings.startTime, 6);

    // The extra byte refuses the body, so its start of 7 and its flags of 1 must not reach the
    // stored settings.
    EXPECT_FALSE(Deliver(207, Concat({ TournamentWire({ .flags = 1, .startTime = kTournamentMessagesServerAhead + 7 }), { 0 } })));
    EXPECT_TRUE(capture->Contains(" ---->>>  Stream has unprocessed data: 1"));
    EXPECT_EQ(kept->settings.startTime, 6);
    EXPECT_EQ(kept->settings.flags, 5);
}

TEST_F(TournamentMessages, BlockpostStateIsReplacedWholeAndRefreshesAnOpenLobby)
{
    Wire quiet;
    // The int64 after the first three values is 0 here and 5 in the later body, and the layouts
    // part there: 0 brings a list of ids and a list of nicks for each side, 5 brings a clan id and
    // tags for each side.
    quiet << uint16_t { 4 } << uint16_t { 9 } << int16_t { 2 } << int64_t { 0 } << uint16_t { 1 } << uint16_t { 9 }
          << uint16_t { 1 } << WireText("Amy") << uint16_t { 0 };
    ASSERT_TRUE(Deliver(208, quiet.Get()));
    ASSERT_TRUE(client->blockpostInfo);
    EXPECT_EQ(client->blockpostInfo->FindSide("Amy"), 0);
    EXPECT_EQ(client->blockpostInfo->FindSide("amy"), -1);
    EXPECT_TRUE(client->blockpostInfo->HasId(9));

    IntrusivePtr<LocationScreen> location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    Wire fight;
    fight << uint16_t { 4 } << uint16_t { 9 } << int16_t { 2 } << int64_t { 5 } << uint16_t { 9 }
          << TagsWire({ { .nick = "Amy" } }) << uint16_t { 3 } << TagsWire({});
    ASSERT_TRUE(Deliver(208, fight.Get()));
    EXPECT_EQ(client->blockpostInfo->sideClanIds[1], 3);
    EXPECT_EQ(client->blockpostInfo->sides[0]->tags[0]->nick, "Amy");
    // The value 9 still occurs twice in the second body, but the id list of the first one is gone.
    EXPECT_FALSE(client->blockpostInfo->HasId(9));
    // One update, because the first message came before the screen was open.
    EXPECT_EQ(location->blockpostPanelUpdates, 1);
}

}
