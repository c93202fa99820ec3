/*
 * Checks what the player profile window shows for different viewers and shown players. The fixture
 * keeps two players: the viewer, who is the client's own player, and the shown one, who is written
 * into message 107 and delivered by the scripted peer. Tests change these two, call Open and read
 * the captions, hints, tags and visibility of the components. Changes made after Open reach the
 * window only with another message, so tables of cases clear the screen stack and open it anew for
 * each row. The last test uses a fixture of its own, without a session, to refresh a window whose
 * layout failed to load.
 */
#include "../ScreenFixture.h"
#include "client/FindScreen.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/SessionState.h"
#include "model/world/GameContainer.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/common/AwardTexts.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/lobby/player/PlayerInfoScreen.h"
#include "support/DataItems.h"
#include "support/LobbyScreenStage.h"
#include "support/MessageDelivery.h"
#include "support/PlayerInfoWire.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kPlayerInfo = 107;
// The clan of the viewer in the own, leader and rank 2 roles; the shown player joins it only in
// the SameClan kind.
constexpr uint16_t kClan = 8;
// The fixture's wall clock, which is also the server's.
constexpr int64_t kNow = 133000000000000000LL;
// Times are counted in steps of 100 nanoseconds, so a second is 10,000,000 of them and a minute
// 600,000,000.
constexpr int64_t kSecond = 10'000'000;
constexpr int64_t kDay = 864'000'000'000;
constexpr int64_t kHour = 36'000'000'000;

// Who is looking. Own and OwnLeader look at their own profile, the others at somebody else's.
enum class Role { Own, OwnLeader, Admin, Staff, Leader, Rank2, Plain };
// What is special about the shown player, or about the viewer's lists in the case of Ignored and
// Friend.
enum class Kind { HiddenStats, Invisible, Ignored, Friend, SameClan, Deserter };

// Every button's state after a refresh: visible, and for the tagged ones the tag.
struct Buttons {
    // The case table fills these fields by position, so a field added or moved here shifts the
    // values in every row.
    bool say;
    bool friendShown;
    // 0 offers to add and 1 to remove; the ignore tag uses 2 and 3 in the same way.
    int64_t friendTag;
    bool ignoreShown;
    int64_t ignoreTag;
    bool clanShown;
    // 4 invites, 5 dismisses and 6 leaves. The tag is set even while the button is hidden, so it
    // is compared in those rows too.
    int64_t clanTag;
    bool clanLeader;
    bool giveMoney;
    bool trade;
    bool attack;
    bool unhideStats;
    bool infoEdit;
    bool seeStatHint;
    bool adminPanel;

    bool operator==(const Buttons&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the report would show
// raw bytes instead of named states.
std::ostream& operator<<(std::ostream& out, const Buttons& b)
{
    return out << "say " << b.say << " friend " << b.friendShown << "/" << b.friendTag << " ignore " << b.ignoreShown
               << "/" << b.ignoreTag << " clan " << b.clanShown << "/" << b.clanTag << " leader " << b.clanLeader
               << " money " << b.giveMoney << " trade " << b.trade << " attack " << b.attack << " stats "
               << b.unhideStats << " info " << b.infoEdit << " seestathint " << b.seeStatHint << " admin "
               << b.adminPanel;
}

// The profile window that message 107 opens, on a session with the scripted peer in the lobby, 800 x 600.
class PlayerInfoScreenTest : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // The page is static and would otherwise carry over from the test that ran before.
        PlayerInfoScreen::currentPage = 0;
        // Both pointers share one object, so a later change to the viewer is a change to the
        // client's own player.
        viewer = client->ownPlayer;
        viewer->id = 1;
        viewer->SetNick("Eve");
        viewer->level = 10;
        client->account.flags = 0x02;
        shown = MakeShown("Rival");
    }

    // An ordinary player with open statistics, 30 games won and 10 lost. The id differs from the
    // viewer's 1, which keeps the profile from counting as the viewer's own.
    static IntrusivePtr<Player> MakeShown(const std::string& nick)
    {
        auto player = MakeCounted<Player>();
        player->id = 2;
        player->SetNick(nick);
        player->level = 12;
        // The bit 0x0010 opens the statistics to others; the HiddenStats kind drops it by setting
        // the flags to kFlagMale alone.
        player->flags = Player::kFlagMale | 0x0010;
        player->counters[Player::kCounterGamesWon] = 30;
        player->counters[Player::kCounterGamesLost] = 10;
        return player;
    }

    // Sends the player as a server message and returns the window found afterwards, which is null
    // when none opened, so callers assert on it. The spec is taken by value because the account
    // flags are overwritten here. If a window is already open, the message refreshes it and the
    // same one comes back.
    IntrusivePtr<PlayerInfoScreen> Open(const Player& player, PlayerInfoSpec spec = {})
    {
        spec.accountFlags = 0x02;
        EXPECT_TRUE(DeliverFrame(peer, *client, Message(kPlayerInfo, PlayerInfoWire(player, spec))));
        IntrusivePtr<PlayerInfoScreen> screen = FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
        Frame();
        return screen;
    }

