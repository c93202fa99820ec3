// Map generation from settings of 25², 50², 100² and 200² cells with the same density of compounds, beside a
// baseline that makes the same number of draws and writes every ground and obstacle cell once.
#include "core/app/Application.h"
#include "model/world/MapSetting.h"
#include "support/XmlText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The area that the counts given to AddItem refer to: 2,500 cells, a map of 50 by 50.
constexpr int32_t kDensityArea = 2500;
// Shared by both benchmarks: the baseline's draw count matches the road only while both start from
// the same seed.
constexpr uint32_t kSeed = 1;

// A w x h block of the obstacle value, without pictures.
IntrusivePtr<MapObjectProto> Block(const std::string& name, int32_t type, int32_t w, int32_t h, int32_t obstacle)
{
    // Builds the prototype through the XML parser, one element per cell, with coordinates starting
    // at 0. A 2 x 2 block of value 4 gives four elements, each with a first state holding the 4
    // and an empty second one. The name goes in unescaped, so it must not contain markup
    // characters.
    std::string text = "<mapobject><name>" + name + "</name><type>" + std::to_string(type) + "</type>";
    for (int32_t x = 0; x < w; ++x) {
        for (int32_t y = 0; y < h; ++y) {
            text += "<mapelement><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><state><obstacletype>"
                + std::to_string(obstacle) + "</obstacletype></state><state/></mapelement>";
        }
    }
    return MapObjectProto::Parse(*ParseXmlText(text + "</mapobject>"));
}

// The group has a single candidate, so there is no choice between prototypes; the offset is in
// cells within the compound.
IntrusivePtr<MapElementGroup> Group(const IntrusivePtr<MapObjectProto>& proto, int32_t x, int32_t y, float chance)
{
    auto group = MakeCounted<MapElementGroup>();
    group->offset = CellPoint(x, y);
    group->candidates.push_back(proto);
    group->chance = chance;
    return group;
}

// Width and height must be set on the setting before this call, since the limit is scaled from
// them.
void AddItem(MapSetting& setting, const IntrusivePtr<MapCompound>& compound, float chance, int32_t perDensityArea)
{
    auto item = MakeCounted<SettingItem>();
    item->compounds.push_back(compound);
    item->chance = chance;
    int32_t area = int32_t(setting.width) * setting.height;
    // Integer division rounds down, and the floor of 1 keeps an item from vanishing on small maps.
    // For 3 per 2,500 cells, a 25 x 25 map gives 1875 / 2500 = 0, raised to 1, while 200 x 200
    // gives 48.
    item->maxcount = std::max(1, perDensityArea * area / kDensityArea);
    setting.compounds.push_back(item);
}

// A road across the middle, a chain wall, houses that keep away from the road and from other houses, crates,
// bushes, and rocks that keep away from crates.
IntrusivePtr<MapSetting> MakeSetting(int32_t side)
{
    auto setting = MakeCounted<MapSetting>();
    setting->width = static_cast<uint16_t>(side);
    setting->height = static_cast<uint16_t>(side);
    auto road = MakeCounted<FillGround>();
    // The same ground value that the houses list in avoidGround below; the two have to change
    // together.
    road->kind = 2;
    road->y = static_cast<int16_t>(side / 2);
    road->w = static_cast<int16_t>(side);
    road->h = 2;
    setting->fillGrounds.push_back(road);

    // Each prototype is made once and shared by pointer, so the avoid lists below refer to the
    // very objects that the groups hold.
    IntrusivePtr<MapObjectProto> bush = Block("bush", 0, 1, 1, 1);
    IntrusivePtr<MapObjectProto> rock = Block("rock", 0, 1, 1, 2);
    IntrusivePtr<MapObjectProto> shed = Block("shed", 0, 2, 2, 4);
    IntrusivePtr<MapObjectProto> door = Block("door", 1, 1, 1, 3);
    IntrusivePtr<MapObjectProto> crate = Block("crate", 2, 1, 1, 2);
    IntrusivePtr<MapObjectProto> wall = Block("wall", 0, 2, 2, 4);

    auto chain = MakeCounted<MapCompound>();
    chain->maxSegmentCount = 6;
    chain->chainPieces[MapCompound::kWallLeft] = wall;
    chain->chainPieces[MapCompound::kWallRight] = wall;
    chain->needGround = { 0, 3 };
    AddItem(*setting, chain, 0.7f, 2);

    auto house = MakeCounted<MapCompound>();
    // The two sheds cover columns 0 to 3 of rows 0 and 1; the door and the crate sit in row 2
    // below them, at columns 1 and 3.
    house->groups = { Group(shed, 0, 0, 1.0f), Group(shed, 2, 0, 1.0f), Group(door, 1, 2, 1.0f),
        Group(crate, 3, 2, 0.6f) };
    house->replaceGround = 1;
    house->avoidGround = { 2 };
    // The shed is the house's own building block, which is how one house comes to avoid another.
    house->avoidMapObjects = { shed };
    house->avoidDistance = 3.0f;
    AddItem(*setting, house, 0.8f, 3);

    auto crates = MakeCounted<MapCompound>();
    crates->groups = { Group(crate, 0, 0, 1.0f), Group(crate, 1, 0, 0.7f), Group(crate, 0, 1, 0.4f) };
    crates->tiles.push_back({ 2, 0, 2, 2, 1, 1, { rock, bush } });
    AddItem(*setting, crates, 0.6f, 6);

    auto bushes = MakeCounted<MapCompound>();
    bushes->groups = { Group(bush, 0, 0, 1.0f), Group(bush, 1, 1, 0.5f), Group(rock, 2, 0, 0.3f) };
    bushes->needGround = { 0 };
    AddItem(*setting, bushes, 1.0f, 12);

    auto rocks = MakeCounted<MapCompound>();
    rocks->groups = { Group(rock, 0, 0, 1.0f), Group(rock, 1, 0, 0.25f) };
    rocks->avoidMapObjects = { crate };
    rocks->avoidDistance = 2.0f;
    AddItem(*setting, rocks, 0.5f, 8);
    return setting;
}

