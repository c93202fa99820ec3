/*
 * Checks how the global map is built from XML and walked afterwards: its size, layers, terrains,
 * choice of landscape, blocked cells and routes. A test writes a small map as text, one character
 * a cell, passes it through Load and then looks at the storage's fields, at FindRoute or at the
 * log. The log serves as a window into the load, since a cell without a matching landscape is
 * reported there with its key. The storage is a single shared instance, so what one test loads
 * stays until the next load replaces it. The fixture attaches the log capture before the map is
 * loaded, or those lines would be missed.
 */
#include "core/app/Application.h"
#include "model/lobby/GlobalMapStorage.h"
#include "support/LogCapture.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The cost expected in routeCost for a cell that cannot be entered; a free cell is expected to
// hold 0.
constexpr int32_t kBlocked = 999999999;

const char* const kTerrains = "<terrain><sign>g</sign></terrain><terrain><sign>m</sign><obstacle/></terrain>";

// Returns the shared instance, so a reference kept from an earlier call shows the newest map. The
// parse is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
GlobalMapStorage& Load(const std::string& children)
{
    GlobalMapStorage& storage = *GlobalMapStorage::Instance();
    IntrusivePtr<XMLElement> element = ParseXmlText("<globalmap>" + children + "</globalmap>");
    EXPECT_NE(element, nullptr);
    storage.Load(element);
    return storage;
}

std::string Layer(const std::string& rows)
{
    return "<map>" + rows + "</map>";
}

// A water map of that size with land ("g") on the given cells.
std::string Rows(int32_t width, int32_t height, const std::vector<CellPoint>& land)
{
    // Starts with water everywhere and then overwrites the land cells. The cells index the rows
    // directly, so they must lie within width and height.
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (const CellPoint& cell : land)
        rows[static_cast<size_t>(cell.y)][static_cast<size_t>(cell.x)] = 'g';
    std::string text;
    for (const std::string& row : rows)
        text += row + "\n";
    return text;
}

// The text logged for a cell whose key no landscape matches. Tests that declare no landscapes use
// it to read the key of a chosen cell.
std::string UnknownLandscape(int32_t x, int32_t y, const std::string& key)
{
    return "GlobalMapStorage: unknown landscape found at: " + std::to_string(x) + ", " + std::to_string(y)
        + ", signature = " + key;
}

// Counts entries of exactly this level that contain the text, so the same words logged at another
// level do not add to the result.
size_t GlobalMapStorageCountLines(const LogCapture& capture, const std::string& text, int32_t level)
{
    const std::vector<LogCapture::Entry>& entries = capture.GetEntries();
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const LogCapture::Entry& entry) {
        return entry.level == level && entry.text.find(text) != std::string::npos;
    }));
}

class GlobalMap : public testing::Test {
protected:
    void SetUp() override
    {
        Application::Instance();
        // Attached anew for each test, which lets the tests expect exact line counts.
        capture = LogCapture::AttachToMainLog();
    }

    IntrusivePtr<LogCapture> capture;
};

TEST_F(GlobalMap, ShortRowsAtTheStartAndEndAreNotPartOfTheMap)
{
    // The two empty rows in front and the two blanks at the end are dropped, which leaves "ggg."
    // and "g.gg", a map of 4x2. Row 0 is therefore "ggg.", and the water at (1, 1) is the dot of
    // "g.gg".
    GlobalMapStorage& storage = Load(std::string(kTerrains) + Layer("\n\nggg.\ng.gg\n  "));
    EXPECT_EQ(storage.width, 4);
    EXPECT_EQ(storage.height, 2);
    EXPECT_TRUE(capture->ContainsAtLevel("GlobalMapStorage size: 4x2", LogLevelInfo.value));
    EXPECT_TRUE(storage.IsInside(CellPoint(3, 1)));
    // Width and height are exclusive bounds: x = 4 and y = 2 are already outside.
    EXPECT_FALSE(storage.IsInside(CellPoint(4, 1)));
    EXPECT_FALSE(storage.IsInside(CellPoint(0, 2)));
    EXPECT_FALSE(storage.IsInside(CellPoint(-1, 0)));
    EXPECT_EQ(storage.cells->At(1, 1)->terrain1, nullptr);
    EXPECT_EQ(storage.cells->At(2, 1)->terrain1, storage.terrains.at('g'));
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "does not fit", LogLevelWarning.value), 0u);
}

