/*
 * Checks the diplomacy tab of the clan window: the order and content of its rows, the counters,
 * the panel of relation buttons and the command a button sends. Two sources meet here, the
 * relations in the shown clan's message and the own clan's relations kept by the client, and for
 * the relation between these two clans the client's list decides. Tests change that list either
 * directly, before a window opens or followed by a manual update, or through a message from the
 * peer that an open window has to follow. The relation values in the cases are 0 neutral, 1 war, 2
 * alliance, 3 peace and 4 truce.
 */
#include "ClanInfoScreenFixture.h"

#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "screens/lobby/clan/ClanDiplomacy.h"
#include "support/LobbyWire.h"
#include "support/SceneChildren.h"

#include <string>
#include <vector>

namespace {

// The viewer's clan differs from the shown one, kClanId, unless a test sets them equal to look at
// the own clan's window.
constexpr uint16_t kOwnClan = 5;
constexpr uint16_t kBears = 20;
constexpr uint16_t kFoxes = 21;
constexpr uint16_t kDiplomacyRelation = 121;
constexpr int32_t kDiplomacyTab = 3;

using Relations = std::vector<ClanRelationSpec>;

// One button of the panel as the viewer sees it.
struct Offer {
    int32_t button;
    bool enabled;
    // On a disabled button this is the reason for the refusal, not the description of the change.
    std::string hint;
};

// Message 121 with one relation of the own clan; -1 ends it.
Bytes OwnRelationWire(uint16_t clanId, int8_t relation, int64_t time = 0)
{
    Wire wire;
    wire << uint8_t { 1 } << clanId << relation;
    // Only an alliance and a truce carry a time. Written for another relation, these eight bytes
    // would be left over in the message.
    if (relation == 2 || relation == 4)
        wire << time;
    return wire.Get();
}

class ClanDiplomacyTest : public ClanInfoScreenTest {
protected:
    // Registers the names of the clans used throughout, since a clan without a known name gets no
    // row. The viewer becomes leader of his own clan, so tests about lesser ranks lower the rank
    // themselves.
    void SetUp() override
    {
        ClanInfoScreenTest::SetUp();
        KnowClan(kOwnClan, "Own");
        KnowClan(kClanId, "Wolves");
        KnowClan(kBears, "Bears");
        // The name contains markup characters; expected texts take it through FormatClanName and
        // not as written here.
        KnowClan(kFoxes, "Fox#{es}");
        Player& own = *client->ownPlayer;
        own.clanId = kOwnClan;
        own.clanRank = 7;
    }

    // Changes the client's list without a message. A window that is already open doesn't follow by
    // itself, so a test then calls UpdateDiplomacyCounters.
    void OwnRelation(uint16_t clanId, int8_t relation, int64_t time = 0)
    {
        client->clanDiplomacy->Set(MakeCounted<ClanDiplomacyTag>(clanId, relation, time));
    }

    // Message 121 from the peer: one relation of the own clan changed.
    void DeliverOwnRelation(uint16_t clanId, int8_t relation, int64_t time = 0)
    {
        // Takes the whole way from the encoded message through the client to the open window,
        // unlike OwnRelation. The frame lets the window react before the test reads it.
        ASSERT_TRUE(DeliverFrame(peer, *client, Message(kDiplomacyRelation, OwnRelationWire(clanId, relation, time))));
        Frame();
    }

    // A row's value is its clan's id, so the list gives both the order and which clans have a row.
    static std::vector<int64_t> RowClans(const ClanInfoScreen& screen)
    {
        std::vector<int64_t> clans;
        for (int32_t row = 0; row < screen.GetDiplomacyGrid()->GetItemCount(); ++row)
            clans.push_back(screen.GetDiplomacyGrid()->GetItem(row)->GetValue());
        return clans;
    }

    static std::string ClanName(uint16_t clanId) { return GameClient::Instance()->allClans->FormatClanName(clanId, true); }

