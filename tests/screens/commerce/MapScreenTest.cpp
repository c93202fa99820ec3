/*
 * Tests the map screen, which lists ordinary areas and blockposts in two grids and enters an area
 * on a double click. Several tests describe their areas as AreaSpec values, which LoadAreas turns
 * into XML and loads into the shared LocationManager before a screen is opened. The fixture
 * supplies the player, a server clock set to noon and a peer that receives what the client sends.
 * Row order, row texts, entry rules and refills are then checked on the grids, the format
 * functions and the received messages.
 */
#include "client/FindScreen.h"
#include "core/util/FileTime.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/world/LocationManager.h"
#include "platform/HGE.h"
#include "screens/commerce/MapScreen.h"
#include "support/DrawnBox.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/LobbyPeerFixture.h"
#include "support/LobbyWire.h"
#include "support/MessageDelivery.h"

#include <string>
#include <vector>

namespace {

constexpr int kMapWindowWidth = 800;
constexpr int kMapWindowHeight = 600;
// SetUp moves the clock on by this much, so the tests do not run close to the timer's zero.
constexpr int64_t kMapLongAgoMs = 100000;
constexpr uint16_t kOwnClan = 5;
constexpr uint16_t kOtherClan = 6;
constexpr uint16_t kUnknownClan = 9;

// One area of a test's location data. The levels are the area's own; those of a blockpost are
// derived from them in AreasXml.
struct AreaSpec {
    int16_t id;
    int16_t levelMin;
    int16_t levelMax;
    // Minutes after midnight of the blockpost's daily start; -1 for an ordinary area.
    int32_t start { -1 };
    int16_t bonus { 0 };
};

// A blockpost gets levels one higher than its area's, so a row's text shows which of the two pairs
// was read. For example { 10, 10, 20, 780, 2 } becomes area 10 for levels 10 to 20, with a
// blockpost at minute 780 (13:00) for levels 11 to 21 and bonus 2.
std::string AreasXml(const std::vector<AreaSpec>& areas)
{
    std::string xml = "<locations>";
    for (const AreaSpec& a : areas) {
        xml += "<area><id>" + std::to_string(a.id) + "</id><title>Screen.Map.area1</title><requiredlevel_min>"
            + std::to_string(a.levelMin) + "</requiredlevel_min><requiredlevel_max>" + std::to_string(a.levelMax)
            + "</requiredlevel_max>";
        // A start of 0 is midnight and still makes a blockpost; only a negative start leaves the
        // element out.
        if (a.start >= 0) {
            xml += "<blockpost><time>" + std::to_string(a.start) + "</time><levelmin>" + std::to_string(a.levelMin + 1)
                + "</levelmin><levelmax>" + std::to_string(a.levelMax + 1) + "</levelmax><bonusid>"
                + std::to_string(a.bonus) + "</bonusid></blockpost>";
        }
        xml += "<setting><gametype>1</gametype><settingid>1</settingid></setting></area>";
    }
    return xml + "</locations>";
}

void LoadAreas(const std::vector<AreaSpec>& areas)
{
    const std::string xml = AreasXml(areas);
    IntrusivePtr<MemoryFile> stream = Stream(Bytes(xml.begin(), xml.end()));
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager::Instance()->Load(IntrusivePtr<BaseFile>(stream));
}

// Noon of a fixed day on the server plus the seconds.
int64_t ServerNoon(int32_t seconds)
{
    // File times count units of 100 ns, 10000000 to the second, so -1 gives 11:59:59. The seconds
    // are widened first because the product would overflow 32 bits from 215 seconds on.
    return MakeFileTime(2012, 6, 18, 12, 0, 0) + int64_t { seconds } * 10000000;
}

IntrusivePtr<ClanTag> Clan(uint16_t id, const std::string& name)
{
    auto clan = MakeCounted<ClanTag>();
    clan->clanId = id;
    clan->name = name;
    return clan;
}

// Each row carries its area's id in valueLow, so the order of a grid can be checked apart from its
// texts.
std::vector<int16_t> AreaIds(const GUIGrid& grid)
{
    std::vector<int16_t> ids;
    for (int32_t row = 0; row < grid.GetItemCount(); ++row)
        ids.push_back(static_cast<int16_t>(grid.GetItem(row)->valueLow));
    return ids;
}

// Gives -1 for an area without a row. Passed on to Select, that stands for no selection, so a
// caller has to check that a row was really selected.
int32_t RowOf(const GUIGrid& grid, int16_t id)
{
    for (int32_t row = 0; row < grid.GetItemCount(); ++row) {
        if (grid.GetItem(row)->valueLow == id)
            return row;
    }
    return -1;
}

// The map screen over a session connected to the scripted peer, in a window of 800 x 600, with the data tree's
// prototypes and the server's clock at noon.
class MapScreenTest : public LobbyPeerFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        SceneGraph* graph = StartGuiScene(folder, kMapWindowWidth, kMapWindowHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        ClickBlockedUntil = 0;
        UseDataPrototypes(folder);
        Connect();
        EnterLobby();
        SetServerTime(ServerNoon(0));
        client->ownPlayer->clanId = kOwnClan;
        client->ownPlayer->level = 15;
        // None of the areas given to LoadAreas has the id 99, so the player starts outside the
        // areas a test wants to enter.
        client->ownPlayer->locationId = 99;
        Advance(kMapLongAgoMs);
    }

    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    // Replaces the whole synchronizer, so a test can set the server's time back as well as
    // forward. A test whose outcome depends on the time calls this before it opens the screen.
    void SetServerTime(int64_t time) { client->timeSync = MakeCounted<TimeSynchronizer>(time); }

