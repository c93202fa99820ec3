/*
 * Presses the lobby's buttons and checks what comes of it: a chat command or another message at
 * the peer, a new screen, a popup or a web page. The fixture opens the lobby on the units page
 * with one other player listed, and replaces the desktop's opener with a recorder, so no browser
 * starts. Several tests force a button visible and enabled before they click, which leaves the
 * decision to the handler's own condition. After each action they check that nothing further was
 * sent or which screen is on top.
 */
#include "client/ChatSender.h"
#include "client/NameTables.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "model/lobby/BlockpostInfo.h"
#include "model/lobby/PlayerTag.h"
#include "platform/CodePage.h"
#include "platform/Shell.h"
#include "screens/commerce/TourSettingsScreen.h"
#include "screens/lobby/location/LocationButtons.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/HttpTestServer.h"
#include "support/LobbyScreenStage.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Above 32767 on purpose: a command that formatted the id as a signed 16-bit number would read
// -25536.
constexpr uint16_t kOwnClan = 40000;
constexpr int32_t kPageTutorial = 0;
constexpr int32_t kPageBlockpost = 3;
constexpr int32_t kPageUnits = 4;
constexpr int32_t kPageClan = 5;
constexpr int32_t kPageTournament = 6;
constexpr int32_t kPageLocation = 8;
// For buttons that stand beside the pages; ShowPage does nothing for a negative page.
constexpr int32_t kOutsidePages = -1;
constexpr uint16_t kMessageOpenShop = 112;
constexpr uint16_t kMessageTradeRequest = 301;

// The lobby of "Hero" on the units page, "Alder" listed in the area; the web pages go to a recorder.
class LobbyButtons : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // The main menu, passed on the way to the lobby, lets popups leave the game clock alone.
        PopupClockHold::Enabled = false;
        // The times at which the guides were last opened are static, so they are reset for each
        // test.
        LocationScreen::Buttons = LobbyButtonsState();
        // No tournament: the cases show its page themselves.
        client->tournament = nullptr;
        location = OpenLobby(kPageUnits);
        ASSERT_TRUE(location);
        auto alder = MakeCounted<PlayerTag>("Alder");
        alder->locationState = PlayerTag::kStateInLocation;
        // The tag goes into the client's list first; the call after it builds the grid's rows from
        // that list.
        client->playerLists[GameClient::kListLocation]->Insert(alder);
        location->FillPlayerList(GameClient::kListLocation);
        // Records the time along with the target, because the guide test measures the gap between
        // openings. The result lets a test play a desktop that fails to open the page.
        platform::SetDesktopOpenerOverride([this](const std::string& target) {
            opened.push_back({ CoreNow(), target });
            return openerWorks;
        });
    }

    void TearDown() override
    {
        // The recorder captures this fixture, so it must be gone before the fixture is.
        platform::SetDesktopOpenerOverride(nullptr);
        location = nullptr;
        client->blockpostInfo = nullptr;
        LobbyScreenStage::TearDown();
        PopupClockHold::Enabled = true;
    }

    void ShowPage(int32_t page)
    {
        if (page < 0)
            return;
        // The page's button may be hidden in the current state of the lobby, so it is shown before
        // the page is selected.
        SetShown(location->GetPageButton(page), true);
        location->SelectPage(page);
        Frame();
    }

    void SelectAlder(bool selected)
    {
        // Alder is in row 0, and -1 clears the selection.
        IntrusivePtr<GUIGrid> grid = location->GetPlayerGrids()[GameClient::kListLocation];
        grid->Select(selected ? 0 : -1);
        // Sets the buttons by the selection, so it has to run before the loop below overrides
        // their visibility.
        location->UpdatePlayerButtons();
        // Shown either way, so that the click reaches the handler.
        for (const char* name : { "tradebutton", "playerinfobutton" })
            LobbyButton(name)->SetVisible(true);
    }

    std::string TopName() const
    {
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        // An empty name when no screen is up, so that a comparison fails instead of dereferencing
        // null.
        return top ? top->name : std::string();
    }

    struct Opened {
        int64_t at;
        std::string target;
    };

    IntrusivePtr<LocationScreen> location;
    std::vector<Opened> opened;
    bool openerWorks { true };
};

