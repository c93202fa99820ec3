/*
 * Checks which chat commands the clan window sends for its buttons, and when it sends none. A test
 * sets the own player's clan, rank, flags and id, opens a clan, presses a button and answers the
 * popup; the commands are then compared in order, followed by a check that nothing else went out.
 * The own player has to be set before the window opens, since his rights decide what it offers.
 * Some tests refill the window while the question is still up, to check that the answer uses the
 * member asked about and the current leadership.
 */
#include "ClanInfoScreenFixture.h"

#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "model/lobby/ChatWordFilter.h"

#include <string>
#include <vector>

namespace {

// The own player gets this id where he has to count as the clan's owner; elsewhere he gets 1.
constexpr int64_t kOwnerId = 42;

// The buttons Press can click. Rank3 and Rank7 are both status buttons of the member list, one per
// rank to give.
enum class Button { Rank3, Rank7, Remove, Owner, Slogan, Message };

class ClanCommandsTest : public ClanInfoScreenTest {
protected:
    void SetUp() override
    {
        ClanInfoScreenTest::SetUp();
        // A list of one word, so "idiot" is the text that the slogan case expects to be refused.
        folder.WriteFile("bannedwords.txt", "idiot\n");
        ASSERT_TRUE(BannedWordList::Instance()->Load(folder / "bannedwords.txt"));
    }

    // Writes straight into the client's own player, without a message. An open window isn't told,
    // so the tests call this before opening one.
    void SetOwn(uint16_t clanId, uint8_t rank, uint16_t flags, int64_t id)
    {
        Player& own = *client->ownPlayer;
        own.clanId = clanId;
        own.clanRank = rank;
        own.flags = flags;
        own.id = id;
    }

    // Clicks the button on the tab that shows it; a member's button after his row is selected.
    void Press(ClanInfoScreen& screen, Button button)
    {
        switch (button) {
        case Button::Rank3:
            // Row 1 is Bob, with Ann above him in row 0. The member commands act on the selected
            // row, so the selection has to come before the button.
            ClickMemberRow(screen, 1);
            Click(*screen.GetStatusButton(3));
            break;
        case Button::Rank7:
            ClickMemberRow(screen, 1);
            Click(*screen.GetStatusButton(7));
            break;
        case Button::Remove:
            ClickMemberRow(screen, 1);
            Click(*screen.GetDeleteButton());
            break;
        case Button::Owner:
            Click(*screen.GetOwnerButton());
            break;
        case Button::Slogan:
            // The slogan's edit button is on the awards tab; the frame lets the tab change take
            // effect before the click.
            screen.SelectTab(ClanInfoScreen::kAwardTab);
            Frame();
            Click(*screen.GetInfoEditButton());
            break;
        case Button::Message:
            Click(*screen.GetClanMessageButton());
            break;
        }
    }

    static std::vector<Member> AnnAndBob(uint16_t clanId = kClanId)
    {
        // The records carry the clan's id, so a test that opens another clan has to pass the same
        // id here and to Open.
        return { { .nick = "Ann", .clanId = clanId, .rank = 7, .lastOnline = kNow },
            { .nick = "Bob", .clanId = clanId, .lastOnline = kNow - kDay } };
    }

