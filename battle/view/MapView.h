#pragma once

#include "battle/world/MapCanvas.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector3.h"
#include "media/SceneNode.h"

#include <cstdint>

// The battle map view: the root that receives the map's pictures, the background node and the cell highlight.
class MapView : public MapCanvas {
public:
    static constexpr float kCellHalfWidth = 30.0f;
    static constexpr float kCellHalfHeight = 15.0f;
    static constexpr float kPlacedDepth = -20.0f;
    static constexpr const char* kHighlightNode = "/-object/status/highlight_area.xml";

    MapView();
    ~MapView() override = default;

    static MapView* Instance() { return Singleton<MapView>::Instance(); }

    void Setup(int32_t width, int32_t height, const IntrusivePtr<SceneNode>& background) override;
    Vector3 CellToScreen(const CellPoint& cell, bool addScroll) const override;
    void PlaceNode(const CellPoint& cell, const IntrusivePtr<SceneNode>& node, bool flag, int32_t layer) override;
    void ShowCellHighlight(const CellPoint& from, const CellPoint& to) override;
    // Empties the view at a battle's end: the root goes with every visual under it and a new one takes its place.
    void Clear();

    const IntrusivePtr<SceneNode>& GetRoot() const override { return m_root; }
    const IntrusivePtr<SceneNode>& GetBackground() const override { return m_background; }
    const IntrusivePtr<SceneNode>& GetHighlight() const { return m_highlight; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const Vector3& GetScroll() const { return m_scroll; }
    void SetScroll(const Vector3& scroll) { m_scroll = scroll; }

private:
    void RemoveHighlight();

    IntrusivePtr<SceneNode> m_root;
    IntrusivePtr<SceneNode> m_background;
    IntrusivePtr<SceneNode> m_highlight;
    int32_t m_width { 0 };
    int32_t m_height { 0 };
    Vector3 m_scroll;
};
