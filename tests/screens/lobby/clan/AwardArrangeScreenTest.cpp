/*
 * Drives the award arrangement screen as a player would, with mouse, wheel and keys on a manual
 * clock, and checks the board, the hidden strip, the cursor and what apply sends. Each test
 * describes its medals as a list of orders, from which the fixture fills the clan's list and opens
 * the screen through the clan window's button. The input helpers run frames between events,
 * because the screen reacts only as frames pass. The checks compare the screen's edited list with
 * the window's own, which must stay as it was until apply.
 */
#include "ClanInfoScreenFixture.h"

#include "screens/lobby/clan/AwardArrangeScreen.h"
#include "support/LobbyWire.h"
#include "support/SoundCheck.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The arrangement screen that the own clan's leader opens from the clan window's award page; the awards have the
// project's three award icons by turns, ids from 1 in list order.
class AwardArrangeScreenTest : public ClanInfoScreenTest {
protected:
    using Ids = std::vector<int64_t>;

    // The screen's input state is static and outlives a test, so it is reset here; otherwise keys
    // or buttons noted in one test could affect the next.
    void SetUp() override
    {
        ClanInfoScreenTest::SetUp();
        AwardArrangeScreen::Shared = AwardArrangeInputState();
    }

    // The order at index i goes to the medal with id i + 1. A negative order puts the medal in the
    // hidden strip, and a step of more than 1 between neighbours starts a new row: { 0, 1, 3 }
    // gives medals 1 and 2 on one row and 3 on the next. The result is null if the window did not
    // open or another kind of screen is on top, so callers assert it first.
    IntrusivePtr<AwardArrangeScreen> OpenArrangement(const std::vector<int16_t>& orders)
    {
        window = Open({ kActive[0], { .nick = kOwnNick, .rank = 7, .lastOnline = kNow } });
        // EXPECT with an early return, since the ASSERT macros do not compile in a function that
        // returns a value.
        EXPECT_TRUE(window);
        if (!window)
            return nullptr;
        std::vector<IntrusivePtr<ClanMedal>>& medals = window->clanData->medals->medals;
        medals.clear();
        for (int16_t order : orders) {
            // The id is taken from the size before the push, so it starts at 1. The prototype then
            // cycles through 1, 2, 3: id 3 gets 1 + 2 % 3 = 3 and id 4 gets 1 + 3 % 3 = 1.
            const auto id = static_cast<uint32_t>(medals.size() + 1);
            medals.push_back(MakeCounted<ClanMedal>(id, static_cast<uint16_t>(1 + (id - 1) % 3), 0, order));
        }
        // The list was replaced behind the window's back, so the page is rebuilt from it before
        // its button is clicked.
        window->UpdateAwardsPage();
        Click(*window->GetRootComponent()->FindChild("awardarrangebtn", true));
        auto screen = DynamicPtrCast<AwardArrangeScreen>(ScreenManager::Instance()->Top());
        Frame();
        return screen;
    }

    // Cancels, and runs frames until the screen has left the stack.
    void CloseArrangement(const IntrusivePtr<AwardArrangeScreen>& screen, const char* button = "cancelbutton")
    {
        Click(*screen->GetComponent(button));
        // The screen may need several frames to leave the stack. The limit of 200 keeps a screen
        // that never closes from hanging the run, and the check below then reports it.
        for (int frame = 0; frame < 200 && ScreenManager::Instance()->Contains(screen.Get()); ++frame)
            Frame();
        EXPECT_FALSE(ScreenManager::Instance()->Contains(screen.Get()));
    }

    // The medals on the board, in view or not.
    static Ids ShownIds(const AwardArrangeScreen& screen)
    {
        Ids ids;
        for (const AwardPlace& award : screen.GetBoard().GetPlaces())
            ids.push_back(award.medal->id);
        return ids;
    }

    // The strip's grid items carry the medal's id in valueLow; the ids come back in strip order.
    static Ids HiddenIds(const AwardArrangeScreen& screen)
    {
        Ids ids;
        for (int32_t index = 0; index < screen.GetHiddenGrid()->GetItemCount(); ++index)
            ids.push_back(screen.GetHiddenGrid()->GetItem(index)->valueLow);
        return ids;
    }

