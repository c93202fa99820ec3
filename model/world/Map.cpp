/*
 * Combines the obstacle values of the items on a battle map into one cached matrix and answers
 * passability, line of sight and visibility from it. Adding or removing an item marks the cache
 * dirty, and the next query that needs it rebuilds it from the item list. Lines of cells come from
 * RouteManager and are checked cell by cell against the cache. Markers and view zones use these
 * checks to build a fresh visibility matrix, in which a cell holds the highest level that reaches
 * it.
 */
#include "model/world/Map.h"

#include "model/world/RouteManager.h"

#include <algorithm>

namespace {

constexpr float kSightDistance = 10000.0f;
// An obstacle of 1 still lets sight through; 2 and above stop it.
constexpr int32_t kSightThreshold = 1;

float Distance(const CellPoint& a, const CellPoint& b)
{
    return (a - b).Length();
}

}

Map::Map(int16_t width, int16_t height)
    : ground(MakeCounted<Matrix<int32_t>>(width, height))
    , width(width)
    , height(height)
{
}

Map::~Map()
{
    for (const IntrusivePtr<MapItem>& item : m_items)
        item->SkipDestructionEffect();
}

void Map::AddItem(const IntrusivePtr<MapItem>& item, int32_t delay)
{
    dirty = true;
    item->visualsOn = true;
    item->SetState(item->GetState(), delay);
    m_items.push_back(item);
}

void Map::RemoveItem(const IntrusivePtr<MapItem>& item)
{
    dirty = true;
    std::erase(m_items, item);
}

IntrusivePtr<MapItem> Map::FindItem(int64_t id) const
{
    for (const IntrusivePtr<MapItem>& item : m_items) {
        if (item->id == id)
            return item;
    }
    return nullptr;
}

IntrusivePtr<MapItem> Map::FindItemAt(const CellPoint& cell, int32_t type, bool stateOffset) const
{
    for (const IntrusivePtr<MapItem>& item : m_items) {
        const MapObjectProto& proto = *item->GetPrototype();
        if (proto.type != type)
            continue;
        CellPoint reference = item->cell;
        // The door is looked for where its state puts its zone: at (4, 4) with a zone offset of
        // (1, 0), cell (5, 4) becomes local (0, 0). A negative state cannot index the list, so the
        // plain cell is used.
        if (type == MapObjectProto::kTypeDoor && stateOffset && !proto.elements.empty() && item->GetState() >= 0)
            reference += proto.elements.front()->states[item->GetState()].zoneOffset;
        CellPoint local = cell - reference;
        if (item->Covers(local.x, local.y))
            return item;
    }
    return nullptr;
}

void Map::FindItemsAt(const CellPoint& cell, MapItemList& items) const
{
    for (const IntrusivePtr<MapItem>& item : m_items) {
        CellPoint local = cell - item->cell;
        if (item->Covers(local.x, local.y))
            items.push_back(item);
    }
}

MapItemList Map::FindItemsOfType(int32_t type) const
{
    MapItemList found;
    for (const IntrusivePtr<MapItem>& item : m_items) {
        if (item->GetPrototype()->type == type)
            found.push_back(item);
    }
    return found;
}

void Map::RebuildObstacles()
{
    // generationMode and reserveMode shape the matrix but are plain fields, so set dirty after
    // changing them, or the old values stay in use.
    if (!dirty)
        return;
    m_obstacles = MakeCounted<Matrix<int32_t>>(width, height);
    for (const IntrusivePtr<MapItem>& item : m_items)
        AddObstaclesTo(*item, *m_obstacles);
    dirty = false;
}

// The larger value wins; a taken-away container or destroyed object stops blocking once the battle runs;
// while reserving, -1 wins over anything met before it.
void Map::AddObstaclesTo(const MapItem& item, Matrix<int32_t>& obstacles) const
{
    // An item that never took a valid state covers no cell.
    if (!item.GetPrototype() || !item.GetCellMatrix())
        return;
    const MapObjectProto& proto = *item.GetPrototype();
    const Matrix<int32_t>& values = *item.GetCellMatrix();
    bool gone = (proto.type == MapObjectProto::kTypeContainer || proto.type == MapObjectProto::kTypeDestructible)
        && item.GetState() == 0;
    bool counts = generationMode || !gone;
    for (int32_t row = 0; row < item.GetHeight(); ++row) {
        for (int32_t column = 0; column < item.GetWidth(); ++column) {
            int32_t x = item.cell.x + column;
            int32_t y = item.cell.y + row;
            if (!obstacles.IsInside(x, y))
                continue;
            int32_t value = values.At(column, row);
            int32_t& current = obstacles.At(x, y);
            // With reserveMode, -1 replaces a 2 already there, and a later 3 that counts replaces
            // the -1, so item order matters. Without it, -1 loses against 0 and leaves no trace.
            if ((value > current && counts) || (value == kReserved && reserveMode))
                current = value;
        }
    }
}

int32_t Map::GetObstacle(const CellPoint& cell)
{
    if (!IsInBounds(cell))
        return kOutsideObstacle;
    RebuildObstacles();
    return m_obstacles->AtPoint(cell);
}

// Works on a copy, as the cached matrix must keep the raw values for the line checks. With
// threshold 2, a 1 becomes 0 and a 2 stays 2; a -1 stays -1 in reserveMode and becomes 0
// otherwise. A value equal to the threshold blocks here, while in IsLineFree a cell must exceed
// it.
IntrusivePtr<Matrix<int32_t>> Map::GetPassability(int32_t threshold)
{
    RebuildObstacles();
    auto passability = MakeCounted<Matrix<int32_t>>(*m_obstacles);
    int32_t* values = passability->Data();
    size_t count = static_cast<size_t>(passability->GetWidth()) * static_cast<size_t>(passability->GetHeight());
    for (size_t i = 0; i < count; ++i)
        values[i] = GetCellPassability(values[i], threshold);
    return passability;
}

