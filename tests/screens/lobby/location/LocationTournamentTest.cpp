/*
 * Checks what the lobby shows of a tournament: the page button, the rules, the progress and status
 * texts, the reason a player may not join and the join button. A scripted peer delivers a
 * tournament message, one frame runs, and the test then reads captions and visibility from the
 * lobby's components. The client keeps the tournament between messages, so the fixture drops that
 * record before a delivery unless told otherwise. Player flags, level, awards and storage have to
 * be set before the message goes out, because the expectations read what its frame leaves.
 */
#include "core/util/FileTime.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/Tournament.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/DataItems.h"
#include "support/LobbyScreenStage.h"
#include "support/MessageDelivery.h"
#include "support/TournamentWire.h"

#include <string>

namespace {

// The page the lobby is opened on, and the one it must be on again after an open tournament page
// goes away.
constexpr int32_t kTournamentFirstPage = 4;
constexpr uint16_t kMessageTournament = 207;
constexpr uint16_t kTicketProto = 101;
// Markup between a label and its value in the expected captions; the value follows it directly.
constexpr const char* kTourValue = "#{^160}#{!0xFFFFFF00}";

// A server file time; the server's clock is the local one here.
int64_t At(int day, int hour, int minute)
{
    return MakeFileTime(2012, 6, day, hour, minute, 0);
}

// The lobby of "Hero", level 8, with a confirmed mail, on the units page.
class LobbyTournament : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // Without this bit the page button stays hidden even for an active tournament, as the
        // "mail not confirmed" case shows.
        client->account.flags = 0x02;
        location = OpenLobby(kTournamentFirstPage);
        ASSERT_TRUE(location);
        // With no offset between the clocks the captions show the same hour that was passed to At.
        client->timeSync->offset = 0;
    }

    void TearDown() override
    {
        // The reference to the screen goes before the base class takes the stage down.
        location = nullptr;
        client->tournament = nullptr;
        LobbyScreenStage::TearDown();
    }

    // The peer sends the tournament; a fresh record each time, so that no match state stays from before.
    void Send(const TournamentInfoSpec& spec, bool fresh = true)
    {
        // With fresh set to false the message meets the record of the one before, which is how the
        // join test sees a plain refresh.
        if (fresh)
            client->tournament = nullptr;
        // A failed ASSERT leaves just this helper, so callers wrap Send in ASSERT_NO_FATAL_FAILURE
        // to stop as well.
        ASSERT_TRUE(DeliverFrame(peer, *client, Message(kMessageTournament, TournamentInfoWire(spec))));
        Frame();
    }

    std::string Caption(const char* name) const { return LobbyButton(name)->GetCaption(); }
    bool Shown(const char* name) const { return LobbyButton(name)->IsOwnVisible(); }
    bool PageButtonShown() const { return location->GetPageButton(LocationScreen::kPageTournament)->IsOwnVisible(); }

    static std::string NickLine(const std::string& nick, float width)
    {
        // The expected nick comes from the model's own formatter, so these tests pin the level
        // (20) and the width, 200 for the opponent and 150 for the places, but not the look of the
        // line itself.
        PlayerTag tag(nick);
        tag.level = 20;
        return tag.FormatNickLine(0, width, 0, 0);
    }

    IntrusivePtr<LocationScreen> location;
};