    void ClickDiplomacyRow(ClanInfoScreen& screen, int32_t row)
    {
        // The cells can be clicked only on their own tab, so it is selected and given a frame
        // first. The row has to exist, as the index isn't checked.
        screen.SelectTab(kDiplomacyTab);
        Frame();
        Click(*screen.GetDiplomacyGrid()->GetCells()[static_cast<size_t>(row)]);
    }
};

std::string Hint(int32_t button)
{
    return Text("diplomacy.statehint" + std::to_string(button));
}

// The refusal texts name the clan that stands in the way, not the one the change is for.
std::string Refusal(const char* key, uint16_t clanId)
{
    return FormatText(Text(key), { GameClient::Instance()->allClans->FormatClanName(clanId, true) });
}

// Compares the visible relation buttons with the expected ones, in the order of their numbers. The
// number of a button is the relation it asks for.
void ExpectOffers(const ClanInfoScreen& screen, const std::vector<Offer>& expected, const char* name)
{
    std::vector<Offer> offers;
    for (int32_t button = 0; button < ClanInfoScreen::kRelationButtonCount; ++button) {
        IntrusivePtr<GUIComponent> relation = screen.GetRelationButton(button);
        if (relation->IsOwnVisible())
            offers.push_back({ button, relation->IsOwnEnabled(), relation->GetHint() });
    }
    // Fatal on purpose: the loop below indexes expected by the position in offers.
    ASSERT_EQ(offers.size(), expected.size()) << name;
    for (size_t k = 0; k < offers.size(); ++k) {
        EXPECT_EQ(offers[k].button, expected[k].button) << name << " " << k;
        EXPECT_EQ(offers[k].enabled, expected[k].enabled) << name << " " << k;
        EXPECT_EQ(offers[k].hint, expected[k].hint) << name << " " << k;
        const Vector3 at = screen.GetRelationButton(offers[k].button)->GetPosition();
        // Visible buttons close up from the top, 50 apart. At war only button 3 is offered, and it
        // stands at -100, not at the place it has when 1 and 2 are shown too.
        EXPECT_EQ(at, Vector3(0, -100 + 50 * static_cast<float>(k), 0)) << name << " " << k;
    }
}

// A sort needs a strict order, so a row compared with itself must not be less. The last case
// checks that relations compare as signed numbers: 0 goes before -1, although -1 belongs to the
// smaller clan.
TEST(DiplomacyRowLess, TheGreaterRelationFirstThenTheSmallerClan)
{
    struct Case {
        ClanDiplomacyTag a;
        ClanDiplomacyTag b;
        bool less;
    };
    const Case cases[] = {
        { { 9, 2 }, { 3, 1 }, true },
        { { 3, 1 }, { 9, 2 }, false },
        { { 3, 2 }, { 9, 2 }, true },
        { { 9, 2 }, { 3, 2 }, false },
        { { 3, 2 }, { 3, 2 }, false },
        { { 3, -1 }, { 9, 0 }, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DiplomacyRowLess(c.a, c.b), c.less)
            << c.a.clanId << "/" << int { c.a.relation } << " " << c.b.clanId << "/" << int { c.b.relation };
    }
}

TEST_F(ClanDiplomacyTest, RowsInOrderWithoutUnknownClansAndTheCounters)
{
    // A fighter also sees the rows and counters; they don't need the rights that the panel does.
    client->ownPlayer->clanRank = 0;
    const int64_t allied = kNow - 3 * kDay;
    // Clans 3 and 30 have no name yet when the window opens, so their rows appear only after they
    // are made known and the counters updated. Clan 99 stays unknown. The own clan is listed as
    // neutral, but the client holds no relation to the shown clan, so that entry is dropped.
    IntrusivePtr<ClanInfoScreen> screen = OpenWire(ClanInfoWireWithRelations(kClanId, kActive,
        { { kFoxes, 1 }, { kBears, 2, allied }, { 3, 3 }, { 99, 2, allied }, { kOwnClan, 0 }, { 30, 1 } }));
    ASSERT_TRUE(screen);
    KnowClan(3, "Owls");
    KnowClan(30, "Crows");
    screen->UpdateDiplomacyCounters();
    // By relation from 3 down, then by clan: 3 at peace, Bears allied, then Foxes and 30, both at
    // war, with 21 before 30.
    EXPECT_EQ(RowClans(*screen), (std::vector<int64_t> { 3, kBears, kFoxes, 30 })) << "clan 99 is unknown";
    // One alliance and two wars. Peace isn't counted, and neither is the alliance with the unknown
    // clan 99.
    EXPECT_EQ(screen->GetComponent("dipcounter")->GetCaption(), FormatText(Text("diplomacy.count"), { 1, 2 }));
    // Row 1 is the alliance, which shows its date in local time; the peace in row 0 has none.
    EXPECT_EQ(
        screen->GetDiplomacyGrid()->GetItem(1)->caption, FormatFileTime(client->ToLocalTime(allied), false, false));
    EXPECT_EQ(screen->GetDiplomacyGrid()->GetItem(0)->caption, "");
    EXPECT_EQ(screen->diplomacy->Find(kOwnClan), nullptr) << "the own clan knows no relation to them";
    // The grid places a row's node at its cell; the text keeps its own place inside the row.
    const std::vector<IntrusivePtr<SceneNode>> drawn = Children(*screen->GetDiplomacyGrid()->GetCells()[0]->GetNode());
    // Checked before back() is called, which needs at least one node.
    ASSERT_FALSE(drawn.empty());
    const std::vector<IntrusivePtr<SceneNode>> texts = Children(*drawn.back());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts.front()->GetPosition(), Vector3(-200, -8, -0.2f));

