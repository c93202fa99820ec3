#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector3.h"
#include "media/SceneNode.h"

#include <cstdint>

// Where the battle map's records put their pictures; the battle map view is one. The view installs the
// lookup at start-up; until then there is no canvas and the records draw nothing.
class MapCanvas {
public:
    using Lookup = MapCanvas* (*)();

    virtual ~MapCanvas() = default;

    static void Install(Lookup lookup);
    // Null before the view is installed.
    static MapCanvas* Get();

    // Clears the canvas for a map of that size; a given background goes on layer 0 under the root.
    virtual void Setup(int32_t width, int32_t height, const IntrusivePtr<SceneNode>& background) = 0;
    // The cell's map point; the scroll position only when asked.
    virtual Vector3 CellToScreen(const CellPoint& cell, bool addScroll) const = 0;
    // The node sinks 20 below its own depth on the cell; its spawner fires after the delay (0 = at once).
    virtual void PlaceNode(
        const CellPoint& cell, const IntrusivePtr<SceneNode>& node, int32_t spawnDelay, int32_t layer) = 0;
    // from.x < 0 only removes the highlight.
    virtual void ShowCellHighlight(const CellPoint& from, const CellPoint& to) = 0;
    virtual const IntrusivePtr<SceneNode>& GetRoot() const = 0;
    virtual const IntrusivePtr<SceneNode>& GetBackground() const = 0;
};
