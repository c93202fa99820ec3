#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "sound/Playlist.h"
#include "sound/Sound.h"

#include <cstdint>

// What a spawner makes; a node that has one is never drawn and only spawns.
class NodePrototype : public Entity {
public:
    NodePrototype() = default;
    NodePrototype(const NodePrototype&) = default;

    // Spawns on its own every spawn rate; otherwise only when triggered.
    bool IsActive() const { return spawnRate > 0; }

    // Particles go under the spawner's parent instead of the root.
    bool attached { false };
    int64_t spawnRate { 0 };
    int64_t lastSpawn { 0 };
    int32_t count { 1 };
    bool randomVelocity { false };
    int32_t randomVelocityRange { 0 };
    bool randomAcceleration { false };
    int32_t randomAccelerationRange { 0 };
    // Thinned by the effects level.
    bool optional { false };
    int32_t spawnWidth { 0 };
    int32_t spawnHeight { 0 };
    IntrusivePtr<Sound> sound;
    IntrusivePtr<Playlist> playlist;
};
