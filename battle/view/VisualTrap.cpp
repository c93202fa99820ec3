/*
 * Shows a trap as one node carrying a picture and a coloured marker, either of which may be
 * missing. The constructor attaches the node to the map unseen; SetCell then positions it and
 * calls SetFaded when the trap appears or leaves.
 */
#include "battle/view/VisualTrap.h"

#include "battle/view/MapView.h"
#include "core/app/Application.h"
#include "gui/NodeTemplateCache.h"

namespace {

const Vector3 kTrapStatusPosition(0, 0, 0.2f);

}

VisualTrap::VisualTrap(const std::string& templatePath, uint32_t color)
{
    NodeTemplateCache* cache = NodeTemplateCache::Instance();
    m_picture = cache->Spawn(templatePath, 0);
    if (m_picture)
        m_node->Attach(m_picture);
    m_statusNode = cache->Spawn(kStatusPath, 0);
    if (m_statusNode) {
        m_statusNode->SetPositionVec(kTrapStatusPosition, true);
        m_node->Attach(m_statusNode);
    }
    // Comes after the marker is spawned, because SetColor passes the colour on only to an existing
    // marker.
    SetColor(color);
    // Unseen until it is placed.
    m_node->SetAlpha(0);
    m_node->SetLayer(kLayer, true);
    m_node->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    if (const IntrusivePtr<SceneNode>& root = MapView::Instance()->GetRoot())
        root->Attach(m_node);
}

VisualTrap::~VisualTrap()
{
    m_node->Kill(true);
}

void VisualTrap::SetCell(const CellPoint& cell)
{
    if (cell == m_cell)
        return;
    if (cell.x == -1) {
        // The node keeps its position here, so the picture fades out on the cell it last stood on.
        SetFaded(true);
    } else {
        // Every new cell moves the node; only the first placement fades it in.
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        m_node->SetPositionVec(Vector3(point.x, point.y, -point.y), true);
        if (m_cell.x == -1)
            SetFaded(false);
    }
    m_cell = cell;
}

void VisualTrap::SetColor(uint32_t color)
{
    m_color = color;
    if (m_statusNode)
        m_statusNode->SetColor(color);
}

void VisualTrap::SetFaded(bool faded)
{
    // Drops a fade still running, so a quick change of direction leaves one target colour.
    m_node->ClearChannel(KeyframeNode::kChannelColor);
    // The fade starts from the colour the node has now.
    m_node->RefreshChannels();
    auto keyframe = MakeCounted<Keyframe>(m_node->Now() + kFadeTime);
    keyframe->SetColor(faded ? kFadedColor : kShownColor);
    m_node->AddKeyframe(keyframe);
}