    // The own clan's peace with the shown clan now appears in that clan's list. It ties with clan
    // 3 on the relation, so the smaller id, 3, stays ahead of 5.
    OwnRelation(kClanId, 3);
    screen->UpdateDiplomacyCounters();
    EXPECT_EQ(RowClans(*screen), (std::vector<int64_t> { 3, kOwnClan, kBears, kFoxes, 30 }));
}

TEST_F(ClanDiplomacyTest, TheShownClansRelationToTheOwnFollowsWhatTheOwnClanKnows)
{
    const int64_t since = kNow - 2 * kDay;
    // The message claims a war with the own clan, but the client knows of none, so the entry has
    // to go while the one for Bears stays.
    IntrusivePtr<ClanInfoScreen> screen
        = OpenWire(ClanInfoWireWithRelations(kClanId, kActive, { { kOwnClan, 1 }, { kBears, 2, since } }));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->diplomacy->Find(kOwnClan), nullptr) << "removed: the own clan has no relation to them";
    EXPECT_EQ(RowClans(*screen), (std::vector<int64_t> { kBears }));

    DeliverOwnRelation(kClanId, 3);
    // Looked up again after each message, since an entry may have been replaced and the old
    // pointer would show a stale state.
    IntrusivePtr<ClanDiplomacyTag> mirrored = screen->diplomacy->Find(kOwnClan);
    ASSERT_TRUE(mirrored) << "added";
    EXPECT_EQ(mirrored->relation, 3);
    EXPECT_EQ(RowClans(*screen), (std::vector<int64_t> { kOwnClan, kBears }));

    DeliverOwnRelation(kClanId, 2, since);
    mirrored = screen->diplomacy->Find(kOwnClan);
    ASSERT_TRUE(mirrored) << "taken";
    EXPECT_EQ(mirrored->relation, 2);
    // The time has to come along with the relation, as an alliance shows its date and its age
    // decides whether it can be ended.
    EXPECT_EQ(mirrored->time, since);
    // The mirrored alliance counts as well: with Bears that makes 2, and no war.
    EXPECT_EQ(screen->GetComponent("dipcounter")->GetCaption(), FormatText(Text("diplomacy.count"), { 2, 0 }));

    DeliverOwnRelation(kClanId, -1);
    EXPECT_EQ(screen->diplomacy->Find(kOwnClan), nullptr) << "removed again";
    EXPECT_EQ(screen->GetComponent("dipcounter")->GetCaption(), FormatText(Text("diplomacy.count"), { 1, 0 }));
}

