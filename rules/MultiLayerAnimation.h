#pragma once

#include "media/PackedNodeSet.h"
#include "media/SceneNode.h"
#include "rules/LoadLayerZOrder.h"

#include <cstdint>
#include <vector>

// A stack of sprite layers sharing one frame numbering, drawn in a per-frame order.
class MultiLayerAnimation : public Object {
public:
    static constexpr int32_t kUnitLayers = 27;

    // Empty layers are null; every non-empty layer is expected to hold as many frames as the first one.
    MultiLayerAnimation(std::vector<IntrusivePtr<PackedNodeSet>> layers, LayerOrderTable order, float depthStep);

    // The order of the highest frame index not above the frame; null when none.
    IntrusivePtr<LayerOrderListItem> FindOrder(int32_t frame) const;
    IntrusivePtr<SceneNode> BuildFrame(int32_t frame) const;

    int32_t GetFrameCount() const { return m_frameCount; }
    // Null for an empty layer or an index outside the stack.
    IntrusivePtr<PackedNodeSet> GetLayer(int32_t layer) const;
    // Ignored for an index outside the stack; null empties the layer.
    void SetLayer(int32_t layer, const IntrusivePtr<PackedNodeSet>& set);

    static bool IsLayerIndex(int32_t layer) { return layer >= 0 && layer < kUnitLayers; }

private:
    IntrusivePtr<SceneNode> CreateLayerNode(int32_t layer, int32_t frame) const;

    std::vector<IntrusivePtr<PackedNodeSet>> m_layers;
    float m_depthStep { 0.0f };
    int32_t m_frameCount { 0 };
    LayerOrderTable m_order;
};
