/*
 * Checks that generating a map from a setting draws from a seeded random stream in a fixed order
 * and ends in the expected map. The first fixture builds tiny settings by hand, so that draw
 * counts and cells can be worked out on paper. The second loads the project's own settings through
 * MapRepository and compares them with recorded results. Draw counts are tested as closely as the
 * maps themselves, because one draw more or less shifts all the values that follow it in the
 * stream.
 */
#include "support/MapGenText.h"
#include "battle/view/MapView.h"
#include "model/world/MapRepository.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace {

// Ground kinds as they stand in the map's ground matrix. The roads test prints them as single
// digits, so they have to stay below ten.
constexpr int kMapGeneratorRoad = 2;
constexpr int kRoadside = 3;
constexpr int kMapGeneratorWall = 4;

class MapGeneratorTest : public MapGenFiles {
protected:
    IntrusivePtr<MapObjectProto> stone { MakeBlockObject("stone", 0, 1, 1) };
    // The container type matters here: the fixed compound test reads it back as the kind of the
    // dynamic object that generation reports.
    IntrusivePtr<MapObjectProto> chest { MakeBlockObject("chest", MapObjectProto::kTypeContainer, 1, 1) };
};

TEST_F(MapGeneratorTest, ASettingWithoutContentMakesNoDraw)
{
    MapSetting setting;
    setting.width = 40;
    setting.height = 30;
    GenerationSummary summary = Generate(setting, 777, 0xC0);
    // With nothing to place no number is drawn, so the check value is still the seed itself, even
    // though both flag bits of 0xC0 are set.
    EXPECT_EQ(summary.checkValue, 777u);
    EXPECT_EQ(summary.draws, 0);
    EXPECT_EQ(MapView::Instance()->GetWidth(), 40);
    EXPECT_FALSE(MapView::Instance()->GetBackground());
}

TEST_F(MapGeneratorTest, FixedCompoundsStandAtTheCentreShiftedByTheDispersion)
{
    auto setting = MakeCounted<MapSetting>();
    setting->width = 40;
    setting->height = 30;
    auto entry = MakeCounted<FixedCompound>();
    // One negative coordinate is enough to put the compound at the centre. The 7 is ignored, and
    // the item lands on (40 / 2, 30 / 2) = (20, 15).
    entry->position = CellPoint(-1, 7);
    entry->compounds.push_back(MakeCompound({ MakeGroup(chest, 0, 0) }));
    setting->fixedCompounds.push_back(entry);

    Random random;
    random.SetSeed(1);
    MapDynamicObjectList dynamicObjects;
    IntrusivePtr<Map> map = setting->Generate(random, dynamicObjects, 0);
    ASSERT_EQ(map->GetItems().size(), 1u);
    EXPECT_EQ(map->GetItems().front()->cell, CellPoint(20, 15));
    EXPECT_EQ(random.GetDrawCount(), 1 + 1 + 2);
    ASSERT_EQ(dynamicObjects.size(), 1u);
    EXPECT_EQ(dynamicObjects.front()->kind, MapObjectProto::kTypeContainer);
    EXPECT_EQ(dynamicObjects.front()->cell, CellPoint(20, 15));
    // The placed item also marks its cell in the ground matrix, which would otherwise read 0
    // there.
    EXPECT_EQ(map->ground->At(20, 15), 5);
    EXPECT_FALSE(map->reserveMode);
    EXPECT_TRUE(map->dirty);

    entry->dispersion = 2;
    // A dispersion of 2 may move the centre by up to two cells each way on both axes, hence 18 to
    // 22 around 20 and 13 to 17 around 15. The seed is printed on failure so that the case can be
    // repeated.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        random.SetSeed(seed);
        map = setting->Generate(random, dynamicObjects, 0);
        CellPoint cell = map->GetItems().front()->cell;
        EXPECT_TRUE(cell.x >= 18 && cell.x <= 22 && cell.y >= 13 && cell.y <= 17) << seed;
    }
    entry->position = CellPoint(5, -1);
    entry->chance = 0.0f;
    // A new generator is used so that its draw count covers this one generation only.
    Random fresh;
    fresh.SetSeed(1);
    map = setting->Generate(fresh, dynamicObjects, 0);
    EXPECT_TRUE(map->GetItems().empty());
    // A compound refused by its chance still costs the one draw that decided it, and nothing more
    // is drawn for it.
    EXPECT_EQ(fresh.GetDrawCount(), 1);
}

