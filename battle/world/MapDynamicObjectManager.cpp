/*
 * Keeps one team's picture of the map's dynamic objects, as copies of the reported ones, limited
 * by what that team can see. Update merges a report in a fixed order: own objects first, because
 * they shape the view, then changed foreign ones, then newly seen ones, and at last it drops what
 * went out of sight. Rebuild turns the list into markers on the map and a visibility grid, which
 * the sight checks read. The steps are tied together by m_dirty, which asks for a Rebuild and is
 * cleared by it.
 */
#include "battle/world/MapDynamicObjectManager.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kMinViewRadius = 0.1f;
constexpr int16_t kTeamlessViewLevel = 1000;

} // namespace

MapDynamicObjectManager::MapDynamicObjectManager(
    uint8_t team, const IntrusivePtr<Map>& map, const MapDynamicObjectList& objects)
    : m_map(map)
    , m_team(team)
{
    for (const IntrusivePtr<MapDynamicObject>& object : objects)
        AddCopy(*object);
}

void MapDynamicObjectManager::AddCopy(const MapDynamicObject& object)
{
    // The copy keeps the stored state apart from the caller's object; with a shared one, Equals
    // would find no difference after a change.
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

// Changes only the list; markers and visibility stay as they are until the next Rebuild.
bool MapDynamicObjectManager::RemoveById(int64_t id)
{
    IntrusivePtr<MapDynamicObject> known = FindById(id);
    if (!known)
        return false;
    std::erase(m_objects, known);
    return true;
}

void MapDynamicObjectManager::Rebuild()
{
    m_map->ClearMarkers();
    for (const IntrusivePtr<MapDynamicObject>& object : m_objects) {
        // Objects with a radius of 0.1 or less, or with a negative state, give no sight and place
        // no marker.
        if (object->radius <= kMinViewRadius || object->state < 0)
            continue;
        // Team 0 skips this filter: for team 2 an object of team 3 places no marker, for team 0 it
        // does, at level 1000 instead of its own viewLevel.
        if (m_team != 0 && object->team != m_team)
            continue;
        int16_t level = m_team != 0 ? object->viewLevel : kTeamlessViewLevel;
        m_map->SetMarker(object->cell, object->radius, level);
    }
    m_visibility = m_map->BuildVisibility({});
    m_dirty = false;
}

void MapDynamicObjectManager::Update(const MapDynamicObjectList& reported)
{
    MergeOwn(reported);
    // One id reported twice with different values would change on every pass; distinct ids settle within this.
    size_t passesLeft = reported.size() + 1;
    // A changed door or destructible can uncover further changed objects, so the merge repeats
    // with the new view until a pass leaves it unchanged. With 4 reported objects at most 5 passes
    // run.
    while (!m_objects.empty() && passesLeft-- > 0 && MergeChangedForeign(reported)) {
    }
    AddNewlySeen(reported);
    DropLost();
}

bool MapDynamicObjectManager::IsSeen(const CellPoint& cell, int32_t stealthLevel) const
{
    // The bounds check has to come before AtPoint. An equal level is enough: stealth 3 is seen at
    // visibility 3. Before the first Rebuild there is no grid and nothing counts as seen.
    return m_visibility && m_visibility->IsInsidePoint(cell) && m_visibility->AtPoint(cell) >= stealthLevel;
}

// Tells which kinds DropLost may forget when they are out of sight. Other kinds stay in the list
// as last seen; a container is forgotten only if the map knows its item as a bag.
bool MapDynamicObjectManager::IsVolatile(const MapDynamicObject& object) const
{
    if (object.kind == MapDynamicObject::kKindTrap || object.kind == MapDynamicObject::kKindUnit)
        return true;
    if (object.kind != MapDynamicObject::kKindContainer)
        return false;
    IntrusivePtr<MapItem> item = m_map->FindItem(object.id);
    return item && item->IsBag();
}

void MapDynamicObjectManager::Replace(const IntrusivePtr<MapDynamicObject>& known, const MapDynamicObject& reported)
{
    // The caller must pass a pointer of its own, not a reference into m_objects, since erasing
    // moves the elements. The new copy goes to the end of the list.
    std::erase(m_objects, known);
    AddCopy(reported);
}

void MapDynamicObjectManager::MergeOwn(const MapDynamicObjectList& reported)
{
    for (const IntrusivePtr<MapDynamicObject>& object : reported) {
        if (!IsOwn(*object))
            continue;
        IntrusivePtr<MapDynamicObject> known = FindById(object->id);
        if (known && known->Equals(*object))
            continue;
        m_dirty = true;
        if (known)
            Replace(known, *object);
        else
            AddCopy(*object);
    }
    if (m_dirty)
        Rebuild();
}

bool MapDynamicObjectManager::MergeChangedForeign(const MapDynamicObjectList& reported)
{
    for (const IntrusivePtr<MapDynamicObject>& object : reported) {
        IntrusivePtr<MapDynamicObject> known = FindById(object->id);
        if (!known || IsOwn(*object) || known->Equals(*object))
            continue;
        // For a destructible the stealth level is ignored; its cell only has to lie inside the
        // grid.
        bool visible = object->kind == MapDynamicObject::kKindDestructible
            ? m_visibility && m_visibility->IsInsidePoint(object->cell)
            : IsSeen(object->cell, object->stealthLevel);
        // A known unit is updated even when unseen, so its stored cell follows its move; DropLost
        // then removes it if the new cell is out of sight.
        if (!visible && object->kind != MapDynamicObject::kKindUnit)
            continue;
        Replace(known, *object);
        if (object->kind == MapDynamicObject::kKindDoor || object->kind == MapDynamicObject::kKindDestructible)
            m_dirty = true;
    }
    if (!m_dirty)
        return false;
    Rebuild();
    return true;
}

void MapDynamicObjectManager::AddNewlySeen(const MapDynamicObjectList& reported)
{
    for (const IntrusivePtr<MapDynamicObject>& object : reported) {
        // The lookup sees copies added earlier in this loop, so an id reported twice is added
        // once.
        if (IsOwn(*object) || FindById(object->id))
            continue;
        if (IsSeen(object->cell, object->stealthLevel))
            AddCopy(*object);
    }
}

void MapDynamicObjectManager::DropLost()
{
    // The loop runs over a copy because it erases from m_objects.
    const MapDynamicObjectList snapshot = m_objects;
    for (const IntrusivePtr<MapDynamicObject>& object : snapshot) {
        if (!IsVolatile(*object))
            continue;
        bool inside = m_visibility && m_visibility->IsInsidePoint(object->cell);
        // Own objects only need a cell inside the grid; foreign ones must also pass the stealth
        // check.
        if (inside && (IsOwn(*object) || IsSeen(object->cell, object->stealthLevel)))
            continue;
        std::erase(m_objects, object);
    }
}
