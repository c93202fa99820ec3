/*
 * Checks the lobby's map view against a manual clock: geometry, party travel, camera following,
 * hover hints, area markers and stars. The fixture loads a map and areas into shared singletons,
 * attaches a player to the session and moves time only through its own helper. Time alone does not
 * move the view: a test advances the clock, which runs the application's timers, and then calls
 * Update on the view. Areas must be loaded before the view that shows them is built, and blockpost
 * times are worked out from the clock at the moment their text is made.
 */
#include "core/app/Application.h"
#include "core/task/Timer.h"
#include "core/util/FileTime.h"
#include "gui/HintView.h"
#include "gui/ScreenManager.h"
#include "model/lobby/GlobalMapManager.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"
#include "support/Bytes.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneChildren.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Tolerance for positions built up over several updates, where float steps need not land on the
// exact decimal value.
constexpr float kNear = 0.001f;

// A map of that size, land but for the listed rows of water.
void LoadMap(int32_t width, int32_t height, const std::string& water = std::string())
{
    // Water is given as a string of row digits, so "5" turns row 5 into dots and leaves the other
    // rows as 'g'. The digit is '0' + y, which means rows from 10 on would need the characters
    // that follow '9'. With an empty string the search finds nothing and the whole map is land.
    std::string rows;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            rows += water.find(static_cast<char>('0' + y)) != std::string::npos ? '.' : 'g';
        rows += "\n";
    }
    GlobalMapStorage::Instance()->Load(ParseXmlText(
        "<globalmap><terrain><sign>g</sign></terrain><terrain><sign>m</sign><obstacle/></terrain><map>" + rows
        + "</map></globalmap>"));
}

void LoadAreas(const std::string& areas)
{
    const std::string text = "<locations>" + areas + "</locations>";
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(text.begin(), text.end()));
    // Rewinds the stream so that loading starts at the first byte of the text.
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
}

// The minute of the day on the server's clock, some minutes from now.
int32_t MinutesFromNow(int32_t minutes)
{
    uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    SplitFileTime(SessionState::Instance()->GetServerTime(), year, month, day, hour, minute, second, millisecond);
    // Wraps past midnight: at 23:50, 30 minutes ahead is (1430 + 30) % 1440 = 20, which is 00:20.
    // Seconds are dropped, so the moment named can be up to a minute nearer than asked. A negative
    // argument just after midnight would give a negative result.
    return (hour * 60 + minute + minutes) % (24 * 60);
}

// The text in extra goes inside the area element after the node, which is how callers add level
// limits or a blockpost to an otherwise open area.
std::string Area(int32_t id, CellPoint cell, const std::string& extra = std::string())
{
    return "<area><id>" + std::to_string(id) + "</id><setting><settingid>1</settingid></setting><position x=\""
        + std::to_string(cell.x) + "\" y=\"" + std::to_string(cell.y) + "\"/><node><layer>4</layer></node>" + extra
        + "</area>";
}

// The start is fixed as a minute of the day when this runs, so advancing the clock afterwards
// brings the opening nearer.
std::string Blockpost(int32_t id, CellPoint cell, int32_t startInMinutes, const std::string& extra = std::string())
{
    return Area(id, cell,
        "<blockpost><time>" + std::to_string(MinutesFromNow(startInMinutes)) + "</time></blockpost>" + extra);
}

// Looks at direct children only and knows a star by its texture name; stars hung deeper in the
// tree would not be counted.
size_t CountStars(const SceneNode& map)
{
    size_t stars = 0;
    for (const IntrusivePtr<SceneNode>& child : Children(map))
        stars += child->GetTextureName().find("star.png") != std::string::npos ? 1 : 0;
    return stars;
}

