/*
 * Holds the areas of the global map and answers lookups by id, by cell and by level. Loading turns
 * accepted area elements into entries of a map keyed by id, so walks over it go in ascending id.
 * Server records later overlay online and top clan numbers on these same objects, which callers
 * share through the pointers handed out. A reload replaces the objects, so a pointer kept from
 * before no longer receives updates.
 */
#include "model/world/LocationManager.h"

#include "core/log/LogLine.h"
#include "core/util/file/File.h"
#include "core/util/xml/XMLLoader.h"
#include "model/lobby/GlobalMapStorage.h"

namespace {

constexpr const char* kTopElement = "locations";
constexpr const char* kAreaElement = "area";
constexpr const char* kGlobalMapElement = "globalmap";

}

LocationManager::LocationManager()
{
    Load(std::string(kLocationsFileName));
}

void LocationManager::Load(const std::string& path)
{
    Load(IntrusivePtr<BaseFile>(MakeCounted<File>(path, File::kModeRead)), path);
}

void LocationManager::Load(const IntrusivePtr<BaseFile>& stream, const std::string& path)
{
    // Cleared before parsing, so corrupt data leaves the manager with no areas, not with the old
    // ones.
    m_areas.clear();
    XMLLoader loader(stream);
    IntrusivePtr<XMLElement> root = loader.Execute();
    if (!root || root->children.empty() || root->children.front().first != kTopElement) {
        LogLine(LogLevelError) << "Locations data is corrupt: " << path;
        return;
    }
    for (const XMLElement::Child& child : root->children.front().second->children) {
        if (child.first == kGlobalMapElement) {
            GlobalMapStorage::Instance()->Load(child.second);
            continue;
        }
        if (child.first != kAreaElement)
            continue;
        IntrusivePtr<LocationArea> area = MakeCounted<LocationArea>();
        area->Read(*child.second);
        // When an id occurs twice, the later area replaces the earlier one.
        if (!area->settings.empty())
            m_areas[area->id] = area;
    }
    LogLine(LogLevelInfo) << "LocationManager: locations loaded: " << static_cast<uint64_t>(m_areas.size());
}

IntrusivePtr<LocationArea> LocationManager::GetArea(int16_t id) const
{
    auto found = m_areas.find(id);
    return found == m_areas.end() ? nullptr : found->second;
}

IntrusivePtr<LocationArea> LocationManager::FindAreaAt(CellPoint cell) const
{
    for (const auto& [id, area] : m_areas) {
        if (area->position == cell)
            return area;
    }
    return nullptr;
}

std::vector<IntrusivePtr<LocationArea>> LocationManager::GetAreasForLevel(int16_t level) const
{
    std::vector<IntrusivePtr<LocationArea>> areas;
    for (const auto& [id, area] : m_areas) {
        // Just the lower bound counts: an area for levels 5 to 10 is still listed at level 30.
        if (area->requiredlevel_min <= level)
            areas.push_back(area);
    }
    return areas;
}

void LocationManager::ResetOnlineInfo(bool all)
{
    for (const auto& [id, area] : m_areas) {
        area->onlineCount = 0;
        if (!all)
            continue;
        area->topClanId = 0;
        area->topClanCount = 0;
    }
}

void LocationManager::ApplyOnlineInfo(const std::vector<AreaOnlineRecord>& records)
{
    // Areas the records do not name must fall back to 0, or they would keep numbers from the last
    // report.
    ResetOnlineInfo(true);
    for (const AreaOnlineRecord& record : records) {
        IntrusivePtr<LocationArea> area = GetArea(record.areaId);
        if (!area)
            continue;
        area->onlineCount = static_cast<int16_t>(record.onlineCount);
        area->topClanId = record.topClanId;
        area->topClanCount = record.topClanCount;
    }
}

int32_t LocationManager::GetTotalOnline() const
{
    int32_t total = 0;
    for (const auto& [id, area] : m_areas)
        total += area->onlineCount;
    return total;
}

int32_t LocationManager::CountAreasOfTopClan(uint16_t clanId) const
{
    int32_t count = 0;
    for (const auto& [id, area] : m_areas) {
        // With clan id 0 this counts the areas that no clan tops.
        if (area->topClanId == clanId)
            ++count;
    }
    return count;
}
