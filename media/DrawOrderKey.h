#pragma once

#include <cstdint>
#include <functional>

class VisualNode;

// A registered node's place in the drawing order, taken when it enters the render set.
struct DrawOrderKey {
    bool hidden { false };
    bool spawner { false };
    int32_t layer { 0 };
    float depth { 0 };
    const void* texture { nullptr };
    // When the texture and the node were made: ties fall in a fixed order, the later one drawn over the earlier.
    uint64_t textureMade { 0 };
    uint64_t made { 0 };
    VisualNode* visual { nullptr };

    // Visible before hidden, spawners last, layer up, farther (greater z) first, then by texture, then as made.
    bool operator<(const DrawOrderKey& other) const
    {
        if (hidden != other.hidden)
            return !hidden;
        if (spawner != other.spawner)
            return !spawner;
        if (layer != other.layer)
            return layer < other.layer;
        if (depth != other.depth)
            return depth > other.depth;
        if (textureMade != other.textureMade)
            return textureMade < other.textureMade;
        return made < other.made;
    }
};
