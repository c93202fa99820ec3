/*
 * Checks the text and icons that the clan window builds from prepared clan data. The fixture loads
 * prototypes, areas and the window, then the tests fill one shared clan object, hand it to the
 * builders and compare what comes out. Text builders return markup, while icon builders change the
 * components under a root they are given. The icon tests therefore call the builders again on the
 * same root, where leftovers from the call before would show.
 */
#include "gui/TextMarkup.h"
#include "model/world/LocationArea.h"
#include "model/world/LocationManager.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "screens/lobby/clan/ClanSummary.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kSummaryClanId = 8;
// Medal times count in units of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr int64_t kOneDay = 864000000000LL;
constexpr const char* kGreen = "#{!0xFF00FF00}";

// The summary builders on the clan window's layout, in English, with the data tree's perks and areas; no server.
class ClanSummaryTest : public LobbyPeerFixture {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use the scene and the
    // window without checking them again.
    void SetUp() override
    {
        UseDataPrototypes(folder);
        ASSERT_TRUE(StartGuiScene(folder, 800, 600));
        LocationManager::Instance()->Load(kLocationsFileName);
        // Areas held are counted by topClanId. Clearing it starts the count at zero, even if the
        // loaded data names clan 8 somewhere.
        for (const auto& [id, area] : LocationManager::Instance()->GetAreas())
            area->topClanId = 0;
        client->ownPlayer = MakeCounted<Player>();
        clan = MakeCounted<ClanData>(kSummaryClanId, 42, "Wolves");
        window = MakeCounted<ClanInfoScreen>();
        ASSERT_TRUE(window->IsLoaded());
    }

    void TearDown() override
    {
        window = nullptr;
        client->ownPlayer = nullptr;
    }

    // The age is counted back from kWallClock, so a larger one means an older medal. A negative
    // order hides the medal from viewers who are neither members nor administrators.
    void AddMedal(uint16_t protoId, int64_t age, int16_t order)
    {
        const auto id = static_cast<uint32_t>(clan->medals->medals.size() + 1);
        clan->medals->medals.push_back(MakeCounted<ClanMedal>(id, protoId, kWallClock - age, order));
    }

    static IntrusivePtr<PlayerTagSortedBlock> Members(const std::vector<IntrusivePtr<PlayerTag>>& tags)
    {
        auto block = MakeCounted<PlayerTagSortedBlock>(1);
        for (const IntrusivePtr<PlayerTag>& tag : tags)
            block->Insert(tag);
        return block;
    }

    static IntrusivePtr<PlayerTag> Tag(const std::string& nick, uint8_t rank, uint8_t level)
    {
        auto tag = MakeCounted<PlayerTag>(nick);
        tag->clanRank = rank;
        tag->level = level;
        return tag;
    }

    IntrusivePtr<GUIComponent> Child(const char* name) const { return window->GetRootComponent()->FindChild(name, true); }

    IntrusivePtr<ClanData> clan;
    IntrusivePtr<ClanInfoScreen> window;
};

// Bob has rank 0, so the leader line keeps its label with nothing after it. The clan has a perk,
// but without bonus stats the heading, the stat lines and the perk icons are left out together.
TEST_F(ClanSummaryTest, AClanWithoutLeaderOrStatsGetsNoHeadingNorPerkIcons)
{
    // Both medals count in the total of 2. The green part counts recent ones: 3 days is in and 30
    // days is out, hence (+1).
    AddMedal(1, 3 * kOneDay, 0);
    AddMedal(2, 30 * kOneDay, 1);
    clan->statManager->AddPerk(1);
    LocationManager::Instance()->GetAreas().begin()->second->topClanId = kSummaryClanId;
    EXPECT_EQ(BuildClanInfoText(clan, Members({ Tag("Bob", 0, 4) })),
        std::string("Leader: \nMembers: 1 of 10\nAwards: 2 ") + kGreen + "(+1)\nAreas held: 1");
    // A null member list counts as zero members and leaves the other lines alone, while a null
    // clan gives an empty text.
    EXPECT_EQ(BuildClanInfoText(clan, nullptr), "Leader: \nMembers: 0 of 10\nAwards: 2 " + std::string(kGreen)
            + "(+1)\nAreas held: 1");
    EXPECT_EQ(BuildClanInfoText(nullptr, nullptr), "");
}

