#pragma once

#include "core/object/IntrusivePtr.h"

#include <cstdint>
#include <string>
#include <vector>

// The drawing order of the layers, back to front, from a frame on.
class LayerOrderListItem : public Object {
public:
    LayerOrderListItem(int32_t frame, std::vector<int32_t> order)
        : frameIndex(frame)
        , layers(std::move(order))
    {
    }

    int32_t frameIndex { 0 };
    std::vector<int32_t> layers;
};

// Sorted by frame index, highest first; equal indices in file order.
using LayerOrderTable = std::vector<IntrusivePtr<LayerOrderListItem>>;

// Adds the file's frame orders to the table; logs and adds nothing when the file is unusable.
void LoadLayerZOrder(const std::string& path, LayerOrderTable& table);