    // Changes only the viewer. The shown player has to exist already, since the own roles copy its
    // id and nick.
    void SetRole(Role role)
    {
        switch (role) {
        case Role::Own:
        case Role::OwnLeader:
            viewer->id = shown->id;
            viewer->SetNick(shown->GetNick());
            viewer->clanId = kClan;
            viewer->clanRank = role == Role::OwnLeader ? PlayerTag::kRankLeader : 0;
            break;
        case Role::Admin:
            viewer->flags = 0x0080;
            break;
        case Role::Staff:
            viewer->flags = 0x0040;
            break;
        case Role::Leader:
        case Role::Rank2:
            viewer->clanId = kClan;
            viewer->clanRank = role == Role::Leader ? PlayerTag::kRankLeader : 2;
            break;
        case Role::Plain:
            // A clan other than kClan and no rank, so this viewer may neither invite nor dismiss.
            viewer->clanId = 5;
            break;
        }
    }

    // Changes the shown player, except for the two list kinds, which put its nick on a list of the
    // client and leave the player as it is.
    void SetKind(Kind kind)
    {
        switch (kind) {
        case Kind::HiddenStats:
            shown->flags = Player::kFlagMale;
            break;
        case Kind::Invisible:
            shown->flags |= 0x0400;
            break;
        case Kind::Ignored:
        case Kind::Friend: {
            auto list = MakeCounted<PlayerTagSortedBlock>();
            list->Insert(MakeCounted<PlayerTag>(shown->GetNick()));
            // The whole list is replaced, so it holds this one nick and nothing else.
            client->playerLists[kind == Kind::Friend ? GameClient::kListFriends : GameClient::kListIgnore] = list;
            break;
        }
        case Kind::SameClan:
            shown->clanId = kClan;
            break;
        case Kind::Deserter:
            // Ends an hour after the fixture's clock, so the desertion is still running when the
            // window opens.
            shown->times[Player::kTimeDeserterEnd] = kNow + kHour;
            break;
        }
    }

    // Asks for the component's own visibility, not that of its parents, and counts a missing
    // component as hidden.
    static bool Shown(const IntrusivePtr<GUIComponent>& component) { return component && component->IsOwnVisible(); }

    // Takes the tags without a null check, so it needs a window whose layout has loaded.
    static Buttons Read(const PlayerInfoScreen& screen)
    {
        return Buttons { .say = Shown(screen.sayButton),
            .friendShown = Shown(screen.friendButton),
            .friendTag = screen.friendButton->GetTag(),
            .ignoreShown = Shown(screen.ignoreButton),
            .ignoreTag = screen.ignoreButton->GetTag(),
            .clanShown = Shown(screen.clanButton),
            .clanTag = screen.clanButton->GetTag(),
            .clanLeader = Shown(screen.clanLeaderButton),
            .giveMoney = Shown(screen.giveMoneyButton),
            .trade = Shown(screen.tradeButton),
            .attack = Shown(screen.attackButton),
            .unhideStats = Shown(screen.unhideStatsButton),
            .infoEdit = Shown(screen.infoEditButton),
            .seeStatHint = Shown(screen.GetComponent("seestathint")),
            .adminPanel = Shown(screen.adminPanel) };
    }

    // Returns -1 when both pages or neither are visible, so a broken switch cannot pass as page 0
    // or 1.
    static int32_t ShownPage(const PlayerInfoScreen& screen)
    {
        if (screen.pages[0]->IsOwnVisible() == screen.pages[1]->IsOwnVisible())
            return -1;
        return screen.pages[0]->IsOwnVisible() ? 0 : 1;
    }

    IntrusivePtr<Player> viewer;
    IntrusivePtr<Player> shown;
};

