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
    // Counted by the drawing walk's texture switches; no part of the order.
    const void* texture { nullptr };
    // When the node was made: of two at one layer and depth the later one is drawn over the earlier, whatever their
    // textures.
    uint64_t made { 0 };
    VisualNode* visual { nullptr };

    // Visible before hidden, spawners last, layer up, farther (greater z) first, then as made.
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
        return made < other.made;
    }
};