// The flags gate entries that have an important level: level 1 goes with 0x40 and level 2 with
// 0x80, while level -1 matches neither bit. A gated entry costs no draw at all, unlike one that
// fails its chance, so the expected count is 0 and not 1.
TEST_F(MapGeneratorTest, ImportantCompoundsFollowTheFlagsAndStopAfterTheFirst)
{
    const struct {
        int level;
        uint16_t flags;
        int32_t draws;
        size_t items;
    } cases[] = {
        { 1, 0, 0, 0 },
        { 1, 0x40, 6, 1 },
        { 2, 0x40, 0, 0 },
        { 2, 0x80, 6, 1 },
        { -1, 0xC0, 0, 0 },
    };
    for (const auto& test : cases) {
        IntrusivePtr<MapSetting> setting = MakeSingleCompoundSetting(MakeCompound({ MakeGroup(stone, 0, 0) }), 50, 50);
        setting->compounds.front()->maxcount = 3;
        setting->compounds.front()->importantlevel = test.level;
        // The same entry is listed twice and allows three compounds each time. One item in the
        // result therefore shows that generation stopped after the first compound, and did not
        // merely run out of entries.
        setting->compounds.push_back(setting->compounds.front());
        GenerationSummary summary = Generate(*setting, 1, test.flags);
        EXPECT_EQ(summary.draws, test.draws) << test.level << " " << test.flags;
        // The summary writes one line per item, so counting line ends counts the items.
        EXPECT_EQ(std::count(summary.items.begin(), summary.items.end(), '\n'), static_cast<long>(test.items));
    }
}

TEST_F(MapGeneratorTest, ChancesCountInStepsOfAHundredThousandth)
{
    // The first fraction of seed 144025 is 0.000015.
    const struct {
        float chance;
        // The fraction lies between the two chances. Against 0.00002 it passes and the compound is
        // placed for 6 draws in all; against 0.00001 it fails, and the chance draw remains the
        // only one.
        int32_t draws;
    } cases[] = { { 0.00002f, 6 }, { 0.00001f, 1 } };
    for (const auto& test : cases) {
        IntrusivePtr<MapSetting> setting = MakeSingleCompoundSetting(MakeCompound({ MakeGroup(stone, 0, 0) }), 50, 50);
        setting->compounds.front()->chance = test.chance;
        EXPECT_EQ(Generate(*setting, 144025, 0).draws, test.draws) << test.chance;
    }
}

TEST_F(MapGeneratorTest, RoadsGetARoadsideMarginOverTerrainOnly)
{
    MapSetting setting;
    setting.width = 10;
    setting.height = 10;
    // The wall at (1, 1) lies inside the margin of the road at (0, 0), to show that the margin
    // does not overwrite it. The second road stands in the last corner, where half of its margin
    // would fall outside the map.
    for (auto [kind, x, y] : { std::tuple { kMapGeneratorRoad, 0, 0 }, std::tuple { kMapGeneratorWall, 1, 1 }, std::tuple { kMapGeneratorRoad, 9, 9 } }) {
        auto fill = MakeCounted<FillGround>();
        fill->kind = kind;
        fill->x = static_cast<int16_t>(x);
        fill->y = static_cast<int16_t>(y);
        fill->w = 1;
        fill->h = 1;
        setting.fillGrounds.push_back(fill);
    }
    Random random;
    random.SetSeed(1);
    MapDynamicObjectList dynamicObjects;
    IntrusivePtr<Map> map = setting.Generate(random, dynamicObjects, 0);
    std::string rows;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            rows += static_cast<char>('0' + map->ground->At(x, y));
        rows += '\n';
    }
    // The margin is two cells wide and includes the diagonals: the road at (0, 0) turns x and y
    // from 0 to 2 into roadside, and row and column 3 stay terrain. The 4 in the second row is the
    // untouched wall.
    EXPECT_EQ(rows, "2330\n3430\n3330\n0000\n");
    // From the road at (9, 9) the margin reaches back two cells, to 9 - 2 = 7 on both axes.
    EXPECT_EQ(map->ground->At(7, 7), kRoadside);
}