TEST_F(PlayerInfoScreenTest, BuildsItsLayoutWithTheStartingStates)
{
    // Built directly, without a message, so the states below are those before the first refresh.
    auto screen = MakeCounted<PlayerInfoScreen>();
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "PlayerInfoScreen");
    // No warning or worse in the log may name the layout file.
    EXPECT_EQ(capture->TextsFromLevel(LogLevelWarning.value).find(PlayerInfoScreen::kLayoutPath), std::string::npos);
    for (const IntrusivePtr<GUIComponent>& member : { screen->sayButton, screen->friendButton, screen->ignoreButton,
             screen->tradeButton, screen->clanButton, screen->clanLeaderButton, screen->giveMoneyButton,
             screen->attackButton, screen->awardRoot, screen->sheets[0], screen->sheets[1], screen->pages[0],
             screen->pages[1], screen->unhideStatsButton, screen->unhideAwardButton, screen->infoEditButton,
             screen->dropQuitStatButton, screen->adminPanel, screen->skillButton, screen->accountInfoButton,
             screen->traceButton, screen->watchButton, screen->expFarmButton, screen->payDisableButton })
        EXPECT_TRUE(member);
    for (const char* name : { "title", "playerrankvalue", "playerclan", "playerclanvalue", "playerlevelvalue",
             "playerexpvalue", "donatermark", "gamewinsvalue", "gamelostvalue", "unitkilledlostvalue",
             "damagetakengivenvalue", "seestathint", "gamequit", "gamequitvalue", "status", "info", "okbutton",
             "claninfobtn" })
        EXPECT_TRUE(screen->GetComponent(name)) << name;
    for (int32_t unit = 0; unit < 3; ++unit) {
        // The panels are named from 1 while the rename buttons are tagged from 0: unitpanel1
        // carries tag 0.
        IntrusivePtr<GUIComponent> panel = screen->GetComponent("unitpanel" + std::to_string(unit + 1));
        ASSERT_TRUE(panel) << unit;
        for (const char* child : { "unitface", "unitname", "renamebtn" })
            EXPECT_TRUE(panel->FindChild(child, true)) << unit << child;
        EXPECT_EQ(panel->FindChild("renamebtn", true)->GetTag(), unit);
    }
    for (const IntrusivePtr<GUIComponent>& button :
        { screen->friendButton, screen->ignoreButton, screen->clanButton }) {
        // Each of these buttons holds both signs as children; a refresh shows the minus when the
        // action would remove something.
        EXPECT_TRUE(button->FindChild("+", false));
        EXPECT_TRUE(button->FindChild("-", false));
    }
    EXPECT_EQ(screen->sheets[0]->GetTag(), 0);
    EXPECT_EQ(screen->sheets[1]->GetTag(), 1);
    EXPECT_EQ(screen->giveMoneyButton->GetTag(), PlayerInfoScreen::GiveMoney);
    EXPECT_EQ(screen->tradeButton->GetTag(), PlayerInfoScreen::Trade);
    EXPECT_FALSE(screen->adminPanel->IsOwnVisible());
    EXPECT_TRUE(screen->sayButton->IsOwnVisible());
    // These depend on who is looking at whom, so they stay hidden until a player is known.
    for (const IntrusivePtr<GUIComponent>& button : { screen->friendButton, screen->ignoreButton,
             screen->giveMoneyButton, screen->tradeButton, screen->clanButton, screen->clanLeaderButton })
        EXPECT_FALSE(button->IsOwnVisible()) << button->name;
}

TEST_F(PlayerInfoScreenTest, ThePageOutlivesTheWindowAndThePlayer)
{
    IntrusivePtr<PlayerInfoScreen> first = Open(*shown);
    ASSERT_TRUE(first);
    EXPECT_EQ(ShownPage(*first), 0);
    // The tab of the current page is disabled, which is how the window marks it; a press on the
    // other tab swaps the two.
    EXPECT_FALSE(first->sheets[0]->IsOwnEnabled());
    // Presses count only a while after the window took the focus.
    Advance(SceneGraph::kClickBlockOnFocusGain);
    Frame();
    Click(first->sheets[1]);
    EXPECT_EQ(PlayerInfoScreen::currentPage, 1);
    EXPECT_EQ(ShownPage(*first), 1);
    EXPECT_TRUE(first->sheets[0]->IsOwnEnabled());
    EXPECT_FALSE(first->sheets[1]->IsOwnEnabled());

    // A second player refreshes the open window, on the same page.
    IntrusivePtr<PlayerInfoScreen> again = Open(*MakeShown("Kite"));
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->GetPlayer()->GetNick(), "Kite");
    EXPECT_EQ(ScreenManager::Instance()->GetScreens().size(), 1u);
    EXPECT_EQ(ShownPage(*first), 1);

    // The test still holds the first window, so its address cannot be reused and the comparison
    // below proves that a new one was built.
    ScreenManager::Instance()->RemoveAll();
    IntrusivePtr<PlayerInfoScreen> second = Open(*shown);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(ShownPage(*second), 1);
    Click(second->sheets[0]);
    EXPECT_EQ(ShownPage(*second), 0);
    EXPECT_EQ(PlayerInfoScreen::currentPage, 0);
}

