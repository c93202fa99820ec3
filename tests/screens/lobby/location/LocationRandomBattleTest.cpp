/*
 * Checks the lobby's random battle panel: the switch for automatic combat, the cost, the countdown
 * to the full minute and the penalty for leaving a battle. Each test sets the wall clock through
 * an override, changes the own player or receives a message, and lets the panel update by a direct
 * call, by a frame or by the message itself. The panel's state is static, so the fixture resets it
 * before the lobby opens. The last test goes the whole way, from clicks to chat commands and the
 * answers to them.
 */
#include "client/ChatSender.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/GUIGrid.h"
#include "gui/LanguageResources.h"
#include "model/lobby/PlayerTag.h"
#include "screens/lobby/location/LocationRandomBattle.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"
#include "support/OwnTeam.h"
#include "support/PlayerInfoWire.h"
#include "support/SceneChildren.h"

#include <string>

namespace {

constexpr int32_t kPageGameList = 1;
constexpr int32_t kPageNewGame = 2;
constexpr int64_t kSecond = kFileTimeSecond;
constexpr const char* kSwitchOffCaption = "#{checkbox}  ";
constexpr const char* kSwitchOnCaption = "#{checkbox}#{<-32}#{btn_ok}#{!0xFF00FF00}  ";

// A wall-clock instant at the second of a minute; whole-minute time zones keep the second.
int64_t AtSecond(int32_t second)
{
    return MakeFileTime(2026, 12, 16, 12, 34, second);
}

// Message 108 with the random battle's cost and time.
Bytes ChargeWire(uint16_t randomCost, int64_t randomTime)
{
    // The zeros stand for the fields around the cost and the time. Their widths matter as much as
    // their order, since a field of another size would shift what follows it.
    Wire wire;
    wire << int8_t { 0 } << uint32_t { 0 } << uint32_t { 0 } << uint32_t { 0 } << uint32_t { 0 } << randomCost
         << int8_t { 0 } << int8_t { 0 } << randomTime;
    return wire.Get();
}

// The lobby of "Hero" on the new game page, the wall clock at a minute's second 30.
class LobbyRandomBattle : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        // A fatal assertion returns only from the function it stands in, so the wrapper is needed
        // to end this one too.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        platform::SetFileTimeOverride(AtSecond(30));
        LocationScreen::RandomBattle = RandomBattlePanelState();
        // Zero means that no battle was left, so no penalty applies at the start.
        client->ownPlayer->randomBattleTime = 0;
        location = OpenLobby(kPageNewGame);
        ASSERT_TRUE(location);
    }

    void TearDown() override
    {
        // The screen is released before the stage below it is taken down.
        location = nullptr;
        LobbyScreenStage::TearDown();
    }

    // The wall clock moved on; local now is read back the way the panel reads it.
    static int64_t SetWallClock(int64_t utc)
    {
        platform::SetFileTimeOverride(utc);
        return GetFileTimeNow(true);
    }

    static IntrusivePtr<GUIComponent> Child(const char* name) { return LobbyButton(name); }

    IntrusivePtr<LocationScreen> location;
};