    // Clears the stack first, so tests that open the screen in a loop have just the newest one on
    // it and input cannot reach an earlier one.
    IntrusivePtr<MapScreen> Open()
    {
        ScreenManager::Instance()->RemoveAll();
        auto screen = MakeCounted<MapScreen>();
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    // One frame of the screens with the mouse at the window point.
    void Frame(WindowPoint at = { kMapWindowWidth / 2, kMapWindowHeight / 2 })
    {
        // The refill test counts on this step of 10 ms when it approaches the one-minute limit
        // frame by frame.
        Advance(10);
        RunScreensAt(hge, at);
    }

    // The click is played through Frame, so it also moves the clock, and the mouse stays on the
    // component in the frames that ClickWithFrames asks for.
    void Click(const GUIComponent& component)
    {
        ClickWithFrames(WindowPointOf(component, kMapWindowWidth, kMapWindowHeight), [this](WindowPoint at) {
            Frame(at);
        });
    }

    HGE* hge { nullptr };
};

TEST_F(MapScreenTest, LayoutGridsAndTheProjectsAreas)
{
    LocationManager::Instance()->Load(std::string(kLocationsFileName));
    IntrusivePtr<MapScreen> screen = Open();
    ASSERT_TRUE(screen->IsLoaded());
    EXPECT_EQ(screen->name, "MapScreen");
    EXPECT_EQ(FindScreen<MapScreen>(kMapScreen), screen);
    const struct {
        IntrusivePtr<GUIGrid> grid;
        int32_t rows;
        float height;
    } grids[] = { { screen->GetAreaGrid(), 7, 18 }, { screen->GetBlockpostGrid(), 10, 32 } };
    for (const auto& g : grids) {
        ASSERT_TRUE(g.grid);
        EXPECT_EQ(g.grid->GetColumns(), 1);
        EXPECT_EQ(g.grid->GetRows(), g.rows);
        EXPECT_EQ(g.grid->GetCellWidth(), 600.0f);
        EXPECT_EQ(g.grid->GetCellHeight(), g.height);
        EXPECT_EQ(g.grid->GetRoot()->GetPosition(), Vector3(-6, 10, -1));
        EXPECT_TRUE(g.grid->IsSelectable());
    }
    // At noon: the blockposts of 15:30, 20:00 and 08:00 in that order; level 51 sorts last and has no name.
    EXPECT_EQ(AreaIds(*screen->GetAreaGrid()), (std::vector<int16_t> { 1, 2, 4 }));
    // At noon the waits are 3.5 hours for area 6, 8 hours for area 3 and 20 hours for area 5,
    // whose 08:00 start has already passed today and counts for tomorrow.
    EXPECT_EQ(AreaIds(*screen->GetBlockpostGrid()), (std::vector<int16_t> { 6, 3, 5 }));
    EXPECT_EQ(MapScreen::FormatAreaRow(*LocationManager::Instance()->GetArea(4)), "???#{^210}51-60#{^450}0");
    // The wait of exactly 8 hours reads 08:01, because the started minute is counted in full.
    EXPECT_EQ(MapScreen::FormatBlockpostRow(*LocationManager::Instance()->GetArea(3), ServerNoon(0)),
        Text("Screen.Map.area3") + "#{^210}20-50#{^290}08:01#{^352}#{^380}#{^560}#{perc_clan_drill}");
}

// The column headers of each grid stand apart, each a few pixels before the next, in either language.
TEST_F(MapScreenTest, TheColumnHeadersStandApartInEitherLanguage)
{
    constexpr int32_t kEnglish = 0;
    constexpr int32_t kRussian = 12;
    constexpr float kGap = 3;
    const std::vector<std::vector<const char*>> headers = {
        { "areaheader", "levelheader", "playersheader" },
        { "blockpostheader", "bplevelheader", "startheader", "countheader", "clanheader", "bonusheader" },
    };
    for (const int32_t language : { kEnglish, kRussian }) {
        // The language is switched before the screen is opened, so the screen is loaded with the
        // new language in force.
        ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(language));
        IntrusivePtr<MapScreen> screen = Open();
        ASSERT_TRUE(screen->IsLoaded());
        Frame();
        for (const std::vector<const char*>& row : headers) {
            for (size_t column = 1; column < row.size(); ++column) {
                const IntrusivePtr<GUIComponent> before = screen->GetComponent(row[column - 1]);
                const IntrusivePtr<GUIComponent> after = screen->GetComponent(row[column]);
                ASSERT_TRUE(before && after) << row[column];
                // The boxes are taken from the caption nodes, so the drawn texts are compared and
                // not the rectangles the layout gives the components.
                const DrawnBox left = DrawnBox::Of(*before->GetCaptionNode());
                const DrawnBox right = DrawnBox::Of(*after->GetCaptionNode());
                // An empty box would mean that no text was drawn, and the gap measured from it
                // would prove nothing.
                EXPECT_FALSE(left.IsEmpty()) << row[column - 1];
                EXPECT_LE(left.right + kGap, right.left)
                    << language << ": \"" << before->GetCaption() << "\" " << left << " and \"" << after->GetCaption()
                    << "\" " << right;
            }
        }
    }
    // The language resources are shared by the whole process, so English is put back for the tests
    // that follow.
    ASSERT_TRUE(LanguageResources::Instance()->SwitchTo(kEnglish));
}