TEST_F(LobbyButtons, CommandButtonsSendTheirCommandOnlyWhileTheirConditionHolds)
{
    // Most commands come with a row in which their condition is missing and nothing may be sent.
    // Registration needs a known blockpost without a pending game, while entering needs a pending
    // one. The game id 5000000000123 does not fit in 32 bits, so it also checks that the command
    // keeps all its digits.
    const struct {
        const char* what;
        const char* button;
        int32_t page;
        uint16_t clanId;
        // The blockpost's pending game; none: no blockpost known.
        std::optional<int64_t> blockpostGame;
        uint16_t tutorialProgress;
        int8_t accountFlags;
        bool selected;
        // 0: nothing reaches the peer.
        uint16_t type;
        // The whole chat command, or for a trade request the nick in the message's body.
        std::string command;
    } cases[] = {
        { "tournament information", "tour_getinfobutton", kPageTournament, 0, {}, 1, 0, false, kMessageChatText,
            "/tournament" },
        { "tournament join", "tour_joinbutton", kPageTournament, 0, {}, 1, 0, false, kMessageChatText,
            "/jointournament Hero" },
        { "blockpost registration", "bp_joinbtn", kPageBlockpost, kOwnClan, 0, 1, 0, false, kMessageChatText,
            "/blockpost 3 register 40000" },
        { "registration with a pending game", "bp_joinbtn", kPageBlockpost, kOwnClan, 77, 1, 0, false, 0, "" },
        { "registration without a blockpost", "bp_joinbtn", kPageBlockpost, kOwnClan, {}, 1, 0, false, 0, "" },
        { "the pending game entered", "bp_entergamebtn", kPageBlockpost, kOwnClan, 5000000000123LL, 1, 0, false,
            kMessageChatText, "/entergame 5000000000123" },
        { "no pending game to enter", "bp_entergamebtn", kPageBlockpost, kOwnClan, 0, 1, 0, false, 0, "" },
        { "own clan information", "claninfobutton", kOutsidePages, kOwnClan, {}, 1, 0, false, kMessageChatText,
            "/claninfo 40000" },
        { "clan information without a clan", "claninfobutton", kOutsidePages, 0, {}, 1, 0, false, 0, "" },
        { "first tutorial battle", "tutorial1btn", kPageTutorial, 0, {}, 0, 0, false, kMessageChatText,
            "/tutorial 1" },
        { "second tutorial battle", "tutorial2btn", kPageTutorial, 0, {}, 0, 0, false, kMessageChatText,
            "/tutorial 1" },
        { "tutorial already begun", "tutorial1btn", kPageTutorial, 0, {}, 1, 0, false, 0, "" },
        { "shop with a confirmed mail", "shopbutton", kOutsidePages, 0, {}, 1, 0x02, false, kMessageOpenShop, "" },
        { "trade with the selected player", "tradebutton", kOutsidePages, 0, {}, 1, 0, true, kMessageTradeRequest,
            "Alder" },
        { "trade without a selection", "tradebutton", kOutsidePages, 0, {}, 1, 0, false, 0, "" },
        { "information on the selected player", "playerinfobutton", kOutsidePages, 0, {}, 1, 0, true,
            kMessageChatText, "/whois Alder" },
        { "information without a selection", "playerinfobutton", kOutsidePages, 0, {}, 1, 0, false, 0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player& own = *client->ownPlayer;
        own.clanId = c.clanId;
        own.shortValues[Player::kShortTutorialProgress] = c.tutorialProgress;
        client->account.flags = c.accountFlags;
        client->blockpostInfo = nullptr;
        // An empty optional leaves the client without a blockpost, which differs from a blockpost
        // whose game is 0.
        if (c.blockpostGame) {
            client->blockpostInfo = MakeCounted<BlockpostInfo>();
            client->blockpostInfo->areaId = 3;
            client->blockpostInfo->battleTime = *c.blockpostGame;
        }
        // Both calls set buttons from the state above, so they come before the clicked button is
        // forced on.
        SelectAlder(c.selected);
        location->UpdateTutorialButtons();
        // The handler's own condition, whatever the button looks like.
        LobbyButton(c.button)->SetVisible(true);
        LobbyButton(c.button)->SetEnabled(true);
        ASSERT_NO_FATAL_FAILURE(ClickLobbyButton(c.button, c.page));
        // The message type decides the body: text for a chat command, a nick for a trade request,
        // and nothing for the shop.
        if (c.type == kMessageChatText)
            ExpectChatCommand(c.command);
        else if (c.type == kMessageTradeRequest)
            ExpectReceived(c.type, WireText(c.command));
        else if (c.type != 0)
            ExpectReceived(c.type, {});
        ExpectNothingMoreSent();
    }
    EXPECT_FALSE(LobbyButton("tour_joinbutton")->IsOwnVisible()) << "hidden until the panel shows it again";
}

TEST_F(LobbyButtons, ScreenButtonsPushTheirScreen)
{
    const struct {
        const char* button;
        int32_t page;
        std::string screen;
    } cases[] = {
        { "mapinfobtn", kPageLocation, ScreenNames[kMapScreen] },
        { "optionsbutton", kOutsidePages, ScreenNames[kOptionsScreen] },
        { "awardscreenbtn", kPageUnits, ScreenNames[kAwardScreen] },
        { "skillsbtn", kPageUnits, ScreenNames[kUnitPercScreen] },
        { "openinventorybtn", kPageUnits, ScreenNames[kUnitStorageScreen] },
        { "tour_settingsbutton", kPageTournament, TourSettingsScreen::kScreenName },
    };
    // The tournament settings open only with this flag; it is taken away again below to see them
    // refused.
    client->ownPlayer->flags = Player::kFlagTournamentJudge;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ShowPage(c.page);
        // The awards button shows only with new awards, the settings only for a judge.
        LobbyButton(c.button)->SetVisible(true);
        ASSERT_NO_FATAL_FAILURE(ClickLobbyButton(c.button));
        Frame();
        EXPECT_EQ(TopName(), c.screen);
        // Takes the new screen away again, so that the next row starts from the lobby and its
        // result is not hidden by this one.
        ScreenManager::Instance()->Remove(ScreenManager::Instance()->Top());
        Frame();
        ASSERT_EQ(TopName(), "LocationScreen");
    }

    // The settings only for a judge; the team's screens not while an action pause runs.
    client->ownPlayer->flags = 0;
    // The button is still visible from the loop, so the click gets through and the missing flag
    // has to stop it.
    ClickLobbyButton("tour_settingsbutton", kPageTournament);
    // The pause ends a minute from now, well after the two clicks. One look at the top screen
    // covers all three refusals, as a pushed screen would be there.
    client->actionPauseUntil = CoreNow() + 60000;
    ClickLobbyButton("openinventorybtn", kPageUnits);
    ClickLobbyButton("skillsbtn", kPageUnits);
    Frame();
    EXPECT_EQ(TopName(), "LocationScreen");
    ExpectNothingMoreSent();
}