    // Finds the medal by the tag of its component. Only medals in view have components, so one
    // that is scrolled away must first be brought into view, or this records a failure and returns
    // a default point. A positive dx lies to the right of the medal's centre, a negative one to
    // the left.
    WindowPoint PointOfShown(const AwardArrangeScreen& screen, int64_t id, int dx = 0)
    {
        for (const IntrusivePtr<GUIComponent>& award : screen.GetShownComponents()) {
            if (award->GetTag() == id) {
                WindowPoint at = WindowPointOf(*award, kWidth, kHeight);
                at.x += dx;
                return at;
            }
        }
        ADD_FAILURE() << "no shown award " << id;
        return {};
    }

    // The cell is a position in the strip, not a medal id, and may be an empty one past the last
    // medal. The index is not checked here.
    WindowPoint PointOfCell(const AwardArrangeScreen& screen, size_t cell)
    {
        return WindowPointOf(*screen.GetHiddenGrid()->GetCells()[cell], kWidth, kHeight);
    }

    // The left button pressed at one point, the mouse moved with it to the other and the button released there.
    void Drag(WindowPoint from, WindowPoint to)
    {
        Drag(from, [to] { return to; });
    }

    // The same with a point on the board as it shows while the medal is held.
    void Drag(WindowPoint from, const std::function<WindowPoint()>& to)
    {
        // The pointer rests on the medal for a frame before the press, so that the press lands on
        // it.
        Frame(from);
        engine_events::PressButton(1);
        Frame(from);
        // Asked for only now, after the frame that picked the medal up: the held medal has left
        // the board and the others may have moved, so a point found earlier could miss its target.
        const WindowPoint target = to();
        Frame(target);
        engine_events::ReleaseButton(1);
        Frame(target);
    }

    // The point beside a shown medal, found while the medal is held.
    std::function<WindowPoint()> Beside(const IntrusivePtr<AwardArrangeScreen>& screen, int64_t id, int dx)
    {
        // The screen is captured by value, so the returned function keeps it alive; the fixture is
        // captured by pointer and must outlive the function.
        return [this, screen, id, dx] { return PointOfShown(*screen, id, dx); };
    }

    // Press and release each get a frame of their own, so that the screen sees both states of the
    // button.
    void RightClick(WindowPoint at)
    {
        Frame(at);
        engine_events::PressButton(3);
        Frame(at);
        engine_events::ReleaseButton(3);
        Frame(at);
    }

    // A key pressed for the given frames, then released for one.
    void PressFor(const char* key, int frames = 1)
    {
        engine_events::PressNamedKey(key);
        for (int frame = 0; frame < frames; ++frame)
            Frame();
        engine_events::ReleaseNamedKey(key);
        Frame();
    }

    // A medal that is not on the board, such as a hidden or held one, gives a value far from any
    // real row. Two missing medals therefore compare as being on the same row, so a test for equal
    // rows should also know that they are shown.
    static float RowOf(const AwardArrangeScreen& screen, int64_t id)
    {
        const AwardPlace* award = screen.GetBoard().FindPlace(static_cast<uint32_t>(id));
        return award ? award->position.y : -1.0e9f;
    }

    // Wheel notches over the board until its bar stands at its maximum.
    void WheelToTheEnd(const AwardArrangeScreen& screen)
    {
        const WindowPoint inside = WindowPointOf(*screen.GetHolder(), kWidth, kHeight);
        IntrusivePtr<GUIScrollBar> bar = screen.GetScrollBar();
        // One notch moves the bar by 16. Thirty rows of 48 in a view of 320 leave 1120 to scroll,
        // which takes 70 notches, so the limit of 100 suffices for the tests here and still ends
        // the loop if the bar stops moving.
        for (int notch = 0; notch < 100 && bar->GetValue() < bar->GetMaxValue(); ++notch) {
            engine_events::TurnWheel(-1);
            Frame(inside);
        }
        EXPECT_EQ(bar->GetValue(), bar->GetMaxValue());
    }

    static void ExpectBoardDrawnOnlyInView(const AwardArrangeScreen& screen, const char* when)
    {
        // The cursor is the root's one other node.
        ExpectDrawnOnlyInView(screen.GetBoard(), AwardArrangeScreen::kBoardHeight, true, 1, when);
    }

    // Set anew by each OpenArrangement. Its clanData holds the clan's real list, against which the
    // tests check that edits stay in the screen's copy.
    IntrusivePtr<ClanInfoScreen> window;
};

