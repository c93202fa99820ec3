/*
 * Checks how the awards page of the clan window lays out, scrolls and draws a clan's awards, and
 * where the slogan and the arrange button end up. A test opens the window through the fixture,
 * swaps the clan's medal list with SetAwards, which also has the page rebuilt, and then reads icon
 * positions, tags and captions back from the list's root component. Scrolling goes through
 * simulated wheel turns, clicks and a drag, with frames run before the result is read. SetUp has
 * to load the icon set first, because an award whose prototype has no icon gets no component.
 */
#include "ClanInfoScreenFixture.h"

#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "screens/lobby/clan/AwardArrangeScreen.h"

#include <string>
#include <vector>

namespace {

// Awards with test icons: prototype 100 + h is a small icon 60 wide and h high; prototype 99 has none.
class ClanAwardsTest : public ClanInfoScreenTest {
protected:
    // The icons written in SetUp start at prototype 140, so this number can't collide with one of
    // them.
    static constexpr uint16_t kNoIcon = 99;

    // What a case says about one award. Equal or consecutive orders share a row, and a negative
    // order hides the award. The height only picks the icon, and with it the prototype.
    struct Award {
        int16_t order;
        int height { 40 };
    };

    // Writes one icon per height under the name the page looks up: height 40 gives prototype 140
    // and the icon "clanaward140s". A failed load is fatal here, so the test body doesn't run
    // against missing icons.
    void SetUp() override
    {
        ClanInfoScreenTest::SetUp();
        std::string icons = "<icons>\n";
        for (int height : { 40, 300, 365, 366 }) {
            icons += "<icon name=\"clanaward" + std::to_string(100 + height)
                + "s\" fixedsize=\"true\"><node><mesh width=\"60\" height=\"" + std::to_string(height)
                + "\"/></node></icon>\n";
        }
        folder.WriteFile("awardicons.xml", icons + "</icons>\n");
        ASSERT_TRUE(IconManager::Instance()->LoadIconSet(folder / "awardicons.xml"));
    }

    // The own player leads the clan shown, or looks at it from outside.
    IntrusivePtr<ClanInfoScreen> OpenOwnClan(bool leader = true)
    {
        // A copy, so the member list shared by the tests stays as it is when the own player is
        // added.
        std::vector<Member> members = kActive;
        if (leader)
            members.push_back({ .nick = kOwnNick, .rank = 7, .lastOnline = kNow });
        return Open(members);
    }

    // Replaces the shown clan's medals in place. Ids follow the position in the list, starting at
    // 1, so a test can tell from an icon's tag which award it came from. A protoId other than 0
    // overrides the prototype derived from the height for the whole list.
    static void SetAwards(ClanInfoScreen& screen, const std::vector<Award>& awards, uint16_t protoId = 0)
    {
        std::vector<IntrusivePtr<ClanMedal>>& medals = screen.clanData->medals->medals;
        medals.clear();
        for (const Award& award : awards) {
            // Taken before the push, so the first award gets id 1 and not 0.
            const auto id = static_cast<uint32_t>(medals.size() + 1);
            const auto proto = static_cast<uint16_t>(protoId != 0 ? protoId : 100 + award.height);
            medals.push_back(MakeCounted<ClanMedal>(id, proto, kNow, award.order));
        }
        // The list was changed directly, without a message, so the page has to be rebuilt by hand.
        screen.UpdateAwardsPage();
    }

    static std::vector<IntrusivePtr<GUIComponent>> Icons(const ClanInfoScreen& screen)
    {
        return screen.GetAwardListRoot()->GetChildren();
    }

