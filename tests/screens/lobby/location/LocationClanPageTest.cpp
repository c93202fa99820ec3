/*
 * Drives the clan page of the location screen with the stage's mouse and frames, and checks what
 * the player sees and what reaches the server side. SetUp builds a clan leader's lobby, opens the
 * page and delivers the clan data as a network message. The tests then either change the client's
 * model, call UpdateClanPanel and read the buttons back, or click through a popup and compare the
 * chat command that was sent. Commands pass the chat sender's flood interval, so time has to move
 * on before a click that should send. The last test calls MakeQuotedArgument directly and needs no
 * stage.
 */
#include "client/ChatSender.h"
#include "client/config/UserConfig.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupScreen.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/clan/ClanSummary.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kClanPage = LocationScreen::kPageClan;
// Above 32767: a signed 16-bit id would go out negative.
constexpr uint16_t kClanId = 40000;
// The clan message test never touches this; the enlarge test sets the clan's leaderId to 7, unlike
// this id, to bring up the warning.
constexpr int64_t kOwnId = 42;
// Added to a power level from 1 to 5 to get the ability's index, so level 3 is ability 16.
constexpr int32_t kClanPowerAbility = 13;
// Counted in units of 100 nanoseconds: 3600 seconds times 10,000,000.
constexpr int64_t kHour = 36000000000LL;

// The lobby of a clan leader on the clan page, the clan's data sent by the scripted game server (message 117).
class LobbyClanPage : public LobbyScreenStage {
protected:
    // Order matters: the player, the lists, the settings and the shared state are filled before
    // the screen opens, and the clan data is delivered once the screen is there to show it.
    void SetUp() override
    {
        // A fatal failure inside StartStage returns only from StartStage; the wrapper ends SetUp
        // too, before client is used.
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // The main menu, passed on the way to the lobby, lets popups leave the game clock alone.
        PopupClockHold::Enabled = false;
        LocationManager::Instance()->Load(kLocationsFileName);
        Player& own = *client->ownPlayer;
        own.SetNick("Hero");
        own.id = kOwnId;
        own.level = 8;
        own.clanId = kClanId;
        own.locationId = 1;
        // These two numbers come back in the last line of the panel's text.
        own.attackCharges = { 2, 1 };
        for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
            list = MakeCounted<PlayerTagSortedBlock>();
        auto leader = MakeCounted<PlayerTag>("Hero");
        leader->clanRank = 7;
        leader->level = 8;
        client->playerLists[GameClient::kListClan]->Insert(leader);
        UserConfig::Instance()->settings = UserSettings {};
        UserConfig::Instance()->settings.descriptionShown.fill(true);
        // Static state that outlives a screen, so a page left by an earlier test would carry over
        // without this.
        LocationScreen::Shared = LocationSharedState();
        LocationScreen::Shared.firstInputPending = false;
        LocationScreen::Shared.currentPage = kClanPage;
        SwitchToLocationAction().Execute();
        location = DynamicPtrCast<LocationScreen>(ScreenManager::Instance()->FindByName("LocationScreen"));
        ASSERT_TRUE(location);
        Frame();
        // Clicks are held off for this long after a focus gain; without the wait a test's first
        // click could be lost.
        Advance(SceneGraph::kClickBlockOnFocusGain);
        Frame();
        // The data takes the message path instead of being assigned, so reading a clan id above
        // 32767 is covered as well.
        ASSERT_TRUE(DeliverFrame(peer, *client, Message(117, ClanDataWire(false, kClanId, "Wolves", "Howl"))));
        ASSERT_TRUE(client->clanData);
        location->SelectPage(kClanPage);
        Frame();
        // Drops what opening the page has queued, so that it does not run into the test's own
        // frames.
        while (MessageQueue::Instance()->Pop()) { }
    }

    // Lets go of the screen and the clan data before the base class takes the stage down, then
    // restores the static popup flag for the tests that follow.
    void TearDown() override
    {
        location = nullptr;
        client->clanData = nullptr;
        LobbyScreenStage::TearDown();
        PopupClockHold::Enabled = true;
    }

    IntrusivePtr<GUIComponent> Button(const std::string& name) const { return location->GetComponent(name); }
    IntrusivePtr<GUIComponent> PowerButton(int32_t level) const
    {
        // Levels count from 1 but component names from 0: level 3 is "clanpowerbtn2".
        return Button("clanpowerbtn" + std::to_string(level - 1));
    }

