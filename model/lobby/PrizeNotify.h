#pragma once

#include "core/log/QueueOverflow.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/file/BaseFile.h"
#include "rules/Stuff.h"

#include <cstdint>
#include <deque>

// A prize notice; kind -1 has nothing to show.
class PrizeNotify : public Object {
public:
    static constexpr int32_t kKindNone = -1;

    PrizeNotify(int32_t prizeKind, int32_t prizeId, int32_t prizeValue)
        : kind(prizeKind)
        , id(prizeId)
        , value(prizeValue)
    {
    }

    void Read(BaseFile& stream);

    int32_t kind { kKindNone };
    int32_t id { 0 };
    int32_t value { 0 };
    int64_t itemId { 0 };
    int16_t value2 { -1 };
    uint16_t value3 { 0 };
    int32_t value4 { 0 };
    uint16_t value5 { 0 };
    // The prize item of the own storage, set by the screen that shows the notice; null when there is none.
    IntrusivePtr<Stuff> item;
};

// The program-wide notices waiting to be shown, oldest first; past its limit the oldest goes.
class PrizeNotifyQueue {
public:
    // Each is shown on a reward screen of its own, one after another.
    static constexpr size_t kMaxNotices = 100;

    static PrizeNotifyQueue* Instance() { return Singleton<PrizeNotifyQueue>::Instance(); }

    void Push(const IntrusivePtr<PrizeNotify>& notice);
    // The oldest notice, or null.
    IntrusivePtr<PrizeNotify> Pop();
    size_t GetCount() const { return m_notices.size(); }
    void Clear();
    int64_t GetDropped() const { return m_overflow.GetDropped(); }

private:
    std::deque<IntrusivePtr<PrizeNotify>> m_notices;
    QueueOverflow m_overflow;
};