TEST_F(PlayerInfoScreenTest, NothingOpensOrChangesUnderAPopupTheApproveOrTheClanWindow)
{
    for (const char* blocker : { "ApproveScreen", "PopupScreen", "ClanInfoScreen" }) {
        ScreenManager::Instance()->RemoveAll();
        // A bare screen with the blocker's name is enough, because the message handler looks at
        // the name and not at the type.
        auto top = MakeCounted<GUIScreen>();
        top->name = blocker;
        ScreenManager::Instance()->Push(top, 0, true);
        EXPECT_FALSE(DeliverFrame(peer, *client, Message(kPlayerInfo, PlayerInfoWire(*shown)))) << blocker;
        EXPECT_EQ(ScreenManager::Instance()->FindByName("PlayerInfoScreen"), nullptr) << blocker;
    }
    // An open window under a blocker keeps the player it shows.
    ScreenManager::Instance()->RemoveAll();
    IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
    ASSERT_TRUE(screen);
    auto popup = MakeCounted<GUIScreen>();
    popup->name = "PopupScreen";
    ScreenManager::Instance()->Push(popup, 0, true);
    // The message is refused as a whole: no second window appears, and Kite is not stored for
    // later either.
    EXPECT_FALSE(DeliverFrame(peer, *client, Message(kPlayerInfo, PlayerInfoWire(*MakeShown("Kite")))));
    EXPECT_EQ(screen->GetPlayer()->GetNick(), "Rival");
    // Over the lobby it opens.
    ScreenManager::Instance()->RemoveAll();
    ScreenManager::Instance()->Push(MakeCounted<LocationScreen>(), 0, true);
    EXPECT_TRUE(DeliverFrame(peer, *client, Message(kPlayerInfo, PlayerInfoWire(*shown))));
    EXPECT_EQ(ScreenManager::Instance()->Top()->name, "PlayerInfoScreen");
}

TEST_F(PlayerInfoScreenTest, ButtonsFollowTheViewerAndTheShownPlayer)
{
    // Staff and administrators get no attack button and may edit the info text; only
    // administrators get the panel. Invisible takes friend, clan and money away from ordinary
    // viewers but not from staff. A leader or rank 2 may invite a stranger (tag 4) or dismiss a
    // clan mate (tag 5), though not invite a deserter, and only the leader may hand over the
    // leadership. A leader cannot leave, so OwnLeader keeps tag 6 with the button hidden. Ignored
    // hides friend and money, and Friend hides ignore.
    const struct {
        Role role;
        Kind kind;
        Buttons expected;
    } cases[] = {
        { Role::Own, Kind::HiddenStats,
            { false, false, 0, false, 2, false, 6, false, false, false, false, true, true, false, false } },
        { Role::Own, Kind::SameClan,
            { false, false, 0, false, 2, true, 6, false, false, false, false, true, true, false, false } },
        { Role::OwnLeader, Kind::SameClan,
            { false, false, 0, false, 2, false, 6, false, false, false, false, true, true, false, false } },
        { Role::Admin, Kind::HiddenStats,
            { true, true, 0, true, 2, false, 4, false, true, true, false, false, true, false, true } },
        { Role::Admin, Kind::Invisible,
            { true, true, 0, true, 2, false, 4, false, true, true, false, false, true, false, true } },
        { Role::Staff, Kind::HiddenStats,
            { true, true, 0, true, 2, false, 4, false, true, true, false, false, true, false, false } },
        { Role::Staff, Kind::Invisible,
            { true, true, 0, true, 2, false, 4, false, true, true, false, false, true, false, false } },
        { Role::Leader, Kind::HiddenStats,
            { true, true, 0, true, 2, true, 4, false, true, true, true, false, false, true, false } },
        { Role::Leader, Kind::Invisible,
            { true, false, 0, true, 2, false, 4, false, false, true, true, false, false, false, false } },
        { Role::Leader, Kind::SameClan,
            { true, true, 0, true, 2, true, 5, true, true, true, true, false, false, false, false } },
        { Role::Leader, Kind::Deserter,
            { true, true, 0, true, 2, false, 4, false, true, true, true, false, false, false, false } },
        { Role::Rank2, Kind::HiddenStats,
            { true, true, 0, true, 2, true, 4, false, true, true, true, false, false, true, false } },
        { Role::Rank2, Kind::SameClan,
            { true, true, 0, true, 2, true, 5, false, true, true, true, false, false, false, false } },
        { Role::Plain, Kind::HiddenStats,
            { true, true, 0, true, 2, false, 4, false, true, true, true, false, false, true, false } },
        { Role::Plain, Kind::Invisible,
            { true, false, 0, true, 2, false, 4, false, false, true, true, false, false, false, false } },
        { Role::Plain, Kind::Ignored,
            { true, false, 0, true, 3, false, 4, false, false, true, true, false, false, false, false } },
        { Role::Plain, Kind::Friend,
            { true, true, 1, false, 2, false, 4, false, true, true, true, false, false, false, false } },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // A list left from an earlier row would turn the tags to removal for Rival in this one.
        client->playerLists = {};
        // Roles only add flags, clan and rank, so each row needs a fresh viewer, and the client
        // has to be pointed at it.
        viewer = MakeCounted<Player>();
        client->ownPlayer = viewer;
        viewer->id = 1;
        viewer->level = 10;
        shown = MakeShown("Rival");
        SetKind(c.kind);
        SetRole(c.role);
        IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
        ASSERT_TRUE(screen);
        // The label gives the positions in the two enums: "6/3" is Plain looking at a Friend.
        const std::string label
            = std::to_string(static_cast<int>(c.role)) + "/" + std::to_string(static_cast<int>(c.kind));
        EXPECT_EQ(Read(*screen), c.expected) << label;
        EXPECT_EQ(screen->friendButton->GetHint(),
            Text(c.expected.friendTag == 1 ? "Screen.Main.friendlist_del" : "Screen.Main.friendlist_add")) << label;
        EXPECT_EQ(screen->ignoreButton->GetHint(),
            Text(c.expected.ignoreTag == 3 ? "Screen.Main.ignorelist_del" : "Screen.Main.ignorelist_add")) << label;
        const char* clanKeys[] = { "Screen.Main.clan_invite", "Screen.Main.clan_dismiss", "Screen.Main.clan_leave" };
        // The clan tags start at 4, so tag 6 picks the third key, clan_leave.
        EXPECT_EQ(screen->clanButton->GetHint(), Text(clanKeys[c.expected.clanTag - 4])) << label;
        EXPECT_EQ(screen->friendButton->FindChild("-", false)->IsOwnVisible(), c.expected.friendTag == 1) << label;
        EXPECT_EQ(screen->ignoreButton->FindChild("-", false)->IsOwnVisible(), c.expected.ignoreTag == 3) << label;
        // The minus follows the clan and not the tag: one's own profile without a clan has tag 6
        // and still no minus.
        EXPECT_EQ(screen->clanButton->FindChild("-", false)->IsOwnVisible(), c.kind == Kind::SameClan) << label;
        EXPECT_EQ(screen->clanLeaderButton->GetTag(), PlayerInfoScreen::ClanLeaderGive) << label;
        EXPECT_EQ(screen->tradeButton->GetHint(), FormatText(Text("Screen.Main.trade_with"), { "Rival" })) << label;
        // No lobby under the window: no trade.
        EXPECT_FALSE(screen->tradeButton->IsOwnEnabled()) << label;
        // The test sets only the end time of the desertion; the flag on the player that the window
        // holds has to follow from it.
        EXPECT_EQ((screen->GetPlayer()->flags & Player::kFlagDeserter) != 0, c.kind == Kind::Deserter) << label;
    }
}