TEST_F(AwardArrangeScreenTest, BuildsItsLayoutAndEditsACopy)
{
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, -1 });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->IsLoaded());
    for (const char* name : { "applybutton", "cancelbutton", "grid_hidden", "grid_shown", "awardholder",
             "awardlistroot", "awardcursor" })
        EXPECT_TRUE(screen->GetRootComponent()->FindChild(name, true)) << name;
    // Other parts of the run may log warnings too, so only those that mention this screen's layout
    // count.
    const std::string warnings = capture->TextsFromLevel(LogLevelWarning.value);
    EXPECT_EQ(warnings.find("awardarrangescreen"), std::string::npos) << warnings;
    EXPECT_EQ(screen->GetComponent("applybutton")->GetTag(), AwardArrangeScreen::kApplyTag);
    EXPECT_NE(screen->GetComponent("cancelbutton")->GetTag(), AwardArrangeScreen::kApplyTag);
    IntrusivePtr<GUIGrid> strip = screen->GetHiddenGrid();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->GetColumns(), 18);
    EXPECT_EQ(strip->GetRows(), 1);
    EXPECT_EQ(strip->GetCellWidth(), 40);
    EXPECT_EQ(strip->GetCellHeight(), 72);
    EXPECT_EQ(strip->GetRoot()->GetPosition(), Vector3(0, 0, -100));
    IntrusivePtr<GUIScrollBar> bar = screen->GetScrollBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->GetLength(), 320.0f);
    EXPECT_EQ(bar->GetPageStep(), 32);
    EXPECT_EQ(bar->GetComponent()->GetPosition(), Vector3(350, 0, -100));
    // Two shown medals with orders 0 and 1 make one row, which fits the board without scrolling.
    EXPECT_FALSE(bar->IsVisible());

    EXPECT_EQ(ShownIds(*screen), (Ids { 1, 2 }));
    EXPECT_EQ(HiddenIds(*screen), (Ids { 3 }));
    EXPECT_EQ(screen->GetShownComponents()[0]->GetCaption(), "#{clanaward1}");
    // Compares the pointers, not the contents: the screen must edit a list object of its own.
    EXPECT_NE(screen->GetEditedList(), window->clanData->medals);
    EXPECT_FALSE(screen->GetCursor()->IsOwnVisible());
}

TEST_F(AwardArrangeScreenTest, AMedalDroppedOnTheBoardGoesBeforeOrAfterTheNearestOne)
{
    const struct {
        const char* name;
        int dx;
        Ids shown;
    } cases[] = {
        { "right of the centre", 6, { 2, 3, 1 } },
        { "left of the centre", -6, { 2, 1, 3 } },
    };
    for (const auto& c : cases) {
        IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, 2 });
        ASSERT_TRUE(screen);
        // While medal 1 is held the board reads 2, 3. A drop 6 to the right of medal 3's centre
        // gives 2, 3, 1, and one 6 to the left gives 2, 1, 3.
        Drag(PointOfShown(*screen, 1), Beside(screen, 3, c.dx));
        EXPECT_EQ(ShownIds(*screen), c.shown) << c.name;
        EXPECT_FALSE(screen->GetHeldMedal()) << c.name;
        EXPECT_FALSE(screen->GetDragIcon()) << c.name;
        EXPECT_EQ(window->clanData->medals->FindById(1)->order, 0) << "the clan's list waits for the apply";
        CloseArrangement(screen);
    }
}

TEST_F(AwardArrangeScreenTest, AHeldMedalLeavesItsPlaceEmptyAndFollowsTheMouse)
{
    // The step from 1 to 3 breaks the row before medal 3. Taking out medal 2 leaves orders 0 and
    // 3, still more than 1 apart, so medal 3 must stay on the second row.
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, 3 });
    ASSERT_TRUE(screen);
    const float secondRow = RowOf(*screen, 3);
    const WindowPoint from = PointOfShown(*screen, 2);
    KeepPlayingOnceStarted(AwardArrangeScreen::kGetSound);
    Frame(from);
    engine_events::PressButton(1);
    Frame(from);
    ASSERT_TRUE(screen->GetHeldMedal());
    EXPECT_EQ(screen->GetHeldMedal()->id, 2u);
    EXPECT_TRUE(IsSoundPlaying(AwardArrangeScreen::kGetSound));
    EXPECT_EQ(ShownIds(*screen), (Ids { 1, 3 }));
    EXPECT_NE(RowOf(*screen, 3), RowOf(*screen, 1)) << "the held medal's order still keeps the row break";
    EXPECT_EQ(RowOf(*screen, 3), secondRow);
    Frame({ from.x + 30, from.y + 20 });
    ASSERT_TRUE(screen->GetDragIcon());
    // The icon's position is measured from the window's centre, while the mouse point is measured
    // from its corner: a mouse 10 right of the centre gives x = 10.
    EXPECT_EQ(screen->GetDragIcon()->GetPosition(), Vector3(from.x + 30 - kWidth / 2, from.y + 20 - kHeight / 2, 0));

    // The right button gives the medal back; the left release after it changes nothing.
    KeepPlayingOnceStarted(AwardArrangeScreen::kPutSound);
    RightClick({ from.x + 30, from.y + 20 });
    EXPECT_FALSE(screen->GetHeldMedal());
    EXPECT_FALSE(screen->GetDragIcon());
    EXPECT_TRUE(IsSoundPlaying(AwardArrangeScreen::kPutSound));
    // The left button has been down since the pick-up. Its release comes when nothing is held any
    // more and must not count as a second drop.
    engine_events::ReleaseButton(1);
    Frame();
    EXPECT_EQ(ShownIds(*screen), (Ids { 1, 2, 3 }));
    StopSound(AwardArrangeScreen::kGetSound);
    StopSound(AwardArrangeScreen::kPutSound);
}