TEST_F(MapScreenTest, RowOrderAndTexts)
{
    // Two ordinary areas of equal minimum level, two blockposts of one start at 13:00, one at 12:30.
    LoadAreas({ { 7, 5, 20 }, { 3, 5, 20 }, { 1, 1, 10 }, { 4, 51, 60 }, { 12, 10, 20, 780 }, { 10, 10, 20, 780, 2 },
        { 11, 10, 20, 750, 1 }, { 13, 10, 20, 780 } });
    LocationManager& areas = *LocationManager::Instance();
    client->allClans = MakeCounted<ClanTagBlock>();
    client->allClans->Add(Clan(kOwnClan, "Wolves"));
    // The name itself contains markup. It has to come out escaped in the row, or a clan could pass
    // for another one by its name.
    client->allClans->Add(Clan(kOtherClan, "#{clan1}Fake"));
    areas.GetArea(3)->onlineCount = 12;
    // Clan 9 is missing from the clan list above, so area 12 is held by a clan whose name cannot
    // be looked up.
    const struct {
        int16_t id;
        uint16_t clan;
        uint16_t count;
    } holders[] = { { 10, kOwnClan, 2 }, { 11, kOtherClan, 1 }, { 12, kUnknownClan, 3 } };
    for (const auto& h : holders) {
        areas.GetArea(h.id)->topClanId = h.clan;
        areas.GetArea(h.id)->topClanCount = h.count;
    }
    IntrusivePtr<MapScreen> screen = Open();
    ASSERT_TRUE(screen->IsLoaded());
    // The minimum level decides first: 1 for area 1, 5 for areas 3 and 7, and 51 for area 4. Areas
    // 3 and 7 tie and follow by id, although 7 was loaded first.
    EXPECT_EQ(AreaIds(*screen->GetAreaGrid()), (std::vector<int16_t> { 1, 3, 7, 4 }));
    // Area 11 starts at 12:30 and leads. The other three share 13:00 and follow by id, although 12
    // was loaded before 10.
    EXPECT_EQ(AreaIds(*screen->GetBlockpostGrid()), (std::vector<int16_t> { 11, 10, 12, 13 }));

    const std::string title = Text("Screen.Map.area1");
    // Expected texts, with the numbered marks between the columns. A blockpost shows its own
    // levels, 11-21, and not the area's 10-20. The count of the holding clan appears from 2 on, so
    // area 11 has none. Only the row held by the player's own clan opens with the colour mark. An
    // unknown clan leaves its column empty but keeps its count, and bonus 0 leaves the last column
    // empty.
    const struct {
        int16_t id;
        std::string text;
    } rows[] = {
        { 3, title + "#{^210}5-20#{^450}12" },
        { 4, "???#{^210}51-60#{^450}0" },
        { 11, title + "#{^210}11-21#{^290}00:31#{^352}#{^380}#{clan6} " + EscapeMarkup("#{clan1}Fake")
                + "#{^560}#{perc_clan_banner}" },
        { 10, "#{!0xFF00FF00}" + title + "#{^210}11-21#{^290}01:01#{^352}(x2)#{^380}#{clan5} Wolves"
                + "#{^560}#{perc_clan_drill}" },
        { 12, title + "#{^210}11-21#{^290}01:01#{^352}(x3)#{^380}#{^560}" },
    };
    for (const auto& row : rows) {
        const LocationArea& area = *areas.GetArea(row.id);
        // Whether the area has a blockpost decides the format, just as it decides which grid the
        // area is listed in.
        const std::string text = area.blockpost ? MapScreen::FormatBlockpostRow(area, ServerNoon(0))
                                                : MapScreen::FormatAreaRow(area);
        EXPECT_EQ(text, row.text) << row.id;
    }
}

