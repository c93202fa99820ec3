/*
 * Checks what the clan window makes of its member list: the grid rows, the faces with their places
 * and colours, and the buttons that depend on the viewer and the members. ClanFaceSlotPosition is
 * tested alone with plain numbers, and the faces of a real window are then compared with the same
 * places. For the window tests a look maker that only notes colours stands in for the drawing of
 * units. The viewer's record is set before Open, and a row is clicked where a test needs a
 * selected member.
 */
#include "ClanInfoScreenFixture.h"

#include "gui/LanguageResources.h"
#include "screens/lobby/clan/ClanMembers.h"
#include "support/SceneChildren.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kFacesTab = 2;
constexpr uint32_t kGrey = 0xFF606060;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The colours the team pictures were drawn in, one per unit.
std::vector<uint32_t> g_drawnColors;

// Takes the place of the real look maker: it notes the colour asked for and returns an empty node,
// so faces can be built without any picture being drawn.
IntrusivePtr<SceneNode> RecordLook(const PlayerOutfit::UnitLook&, bool, uint32_t color)
{
    g_drawnColors.push_back(color);
    return MakeCounted<SceneNode>();
}

Vector3 Slot(float x, float y)
{
    return Vector3(x, y, -1);
}

class ClanMembersTest : public ClanInfoScreenTest {
protected:
    void SetUp() override
    {
        ClanInfoScreenTest::SetUp();
        g_drawnColors.clear();
        // Installed after the base SetUp and the clearing of the list, so the colours noted belong
        // to this test's windows. The maker is set on the class and would outlive the test, so
        // TearDown has to take it out again.
        PlayerOutfit::InstallLookMaker(&RecordLook);
    }

    void TearDown() override
    {
        PlayerOutfit::InstallLookMaker(nullptr);
        ClanInfoScreenTest::TearDown();
    }

    // Members "M0", "M1", ... with outfits, the online ones first, each later one online longer ago.
    static std::vector<Member> Members(int32_t online, int32_t offline)
    {
        std::vector<Member> members;
        for (int32_t index = 0; index < online + offline; ++index) {
            // State 4 marks a member as offline; the first ones get state 0. The times step back
            // by a hundredth of a day, 14.4 minutes, so even the thirtieth member was online 7.2
            // hours ago and the clan stays active with its faces tab shown.
            const bool away = index >= online;
            members.push_back({ .nick = "M" + std::to_string(index), .state = static_cast<uint8_t>(away ? 4 : 0),
                .lastOnline = kNow - (index + 1) * kDay / 100 });
        }
        return members;
    }
};