TEST_F(AwardArrangeScreenTest, TheStripHidesShowsAndReordersMedals)
{
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, 2, -1 });
    ASSERT_TRUE(screen);
    ASSERT_EQ(HiddenIds(*screen), (Ids { 4 }));
    // Cell 0 holds medal 4, so medal 1 is inserted before it. Cell 6 in the next drag is empty, so
    // there the medal goes to the end.
    Drag(PointOfShown(*screen, 1), PointOfCell(*screen, 0));
    EXPECT_EQ(HiddenIds(*screen), (Ids { 1, 4 })) << "before the medal it was dropped on";
    Drag(PointOfShown(*screen, 2), PointOfCell(*screen, 6));
    EXPECT_EQ(HiddenIds(*screen), (Ids { 1, 4, 2 })) << "after the last one";
    EXPECT_EQ(ShownIds(*screen), (Ids { 3 }));

    RightClick(PointOfCell(*screen, 1));
    EXPECT_EQ(ShownIds(*screen), (Ids { 4, 3 })) << "a right click puts it first on the board";
    EXPECT_EQ(HiddenIds(*screen), (Ids { 1, 2 }));

    // Cell 1 now holds medal 2, since the right click took medal 4 out of the strip and closed the
    // gap.
    Drag(PointOfCell(*screen, 1), Beside(screen, 3, 6));
    EXPECT_EQ(ShownIds(*screen), (Ids { 4, 3, 2 }));
    EXPECT_EQ(HiddenIds(*screen), (Ids { 1 }));
}

TEST_F(AwardArrangeScreenTest, AMedalDroppedOnAnEmptyBoardStartsIt)
{
    // Both orders are negative, so the board starts empty. The strip is in rising order, -2 before
    // -1, which puts medal 2 in cell 1.
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ -2, -1 });
    ASSERT_TRUE(screen);
    ASSERT_TRUE(ShownIds(*screen).empty());
    // There is no medal on the board to be nearest to the drop, so the order cannot come from a
    // neighbour and must be the fixed first one.
    Drag(PointOfCell(*screen, 1), WindowPointOf(*screen->GetHolder(), kWidth, kHeight));
    EXPECT_EQ(ShownIds(*screen), (Ids { 2 }));
    EXPECT_EQ(screen->GetEditedList()->FindById(2)->order, AwardArrangeScreen::kFirstBoardOrder);

    // Dropped outside the board, the medal goes back to the strip.
    Drag(PointOfCell(*screen, 0), { kWidth / 2, 20 });
    EXPECT_EQ(HiddenIds(*screen), (Ids { 1 }));
    RightClick(PointOfCell(*screen, 0));
    EXPECT_EQ(ShownIds(*screen), (Ids { 1, 2 }));
}