    // The rows' icons as x positions by row, the rows from the top.
    static std::vector<std::vector<float>> Rows(const ClanInfoScreen& screen)
    {
        // Relies on the icons coming row by row: a new row starts whenever y differs from the icon
        // before. The exact float comparison works because the icons of one row are expected at
        // the very same y.
        std::vector<std::vector<float>> rows;
        // Far from any real position, so the first icon opens a row and rows.back() is never
        // called on an empty vector.
        float lastY = -1.0e9f;
        for (const IntrusivePtr<GUIComponent>& icon : Icons(screen)) {
            const Vector3 at = icon->GetPosition();
            if (at.y != lastY)
                rows.emplace_back();
            rows.back().push_back(at.x);
            lastY = at.y;
        }
        return rows;
    }
};

// Rows are centred on x = 0 with 60 between neighbours, so n icons start at -30 * (n - 1): three
// at -60, 0 and 60, two at -30 and 30. The jump from order 2 to 5 starts a new row. Twelve
// consecutive orders break after ten, which are 600 wide together.
TEST_F(ClanAwardsTest, RowsBreakOnAnOrderGapAndPastTheFrameWidth)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    const struct {
        const char* name;
        std::vector<Award> awards;
        std::vector<std::vector<float>> rows;
    } cases[] = {
        { "orders 0 1 2 5 6", { { 0 }, { 1 }, { 2 }, { 5 }, { 6 } }, { { -60, 0, 60 }, { -30, 30 } } },
        { "twelve of 60", { { 0 }, { 1 }, { 2 }, { 3 }, { 4 }, { 5 }, { 6 }, { 7 }, { 8 }, { 9 }, { 10 }, { 11 } },
            { { -270, -210, -150, -90, -30, 30, 90, 150, 210, 270 }, { -30, 30 } } },
        { "hidden skipped", { { -1 }, { 3 }, { 4 }, { 5 } }, { { -60, 0, 60 } } },
    };
    for (const auto& c : cases) {
        SetAwards(*screen, c.awards);
        EXPECT_EQ(Rows(*screen), c.rows) << c.name;
    }
    // The screen still holds the last case of the loop. Its first award, id 1, is hidden, so the
    // first icon belongs to id 2, which is medals[1], while the component names still count from
    // 0.
    const std::vector<IntrusivePtr<GUIComponent>> icons = Icons(*screen);
    ASSERT_EQ(icons.size(), 3u);
    EXPECT_EQ(icons[0]->name, "award0");
    EXPECT_EQ(icons[0]->GetTag(), 2);
    EXPECT_EQ(icons[0]->GetCaption(), "#{clanaward140s}");
    // The component is 2 smaller than the 60 by 40 mesh in both directions.
    EXPECT_EQ(icons[0]->GetWidth(), 58);
    EXPECT_EQ(icons[0]->GetHeight(), 38);
    EXPECT_EQ(icons[0]->GetHint(), screen->clanData->medals->medals[1]->GetHint());
}

// The ids are 1, 2 and 3 in list order. Id 2 has the smallest order and comes first; ids 1 and 3
// share order 1, so the greater one, 3, goes before 1.
TEST_F(ClanAwardsTest, EqualOrdersShowTheGreaterIdFirst)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    SetAwards(*screen, { { 1 }, { 0 }, { 1 } });
    std::vector<int64_t> tags;
    for (const IntrusivePtr<GUIComponent>& icon : Icons(*screen))
        tags.push_back(icon->GetTag());
    EXPECT_EQ(tags, (std::vector<int64_t> { 2, 3, 1 }));
}

// The limit for scrolling, 365, is a little above the 360 that the frame shows, which runs from
// -180 to 180. Rows of 361 to 365 are therefore centred and stick out slightly instead of getting
// a bar.
TEST_F(ClanAwardsTest, RowsTallerThan365ScrollFromTheTopShorterOnesAreCentred)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    IntrusivePtr<GUIScrollBar> bar = screen->GetAwardScrollBar();
    IntrusivePtr<GUIComponent> separator = screen->GetRootComponent()->FindChild("separator", true);
    IntrusivePtr<GUIComponent> rows = screen->GetAwardListRoot();
    // 366 has to come last, since the bar's range and thumb are checked after the loop for that
    // height.
    for (const int height : { 365, 366 }) {
        SetAwards(*screen, { { 0, height } });
        const bool scrolls = height > 365;
        EXPECT_EQ(bar->IsVisible(), scrolls) << height;
        EXPECT_EQ(separator->IsOwnVisible(), scrolls) << height;
        // The bounds are relative to the node, so the component's own y is added before comparing
        // with the frame. Smaller y is higher up.
        Vector2 min;
        Vector2 max;
        rows->GetNode()->GetBounds(min, max, false, false);
        const float y = rows->GetPosition().y;
        if (scrolls)
            EXPECT_EQ(y + min.y, -180.0f) << "the top row at the frame's top";
        else
            EXPECT_NEAR(y + (min.y + max.y) / 2, 0.0f, 1.0f) << "centred";
    }
    // The bar covers what doesn't fit: 366 - 360 = 6.
    EXPECT_EQ(bar->GetMaxValue(), 6);
    EXPECT_FLOAT_EQ(bar->GetThumbShare(), 360.0f / 366.0f);
}