// Bit 0x0001 of the tournament makes the button possible, 0x0008 takes it away again, and 0x0004
// alone does not. Bit 0x0040 limits it to participants: state 3 passes, states 0 and 2 do not. The
// player's own flags are a separate set, where 0x0080 passes that limit and 0x0040 does not.
TEST_F(LobbyTournament, PageButtonFollowsTheFlagsTheMailTheStatusAndTheViewer)
{
    const struct {
        const char* what;
        uint16_t flags;
        int8_t accountFlags;
        uint16_t ownFlags;
        uint8_t state;
        bool shown;
    } cases[] = {
        { "active", 0x0001, 0x02, 0, 0, true },
        { "not active", 0x0000, 0x02, 0, 0, false },
        { "ended", 0x0009, 0x02, 0, 0, false },
        { "finished, not yet ended", 0x0005, 0x02, 0, 0, true },
        { "mail not confirmed", 0x0001, 0x00, 0, 0, false },
        { "participants only, to a bystander", 0x0041, 0x02, 0, 0, false },
        { "participants only, to one who left", 0x0041, 0x02, 0, 2, false },
        { "participants only, to a participant", 0x0041, 0x02, 0, 3, true },
        { "participants only, to an administrator", 0x0041, 0x02, 0x0080, 0, true },
        { "participants only, to a moderator", 0x0041, 0x02, 0x0040, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client->account.flags = c.accountFlags;
        client->ownPlayer->flags = c.ownFlags;
        ASSERT_NO_FATAL_FAILURE(Send({ .flags = c.flags, .state = c.state }));
        EXPECT_EQ(PageButtonShown(), c.shown);
        // A button that comes or goes must not move a viewer who is on another page.
        EXPECT_EQ(LocationScreen::Shared.currentPage, kTournamentFirstPage);
    }
}

TEST_F(LobbyTournament, TheLobbyLeavesTheTournamentPageWhenTheTournamentEnds)
{
    // The flags are left at the spec's default, which is an active tournament.
    ASSERT_NO_FATAL_FAILURE(Send({ .registered = 3 }));
    ASSERT_TRUE(PageButtonShown());
    Click(location->GetPageButton(LocationScreen::kPageTournament));
    ASSERT_EQ(LocationScreen::Shared.currentPage, LocationScreen::kPageTournament);
    EXPECT_TRUE(location->GetPage(LocationScreen::kPageTournament)->IsOwnVisible());

    // The page is open when its button goes, so the lobby has to change both the current page and
    // the visible one.
    ASSERT_NO_FATAL_FAILURE(Send({ .flags = 0x0009 }));
    EXPECT_FALSE(PageButtonShown());
    EXPECT_EQ(LocationScreen::Shared.currentPage, kTournamentFirstPage);
    EXPECT_TRUE(location->GetPage(kTournamentFirstPage)->IsOwnVisible());
    EXPECT_FALSE(location->GetPage(LocationScreen::kPageTournament)->IsOwnVisible());

    // Shown again and ended while another page is open: that page stays.
    ASSERT_NO_FATAL_FAILURE(Send({}));
    Click(location->GetPageButton(LocationScreen::kPageLocation));
    ASSERT_NO_FATAL_FAILURE(Send({ .flags = 0x0009 }));
    EXPECT_EQ(LocationScreen::Shared.currentPage, LocationScreen::kPageLocation);
}

// Equal limits print one number, so 10 and 10 give "10" while 10 and 15 give "10 - 15". Bit 0x0100
// answers the artefacts line and 0x0200 the clan bonus line. A place without money whose first
// artefact count is 0 gets no line: { 0, { 0, 4, 5 } } prints nothing, { 0, { 2, 0, 1 } } prints
// "artefacts 2/0/1".
TEST_F(LobbyTournament, RulesShowTheLevelsTheAreaTheFlagsTheStartAndThePrizesThatExist)
{
    // The first case names no area and expects this one, the spec's default; area 99 has no text
    // and gives the red notice.
    const std::string area = Text("Screen.Map.area1");
    const std::string start = std::string("Start") + kTourValue + "18/06/2012 20:00:00\n";
    const struct {
        const char* what;
        TournamentInfoSpec spec;
        std::string rules;
    } cases[] = {
        { "levels 10 to 15, artefacts, a prize of money and artefacts",
            { .flags = 0x0101, .minLevel = 10, .maxLevel = 15, .startTime = At(18, 20, 0),
                .prizes = { { { 500, { 3, 1, 2 } }, { 0, { 0, 4, 5 } } } } },
            std::string("Levels") + kTourValue + "10 - 15\nLocation" + kTourValue + area + "\nArtefacts allowed" + kTourValue
                + "Yes\nClan bonuses count" + kTourValue + "No\n" + start + "Hours per round" + kTourValue + "24\n\n"
                + "First prize#{^100}#{!0xFF33FF33}500#{ec} + artefacts 3/1/2\n" },
        { "one level, clan bonus, an unknown area, artefacts only for the second place",
            { .flags = 0x0201, .areaId = 99, .minLevel = 10, .maxLevel = 10, .roundHours = 12,
                .startTime = At(18, 20, 0), .prizes = { { { 0, {} }, { 0, { 2, 0, 1 } } } } },
            std::string("Levels") + kTourValue + "10\nLocation" + kTourValue
                + "#{!0xFFFF0000}<inappropriate area>\nArtefacts allowed" + kTourValue + "No\nClan bonuses count" + kTourValue
                + "Yes\n" + start + "Hours per round" + kTourValue + "12\n\n"
                + "Second prize#{^100}#{!0xFF33FF33}artefacts 2/0/1\n" },
    };
    // Level 10 lies within the limits of both cases, unlike the fixture's level 8.
    client->ownPlayer->level = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Send(c.spec));
        EXPECT_EQ(Caption("tour_rules"), c.rules);
    }
}

