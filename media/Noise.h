#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"

#include <cstdint>

// A random jitter of a node's position and scale, renewed every period between its begin and end times.
class Noise : public Entity {
public:
    static constexpr int64_t kDefaultPeriod = 100;

    int64_t period { kDefaultPeriod };
    Vector3 positionAmplitude;
    Vector2 scaleAmplitude;
    int64_t lastJitter { 0 };
    Vector3 basePosition;
    Vector2 baseScale;
    bool jittering { false };
    Vector3 positionOffset;
    Vector2 scaleOffset;
    int64_t begin { 0 };
    // 0: never ends.
    int64_t end { 0 };
};
