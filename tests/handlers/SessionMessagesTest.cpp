/*
 * Sends hand-built frames of types 13, 105 and 106 through a connected peer into the client and
 * checks the account, player record, screens and notice text that result. The fixture clears the
 * client and the shared screen manager before it connects, so that nothing from an earlier test
 * shows up in the results. The wire helpers write fields in the order the client reads them, so a
 * layout change has to be made here as well. Bodies cut short or one byte too long must leave the
 * stored state as it was.
 */
#include "client/AutorizationClient.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "handlers/MessagePopup.h"
#include "handlers/SessionMessages.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/MainMenuScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"

namespace {

constexpr int64_t kServerTime = 132000000000000000LL;
// Times count 100-nanosecond ticks: 3600 s times 10,000,000 gives 36,000,000,000 for the hour, and
// 60 s gives 600,000,000 for the minute.
constexpr int64_t kHour = 36000000000LL;
constexpr int64_t kSessionMessagesMinute = 600000000LL;

Bytes SessionMessagesAccountWire(const std::string& nick)
{
    Wire wire;
    wire << int8_t { 1 } << int64_t { 77 } << WireText("hash") << WireText(nick) << WireText("a") << WireText("b")
         << WireText("c") << int64_t { 5 } << int32_t { 9 } << WireText("");
    return wire.Get();
}

// The leading 0 is the code for acceptance. The 250 ends up in playerLocks.value, and the uint16 1
// after it is the number of locks, so one lock record follows, ending in its text, before the
// server time closes the body.
Bytes EnterAccepted(const std::string& nick)
{
    Wire wire;
    wire << uint8_t { 0 } << SessionMessagesAccountWire(nick) << int32_t { 250 } << uint16_t { 1 } << int64_t { 1 } << int64_t { 2 }
         << int64_t { 3 } << int64_t { 4 } << uint16_t { 5 } << int32_t { 60 } << WireText("lock") << kServerTime;
    return wire.Get();
}

Bytes EmptyContainer(int64_t owner)
{
    Wire wire;
    wire << owner << uint16_t { 40 } << uint16_t { 0 };
    return wire.Get();
}

class SessionMessages : public LobbyPeerFixture {
protected:
    SessionMessages()
    {
        // Showing an empty notice and closing it replaces any text left from before. The refusal
        // test expects GetNoticeText to be empty when a login screen takes the error.
        ShowNoticePopup("", nullptr);
        CloseNoticePopup();
        ScreenManager::Instance()->RemoveAll();
        client->Reset();
        client->ownPlayer.Reset();
        client->previousLevel = 0;
        client->account = AccountInfo {};
        client->playerLocks = PlayerLockList {};
        client->messages.ownNick.clear();
        EXPECT_EQ(LinkProjectData({ "language" }), "");
        EXPECT_TRUE(LanguageResources::Instance()->SwitchTo(0));
        Connect();
    }

    ~SessionMessages() override { ScreenManager::Instance()->RemoveAll(); }

