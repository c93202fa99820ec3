/*
 * Parses the per-area online list; the record count comes first, and a zero or negative count
 * gives an empty list and success.
 */
#include "model/world/AreaOnlineRecord.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"

void AreaOnlineRecord::Read(BaseFile& stream)
{
    stream >> areaId >> onlineCount >> topClanId;
    topClanCount = 0;
    if (topClanId != 0)
        stream >> topClanCount;
}

bool ReadAreaOnlineRecords(BaseFile& stream, std::vector<AreaOnlineRecord>& records)
{
    records.clear();
    int16_t count = 0;
    stream >> count;
    // The overrun test stops a large count from adding records once the data has run out.
    for (int16_t i = 0; i < count && !stream.HasOverrun(); ++i) {
        AreaOnlineRecord record;
        record.Read(stream);
        records.push_back(record);
    }
    if (stream.HasOverrun()) {
        LogLine(LogLevelWarning) << "Area online information ends early";
        records.clear();
        return false;
    }
    return true;
}