TEST(ClanFaceSlotPosition, SixARowEachRowCentredTheGroupsMergedBeyondFourRows)
{
    struct Case {
        const char* name;
        int32_t k;
        int32_t first;
        int32_t second;
        Vector3 at;
    };
    // Faces stand 125 apart in a row and rows 110 apart, both centred on 0. For 3 + 4 the first
    // row starts at -125 and the second at -187.5. For 20 + 10, separate groups would need 4 + 2
    // rows, so all 30 share five rows from -220 to 220: face 20 is the third in the fourth row, at
    // (2 - 2.5) x 125 = -62.5 and 110. An index outside the faces gives the centre.
    const Case cases[] = {
        { "3 + 4, first online", 0, 3, 4, Slot(-125, -55) },
        { "3 + 4, last online", 2, 3, 4, Slot(125, -55) },
        { "3 + 4, first offline", 3, 3, 4, Slot(-187.5f, 55) },
        { "3 + 4, second offline", 4, 3, 4, Slot(-62.5f, 55) },
        { "3 + 4, last offline", 6, 3, 4, Slot(187.5f, 55) },
        { "20 + 10, first of one group", 0, 20, 10, Slot(-312.5f, -220) },
        { "20 + 10, an offline face follows on the online row", 20, 20, 10, Slot(-62.5f, 110) },
        { "20 + 10, last of one group", 29, 20, 10, Slot(312.5f, 220) },
        { "7 online, the seventh alone", 6, 7, 0, Slot(0, 55) },
        { "only offline", 1, 0, 2, Slot(62.5f, 0) },
        { "nobody", 0, 0, 0, Slot(0, 0) },
        { "past the faces", 7, 3, 4, Slot(0, 0) },
        { "before the faces", -1, 3, 4, Slot(0, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClanFaceSlotPosition(c.k, c.first, c.second), c.at) << c.name;
}

TEST_F(ClanMembersTest, FacesOfMembersWithOutfitsOnlineAboveOffline)
{
    // Members 0 to 2 are online and 3 to 6 offline. Taking the outfits of 1 and 4 leaves one gap
    // in each group, so the faces left are those of 0, 2, 3, 5 and 6.
    std::vector<Member> members = Members(3, 4);
    // Without an outfit: a row but no face.
    members[1].lastOnline.reset();
    members[4].lastOnline.reset();
    IntrusivePtr<ClanInfoScreen> screen = Open(members);
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->GetMemberGrid()->GetItemCount(), 7);
    const std::vector<IntrusivePtr<GUIComponent>>& faces = screen->GetFaces();
    ASSERT_EQ(faces.size(), 5u);
    // The faces after a member without one move up, even past the first offline member.
    const struct {
        // The tag is the member's index in the list, not the place of the face. The places are
        // still those of groups of 3 and 4, the numbers of members: offline member 3 takes the
        // third place of the online row, and member 5 starts the row of four at -187.5.
        int64_t index;
        Vector3 at;
    } expected[] = { { 0, Slot(-125, -55) }, { 2, Slot(0, -55) }, { 3, Slot(125, -55) }, { 5, Slot(-187.5f, 55) },
        { 6, Slot(-62.5f, 55) } };
    for (size_t k = 0; k < faces.size(); ++k) {
        EXPECT_EQ(faces[k]->GetTag(), expected[k].index) << k;
        EXPECT_EQ(faces[k]->GetPosition(), expected[k].at) << k;
        EXPECT_EQ(faces[k]->GetWidth(), 90) << k;
        EXPECT_EQ(faces[k]->GetHeight(), 90) << k;
        EXPECT_EQ(faces[k]->GetHint(), screen->members->GetTag(static_cast<int32_t>(expected[k].index))->FormatHint());
    }
    // Five faces of three units make 15 colours: six white for members 0 and 2, then nine grey for
    // 3, 5 and 6. The check has to come before the next Open, which adds more colours to the list.
    const std::vector<uint32_t> colors = { kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kGrey, kGrey, kGrey, kGrey,
        kGrey, kGrey, kGrey, kGrey, kGrey };
    EXPECT_EQ(g_drawnColors, colors) << "three units a face, grey while offline";

    // The separator hangs on the first offline row only.
    for (int32_t row = 0; row < 7; ++row) {
        // A row's node holds one part, and a second one where the separator hangs. Members without
        // an outfit keep their rows, so the first offline row is 3.
        const size_t parts = Children(*screen->GetMemberGrid()->GetItem(row)->GetNode()).size();
        EXPECT_EQ(parts, row == 3 ? 2u : 1u) << row;
        EXPECT_EQ(screen->GetMemberGrid()->GetItem(row)->GetValue(), row);
    }

    // The same window gets 30 members after 7. The face root must then hold exactly 30 children;
    // 35 would mean that the five old faces were left behind.
    Open(Members(20, 10));
    ASSERT_EQ(screen->GetFaces().size(), 30u);
    EXPECT_EQ(screen->GetFaces().front()->GetPosition(), Slot(-312.5f, -220));
    EXPECT_EQ(screen->GetFaces().back()->GetPosition(), Slot(312.5f, 220));
    EXPECT_EQ(screen->GetComponent("faceroot")->GetChildren().size(), 30u) << "a refill replaces the faces";
}

TEST_F(ClanMembersTest, NoSeparatorWhenTheFirstMemberIsOfflineOrNobodyIs)
{
    struct Case {
        const char* name;
        int32_t online;
        int32_t offline;
        float firstY;
    };
    // Seven online members fill a row of six and start another, so the first face is at -55. Two
    // offline members make a single row at 0. With only one group there is nothing to separate, so
    // every row keeps one part.
    const Case cases[] = {
        { "all online", 7, 0, -55 },
        { "all offline", 0, 2, 0 },
    };
    for (const Case& c : cases) {
        IntrusivePtr<ClanInfoScreen> screen = Open(Members(c.online, c.offline));
        ASSERT_TRUE(screen) << c.name;
        for (int32_t row = 0; row < screen->GetMemberGrid()->GetItemCount(); ++row)
            EXPECT_EQ(Children(*screen->GetMemberGrid()->GetItem(row)->GetNode()).size(), 1u) << c.name << row;
        EXPECT_EQ(screen->GetFaces().front()->GetPosition().y, c.firstY) << c.name;
    }
}

TEST_F(ClanMembersTest, TheClanMessageButtonNeedsSomeoneToReadItAndAClanOfItsOwn)
{
    struct Case {
        const char* name;
        uint16_t clanId;
        uint16_t ownClan;
        uint16_t flags;
        int64_t lastChange;
        std::vector<Member> members;
        bool visible;
        bool enabled;
    };
    // Both lists have a fresh last online time, so the clan is active either way; the state alone
    // decides whether someone is there to read a message.
    const std::vector<Member> away = { { .nick = "Ann", .state = 4, .lastOnline = kNow } };
    const std::vector<Member> here = { { .nick = "Ann", .lastOnline = kNow } };
    // Visible and enabled are separate answers. The button shows from clan id 100 on, and below
    // that only to an administrator. It is enabled if someone is online or the viewer belongs to
    // the clan, and a change time ahead of the clock disables it even for a member. All three
    // viewer fields are set in each case, so nothing carries over.
    const Case cases[] = {
        { "a clan of its own, someone online", 100, 0, 0, 0, here, true, true },
        { "an old clan", 99, 0, 0, 0, here, false, true },
        { "an administrator on an old clan", 99, 0, 0x0080, 0, here, true, true },
        { "nobody online, a stranger", 100, 0, 0, 0, away, true, false },
        { "nobody online, a member", 100, 100, 0, 0, away, true, true },
        { "locked", 100, 100, 0, kNow + kDay, here, true, false },
    };
    for (const Case& c : cases) {
        Player& own = *client->ownPlayer;
        own.clanId = c.ownClan;
        own.flags = c.flags;
        own.times[Player::kTimeClanChange] = c.lastChange;
        IntrusivePtr<ClanInfoScreen> screen = Open(c.members, c.clanId);
        ASSERT_TRUE(screen) << c.name;
        EXPECT_EQ(screen->GetClanMessageButton()->IsOwnVisible(), c.visible) << c.name;
        EXPECT_EQ(screen->GetClanMessageButton()->IsOwnEnabled(), c.enabled) << c.name;
    }
}

TEST_F(ClanMembersTest, TheToolsFollowTheViewersRankAndTheSelectedMember)
{
    constexpr int64_t kOwner = 42;
    struct Case {
        const char* name;
        uint16_t ownClan;
        uint8_t ownRank;
        uint16_t ownFlags;
        int64_t ownId;
        uint8_t memberRank;
        uint8_t memberState;
        bool remove;
        bool ranks;
        bool leadershipEnabled;
        bool owner;
        bool ownerEnabled;
        bool ownerHint;
    };
    // Removal needs a leader, a recruiter facing a fighter, or an administrator, and never applies
    // to a leader. Rank buttons show to an administrator for any member, to a leader only for
    // those below him. Leadership cannot go to an offline member unless an administrator gives it.
    // The owner button shows for id 42 and works unless he leads this clan already or belongs to
    // another; the latter also gives a hint.
    const Case cases[] = {
        { "leader on a fighter", kClanId, 7, 0, 1, 0, 0, true, true, true, false, false, false },
        { "leader on an offline fighter", kClanId, 7, 0, 1, 0, 4, true, true, false, false, false, false },
        { "leader on a leader", kClanId, 7, 0, 1, 7, 0, false, false, true, false, false, false },
        { "recruiter on a fighter", kClanId, 2, 0, 1, 0, 0, true, false, true, false, false, false },
        { "recruiter on a diplomat", kClanId, 2, 0, 1, 3, 0, false, false, true, false, false, false },
        { "fighter", kClanId, 0, 0, 1, 0, 0, false, false, true, false, false, false },
        { "administrator outside", 0, 0, 0x0080, 1, 3, 4, true, true, true, false, false, false },
        { "administrator on a leader", 0, 0, 0x0080, 1, 7, 0, false, true, true, false, false, false },
        { "owner leading", kClanId, 7, 0, kOwner, 0, 0, true, true, true, true, false, false },
        { "owner fighting", kClanId, 0, 0, kOwner, 0, 0, false, false, true, true, true, false },
        { "owner outside any clan", 0, 0, 0, kOwner, 0, 0, false, false, true, true, true, false },
        { "owner in another clan", 9, 7, 0, kOwner, 0, 0, false, false, true, true, false, true },
    };
    for (const Case& c : cases) {
        Player& own = *client->ownPlayer;
        own.clanId = c.ownClan;
        own.clanRank = c.ownRank;
        own.flags = c.ownFlags;
        own.id = c.ownId;
        // Removing the old window makes each case start without a selected member, which the
        // hidden tool panel confirms before the click.
        ScreenManager::Instance()->RemoveAll();
        IntrusivePtr<ClanInfoScreen> screen
            = Open({ { .nick = "Ann", .state = c.memberState, .rank = c.memberRank, .lastOnline = kNow } });
        ASSERT_TRUE(screen) << c.name;
        IntrusivePtr<GUIComponent> owner = screen->GetOwnerButton();
        EXPECT_EQ(owner->IsOwnVisible(), c.owner) << c.name;
        // The enabled state matters only for an owner button that is shown, so it is not checked
        // where the button is hidden.
        if (c.owner) {
            EXPECT_EQ(owner->IsOwnEnabled(), c.ownerEnabled) << c.name;
        }
        EXPECT_EQ(owner->GetHint(), c.ownerHint ? Text("clan.ownerleadership_err") : "") << c.name;
        EXPECT_FALSE(screen->GetToolPanel()->IsOwnVisible()) << c.name << ": no member selected";

        ClickMemberRow(*screen, 0);
        ASSERT_EQ(screen->GetMemberGrid()->GetSelected(), 0) << c.name;
        EXPECT_TRUE(screen->GetToolPanel()->IsOwnVisible()) << c.name;
        EXPECT_EQ(screen->GetComponent("clanstatus")->GetCaption(),
            Text("clan.clanstatushint" + std::to_string(c.memberRank)))
            << c.name;
        EXPECT_EQ(screen->GetDeleteButton()->IsOwnVisible(), c.remove) << c.name;
        for (int32_t rank = 0; rank < ClanInfoScreen::kStatusButtonCount; ++rank) {
            IntrusivePtr<GUIComponent> button = screen->GetStatusButton(rank);
            EXPECT_EQ(button->IsOwnVisible(), c.ranks) << c.name << " " << rank;
            // The member's present rank is disabled in every case, and rank 7 also when leadership
            // may not be given. For a leader on an offline fighter, 0 and 7 are off and the others
            // on. This holds for hidden buttons too.
            const bool enabled = rank != c.memberRank && (rank != 7 || c.leadershipEnabled);
            EXPECT_EQ(button->IsOwnEnabled(), enabled) << c.name << " " << rank;
        }
    }
}

TEST_F(ClanMembersTest, ADoubleClickOnAMemberAsksWhoHeIsAndCloses)
{
    struct Case {
        const char* name;
        bool face;
    };
    for (const Case& c : { Case { "row", false }, Case { "face", true } }) {
        ScreenManager::Instance()->RemoveAll();
        // Both members have a last online time and so a face, which makes index 1 Bob in the grid
        // and among the faces alike. He is offline, so the question must go out for an absent
        // member too.
        IntrusivePtr<ClanInfoScreen> screen = Open(
            { { .nick = "Ann", .rank = 7, .lastOnline = kNow }, { .nick = "Bob", .state = 4, .lastOnline = kNow } });
        ASSERT_TRUE(screen) << c.name;
        if (c.face) {
            screen->SelectTab(kFacesTab);
            Frame();
            // Two clicks a few frames apart make the double click.
            Click(*screen->GetFaces()[1]);
            Click(*screen->GetFaces()[1]);
        } else {
            ClickMemberRow(*screen, 1);
            ClickMemberRow(*screen, 1);
        }
        ExpectChatCommand("/whois Bob");
        // The window may take some frames to close; the limit keeps a window that stays open from
        // hanging the test.
        for (int frame = 0; frame < 100 && FindScreen<ClanInfoScreen>(kClanInfoScreen); ++frame)
            Frame();
        EXPECT_FALSE(FindScreen<ClanInfoScreen>(kClanInfoScreen)) << c.name;
    }
    // Together with the one command expected in each case, this shows that a double click asks
    // only once.
    ExpectNothingMoreSent();
}

}
