/*
 * Presses the buttons of the player profile window and checks what each one asks and what reaches
 * the server. A test sets up the viewer and the shown player first and opens the window
 * afterwards, because the buttons depend on both. Friend, ignore, clan, money and attack put a
 * yes/no popup on top: yes sends a slash command and closes the window, no leaves it open. Trade,
 * say and clan info act without a question. Each test ends by checking that nothing more was sent,
 * so a surplus command fails it too.
 */
#include "PlayerInfoStage.h"
#include "client/messages/TradeRequests.h"
#include "gui/FormatText.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"

#include <functional>
#include <string>

namespace {

// Above 32 bits: the attack order's id must go out whole.
constexpr int64_t kLetterId = 5000000000123LL;

class PlayerInfoActions : public PlayerInfoStage { };

TEST_F(PlayerInfoActions, EveryActionAsksItsQuestionAndSendsItsCommand)
{
    const std::string warning = Text("clan.ask_deserter");
    const struct {
        const char* what;
        std::function<void()> arrange;
        // A pointer to member lets a row name its button before a window exists; the loop applies
        // it to the window opened for that row.
        IntrusivePtr<GUIComponent> PlayerInfoScreen::*button;
        // Friend uses 0 to add and 1 to remove, ignore 2 and 3, clan 4 to invite, 5 to dismiss and
        // 6 to leave.
        int64_t tag;
        // Empty: no question, a trade request.
        std::string question;
        std::string command;
    } cases[] = {
        { "friend add", nullptr, &PlayerInfoScreen::friendButton, 0, "Add Rival to your friends?",
            "/friend Rival 1" },
        { "friend remove", [this] { PutOnList(GameClient::kListFriends); },
            &PlayerInfoScreen::friendButton, 1, "Remove Rival from your friends?", "/friend Rival 0" },
        { "ignore add", nullptr, &PlayerInfoScreen::ignoreButton, 2, "Put Rival on your ignore list?",
            "/ignore Rival 1" },
        { "ignore remove", [this] { PutOnList(GameClient::kListIgnore); },
            &PlayerInfoScreen::ignoreButton, 3, "Take Rival off your ignore list?", "/ignore Rival 0" },
        { "clan invite", nullptr, &PlayerInfoScreen::clanButton, 4, "Invite Rival to your clan?",
            "/clanjoin 40000 Rival" },
        { "clan dismiss", [this] { shown->clanId = kClan; }, &PlayerInfoScreen::clanButton, 5,
            "Dismiss Rival from the clan?", "/clanjoin 0 Rival" },
        { "clan leave in peace",
            [this] {
                ViewOwnProfile();
                client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(9, ClanDiplomacyTag::kRelationAlliance));
            },
            &PlayerInfoScreen::clanButton, 6, "Leave the clan?", "/clanjoin 0 Rival" },
        { "clan leave at war",
            [this] {
                ViewOwnProfile();
                // Only the relation differs from the row before: war appends the deserter warning
                // to the question, an alliance does not, and the command stays the same.
                client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(9, ClanDiplomacyTag::kRelationWar));
            },
            &PlayerInfoScreen::clanButton, 6, "Leave the clan?" + warning, "/clanjoin 0 Rival" },
        { "leadership", [this] { shown->clanId = kClan; }, &PlayerInfoScreen::clanLeaderButton,
            7, "Hand the clan leadership over to Rival?", "/clanpermission 40000 Rival 7" },
        { "give money", nullptr, &PlayerInfoScreen::giveMoneyButton, 8, "Give money to Rival?", "/givemoney Rival" },
        { "trade", nullptr, &PlayerInfoScreen::tradeButton, 9, "", "" },
    };
    for (const auto& c : cases) {
        ResetPeople();
        if (c.arrange)
            c.arrange();
        IntrusivePtr<PlayerInfoScreen> screen = Open(c.tag == PlayerInfoScreen::Trade);
        ASSERT_TRUE(screen) << c.what;
        const IntrusivePtr<GUIComponent> button = (*screen).*c.button;
        ASSERT_TRUE(button && button->IsVisible() && button->IsEnabled()) << c.what;
        EXPECT_EQ(button->GetTag(), c.tag) << c.what;
        Click(button);
        // The trade click sends the nick in a message and closes the window at once, so there is
        // no popup for the rest of the loop to answer.
        if (c.question.empty()) {
            ExpectReceived(kMessageTradeRequest, WireText("Rival"));
            WaitGone(screen);
            continue;
        }
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.what;
        EXPECT_EQ(PopupMessageOf(*popup), c.question) << c.what;
        // No keeps the window and sends nothing.
        ClickAndWaitGone(popup, popup->GetNoButton());
        EXPECT_TRUE(OnStack(screen)) << c.what;
        // Asking again after the no shows that the button still works; only this round's yes may
        // send the command.
        Click(button);
        Answer(true);
        ExpectCommand(c.command);
        WaitGone(screen);
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoActions, AttackAsksByTheOrderAndTheChargesAndSendsTheOrdersWholeId)
{
    // With no charges left, a letter changes both the question and the id in the command. Without
    // a letter the id is 0, and the question depends on whether charges remain.
    const struct {
        bool letter;
        int8_t charges;
        const char* key;
        std::string command;
    } cases[] = {
        { true, 0, "attack.attackpopup3", "/attack Rival 5000000000123" },
        { false, 0, "attack.attackpopup2", "/attack Rival 0" },
        { false, 2, "attack.attackpopup1", "/attack Rival 0" },
    };
    for (const auto& c : cases) {
        ResetPeople();
        viewer->attackCharges = { c.charges, 3 };
        for (size_t slot = 0; slot < 3; ++slot) {
            client->units[slot] = MakeCounted<Unit>(1, static_cast<int64_t>(slot + 10));
            client->unitContainers[slot] = MakeCounted<GameContainer>(1, 100);
        }
        if (c.letter) {
            // The letter has to lie in a unit's container before the window opens, and its text
            // has to name the shown player.
            IntrusivePtr<Stuff> letter = MakeItem(kLetterId, kLetterProto);
            letter->text = "Rival";
            client->unitContainers[1]->AddStuff(letter);
        }
        IntrusivePtr<PlayerInfoScreen> screen = Open();
        ASSERT_TRUE(screen) << c.key;
        Click(screen->attackButton);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.key;
        EXPECT_EQ(PopupMessageOf(*popup), FormatText(Text(c.key), { "Rival" })) << c.key;
        ClickAndWaitGone(popup, popup->GetYesButton());
        // Cut to 32 bits, the id 5000000000123 would go out as 658067579, so the first row fails
        // if it is narrowed anywhere on the way.
        ExpectCommand(c.command);
        WaitGone(screen);
    }
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoActions, EachQuestionKeepsItsOwnActionAndAnAnswerWithoutTheWindowSendsNothing)
{
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    ASSERT_TRUE(screen);
    Click(screen->friendButton);
    IntrusivePtr<PopupScreen> first = TopPopup();
    ASSERT_TRUE(first);
    // A second button before the first answer: its own question on top.
    screen->ignoreButton->FireEvent(GUIComponent::kClick, 0, 0);
    IntrusivePtr<PopupScreen> second = TopPopup();
    ASSERT_TRUE(second);
    ASSERT_NE(second, first);
    EXPECT_EQ(PopupMessageOf(*second), "Put Rival on your ignore list?");
    // The first question now lies under the second, so its yes handler is called directly. It must
    // still send the friend command although ignore was asked last.
    first->OnYesClick(first->GetYesButton(), 0, 0);
    WaitGone(first);
    ExpectCommand("/friend Rival 1");
    ClickAndWaitGone(second, second->GetNoButton());
    ExpectNothingMoreSent();

    // The window gone before the answer: the yes finds no profile.
    screen = Open();
    Click(screen->giveMoneyButton);
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    // Only the profile window is removed; its popup stays on the stack and can still be answered.
    ScreenManager::Instance()->Remove(screen);
    ClickAndWaitGone(popup, popup->GetYesButton());
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoActions, SayOpensThePrivateTabOnlyOverABoundChat)
{
    MessageManager& chat = client->messages;
    IntrusivePtr<PlayerInfoScreen> screen = Open(true);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(chat.GetTabs());
    EXPECT_FALSE(chat.FindChannel("Rival"));
    ClickAndWaitGone(screen, screen->sayButton);
    IntrusivePtr<MsgChannelData> channel = chat.FindChannel("Rival");
    ASSERT_TRUE(channel);
    EXPECT_EQ(chat.GetSelectedChannel(), channel);

    // A hidden channel gets its tab back.
    channel->SetHidden(true);
    screen = Open(true);
    ClickAndWaitGone(screen, screen->sayButton);
    // Comparing the pointers shows that the old channel was brought back and no second one made
    // under the same nick.
    EXPECT_EQ(chat.FindChannel("Rival"), channel);
    EXPECT_FALSE(channel->hidden);
    EXPECT_EQ(chat.GetSelectedChannel(), channel);

    // Without a chat strip the button does nothing.
    screen = Open();
    chat.BindGui(nullptr, nullptr, nullptr);
    const size_t channels = chat.channels.size();
    Click(screen->sayButton);
    // A frame passes before the checks so that a close begun by the click would have time to show.
    Frame();
    EXPECT_TRUE(OnStack(screen));
    EXPECT_FALSE(screen->IsClosing());
    EXPECT_EQ(chat.channels.size(), channels);
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoActions, ClanInfoAsksForTheShownClanAndCloses)
{
    shown->clanId = kClan;
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    ASSERT_TRUE(screen);
    ClickAndWaitGone(screen, screen->GetComponent("claninfobtn"));
    // The id 40000 does not fit a signed 16-bit number, where it would turn into -25536.
    ExpectCommand("/claninfo 40000");
    ExpectNothingMoreSent();
}

TEST_F(PlayerInfoActions, ANickThatIsNotOneWordSendsNoCommand)
{
    // The space would split the nick into two arguments: adding this friend would read "/friend
    // Rival 0 1", which starts like the command that removes Rival.
    shown->SetNick("Rival 0");
    IntrusivePtr<PlayerInfoScreen> screen = Open();
    ASSERT_TRUE(screen);
    for (const IntrusivePtr<GUIComponent>& button : { screen->friendButton, screen->ignoreButton,
             screen->giveMoneyButton, screen->attackButton }) {
        ASSERT_TRUE(button->IsVisible() && button->IsEnabled()) << button->name;
        Click(button);
        Frame();
        // The window still on top means that no question was even asked.
        EXPECT_EQ(ScreenManager::Instance()->Top(), screen) << button->name;
    }
    ExpectNothingMoreSent();
}

}
