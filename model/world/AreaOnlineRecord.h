#pragma once

#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <vector>

// One area's entry of the server's online information: 6 bytes, 8 with a top clan.
struct AreaOnlineRecord {
    void Read(BaseFile& stream);

    int16_t areaId { 0 };
    uint16_t onlineCount { 0 };
    uint16_t topClanId { 0 };
    uint16_t topClanCount { 0 };
};

// A signed 16-bit count and that many records; false, with a log line, when the body ends early.
bool ReadAreaOnlineRecords(BaseFile& stream, std::vector<AreaOnlineRecord>& records);
