#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"
#include "model/world/Map.h"
#include "model/world/MapItem.h"

#include <cstdint>

// The battle map's presentation: the minimap drawn once at battle start, the tall terrain that turns see-through
// while something stands behind it, obstacle queries and the effects of the map's objects. A battle keeps one.
class VisualMap : public Object {
public:
    // Minimap pixels; cells left transparent show nothing.
    static constexpr uint32_t kRoadPixel = 0x33000000;
    static constexpr uint32_t kCheckpointPixel = 0x7733FFFF;
    static constexpr uint32_t kLowObstaclePixel = 0xFF777755;
    static constexpr uint32_t kHighObstaclePixel = 0xFFFFFF88;
    // Obstacle values from this one up are drawn as high.
    static constexpr int32_t kHighObstacle = 3;
    static constexpr uint32_t kFrameColor = 0xFFAAAAAA;
    static constexpr uint32_t kSeeThroughColor = 0x65FFFFFF;
    static constexpr uint32_t kOpaqueColor = 0xFFFFFFFF;
    static constexpr uint32_t kHiddenCoverColor = 0x00FFFFFF;
    static constexpr int64_t kSeeThroughFadeMs = 200;
    static constexpr int64_t kOpaqueFadeMs = 400;
    // A cover stays hidden this long after the last refresh that found something behind its item.
    static constexpr int64_t kCoverHoldMs = 5000;

    // Without a map the minimap is only its frame.
    VisualMap()
        : VisualMap(nullptr)
    {
    }
    explicit VisualMap(const IntrusivePtr<Map>& map);
    ~VisualMap() override = default;

    const IntrusivePtr<Map>& GetMap() const { return m_map; }

    // Re-evaluates which terrain hides a marked cell; called whenever something on the map moves.
    void Refresh();
    // Cells outside the map count as obstacles.
    bool IsObstacle(const CellPoint& cell) const;
    // A deep copy of the minimap for a screen to show.
    IntrusivePtr<SceneNode> CreateMinimapNode() const;
    // The effect of the first map item covering the cell that has one, started now; null when none has.
    IntrusivePtr<SceneNode> SpawnEffectAt(const CellPoint& cell) const;

    // The node fades to see-through over 200 ms without passing its colour to its children.
    static void SetSeeThrough(const IntrusivePtr<SceneNode>& node);
    static void SetOpaque(const IntrusivePtr<SceneNode>& node);

private:
    void BuildMinimap();
    void DrawMinimap(int32_t width, int32_t height);
    void RefreshItem(MapItem& item) const;
    bool IsBehindSomething(const MapItem& item) const;
    static void RefreshCover(MapItem& item, int64_t now);

    IntrusivePtr<Map> m_map;
    IntrusivePtr<SceneNode> m_minimap;
};