    bool Deliver(uint16_t type, const Bytes& body = {}) { return DeliverFrame(peer, *client, Message(type, body)); }

};

TEST_F(SessionMessages, EnterRefusalShowsTheCodesTextOnTheLoginScreenOrInARelaunchingNotice)
{
    // With a login screen open, code 17 leads back to page 7 and code 3 to the login page. Without
    // one the text goes to the notice and the captured output. That case runs last, so its notice
    // cannot reach the empty-text check of the other two.
    const struct {
        uint8_t code;
        bool loginOpen;
        int32_t returnPage;
    } cases[] = { { 17, true, 7 }, { 3, true, LoginScreen::kPageLogin }, { 17, false, 0 } };
    for (const auto& c : cases) {
        IntrusivePtr<LoginScreen> login = MakeCounted<LoginScreen>();
        if (c.loginOpen)
            ScreenManager::Instance()->Push(login, 0, true);
        EXPECT_FALSE(Deliver(13, { c.code })) << int(c.code);
        EXPECT_EQ(client->state, GameClient::kStateNone);
        if (c.loginOpen) {
            EXPECT_EQ(login->GetPage(), LoginScreen::kPageError);
            EXPECT_EQ(login->GetErrorText(), LoginErrorText(c.code));
            EXPECT_EQ(login->GetErrorReturnPage(), c.returnPage);
            EXPECT_EQ(GetNoticeText(), "");
        } else {
            EXPECT_EQ(GetNoticeText(), LoginErrorText(c.code));
            EXPECT_TRUE(capture->Contains(LoginErrorText(c.code)));
        }
        ScreenManager::Instance()->RemoveAll();
    }
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(SessionMessages, EnterAcceptedStoresTheAccountAndEntersStateOne)
{
    IntrusivePtr<LoginScreen> login = MakeCounted<LoginScreen>();
    IntrusivePtr<MainMenuScreen> menu = MakeCounted<MainMenuScreen>();
    ScreenManager::Instance()->Push(menu, 0, true);
    ScreenManager::Instance()->Push(login, 0, true);
    client->messages.ownNick = "Other";
    client->messages.CreateChannel("$t", false, false);
    const int32_t before = menu->GetRefreshCount();

    EXPECT_TRUE(Deliver(13, EnterAccepted("Kestrel")));
    EXPECT_EQ(client->state, GameClient::kStateEntered);
    EXPECT_EQ(client->account.nick, "Kestrel");
    EXPECT_EQ(client->account.number, 9);
    EXPECT_EQ(client->playerLocks.value, 250);
    ASSERT_EQ(client->playerLocks.locks.size(), 1u);
    EXPECT_EQ(client->playerLocks.locks[0]->text, "lock");
    ASSERT_TRUE(client->timeSync);
    // The synchronised clock is expected one second past the time in the body: 10,000,000 ticks of
    // 100 ns.
    EXPECT_EQ(client->timeSync->GetTime(), kServerTime + 10000000);
    EXPECT_TRUE(capture->Contains("* Entered to GameServer"));
    EXPECT_TRUE(client->messages.channels.empty());
    EXPECT_EQ(LoginScreen::Find(), nullptr);
    EXPECT_EQ(menu->GetRefreshCount(), before + 1);
}

TEST_F(SessionMessages, EnterWithAStrayByteStoresNothing)
{
    // The body can be read to its end, but the one byte left over refuses the whole message.
    // Account, locks and clock may therefore be stored no earlier than the check for leftover
    // bytes.
    Bytes body = EnterAccepted("Kestrel");
    body.push_back(0);
    EXPECT_FALSE(Deliver(13, body));
    EXPECT_TRUE(capture->Contains(" ---->>>  Stream has unprocessed data: 1"));
    EXPECT_EQ(client->state, GameClient::kStateNone);
    EXPECT_EQ(client->account.nick, "");
    EXPECT_TRUE(client->playerLocks.locks.empty());
    EXPECT_FALSE(client->timeSync);
    EXPECT_FALSE(capture->Contains("* Entered to GameServer"));
}

TEST_F(SessionMessages, OwnPlayerReadsThePartsItsMaskAnnounces)
{
    Player player;
    player.SetNick("Kestrel");
    player.level = 6;
    Unit unit(1, 21);
    unit.name = "Scout";
    const Bytes unitBytes = UnitWire(unit);
    // Mask 0 announces no part, 0x01 the player alone, and 0xFF eight parts in this order: player,
    // storage, three units, three unit containers. Owners 2, 3 and 4 fill slots 0, 1 and 2, which
    // is why slot 2 is later checked for owner 4.
    const struct {
        uint8_t mask;
        Bytes parts;
        bool hasPlayer;
        size_t units;
    } cases[] = {
        { 0x00, {}, false, 0 },
        { 0x01, PlayerWire(player), true, 0 },
        { 0xFF,
            Concat({ PlayerWire(player), EmptyContainer(1), unitBytes, unitBytes, unitBytes, EmptyContainer(2),
                EmptyContainer(3), EmptyContainer(4) }),
            true, 3 },
    };
    for (const auto& c : cases) {
        // Parts missing from the mask are expected to stay null, so what the previous case stored
        // has to go first.
        client->ownPlayer.Reset();
        client->previousLevel = 0;
        client->storage.Reset();
        client->units = {};
        client->unitContainers = {};
        client->state = GameClient::kStateEntered;
        IntrusivePtr<LocationScreen> location = MakeCounted<LocationScreen>();
        ScreenManager::Instance()->Push(location, 0, true);

        EXPECT_TRUE(Deliver(105, Concat({ { c.mask }, c.parts }))) << int(c.mask);
        EXPECT_EQ(client->state, GameClient::kStateLobby);
        ASSERT_TRUE(client->ownPlayer);
        EXPECT_EQ(client->ownPlayer->GetNick(), c.hasPlayer ? "Kestrel" : "");
        EXPECT_EQ(client->messages.ownNick, c.hasPlayer ? "Kestrel" : "");
        // There was no earlier record to take an old level from, so the level just read, 6, is
        // stored.
        EXPECT_EQ(client->previousLevel, c.hasPlayer ? 6 : 0);
        EXPECT_EQ(client->storage != nullptr, c.units == 3);
        for (size_t slot = 0; slot < GameClient::kTeamSize; ++slot) {
            EXPECT_EQ(client->units[slot] != nullptr, slot < c.units);
            EXPECT_EQ(client->unitContainers[slot] != nullptr, slot < c.units);
        }
        if (c.units == 3) {
            EXPECT_EQ(client->units[2]->name, "Scout");
            EXPECT_EQ(client->unitContainers[2]->ownerId, 4);
        }
        EXPECT_EQ(location->playerInfoUpdates, 1);
        ScreenManager::Instance()->RemoveAll();
    }
}

TEST_F(SessionMessages, SecondOwnPlayerKeepsTheOldLevelAndRefillsTheSameRecord)
{
    Player player;
    player.level = 6;
    ASSERT_TRUE(Deliver(105, Concat({ { 1 }, PlayerWire(player) })));
    IntrusivePtr<Player> first = client->ownPlayer;
    client->units[1] = MakeCounted<Unit>(0, 21);
    IntrusivePtr<UnitPercScreen> perks = MakeCounted<UnitPercScreen>();
    perks->SetSelectedUnit(1);
    ScreenManager::Instance()->Push(perks, 0, true);

    player.level = 7;
    player.times[Player::kTimeDeserterEnd] = kWallClock + kHour;
    // The first record is put back after EnterLobby, so the handler meets an existing player and
    // has to refill that very object.
    EnterLobby();
    client->ownPlayer = first;
    EXPECT_TRUE(Deliver(105, Concat({ { 1 }, PlayerWire(player) })));
    EXPECT_EQ(client->ownPlayer, first);
    EXPECT_EQ(first->level, 7);
    // The old level must be saved before the refill, since afterwards the same object already says
    // 7.
    EXPECT_EQ(client->previousLevel, 6);
    EXPECT_NE(first->flags & Player::kFlagDeserter, 0);
    EXPECT_EQ(perks->GetPlayer(), first);
    // Mask 1 brings no units, so the unit put into slot 1 by hand survives, and the open screen
    // receives it without losing its selection.
    EXPECT_EQ(perks->GetUnit(1), client->units[1]);
    EXPECT_EQ(perks->GetSelectedUnit(), 1);
}

TEST_F(SessionMessages, CutOwnPlayerChangesNothing)
{
    Player player;
    Bytes body = Concat({ { 1 }, PlayerWire(player) });
    body.resize(body.size() - 1);
    EXPECT_FALSE(Deliver(105, body));
    EXPECT_FALSE(client->ownPlayer);
    EXPECT_EQ(client->state, GameClient::kStateNone);
}

TEST_F(SessionMessages, LocationStatusOtherThanBanEndsTheSession)
{
    // An empty body and a status of 0 both end the session. The exit reason starts at 5 so that
    // its reset to 0 can be seen, and the next body needs a new connection because the handler
    // closed this one.
    const Bytes bodies[] = { {}, { 0 } };
    for (const Bytes& body : bodies) {
        client->exitReason = 5;
        EXPECT_TRUE(Deliver(106, body));
        EXPECT_EQ(client->exitReason, 0);
        EXPECT_FALSE(client->IsConnected());
        EXPECT_NE(MainMenuScreen::Find(), nullptr);
        peer.Close();
        Connect();
    }
}

TEST_F(SessionMessages, BanNoticeSaysForeverOnlyForAnEndlessBan)
{
    EnterLobby();
    const std::string forever = Text("playerlocationstatus.bannedforever");
    const std::string finite = FormatText(Text("playerlocationstatus.bannedfor"), { 1, 30 });
    // An end of -1 means forever, and that text stands before #[@2]. An end 1 hour 30 minutes past
    // the wall clock fills the finite text with 1 and 30, placed after #[@2]. The line with the
    // reason is added when the reason is not empty.
    const struct {
        int64_t end;
        std::string text;
        std::string expected;
    } cases[] = {
        { -1, "", "#[@1]" + Text("msg.exit_cannotplay") + forever + "#[@2]" },
        { -1, "cheating", "#[@1]" + Text("msg.exit_cannotplay") + forever + "#[@2]\n#[*0]#[!0x66000000]cheating" },
        { kWallClock + kHour + 30 * kSessionMessagesMinute, "spam",
            "#[@1]" + Text("msg.exit_cannotplay") + "#[@2]" + finite + "\n#[*0]#[!0x66000000]spam" },
    };
    for (const auto& c : cases) {
        Wire wire;
        wire << int8_t { 2 } << c.end << WireText(c.text);
        EXPECT_TRUE(Deliver(106, wire.Get()));
        EXPECT_EQ(GetNoticeText(), c.expected);
        EXPECT_TRUE(client->IsConnected());
    }
    // If the finite text contained the forever text, the cases above could not tell the two apart.
    EXPECT_EQ(finite.find(forever), std::string::npos);
}

}
