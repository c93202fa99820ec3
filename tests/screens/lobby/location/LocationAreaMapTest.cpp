/*
 * Drives the world map on the lobby's location page with simulated clicks and drags, and checks
 * the view, the messages that reach the peer and the lines that appear in the chat. The fixture
 * puts a level 9 player in area 1, opens the lobby on another page and clicks over to the map,
 * which is built at that moment. Tests name map cells; a helper turns a cell into a window point
 * from the map's current position, so the point has to be computed again once the view has moved.
 * Battle times are reached by overriding the wall clock.
 */
#include "client/config/UserConfig.h"
#include "client/messages/LobbyRequests.h"
#include "gui/PopupClockHold.h"
#include "model/lobby/GlobalMapManager.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationArea.h"
#include "model/world/LocationManager.h"
#include "platform/WallClock.h"
#include "screens/lobby/location/LocationScreen.h"
#include "support/LobbyScreenStage.h"
#include "support/SceneChildren.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kMapPage = LocationScreen::kPageLocation;
// File times count in steps of 100 ns, so one second is 10,000,000 of them.
constexpr int64_t kTicksPerSecond = 10000000;
// Cells of the data tree's world map: the areas 1 (levels 1..10), 2 (8..30) and the blockpost 5 (25..40), and sea.
const CellPoint kArea1Cell(2, 2);
const CellPoint kArea2Cell(4, 3);
const CellPoint kBlockpost5Cell(6, 5);
const CellPoint kEmptyCell(5, 2);

// The lobby of a player standing in area 1, on the game list page; the page buttons lead to the map.
class LobbyAreaMap : public LobbyScreenStage {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartStage());
        // This switch is static and outlives the test, so TearDown turns it on again.
        PopupClockHold::Enabled = false;
        LocationManager::Instance()->Load(kLocationsFileName);
        Player& own = *client->ownPlayer;
        own.SetNick("Hero");
        own.level = 9;
        own.locationId = 1;
        own.shortValues[2] = 1;
        for (IntrusivePtr<PlayerTagSortedBlock>& list : client->playerLists)
            list = MakeCounted<PlayerTagSortedBlock>();
        // Page 1 is not the map page, so no map may exist yet; the click on the page button below
        // is what creates it.
        location = OpenLobbyOnPage(1);
        ASSERT_TRUE(location);
        ASSERT_FALSE(location->areaMap);
        Click(location->GetPageButton(kMapPage));
        ASSERT_EQ(LocationScreen::Shared.currentPage, kMapPage);
        ASSERT_TRUE(location->areaMap);
        // Discards whatever opening the lobby and the page has queued, so that it does not mix
        // with what a test provokes.
        while (MessageQueue::Instance()->Pop()) { }
    }

    void TearDown() override
    {
        // The test's own reference to the screen goes before the base class takes the stage down.
        location = nullptr;
        platform::SetFileTimeOverride(std::nullopt);
        LobbyScreenStage::TearDown();
        PopupClockHold::Enabled = true;
    }

    // Where the cell's centre is in the window.
    WindowPoint PointOfCell(CellPoint cell) const
    {
        // The cell's offset, the map node's position and the area root's world position add up to
        // scene coordinates, whose origin is the middle of the window. Half the stage size moves
        // them to window coordinates: a sum of -100.4 rounds to -100 and lies 100 pixels left of
        // the middle.
        const Vector2 offset
            = GlobalMapManager::CellToScreen(Vector2(static_cast<float>(cell.x), static_cast<float>(cell.y)));
        const Vector3 map = location->areaMap->GetMapNode()->GetPosition();
        const Vector3 root = location->GetComponent("arearoot")->GetWorldPosition();
        return { static_cast<int>(std::lround(root.x + map.x + offset.x)) + kStageWidth / 2,
            static_cast<int>(std::lround(root.y + map.y + offset.y)) + kStageHeight / 2 };
    }

    void ClickCell(CellPoint cell)
    {
        ClickWithFrames(PointOfCell(cell), [this](WindowPoint at) { FrameAt(at); });
    }

    // The server's clock put so that the blockpost's daily battle starts in that many seconds.
    void StartBlockpostIn(int16_t areaId, int64_t seconds)
    {
        IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(areaId);
        ASSERT_TRUE(area && area->blockpost);
        const int64_t now = SessionState::Instance()->GetServerTime();
        const int64_t toStart = area->blockpost->GetSecondsToTime(now);
        // Moves the clock by the difference between the real and the wanted wait: with 5000 s to
        // the battle and 3600 wanted, it goes 1400 s forward. The sum starts from kWallClock, so
        // the clock must stand there when this is called; the check below fails otherwise.
        platform::SetFileTimeOverride(kWallClock + (toStart - seconds) * kTicksPerSecond);
        ASSERT_EQ(area->blockpost->GetSecondsToTime(SessionState::Instance()->GetServerTime()), seconds);
    }

    // The message body is the area id as two bytes, low byte first: area 2 becomes 2, 0.
    static Bytes AreaBody(uint16_t id) { return Bytes { static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8) }; }

    IntrusivePtr<LocationScreen> location;
};

