#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"
#include "model/world/MapItem.h"

#include <cstdint>
#include <vector>

// A plain marker reveals cells with its level; a negative radius names a movable marker.
struct MapMarker {
    CellPoint cell;
    float radius { 0 };
    int16_t level { 0 };
};

// A view circle round the centre, with lines of sight traced from the eye.
struct ViewZone {
    CellPoint eye;
    CellPoint centre;
    int16_t radius { 0 };
};

using MapItemList = std::vector<IntrusivePtr<MapItem>>;

// One battle map: ground kinds, the objects standing on it, the obstacles they make, and the markers.
class Map : public Object {
public:
    static constexpr int32_t kOutsideObstacle = 4;
    static constexpr int32_t kReserved = -1;

    Map(int16_t width, int16_t height);
    // Items released with the map play no destruction effect.
    ~Map() override;

    bool IsInBounds(const CellPoint& cell) const { return ground->IsInsidePoint(cell); }
    void AddItem(const IntrusivePtr<MapItem>& item, int32_t delay);
    void RemoveItem(const IntrusivePtr<MapItem>& item);
    IntrusivePtr<MapItem> FindItem(int64_t id) const;
    // A door (type 1) answers at its state's zone offset when asked.
    IntrusivePtr<MapItem> FindItemAt(const CellPoint& cell, int32_t type, bool stateOffset) const;
    void FindItemsAt(const CellPoint& cell, MapItemList& items) const;
    MapItemList FindItemsOfType(int32_t type) const;
    const MapItemList& GetItems() const { return m_items; }

    void RebuildObstacles();
    int32_t GetObstacle(const CellPoint& cell);
    IntrusivePtr<Matrix<int32_t>> GetPassability(int32_t threshold);
    // The item's obstacle values added to the matrix under the map's current modes, as a rebuild adds them.
    void AddObstaclesTo(const MapItem& item, Matrix<int32_t>& obstacles) const;
    // The passability of a cell with that obstacle value: 0 where it lets through.
    int32_t GetCellPassability(int32_t obstacle, int32_t threshold) const
    {
        return obstacle < threshold && !(obstacle == kReserved && reserveMode) ? 0 : obstacle;
    }
    bool IsLineFree(const CellPoint& from, const CellPoint& to, float maxDistance, int32_t threshold,
        CellPoint* blocking, bool reportPrevious);
    std::vector<CellPoint> GetBlockingCells(const CellPoint& from, const CellPoint& to, int32_t threshold);

    void SetMarker(const CellPoint& cell, float radius, int16_t level);
    // Withdraws every marker that has that radius.
    void RemoveMarker(float radius);
    void ClearMarkers() { m_markers.clear(); }
    const std::vector<MapMarker>& GetMarkers() const { return m_markers; }
    bool MarkVisibleCells(const ViewZone& zone, const IntrusivePtr<Matrix<int32_t>>& marks);
    IntrusivePtr<Matrix<int32_t>> BuildVisibility(const std::vector<ViewZone>& zones);

    bool dirty { true };
    uint32_t checkValue { 0 };
    bool generationMode { true };
    bool reserveMode { true };
    IntrusivePtr<Matrix<int32_t>> ground;
    int16_t width { 0 };
    int16_t height { 0 };

private:
    void RevealAround(const MapMarker& marker, Matrix<int32_t>& visibility);

    MapItemList m_items;
    std::vector<MapMarker> m_markers;
    IntrusivePtr<Matrix<int32_t>> m_obstacles;
};