// A water cell and the key it must be logged with: nine digits near land, or a negative number
// farther out.
struct DepthCase {
    const char* name;
    CellPoint water;
    const char* key;
};

// One land cell at (3, 3) of a 12 x 12 map; the depth shows in the key of the water cell.
TEST_F(GlobalMap, WaterDepthFollowsTheNearestLandInTheWindow)
{
    // The nine digits run row by row from the upper left neighbour, 1 for land and 0 for water.
    // From (4, 4) the land at (3, 3) is the upper left neighbour, hence "100000000". At (5, 3) the
    // land is two columns away, outside the 3x3 pattern, yet the cell still gets a pattern of
    // zeros instead of a negative depth.
    const DepthCase cases[] = {
        { "two cells away orthogonally", { 5, 3 }, "000000000" },
        { "beside the land", { 4, 4 }, "100000000" },
        { "two cells away diagonally", { 5, 5 }, "-1" },
        { "three cells away", { 6, 3 }, "-1" },
        { "four cells away", { 7, 3 }, "-2" },
        { "no land in the window", { 3, 9 }, "-2" },
        { "far corner", { 11, 11 }, "-2" },
    };
    // No landscape is declared, so the keys come out in the log. No terrain is declared either,
    // and the g still counts as land.
    Load(Layer(Rows(12, 12, { { 3, 3 } })));
    for (const DepthCase& c : cases)
        EXPECT_TRUE(capture->Contains(UnknownLandscape(c.water.x, c.water.y, c.key))) << c.name;
    // For the land cell itself the fifth digit, the centre, is the 1.
    EXPECT_TRUE(capture->Contains(UnknownLandscape(3, 3, "000010000")));
}

TEST_F(GlobalMap, CellsOutsideTheMapCountAsWaterInTheKey)
{
    GlobalMapStorage& storage = Load(std::string(kTerrains) + Layer("ggg\nggg\nggg"));
    // The map is all land, so a 0 can only come from beyond the edge. Cell (0, 1) lacks the left
    // column, 011 in each row; (0, 0) also lacks the row above; (2, 2) lacks the right column and
    // the row below.
    EXPECT_TRUE(capture->Contains(UnknownLandscape(0, 1, "011011011")));
    EXPECT_TRUE(capture->Contains(UnknownLandscape(0, 0, "000011011")));
    EXPECT_TRUE(capture->Contains(UnknownLandscape(2, 2, "110110000")));
    EXPECT_TRUE(capture->Contains(UnknownLandscape(1, 1, "111111111")));
    // The depth is gone with the load.
    EXPECT_EQ(storage.depth, nullptr);
    // Without the depth there is nothing to build a pattern from, and the result is an empty
    // string even for a cell inside the map.
    EXPECT_EQ(storage.GetNeighbourPattern(CellPoint(1, 1)), "");
}

struct MatchCase {
    const char* pattern;
    const char* key;
    bool matches;
};

TEST(GlobalMapLandscape, StarsMatchAnyCharacterOfAKeyOfTheSameLength)
{
    // In "0*0000*00" the second and seventh characters are free, so "010000100" fits, while
    // "100000000" fails on its first. The length is compared too: nine stars do not take "-2", so
    // open water needs landscapes of its own.
    const MatchCase cases[] = {
        { "0*0000*00", "000000000", true },
        { "0*0000*00", "010000100", true },
        { "0*0000*00", "0x0000y00", true },
        { "0*0000*00", "100000000", false },
        { "0*0000*00", "000000001", false },
        { "0*0000*00", "0000000000", false },
        { "0*0000*00", "-2", false },
        { "-1", "-1", true },
        { "-1", "-2", false },
        { "*********", "-2", false },
        { "", "", true },
    };
    for (const MatchCase& c : cases) {
        GlobalMapLandscape landscape;
        landscape.case3x3 = c.pattern;
        EXPECT_EQ(landscape.Matches(c.key), c.matches) << c.pattern << " " << c.key;
    }
}