// The wait is the number of whole minutes plus one. 59 seconds give 0 + 1, shown as 00:01; 3599
// seconds give 59 + 1 = 60, shown as 01:00; 86399 seconds give 1439 + 1 = 1440, shown as 24:00 and
// not as 00:00.
TEST_F(MapScreenTest, TimeToTheNextStartInHoursAndMinutesRoundedUp)
{
    LoadAreas({ { 10, 1, 50, 721 }, { 11, 1, 50, 780 }, { 12, 1, 50, 720 } });
    // Each expected time includes the marks on both sides of its column, so digits elsewhere in
    // the row cannot match.
    const struct {
        int16_t id;
        const char* time;
    } cases[] = { { 10, "#{^290}00:01#{^352}" }, { 11, "#{^290}01:00#{^352}" }, { 12, "#{^290}24:00#{^352}" } };
    // A second past noon: 59 seconds, 3599 seconds and a day less a second to the starts.
    for (const auto& c : cases) {
        const std::string text
            = MapScreen::FormatBlockpostRow(*LocationManager::Instance()->GetArea(c.id), ServerNoon(1));
        EXPECT_NE(text.find(c.time), std::string::npos) << c.id << " " << text;
    }
}

TEST_F(MapScreenTest, EntryRules)
{
    // Area 1 for levels 10 to 20, area 2 from level 51 on; blockpost 10 starts at 13:00.
    LoadAreas({ { 1, 10, 20 }, { 2, 51, 60 }, { 10, 10, 20, 780 } });
    // Each case changes the player or the time and names the area to try. The flags 0x08, 0x40 and
    // 0x80 lift the level limits of an ordinary area, but 0x08 does not open one from level 51 on.
    // A blockpost needs a clan and a start at most 3600 seconds away: at noon 13:00 is just near
    // enough, a second earlier it is 3601 seconds off and only 0x80 gets in. The area the player
    // is already in stays closed even with 0x80.
    const struct {
        const char* name;
        uint16_t flags;
        int16_t level;
        uint16_t clan;
        int16_t area;
        int32_t secondsPastNoon;
        bool enters;
    } cases[] = {
        { "inside the levels", 0, 15, kOwnClan, 1, 0, true },
        { "below the levels", 0, 9, kOwnClan, 1, 0, false },
        { "above the levels", 0, 21, kOwnClan, 1, 0, false },
        { "flag 0x08 below the levels", 0x08, 9, kOwnClan, 1, 0, true },
        { "flag 0x40 above the levels", 0x40, 21, kOwnClan, 1, 0, true },
        { "flag 0x80 above the levels", 0x80, 21, kOwnClan, 1, 0, true },
        { "blockpost in 3600 s", 0, 15, kOwnClan, 10, 0, true },
        { "blockpost in 3601 s", 0, 15, kOwnClan, 10, -1, false },
        { "blockpost in 3601 s, flag 0x80", 0x80, 15, kOwnClan, 10, -1, true },
        { "blockpost without a clan", 0, 15, 0, 10, 0, false },
        { "the own area", 0x80, 15, kOwnClan, 99, 0, false },
        { "flag 0x08, an area of the hidden levels", 0x08, 15, kOwnClan, 2, 0, false },
    };
    for (const auto& c : cases) {
        client->ownPlayer->flags = c.flags;
        client->ownPlayer->level = c.level;
        client->ownPlayer->clanId = c.clan;
        SetServerTime(ServerNoon(c.secondsPastNoon));
        // 99 in the table stands for the player's own area. Such a case tries area 1 with the
        // player placed in area 1; the others keep the player at 99, away from the area they try.
        const int16_t area = c.area == 99 ? 1 : c.area;
        client->ownPlayer->locationId = c.area == 99 ? 1 : 99;
        IntrusivePtr<MapScreen> screen = Open();
        IntrusivePtr<GUIGrid> grid = area == 10 ? screen->GetBlockpostGrid() : screen->GetAreaGrid();
        // A double click without a selected row must neither close the screen nor send anything,
        // even where the player could enter.
        screen->OnRowDoubleClick(grid);
        EXPECT_FALSE(screen->IsClosing()) << c.name << ": nothing selected";
        grid->Select(RowOf(*grid, area));
        // Without this check a missing row would look like a refused entry, since the screen stays
        // open in both cases.
        ASSERT_NE(grid->GetSelected(), -1) << c.name;
        screen->OnRowDoubleClick(grid);
        EXPECT_EQ(screen->IsClosing(), c.enters) << c.name;
        // Message 201 carries the area's id in two bytes, the low one first; the ids in this table
        // fit into the first byte.
        if (c.enters)
            ExpectReceived(201, { static_cast<uint8_t>(area), 0x00 });
    }
    // A message sent by a refused case would turn up here, or earlier in place of the one a later
    // case expects.
    ExpectNothingMoreSent();
}