TEST_F(ClanSummaryTest, TheLeaderEscapedTheStatsRoundedAndThePerkIcons)
{
    // Bought places add to the 10 a clan has without them, giving the 12 below.
    clan->stats[ClanData::kStatBoughtMembers] = 2;
    // Index 2 is shown as a plain number, 8 and 11 as percentages: 0.125 is 12.5 percent and
    // rounds up to 13.
    clan->bonus.stats[2] = 2.5f;
    clan->bonus.stats[8] = 0.125f;
    clan->bonus.stats[11] = -0.05f;
    clan->statManager->AddPerk(1);
    clan->statManager->AddPerk(2);
    // Rank 7 makes Ann the leader although Bob is listed first. Her nick contains markup, which
    // must come out escaped or it would be read as a tag instead of as part of the name.
    const std::string text = BuildClanInfoText(clan, Members({ Tag("Bob", 0, 4), Tag("Ann#{r1}", 7, 12) }));
    EXPECT_EQ(text,
        "Leader: " + FormatRankIcons(0, 0) + EscapeMarkup("Ann#{r1}") + " [12]\nMembers: 2 of 12\nAwards: 0 \n"
            + "Areas held: 0\n\n#{!0xFFE8C878}Every member's units get:#{!}"
            + "\nHealth#{^180}+3\nAccuracy#{^180}+13%\nDamage resistance#{^180}-5%"
            + "\n#[*0]#{perc_clan_banner}#{perc_clan_drill}");
}