TEST_F(LobbyRandomBattle, TheAbortPenaltyAndAnOverloadBlockTheSwitch)
{
    // The penalty lasts 3600 seconds and is shown in minutes, rounded up. One second after
    // leaving, 3599 seconds remain and read as 60; after 3599 seconds the last one still reads as
    // 1; at exactly 3600 the switch is free.
    const struct {
        const char* what;
        // The battle was left this long before now.
        int64_t sinceAbort;
        bool enabled;
        std::string warning;
    } cases[] = {
        { "left a second ago", 1 * kSecond, false, FormatText(Text("Screen.PreGame.randomaborter"), { 60 }) },
        { "3599 seconds ago", 3599 * kSecond, false,
            FormatText(Text("Screen.PreGame.randomaborter"), { 1 }) },
        { "an hour ago", 3600 * kSecond, true, "" },
        { "never", -1, true, "" },
    };
    // The penalty is measured in local time, so the cases count back from the value returned here
    // and not from AtSecond(30).
    const int64_t now = SetWallClock(AtSecond(30));
    for (const auto& c : cases) {
        client->ownPlayer->randomBattleTime = c.sinceAbort < 0 ? 0 : now - c.sinceAbort;
        // The clock stands still through the loop, so the call has to look at the penalty each
        // time, without the once-a-minute wait that frames keep.
        location->UpdateRandomBattlePanel(true);
        EXPECT_EQ(Child("randomgamebutton")->IsOwnEnabled(), c.enabled) << c.what;
        EXPECT_EQ(Child("overloadedmsg")->IsOwnVisible(), !c.warning.empty()) << c.what;
        if (!c.warning.empty()) {
            EXPECT_EQ(Child("overloadedmsg")->GetCaption(), c.warning) << c.what;
        }
    }

    // The overload is named first, penalty or not.
    GiveOwnTeam(*client, 42, { 1, 2, 3 }, { .rifle = 11, .vest = 12, .medkit = 13 });
    client->clanData = MakeCounted<ClanData>();
    // A carrying capacity far below the first unit's load.
    client->clanData->bonus.stats[0] = -1000000.0f;
    // Index 0 is the first unit, so this is an overload found and not an empty result.
    ASSERT_EQ(client->FindOverloadedUnit(), 0);
    // With the penalty fresh as well, both reasons to block apply, and the caption tells which one
    // wins.
    client->ownPlayer->randomBattleTime = now;
    location->UpdateRandomBattlePanel(true);
    EXPECT_FALSE(Child("randomgamebutton")->IsOwnEnabled());
    EXPECT_EQ(Child("overloadedmsg")->GetCaption(), Text("Screen.PreGame.overloaded"));
    client->clanData = nullptr;
}

TEST_F(LobbyRandomBattle, TheFramesRedrawOnceASecondAndLookAtThePenaltyOnceAMinute)
{
    int64_t now = SetWallClock(AtSecond(30));
    client->ownPlayer->randomBattleTime = now;
    client->ownPlayer->shortValues[Player::kShortRandomBattleCost] = 15;
    // This update at second 30 is the starting point from which the later frames count their
    // second and their minute.
    location->UpdateRandomBattlePanel(true);
    EXPECT_EQ(Child("randcash")->GetCaption(), "15#{ec}");
    EXPECT_FALSE(Child("randomgamebutton")->IsOwnEnabled());

    // The penalty is over, the cost has changed: a frame within the second shows neither.
    client->ownPlayer->randomBattleTime = 0;
    client->ownPlayer->shortValues[Player::kShortRandomBattleCost] = 20;
    // One tick short of a full second after the update.
    SetWallClock(AtSecond(30) + kSecond - 1);
    Frame();
    EXPECT_EQ(Child("randcash")->GetCaption(), "15#{ec}");
    // A second later the cost, not yet the penalty.
    SetWallClock(AtSecond(31));
    Frame();
    EXPECT_EQ(Child("randcash")->GetCaption(), "20#{ec}");
    EXPECT_FALSE(Child("randomgamebutton")->IsOwnEnabled());
    // A full minute after the update the penalty is looked at again. The time was cleared long
    // before, so the switch is freed only now and the warning goes with it.
    SetWallClock(AtSecond(30) + 60 * kSecond);
    Frame();
    EXPECT_TRUE(Child("randomgamebutton")->IsOwnEnabled());
    EXPECT_FALSE(Child("overloadedmsg")->IsOwnVisible());

    // Switching on redraws the check box at once, within the second.
    EXPECT_EQ(Child("randomgamebutton")->GetCaption(), kSwitchOffCaption + Text("Screen.Main.want2fight"));
    EXPECT_FALSE(Child("randomgamepanel")->IsOwnVisible());
    ASSERT_TRUE(client->SetAutoCombat(true));
    ExpectChatCommand("/autocombat 1");
    EXPECT_EQ(Child("randomgamebutton")->GetCaption(), kSwitchOnCaption + Text("Screen.Main.want2fight"));
    EXPECT_TRUE(Child("randomgamepanel")->IsOwnVisible());
}