class GlobalMapView : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty string means that the project data was linked; any other text is the reason for
        // failure and ends the set-up here.
        ASSERT_EQ(LinkProjectData(), "");
        Application::Instance();
        capture = LogCapture::AttachToMainLog();
        player = MakeCounted<Player>();
        player->level = 10;
        // The session is given the address of the fixture's own pointer, so TearDown has to detach
        // it before the fixture is destroyed.
        SessionState::Instance()->AttachStores({ &player });
        // The time of the last star is static and shared by the views, so without this reset a
        // star from an earlier test could hold back the first one here.
        GlobalMapManager::s_lastStars = 0;
        // The location manager is a singleton too; loading an empty list keeps areas of an earlier
        // test off this map.
        LoadAreas(std::string());
        LoadMap(12, 12);
        Advance(100000);
    }

    void TearDown() override { SessionState::Instance()->DetachStores(); }

    void Advance(int64_t milliseconds)
    {
        // The clock has to move before the timers run, or they would execute with the old time.
        clock.AdvanceMilliseconds(milliseconds);
        Application::Instance()->GetTimer()->Execute();
        Application::Instance()->GetGameTimer()->Execute();
    }

    // A small view: one cell each way from the centre.
    IntrusivePtr<GlobalMapManager> MakeView(int32_t width = 90, int32_t height = 44)
    {
        return MakeCounted<GlobalMapManager>(parent, width, height);
    }

    ManualClock clock;
    IntrusivePtr<LogCapture> capture;
    IntrusivePtr<Player> player;
    IntrusivePtr<SceneNode> parent { MakeCounted<SceneNode>() };
};

TEST_F(GlobalMapView, TheViewIsClippedToThePanelAndBuildsAMarginForItsSize)
{
    const struct {
        // The size is rounded down to even numbers, so a width of 91 would give a clip of 90.
        int32_t width;
        int32_t height;
        int16_t margin;
    } cases[] = { { 640, 360, 5 }, { 200, 100, 2 }, { 90, 44, 1 }, { 900, 100, 6 } };
    for (const auto& c : cases) {
        IntrusivePtr<GlobalMapManager> view = MakeView(c.width, c.height);
        EXPECT_EQ(view->GetMargin(), c.margin) << c.width << " x " << c.height;
        const VisualNode::ClipRect clip = view->GetViewNode()->GetClipRect();
        EXPECT_EQ(clip.Width(), c.width - c.width % 2);
        EXPECT_EQ(clip.Height(), c.height - c.height % 2);
        EXPECT_EQ(view->GetViewNode()->GetParent(), parent.Get());
        EXPECT_EQ(view->GetFaceTask()->name, "MapFaceUpdateTask");
        EXPECT_EQ(view->GetFaceTask()->GetPeriod(), 20);
        // These extra references keep the task and the node alive after the view is gone, so the
        // test can see that destroying the view stopped the one and detached the other.
        const IntrusivePtr<GlobalMapManager::MapFaceUpdateTask> task = view->GetFaceTask();
        const IntrusivePtr<SceneNode> viewNode = view->GetViewNode();
        // Drops the only reference to the view, which destroys it at this point. The parent is
        // shared by all the cases, so a node left behind would still hang there in the next one.
        view = nullptr;
        EXPECT_FALSE(task->IsAlive());
        EXPECT_EQ(viewNode->GetParent(), nullptr);
    }
}

TEST_F(GlobalMapView, ScreenPointsAndCellsMapBothWays)
{
    IntrusivePtr<GlobalMapManager> view = MakeView();
    view->SetViewCentre(Vector2(6, 6));
    const struct {
        Vector2 cell;
        CellPoint truncated;
    } cases[] = {
        { Vector2(6, 6), CellPoint(6, 6) },
        { Vector2(0, 0), CellPoint(0, 0) },
        { Vector2(3, 9), CellPoint(3, 9) },
        { Vector2(-1, 2), CellPoint(-1, 2) },
        { Vector2(4, -2), CellPoint(4, -2) },
    };
    const Vector3& origin = view->GetMapNode()->GetPosition();
    for (const auto& c : cases) {
        const Vector2 screen = GlobalMapManager::CellToScreen(c.cell);
        // Both cell axes run diagonally on the screen, with half a tile being 45 by 22. Cell (3,
        // 9) lies at (13 * 45, 6 * 22) = (585, 132) in the map node's own coordinates.
        EXPECT_FLOAT_EQ(screen.x, (c.cell.y + c.cell.x + 1) * 45);
        EXPECT_FLOAT_EQ(screen.y, (c.cell.y - c.cell.x) * 22);
        // The map node's position is added because ScreenToCell takes a point of the view, not of
        // the map. The casts then cut toward zero, so the result must not fall short of a whole
        // cell: 2.999 would become 2.
        const Vector2 back = view->ScreenToCell(Vector2(screen.x + origin.x, screen.y + origin.y));
        EXPECT_EQ(CellPoint(static_cast<int32_t>(back.x), static_cast<int32_t>(back.y)), c.truncated)
            << c.cell.x << ", " << c.cell.y;
    }
}