TEST_F(GlobalMap, TheFirstMatchingLandscapeInFileOrderWins)
{
    // The only land is at (0, 0). Its centre digit is 1, so landscapes 0, 1 and 2 would all fit
    // and the first is taken. Its neighbour (1, 0) has a 0 in the centre and falls to landscape 1.
    // Cell (3, 4) is far enough from land for the key "-2", which landscape 3 takes.
    GlobalMapStorage& storage = Load(std::string(kTerrains)
        + "<landscape><case3x3>****1****</case3x3><enableflip_h/></landscape>"
          "<landscape><case3x3>*********</case3x3></landscape>"
          "<landscape><case3x3>****1****</case3x3></landscape>"
          "<landscape><case3x3>-2</case3x3><enableflip_v/></landscape>"
          "<landscape><case3x3>-1</case3x3></landscape>"
        + Layer("g...\n....\n....\n....\n...."));
    ASSERT_EQ(storage.landscapes.size(), 5u);
    EXPECT_TRUE(storage.landscapes[0]->enableflip_h);
    EXPECT_TRUE(storage.landscapes[3]->enableflip_v);
    EXPECT_EQ(storage.cells->At(0, 0)->landscape, storage.landscapes[0]);
    EXPECT_EQ(storage.cells->At(1, 0)->landscape, storage.landscapes[1]);
    EXPECT_EQ(storage.cells->At(3, 4)->landscape, storage.landscapes[3]);
    // A key that nothing fits gives null: "-3" has the length of "-1" and "-2" but another digit,
    // and "1111" has a length no pattern has.
    EXPECT_EQ(storage.FindLandscape("-3"), nullptr);
    EXPECT_EQ(storage.FindLandscape("1111"), nullptr);
    EXPECT_EQ(storage.FindLandscape("111111111"), storage.landscapes[0]);
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "unknown landscape", LogLevelWarning.value), 0u);
}

TEST_F(GlobalMap, TerrainsNeedASignAndALaterOneReplacesAnEarlier)
{
    // Two errors are expected, for the terrain with no sign and the one with a backquote, so "gx"
    // passes as valid. One terrain remains under g, the last one. It replaces the earlier one as a
    // whole, which is why enableflip_h is false afterwards.
    GlobalMapStorage& storage = Load("<terrain><obstacle/></terrain>"
                                     "<terrain><sign>`</sign></terrain>"
                                     "<terrain><sign>gx</sign><enableflip_h/></terrain>"
                                     "<terrain><sign>g</sign><obstacle/><enableflip_v/>"
                                     "<node><layer>1</layer></node><node><layer>2</layer></node></terrain>");
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "GlobalMapStorage: invalid terrain found!", LogLevelError.value), 2u);
    ASSERT_EQ(storage.terrains.size(), 1u);
    const GlobalMapTerrain& terrain = *storage.terrains.at('g');
    EXPECT_TRUE(terrain.obstacle);
    EXPECT_FALSE(terrain.enableflip_h);
    EXPECT_TRUE(terrain.enableflip_v);
    ASSERT_EQ(terrain.nodes.size(), 2u);
    for (const IntrusivePtr<SceneNode>& node : terrain.nodes)
        EXPECT_TRUE(node->IsPixelSnap());
    // Terrains alone do not make a map: without a layer the size stays 0 and no cells are created.
    EXPECT_EQ(storage.width, 0);
    EXPECT_EQ(storage.cells, nullptr);
}

// What one cell must hold after all layers are read; 0 as a terrain stands for a null pointer.
struct CostCase {
    const char* name;
    CellPoint cell;
    bool blocked;
    char terrain1;
    char terrain2;
};