    // Clicks the button with the engine's mouse and waits until the popup has left the stack.
    void ClickAndWaitClosed(IntrusivePtr<PopupScreen>& popup, const IntrusivePtr<GUIComponent>& button)
    {
        Click(button);
        // The bound turns a popup that never closes into a failed expectation instead of an
        // endless loop.
        for (int frame = 0; frame < 200 && OnStack(popup); ++frame)
            Frame();
        EXPECT_FALSE(OnStack(popup));
        // The popup is passed by reference, so this clears the caller's pointer too; the next
        // popup must be fetched with TopPopup.
        popup = nullptr;
    }

    // Past the chat sender's flood interval.
    void WaitOutFlood() { Advance(600); }

    // A slash command travels as an ordinary chat message: an empty first string, then the
    // command.
    void ExpectCommand(const std::string& command)
    {
        ExpectReceived(kMessageChatText, Concat({ WireText(""), WireText(command) }));
    }

    IntrusivePtr<LocationScreen> location;
};

TEST_F(LobbyClanPage, ThePanelShowsTheClanFeaturesAndCharges)
{
    const int32_t updates = location->clanPanelUpdates;
    ASSERT_TRUE(DeliverFrame(peer, *client, Message(117, ClanDataWire(false, kClanId, "Wolves", "Howl"))));
    // One message must refresh the panel exactly once, hence the count taken before it.
    EXPECT_EQ(location->clanPanelUpdates, updates + 1);
    // The clan part is built by the same function the panel is compared with, so only the line of
    // charges is spelled out here.
    EXPECT_EQ(Button("claninfo")->GetCaption(),
        BuildClanInfoText(client->clanData, client->playerLists[GameClient::kListClan])
            + "\n\nAttack abilities: 2 and 1.");
    // Shows that the shared builder really produced a leader line, which the comparison above
    // cannot tell.
    EXPECT_NE(Button("claninfo")->GetCaption().find("Leader: "), std::string::npos);
    EXPECT_EQ(location->starPage, LocationScreen::kStarOnEveryPage);
    EXPECT_EQ(location->starWidth, 0);
    EXPECT_EQ(location->starHeight, 0);
    IntrusivePtr<GUIComponent> icons = location->GetPage(kClanPage)->FindChild("bonusroot", true);
    ASSERT_TRUE(icons);
    EXPECT_TRUE(icons->IsOwnVisible());
    EXPECT_EQ(icons->FindChild("icon19", false)->GetCaption(), "#{b_extramembers_s}");

    // A silence that has not ended yet closes the clan message.
    const struct {
        // An end one hour ahead disables the button; an end exactly at the present moment already
        // counts as over, and so does 0.
        int64_t silenceEnd;
        bool enabled;
    } silences[] = { { kWallClock + kHour, false }, { kWallClock, true }, { 0, true } };
    for (const auto& s : silences) {
        client->ownPlayer->times[Player::kTimeSilenceEnd] = s.silenceEnd;
        location->UpdateClanPanel();
        EXPECT_EQ(Button("clanmessagebutton")->IsOwnEnabled(), s.enabled) << s.silenceEnd;
    }

    // Another page, or no clan data, leaves the panel as it was.
    const std::string shown = Button("claninfo")->GetCaption();
    // New charges would change the caption to "5 and 5", so an update that slips through either
    // guard below is noticed.
    client->ownPlayer->attackCharges = { 5, 5 };
    location->SelectPage(1);
    location->UpdateClanPanel();
    // Back on the right page by the field alone, so that the missing clan data is the only thing
    // left to stop the second update.
    LocationScreen::Shared.currentPage = kClanPage;
    client->clanData = nullptr;
    location->UpdateClanPanel();
    EXPECT_EQ(Button("claninfo")->GetCaption(), shown);
}

