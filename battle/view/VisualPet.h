#pragma once

#include "core/object/BaseCounted.h"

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

private:
    int64_t m_ownerId;
    int32_t m_faceId;
};