TEST_F(PlayerInfoScreenTest, StatisticsShowGreyToThoseWhoMaySeeThemHidden)
{
    shown->flags = Player::kFlagMale;
    shown->counters[Player::kCounterUnitsKilled] = 40;
    shown->counters[Player::kCounterUnitsLost] = 12;
    shown->counters[Player::kCounterDamageGiven] = 900;
    shown->counters[Player::kCounterDamageTaken] = 700;
    // Ability 11 lets the viewer see statistics that their owner hides; the grey colour in front
    // of each number tells that others cannot.
    viewer->abilities->Add(11, 1);
    IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->GetComponent("gamewinsvalue")->GetCaption(), "#{!0xFF999999}30");
    EXPECT_EQ(screen->GetComponent("gamelostvalue")->GetCaption(), "#{!0xFF999999}10");
    EXPECT_EQ(screen->GetComponent("unitkilledlostvalue")->GetCaption(), "#{!0xFF999999}40 / 12");
    // Damage is written taken first and given second, while units read killed first and lost
    // second.
    EXPECT_EQ(screen->GetComponent("damagetakengivenvalue")->GetCaption(), "#{!0xFF999999}700 / 900");
    EXPECT_FALSE(screen->GetComponent("seestathint")->IsOwnVisible());

    // Without the ability the layout's text stays and the hint shows.
    viewer->abilities->values.clear();
    ScreenManager::Instance()->RemoveAll();
    screen = Open(*shown);
    EXPECT_EQ(screen->GetComponent("gamewinsvalue")->GetCaption(), "-");
    EXPECT_TRUE(screen->GetComponent("seestathint")->IsOwnVisible());
}

TEST_F(PlayerInfoScreenTest, StaffSeeTheQuitShareWhichStopsAtTheEndsOfItsRange)
{
    SetRole(Role::Staff);
    // The share is quits times 100 divided by lost games: 3 against 10 gives 30%. With no lost
    // games it is 0% instead of a division by zero. The last two rows pass the range of 32 bits,
    // and the share stops at its largest or smallest value instead of wrapping round.
    const struct {
        int32_t quits;
        int32_t lost;
        const char* caption;
    } cases[] = {
        { 3, 10, "3 (30%)" },
        { 5, 0, "5 (0%)" },
        { 2147483647, 1, "2147483647 (2147483647%)" },
        { -2147483647, 1, "-2147483647 (-2147483648%)" },
    };
    for (const auto& c : cases) {
        shown->counters[Player::kCounterGamesQuit] = c.quits;
        shown->counters[Player::kCounterGamesLost] = c.lost;
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->GetComponent("gamequitvalue")->GetCaption(), c.caption);
    }
}