TEST_F(LobbyClanPage, EnlargeIsOfferedBelowSizeThreeAndNeedsTheFullPrice)
{
    const struct {
        const char* what;
        // The price is size times 10000 plus 20000: 20000 at size 0 and 40000 at size 2.
        uint16_t size;
        int32_t coins;
        bool visible;
        // Depends on the coins alone: at size 3 the button is hidden yet enabled, since 1000000
        // covers the 50000.
        bool enabled;
    } cases[] = {
        { "size 2 with the price", 2, 40000, true, true },
        { "size 2 one coin short", 2, 39999, true, false },
        { "size 3", 3, 1000000, false, true },
        { "size 0 with the price", 0, 20000, true, true },
    };
    IntrusivePtr<GUIComponent> enlarge = Button("clanenlargebtn");
    for (const auto& c : cases) {
        client->clanData->stats[ClanData::kStatBoughtMembers] = c.size;
        // Splits the sum over both coin counters, so the price has to be checked against their
        // total: 39999 becomes 19999 and 20000.
        client->ownPlayer->counters[Player::kCounterCoins1] = c.coins / 2;
        client->ownPlayer->counters[Player::kCounterCoins2] = c.coins - c.coins / 2;
        location->UpdateClanPanel();
        EXPECT_EQ(enlarge->IsOwnVisible(), c.visible) << c.what;
        EXPECT_EQ(enlarge->IsOwnEnabled(), c.enabled) << c.what;
        EXPECT_EQ(enlarge->GetHint(),
            "Five more places in the clan for " + std::to_string(c.size * 10000 + 20000) + " coins.")
            << c.what;
    }
}

TEST_F(LobbyClanPage, OnlyHeldPowerLevelsShowStackedFromTheFirstButton)
{
    // The place where the stack begins, whichever level comes first: with only level 3 held, its
    // button moves here.
    const Vector3 first = PowerButton(1)->GetPosition();
    const struct {
        const char* what;
        std::vector<std::pair<int32_t, int16_t>> held;
        bool capped;
        // The shown levels, top first, and whether they are enabled.
        std::vector<int32_t> shown;
        bool enabled;
    } cases[] = {
        { "clanpower3 only", { { 3, 2 } }, false, { 3 }, true },
        { "clanpower3 only, nothing to raise", { { 3, 2 } }, true, { 3 }, false },
        { "levels 1 and 4", { { 1, 1 }, { 4, 3 } }, false, { 1, 4 }, true },
        { "none", {}, false, {}, false },
    };
    for (const auto& c : cases) {
        // A fresh storage, since the levels held in the case before would otherwise stay.
        client->ownPlayer->abilities = MakeCounted<AbilityStorage>();
        for (const auto& [level, count] : c.held)
            client->ownPlayer->AddAbility(kClanPowerAbility + level, count);
        // Two equal values leave a feature nothing to gain; 0 and 1 leave it one step.
        for (ClanFeatures::Entry& entry : client->clanData->features.entries)
            entry = { static_cast<int8_t>(c.capped ? 1 : 0), 1 };
        location->UpdateClanPanel();
        Vector3 place = first;
        for (int32_t level = 1; level <= 5; ++level) {
            IntrusivePtr<GUIComponent> button = PowerButton(level);
            const bool shown = std::find(c.shown.begin(), c.shown.end(), level) != c.shown.end();
            EXPECT_EQ(button->IsOwnVisible(), shown) << c.what << level;
            EXPECT_EQ(button->IsOwnEnabled(), shown && c.enabled) << c.what << level;
            if (!shown)
                continue;
            EXPECT_EQ(button->GetPosition(), place) << c.what << level;
            // Only a shown button moves the place on: with levels 1 and 4 held, level 4 stands 30
            // from level 1, not 90.
            place.y += 30;
            const int32_t count = client->ownPlayer->abilities->GetValue(kClanPowerAbility + level);
            EXPECT_EQ(button->GetHint(),
                "Clan power of level " + std::to_string(level) + ": raises one clan feature.\nYou hold "
                    + std::to_string(count) + " of them."
                    + (c.capped ? "\n#{!0xFFFF4040}No clan feature can rise with this level any more.#{!}" : ""))
                << c.what;
        }
    }
}

