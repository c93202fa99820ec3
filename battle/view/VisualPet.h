#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/CellPoint.h"

#include <cstdint>

// A participant's pet beside its units.
class VisualPet : public Object {
public:
    VisualPet(int64_t ownerId, int32_t faceId)
        : m_ownerId(ownerId)
        , m_faceId(faceId)
    {
    }

    int64_t GetOwnerId() const { return m_ownerId; }
    int32_t GetFaceId() const { return m_faceId; }
    // The cell the pet is to go to.
    void SetDestination(const CellPoint& cell) { m_destination = cell; }
    const CellPoint& GetDestination() const { return m_destination; }

private:
    int64_t m_ownerId;
    int32_t m_faceId;
    CellPoint m_destination { -1, -1 };
};