// The match counts are the total, then those played: { 3, 1 } reads "1 of 3", and a total of 0
// drops the line. Round 255 means that no round has begun. Once bit 0x0004 is set the competitors,
// round and matches disappear, and the status turns to the places, where an empty second name is
// left out.
TEST_F(LobbyTournament, ProgressAndStatusTexts)
{
    const std::string battle = "Battle time: #{!0xFFFFFF00}";
    const std::string undecided = "Your opponent is not known yet.\n\n";
    // The lowest bit of the mask picks the game that sets the deadline. From 18/06 00:00 a 24 hour
    // round leads to 19/06 00:00; mask 0x06 starts with game 2 at 07:12, and an hour earlier is
    // 06:12. From 17/06 14:00 a 10 hour round leads to 18/06 00:00; game 1 is at 01:00, so the
    // deadline is midnight and the time is dropped. Mask 0xFF gives no text at all, while 0x00
    // still says that the opponent is unknown.
    const struct {
        const char* what;
        TournamentInfoSpec spec;
        std::string progress;
        std::string status;
    } cases[] = {
        { "a round under way, opponent and battle time",
            { .registered = 8, .competitors = 6, .round = 2, .matchCounts = { 3, 1 }, .state = 3, .matchRound = 2,
                .gameMask = 0x07, .battleTime = At(19, 9, 0), .opponent = "Rival" },
            std::string("Registered players: 8\nStill in the tournament: 6\nRound ") + kTourValue
                + "2\nMatches played: 1 of 3\n",
            "Your opponent: #{!0xFFFFFF00}" + NickLine("Rival", 200) + "\n\n" + battle + "19/06/2012 09:00:00" },
        { "no round yet, no match played",
            { .registered = 8, .competitors = 8, .round = 255, .matchCounts = { 0, 0 }, .state = 1 },
            "Registered players: 8\nStill in the tournament: 8\n", "" },
        { "first round without matches",
            { .registered = 8, .competitors = 8, .round = 1, .state = 2 },
            std::string("Registered players: 8\nStill in the tournament: 8\nRound ") + kTourValue + "1\n",
            "You have left the tournament." },
        { "finished: only the registrations, then the places",
            { .flags = 0x0005, .places = { "Ash", "Bree" }, .registered = 8, .competitors = 1, .round = 3,
                .matchCounts = { 1, 1 } },
            "Registered players: 8\n",
            "#[@1]#[*0]First place\n#[@1]#[*0]#{!0xFFFFFF00}" + NickLine("Ash", 150) + "\n\n"
                + "#[@1]#[*0]Second place\n#[@1]#[*0]#{!0xFFFFFF00}" + NickLine("Bree", 150) + "\n\n" },
        { "finished with only a winner", { .flags = 0x0005, .places = { "Ash", "" } }, "",
            "#[@1]#[*0]First place\n#[@1]#[*0]#{!0xFFFFFF00}" + NickLine("Ash", 150) + "\n\n" },
        { "games 2 and 3 chosen: an hour before game 2",
            { .startTime = At(18, 0, 0), .state = 3, .matchRound = 1, .gameMask = 0x06 }, "",
            undecided + "Choose the times of your battle before 19/06/2012 06:12:00." },
        { "an hour before game 1 falls on midnight: the date alone",
            { .roundHours = 10, .startTime = At(17, 14, 0), .state = 3, .matchRound = 1, .gameMask = 0x01 }, "",
            undecided + "Choose the times of your battle before 18/06/2012." },
        { "games not known yet", { .state = 3, .matchRound = 1, .gameMask = 0xFF }, "", "" },
        { "no game chosen", { .state = 3, .matchRound = 1, .gameMask = 0x00 }, "", undecided },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Send(c.spec));
        EXPECT_EQ(Caption("tour_state"), c.progress);
        EXPECT_EQ(Caption("tour_battle"), c.status);
    }
}

