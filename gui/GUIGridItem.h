#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <functional>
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

    // Cloned into the cell at every rebuild; null makes an empty cell (once prepare has run).
    IntrusivePtr<SceneNode> node;
    std::string caption;
    int32_t valueLow { 0 };
    int32_t valueHigh { 0 };

    // The caller's 64-bit value from its two halves.
    int64_t GetValue() const
    {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(valueHigh)) << 32)
            | static_cast<uint32_t>(valueLow));
    }

    // An inactive item cannot be selected; its cell shows the inactive cursor.
    bool active { true };
    // Kept alive with the item for the caller (a ranking row keeps its clan name here).
    IntrusivePtr<Object> companion;
    // A one-column grid's row height for this item when it is at least the grid's row height.
    int32_t rowHeight { 0 };
    // Fills node and caption the first time the item is shown, so that a grid of many items builds only what it
    // shows.
    std::function<void(GUIGridItem&)> prepare;
    // Makes the node each time the item is shown: the grid lets go of such a node when the item leaves the view, so
    // that a long list holds drawn nodes only for the rows it shows.
    std::function<IntrusivePtr<SceneNode>()> makeNode;

    // The node, made first when the item makes it on demand.
    const IntrusivePtr<SceneNode>& GetNode()
    {
        if (!node && makeNode)
            node = makeNode();
        return node;
    }
};
