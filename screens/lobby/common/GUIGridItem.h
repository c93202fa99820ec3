#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// One cell of a grid, or one row of a one-column grid: what the cell shows, its hint and the caller's value.
class GUIGridItem : public Object {
public:
    GUIGridItem(const IntrusivePtr<SceneNode>& node, const std::string& caption, int32_t valueLow, int32_t valueHigh)
        : node(node)
        , caption(caption)
        , valueLow(valueLow)
        , valueHigh(valueHigh)
    {
    }

    // Cloned into the cell at every rebuild; null makes an empty cell.
    IntrusivePtr<SceneNode> node;
    std::string caption;
    int32_t valueLow { 0 };
    int32_t valueHigh { 0 };
    // An inactive item cannot be selected; its cell shows the inactive cursor.
    bool active { true };
    // A one-column grid's row height for this item when it is at least the grid's row height.
    int32_t rowHeight { 0 };
};
