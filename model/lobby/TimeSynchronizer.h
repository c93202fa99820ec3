#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"

#include <cstdint>

// The offset between the server's clock and the local wall clock, in file-time units.
class TimeSynchronizer : public Object {
public:
    explicit TimeSynchronizer(int64_t serverTime)
        : offset(SaturatingSub(serverTime, GetFileTimeNow(true)))
    {
    }

    // The server's current time.
    int64_t GetTime() const { return SaturatingAdd(GetFileTimeNow(true), offset); }

    int64_t offset;
};