TEST_F(AwardArrangeScreenTest, TheKeysBreakAndJoinRowsAtTheCursorOnceAPress)
{
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, 2 });
    ASSERT_TRUE(screen);
    // A right click on a shown medal sets the cursor before it, and the keys below act at that
    // place: Return splits 1, 2, 3 into 1 and 2, 3.
    RightClick(PointOfShown(*screen, 2));
    IntrusivePtr<GUIComponent> cursor = screen->GetCursor();
    ASSERT_TRUE(cursor->IsOwnVisible());
    EXPECT_EQ(cursor->GetTag(), 2);

    PressFor("Return");
    EXPECT_NE(RowOf(*screen, 2), RowOf(*screen, 1));
    EXPECT_EQ(RowOf(*screen, 2), RowOf(*screen, 3));
    // Kept to show that a second Return changes no order; comparing rows alone would not reveal a
    // gap that had merely grown wider.
    const std::vector<int16_t> broken = { screen->GetEditedList()->FindById(1)->order,
        screen->GetEditedList()->FindById(2)->order, screen->GetEditedList()->FindById(3)->order };
    PressFor("Return");
    EXPECT_EQ(broken,
        (std::vector<int16_t> { screen->GetEditedList()->FindById(1)->order,
            screen->GetEditedList()->FindById(2)->order, screen->GetEditedList()->FindById(3)->order }))
        << "a break is there already";
    EXPECT_EQ(screen->GetCursor()->GetTag(), 2) << "the cursor stays through the refresh";
    PressFor("Backspace");
    EXPECT_EQ(RowOf(*screen, 2), RowOf(*screen, 1));

    // A held arrow moves the cursor once; it stops at the last medal.
    PressFor("Right", 4);
    EXPECT_EQ(screen->GetCursor()->GetTag(), 3);
    PressFor("Right");
    EXPECT_EQ(screen->GetCursor()->GetTag(), 3);
    // From medal 3 a step in each of the four frames would run on to medal 1, so stopping at 2
    // proves one step a press. The Right presses cannot prove it, as they end at the last medal
    // anyway.
    PressFor("Left", 4);
    EXPECT_EQ(screen->GetCursor()->GetTag(), 2);

    PressFor("Delete", 4);
    EXPECT_EQ(ShownIds(*screen), (Ids { 1, 3 }));
    EXPECT_EQ(HiddenIds(*screen), (Ids { 2 }));
    EXPECT_FALSE(screen->GetCursor()->IsOwnVisible());
}

TEST_F(AwardArrangeScreenTest, ContentTallerThan325ScrollsByTheWheelInsideTheBoard)
{
    // Each step of 2 starts a row, so seven rows of 48 make 336, just over the limit of 325. The
    // range is 336 - 320 = 16, which a single notch covers.
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 2, 4, 6, 8, 10, 12 });
    ASSERT_TRUE(screen);
    IntrusivePtr<GUIScrollBar> bar = screen->GetScrollBar();
    ASSERT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetMaxValue(), 7 * 48 - 320);
    IntrusivePtr<GUIComponent> rows = screen->GetListRoot();
    const float top = rows->GetPosition().y;
    const WindowPoint inside = WindowPointOf(*screen->GetHolder(), kWidth, kHeight);

    engine_events::TurnWheel(-1);
    Frame({ inside.x, 20 });
    EXPECT_EQ(rows->GetPosition().y, top) << "outside the board";
    // The list already stands at the top, so a notch upwards must leave it there.
    engine_events::TurnWheel(1);
    Frame(inside);
    EXPECT_EQ(rows->GetPosition().y, top) << "no gap above";
    engine_events::TurnWheel(-1);
    Frame(inside);
    EXPECT_EQ(rows->GetPosition().y, top - 16) << "no gap below";
    EXPECT_EQ(bar->GetValue(), 16);
}