TEST_F(MapScreenTest, DoubleClickingARowEntersTheAreaAndClosesTheScreen)
{
    // The two bytes of 0x0102 differ, so the message received below shows that the low byte goes
    // first. The player's level of 15 lies within 10 to 20.
    LoadAreas({ { 1, 1, 10 }, { 0x0102, 10, 20 } });
    IntrusivePtr<MapScreen> screen = Open();
    Frame();
    IntrusivePtr<GUIGrid> grid = screen->GetAreaGrid();
    ASSERT_EQ(grid->GetItemCount(), 2);
    Click(*grid->GetCells()[1]);
    // The second click on the same cell completes the double click. Cell 1 is the area 0x0102,
    // whose minimum level of 10 sorts it after area 1.
    Click(*grid->GetCells()[1]);
    ExpectReceived(201, { 0x02, 0x01 });
    // A closing screen stays on the stack for a while, so frames are run until it is gone, at most
    // 100 of them or one second of clock time.
    for (int frame = 0; frame < 100 && FindScreen<MapScreen>(kMapScreen); ++frame)
        Frame();
    EXPECT_FALSE(FindScreen<MapScreen>(kMapScreen));
}

// Either button only closes the screen, and no message for entering an area may go out.
TEST_F(MapScreenTest, OkAndCancelClose)
{
    for (const char* button : { "okbutton", "cancelbutton" }) {
        IntrusivePtr<MapScreen> screen = Open();
        Frame();
        IntrusivePtr<GUIComponent> component = screen->GetComponent(button);
        ASSERT_TRUE(component) << button;
        Click(*component);
        EXPECT_TRUE(screen->IsClosing()) << button;
    }
    ExpectNothingMoreSent();
}

