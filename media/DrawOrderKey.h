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
    VisualNode* visual { nullptr };

    // Visible before hidden, spawners last, layer up, farther (greater z) first, then by texture.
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
        return std::less<const void*>()(texture, other.texture);
    }
};