TEST_F(AwardArrangeScreenTest, MedalsOutOfViewHoldNoDrawnNodesAndAreDrawnWhenScrolledIntoView)
{
    // Thirty rows of one medal each, 48 high: seven of them in the board at a time.
    std::vector<int16_t> orders;
    for (int16_t row = 0; row < 30; ++row)
        orders.push_back(static_cast<int16_t>(2 * row));
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement(orders);
    ASSERT_TRUE(screen);
    ASSERT_EQ(ShownIds(*screen).size(), 30u);
    ExpectBoardDrawnOnlyInView(*screen, "at the top");
    // A view of 320 over rows of 48 reaches into the seventh row, as 320 / 48 is about 6.7.
    EXPECT_EQ(screen->GetShownComponents().size(), 7u);

    WheelToTheEnd(*screen);
    ExpectBoardDrawnOnlyInView(*screen, "at the end");
    EXPECT_EQ(screen->GetShownComponents().back()->GetTag(), 30);

    // A medal drawn anew is picked up by its icon; the refresh brings the board back to the top, and the wheel takes
    // the held medal down to drop it before the last one.
    const WindowPoint from = PointOfShown(*screen, 29);
    Frame(from);
    engine_events::PressButton(1);
    Frame(from);
    ASSERT_TRUE(screen->GetHeldMedal());
    EXPECT_EQ(screen->GetHeldMedal()->id, 29u);
    ExpectBoardDrawnOnlyInView(*screen, "holding, back at the top");
    // The pick-up refreshed the board to its top, where medal 30 has no component, so PointOfShown
    // could not find it without this scroll.
    WheelToTheEnd(*screen);
    ExpectBoardDrawnOnlyInView(*screen, "holding, at the end");
    const WindowPoint to = PointOfShown(*screen, 30, -6);
    Frame(to);
    engine_events::ReleaseButton(1);
    Frame(to);
    EXPECT_FALSE(screen->GetHeldMedal());
    const Ids shown = ShownIds(*screen);
    EXPECT_EQ(Ids(shown.end() - 3, shown.end()), (Ids { 28, 29, 30 }));
    // Every medal had a row of its own before, so a shared row shows that the drop took its place
    // from medal 30 and not from the old order.
    EXPECT_EQ(RowOf(*screen, 29), RowOf(*screen, 30)) << "dropped beside the last medal, on its row";

    // The cursor stands before a medal drawn anew and steps to the one before it.
    WheelToTheEnd(*screen);
    RightClick(PointOfShown(*screen, 30));
    EXPECT_EQ(screen->GetCursor()->GetTag(), 30);
    EXPECT_TRUE(screen->GetCursor()->IsOwnVisible());
    PressFor("Left");
    EXPECT_EQ(screen->GetCursor()->GetTag(), 29);
    EXPECT_EQ(screen->GetCursor()->GetPosition().y, RowOf(*screen, 29));
}

TEST_F(AwardArrangeScreenTest, ApplySendsOnlyAChangeForTheClanItWasOpenedFor)
{
    IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, 2 });
    ASSERT_TRUE(screen);
    // Nothing was moved, so apply must close the screen without a message.
    CloseArrangement(screen, "applybutton");
    ExpectNothingMoreSent();

    screen = OpenArrangement({ 0, 1, 2 });
    ASSERT_TRUE(screen);
    // Read after opening, because OpenArrangement itself updates the awards page; the check at the
    // end then counts only the update that apply causes.
    const int32_t updates = window->awardsPageUpdates;
    Drag(PointOfShown(*screen, 1), Beside(screen, 3, 6));
    CloseArrangement(screen, "applybutton");
    Wire expected;
    expected << kClanId << uint16_t { 3 };
    // The board now reads 2, 3, 1 and is sent in that order with orders 0, 1, 2. For these three
    // ids the prototype equals the id. The tuple's types matter, as they set the width of each
    // value written.
    for (const auto& [id, proto, order] : { std::tuple<uint32_t, uint16_t, int16_t> { 2, 2, 0 }, { 3, 3, 1 }, { 1, 1, 2 } })
        expected << id << proto << order << int64_t { 0 };
    ExpectReceived(130, expected.Get());
    EXPECT_EQ(window->clanData->medals->FindById(1)->order, 2);
    EXPECT_EQ(window->clanData->medals->FindById(2)->order, 0);
    EXPECT_EQ(window->awardsPageUpdates, updates + 1);
}

TEST_F(AwardArrangeScreenTest, ApplySendsNothingOnceTheWindowShowsAnotherClanOrIsGone)
{
    for (bool gone : { false, true }) {
        IntrusivePtr<AwardArrangeScreen> screen = OpenArrangement({ 0, 1, 2 });
        ASSERT_TRUE(screen);
        Drag(PointOfShown(*screen, 1), Beside(screen, 3, 6));
        // Holds the list that the screen was opened for, since the window may get another one when
        // it switches clans; the check below needs the first.
        IntrusivePtr<ClanMedalList> ownList = window->clanData->medals;
        // When removed, the window object still lives through the fixture's pointer, so being gone
        // means having left the screen stack. In the other case the same window object is reused
        // for the next clan, so the screen cannot rely on the window's identity alone.
        if (gone)
            ScreenManager::Instance()->Remove(window);
        else
            ASSERT_EQ(OpenWire(ClanInfoWire(kClanId + 1, kActive)), window);
        // Cleared just before apply, so that the warning found below must come from this closing
        // and not from the earlier pass of the loop.
        capture->Clear();
        CloseArrangement(screen, "applybutton");
        ExpectNothingMoreSent();
        EXPECT_EQ(ownList->FindById(1)->order, 0) << gone;
        EXPECT_TRUE(capture->ContainsAtLevel(
            "AwardArrangeScreen: clan 8 is no longer shown; the arrangement is not sent", LogLevelWarning.value))
            << gone;
    }
}

}
