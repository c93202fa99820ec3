#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"
#include "model/world/TrapFigure.h"

#include <cstdint>
#include <string>

// The scene presentation of a trap: its picture over a marker in the side's colour, faded in on a cell of the map
// and out when it leaves.
class VisualTrap : public TrapFigure {
public:
    static constexpr int32_t kLayer = 4;
    static constexpr int64_t kFadeTime = 800;
    static constexpr uint32_t kShownColor = 0xFFFFFFFF;
    static constexpr uint32_t kFadedColor = 0x00FFFFFF;
    static constexpr const char* kStatusPath = "/-object/status/enemystatus.xml";

    VisualTrap(const std::string& templatePath, uint32_t color);
    // The node leaves the map with its descendants.
    ~VisualTrap() override;

    void SetCell(const CellPoint& cell) override;
    // The marker's colour; the picture keeps its own.
    void SetColor(uint32_t color);
    void SetFaded(bool faded);

    const CellPoint& GetCell() const { return m_cell; }
    uint32_t GetColor() const override { return m_color; }
    const IntrusivePtr<SceneNode>& GetNode() const { return m_node; }
    // Null when the template could not be read.
    const IntrusivePtr<SceneNode>& GetPicture() const { return m_picture; }
    const IntrusivePtr<SceneNode>& GetStatusNode() const { return m_statusNode; }

private:
    IntrusivePtr<SceneNode> m_node { MakeCounted<SceneNode>() };
    IntrusivePtr<SceneNode> m_picture;
    IntrusivePtr<SceneNode> m_statusNode;
    CellPoint m_cell { -1, -1 };
    uint32_t m_color { 0 };
};