// The sign follows the rounded result, so 0.4 gives +0. Halves go up, which turns 2.5 into +3 but
// -2.5 into -2. Index 18 has no stat line and gives an empty string.
TEST_F(ClanSummaryTest, StatLinesSignEveryValueThatIsNotNegative)
{
    const struct {
        int32_t index;
        float value;
        const char* expected;
    } cases[] = {
        { 8, 0.125f, "\nAccuracy#{^180}+13%" },
        { 11, -0.05f, "\nDamage resistance#{^180}-5%" },
        { 2, 2.5f, "\nHealth#{^180}+3" },
        { 0, 0.4f, "\nCarrying weight#{^180}+0" },
        { 5, -2.5f, "\nMove points#{^180}-2" },
        { 18, 1.0f, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatClanStatLine(c.index, c.value), c.expected) << c.index;
}

struct IconPlace {
    int32_t slot;
    std::string counter;
    float x;
    float y;
};

// Icons stand 32 apart and a row is centred by its own count. With 16 icons the first is at -7.5 *
// 32 = -240 and the last at 240. A seventeenth is alone in its row, so it sits at x 0 and y 28 +
// 32 = 60.
TEST_F(ClanSummaryTest, FeatureIconsSixteenARowEachRowCentred)
{
    IntrusivePtr<GUIComponent> root = Child("bonusroot");
    ASSERT_TRUE(root);
    // Taken before the first update. The child count must then stay at this plus kClanFeatureSlots
    // through the five cases, which shows that later updates reuse the slots instead of adding
    // more.
    const size_t before = root->GetChildren().size();
    const struct {
        const char* what;
        int32_t features;
        bool onlyExtraMembers;
        std::vector<IconPlace> places;
    } cases[] = {
        { "one feature", 1, false, { { 0, "2/5", 0, 28 } } },
        { "a full row", 16, false, { { 0, "2/5", -240, 28 }, { 1, "2/5", -208, 28 }, { 15, "2/5", 240, 28 } } },
        { "a second row of one", 17, false, { { 0, "2/5", -240, 28 }, { 15, "2/5", 240, 28 }, { 16, "2/5", 0, 60 } } },
        { "extra members alone", 0, true, { { 0, "4", 0, 28 } } },
        { "none", 0, false, {} },
    };
    for (const auto& c : cases) {
        clan->features.Clear();
        for (int32_t i = 0; i < c.features; ++i)
            clan->features.entries[static_cast<size_t>(i)] = { 2, 5 };
        // Extra members show their second number alone, "4" and not "0/4", and the icon appears
        // although the first number is 0.
        if (c.onlyExtraMembers)
            clan->features.entries[ClanFeatures::kExtraMembers] = { 0, 4 };
        UpdateClanFeatureIcons(clan, root);
        EXPECT_EQ(root->GetChildren().size(), before + kClanFeatureSlots) << c.what;
        EXPECT_EQ(root->IsOwnVisible(), !c.places.empty()) << c.what;
        int32_t shown = 0;
        // Looks at the whole set of slots, so an icon still visible from a longer case before
        // would raise the count.
        for (int32_t slot = 0; slot < kClanFeatureSlots; ++slot)
            shown += root->FindChild("icon" + std::to_string(slot), false)->IsOwnVisible() ? 1 : 0;
        EXPECT_EQ(shown, c.onlyExtraMembers ? 1 : c.features) << c.what;
        for (const IconPlace& place : c.places) {
            IntrusivePtr<GUIComponent> icon = root->FindChild("icon" + std::to_string(place.slot), false);
            EXPECT_EQ(icon->GetPosition(), Vector3(place.x, place.y, -1)) << c.what << place.slot;
            EXPECT_EQ(icon->FindChild("counter", false)->GetCaption(), place.counter) << c.what;
        }
    }
    IntrusivePtr<GUIComponent> first = root->FindChild("icon0", false);
    EXPECT_EQ(first->GetWidth(), 30);
    EXPECT_EQ(first->GetHeight(), 30);
    EXPECT_EQ(first->FindChild("counter", false)->GetPosition(), Vector3(-13, 9, -1));
}

// Slots are filled in order of the features shown, not by entry index: entry 3 lands in slot 0.
// Two icons are centred at -0.5 * 32 = -16 and at 16.
TEST_F(ClanSummaryTest, SlotsShowTheFeaturesIconHintAndLevel)
{
    IntrusivePtr<GUIComponent> root = Child("bonusroot");
    clan->features.entries[3] = { 1, 1 };
    clan->features.entries[ClanFeatures::kExtraMembers] = { 0, 2 };
    UpdateClanFeatureIcons(clan, root);
    IntrusivePtr<GUIComponent> bleeding = root->FindChild("icon0", false);
    EXPECT_EQ(bleeding->GetCaption(), "#{b_bleeding_s}");
    EXPECT_EQ(bleeding->GetHint(), clan->features.FormatHint(3));
    EXPECT_EQ(bleeding->GetPosition(), Vector3(-16, 28, -1));
    IntrusivePtr<GUIComponent> members = root->FindChild("icon1", false);
    EXPECT_EQ(members->GetCaption(), "#{b_extramembers_s}");
    EXPECT_EQ(members->FindChild("counter", false)->GetCaption(), "2");
    EXPECT_EQ(members->GetPosition(), Vector3(16, 28, -1));
    // A null clan or a null root changes nothing; in particular, a null clan does not clear the
    // icons already shown.
    UpdateClanFeatureIcons(nullptr, root);
    UpdateClanFeatureIcons(clan, nullptr);
    EXPECT_TRUE(members->IsOwnVisible());
}

// The captions and xs run in parallel, one pair for each expected icon from left to right, and
// must have the same length.
struct AwardViewer {
    const char* what;
    bool admin;
    bool member;
    std::vector<std::string> captions;
    std::vector<float> xs;
};

// The row is centred by the summed icon widths. The outsider's icons take 32 + 36 = 68, so the row
// begins at -34 and the centres are -34 + 16 = -18 and -2 + 18 = 16. With the hidden medal the sum
// is 100, the row begins at -50 and the centres are -34, -2 and 32.
TEST_F(ClanSummaryTest, RecentAwardsHiddenByTheArrangementShowOnlyToMembersAndAdministrators)
{
    IntrusivePtr<GUIComponent> root = Child("awardroot");
    IntrusivePtr<GUIComponent> title = Child("awardtitle");
    ASSERT_TRUE(root && title);
    // Medals 1 and 9 are recent and open to the three viewers, 2 is recent but hidden by its order
    // of -1, and 3 is too old at 20 days.
    AddMedal(1, 2 * kOneDay, 0);
    AddMedal(2, 6 * kOneDay, -1);
    AddMedal(3, 20 * kOneDay, 1);
    AddMedal(9, kOneDay, 2);
    const AwardViewer viewers[] = {
        { "outsider", false, false, { "#{clanaward1s}", "#{clanaward9s}" }, { -18, 16 } },
        { "member", false, true, { "#{clanaward1s}", "#{clanaward2s}", "#{clanaward9s}" }, { -34, -2, 32 } },
        { "administrator", true, false, { "#{clanaward1s}", "#{clanaward2s}", "#{clanaward9s}" }, { -34, -2, 32 } },
    };
    for (const AwardViewer& viewer : viewers) {
        window->viewerIsAdmin = viewer.admin;
        window->viewerInClan = viewer.member;
        window->ShowRecentAwards(clan, root);
        EXPECT_TRUE(title->IsOwnVisible()) << viewer.what;
        const GUIComponent::List& icons = root->GetChildren();
        // Must stop the test on a mismatch, because the loop indexes the captions by icon and
        // front() and back() need a list that is not empty.
        ASSERT_EQ(icons.size(), viewer.captions.size()) << viewer.what;
        for (size_t k = 0; k < icons.size(); ++k) {
            EXPECT_EQ(icons[k]->name, "awardicon" + std::to_string(k)) << viewer.what;
            EXPECT_EQ(icons[k]->GetCaption(), viewer.captions[k]) << viewer.what;
            EXPECT_EQ(icons[k]->GetPosition(), Vector3(viewer.xs[k], 0, -1)) << viewer.what << k;
            EXPECT_EQ(icons[k]->GetHeight(), 40) << viewer.what;
        }
        // The data tree's award icons are 32 wide; an award without an icon counts 36.
        EXPECT_EQ(icons.front()->GetWidth(), 30) << viewer.what;
        EXPECT_EQ(icons.back()->GetWidth(), 34) << viewer.what;
        EXPECT_EQ(icons.front()->GetHint(), clan->medals->medals[0]->GetHint());
    }

    // Leaves medal 3 alone in the list. The viewer is still the administrator of the last round,
    // so the empty row and the hidden title come from the medal's age and not from the
    // arrangement.
    clan->medals->medals.resize(3);
    clan->medals->medals.erase(clan->medals->medals.begin(), clan->medals->medals.begin() + 2);
    window->ShowRecentAwards(clan, root);
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_FALSE(title->IsOwnVisible());
}

}