// Stops at the first cell above the threshold and writes the blocking cell just in that case. A
// line that is too long or has an end outside the map returns false with it untouched, so set it
// beforehand if it is read after a failure.
bool Map::IsLineFree(const CellPoint& from, const CellPoint& to, float maxDistance, int32_t threshold,
    CellPoint* blocking, bool reportPrevious)
{
    if (Distance(from, to) > maxDistance)
        return false;
    if (!IsInBounds(from) || !IsInBounds(to))
        return false;
    std::vector<CellPoint> line;
    RouteManager::GetLineCells(from, to, line);
    CellPoint previous = from;
    for (const CellPoint& cell : line) {
        if (GetObstacle(cell) > threshold) {
            if (blocking) {
                *blocking = reportPrevious ? previous : cell;
                return false;
            }
            // Without a request for the blocking cell, the target may itself be an obstacle, so a
            // wall can be seen though not what lies behind it.
            if (!(cell == to))
                return false;
        }
        previous = cell;
    }
    return true;
}

// An empty result means a free line or an end outside the map; the target's own obstacle is not
// listed.
std::vector<CellPoint> Map::GetBlockingCells(const CellPoint& from, const CellPoint& to, int32_t threshold)
{
    std::vector<CellPoint> blocking;
    if (!IsInBounds(from) || !IsInBounds(to))
        return blocking;
    std::vector<CellPoint> line;
    RouteManager::GetLineCells(from, to, line);
    for (const CellPoint& cell : line) {
        if (!(cell == to) && GetObstacle(cell) > threshold)
            blocking.push_back(cell);
    }
    return blocking;
}

void Map::SetMarker(const CellPoint& cell, float radius, int16_t level)
{
    if (!IsInBounds(cell))
        return;
    // A negative radius serves as a name: setting -2 again moves the marker already kept under -2
    // and leaves its level as it was. A radius of 0 or more appends another marker, even on the
    // same cell.
    if (radius < 0) {
        bool moved = false;
        for (MapMarker& marker : m_markers) {
            if (marker.radius == radius) {
                marker.cell = cell;
                moved = true;
            }
        }
        if (moved)
            return;
    }
    m_markers.push_back(MapMarker { cell, radius, level });
}

void Map::RemoveMarker(float radius)
{
    std::erase_if(m_markers, [radius](const MapMarker& marker) { return marker.radius == radius; });
}

// The radius is measured from the centre but sight from the eye, so an eye outside the map marks
// nothing. The marks must be as large as the map. Returns true if at least one cell was newly
// marked.
bool Map::MarkVisibleCells(const ViewZone& zone, const IntrusivePtr<Matrix<int32_t>>& marks)
{
    if (!marks)
        return false;
    bool marked = false;
    int32_t r = zone.radius;
    const int32_t right = std::min<int32_t>(zone.centre.x + r, width - 1);
    const int32_t bottom = std::min<int32_t>(zone.centre.y + r, height - 1);
    for (int32_t x = std::max(zone.centre.x - r, 0); x <= right; ++x) {
        for (int32_t y = std::max(zone.centre.y - r, 0); y <= bottom; ++y) {
            CellPoint cell(x, y);
            if (Distance(cell, zone.centre) > static_cast<float>(r) || !IsInBounds(cell))
                continue;
            if (marks->AtPoint(cell) >= 1)
                continue;
            if (IsLineFree(zone.eye, cell, kSightDistance, kSightThreshold, nullptr, false)) {
                marks->AtPoint(cell) = 1;
                marked = true;
            }
        }
    }
    return marked;
}

IntrusivePtr<Matrix<int32_t>> Map::BuildVisibility(const std::vector<ViewZone>& zones)
{
    RebuildObstacles();
    auto visibility = MakeCounted<Matrix<int32_t>>(width, height);
    for (const MapMarker& marker : m_markers)
        RevealAround(marker, *visibility);
    for (const ViewZone& zone : zones)
        MarkVisibleCells(zone, visibility);
    return visibility;
}

void Map::RevealAround(const MapMarker& marker, Matrix<int32_t>& visibility)
{
    // A reported radius may be anything: no reach for NaN, none beyond the map for a huge one.
    if (!(marker.radius >= 0.0f))
        return;
    const int32_t mapReach = std::max(width, height);
    // Limited before the conversion, since a float too large for int32_t has no defined result. A
    // radius of 2.7 gives a reach of 2, as cells 3 away lie outside it; IsLineFree then applies
    // the exact radius.
    const int32_t reach
        = marker.radius >= static_cast<float>(mapReach) ? mapReach : static_cast<int32_t>(marker.radius);
    const int32_t right = std::min<int32_t>(marker.cell.x + reach, width - 1);
    const int32_t bottom = std::min<int32_t>(marker.cell.y + reach, height - 1);
    for (int32_t x = std::max(marker.cell.x - reach, 0); x <= right; ++x) {
        for (int32_t y = std::max(marker.cell.y - reach, 0); y <= bottom; ++y) {
            CellPoint cell(x, y);
            if (!IsInBounds(cell) || visibility.AtPoint(cell) >= marker.level)
                continue;
            if (IsLineFree(marker.cell, cell, marker.radius, kSightThreshold, nullptr, false))
                visibility.AtPoint(cell) = marker.level;
        }
    }
}
