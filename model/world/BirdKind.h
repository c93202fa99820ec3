#pragma once

#include <cstdint>
#include <string>

// How a kind of ambient bird flies, flees and calls.
struct BirdKind {
    // Map pixels per second.
    float speed { 0 };
    // The body above its shadow; negative is up.
    float height { 0 };
    int32_t glideTime { 0 };
    // The usual time between two flight targets.
    int32_t retargetTime { 0 };
    // The least disturbance the bird flees from.
    int32_t scareLevel { 0 };
    bool drawnToWounded { false };
    // A playlist path.
    const char* sound { "" };
};

// The index of the kind in the bird kind table ("parrot" .. "owl"), -1 for any other word; case counts.
int32_t BirdKindFromName(const std::string& name);

// Null for an index outside the table.
const BirdKind* GetBirdKind(int32_t kind);
