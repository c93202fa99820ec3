// Map-objects reports: a team byte, then reports of a 16-bit entry count and the records, each merged into one
// team's knowledge of a small map as the battle controller merges them.
#include "FuzzSupport.h"

#include "core/util/file/StreamOperators.h"
#include "model/world/Map.h"
#include "model/world/MapDynamicObjectManager.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace {

constexpr int16_t kMapObjectReportMapSize = 8;
constexpr uint8_t kTeams = 4;
// The merge is quadratic in the entries; longer reports only slow the run down.
constexpr uint16_t kMaxEntries = 200;

// The whole report or nothing, as the message handler takes it.
bool ReadReport(BaseFile& stream, MapDynamicObjectList& report)
{
    uint16_t count = 0;
    stream >> count;
    if (stream.HasOverrun())
        return false;
    for (uint16_t index = 0; index < count && index < kMaxEntries; ++index) {
        auto object = MakeCounted<MapDynamicObject>();
        if (!object->Read(stream))
            return false;
        report.push_back(object);
    }
    return true;
}

void CheckKnowledge(const MapDynamicObjectManager& manager)
{
    const IntrusivePtr<Matrix<int32_t>>& visibility = manager.GetVisibility();
    if (manager.IsDirty() || !visibility || visibility->GetWidth() != kMapObjectReportMapSize || visibility->GetHeight() != kMapObjectReportMapSize)
        __builtin_trap();
    std::set<int64_t> ids;
    for (const IntrusivePtr<MapDynamicObject>& object : manager.GetObjects()) {
        if (object->id != 0 && !ids.insert(object->id).second)
            __builtin_trap();
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto map = MakeCounted<Map>(kMapObjectReportMapSize, kMapObjectReportMapSize);
    MapDynamicObjectList generated = { MakeCounted<MapDynamicObject>(1, 1, CellPoint(2, 2), 0),
        MakeCounted<MapDynamicObject>(5, 1, CellPoint(5, 5), 0) };
    auto manager = MakeCounted<MapDynamicObjectManager>(static_cast<uint8_t>(data[0] % kTeams), map, generated);

    IntrusivePtr<MemoryFile> stream = FuzzStream(data + 1, size - 1);
    MapDynamicObjectList report;
    while (ReadReport(*stream, report)) {
        manager->Update(report);
        for (const IntrusivePtr<MapDynamicObject>& object : report) {
            if (object->state < 0)
                manager->RemoveById(object->id);
        }
        CheckKnowledge(*manager);
        report.clear();
    }
    return 0;
}