TEST_F(LobbyAreaMap, TheMapPageShowsTheFramedMapCentredOnTheOwnArea)
{
    const IntrusivePtr<GlobalMapManager>& map = location->areaMap;
    const Vector2 centre = map->GetCentre();
    const Vector2 party = map->GetParty();
    EXPECT_EQ(party.x, kArea1Cell.x);
    EXPECT_EQ(party.y, kArea1Cell.y);
    // The view clamps the centre so that it stays on the map.
    map->SetViewCentre(Vector2(static_cast<float>(kArea1Cell.x), static_cast<float>(kArea1Cell.y)));
    EXPECT_EQ(map->GetCentre().x, centre.x);
    EXPECT_EQ(map->GetCentre().y, centre.y);
    // The frame and the map's view under the area root; the info button in the view's top left corner.
    IntrusivePtr<SceneNode> root = location->GetComponent("arearoot")->GetNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(Children(*root).size(), 2u);
    // The view is 200 pixels narrower than the stage and half as high. Positions count from its
    // middle, so the button sits 16 right of the left edge and 69 below the top edge.
    const float width = kStageWidth - 200.0f;
    const float height = 0.5f * kStageHeight;
    const Vector3 info = location->GetComponent("mapinfobtn")->GetPosition();
    EXPECT_EQ(info.x, 16 - width / 2);
    EXPECT_EQ(info.y, 69 - height / 2);
    EXPECT_EQ(GameClient::Instance()->currentArea, LocationManager::Instance()->GetArea(1));
}

TEST_F(LobbyAreaMap, ADragMovesTheViewAndItsReleaseEntersNothingTheNextClickEnters)
{
    const Vector2 before = location->areaMap->GetCentre();
    // A short drag: the release is still over area 2.
    const WindowPoint from = PointOfCell(kArea2Cell);
    // Four pixels to the left are enough to count as a drag and not as a click, so the release
    // over area 2 must send nothing. The movement is horizontal, which is why only x is compared.
    Drag(from, { from.x - 4, from.y });
    const Vector2 after = location->areaMap->GetCentre();
    EXPECT_NE(after.x, before.x);
    EXPECT_FALSE(location->areaMap->IsFollowing());
    EXPECT_EQ(location->GetRequestedCursor(), 0);
    ExpectNothingMoreSent();

    // The point is worked out afresh from the shifted map, so this click still hits area 2.
    ClickCell(kArea2Cell);
    ExpectReceived(kMessageEnterLocation, AreaBody(2));
    ExpectNothingMoreSent();
}