TEST_F(LobbyButtons, TheTeamScreensLeaveTheRandomBattlesFirst)
{
    // Opening the storage screen must first send the command that leaves the random battles and
    // clear the flag; the screen follows with the next frame.
    client->autoCombat = true;
    ClickLobbyButton("openinventorybtn", kPageUnits);
    ExpectChatCommand("/autocombat 0");
    EXPECT_FALSE(client->autoCombat);
    Frame();
    EXPECT_EQ(TopName(), ScreenNames[kUnitStorageScreen]);
}

TEST_F(LobbyButtons, QuitAsksFirstAndNoLeavesTheLobbyAlone)
{
    int32_t menus = 0;
    // Counts the requests for the main menu instead of going there.
    client->onMainMenuRequested = [&menus] { ++menus; };
    ClickLobbyButton("quitbutton");
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), "Leave the lobby and return to the main menu?");
    // No must leave both the connection and the screen as they are; the Yes further down asks for
    // the menu once and closes the connection.
    AnswerPopup(popup, false);
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(TopName(), "LocationScreen");

    ClickLobbyButton("quitbutton");
    popup = TopPopup();
    ASSERT_TRUE(popup);
    AnswerPopup(popup, true);
    EXPECT_EQ(menus, 1);
    EXPECT_FALSE(client->IsConnected());
}

// The question says where Yes leads, in the player's language.
TEST_F(LobbyButtons, QuitAsksInRussianToo)
{
    ASSERT_TRUE(LanguageResources::Instance()->Load("Russian"));
    ClickLobbyButton("quitbutton");
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    // The popup holds its text in the language's code page, while the literal here is UTF-8, so it
    // is converted before the comparison.
    EXPECT_EQ(platform::CodePageToUtf8(PopupMessageOf(*popup)), "Покинуть лобби и вернуться в главное меню?");
    AnswerPopup(popup, false);
    EXPECT_EQ(TopName(), "LocationScreen");
}

TEST_F(LobbyButtons, AnUnconfirmedMailOffersToSendTheConfirmationAgain)
{
    HttpTestServer server;
    // The address must match to the letter, including the login's "@" written as %40.
    server.Set("/platform/resendactivation.php?email=hero%40mail.example&year=1601&month=1&day=1&game=tarvex",
        HttpTestServer::Answer::Ok(""));
    client->platformHost = server.Url("");
    client->loginData.login = "hero@mail.example";
    // Clears the flag 0x02 that marks a confirmed mail, so the shop button asks instead of opening
    // the shop.
    client->account.flags = 0;

    ClickLobbyButton("shopbutton");
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), Text("Screen.Main.ShopDisabled"));
    AnswerPopup(popup, false);
    // Answering No must not contact the server; the Yes below makes exactly one request.
    EXPECT_TRUE(server.RequestLines().empty());

    ClickLobbyButton("shopbutton");
    popup = TopPopup();
    ASSERT_TRUE(popup);
    AnswerPopup(popup, true);
    EXPECT_EQ(server.RequestLines().size(), 1u);
    ExpectNothingMoreSent();
}

