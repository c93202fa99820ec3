#include "battle/view/VisualTrap.h"

#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "gui/NodeTemplateCache.h"

namespace {

constexpr uint8_t kHiddenAlpha = 0;
constexpr uint8_t kShownAlpha = 0xFF;

}

VisualTrap::VisualTrap(const std::string& templatePath, uint32_t color)
{
    m_picture = NodeTemplateCache::Instance()->Spawn(templatePath, 0);
    m_node->Attach(m_picture);
    SetColor(color);
    m_node->SetAlpha(kHiddenAlpha);
    m_node->SetLayer(kLayer, true);
    m_node->SetTimer(Application::Instance()->GetGameTimer(), true, true);
}

VisualTrap::~VisualTrap()
{
    m_node->Kill(true);
}

void VisualTrap::SetCell(const CellPoint& cell)
{
    if (cell == m_cell)
        return;
    m_cell = cell;
    if (cell.x < 0) {
        m_node->SetAlpha(kHiddenAlpha);
        return;
    }
    MapView::Instance()->PlaceNode(cell, m_node, 0, kLayer);
    m_node->SetAlpha(kShownAlpha);
}

void VisualTrap::SetColor(uint32_t color)
{
    m_color = color;
    if (m_picture)
        m_picture->SetColorRecursive(color, true);
}