TEST_F(ClanDiplomacyTest, ThePanelOffersTheChangesTheRulesAllow)
{
    // relation and time are what the own clan has with the shown one, theirs is what the shown
    // clan has with others, and ownOthers what the own clan has with others. A leaderState of 4
    // means that Ann is away.
    struct Case {
        const char* name;
        int8_t relation;
        int64_t time;
        Relations theirs;
        std::vector<std::pair<uint16_t, int8_t>> ownOthers;
        uint8_t leaderState;
        std::vector<Offer> offers;
    };
    const std::string approve = Text("diplomacy.err_approve");
    // War is refused while both clans share an ally, an alliance while one of them fights an ally
    // of the other, and leaving an alliance after six days but no longer after eight. Alliance and
    // peace also need someone on the other side to approve, so they are refused when both Ann and
    // Bob are away, while war needs nobody. The name in a refusal is the clan in the way: Bears as
    // the own ally they fight, Foxes as their ally the own clan fights.
    const Case cases[] = {
        { "neutral, nobody in common", 0, 0, {}, {}, 0,
            { { 1, true, Hint(1) }, { 2, true, Hint(2) }, { 3, true, Hint(3) } } },
        { "neutral, a common ally", 0, 0, { { kBears, 2, kNow } }, { { kBears, 2 } }, 0,
            { { 1, false, Refusal("diplomacy.err_war1", kBears) }, { 2, true, Hint(2) }, { 3, true, Hint(3) } } },
        { "neutral, their leaders away", 0, 0, {}, {}, 4,
            { { 1, true, Hint(1) }, { 2, false, approve }, { 3, false, approve } } },
        { "neutral, an own ally they fight", 0, 0, { { kBears, 1 } }, { { kBears, 2 } }, 0,
            { { 1, true, Hint(1) }, { 2, false, Refusal("diplomacy.err_alliance1", kBears) },
                { 3, true, Hint(3) } } },
        { "neutral, their ally the own clan fights", 0, 0, { { kFoxes, 2, kNow } }, { { kFoxes, 1 } }, 0,
            { { 1, true, Hint(1) }, { 2, false, Refusal("diplomacy.err_alliance2", kFoxes) },
                { 3, true, Hint(3) } } },
        { "war", 1, 0, {}, {}, 0, { { 3, true, Hint(3) } } },
        { "alliance of six days", 2, kNow - 6 * kDay, {}, {}, 0,
            { { 0, false, Text("diplomacy.err_neutrality") } } },
        { "alliance of eight days", 2, kNow - 8 * kDay, {}, {}, 0, { { 0, true, Hint(0) } } },
        { "peace", 3, 0, {}, {}, 0, { { 2, true, Hint(2) }, { 4, true, Hint(4) } } },
        { "truce", 4, kNow, {}, {}, 0,
            { { 1, false, Text("diplomacy.err_war2") }, { 2, true, Hint(2) }, { 3, true, Hint(3) } } },
    };
    for (const Case& c : cases) {
        // The client's list outlives the window, so relations of the case before would change
        // which buttons are offered.
        client->clanDiplomacy->Clear();
        if (c.relation != 0)
            OwnRelation(kClanId, c.relation, c.time);
        for (const auto& [clanId, relation] : c.ownOthers)
            OwnRelation(clanId, relation, kNow);
        // Opened after the own relations are set, since the panel is worked out from them while
        // the window fills. Bob, a diplomat, is away in every case, so Ann's state alone decides
        // whether someone can approve.
        IntrusivePtr<ClanInfoScreen> screen = OpenWire(ClanInfoWireWithRelations(kClanId,
            { { .nick = "Ann", .state = c.leaderState, .rank = 7, .lastOnline = kNow }, { .nick = "Bob", .state = 4, .rank = 3 } },
            c.theirs));
        ASSERT_TRUE(screen) << c.name;
        EXPECT_TRUE(screen->GetDiplomacyPanel()->IsOwnVisible()) << c.name;
        EXPECT_EQ(ClanInfoScreen::Shared.selectedDiplomacyClan, kClanId) << c.name;
        // The name is expected with the clan's markup in front, and relation 0 has a state text
        // like the others.
        EXPECT_EQ(screen->GetComponent("dipstatustitle")->GetCaption(),
            FormatText(Text("diplomacy.newstate"),
                { std::string("#{clan8}Wolves"), Text("diplomacy.state" + std::to_string(c.relation)) }))
            << c.name;
        ExpectOffers(*screen, c.offers, c.name);
    }
}

// The title is shown to anyone who has a clan, the panel only from rank 3 and only while the clan
// is active. Without a clan even rank 7 gets neither, and no clan is selected.
TEST_F(ClanDiplomacyTest, OnlyLeadersAndDiplomatsOfAnActiveClanGetThePanel)
{
    struct Case {
        const char* name;
        uint16_t ownClan;
        uint8_t rank;
        std::vector<Member> members;
        bool panel;
        bool title;
    };
    const Case cases[] = {
        { "fighter", kOwnClan, 0, kActive, false, true },
        { "coordinator", kOwnClan, 1, kActive, false, true },
        { "recruiter", kOwnClan, 2, kActive, false, true },
        { "diplomat", kOwnClan, 3, kActive, true, true },
        { "leader of an inactive clan", kOwnClan, 7, kInactive, false, true },
        { "without a clan", 0, 7, kActive, false, false },
    };
    for (const Case& c : cases) {
        client->ownPlayer->clanId = c.ownClan;
        client->ownPlayer->clanRank = c.rank;
        IntrusivePtr<ClanInfoScreen> screen = Open(c.members);
        ASSERT_TRUE(screen) << c.name;
        // Emptied first, so a title seen afterwards was written by this update and isn't left over
        // from opening the window.
        screen->GetComponent("dipstatustitle")->SetCaption("");
        screen->UpdateDiplomacyPanel();
        EXPECT_EQ(screen->GetDiplomacyPanel()->IsOwnVisible(), c.panel) << c.name;
        EXPECT_EQ(screen->GetComponent("dipstatustitle")->GetCaption().empty(), !c.title) << c.name;
        EXPECT_EQ(ClanInfoScreen::Shared.selectedDiplomacyClan, c.title ? kClanId : 0) << c.name;
    }
}