TEST_F(LobbyAreaMap, AClickEntersAnAreaOnlyWhereTheRulesLetThePlayer)
{
    // Each row sets up the player and names the clicked cell, the area whose entry is expected (0
    // for none) and the chat line of a refusal. Some clicks are ignored without a line: the own
    // area, the sea and a blockpost for a player without a clan. The last two rows pin the
    // blockpost's limit: 3601 s before the battle is refused, 3600 s is let in.
    const struct {
        const char* name;
        int16_t level;
        uint16_t flags;
        uint16_t clanId;
        uint16_t ownArea;
        CellPoint cell;
        // Seconds to the blockpost's battle; -1 leaves the clock.
        int64_t blockpostIn;
        uint16_t entered;
        const char* line;
    } cases[] = {
        { "own area", 9, 0, 0, 1, kArea1Cell, -1, 0, nullptr },
        { "sea", 9, 0, 0, 1, kEmptyCell, -1, 0, nullptr },
        { "blockpost without a clan", 25, 0, 0, 1, kBlockpost5Cell, 3600, 0, nullptr },
        { "level 20 on 1..15", 20, 0, 0, 2, kArea1Cell, -1, 0, "$msg.cant_enter_location" },
        { "moderator level 20 on 1..15", 20, Player::kFlagModerator, 0, 2, kArea1Cell, -1, 1, nullptr },
        { "level 9 on 8..30", 9, 0, 0, 1, kArea2Cell, -1, 2, nullptr },
        { "blockpost in 3601 s", 25, 0, 7, 1, kBlockpost5Cell, 3601, 0, "$blockpost.entererror" },
        { "blockpost in 3600 s", 25, 0, 7, 1, kBlockpost5Cell, 3600, 5, nullptr },
    };
    // Level 20 now lies above area 1's range, while area 2, where those two rows put the player,
    // still takes levels 8 to 30.
    LocationManager::Instance()->GetArea(1)->requiredlevel_max = 15;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player& own = *client->ownPlayer;
        own.level = c.level;
        own.flags = c.flags;
        own.clanId = c.clanId;
        own.locationId = c.ownArea;
        if (c.blockpostIn >= 0) {
            ASSERT_NO_FATAL_FAILURE(StartBlockpostIn(5, c.blockpostIn));
        }
        location->SelectPage(kMapPage);
        // The lobby follows the own area first, with the area's chat channel.
        Frame();
        while (MessageQueue::Instance()->Pop()) { }
        IntrusivePtr<MsgChannelData> chat = client->messages.FindChannel("$sd");
        ASSERT_TRUE(chat);
        // Clears the lines that following the area brought in, so that what is left after the
        // click comes from the click.
        chat->messages.clear();
        ClickCell(c.cell);
        if (c.entered != 0)
            ExpectReceived(kMessageEnterLocation, AreaBody(c.entered));
        ExpectNothingMoreSent();
        // The chat takes the line in with the next frame.
        Frame();
        std::vector<std::string> lines;
        for (const IntrusivePtr<MSGData>& line : chat->messages) {
            EXPECT_TRUE(line->sender.empty());
            lines.push_back(line->text);
        }
        EXPECT_EQ(lines, c.line ? std::vector<std::string> { c.line } : std::vector<std::string> {});
        if (c.line) {
            // Skips the "$" to get the text's key. A result that differs from the key shows that
            // the language table has an entry for it.
            EXPECT_NE(Text(c.line + 1), c.line + 1);
        }
        // Puts the clock back to the base that StartBlockpostIn counts from; otherwise the next
        // row would start from a shifted time.
        platform::SetFileTimeOverride(kWallClock);
    }
}

TEST_F(LobbyAreaMap, AnotherPageDropsTheMapAndComingBackBuildsItAgainOnTheOwnArea)
{
    // Holding a reference keeps the old map alive after the screen lets go of it. Its detached
    // view can then be inspected, and a new map cannot turn up at the same address and pass for
    // the old one.
    IntrusivePtr<GlobalMapManager> first = location->areaMap;
    const Vector2 home = first->GetCentre();
    const WindowPoint from = PointOfCell(kArea2Cell);
    // Moves the view away from home first, so that finding it at home later proves a fresh start
    // and not a kept position.
    Drag(from, { from.x - 60, from.y - 10 });
    ASSERT_NE(first->GetCentre().x, home.x);
    Click(location->GetPageButton(1));
    EXPECT_FALSE(location->areaMap);
    EXPECT_TRUE(Children(*location->GetComponent("arearoot")->GetNode()).empty());
    EXPECT_EQ(first->GetViewNode()->GetParent(), nullptr);

    Click(location->GetPageButton(kMapPage));
    ASSERT_TRUE(location->areaMap);
    EXPECT_NE(location->areaMap, first);
    const Vector2 party = location->areaMap->GetParty();
    EXPECT_EQ(party.x, kArea1Cell.x);
    EXPECT_EQ(party.y, kArea1Cell.y);
    EXPECT_EQ(location->areaMap->GetCentre().x, home.x);
    EXPECT_EQ(location->areaMap->GetCentre().y, home.y);
}

}