TEST_F(LobbyClanPage, EnlargeAndPowerAskFirstAndSendTheClanIdUnsigned)
{
    client->ownPlayer->counters[Player::kCounterCoins1] = 50000;
    client->ownPlayer->AddAbility(kClanPowerAbility + 3, 1);
    location->UpdateClanPanel();

    WaitOutFlood();
    Click(Button("clanenlargebtn"));
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), "Enlarge the clan by five places for 20000 coins?");
    // The button gets a pointer of its own for the length of the call, because popup is set to
    // null inside it.
    ClickAndWaitClosed(popup, IntrusivePtr<GUIComponent>(popup->GetYesButton()));
    // Read as a signed 16-bit number, 40000 would appear as -25536.
    ExpectCommand("/clanupgrade 40000 enlarge 1");
    // The coins still cover the price; the button is closed by the request itself and opens again
    // with the next UpdateClanPanel.
    EXPECT_FALSE(Button("clanenlargebtn")->IsOwnEnabled());

    // Another member pays for the leader's clan: he is warned.
    client->clanData->leaderId = 7;
    location->UpdateClanPanel();
    Click(Button("clanenlargebtn"));
    popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), "Enlarge the clan by five places for 20000 coins?"
        + Text("clan.enlargewarning"));
    // After a No, nothing may be sent: a second enlarge command would turn up in place of the
    // power command expected below.
    ClickAndWaitClosed(popup, IntrusivePtr<GUIComponent>(popup->GetNoButton()));

    WaitOutFlood();
    Click(PowerButton(3));
    popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), "Use a clan power of level 3 for your clan?");
    // The popup carries the level itself, not the button's number, which is 2.
    EXPECT_EQ(popup->userValue, 3);
    ClickAndWaitClosed(popup, IntrusivePtr<GUIComponent>(popup->GetYesButton()));
    ExpectCommand("/clanupgrade 40000 power 3");
    ExpectNothingMoreSent();
}

TEST_F(LobbyClanPage, TheClanMessageIsTrimmedQuotedSafelyOrRefused)
{
    // One known word makes the refusal independent of the real word list.
    BannedWordList::Instance()->Read("moron\n", "test");
    const struct {
        const char* what;
        std::string typed;
        // Empty: nothing is sent.
        std::string sent;
        bool refused;
    } cases[] = {
        { "blanks only", "     ", "", false },
        { "a word in blanks", " word ", "/clanmessage 40000 \"word\"", false },
        { "a quote in the text", "meet \"here\" now", "/clanmessage 40000 \"meet 'here' now\"", false },
        { "a quote that would end the argument", "x\" /kick \"Bob", "/clanmessage 40000 \"x' /kick 'Bob\"", false },
        { "markup", "#{!0xFFFF0000}red alert", "/clanmessage 40000 \"red alert\"", false },
        { "a banned word", "you moron", "", true },
    };
    for (const auto& c : cases) {
        WaitOutFlood();
        Click(Button("clanmessagebutton"));
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.what;
        EXPECT_EQ(PopupMessageOf(*popup), "About yourself (at most 200 characters):") << c.what;
        EXPECT_EQ(popup->GetYesCaption(), Text("ok")) << c.what;
        EXPECT_EQ(popup->GetNoCaption(), Text("cancel")) << c.what;
        IntrusivePtr<GUIEditBox> box = popup->GetEditBox();
        ASSERT_TRUE(box) << c.what;
        // The box opens empty each time, so text from the case before is not offered again.
        EXPECT_EQ(box->GetText(), "") << c.what;
        EXPECT_EQ(box->GetMaxTextLength(), 200) << c.what;
        box->SetText(c.typed);
        ClickAndWaitClosed(popup, IntrusivePtr<GUIComponent>(popup->GetYesButton()));
        if (c.refused) {
            // The refusal is a second popup, found on top once the first has left the stack.
            IntrusivePtr<PopupScreen> refusal = TopPopup();
            ASSERT_TRUE(refusal) << c.what;
            EXPECT_EQ(PopupMessageOf(*refusal), Text("msg.antibrutal")) << c.what;
            ClickAndWaitClosed(refusal, IntrusivePtr<GUIComponent>(refusal->GetYesButton()));
        }
        if (!c.sent.empty())
            ExpectCommand(c.sent);
        // Also covers the cases with nothing to send, blanks and the banned word.
        ExpectNothingMoreSent();
    }
}

// The result has no outer quotes; the clan command adds them. Control characters are removed, not
// replaced, so a line break between a and b gives "ab". Trimming has to hold after the removal: in
// the last case a blank stands before the final control character and must not remain.
TEST(MakeQuotedArgument, QuotesBecomeApostrophesAndControlsGo)
{
    const struct {
        std::string text;
        std::string argument;
    } cases[] = {
        { "", "" },
        { "   ", "" },
        { " a b ", "a b" },
        { "\"", "'" },
        { "a\r\nb\x7F", "ab" },
        { "\t \"x\" \x01", "'x'" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeQuotedArgument(c.text), c.argument) << c.text;
}

}