TEST_F(GlobalMap, LayersSetTheTerrainsAndTheBlockedCells)
{
    // Water blocks in layer 1 but changes nothing in the layers above: (1, 0) stays free under the
    // dot of layer 2. An obstacle blocks from any of the three layers, though the one in layer 3
    // is kept neither as terrain1 nor as terrain2. The unknown x leaves its cell without a
    // terrain, yet free.
    const CostCase cases[] = {
        { "land", { 0, 0 }, false, 'g', 0 },
        { "water of layer 1", { 2, 0 }, true, 0, 0 },
        { "obstacle of layer 1", { 3, 0 }, true, 'm', 0 },
        { "water in layer 2 over land", { 1, 0 }, false, 'g', 0 },
        { "land in layer 2", { 0, 1 }, false, 'g', 'g' },
        { "obstacle of layer 2", { 1, 1 }, true, 'g', 'm' },
        { "obstacle of layer 3", { 2, 1 }, true, 'g', 0 },
        { "unknown sign", { 3, 1 }, false, 0, 0 },
    };
    GlobalMapStorage& storage = Load(std::string(kTerrains) + Layer("gg.m\ngggx") + Layer("....\ngm..")
        + Layer("....\n..m."));
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "GlobalMapStorage: invalid sign found at: ", LogLevelWarning.value), 1u);
    EXPECT_TRUE(capture->ContainsAtLevel("GlobalMapStorage: invalid sign found at: 3, 1", LogLevelWarning.value));
    // Three layers, one size line: the size is settled once for the whole map.
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "GlobalMapStorage size: ", LogLevelInfo.value), 1u);
    for (const CostCase& c : cases) {
        const GlobalMapCell& cell = *storage.cells->AtPoint(c.cell);
        EXPECT_EQ(storage.routeCost->AtPoint(c.cell), c.blocked ? kBlocked : 0) << c.name;
        EXPECT_EQ(cell.terrain1 ? cell.terrain1->sign : 0, c.terrain1) << c.name;
        EXPECT_EQ(cell.terrain2 ? cell.terrain2->sign : 0, c.terrain2) << c.name;
    }
}

TEST_F(GlobalMap, RowsOfAnotherLengthAreReadWhereTheyOverlap)
{
    // The map is 4x4. In layer 1, row 1 lacks its fourth cell and row 2 has three too many, so its
    // m falls outside. Layer 2 has a row of one cell and a fifth row that lies wholly below the
    // map.
    GlobalMapStorage& storage = Load(std::string(kTerrains) + Layer("gggg\nggg\nggggggm\ngggg")
        + Layer("....\nm\n....\n....\n.mmmmm") + Layer("...m\n...."));
    ASSERT_EQ(storage.width, 4);
    ASSERT_EQ(storage.height, 4);
    // Layer 1: the missing cell is water, the extra ones are dropped.
    EXPECT_EQ(storage.routeCost->At(3, 1), kBlocked);
    EXPECT_EQ(storage.cells->At(3, 1)->terrain1, nullptr);
    EXPECT_EQ(storage.routeCost->At(3, 2), 0);
    // Layer 2: only the cells it has.
    EXPECT_EQ(storage.routeCost->At(0, 1), kBlocked);
    EXPECT_EQ(storage.routeCost->At(1, 1), 0);
    // Layer 3: two rows of four.
    EXPECT_EQ(storage.routeCost->At(3, 0), kBlocked);
    // One warning for a layer, not for a row: layers 1 and 2 each have two rows that do not fit.
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "GlobalMapStorage: map layer ", LogLevelWarning.value), 3u);
    for (const char* layer : { "map layer 1 ", "map layer 2 ", "map layer 3 " })
        EXPECT_EQ(GlobalMapStorageCountLines(*capture, layer, LogLevelWarning.value), 1u) << layer;
    EXPECT_FALSE(capture->Contains("invalid sign"));
}

TEST_F(GlobalMap, AMapTooLargeForItsSizeIsRefused)
{
    // Both maps exceed the limit by one: a single row of kMaxSide + 1 cells, and kMaxSide + 1 rows
    // because the loop below includes its bound.
    const std::string wide(GlobalMapStorage::kMaxSide + 1, 'g');
    std::string tall;
    for (size_t y = 0; y <= GlobalMapStorage::kMaxSide; ++y)
        tall += "ggg\n";
    for (const std::string& rows : { wide, tall }) {
        // A good map is loaded first, so the zeros and nulls below prove that the refusal also
        // clears what was there.
        Load(std::string(kTerrains) + Layer("ggg\nggg"));
        // The second layer would fit by itself; it must not supply the size in place of the
        // refused first one.
        GlobalMapStorage& storage = Load(std::string(kTerrains) + Layer(rows) + Layer("ggg\nggg"));
        EXPECT_EQ(storage.width, 0);
        EXPECT_EQ(storage.height, 0);
        EXPECT_EQ(storage.cells, nullptr);
        EXPECT_EQ(storage.routeCost, nullptr);
        EXPECT_TRUE(storage.FindRoute(CellPoint(0, 0), CellPoint(1, 1)).empty());
    }
    EXPECT_EQ(GlobalMapStorageCountLines(*capture, "GlobalMapStorage: map too large: ", LogLevelWarning.value), 2u);
}

