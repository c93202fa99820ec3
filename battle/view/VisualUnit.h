#pragma once

#include "battle/world/Unit.h"
#include "battle/world/UnitFaceManager.h"
#include "battle/world/UnitFigure.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"

#include <cstdint>

// The scene presentation of a battle unit: its figure on a cell, facing a direction, with a health bar.
class VisualUnit : public UnitFigure {
public:
    VisualUnit(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag);

    void SetCell(const CellPoint& cell, int32_t direction) override;
    void SetHealthBar(float fraction) override;
    void PlayAfterimage() override;

    const CellPoint& GetCell() const { return m_cell; }
    int32_t GetDirection() const { return m_direction; }
    float GetHealth() const { return m_health; }
    int32_t GetAfterimageCount() const { return m_afterimages; }
    const OutfitInfo& GetOutfit() const { return m_outfit; }
    const IntrusivePtr<SceneNode>& GetNode() const override { return m_node; }
    UnitFaceManager& GetFace() { return *m_face; }

private:
    IntrusivePtr<UnitFaceManager> m_face;
    OutfitInfo m_outfit;
    IntrusivePtr<SceneNode> m_node { MakeCounted<SceneNode>() };
    CellPoint m_cell { -1, -1 };
    int32_t m_direction { kNoDirection };
    float m_health { 1.0f };
    int32_t m_afterimages { 0 };
};
