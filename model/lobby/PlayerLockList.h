#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/file/BaseFile.h"

#include <cstdint>
#include <string>
#include <vector>

// One lock on the account.
class PlayerLock : public Object {
public:
    static constexpr uint16_t kDefaultKind = 2;

    void Read(BaseFile& stream);

    int64_t value1 { 0 };
    int64_t value2 { 0 };
    // Server file times.
    int64_t endTime { 0 };
    int64_t startTime { 0 };
    uint16_t kind { kDefaultKind };
    int32_t unlockCost { 0 };
    std::string text;
};

// The account's locks and the money shown beside them.
struct PlayerLockList {
    // Clears, then the money value, a count and that many locks.
    void Read(BaseFile& stream);
    // The sum of the costs above 0.
    int64_t GetTotalCost() const;

    int32_t value { 0 };
    std::vector<IntrusivePtr<PlayerLock>> locks;
};
