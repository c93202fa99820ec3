#include "battle/view/VisualUnit.h"

#include <algorithm>

VisualUnit::VisualUnit(const UnitFaceSet& face, const OutfitInfo& outfit, uint8_t lookFlag)
    : m_face(MakeCounted<UnitFaceManager>(face, lookFlag != 0))
    , m_outfit(outfit)
{
    m_face->SetTargetNode(m_node);
}

void VisualUnit::SetCell(const CellPoint& cell, int32_t direction)
{
    m_direction = direction < 0 ? kNoDirection : direction;
    m_cell = cell;
    if (jump) {
        jump = false;
        PlayAfterimage();
    }
}

void VisualUnit::SetHealthBar(float fraction)
{
    m_health = std::clamp(fraction, 0.0f, 1.0f);
}

void VisualUnit::PlayAfterimage()
{
    ++m_afterimages;
}
