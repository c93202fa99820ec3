/*
 * Maintains what one team knows of the objects on the map, as its own copies, and the visibility
 * that follows from them. Update merges a report in a fixed order: own objects first, since they
 * give sight, then changes to known foreign ones, repeated while they alter the sight, then newly
 * seen ones, and last the removal of those lost from view. The later steps judge by the visibility
 * the earlier ones built. m_dirty marks a change that calls for a new build, and both rebuild
 * methods clear it.
 */
#include "model/world/MapDynamicObjectManager.h"

#include <algorithm>
#include <bit>
#include <unordered_map>
#include <vector>

namespace {

constexpr float kMinViewRadius = 0.1f;
constexpr int16_t kTeamlessViewLevel = 1000;

// Bit for bit, so that a NaN radius counts as the same as itself.
bool SameRadius(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Order counts: the same markers in another order are taken as different, which costs no more than
// a needless rebuild.
bool SameMarkers(const std::vector<MapMarker>& a, const std::vector<MapMarker>& b)
{
    auto same = [](const MapMarker& x, const MapMarker& y) {
        return x.cell == y.cell && SameRadius(x.radius, y.radius) && x.level == y.level;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// Stricter than MapDynamicObject::Equals, which leaves out kind, id, team and levels; here a
// difference in any of them counts.
bool SameObject(const MapDynamicObject& a, const MapDynamicObject& b)
{
    return a.kind == b.kind && a.state == b.state && a.cell == b.cell && a.extra == b.extra && a.id == b.id
        && SameRadius(a.radius, b.radius) && a.team == b.team && a.viewLevel == b.viewLevel
        && a.stealthLevel == b.stealthLevel && a.hp == b.hp;
}

bool SameObjects(const std::vector<MapDynamicObject>& values, const MapDynamicObjectList& objects)
{
    auto same = [](const MapDynamicObject& value, const IntrusivePtr<MapDynamicObject>& object) {
        return SameObject(value, *object);
    };
    return std::equal(values.begin(), values.end(), objects.begin(), objects.end(), same);
}

// Copies the objects themselves, so the snapshot stays as it was when a later pass replaces
// entries of the list.
std::vector<MapDynamicObject> Values(const MapDynamicObjectList& objects)
{
    std::vector<MapDynamicObject> values;
    values.reserve(objects.size());
    for (const IntrusivePtr<MapDynamicObject>& object : objects)
        values.push_back(*object);
    return values;
}

// The known list while one pass merges a report into it: the first object of an id is found at once,
// and a replaced object leaves a hole that closes when the pass ends.
class MergeList {
public:
    // The list is held by reference and may contain null entries until this object is destroyed,
    // so code that walks the list must not run before then.
    explicit MergeList(MapDynamicObjectList& objects)
        : m_objects(objects)
    {
        for (size_t position = 0; position < objects.size(); ++position)
            m_byId[objects[position]->id].positions.push_back(position);
    }
    MergeList(const MergeList&) = delete;
    MergeList& operator=(const MergeList&) = delete;
    ~MergeList()
    {
        std::erase_if(m_objects, [](const IntrusivePtr<MapDynamicObject>& object) { return !object; });
    }

    const MapDynamicObject* First(int64_t id) const
    {
        // Null when the id is unknown or its known objects have all been replaced without a
        // successor.
        auto found = m_byId.find(id);
        if (found == m_byId.end() || found->second.first == found->second.positions.size())
            return nullptr;
        return m_objects[found->second.positions[found->second.first]].Get();
    }

    void Append(const MapDynamicObject& object)
    {
        // The size before the push is the index the new object gets.
        m_byId[object.id].positions.push_back(m_objects.size());
        m_objects.push_back(MakeCounted<MapDynamicObject>(object));
    }

    // The first known object of the reported id goes; a copy of the reported one joins at the end.
    void Replace(const MapDynamicObject& reported)
    {
        // Needs a known object of that id, so First must have returned one. With positions 2 and
        // 5, the object at 2 goes and the copy lands at, say, 9; First then yields the one at 5.
        // The slot is cleared before the copy is made, so the reported object must not be owned by
        // this list alone.
        IdPositions& known = m_byId[reported.id];
        m_objects[known.positions[known.first++]] = nullptr;
        Append(reported);
    }

private:
    // Positions of one id in list order; those before first are holes.
    struct IdPositions {
        std::vector<size_t> positions;
        size_t first { 0 };
    };

    MapDynamicObjectList& m_objects;
    std::unordered_map<int64_t, IdPositions> m_byId;
};

} // namespace

MapDynamicObjectManager::MapDynamicObjectManager(
    uint8_t team, const IntrusivePtr<Map>& map, const MapDynamicObjectList& objects)
    : m_map(map)
    , m_team(team)
{
    // Copies, so later changes to the caller's objects do not reach this list.
    for (const IntrusivePtr<MapDynamicObject>& object : objects)
        AddCopy(*object);
}

void MapDynamicObjectManager::AddCopy(const MapDynamicObject& object)
{
    m_objects.push_back(MakeCounted<MapDynamicObject>(object));
}

IntrusivePtr<MapDynamicObject> MapDynamicObjectManager::FindById(int64_t id) const
{
    for (const IntrusivePtr<MapDynamicObject>& object : m_objects) {
        if (object->id == id)
            return object;
    }
    return nullptr;
}

// Touches neither m_dirty nor the visibility, so the sight a removed object gave lasts until the
// next Rebuild.
bool MapDynamicObjectManager::RemoveById(int64_t id)
{
    IntrusivePtr<MapDynamicObject> known = FindById(id);
    if (!known)
        return false;
    std::erase(m_objects, known);
    return true;
}

std::vector<MapMarker> MapDynamicObjectManager::SightMarkers() const
{
    std::vector<MapMarker> markers;
    for (const IntrusivePtr<MapDynamicObject>& object : m_objects) {
        // A negative state or a radius up to the minimum gives no sight.
        if (object->radius <= kMinViewRadius || object->state < 0)
            continue;
        if (m_team != 0 && object->team != m_team)
            continue;
        // Team 0 sees through the objects of all teams, at one fixed level in place of their own.
        int16_t level = m_team != 0 ? object->viewLevel : kTeamlessViewLevel;
        markers.push_back(MapMarker { object->cell, object->radius, level });
    }
    return markers;
}

void MapDynamicObjectManager::Rebuild()
{
    // Kept so that RebuildUnlessSame can tell whether a new build would start from the same
    // markers.
    m_sightMarkers = SightMarkers();
    // Markers of the former build must go first, or sight from places since left would remain.
    m_map->ClearMarkers();
    for (const MapMarker& marker : m_sightMarkers)
        m_map->SetMarker(marker.cell, marker.radius, marker.level);
    m_visibility = m_map->BuildVisibility({});
    m_dirty = false;
}

void MapDynamicObjectManager::RebuildUnlessSame()
{
    // Compares markers alone, so it fits just where nothing else the visibility depends on has
    // changed since the last Rebuild.
    if (!SameMarkers(SightMarkers(), m_sightMarkers)) {
        Rebuild();
        return;
    }
    // Must be cleared here too: MergeChangedForeign returns this flag, and a stale one would count
    // as a change in the next pass.
    m_dirty = false;
}

void MapDynamicObjectManager::Update(const MapDynamicObjectList& reported)
{
    bool sightBuilt = MergeOwn(reported);
    MergeAllChangedForeign(reported, sightBuilt);
    AddNewlySeen(reported);
    DropLost();
}

bool MapDynamicObjectManager::IsSeen(const CellPoint& cell, int32_t stealthLevel) const
{
    // Before the first build nothing is seen. A cell of level 2 shows stealth levels up to 2, but
    // not 3.
    return m_visibility && m_visibility->IsInsidePoint(cell) && m_visibility->AtPoint(cell) >= stealthLevel;
}

bool MapDynamicObjectManager::IsVolatile(const MapDynamicObject& object) const
{
    if (object.kind == MapDynamicObject::kKindTrap || object.kind == MapDynamicObject::kKindUnit)
        return true;
    if (object.kind != MapDynamicObject::kKindContainer)
        return false;
    // A container counts as volatile just when the map has its item and that item is a bag; others
    // stay known once seen.
    IntrusivePtr<MapItem> item = m_map->FindItem(object.id);
    return item && item->IsBag();
}

bool MapDynamicObjectManager::MergeOwn(const MapDynamicObjectList& reported)
{
    {
        // The inner block closes the holes before Rebuild, which dereferences each entry of the
        // list.
        MergeList known(m_objects);
        for (const IntrusivePtr<MapDynamicObject>& object : reported) {
            if (!IsOwn(*object))
                continue;
            const MapDynamicObject* current = known.First(object->id);
            if (current && current->Equals(*object))
                continue;
            m_dirty = true;
            if (current)
                known.Replace(*object);
            else
                known.Append(*object);
        }
    }
    // The flag may also have been set before this call, in which case the sight is built even
    // though the report changed nothing.
    if (!m_dirty)
        return false;
    Rebuild();
    return true;
}

void MapDynamicObjectManager::MergeAllChangedForeign(const MapDynamicObjectList& reported, bool sightBuilt)
{
    // One id reported twice with different values changes on every pass; distinct ids settle within this.
    size_t passesLeft = reported.size() + 1;
    std::vector<MapDynamicObject> previous;
    bool repeated = false;
    // Three reported objects allow up to four passes. A pass that replaced just traps, units or
    // containers leaves the flag clear and ends the loop.
    while (!m_objects.empty() && passesLeft-- > 0 && MergeChangedForeign(reported)) {
        // Without a fresh build from MergeOwn the first one here is unconditional; later ones can
        // be skipped when the markers are equal.
        if (sightBuilt)
            RebuildUnlessSame();
        else
            Rebuild();
        sightBuilt = true;
        // A pass that leaves the objects as the pass before did sees the same sight, so every later one would too.
        if (repeated && SameObjects(previous, m_objects))
            return;
        previous = Values(m_objects);
        repeated = true;
    }
}

bool MapDynamicObjectManager::MergeChangedForeign(const MapDynamicObjectList& reported)
{
    MergeList known(m_objects);
    for (const IntrusivePtr<MapDynamicObject>& object : reported) {
        const MapDynamicObject* current = known.First(object->id);
        if (!current || IsOwn(*object) || current->Equals(*object))
            continue;
        // A destructible object needs no sight, just a cell inside the grid. Others must be seen
        // at their reported cell, so an unseen door keeps its last known state.
        bool visible = object->kind == MapDynamicObject::kKindDestructible
            ? m_visibility && m_visibility->IsInsidePoint(object->cell)
            : IsSeen(object->cell, object->stealthLevel);
        // Units are updated even when unseen. One that walks from a seen cell to a hidden one
        // takes the new cell and DropLost then removes it; skipped here, it would linger at the
        // old cell.
        if (!visible && object->kind != MapDynamicObject::kKindUnit)
            continue;
        known.Replace(*object);
        if (object->kind == MapDynamicObject::kKindDoor || object->kind == MapDynamicObject::kKindDestructible)
            m_dirty = true;
    }
    return m_dirty;
}

void MapDynamicObjectManager::AddNewlySeen(const MapDynamicObjectList& reported)
{
    MergeList known(m_objects);
    for (const IntrusivePtr<MapDynamicObject>& object : reported) {
        // Own objects were merged by MergeOwn. Append registers the id, so a second entry with the
        // same id in the report is passed over.
        if (IsOwn(*object) || known.First(object->id))
            continue;
        if (IsSeen(object->cell, object->stealthLevel))
            known.Append(*object);
    }
}

void MapDynamicObjectManager::DropLost()
{
    auto lost = [this](const IntrusivePtr<MapDynamicObject>& object) {
        if (!IsVolatile(*object))
            return false;
        bool inside = m_visibility && m_visibility->IsInsidePoint(object->cell);
        // Volatile objects outside the grid go, own ones included, and without a visibility all
        // volatile ones do. Inside it, own objects stay whatever the sight.
        return !(inside && (IsOwn(*object) || IsSeen(object->cell, object->stealthLevel)));
    };
    std::erase_if(m_objects, lost);
}