// In the own clan's window the relations are the client's own list, and the panel asks about the
// selected row instead of the shown clan. The relation to clan 3 in the message is ignored for
// that reason.
TEST_F(ClanDiplomacyTest, TheOwnClansWindowAsksAboutTheSelectedRowWithTheOwnRelations)
{
    client->ownPlayer->clanId = kClanId;
    OwnRelation(kBears, 2, kNow);
    OwnRelation(kFoxes, 0);
    IntrusivePtr<ClanInfoScreen> screen = OpenWire(ClanInfoWireWithRelations(kClanId,
        { { .nick = "Ann", .rank = 7, .lastOnline = kNow }, { .nick = kOwnNick, .rank = 3 } }, { { 3, 1 } }));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->viewerInClan);
    // The same object, not an equal copy, so later changes to the client's list show here
    // directly.
    EXPECT_EQ(screen->diplomacy, client->clanDiplomacy) << "the live own relations";
    EXPECT_EQ(RowClans(*screen), (std::vector<int64_t> { kBears, kFoxes }));
    EXPECT_FALSE(screen->GetDiplomacyPanel()->IsOwnVisible()) << "no row selected";

    // Row 1 is Foxes, neutral, below the alliance with Bears.
    ClickDiplomacyRow(*screen, 1);
    EXPECT_EQ(ClanInfoScreen::Shared.selectedDiplomacyClan, kFoxes);
    // The window's relations and the own ones are the same list here, so an own ally counts as a
    // common one and war is refused on account of Bears.
    ExpectOffers(*screen,
        { { 1, false, Refusal("diplomacy.err_war1", kBears) }, { 2, true, Hint(2) }, { 3, true, Hint(3) } },
        "the own ally is theirs too");

    // The question keeps its clan when a new relation moves the selected row to another clan.
    KnowClan(3, "Owls");
    Click(*screen->GetRelationButton(2));
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), FormatText(Text("diplomacy.confirm2"), { ClanName(kFoxes) }));
    // Clan 3 enters as an ally and sorts above Bears, so every row moves down one and the selected
    // row 1 now holds Bears.
    DeliverOwnRelation(3, 2, kNow);
    EXPECT_EQ(RowClans(*screen), (std::vector<int64_t> { 3, kBears, kFoxes }));
    EXPECT_NE(ClanInfoScreen::Shared.selectedDiplomacyClan, kFoxes);
    Answer(popup, true);
    // The clan of the question, Foxes with id 21, and not the one now selected.
    ExpectChatCommand("/clandiplomacy 21 2");
    ExpectNothingMoreSent();
}

// 40000 doesn't fit a signed 16-bit number, where it would become -25536, so it catches a wrong
// conversion in the command as well as in the selection.
TEST_F(ClanDiplomacyTest, ARelationGoesOutWithTheUnsignedClanIdAndNoRefresh)
{
    KnowClan(40000, "Far");
    IntrusivePtr<ClanInfoScreen> screen = Open(kActive, 40000);
    ASSERT_TRUE(screen);
    screen->SelectTab(kDiplomacyTab);
    Frame();
    EXPECT_EQ(ClanInfoScreen::Shared.selectedDiplomacyClan, 40000);
    Click(*screen->GetRelationButton(1));
    IntrusivePtr<PopupScreen> popup = TopPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(PopupMessageOf(*popup), FormatText(Text("diplomacy.confirm1"), { ClanName(40000) }));
    Answer(popup, false);
    // A no sends nothing, and the button can be used again right after.
    ExpectNothingMoreSent();

    Click(*screen->GetRelationButton(1));
    popup = TopPopup();
    Answer(popup, true);
    ExpectChatCommand("/clandiplomacy 40000 1");
    // Unlike the other clan commands, this one isn't followed by /claninfo. The new relation
    // reaches the window through message 121.
    ExpectNothingMoreSent();
}

// War sorts above neutral, so row 1 is Foxes, id 21. Both clicks together have to send a single
// request; the tab selection and the frame between them must not keep them from counting as a
// double click.
TEST_F(ClanDiplomacyTest, ADoubleClickOnARowAsksForThatClan)
{
    IntrusivePtr<ClanInfoScreen> screen
        = OpenWire(ClanInfoWireWithRelations(kClanId, kActive, { { kBears, 1 }, { kFoxes, 0 } }));
    ASSERT_TRUE(screen);
    ClickDiplomacyRow(*screen, 1);
    ClickDiplomacyRow(*screen, 1);
    ExpectChatCommand("/claninfo 21");
    ExpectNothingMoreSent();
}

}
