#pragma once

#include "battle/world/TrapFigure.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// The scene presentation of a trap: its picture tinted with the side's colour, on a cell of the map or hidden.
class VisualTrap : public TrapFigure {
public:
    static constexpr int32_t kLayer = 4;

    VisualTrap(const std::string& templatePath, uint32_t color);
    // The node leaves the map with its descendants.
    ~VisualTrap() override;

    void SetCell(const CellPoint& cell) override;
    void SetColor(uint32_t color);

    const CellPoint& GetCell() const { return m_cell; }
    uint32_t GetColor() const override { return m_color; }
    bool IsShown() const { return m_node->GetAlpha() != 0; }
    const IntrusivePtr<SceneNode>& GetNode() const { return m_node; }
    // Null when the template could not be read.
    const IntrusivePtr<SceneNode>& GetPicture() const { return m_picture; }

private:
    IntrusivePtr<SceneNode> m_node { MakeCounted<SceneNode>() };
    IntrusivePtr<SceneNode> m_picture;
    CellPoint m_cell { -1, -1 };
    uint32_t m_color { 0 };
};