TEST_F(ClanAwardsTest, TheWheelAndTheBarKeepTheRowsInsideTheFrame)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    // The gap between orders 0 and 2 forces two rows of 300 each, 600 in all, which leaves 600 -
    // 360 = 240 to scroll.
    SetAwards(*screen, { { 0, 300 }, { 2, 300 } });
    IntrusivePtr<GUIScrollBar> bar = screen->GetAwardScrollBar();
    IntrusivePtr<GUIComponent> rows = screen->GetAwardListRoot();
    ASSERT_TRUE(bar->IsVisible());
    ASSERT_EQ(bar->GetMaxValue(), 240);
    // The position at bar value 0. The rows move up by exactly the bar's value, so later positions
    // are checked as top minus that value.
    const float top = rows->GetPosition().y;

    engine_events::TurnWheel(1);
    Frame();
    EXPECT_EQ(rows->GetPosition().y, top) << "no gap above the first row";
    EXPECT_EQ(bar->GetValue(), 0);
    // A notch moves 50, so six would reach 300; the rows have to stop at 240.
    for (int notch = 0; notch < 6; ++notch) {
        engine_events::TurnWheel(-1);
        Frame();
    }
    EXPECT_EQ(rows->GetPosition().y, top - 240) << "no gap below the last row";
    EXPECT_EQ(bar->GetValue(), 240);

    // The bar's arrows drag the rows back up and down to its maximum, where the last row ends at the frame's bottom.
    for (int click = 0; click < 3; ++click)
        Click(*bar->GetFirstArrow());
    // An arrow click moves the bar by one: 240 - 3 = 237.
    EXPECT_EQ(bar->GetValue(), 237);
    EXPECT_EQ(rows->GetPosition().y, top - 237);
    for (int click = 0; click < 5; ++click)
        Click(*bar->GetSecondArrow());
    // Five clicks from 237 would give 242, so the bar has to stop at its maximum.
    EXPECT_EQ(bar->GetValue(), 240);
    Vector2 min;
    Vector2 max;
    rows->GetNode()->GetBounds(min, max, false, false);
    EXPECT_EQ(max.y + rows->GetPosition().y, 180.0f);
}

TEST_F(ClanAwardsTest, AwardsOutOfViewHoldNoDrawnNodesAndAreDrawnWhenScrolledIntoView)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    // As many awards as a list holds, ten to a row of 40: 3,277 rows.
    std::vector<Award> awards;
    // Consecutive orders leave no gap, so rows break only at the frame's width.
    for (size_t order = 0; order < ClanMedalList::kMaxMedals; ++order)
        awards.push_back({ static_cast<int16_t>(order) });
    SetAwards(*screen, awards);
    // A reference to the screen's own board, so the checks below see its state after each scroll
    // and not a snapshot.
    const AwardBoard& board = screen->GetAwardBoard();
    ASSERT_EQ(board.GetPlaces().size(), ClanMedalList::kMaxMedals);
    IntrusivePtr<GUIScrollBar> bar = screen->GetAwardScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    // 3277 rows of 40 are 131080 high; less the 360 in view, 130720 remain.
    EXPECT_EQ(bar->GetMaxValue(), 3277 * 40 - 360);
    const auto expectDrawnInView = [&board](const char* when) {
        ExpectDrawnOnlyInView(board, ClanInfoScreen::kAwardFrameHeight, false, 0, when);
    };
    expectDrawnInView("at the top");
    // The full list has thousands of places, but only the 360 / 40 = 9 rows in view have
    // components.
    EXPECT_EQ(Icons(*screen).size(), 90u) << "nine rows of ten";

    for (int notch = 0; notch < 3; ++notch) {
        engine_events::TurnWheel(-1);
        Frame();
    }
    // 50 per notch. At 150 the frame's edge cuts through the fourth row, so partly visible rows
    // are covered too.
    EXPECT_EQ(bar->GetValue(), 150);
    expectDrawnInView("three notches down");

    // The bar's thumb dragged past the bar's end brings the last rows in.
    const WindowPoint thumb = WindowPointOf(*bar->GetThumb(), kWidth, kHeight);
    const WindowPoint end = WindowPointOf(*bar->GetSecondArrow(), kWidth, kHeight);
    Frame(thumb);
    engine_events::PressButton(1);
    Frame(thumb);
    Frame({ thumb.x, end.y + 20 });
    engine_events::ReleaseButton(1);
    Frame({ thumb.x, end.y + 20 });
    // The pointer goes 20 past the arrow, so the bar has to clamp to its maximum. The check of the
    // last award below makes sense only there.
    ASSERT_EQ(bar->GetValue(), bar->GetMaxValue());
    expectDrawnInView("at the end");
    ASSERT_FALSE(board.GetComponents().empty());
    // Ids start at 1, so the last award's tag equals the number of awards.
    EXPECT_EQ(board.GetComponents().back()->GetTag(), static_cast<int64_t>(ClanMedalList::kMaxMedals));

    engine_events::TurnWheel(1);
    Frame();
    expectDrawnInView("a notch back up");
    Click(*bar->GetFirstArrow());
    expectDrawnInView("an arrow back up");
}