// Goldens of the project's map settings. A change here means the client no longer draws as the server does.
// Setting 3, seed 1: every draw with its kind, value and count, then the items in order.
const char* const kYardTrace =
    "F 0.744979 1\nN 3357697732 2\nF 0.151687 3\nN 3884301853 4\n"
    "F 0.270585 5\nN 1030515439 6\nF 0.243634 7\nN 1924046133 8\n"
    "N 1767033644 9\nN 3750874379 10\nN 373922001 11\nN 1844564511 12\n"
    "N 3673162031 13\nN 3250205480 14\nF 0.711179 15\nN 2179619335 16\n"
    "F 0.280886 17\nN 2930230174 18\nF 0.402685 19\nN 2503864732 20\n"
    "F 0.763877 21\nN 3104646047 22\nN 255760467 23\nN 10044683 24\n"
    "N 2166748241 25\nN 811498695 26\nN 3289152841 27\nF 0.577140 28\n"
    "N 1292297296 29\nF 0.840960 30\nN 2504422712 31\nF 0.867420 32\n"
    "F 0.473785 33\nN 756207878 34\nN 122505152 35\nF 0.965412 36\n"
    "F 0.143779 37\nN 3871005601 38\nF 0.468008 39\nN 2796026180 40\n"
    "F 0.081495 41\nN 3707908300 42\nF 0.691625 43\nN 4135324518 44\n"
    "N 1158222335 45\nF 0.734001 46\nN 3139739533 47\nF 0.183345 48\n"
    "N 3999066826 49\nF 0.280294 50\nN 3821682685 51\nF 0.679868 52\n"
    "N 2140579096 53\nN 2146803661 54\nF 0.386235 55\nN 2990187438 56\n"
    "F 0.715359 57\nN 2785865984 58\nF 0.391135 59\nN 2198547065 60\n"
    "F 0.248764 61\nN 2346349049 62\nN 3601844874 63\nN 120729893 64\n";
// The order of the lines is part of the golden, as the items are described in the order of the
// map's list.
const char* const kYardItems =
    "container-crate 6 9 0\nbarrel 7 9 0\nbag 6 10 0\nbarrel 8 9 0\n"
    "barrel 8 10 0\nrock 9 9 0\nrock 9 10 0\ncontainer-crate 17 16 0\n"
    "barrel 18 16 0\nbarrel 19 16 0\nrock 19 17 0\nbarrel 20 16 0\n"
    "barrel 20 17 0\nbush 17 19 0\nbush 11 17 0\nbush 12 18 0\n"
    "bush 12 14 0\nrock 13 15 0\nbush 6 17 0\nrock 7 18 0\n"
    "bush 8 17 0\n";

class ProjectMapsTest : public MapGenFiles {
protected:
    // The data has to be in place before Preload, which would otherwise have no settings to read.
    ProjectMapsTest()
    {
        LinkAllData();
        MapRepository::Instance()->Preload();
    }
};

TEST_F(ProjectMapsTest, EverySettingLoadsWithWhatItNames)
{
    MapRepository* repository = MapRepository::Instance();
    ASSERT_EQ(repository->GetMapSettings().size(), 3u);
    IntrusivePtr<MapSetting> village = repository->GetMapSetting(1);
    ASSERT_TRUE(village);
    EXPECT_EQ(village->width, 60);
    EXPECT_EQ(village->height, 56);
    EXPECT_EQ(village->stuffPreset, "village");
    EXPECT_EQ(village->startPositions.size(), 2u);
    EXPECT_EQ(village->startPosition, CellPoint(30, 28));
    EXPECT_EQ(village->birds, (std::set<int64_t> { 1, 2 }));
    ASSERT_TRUE(village->soundSurround);
    EXPECT_EQ(village->soundSurround->items.size(), 2u);
    ASSERT_TRUE(village->background);
    EXPECT_EQ(village->background->elements.size(), 2u);
    EXPECT_EQ(village->fillGrounds.size(), 3u);
    EXPECT_EQ(village->fixedCompounds.size(), 3u);
    EXPECT_EQ(village->compounds.size(), 7u);
    EXPECT_TRUE(village->compounds.front()->compounds.front()->IsChain());
    IntrusivePtr<MapSetting> tutorial = repository->GetMapSetting(2);
    ASSERT_TRUE(tutorial && tutorial->script);
    EXPECT_EQ(tutorial->script->name, "tutorial1");
    EXPECT_TRUE(repository->GetMapSetting(3));
    // Broken references show up as log lines, so the test searches the log for their wording and
    // prints all of it on failure.
    for (const char* problem : { "prototype not found", "compound not found", "Invalid", "Unknown" })
        EXPECT_FALSE(capture->Contains(problem)) << capture->AllText();
}