TEST_F(PlayerInfoScreenTest, StatusLinesFollowTheServersClock)
{
    const std::string online = Text("playerlocationstatus.online");
    const std::string forever = Text("playerlocationstatus.bannedforever");
    const struct {
        const char* label;
        // -1 bans forever. An end in the future shows hours and minutes rounded down, so the extra
        // second in the 2 h 5 min row keeps it from falling to 4 minutes. An end only 4 s away
        // already counts as over.
        int64_t banEnd;
        // 4 s left shows nothing, while 6 s shows a silence of 0 minutes, so the last few seconds
        // are left out here as well.
        int64_t silenceEnd;
        // The mark 0x0800 turns an old ban into one forever: an end 31 days ago shows it, 29 days
        // ago does not. An end of 0 lies far in the past and counts as old. Without the mark, the
        // same 31 days show nothing.
        uint16_t flags;
        std::string expected;
    } cases[] = {
        { "banned forever", -1, 0, 0, online + forever },
        { "long ban ended 31 days ago", kNow - 31 * kDay, 0, 0x0800, online + forever },
        { "long ban ended 29 days ago", kNow - 29 * kDay, 0, 0x0800, online },
        { "never banned with the long ban mark", 0, 0, 0x0800, online + forever },
        { "ban ended 31 days ago", kNow - 31 * kDay, 0, 0, online },
        { "ban for 2 h 5 min", kNow + 2 * kHour + 5 * 600'000'000LL + kSecond, 0, 0,
            online + FormatText(Text("playerlocationstatus.bannedfor"), { 2, 5 }) },
        { "ban ends in 4 s", kNow + 4 * kSecond, 0, 0, online },
        { "silence for 4 s", 0, kNow + 4 * kSecond, 0, online },
        { "silence for 6 s", 0, kNow + 6 * kSecond, 0,
            online + FormatText(Text("playerlocationstatus.silencedfor"), { int64_t { 0 } }) },
        { "silence for 3 min", 0, kNow + 3 * 600'000'000LL + kSecond, 0,
            online + FormatText(Text("playerlocationstatus.silencedfor"), { int64_t { 3 } }) },
    };
    // The area is unknown to the location data: no area line.
    shown->locationId = 0x7FFF;
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        shown->times[Player::kTimeBanEnd] = c.banEnd;
        shown->times[Player::kTimeSilenceEnd] = c.silenceEnd;
        // The flags are set afresh, so the mark of one row does not reach the next.
        shown->flags = static_cast<uint16_t>(Player::kFlagMale | c.flags);
        IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->GetComponent("status")->GetCaption(), c.expected) << c.label;
    }
}

TEST_F(PlayerInfoScreenTest, StatusTellsWhereAndOnlyAdministratorsTheAddress)
{
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(1);
    ASSERT_TRUE(area);
    shown->locationId = 1;
    shown->times[2] = kNow - kHour;
    // The lowest byte comes first: 0x0A, 02, 03, 04 reads as 10.2.3.4.
    shown->addresses.entries[0].ip = 0x0403020A;
    shown->shortValues[0] = 2;
    shown->shortValues[1] = 3;
    PlayerInfoSpec spec;
    // The name of a fight can hold markup, so the window has to escape it; the expected text does
    // the same.
    spec.combatName = "#{:evil|Duel}";
    const std::string where = FormatText(Text("playerlocationstatus.areaname"), { area->GetTitle() })
        + FormatText(Text("playerlocationstatus.combatname"), { EscapeMarkup(spec.combatName) });
    const std::string seen = FormatText(Text("playerlocationstatus.tilltime"),
        { FormatFileTime(SessionState::Instance()->ToLocalTime(kNow - kHour), false, false) });
    // The two values change places: slot 1 with its 3 is written before slot 0 with its 2.
    const std::string punished = FormatText(Text("playerlocationstatus.punishstat"), { 3, 2 });
    IntrusivePtr<PlayerInfoScreen> screen = Open(*shown, spec);
    ASSERT_TRUE(screen);
    // An ordinary viewer of an online player gets the place only, without the last time, the
    // address or the punishments.
    EXPECT_EQ(screen->GetComponent("status")->GetCaption(), Text("playerlocationstatus.online") + where);

    viewer->flags = 0x0080;
    ScreenManager::Instance()->RemoveAll();
    screen = Open(*shown, spec);
    EXPECT_EQ(screen->GetComponent("status")->GetCaption(),
        Text("playerlocationstatus.online") + seen + "[10.2.3.4]" + where + punished);
    EXPECT_EQ(screen->GetComponent("title")->GetHint(), "Money: 0 + 0");
    // The address may appear in the window but not in the log, at whatever level it is written.
    EXPECT_EQ(capture->AllText().find("10.2.3.4"), std::string::npos);

    // Offline: the last moment seen, no area.
    viewer->flags = 0;
    spec.locationState = PlayerInfoData::kOffline;
    ScreenManager::Instance()->RemoveAll();
    screen = Open(*shown, spec);
    EXPECT_EQ(screen->GetComponent("status")->GetCaption(), Text("playerlocationstatus.offline") + seen);
}

