/*
 * Builds a battle map from a MapSetting by drawing from one random sequence. Generate lays the
 * ground first, then the fixed compounds, then the roadside margin, and last the random compounds,
 * which are tested against what already stands. Items that a compound yields go through
 * AddGeneratedItems into the map and, where they are not scenery, into the list of dynamic
 * objects. The order of the draws is part of the result: adding, dropping or swapping one changes
 * what follows it and the final state kept in checkValue.
 */
#include "model/world/MapCanvas.h"
#include "model/world/MapItemGrid.h"
#include "model/world/MapSetting.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kRoadGround = 2;
constexpr int32_t kRoadsideGround = 3;
constexpr int32_t kTerrainGround = 0;
constexpr int32_t kRoadsideReach = 2;
constexpr int32_t kPassabilityThreshold = 1;

// A shift of -d .. d: d - floor(float(float(r x 2d) + 0.5)).
int32_t DrawShift(Random& random, int16_t dispersion)
{
    float scaled = random.NextFloat() * static_cast<float>(2 * dispersion);
    float rounded = static_cast<float>(static_cast<double>(scaled) + 0.5);
    return dispersion - static_cast<int32_t>(std::floor(rounded));
}

bool PassesChance(float draw, float chance)
{
    // Both sides are cut to whole steps of 1/100000 and equality passes. For a chance of 0.25, a
    // draw of 0.250004 becomes 25000 and still succeeds, although it is the larger number.
    return std::trunc(static_cast<double>(draw) * MapSetting::kChanceGrain)
        <= std::trunc(static_cast<double>(chance) * MapSetting::kChanceGrain);
}

// Terrain round the road cell, within the ground, becomes roadside.
void MarkRoadside(Matrix<int32_t>& ground, int32_t x, int32_t y)
{
    // The square is clipped to the matrix: for x = 1 the left edge would be -1 and becomes 0, so
    // columns 0 to 3 are covered.
    const int32_t left = std::max(x - kRoadsideReach, 0);
    const int32_t right = std::min(x + kRoadsideReach, ground.GetWidth() - 1);
    const int32_t bottom = std::min(y + kRoadsideReach, ground.GetHeight() - 1);
    for (int32_t j = std::max(y - kRoadsideReach, 0); j <= bottom; ++j) {
        int32_t* row = ground.Data() + static_cast<size_t>(j) * static_cast<size_t>(ground.GetWidth());
        // Only plain terrain is replaced, so roads and other kinds of ground inside the square
        // keep their value. The end is right + 1 because std::replace stops before it.
        std::replace(row + left, row + right + 1, kTerrainGround, kRoadsideGround);
    }
}

bool IsAttemptAllowed(const SettingItem& item, int32_t placedImportant, uint16_t flags)
{
    if (item.importantlevel == 0)
        return true;
    // At most one important compound is placed per map, whichever item it comes from; a negative
    // level is never placed.
    if (placedImportant > 0 || item.importantlevel < 0)
        return false;
    // Level 1 looks only at its own flag and higher levels only at the other: with flags 0x80,
    // level 1 is refused and level 2 is allowed.
    if (item.importantlevel == 1)
        return (flags & MapSetting::kImportantFlag) != 0;
    return (flags & MapSetting::kVeryImportantFlag) != 0;
}

// The map's passability with threshold 1 as a rebuild from all its items would give it, kept up to date item by
// item: the same values without a rebuild and a copy for every attempt.
class GenerationPassability {
public:
    explicit GenerationPassability(const Map& map)
        : m_map(map)
        , m_obstacles(map.width, map.height)
        , m_passability(map.width, map.height)
    {
        for (const IntrusivePtr<MapItem>& item : map.GetItems())
            Add(*item);
    }

    void Add(const MapItem& item)
    {
        // Obstacles add up over all items, and the passability is then worked out again for the
        // item's own rectangle only. This relies on an item changing no obstacle outside that
        // rectangle.
        m_map.AddObstaclesTo(item, m_obstacles);
        for (int32_t row = 0; row < item.GetHeight(); ++row) {
            for (int32_t column = 0; column < item.GetWidth(); ++column) {
                int32_t x = item.cell.x + column;
                int32_t y = item.cell.y + row;
                // An item may hang over the edge: one of width 3 at x = -1 updates columns 0 and 1
                // only.
                if (m_obstacles.IsInside(x, y))
                    m_passability.At(x, y) = m_map.GetCellPassability(m_obstacles.At(x, y), kPassabilityThreshold);
            }
        }
    }

    const Matrix<int32_t>& Get() const { return m_passability; }

private:
    // Held by reference, so the map must outlive this object.
    const Map& m_map;
    Matrix<int32_t> m_obstacles;
    Matrix<int32_t> m_passability;
};

}