TEST_F(MapScreenTest, RefilledEveryMinuteAndOnTheOnlineCountsKeepingSelectionAndScroll)
{
    std::vector<AreaSpec> many;
    // The minimum level rises with the id, so row 9 holds area 10 and the order is the same after
    // each refill.
    for (int16_t id = 1; id <= 12; ++id)
        many.push_back({ id, id, 50 });
    LoadAreas(many);
    IntrusivePtr<MapScreen> screen = Open();
    IntrusivePtr<GUIGrid> grid = screen->GetAreaGrid();
    ASSERT_EQ(grid->GetItemCount(), 12);
    grid->SetScrollPos(36);
    grid->Select(9);
    // Selecting must not scroll by itself. 36 is twice the row height of 18, so a refill that went
    // back to the top would show below.
    ASSERT_EQ(grid->GetScrollPos(), 36);
    const int64_t opened = screen->GetLastFill();
    // Holding the old item keeps it alive, so a new row cannot take its address and pass for the
    // same one.
    IntrusivePtr<GUIGridItem> before = grid->GetItem(9);

    // The three frames that follow fall 10 ms before the minute, exactly on it and 10 ms after it.
    // The fill happens only once more than a minute has passed, so the second frame still leaves
    // the rows alone.
    Advance(MapScreen::kRefillMs - 20);
    Frame();
    EXPECT_EQ(screen->GetLastFill(), opened) << "not yet a minute";
    Frame();
    Frame();
    EXPECT_GT(screen->GetLastFill(), opened + MapScreen::kRefillMs);
    EXPECT_NE(grid->GetItem(9), before) << "new rows";
    EXPECT_EQ(grid->GetSelected(), 9);
    EXPECT_EQ(grid->GetScrollPos(), 36);

    // Message 205: 40 players in area 3.
    before = grid->GetItem(9);
    // One second is far too short for the timed refill, so new rows can only come from the
    // message, and the fill time differs from the last one.
    Advance(1000);
    Wire counts;
    counts << uint16_t { 1 } << int16_t { 3 } << uint16_t { 40 } << int16_t { 0 };
    ASSERT_TRUE(DeliverFrame(peer, *client, Message(205, counts.Get())));
    // No screen frame has run since the clock was moved, so the delivery of the message refilled
    // the grid by itself.
    EXPECT_EQ(screen->GetLastFill(), Application::Instance()->GetTimer()->GetTime());
    EXPECT_EQ(LocationManager::Instance()->GetArea(3)->onlineCount, 40);
    EXPECT_NE(grid->GetItem(9), before);
    EXPECT_EQ(grid->GetSelected(), 9);
    EXPECT_EQ(grid->GetScrollPos(), 36);
}

}
