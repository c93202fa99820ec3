#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Matrix.h"
#include "model/world/Map.h"
#include "model/world/MapDynamicObject.h"

#include <cstdint>
#include <vector>

// What one team knows of the map's changing objects: its own always, the others' while it sees them
// (doors, containers and destructibles stay with their last seen state).
class MapDynamicObjectManager : public Object {
public:
    // Team 0 is no team: every object counts as the team's own.
    MapDynamicObjectManager(uint8_t team, const IntrusivePtr<Map>& map, const MapDynamicObjectList& objects = {});

    void AddCopy(const MapDynamicObject& object);
    IntrusivePtr<MapDynamicObject> FindById(int64_t id) const;
    bool RemoveById(int64_t id);
    // The team's sight from the markers of its own objects.
    void Rebuild();
    // Merges a map-objects report into what the team knows.
    void Update(const MapDynamicObjectList& reported);

    const MapDynamicObjectList& GetObjects() const { return m_objects; }
    // Null before the first rebuild.
    const IntrusivePtr<Matrix<int32_t>>& GetVisibility() const { return m_visibility; }
    bool IsDirty() const { return m_dirty; }

private:
    bool IsOwn(const MapDynamicObject& object) const { return m_team == 0 || object.team == m_team; }
    bool IsSeen(const CellPoint& cell, int32_t stealthLevel) const;
    bool IsVolatile(const MapDynamicObject& object) const;
    std::vector<MapMarker> SightMarkers() const;
    // Within one update the map changes only here, so the same markers would give the same sight.
    void RebuildUnlessSame();
    // True when it rebuilt the sight.
    bool MergeOwn(const MapDynamicObjectList& reported);
    void MergeAllChangedForeign(const MapDynamicObjectList& reported, bool sightBuilt);
    // True when a door or destructible changed.
    bool MergeChangedForeign(const MapDynamicObjectList& reported);
    void AddNewlySeen(const MapDynamicObjectList& reported);
    void DropLost();

    bool m_dirty { true };
    MapDynamicObjectList m_objects;
    IntrusivePtr<Map> m_map;
    uint8_t m_team { 0 };
    IntrusivePtr<Matrix<int32_t>> m_visibility;
    // The markers the visibility was last built from.
    std::vector<MapMarker> m_sightMarkers;
};
