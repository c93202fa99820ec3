#pragma once

#include "battle/world/Unit.h"
#include "battle/world/UnitFaceManager.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>

// The scene presentation of a battle unit: its figure on a cell, facing a direction, with a health bar.
class VisualUnit : public Object {
public:
    static constexpr uint32_t kNoColor = 0xFFFFFFFF;

    VisualUnit(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag);

    // A walk to the cell, or only a turn on the same cell; direction -1 means 7. Consumes the jump flag.
    void SetCell(const CellPoint& cell, int32_t direction);
    // Clamped to 0 .. 1.
    void SetHealthBar(float fraction);
    // A translucent copy of the unit rises and fades.
    void PlayAfterimage();

    const CellPoint& GetCell() const { return m_cell; }
    int32_t GetDirection() const { return m_direction; }
    float GetHealth() const { return m_health; }
    int32_t GetAfterimageCount() const { return m_afterimages; }
    const OutfitInfo& GetOutfit() const { return m_outfit; }
    const IntrusivePtr<SceneNode>& GetNode() const { return m_node; }
    UnitFaceManager& GetFace() { return *m_face; }

    // Set before a relocation shown with an after-image instead of a walk.
    bool jump { false };
    // A team colour once the battle controller sets one.
    uint32_t color { kNoColor };
    std::string ownerName;

private:
    IntrusivePtr<UnitFaceManager> m_face;
    OutfitInfo m_outfit;
    IntrusivePtr<SceneNode> m_node { MakeCounted<SceneNode>() };
    CellPoint m_cell { -1, -1 };
    int32_t m_direction { kNoDirection };
    float m_health { 1.0f };
    int32_t m_afterimages { 0 };
};