TEST_F(GlobalMapView, TheCentreStaysOnTheMapOrOnItsMiddleWhenTheMapIsNarrow)
{
    // With three columns the map is too narrow for a view 400 wide, so x goes to the middle column
    // 1 whatever was wanted. The 20 rows are enough for a height of 44, so y follows the wish but
    // is held between 1 and 19.
    LoadMap(3, 20);
    IntrusivePtr<GlobalMapManager> view = MakeView(400, 44);
    const struct {
        Vector2 wanted;
        Vector2 centre;
    } cases[] = {
        { Vector2(0, 10), Vector2(1, 10) },
        { Vector2(2.5f, 0), Vector2(1, 1) },
        { Vector2(-4, 30), Vector2(1, 19) },
    };
    for (const auto& c : cases) {
        view->SetViewCentre(c.wanted);
        EXPECT_FLOAT_EQ(view->GetCentre().x, c.centre.x);
        EXPECT_FLOAT_EQ(view->GetCentre().y, c.centre.y);
        // The map node moves opposite to the centre, which brings the centre cell to the view's
        // origin. Centre (1, 10) lies at (540, 198), so the node goes to (-540, -198).
        const Vector2 offset = GlobalMapManager::CellToScreen(c.centre);
        EXPECT_FLOAT_EQ(view->GetMapNode()->GetPosition().x, -offset.x);
        EXPECT_FLOAT_EQ(view->GetMapNode()->GetPosition().y, -offset.y);
    }
}

TEST_F(GlobalMapView, ThePartyStaysOnTheMapAndStandsInFrontOfTheCellsAboveIt)
{
    IntrusivePtr<GlobalMapManager> view = MakeView();
    view->SetPartyPosition(Vector2(-3, 20));
    // The upper limit is the map's size, 12, and not the last cell's index, 11.
    EXPECT_EQ(view->GetParty(), Vector2(0, 12));
    const Vector3& position = view->GetPartyNode()->GetPosition();
    EXPECT_FLOAT_EQ(position.x, 13 * 45.0f);
    EXPECT_FLOAT_EQ(position.y, 12 * 22.0f);
    // A smaller z is nearer to the viewer. Cell (0, 12) lies at (585, 264), giving -100000 - 264 -
    // 5.85 = -100269.85; a party lower on the screen has a larger y and so comes further to the
    // front. The x part is scaled by 0.01 to weigh far less than the row.
    EXPECT_FLOAT_EQ(position.z, -100000.0f - 12 * 22.0f - 13 * 45.0f * 0.01f);
    view->ShowSelectorAtParty(false);
    EXPECT_FALSE(view->GetSelectorNode()->IsVisible());
    // The selector lies 10 behind the party's depth, so the party is drawn over it. Its position
    // is set even when it is asked to stay hidden.
    EXPECT_FLOAT_EQ(view->GetSelectorNode()->GetPosition().z, 10.0f - (13 * 45.0f * 0.01f + 12 * 22.0f + 100000.0f));
    view->ShowSelectorAtParty(true);
    EXPECT_TRUE(view->GetSelectorNode()->IsVisible());
}