// The benchmark argument is the number of cells, so the side is its root: 40000 gives 200.
// Rounding rather than truncating guards against a root that lands just below the whole number.
int32_t Side(const benchmark::State& state)
{
    return static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(state.range(0)))));
}

void BM_MapGenerate_Road(benchmark::State& state)
{
    Application::Instance();
    IntrusivePtr<MapSetting> setting = MakeSetting(Side(state));
    size_t items = 0;
    for (auto _ : state) {
        // A new generator with the same seed on each pass repeats the same sequence of draws, so
        // iterations do comparable work. The map is also released within the timed loop.
        Random random;
        random.SetSeed(kSeed);
        MapDynamicObjectList dynamicObjects;
        IntrusivePtr<Map> map = setting->Generate(random, dynamicObjects, 0);
        items = map->GetItems().size();
        benchmark::DoNotOptimize(map->checkValue);
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same draws and one write per ground and obstacle cell.
void BM_MapGenerate_Baseline(benchmark::State& state)
{
    Application::Instance();
    int32_t side = Side(state);
    IntrusivePtr<MapSetting> setting = MakeSetting(side);
    Random counter;
    counter.SetSeed(kSeed);
    MapDynamicObjectList dynamicObjects;
    // One untimed generation, run just to learn how many numbers it draws for this side and seed.
    setting->Generate(counter, dynamicObjects, 0);
    const int32_t draws = counter.GetDrawCount();
    for (auto _ : state) {
        Random random;
        random.SetSeed(kSeed);
        // The matrices are made anew in each iteration, so their allocation is part of the
        // baseline's time.
        Matrix<int32_t> ground(side, side);
        Matrix<int32_t> obstacles(side, side);
        uint32_t sum = 0;
        for (int32_t i = 0; i < draws; ++i)
            sum += random.Next();
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                // The cell values come from the sum so that the draws have a visible use and
                // cannot be optimized away. A sum of 29 gives ground 29 & 7 = 5 and obstacle (29
                // >> 3) & 3 = 3. Overflow of the unsigned sum merely wraps.
                ground.At(x, y) = static_cast<int32_t>(sum & 7);
                obstacles.At(x, y) = static_cast<int32_t>((sum >> 3) & 3);
            }
        }
        benchmark::DoNotOptimize(ground.Data());
        benchmark::DoNotOptimize(obstacles.Data());
    }
    // Counts cells, as the road does, so the two rates compare directly across sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Registers cell counts, not sides: 625, 2500, 10000 and 40000. They must stay perfect squares,
// because Side takes the root back.
void Sizes(benchmark::internal::Benchmark* benchmark)
{
    for (int64_t side : { 25, 50, 100, 200 })
        benchmark->Arg(side * side);
    benchmark->Unit(benchmark::kMicrosecond);
}

}

BENCHMARK(BM_MapGenerate_Road)->Apply(Sizes);
BENCHMARK(BM_MapGenerate_Baseline)->Apply(Sizes);