TEST_F(PlayerInfoScreenTest, AttackButtonTellsWhyNot)
{
    viewer->clanId = 5;
    const struct {
        // The server's code, which does not match the number in the text key: 1 shows err4 and 4
        // shows err1. A code without a text of its own, such as 12, keeps the usual hint but still
        // disables the button.
        int32_t error;
        bool letter;
        bool overloaded;
        bool enabled;
        const char* hint;
    } cases[] = {
        { 0, false, false, true, "attack.hint" },
        { 0, true, false, true, "attack.hint2" },
        { 1, false, false, false, "attack.err4" },
        { 4, false, false, false, "attack.err1" },
        { 5, false, false, false, "attack.err5" },
        { 7, false, false, false, "attack.err3" },
        { 9, false, false, false, "attack.err2" },
        { 11, false, false, false, "attack.err6" },
        { 12, false, false, false, "attack.hint" },
        { 0, false, true, false, "Screen.PreGame.overloaded" },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        // Emptied so that letters and loads from an earlier row do not decide this one.
        client->units = {};
        client->unitContainers = {};
        IntrusivePtr<Stuff> letter;
        for (size_t slot = 0; slot < 3; ++slot) {
            client->units[slot] = MakeCounted<Unit>(1, static_cast<int64_t>(slot + 10));
            client->unitContainers[slot] = MakeCounted<GameContainer>(1, 100);
        }
        if (c.letter) {
            // The later unit's letter wins.
            for (size_t slot : { 0u, 2u }) {
                letter = MakeItem(static_cast<int64_t>(500 + slot), kLetterProto);
                // The case differs from the nick Rival on purpose: the letter must be matched
                // without regard to case.
                letter->text = "rIVAL";
                client->unitContainers[slot]->AddStuff(letter);
            }
        }
        if (c.overloaded) {
            // Forty vests overload the second unit alone, and that is enough to disable the attack
            // although the server reports no error.
            for (int64_t id = 600; id < 640; ++id)
                client->unitContainers[1]->AddStuff(MakeItem(id, kVestProto));
        }
        PlayerInfoSpec spec;
        spec.attackError = static_cast<uint8_t>(c.error);
        IntrusivePtr<PlayerInfoScreen> screen = Open(*shown, spec);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->attackButton->IsOwnVisible()) << c.error;
        EXPECT_EQ(screen->attackButton->IsOwnEnabled(), c.enabled) << c.error << c.hint;
        EXPECT_EQ(screen->attackButton->GetHint(), Text(c.hint)) << c.error << c.hint;
        // After the loop above, letter holds the item with id 502 from the third unit. In rows
        // without a letter it is null, and the window must hold none.
        EXPECT_EQ(screen->data.attackItem, letter) << c.error;
        EXPECT_EQ(screen->data.attackError, c.error);
    }
}

TEST_F(PlayerInfoScreenTest, AwardsLieInRowsOfNineCentredUnderEachOther)
{
    const struct {
        size_t held;
        // Offsets from the middle of the award area, 32 apart. A row of n starts at -(n - 1) * 16:
        // nine start at -128, three at -32, and a tenth award stands alone at 0 in the next row,
        // 32 further on.
        std::vector<std::pair<float, float>> places;
    } cases[] = {
        { 18,
            { { -128, 0 }, { -96, 0 }, { -64, 0 }, { -32, 0 }, { 0, 0 }, { 32, 0 }, { 64, 0 }, { 96, 0 }, { 128, 0 },
                { -128, 32 }, { -96, 32 }, { -64, 32 }, { -32, 32 }, { 0, 32 }, { 32, 32 }, { 64, 32 }, { 96, 32 },
                { 128, 32 } } },
        { 10,
            { { -128, 0 }, { -96, 0 }, { -64, 0 }, { -32, 0 }, { 0, 0 }, { 32, 0 }, { 64, 0 }, { 96, 0 }, { 128, 0 },
                { 0, 32 } } },
        { 3, { { -32, 0 }, { 0, 0 }, { 32, 0 } } },
    };
    for (const auto& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        shown->awards.fresh = {};
        // Gives levels 1 to 4 in turn, and the same formula works out the expected level of each
        // icon below.
        for (size_t kind = 0; kind < c.held; ++kind)
            shown->awards.fresh[kind] = static_cast<uint8_t>(kind % 4 + 1);
        // A level the award table lacks takes no place.
        if (c.held < 18)
            shown->awards.fresh[17] = 5;
        IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
        ASSERT_TRUE(screen);
        const GUIComponent::List& icons = screen->awardRoot->GetChildren();
        // There is one icon for each kind, held or not; those not held are hidden and leave no
        // gap.
        ASSERT_EQ(icons.size(), 18u);
        std::vector<std::pair<float, float>> places;
        for (size_t kind = 0; kind < icons.size(); ++kind) {
            const IntrusivePtr<GUIComponent>& icon = icons[kind];
            EXPECT_EQ(icon->GetWidth(), 24);
            if (!icon->IsOwnVisible())
                continue;
            const Vector3 at = icon->GetPosition();
            places.emplace_back(at.x, at.y);
            EXPECT_EQ(at.z, -2);
            const auto level = static_cast<uint8_t>(kind % 4 + 1);
            EXPECT_EQ(icon->GetCaption(), AwardIconMarkup(static_cast<int32_t>(kind), level, true));
            EXPECT_EQ(icon->GetHint(), AwardTooltipText(static_cast<int32_t>(kind), level, true, false));
        }
        EXPECT_EQ(places, c.places) << c.held;
        EXPECT_EQ(screen->awardRoot->GetNode()->GetAlpha(), 255);
    }
    // Hidden awards: dimmed for those who may see them, none for the others.
    shown->flags |= 0x0100;
    ScreenManager::Instance()->RemoveAll();
    IntrusivePtr<PlayerInfoScreen> screen = Open(*shown);
    // The dimming lies on the parent of the icons and is set even for this viewer, who sees none
    // of them.
    EXPECT_EQ(screen->awardRoot->GetNode()->GetAlpha(), 119);
    for (const IntrusivePtr<GUIComponent>& icon : screen->awardRoot->GetChildren())
        EXPECT_FALSE(icon->IsOwnVisible());
}

