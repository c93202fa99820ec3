/*
 * Parses the location XML into areas keyed by id, then serves lookups and counter resets on them.
 * Loading happens in the constructor, so the first use of the manager reads the file. GetArea
 * hands out the stored object itself, so a change made through it is seen by the other holders.
 */
#include "battle/world/LocationManager.h"

#include "core/log/LogLine.h"
#include "core/util/file/File.h"
#include "core/util/xml/XMLLoader.h"

namespace {

constexpr const char* kTopElement = "locations";
constexpr const char* kAreaElement = "area";

}

LocationManager::LocationManager()
{
    Load(IntrusivePtr<BaseFile>(MakeCounted<File>(kLocationsFileName, File::kModeRead)));
}

void LocationManager::Load(const IntrusivePtr<BaseFile>& stream)
{
    // Cleared before parsing, so corrupt data leaves the manager empty and not with the old areas.
    m_areas.clear();
    XMLLoader loader(stream);
    IntrusivePtr<XMLElement> root = loader.Execute();
    // The loader's root only wraps the document; "locations" has to be its first child.
    if (!root || root->children.empty() || root->children.front().first != kTopElement) {
        LogLine(LogLevelError) << "Locations data is corrupt: " << kLocationsFileName;
        return;
    }
    for (const XMLElement::Child& child : root->children.front().second->children) {
        if (child.first != kAreaElement)
            continue;
        IntrusivePtr<LocationArea> area = MakeCounted<LocationArea>();
        area->Read(*child.second);
        // Areas with the same id replace each other, and the last one in the file stays.
        if (!area->settings.empty())
            m_areas[area->id] = area;
    }
    LogLine(LogLevelInfo) << "LocationManager: locations loaded: " << m_areas.size();
}

IntrusivePtr<LocationArea> LocationManager::GetArea(int16_t id) const
{
    auto found = m_areas.find(id);
    return found == m_areas.end() ? nullptr : found->second;
}

void LocationManager::ResetOnlineCounters(bool all)
{
    for (auto& [id, area] : m_areas) {
        area->playersOnline = 0;
        if (!all)
            continue;
        area->topClanId = 0;
        area->ownerCount = 0;
    }
}