TEST_F(LobbyRandomBattle, TheCountdownToTheFullMinute)
{
    client->autoCombat = true;
    // The caption is 59 minus the second, so second 3 reads 00:56, and it is kept up to date even
    // while the timer is hidden. The timer shows from second 3 on, together with the other hint.
    // The pulse belongs to second 3 alone, and only while a page other than the new game page is
    // shown.
    const struct {
        int32_t second;
        int32_t page;
        bool timerShown;
        std::string timer;
        const char* hint;
        bool pulse;
    } cases[] = {
        { 0, kPageNewGame, false, "00:59", "Screen.NewGame.randombattlehint3", false },
        { 2, kPageGameList, false, "00:57", "Screen.NewGame.randombattlehint3", false },
        { 3, kPageGameList, true, "00:56", "Screen.NewGame.randombattlehint2", true },
        { 3, kPageNewGame, true, "00:56", "Screen.NewGame.randombattlehint2", false },
        { 4, kPageGameList, true, "00:55", "Screen.NewGame.randombattlehint2", false },
    };
    for (const auto& c : cases) {
        location->SelectPage(c.page);
        SetWallClock(AtSecond(c.second));
        IntrusivePtr<SceneNode> newGameButton = location->GetPageButton(kPageNewGame)->GetNode();
        ASSERT_TRUE(newGameButton);
        // Counted right before the update, so that only a node added by this update makes a
        // difference; one left from an earlier case does no harm.
        const size_t children = Children(*newGameButton).size();
        location->UpdateRandomBattlePanel(true);
        EXPECT_EQ(Child("timer")->GetCaption(), c.timer) << c.second;
        EXPECT_EQ(Child("timer")->IsOwnVisible(), c.timerShown) << c.second;
        EXPECT_EQ(Child("timermsg")->GetCaption(), Text(c.hint)) << c.second;
        EXPECT_EQ(Children(*newGameButton).size(), children + (c.pulse ? 1 : 0)) << c.second << " " << c.page;
    }
}

// The road: a listed player's window, then the random battles.
TEST_F(LobbyRandomBattle, RoadAPlayersWindowThenTheSwitchClickedAndTheServerAnswers)
{
    auto alder = MakeCounted<PlayerTag>("Alder");
    alder->locationState = PlayerTag::kStateInLocation;
    // The tag goes into the client's list first; the grid gets its cells from the fill that
    // follows.
    client->playerLists[GameClient::kListLocation]->Insert(alder);
    location->FillPlayerList(GameClient::kListLocation);
    IntrusivePtr<GUIGrid> players = location->GetPlayerGrids()[GameClient::kListLocation];
    ASSERT_FALSE(players->GetCells().empty());
    Click(players->GetCells().front());
    EXPECT_EQ(location->GetSelectedNick(), "Alder");
    ASSERT_TRUE(LobbyButton("playerinfobutton")->IsVisible());
    ClickLobbyButton("playerinfobutton");
    ExpectChatCommand("/whois Alder");
    auto shown = MakeCounted<Player>();
    shown->id = 2;
    shown->SetNick("Alder");
    shown->level = 7;
    // Message 107 answers the /whois, and the window is looked for once it has arrived.
    ASSERT_TRUE(DeliverFrame(peer, *client, Message(107, PlayerInfoWire(*shown))));
    IntrusivePtr<PlayerInfoScreen> window = FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
    ASSERT_TRUE(window);
    ScreenManager::Instance()->Remove(window);
    Frame();

    ASSERT_NO_FATAL_FAILURE(ClickLobbyButton("randomgamebutton", kPageNewGame));
    ExpectChatCommand("/autocombat 1");
    EXPECT_TRUE(client->autoCombat);
    EXPECT_TRUE(Child("randomgamepanel")->IsOwnVisible());

    const int64_t now = SetWallClock(AtSecond(30));
    // The time travels in the server's clock. Turned back to local time it must be one second old,
    // which gives the 60 minutes in the warning below. No panel update is called here: the message
    // has to bring the cost, the block and the warning by itself.
    ASSERT_TRUE(DeliverFrame(peer, *client, Message(108, ChargeWire(35, client->ToServerTime(now - kSecond)))));
    EXPECT_EQ(Child("randcash")->GetCaption(), "35#{ec}");
    EXPECT_FALSE(Child("randomgamebutton")->IsOwnEnabled());
    EXPECT_EQ(Child("overloadedmsg")->GetCaption(), FormatText(Text("Screen.PreGame.randomaborter"), { 60 }));

    // Within an action pause the switch stays.
    client->actionPauseUntil = CoreNow() + 60000;
    // The penalty has disabled the button. It is enabled by hand so that the click gets through
    // and the action pause is what holds the switch.
    Child("randomgamebutton")->SetEnabled(true);
    ClickLobbyButton("randomgamebutton");
    EXPECT_TRUE(client->autoCombat);
    ExpectNothingMoreSent();
}

}
