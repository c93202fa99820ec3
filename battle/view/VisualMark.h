#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// One participant's mark: a flag on its map cell, a dot on the battle screen's minimap and a marker on the world
// map, so that terrain in front of it turns see-through.
class VisualMark : public Object {
public:
    static constexpr const char* kPaleNode = "/-object/status/mapmark-pale.xml";
    static constexpr const char* kFlagNode = "/-object/status/mapmark-flag.xml";
    static constexpr const char* kPulseNode = "/-object/status/highlight_button.xml";
    static constexpr const char* kHintText = "hint.flagofplayer";
    static constexpr int32_t kMapLayer = 4;
    // Above the cell's own depth; a later participant's flag on the same cell lies in front.
    static constexpr float kDepthOffset = 20.0f;
    static constexpr float kDotSize = 3.0f;
    static constexpr float kDotDepth = -2.0f;
    static constexpr int64_t kPulseLifetime = 600;
    static constexpr float kPulseScale = 0.3f;
    static constexpr int32_t kPulseLayer = 10;
    // The mark's world map marker has the key kMarkerKey - index.
    static constexpr float kMarkerKey = -1000.0f;
    static constexpr uint32_t kHintColorFallback = 0xFFFFFFFF;

    VisualMark(int8_t index, const CellPoint& cell, uint32_t color, bool shown);
    ~VisualMark() override;

    // Moves the mark and pulses its minimap dot when it shows.
    void SetCell(const CellPoint& cell);
    // A hidden mark withdraws its world map marker.
    void SetShown(bool shown);
    // Wanted visible and on the map.
    bool IsShown() const;
    bool IsOnMap() const;
    // The participant's colour and nick; empty when the mark is hidden or its participant unknown.
    std::string GetHint() const;

    const CellPoint& GetCell() const { return m_cell; }
    int8_t GetIndex() const { return m_index; }
    float GetMarkerKey() const { return kMarkerKey - static_cast<float>(m_index); }
    const IntrusivePtr<SceneNode>& GetMapNode() const { return m_mapNode; }
    const IntrusivePtr<SceneNode>& GetMinimapDot() const { return m_minimapDot; }

private:
    void BuildMapNode(uint32_t color);
    void BuildMinimapDot(uint32_t color);
    void UpdateMarker(bool visible) const;
    void Pulse();

    CellPoint m_cell { -1, -1 };
    int8_t m_index { 0 };
    bool m_shown { false };
    IntrusivePtr<SceneNode> m_mapNode;
    IntrusivePtr<SceneNode> m_minimapDot;
};
