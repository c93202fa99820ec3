#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/CellPoint.h"
#include "core/util/file/BaseFile.h"
#include "model/world/AreaOnlineRecord.h"
#include "model/world/LocationArea.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kLocationsFileName = "data/preset/locations.xml";

// The areas of the global map by ascending id, read once from the location data.
class LocationManager {
public:
    LocationManager();
    virtual ~LocationManager() = default;

    static LocationManager* Instance() { return Singleton<LocationManager>::Instance(); }

    // Drops the areas held before; an area without settings is not kept.
    void Load(const std::string& path);
    // The same from an open stream; the path names it in the log.
    void Load(const IntrusivePtr<BaseFile>& stream, const std::string& path = kLocationsFileName);
    IntrusivePtr<LocationArea> GetArea(int16_t id) const;
    const std::map<int16_t, IntrusivePtr<LocationArea>>& GetAreas() const { return m_areas; }
    // The first area on the cell, by ascending id.
    IntrusivePtr<LocationArea> FindAreaAt(CellPoint cell) const;
    // The areas open from the level on, by ascending id.
    std::vector<IntrusivePtr<LocationArea>> GetAreasForLevel(int16_t level) const;

    // Players online of every area to 0; with all, the top clans and their counts too.
    void ResetOnlineInfo(bool all);
    // Clears every area, then fills the areas named; records of unknown areas are skipped.
    void ApplyOnlineInfo(const std::vector<AreaOnlineRecord>& records);
    int32_t GetTotalOnline() const;
    int32_t CountAreasOfTopClan(uint16_t clanId) const;

private:
    std::map<int16_t, IntrusivePtr<LocationArea>> m_areas;
};