TEST_F(PlayerInfoScreenTest, OtherPlayersTextsShowAsTyped)
{
    // Nick, message, referrer and the first unit's name all hold markup that would take effect if
    // it were not escaped.
    auto marked = MakeShown("Vex#{!0xFFFF0000}");
    marked->infoMessage = "#{:evil|go}";
    marked->referrer = "#{:ref|x}";
    marked->country = 3;
    viewer->flags = 0x0080;
    PlayerInfoSpec spec;
    spec.unitNames = { "#{warning16}Rook", "Pike", "Flint" };
    IntrusivePtr<PlayerInfoScreen> screen = Open(*marked, spec);
    ASSERT_TRUE(screen);
    const std::string title = screen->GetComponent("title")->GetCaption();
    // A search backwards from position 0 can match only there, so this checks how the title
    // begins.
    EXPECT_EQ(title.rfind(EscapeMarkup(marked->GetNick()), 0), 0u) << title;
    EXPECT_NE(title.find(" {" + EscapeMarkup(marked->referrer) + "}"), std::string::npos) << title;
    EXPECT_EQ(title.find(marked->referrer), std::string::npos) << title;
    const std::string info = screen->GetComponent("info")->GetCaption();
    // The prefix is the window's own markup and stays active; only the player's message is
    // escaped.
    EXPECT_EQ(info, "\n#[*0]" + EscapeMarkup(marked->infoMessage));
    EXPECT_EQ(info.find("#{:evil"), std::string::npos);
    EXPECT_EQ(screen->GetComponent("unitpanel1")->FindChild("unitname", true)->GetCaption(),
        EscapeMarkup("#{warning16}Rook"));
    EXPECT_EQ(screen->tradeButton->GetHint(),
        FormatText(Text("Screen.Main.trade_with"), { EscapeMarkup(marked->GetNick()) }));

    // An empty message shows the placeholder text.
    ScreenManager::Instance()->RemoveAll();
    screen = Open(*shown);
    EXPECT_EQ(screen->GetComponent("info")->GetCaption(), Text("Stat.infomsgempty"));
}

// Starts from the plain screen fixture, because the test chooses its own project data and needs
// neither a peer nor a lobby.
class PlayerInfoOnDamagedLayout : public ScreenFixture {};

TEST_F(PlayerInfoOnDamagedLayout, ACutLayoutLeavesAnEmptyWindowThatRefreshesToNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartOnProjectData({ "-gui/playerinfoscreen.xml" }));
    auto screen = MakeCounted<PlayerInfoScreen>();
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "PlayerInfoScreen");
    // The members stay null when the layout does not load, so a refresh must not rely on any of
    // them.
    EXPECT_FALSE(screen->sayButton);
    EXPECT_FALSE(screen->awardRoot);
    PlayerInfoData shown;
    shown.player = MakeCounted<Player>();
    shown.player->SetNick("Rival");
    // Must go through without a single component and still store the player, which GetPlayer then
    // returns.
    screen->Refresh(shown);
    EXPECT_EQ(screen->GetPlayer()->GetNick(), "Rival");
    EXPECT_EQ(PlayerInfoScreen::currentPage, 0);
}

}