TEST_F(GlobalMap, ALoadWithoutMapsEmptiesTheStorage)
{
    Load(std::string(kTerrains) + "<landscape><case3x3>-2</case3x3></landscape>" + Layer("ggg\nggg"));
    // An element without children replaces the previous content just as a full one does.
    GlobalMapStorage& storage = Load("");
    EXPECT_EQ(storage.width, 0);
    EXPECT_EQ(storage.cells, nullptr);
    EXPECT_TRUE(storage.terrains.empty());
    EXPECT_TRUE(storage.landscapes.empty());
    // A null element is accepted as well and leaves nothing loaded.
    storage.Load(nullptr);
    EXPECT_TRUE(storage.terrains.empty());
}

// The length counts cells, both ends included: 1 when start and target are the same, 0 when there
// is no route.
struct RouteCase {
    const char* name;
    const char* rows;
    CellPoint from;
    CellPoint to;
    size_t length;
};

// Every step goes to a free neighbour and never past a blocked corner.
void ExpectSoundRoute(const GlobalMapStorage& storage, const std::vector<CellPoint>& route, const char* name)
{
    for (size_t i = 0; i < route.size(); ++i) {
        EXPECT_NE(storage.routeCost->AtPoint(route[i]), kBlocked) << name << " " << i;
        if (i == 0)
            continue;
        const int32_t dx = route[i].x - route[i - 1].x;
        const int32_t dy = route[i].y - route[i - 1].y;
        EXPECT_TRUE(std::abs(dx) <= 1 && std::abs(dy) <= 1 && (dx != 0 || dy != 0)) << name << " " << i;
        if (dx == 0 || dy == 0)
            continue;
        // A diagonal step needs both cells it passes between to be free. From (0, 0) to (1, 1)
        // these are (1, 0) and (0, 1).
        EXPECT_NE(storage.routeCost->At(route[i - 1].x + dx, route[i - 1].y), kBlocked) << name << " " << i;
        EXPECT_NE(storage.routeCost->At(route[i - 1].x, route[i - 1].y + dy), kBlocked) << name << " " << i;
    }
}

TEST_F(GlobalMap, RoutesGoAroundBlockedCellsWithoutCuttingCorners)
{
    // With (1, 0) blocked, the way from (0, 0) to (1, 1) goes through (0, 1), 3 cells instead of
    // 2. Around the wall it takes four cells along the top row, one through the gap at (3, 1) and
    // four back along the bottom row, 9 in all, since no corner may be cut.
    const RouteCase cases[] = {
        { "open diagonal", "ggg\nggg\nggg", { 0, 0 }, { 2, 2 }, 3 },
        { "around an obstacle", "ggg\ngmg\nggg", { 0, 0 }, { 2, 2 }, 5 },
        { "diagonal beside a blocked cell", "gmg\nggg\nggg", { 0, 0 }, { 1, 1 }, 3 },
        { "diagonal beside water", "g.g\nggg\nggg", { 0, 0 }, { 1, 1 }, 3 },
        { "around a wall", "gggg\nmmmg\ngggg", { 0, 0 }, { 0, 2 }, 9 },
        { "the same cell", "ggg\nggg\nggg", { 1, 1 }, { 1, 1 }, 1 },
        { "cut off by an obstacle", "ggg\nmmm\nggg", { 0, 0 }, { 0, 2 }, 0 },
        { "cut off by water", "g.g\ng.g\ng.g", { 0, 0 }, { 2, 0 }, 0 },
        { "target outside", "ggg\nggg\nggg", { 0, 0 }, { 3, 0 }, 0 },
        { "start outside", "ggg\nggg\nggg", { -1, 0 }, { 1, 0 }, 0 },
    };
    for (const RouteCase& c : cases) {
        GlobalMapStorage& storage = Load(std::string(kTerrains) + Layer(c.rows));
        std::vector<CellPoint> route = storage.FindRoute(c.from, c.to);
        // The exact length shows that the route is also the shortest; the checks further down
        // cover its steps.
        ASSERT_EQ(route.size(), c.length) << c.name;
        // An empty route has no front or back to look at.
        if (route.empty())
            continue;
        EXPECT_EQ(route.front(), c.from) << c.name;
        EXPECT_EQ(route.back(), c.to) << c.name;
        ExpectSoundRoute(storage, route, c.name);
    }
}

}