// Several rows also set the bit of a later reason, so the table pins the order of the checks: over
// (0x0004), begun (0x0002), taking part, level, closed (0x0010), ticket (0x0020). For example
// 0x0031 is both closed and in need of a ticket, and the answer is "Registration is closed."
TEST_F(LobbyTournament, EachReasonNotToJoinAndTheJoinButton)
{
    const struct {
        const char* what;
        TournamentInfoSpec spec;
        uint16_t ownFlags;
        uint8_t championLevel;
        bool ticket;
        // Null stands for no objection: the caption is empty and the label hidden.
        const char* refusal;
        // Kept apart from the refusal, because moderators and helpers get neither a reason nor a
        // button.
        bool join;
    } cases[] = {
        { "open to the player", {}, 0, 0, false, nullptr, true },
        { "finished", { .flags = 0x0007 }, 0, 0, false, "The tournament is over.", false },
        { "started", { .flags = 0x0013 }, 0, 0, false, "The tournament has already begun.", false },
        { "taking part", { .flags = 0x0011, .state = 3, .gameMask = 0xFF }, 0, 0, false,
            "You take part in the tournament.", false },
        { "level too low", { .flags = 0x0011, .minLevel = 9 }, 0, 0, false, "Your level does not fit the tournament.",
            false },
        { "level too high", { .minLevel = 3, .maxLevel = 7 }, 0, 0, false, "Your level does not fit the tournament.",
            false },
        { "registration locked", { .flags = 0x0031 }, 0, 0, false, "Registration is closed.", false },
        { "no ticket", { .flags = 0x0021 }, 0, 0, false, "You need a tournament ticket to join.", false },
        { "a ticket in storage", { .flags = 0x0021 }, 0, 0, true, nullptr, true },
        { "a champion", {}, 0, 4, false, "Tournament champions do not take part again.", false },
        { "a finalist", {}, 0, 3, false, nullptr, true },
        { "a moderator may join but gets no button", {}, 0x0040, 0, false, nullptr, false },
        { "a helper too", {}, 0x0008, 0, false, nullptr, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        client->ownPlayer->flags = c.ownFlags;
        // Level 4 bars the player and level 3 does not.
        client->ownPlayer->awards.fresh[2] = c.championLevel;
        // A new storage for each row, so that the ticket of one row cannot let in the player of
        // the next.
        client->storage = MakeCounted<GameContainer>(0, 40);
        if (c.ticket)
            client->storage->AddStuff(MakeItem(900, kTicketProto));
        ASSERT_NO_FATAL_FAILURE(Send(c.spec));
        EXPECT_EQ(Caption("tour_joinstatus"), c.refusal ? c.refusal : "");
        EXPECT_EQ(Shown("tour_joinstatus"), c.refusal != nullptr);
        EXPECT_EQ(Shown("tour_joinbutton"), c.join);
    }
}

TEST_F(LobbyTournament, TheParticipantListButtonShowsOnceSomeoneRegistered)
{
    // The second 0 checks that the button is also hidden again, not just shown late.
    for (const int16_t registered : { 0, 1, 0 }) {
        ASSERT_NO_FATAL_FAILURE(Send({ .registered = registered }));
        EXPECT_EQ(Shown("tour_getinfobutton"), registered > 0) << registered;
    }
}

TEST_F(LobbyTournament, AClickOnJoinSendsTheRequestAndTheNextRefreshShowsTheButtonAgain)
{
    ASSERT_NO_FATAL_FAILURE(Send({}));
    // Shown reads the button's own visibility, which can be true while its page is closed; the
    // page is opened so that the click can reach the button.
    Click(location->GetPageButton(LocationScreen::kPageTournament));
    ASSERT_TRUE(Shown("tour_joinbutton"));
    ASSERT_NO_FATAL_FAILURE(ClickLobbyButton("tour_joinbutton"));
    ExpectChatCommand("/jointournament Hero");
    // The button hides on the click itself, before any reply, so a second click cannot send the
    // request twice.
    EXPECT_FALSE(Shown("tour_joinbutton"));
    // The record is kept here: the button has to come back through an ordinary refresh, and that
    // refresh must not send the command again.
    ASSERT_NO_FATAL_FAILURE(Send({}, false));
    EXPECT_TRUE(Shown("tour_joinbutton"));
    ExpectNothingMoreSent();
}

}
