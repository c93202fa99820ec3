#include "battle/view/MapView.h"

#include "gui/NodeTemplateCache.h"

#include <array>

MapView::MapView()
    : m_root(MakeCounted<SceneNode>())
{
}

void MapView::Setup(int32_t width, int32_t height, const IntrusivePtr<SceneNode>& background)
{
    m_width = width;
    m_height = height;
    RemoveHighlight();
    if (m_background) {
        m_root->Detach(m_background, true);
        m_background = nullptr;
    }
    if (!background)
        return;
    m_background = background;
    m_background->SetLayer(0, true);
    m_root->Attach(m_background);
}

void MapView::Clear()
{
    if (m_root)
        m_root->Kill(true);
    m_background = nullptr;
    m_highlight = nullptr;
    m_root = MakeCounted<SceneNode>();
}

Vector3 MapView::CellToScreen(const CellPoint& cell, bool addScroll) const
{
    int32_t dx = cell.x - m_width / 2;
    int32_t dy = cell.y - m_height / 2;
    Vector3 point(static_cast<float>(dx + dy + 1) * kCellHalfWidth, static_cast<float>(dy - dx) * kCellHalfHeight, 0);
    if (addScroll)
        point += m_scroll;
    return point;
}

void MapView::PlaceNode(const CellPoint& cell, const IntrusivePtr<SceneNode>& node, bool, int32_t layer)
{
    if (!node || !m_root)
        return;
    Vector3 point = CellToScreen(cell, false);
    node->SetPosition(point.x, point.y, kPlacedDepth);
    node->SetLayer(layer, true);
    m_root->Attach(node);
}

void MapView::ShowCellHighlight(const CellPoint& from, const CellPoint& to)
{
    RemoveHighlight();
    if (from.x < 0)
        return;
    m_highlight = NodeTemplateCache::Instance()->Spawn(kHighlightNode, 0);
    if (!m_highlight)
        return;
    Vector3 origin = CellToScreen(from, false);
    const std::array<CellPoint, 4> corners { from, CellPoint(to.x, from.y), to, CellPoint(from.x, to.y) };
    SpriteGeometry geometry = m_highlight->GetGeometry();
    for (size_t i = 0; i < corners.size(); ++i) {
        Vector3 corner = CellToScreen(corners[i], false) - origin;
        geometry.vertexOffsets[i] = Vector2(corner.x, corner.y);
    }
    m_highlight->SetGeometry(geometry);
    m_highlight->SetPosition(origin.x, origin.y, kPlacedDepth);
    m_root->Attach(m_highlight);
}

void MapView::RemoveHighlight()
{
    if (!m_highlight)
        return;
    m_root->Detach(m_highlight, true);
    m_highlight = nullptr;
}