TEST_F(GlobalMapView, ARouteNeedsAnotherReachableCell)
{
    LoadMap(12, 12, "5");
    IntrusivePtr<GlobalMapManager> view = MakeView();
    view->SetPartyPosition(Vector2(3, 3));
    view->ShowSelectorAtParty(true);
    EXPECT_FALSE(view->PlanRouteTo(CellPoint(3, 3)));
    // A refused route must leave the selector on show; only an accepted one hides it, as the end
    // of this test checks.
    EXPECT_TRUE(view->GetSelectorNode()->IsVisible());
    // Row 5 is sea: nothing beyond it can be reached, nor anything beyond the map.
    EXPECT_FALSE(view->PlanRouteTo(CellPoint(6, 8)));
    EXPECT_TRUE(view->GetRoute().empty());
    EXPECT_FALSE(view->PlanRouteTo(CellPoint(40, 3)));
    EXPECT_TRUE(view->GetRoute().empty());
    EXPECT_TRUE(view->GetSelectorNode()->IsVisible());
    EXPECT_TRUE(view->PlanRouteTo(CellPoint(8, 1)));
    ASSERT_FALSE(view->GetRoute().empty());
    // The route leaves out the cell the party stands on and ends with the target itself.
    EXPECT_NE(view->GetRoute().front(), CellPoint(3, 3));
    EXPECT_EQ(view->GetRoute().back(), CellPoint(8, 1));
    EXPECT_FALSE(view->GetSelectorNode()->IsVisible());
}

TEST_F(GlobalMapView, ThePartyTravelsFiveCellsASecondAndArrivesFacingTheViewer)
{
    IntrusivePtr<GlobalMapManager> view = MakeView();
    // The middle slot is empty on purpose: an empty slot gets no face, yet the third unit keeps
    // its place in the face array.
    GlobalMapManager::Team team { MakeCounted<Unit>(1, 11), nullptr, MakeCounted<Unit>(1, 13) };
    view->ArrangeUnitFaces(team, {});
    EXPECT_EQ(Children(*view->GetPartyNode()).size(), 2u);
    ASSERT_TRUE(view->GetFaceTask()->faces[0]);
    EXPECT_FALSE(view->GetFaceTask()->faces[1]);
    EXPECT_FLOAT_EQ(Children(*view->GetPartyNode())[1]->GetPosition().x, 20.0f);
    // Arranging the same team again has to replace the faces; if it added to them, the party node
    // would have four children.
    view->ArrangeUnitFaces(team, {});
    EXPECT_EQ(Children(*view->GetPartyNode()).size(), 2u);

    view->SetPartyPosition(Vector2(2, 5));
    ASSERT_TRUE(view->PlanRouteTo(CellPoint(6, 5)));
    // Five cells a second is half a cell per 100 ms, so the four cells from x = 2 to x = 6 take
    // eight updates. The animation stays at 1 throughout, including the update that reaches the
    // target.
    for (int32_t step = 1; step <= 8; ++step) {
        Advance(100);
        view->Update();
        EXPECT_NEAR(view->GetParty().x, 2 + step * 0.5f, kNear) << step;
        EXPECT_FLOAT_EQ(view->GetParty().y, 5);
        EXPECT_EQ(view->GetFaceTask()->faces[0]->GetPose().animation, 1);
    }
    // Reaching the last cell and ending the route are separate updates. After the eighth the party
    // is at the target with the route still set; the ninth clears it, shows the selector and turns
    // the faces.
    EXPECT_FALSE(view->GetRoute().empty());
    Advance(100);
    view->Update();
    EXPECT_TRUE(view->GetRoute().empty());
    EXPECT_EQ(view->GetParty(), Vector2(6, 5));
    EXPECT_TRUE(view->GetSelectorNode()->IsVisible());
    for (const IntrusivePtr<UnitFaceManager>& face : view->GetFaceTask()->faces) {
        if (face) {
            EXPECT_EQ(face->GetPose(), (FacePose { 7, 0 }));
        }
    }
}