TEST_F(LobbyButtons, EachGuideOpensAtMostOnceInThreeSeconds)
{
    // Lets a full gap pass first, so that the limit cannot hold back the first click.
    Advance(kGuidePageGapMs);
    ShowPage(kPageBlockpost);
    const int64_t start = CoreNow();
    ClickLobbyButton("bp_description");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, std::string(kDefaultWebSite) + "/guide/outpost/");
    // A click reaches its handler this long after it starts.
    const int64_t delay = opened[0].at - start;

    // The tournament's guide is limited on its own.
    ClickLobbyButton("tour_description", kPageTournament);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].target, std::string(kDefaultWebSite) + "/guide/tournament/");

    ShowPage(kPageBlockpost);
    // Starts the click so that its handler runs 2999 ms after the first opening: with the numbers
    // above the clock goes to 12999, and the handler runs at 13049.
    Advance(opened[0].at + kGuidePageGapMs - 1 - delay - CoreNow());
    ClickLobbyButton("bp_description");
    EXPECT_EQ(opened.size(), 2u) << "2999 ms after";
    // That click took frames of its own: the next one reaches its handler 3000 ms after a page opened then.
    LocationScreen::Buttons.outpostGuideOpened = CoreNow() + delay - kGuidePageGapMs;
    ClickLobbyButton("bp_description");
    ASSERT_EQ(opened.size(), 3u) << "3000 ms after";
    // The opening is remembered with its own time, so the next gap counts from here.
    EXPECT_EQ(opened[2].at, LocationScreen::Buttons.outpostGuideOpened);
}

TEST_F(LobbyButtons, TheClanFormSignsThePlayerInWithoutLoggingTheHash)
{
    // The space, "&" and "=" would break the query if they were not escaped; they must come out as
    // %20, %26 and %3D.
    client->ownPlayer->SetNick("Bo Ro&x=1");
    client->account.hash = "5f2b9c0d7e";
    LobbyButton("createclanbutton")->SetVisible(true);
    LobbyButton("createclanbutton")->SetEnabled(true);
    // A failed opening is what puts the address in the log, and there it must appear without its
    // query.
    openerWorks = false;
    ClickLobbyButton("createclanbutton", kPageClan);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target,
        std::string(kDefaultWebSite) + "/features/clan/createform.php?login=Bo%20Ro%26x%3D1&hash=5f2b9c0d7e");
    EXPECT_TRUE(capture->Contains("/features/clan/createform.php"));
    EXPECT_FALSE(capture->Contains("5f2b9c0d7e"));
    EXPECT_FALSE(capture->Contains("login="));
}

TEST_F(LobbyButtons, ABlockpostClanRowAndTheTestButton)
{
    SetShown(location->GetPageButton(kPageBlockpost), true);
    location->SelectPage(kPageBlockpost);
    IntrusivePtr<GUIGrid> clans = location->GetBlockpostClanGrid();
    ASSERT_TRUE(clans);
    // Adds the row directly, without a message from the server; the clan's id is the row's value,
    // which the double click turns into the command.
    clans->AddItem(MakeCounted<GUIGridItem>(MakeCounted<SceneNode>(), "", kOwnClan, 0));
    clans->Select(0);
    clans->GetCells().front()->FireEvent(GUIComponent::kDoubleClick, 0, 0);
    ExpectChatCommand("/claninfo 40000");

    // Both values are kept from before, so that the checks measure only what the click adds.
    const int32_t cards = location->playerInfoUpdates;
    const int64_t experience = client->ownPlayer->counters[Player::kCounterExperience];
    IntrusivePtr<GUIComponent> test = LobbyButton("exbutton");
    test->SetVisible(true);
    // The button's tag is the amount of experience it adds, here 250. The change stays with the
    // client: the player's card is refreshed once and nothing is sent.
    test->SetTag(250);
    ClickLobbyButton("exbutton");
    EXPECT_EQ(client->ownPlayer->counters[Player::kCounterExperience], experience + 250);
    EXPECT_EQ(location->playerInfoUpdates, cards + 1);
    ExpectNothingMoreSent();
}

}