// The slogan moves to the frame's top, -180, as soon as one award counts as shown, and sits at 0
// when the list is empty or holds only hidden ones. An empty slogan is replaced by a fixed text.
// In a typed "#{clan8}" the escape goes right after the #, so the code appears as text and isn't
// read as markup.
TEST_F(ClanAwardsTest, TheSloganIsWrappedEscapedAndPlacedByTheShownAwards)
{
    const std::string empty = Text("Stat.infomsgempty");
    const struct {
        const char* name;
        std::string description;
        std::vector<Award> awards;
        std::string caption;
        float y;
    } cases[] = {
        { "slogan under awards", "Howl", { { 0 } }, "\n#[*0]Howl", -180 },
        { "empty slogan", "", { { 0 } }, empty, -180 },
        { "only hidden awards", "Howl", { { -1 } }, "\n#[*0]Howl", 0 },
        { "no awards", "Howl", {}, "\n#[*0]Howl", 0 },
        { "codes are shown as typed", "#{clan8}", { { 0 } }, "\n#[*0]#" + std::string(kMarkupEscape) + "{clan8}",
            -180 },
    };
    for (const auto& c : cases) {
        // The slogan arrives with the clan's message, so each case opens the clan anew instead of
        // changing the window's text.
        IntrusivePtr<ClanInfoScreen> screen
            = OpenWire(ClanInfoWire(kClanId, { { .nick = "Ann", .rank = 7, .lastOnline = kNow } }, "Wolves", c.description));
        ASSERT_TRUE(screen);
        SetAwards(*screen, c.awards);
        IntrusivePtr<GUIComponent> slogan = screen->GetRootComponent()->FindChild("slogan", true);
        EXPECT_EQ(slogan->GetCaption(), c.caption) << c.name;
        EXPECT_EQ(slogan->GetPosition(), Vector3(0, c.y, -2)) << c.name;
    }
}

// The award has order 0 and so isn't hidden; it merely has nothing to draw. The slogan still goes
// to -180, which shows that its place depends on the awards and not on the number of icons.
TEST_F(ClanAwardsTest, AnAwardWithoutIconIsLeftOutButCountsAsShown)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    SetAwards(*screen, { { 0 } }, kNoIcon);
    EXPECT_TRUE(Icons(*screen).empty());
    EXPECT_EQ(screen->GetRootComponent()->FindChild("slogan", true)->GetPosition().y, -180);
}

TEST_F(ClanAwardsTest, TheArrangeButtonIsForTheLeaderOrAnAdministratorOfAClanWithAwards)
{
    const struct {
        const char* name;
        bool leader;
        bool admin;
        bool awards;
        bool shown;
    } cases[] = {
        { "leader", true, false, true, true },
        { "outsider", false, false, true, false },
        { "administrator", false, true, true, true },
        { "administrator, no awards", false, true, false, false },
    };
    for (const auto& c : cases) {
        // The client outlives the cases, so flags, clan and rank are reset for each one. With both
        // set to 0, leadership can come only from the member record that OpenOwnClan adds. Bit
        // 0x0080 marks an administrator.
        client->ownPlayer->flags = c.admin ? 0x0080 : 0;
        client->ownPlayer->clanId = 0;
        client->ownPlayer->clanRank = 0;
        IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan(c.leader);
        ASSERT_TRUE(screen);
        SetAwards(*screen, c.awards ? std::vector<Award> { { 0 } } : std::vector<Award> {});
        EXPECT_EQ(screen->GetRootComponent()->FindChild("awardarrangebtn", true)->IsOwnVisible(), c.shown) << c.name;
    }
}

TEST_F(ClanAwardsTest, TheArrangeButtonOpensTheArrangementOnTheClansOwnList)
{
    IntrusivePtr<ClanInfoScreen> screen = OpenOwnClan();
    ASSERT_TRUE(screen);
    SetAwards(*screen, { { 0 }, { 1 } });
    Click(*screen->GetRootComponent()->FindChild("awardarrangebtn", true));
    // The cast gives null when some other screen is on top, which the next check catches.
    IntrusivePtr<AwardArrangeScreen> arrange = DynamicPtrCast<AwardArrangeScreen>(ScreenManager::Instance()->Top());
    ASSERT_TRUE(arrange);
    EXPECT_EQ(arrange->name, "AwardArrangeScreen");
    ASSERT_TRUE(arrange->GetEditedList());
    // The arrangement works on a list object of its own, so changes there don't touch the one the
    // clan window shows. The count of 2 shows that it was filled with the clan's awards.
    EXPECT_NE(arrange->GetEditedList(), screen->clanData->medals);
    EXPECT_EQ(arrange->GetEditedList()->GetCount(), 2);
}

}