TEST_F(GlobalMapView, UpdatesComeAtMostEveryTwentyMilliseconds)
{
    IntrusivePtr<GlobalMapManager> view = MakeView();
    view->SetPartyPosition(Vector2(2, 5));
    ASSERT_TRUE(view->PlanRouteTo(CellPoint(6, 5)));
    // An update after 19 ms is skipped without using up the time. One millisecond later the full
    // 20 ms count, and 0.02 s at five cells a second moves the party by 0.1 to 2.1.
    Advance(19);
    view->Update();
    EXPECT_EQ(view->GetParty(), Vector2(2, 5));
    Advance(1);
    view->Update();
    EXPECT_NEAR(view->GetParty().x, 2.1f, kNear);
}

TEST_F(GlobalMapView, TheViewFollowsThePartyFasterWhenItIsFarAway)
{
    LoadMap(260, 3);
    const struct {
        float distance;
        // Speeds are in cells per second. A gap of 0.05 is small enough to be left alone, while
        // the gap of 200 needs the wide map, since the party then stands at x = 220.
        float speed;
    } cases[] = { { 12, 18 }, { 200, 180 }, { 0.05f, 0 }, { 0.2f, 0.75f } };
    for (const auto& c : cases) {
        IntrusivePtr<GlobalMapManager> view = MakeView();
        // One step sets the view following.
        view->SetPartyPosition(Vector2(10, 1));
        view->SetViewCentre(Vector2(10, 1));
        ASSERT_TRUE(view->PlanRouteTo(CellPoint(11, 1)));
        // 200 ms covers the single cell and the next update ends the route, so the party no longer
        // moves by itself when the distance is set up below.
        Advance(200);
        view->Update();
        Advance(100);
        view->Update();
        ASSERT_TRUE(view->GetRoute().empty());
        view->SetPartyPosition(Vector2(20 + c.distance, 1));
        view->SetViewCentre(Vector2(20, 1));
        Advance(100);
        view->Update();
        // One update lasts 0.1 s: at distance 12 the centre moves 1.8 cells, at 200 it moves 18.
        // The minimum keeps the expected step from passing the party.
        EXPECT_NEAR(view->GetCentre().x - 20, std::min(c.distance, c.speed * 0.1f), kNear) << c.distance;
    }
}

TEST_F(GlobalMapView, HoveringAnAreaShowsItsHintAndTheEnterCursorWhereThePlayerMayGo)
{
    // Area 1 is the player's own location. Area 3 asks for level 20 while the fixture's player has
    // 10, and of the two blockposts only the one 30 minutes away can be entered.
    player->locationId = 1;
    player->clanId = 3;
    LoadAreas(Area(1, CellPoint(1, 1)) + Area(2, CellPoint(2, 1))
        + Area(3, CellPoint(3, 1), "<requiredlevel_min>20</requiredlevel_min>") + Blockpost(4, CellPoint(4, 1), 30)
        + Blockpost(5, CellPoint(5, 1), 120));
    IntrusivePtr<GlobalMapManager> view = MakeView();
    GameMouse& mouse = *ScreenManager::Instance()->GetGameMouse();
    const struct {
        const char* what;
        CellPoint cell;
        bool hint;
        int32_t cursor;
    } cases[] = {
        { "own area", CellPoint(1, 1), true, 5 },
        { "open area", CellPoint(2, 1), true, 1 },
        { "locked area", CellPoint(3, 1), true, 5 },
        { "blockpost in half an hour", CellPoint(4, 1), true, 1 },
        { "blockpost in two hours", CellPoint(5, 1), true, 5 },
        { "no area", CellPoint(6, 6), false, 0 },
        { "outside the map", CellPoint(-3, 40), false, 0 },
    };
    for (const auto& c : cases) {
        // Cursor 5 and the hint "old" are set first to expose what hovering changes. Where no area
        // is found, the cursor must become 0 and the old hint must be cleared, not merely left.
        mouse.SetCursor(5);
        HintView::Show(mouse, "old");
        view->HoverCell(c.cell);
        EXPECT_EQ(mouse.GetCursorId(), c.cursor) << c.what;
        EXPECT_EQ(mouse.GetHintText().empty(), !c.hint) << c.what;
        EXPECT_NE(mouse.GetHintText(), "old") << c.what;
        // The same cell again changes nothing.
        mouse.SetCursor(5);
        // The cursor was put back to 5, so a second evaluation of the cell would show as 1 or 0 in
        // the cases that expect those. For the same reason each case uses a cell different from
        // the one before.
        view->HoverCell(c.cell);
        EXPECT_EQ(mouse.GetCursorId(), 5) << c.what;
    }
}