    // A member record as a refill of the window brings it.
    static IntrusivePtr<PlayerTag> Tag(const std::string& nick, uint8_t rank, int64_t lastOnline)
    {
        // Built by hand and not read from a message, so the outfit that holds the last online time
        // has to be created here too.
        auto tag = MakeCounted<PlayerTag>(nick);
        tag->clanId = kClanId;
        tag->clanRank = rank;
        tag->outfit = MakeCounted<PlayerOutfit>();
        tag->outfit->lastOnline = lastOnline;
        return tag;
    }
};

// Each accepted command is followed by /claninfo for the same clan, which fetches the changed
// data. The cases share one client and one set of checks; an empty list of commands means that
// even a yes sends nothing.
TEST_F(ClanCommandsTest, EveryCommandAsTheServerGetsItThenTheClanAgain)
{
    // The own fields go to SetOwn. The question is the popup's exact text, typed goes into its
    // edit box where it has one, and sent lists the commands in order.
    struct Case {
        const char* name;
        uint16_t clanId;
        uint16_t ownClan;
        uint8_t ownRank;
        uint16_t ownFlags;
        int64_t ownId;
        Button button;
        std::string question;
        std::string typed;
        std::vector<std::string> sent;
    };
    const std::string setRank = FormatText(Text("msg.clanstatus_set"), { "Bob" });
    // The limits named in the two questions, 140 and 200, are the same ones the edit boxes are
    // checked for below.
    const std::string typing = FormatText(Text("Stat.infomsgbox"), { 140 });
    const std::string messaging = FormatText(Text("Stat.infomsgbox"), { 200 });
    // Typed text is trimmed and its double quotes become single, as the command itself puts the
    // text in double quotes. Without administrator rights markup is dropped too, so "
    // #{!0xFFFF0000}Red \"wolves\" " becomes "Red 'wolves'". Blanks clear a slogan but don't send
    // a clan message. The owner joins the clan first when he is outside it and takes rank 7 when
    // he is already in. Clan 40000 would read as -25536 in a signed 16-bit number, so those cases
    // catch a wrong conversion.
    const Case cases[] = {
        { "a rank by the leader", kClanId, kClanId, 7, 0, 1, Button::Rank3, setRank, "",
            { "/clanpermission 8 Bob 3", "/claninfo 8" } },
        { "the leadership to a member", kClanId, kClanId, 7, 0, 1, Button::Rank7,
            FormatText(Text("msg.clanleader_give"), { "Bob" }), "", { "/clanpermission 8 Bob 7", "/claninfo 8" } },
        { "a recruiter removes a fighter", kClanId, kClanId, 2, 0, 1, Button::Remove,
            FormatText(Text("msg.clan_ask_del"), { "Bob" }), "", { "/clanjoin 0 Bob", "/claninfo 8" } },
        { "the owner outside any clan", kClanId, 0, 0, 0, kOwnerId, Button::Owner,
            Text("clan.ownerleadership_confirm"), "", { "/clanjoin 8 Eve", "/claninfo 8" } },
        { "the owner fighting in his clan", kClanId, kClanId, 0, 0, kOwnerId, Button::Owner,
            Text("clan.ownerleadership_confirm"), "", { "/clanpermission 8 Eve 7", "/claninfo 8" } },
        { "the leader's slogan loses its markup", kClanId, kClanId, 7, 0, 1, Button::Slogan, typing,
            " #{!0xFFFF0000}Red \"wolves\" ", { "/clanslogan 8 \"Red 'wolves'\"", "/claninfo 8" } },
        { "a slogan of blanks clears it", kClanId, kClanId, 7, 0, 1, Button::Slogan, typing, "   ",
            { "/clanslogan 8 \"\"", "/claninfo 8" } },
        { "an administrator's slogan keeps its markup", kClanId, 0, 0, 0x0080, 1, Button::Slogan, typing,
            "#{!0xFFFF0000}Red", { "/clanslogan 8 \"#{!0xFFFF0000}Red\"", "/claninfo 8" } },
        { "a slogan with a banned word", kClanId, kClanId, 7, 0, 1, Button::Slogan, typing, "idiot", {} },
        { "a clan message", 40000, 40000, 0, 0, 1, Button::Message, messaging, " #{!0xFFFF0000}hi\x01 \"all\" ",
            { "/clanmessage 40000 \"hi 'all'\"", "/claninfo 40000" } },
        { "a clan message of blanks", 40000, 40000, 0, 0, 1, Button::Message, messaging, "    ", {} },
        { "a rank in a clan above 32767", 40000, 40000, 7, 0, 1, Button::Rank3, setRank, "",
            { "/clanpermission 40000 Bob 3", "/claninfo 40000" } },
    };
    for (const Case& c : cases) {
        // Removes the windows and popups of the case before, so TopPopup can find only what this
        // case opened.
        ScreenManager::Instance()->RemoveAll();
        SetOwn(c.ownClan, c.ownRank, c.ownFlags, c.ownId);
        IntrusivePtr<ClanInfoScreen> screen = Open(AnnAndBob(c.clanId), c.clanId);
        ASSERT_TRUE(screen) << c.name;
        Press(*screen, c.button);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.name;
        EXPECT_EQ(PopupMessageOf(*popup), c.question) << c.name;
        if (c.button == Button::Slogan || c.button == Button::Message) {
            IntrusivePtr<GUIEditBox> box = popup->GetEditBox();
            ASSERT_TRUE(box) << c.name;
            // The slogan box starts with the current slogan, the message box empty.
            EXPECT_EQ(box->GetText(), c.button == Button::Slogan ? "Howl" : "") << c.name;
            EXPECT_EQ(box->GetMaxTextLength(), c.button == Button::Slogan ? 140 : 200) << c.name;
            EXPECT_EQ(popup->GetYesCaption(), Text("ok")) << c.name;
            EXPECT_EQ(popup->GetNoCaption(), Text("cancel")) << c.name;
            box->SetText(c.typed);
        }
        Answer(popup, true);
        // The refusal is a second popup on top, which has to be answered before the next case. The
        // case lists no commands, so a refused slogan must not be sent or refresh the clan.
        if (c.typed == "idiot") {
            IntrusivePtr<PopupScreen> refusal = TopPopup();
            ASSERT_TRUE(refusal) << c.name;
            EXPECT_EQ(PopupMessageOf(*refusal), Text("msg.antibrutal")) << c.name;
            Answer(refusal, true);
        }
        for (const std::string& command : c.sent)
            ExpectChatCommand(command);
        ExpectNothingMoreSent();
    }
}

// The viewer has no clan here. The button has to stay after a no and after a message of blanks,
// and go once a message is really sent.
TEST_F(ClanCommandsTest, AStrangersClanMessageHidesTheButtonOnlyWhenSent)
{
    struct Step {
        const char* name;
        std::string typed;
        bool yes;
        bool sent;
    };
    // The steps share one window, so the one that sends has to be last: it hides the button that
    // the others press.
    const Step steps[] = {
        { "no", "hello", false, false },
        { "blanks", "   ", true, false },
        { "a word", "hello", true, true },
    };
    SetOwn(0, 0, 0, 1);
    IntrusivePtr<ClanInfoScreen> screen = Open(AnnAndBob(40000), 40000);
    ASSERT_TRUE(screen);
    for (const Step& step : steps) {
        Press(*screen, Button::Message);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << step.name;
        popup->GetEditBox()->SetText(step.typed);
        Answer(popup, step.yes);
        if (step.sent) {
            ExpectChatCommand("/clanmessage 40000 \"hello\"");
            ExpectChatCommand("/claninfo 40000");
        }
        ExpectNothingMoreSent();
        EXPECT_EQ(screen->GetClanMessageButton()->IsOwnVisible(), !step.sent) << step.name;
    }
    // The window is still up, so this refills it, and the pointer from before still refers to it.
    Open(AnnAndBob(40000), 40000);
    EXPECT_TRUE(screen->GetClanMessageButton()->IsOwnVisible()) << "a refill shows it again";
}

// The question is asked about Bob, then the member list changes under it. With Abe now in Bob's
// row, the yes still removes Bob; with Bob gone, it sends nothing.
TEST_F(ClanCommandsTest, ARefillBetweenTheQuestionAndTheYesActsOnTheMemberAsked)
{
    struct Case {
        const char* name;
        std::vector<IntrusivePtr<PlayerTag>> refill;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        { "someone else now at the row", { Tag("Ann", 7, kNow), Tag("Abe", 0, kNow - 1), Tag("Bob", 0, kNow - kDay) },
            { "/clanjoin 0 Bob", "/claninfo 8" } },
        { "the member left", { Tag("Ann", 7, kNow), Tag("Cid", 0, kNow - kDay) }, {} },
    };
    SetOwn(kClanId, 7, 0, 1);
    for (const Case& c : cases) {
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<ClanInfoScreen> screen = Open(AnnAndBob());
        ASSERT_TRUE(screen) << c.name;
        Press(*screen, Button::Remove);
        IntrusivePtr<PopupScreen> popup = TopPopup();
        ASSERT_TRUE(popup) << c.name;
        auto members = MakeCounted<PlayerTagBlock>();
        members->tags = c.refill;
        // Only the members change; the clan and its relations are passed back as they were.
        screen->Fill(screen->clanData, members, screen->diplomacy);
        // Makes sure the selection has really moved to someone else. Otherwise code that reads the
        // selection at the time of the yes would pass as well.
        ASSERT_NE(screen->GetSelectedMember()->nick, "Bob") << c.name;
        Answer(popup, true);
        for (const std::string& command : c.sent)
            ExpectChatCommand(command);
        ExpectNothingMoreSent();
    }
}

// The owner asks for the leadership while a fighter, and a refill makes him leader before he
// answers. The button is then disabled, but the popup is already open, so the yes itself has to
// check his rank again.
TEST_F(ClanCommandsTest, TheOwnerWhoLeadsByTheYesSendsNothing)
{
    SetOwn(kClanId, 0, 0, kOwnerId);
    IntrusivePtr<ClanInfoScreen> screen = Open(AnnAndBob());
    ASSERT_TRUE(screen);
    Press(*screen, Button::Owner);
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    auto members = MakeCounted<PlayerTagBlock>();
    members->tags = { Tag(kOwnNick, 7, kNow), Tag("Bob", 0, kNow - kDay) };
    screen->Fill(screen->clanData, members, screen->diplomacy);
    EXPECT_FALSE(screen->GetOwnerButton()->IsOwnEnabled());
    Answer(popup, true);
    ExpectNothingMoreSent();
}

}
