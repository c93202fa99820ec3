/*
 * Builds the scene node of one animation frame from a fixed stack of sprite layers. BuildFrame
 * asks FindOrder for the layer order in force at the frame, has CreateLayerNode make a node for
 * each valid layer, and attaches those nodes to one parent at stepped depths. Without an order the
 * layers go in index order.
 */
#include "rules/MultiLayerAnimation.h"

#include "core/log/LogLine.h"

MultiLayerAnimation::MultiLayerAnimation(
    std::vector<IntrusivePtr<PackedNodeSet>> layers, LayerOrderTable order, float depthStep)
    : m_layers(std::move(layers))
    , m_depthStep(depthStep)
    , m_order(std::move(order))
{
    // Brings the stack to exactly kUnitLayers entries, null where the caller gave fewer, so that
    // IsLayerIndex is enough to guard an access.
    m_layers.resize(kUnitLayers);
    bool counted = false;
    for (const IntrusivePtr<PackedNodeSet>& layer : m_layers) {
        if (!layer)
            continue;
        int32_t frames = static_cast<int32_t>(layer->GetNodes().size());
        if (!counted) {
            m_frameCount = frames;
            counted = true;
            continue;
        }
        if (frames != m_frameCount) {
            LogLine(LogLevelWarning) << "MultiLayerAnimation: layers have different frame count";
            break;
        }
    }
}

IntrusivePtr<LayerOrderListItem> MultiLayerAnimation::FindOrder(int32_t frame) const
{
    // The table is sorted highest first: with indices 10, 5 and 0, frame 7 passes 10 and stops at
    // 5.
    for (const IntrusivePtr<LayerOrderListItem>& item : m_order) {
        if (item->frameIndex <= frame)
            return item;
    }
    return nullptr;
}

IntrusivePtr<PackedNodeSet> MultiLayerAnimation::GetLayer(int32_t layer) const
{
    return IsLayerIndex(layer) ? m_layers[static_cast<size_t>(layer)] : nullptr;
}

void MultiLayerAnimation::SetLayer(int32_t layer, const IntrusivePtr<PackedNodeSet>& set)
{
    if (IsLayerIndex(layer))
        m_layers[static_cast<size_t>(layer)] = set;
}

IntrusivePtr<SceneNode> MultiLayerAnimation::CreateLayerNode(int32_t layer, int32_t frame) const
{
    // The caller must have checked the layer index. The frame is tested against this layer's own
    // count, as layers may differ in length.
    const IntrusivePtr<PackedNodeSet>& set = m_layers[static_cast<size_t>(layer)];
    if (!set || frame < 0 || frame >= static_cast<int32_t>(set->GetNodes().size()))
        return nullptr;
    return set->CreateNode(frame);
}

IntrusivePtr<SceneNode> MultiLayerAnimation::BuildFrame(int32_t frame) const
{
    auto node = MakeCounted<SceneNode>();
    // Layers of one figure stay on whole pixels together.
    node->SetPixelSnap(true, false);
    IntrusivePtr<LayerOrderListItem> item = FindOrder(frame);
    int32_t count = item ? static_cast<int32_t>(item->layers.size()) : kUnitLayers;
    for (int32_t i = 0; i < count; ++i) {
        int32_t layer = item ? item->layers[static_cast<size_t>(i)] : i;
        if (!IsLayerIndex(layer)) {
            LogLine(LogLevelWarning) << "MultiLayerAnimation: invalid layer index: " << layer;
            continue;
        }
        IntrusivePtr<SceneNode> piece = CreateLayerNode(layer, frame);
        if (!piece)
            continue;
        // The depth follows the place in the order, not the layer index: in the order 3, 9 layer 9
        // lies at one step, even when layer 3 is empty.
        piece->SetPosition(0.0f, 0.0f, m_depthStep * static_cast<float>(i));
        piece->SetPixelSnap(true, false);
        node->Attach(piece);
    }
    return node;
}