IntrusivePtr<Map> MapSetting::Generate(Random& random, MapDynamicObjectList& dynamicObjects, uint16_t flags) const
{
    auto map = MakeCounted<Map>(static_cast<int16_t>(width), static_cast<int16_t>(height));
    map->ground->Fill(kTerrainGround);
    if (background)
        background->Generate(random, *map->ground);
    else if (MapCanvas* canvas = MapCanvas::Get())
        canvas->Setup(static_cast<int16_t>(width), static_cast<int16_t>(height), nullptr);
    for (const IntrusivePtr<FillGround>& fill : fillGrounds)
        FillGroundRect(*map->ground, fill->x, fill->y, fill->w, fill->h, fill->kind);
    dynamicObjects.clear();
    for (const IntrusivePtr<FixedCompound>& entry : fixedCompounds)
        PlaceFixedCompound(*entry, *map, random, dynamicObjects);
    // Must follow the background, the rectangles and the fixed compounds, so that road cells
    // present by then get their margin, and precede the random compounds, which are given the
    // ground with the roadside in it.
    AddRoadsideMargin(*map->ground);
    PlaceRandomCompounds(*map, random, dynamicObjects, flags);
    map->reserveMode = false;
    map->dirty = true;
    // Taken after the last draw, so it reflects the whole sequence that built this map.
    map->checkValue = random.GetState();
    return map;
}

void MapSetting::PlaceFixedCompound(
    const FixedCompound& entry, Map& map, Random& random, MapDynamicObjectList& dynamicObjects) const
{
    // The draw is made even when the chance is 1, so every entry uses up at least one number.
    if (entry.chance < random.NextFloat())
        return;
    CellPoint position = entry.position;
    // Only x decides; a y that was set is then ignored. A map of 50 by 50 gives (25, 25).
    if (position.x < 0)
        position = CellPoint(static_cast<int16_t>(width) / 2, static_cast<int16_t>(height) / 2);
    if (entry.dispersion > 0) {
        // The shift of x is drawn before that of y, in separate statements that fix the order.
        // Without dispersion nothing is drawn.
        position.x = static_cast<int16_t>(position.x + DrawShift(random, entry.dispersion));
        position.y = static_cast<int16_t>(position.y + DrawShift(random, entry.dispersion));
    }
    MapItemList items;
    if (!entry.groundCompounds.empty()) {
        // The remainder picks the candidate: a draw of 7 among three gives index 1.
        const GroundCompound& ground = *entry.groundCompounds[random.Next() % entry.groundCompounds.size()];
        ground.Generate(position, random, *map.ground, items);
        AddGeneratedItems(map, items, dynamicObjects);
    }
    if (!entry.compounds.empty()) {
        const MapCompound& compound = *entry.compounds[random.Next() % entry.compounds.size()];
        compound.GenerateAt(position, *map.ground, random, items);
        AddGeneratedItems(map, items, dynamicObjects);
    }
}

void MapSetting::PlaceRandomCompounds(
    Map& map, Random& random, MapDynamicObjectList& dynamicObjects, uint16_t flags) const
{
    int32_t placedImportant = 0;
    MapItemList items;
    GenerationPassability passability(map);
    MapItemGrid placed(map.width, map.height);
    placed.Add(map.GetItems());
    for (const IntrusivePtr<SettingItem>& item : compounds) {
        // The maxcount limits attempts, not successes. An attempt refused by its importance draws
        // nothing, while one that fails its chance has used one number.
        for (int32_t k = 0; k < item->maxcount; ++k) {
            if (!IsAttemptAllowed(*item, placedImportant, flags))
                continue;
            if (!PassesChance(random.NextFloat(), item->chance))
                continue;
            const MapCompound& compound = *item->compounds[random.Next() % item->compounds.size()];
            if (!compound.Generate(passability.Get(), *map.ground, random, items, placed))
                continue;
            AddGeneratedItems(map, items, dynamicObjects);
            // The grid and the passability must both learn of the new items before the next
            // attempt, which would otherwise be tested against an outdated map.
            placed.Add(items);
            for (const IntrusivePtr<MapItem>& added : items)
                passability.Add(*added);
            if (item->importantlevel > 0)
                ++placedImportant;
        }
    }
}

void AddGeneratedItems(Map& map, const MapItemList& items, MapDynamicObjectList& dynamicObjects)
{
    for (const IntrusivePtr<MapItem>& item : items) {
        map.AddItem(item, 0);
        int32_t type = item->GetPrototype()->type;
        if (type != MapObjectProto::kTypeScenery)
            dynamicObjects.push_back(MakeCounted<MapDynamicObject>(type, item->GetState(), item->cell, 0));
    }
}

// A lone road cell at (5, 5) turns the terrain in columns 3 to 7 of rows 3 to 7 into roadside.
// Where the squares of neighbouring cells overlap, the second pass finds no terrain left to
// change.
void AddRoadsideMargin(Matrix<int32_t>& ground)
{
    // Row by row, as the matrix lies in memory; the order changes nothing, as no write makes a road cell.
    const int32_t width = ground.GetWidth();
    for (int32_t y = 0; y < ground.GetHeight(); ++y) {
        const int32_t* row = ground.Data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        const int32_t* end = row + width;
        for (const int32_t* road = std::find(row, end, kRoadGround); road != end;
             road = std::find(road + 1, end, kRoadGround))
            MarkRoadside(ground, static_cast<int32_t>(road - row), y);
    }
}