// Writes a trace in the form of kYardTrace: F for a fraction with six decimals, N for an integer,
// then the step. A fraction of 0.744979 at step 1 becomes "F 0.744979 1". Differences beyond the
// sixth decimal do not show.
std::string DescribeTrace(const std::vector<Random::Draw>& trace)
{
    std::string text;
    char line[64];
    for (const Random::Draw& draw : trace) {
        if (draw.kind == Random::Draw::kFloat)
            std::snprintf(line, sizeof(line), "F %.6f %d\n", static_cast<double>(draw.fraction), draw.step);
        else
            std::snprintf(line, sizeof(line), "N %u %d\n", draw.value, draw.step);
        text += line;
    }
    return text;
}

TEST_F(ProjectMapsTest, TheYardDrawsInTheServersOrder)
{
    IntrusivePtr<MapSetting> yard = MapRepository::Instance()->GetMapSetting(3);
    ASSERT_TRUE(yard);
    Random random;
    random.SetSeed(1);
    std::vector<Random::Draw> trace;
    // The trace is attached before Generate, so that it starts with the very first draw.
    random.SetTrace(&trace);
    MapDynamicObjectList dynamicObjects;
    IntrusivePtr<Map> map = yard->Generate(random, dynamicObjects, 0);
    EXPECT_EQ(DescribeTrace(trace), kYardTrace);
    EXPECT_EQ(DescribeItems(map->GetItems()), kYardItems);
}

// One recorded generation: setting, seed and flags go in, and the rest must come out. The lists
// are kept as digests, so a mismatch tells that a list changed but not where.
struct Golden {
    uint16_t setting;
    uint32_t seed;
    uint16_t flags;
    uint32_t checkValue;
    int32_t draws;
    uint64_t items;
    uint64_t dynamicObjects;
    uint64_t decorations;
    uint64_t ground;
};

// The included text is pasted between the braces, so it may hold only rows in the field order of
// Golden.
const Golden kGoldens[] = {
#include "support/MapGeneratorGoldens.inc"
};

TEST_F(ProjectMapsTest, GenerationsMatchTheirGoldens)
{
    for (const Golden& golden : kGoldens) {
        IntrusivePtr<MapSetting> setting = MapRepository::Instance()->GetMapSetting(golden.setting);
        ASSERT_TRUE(setting);
        GenerationSummary summary = Generate(*setting, golden.seed, golden.flags);
        // A second run with the same input catches state that the first one leaves behind in the
        // shared setting or the view.
        GenerationSummary again = Generate(*setting, golden.seed, golden.flags);
        EXPECT_EQ(again.items, summary.items);
        char line[256];
        std::snprintf(line, sizeof(line),
            "{ %u, %u, 0x%02X, %uu, %d, 0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull, 0x%016" PRIX64
            "ull },",
            golden.setting, golden.seed, golden.flags, summary.checkValue, summary.draws, Digest(summary.items),
            Digest(summary.dynamicObjects), Digest(summary.decorations), summary.groundChecksum);
        // The line is the row this run would have in the golden table. Being in scope, it is added
        // to each failure below, so a wanted change can be copied from the test output.
        SCOPED_TRACE(line);
        EXPECT_EQ(summary.checkValue, golden.checkValue);
        EXPECT_EQ(summary.draws, golden.draws);
        EXPECT_EQ(Digest(summary.items), golden.items);
        EXPECT_EQ(Digest(summary.dynamicObjects), golden.dynamicObjects);
        EXPECT_EQ(Digest(summary.decorations), golden.decorations);
        EXPECT_EQ(summary.groundChecksum, golden.ground);
    }
}

}
