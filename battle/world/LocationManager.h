#pragma once

#include "battle/world/LocationArea.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <map>

inline constexpr const char* kLocationsFileName = "data/preset/locations.xml";

// The areas of the global map by ascending id, read once from the location data.
class LocationManager {
public:
    LocationManager();
    virtual ~LocationManager() = default;

    static LocationManager* Instance() { return Singleton<LocationManager>::Instance(); }

    // Drops the areas held before; an area without settings is not kept.
    void Load(const IntrusivePtr<BaseFile>& stream);
    IntrusivePtr<LocationArea> GetArea(int16_t id) const;
    // Players online of every area to 0; with all, the owning clans and their counts too.
    void ResetOnlineCounters(bool all);
    const std::map<int16_t, IntrusivePtr<LocationArea>>& GetAreas() const { return m_areas; }

private:
    std::map<int16_t, IntrusivePtr<LocationArea>> m_areas;
};
