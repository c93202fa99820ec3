// The location data read from the bytes, then every area's blockpost asked for its countdown.
#include "battle/world/LocationManager.h"
#include "core/util/file/memoryfile/MemoryFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto stream = MakeCounted<MemoryFile>();
    stream->Open();
    stream->Write(data, static_cast<int32_t>(size));
    stream->Seek(0, BaseFile::kSeekBegin);
    LocationManager* locations = LocationManager::Instance();
    locations->Load(IntrusivePtr<BaseFile>(stream));
    for (const auto& [id, area] : locations->GetAreas()) {
        if (area->blockpost)
            area->blockpost->GetSecondsToTime(static_cast<int64_t>(id) * 1000000007LL);
    }
    return 0;
}