TEST_F(GlobalMapView, MarkersComeAtTheFirstUpdateAndAreRefreshedAfterAMinute)
{
    player->clanId = 3;
    LoadAreas(Area(1, CellPoint(1, 1)) + Area(2, CellPoint(2, 1), "<requiredlevel_min>20</requiredlevel_min>")
        + Area(3, CellPoint(3, 1), "<requiredlevel_max>5</requiredlevel_max>") + Blockpost(4, CellPoint(4, 1), 30)
        + Blockpost(5, CellPoint(5, 1), 120));
    IntrusivePtr<GlobalMapManager> view = MakeView();
    // The map has an entry for each area from the start, even where no marker is shown, so the
    // lookups with at() below are valid for the empty ones too.
    ASSERT_EQ(view->GetMarkers().size(), 5u);
    Advance(20);
    view->Update();
    // Held by reference so that the later updates are seen through the same name; a copy would
    // keep the first markers.
    const auto& markers = view->GetMarkers();
    ASSERT_TRUE(markers.at(1));
    EXPECT_FALSE(markers.at(2));
    EXPECT_FALSE(markers.at(3));
    ASSERT_TRUE(markers.at(4));
    EXPECT_FALSE(markers.at(5));
    EXPECT_FLOAT_EQ(markers.at(4)->GetScale().x, 0.7f);
    EXPECT_FLOAT_EQ(markers.at(1)->GetScale().x, 1.0f);
    EXPECT_EQ(Children(*view->GetLabels().at(1)).back(), markers.at(1));
    // Keeps the old marker alive, so a new one cannot get the same address and pass for it in the
    // comparisons.
    const IntrusivePtr<SceneNode> first = markers.at(1);
    // Exactly 60000 ms after the first update is not yet enough; the refresh comes at 60020.
    Advance(60000);
    view->Update();
    EXPECT_EQ(markers.at(1), first);
    Advance(20);
    view->Update();
    EXPECT_NE(markers.at(1), first);

    // A privileged player is not held to the levels.
    player->flags = 0x40;
    Advance(60001);
    view->Update();
    EXPECT_TRUE(markers.at(3));
}

TEST_F(GlobalMapView, StarsTwinkleOverBlockpostsAboutToOpenAtMostOncePerOneAndAHalfSecondsForAllViews)
{
    player->clanId = 3;
    // Only area 4 qualifies: area 5 opens too late, and area 6 asks for level 11 while the player
    // has 10.
    LoadAreas(Blockpost(4, CellPoint(4, 1), 5) + Blockpost(5, CellPoint(5, 1), 30)
        + Blockpost(6, CellPoint(6, 1), 5, "<requiredlevel_min>11</requiredlevel_min>"));
    IntrusivePtr<GlobalMapManager> first = MakeView();
    IntrusivePtr<GlobalMapManager> second = MakeView();
    Advance(20);
    first->Update();
    // The second view has the same blockpost in reach, but the first has just used the shared star
    // time, so it gets none.
    second->Update();
    EXPECT_EQ(CountStars(*first->GetMapNode()), 1u);
    EXPECT_EQ(CountStars(*second->GetMapNode()), 0u);
    Advance(1480);
    second->Update();
    EXPECT_EQ(CountStars(*second->GetMapNode()), 0u);
    // Brings the time since the first view's star from 1480 to 1501 ms. The step of 21 also clears
    // the view's own limit of 20 ms between updates.
    Advance(21);
    second->Update();
    EXPECT_EQ(CountStars(*second->GetMapNode()), 1u);

    player->clanId = 0;
    Advance(5000);
    first->Update();
    // The star from the start may still hang on the map or have gone by now, so only an upper
    // bound is checked for a player without a clan.
    EXPECT_LE(CountStars(*first->GetMapNode()), 1u);
}

}
