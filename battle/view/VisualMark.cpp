/*
 * Shows one participant's marked cell in three places that must agree: a flag node in the map
 * view, a dot on the minimap and a marker in the world map. The constructor builds both nodes and
 * then calls SetCell, which places them and goes on to SetShown. SetShown sets the visibility of
 * both nodes and updates the marker, and the marker update refreshes the terrain's see-through
 * state. The mark shows only while it is both wanted and on a cell inside the map.
 */
#include "battle/view/VisualMark.h"

#include "battle/control/BattleController.h"
#include "battle/view/MapView.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/TextMarkup.h"
#include "model/world/TeamColorTable.h"

namespace {

IntrusivePtr<Map> BattleMap()
{
    const IntrusivePtr<VisualMap>& visualMap = BattleController::Instance()->visualMap;
    return visualMap ? visualMap->GetMap() : nullptr;
}

}

VisualMark::VisualMark(int8_t index, const CellPoint& cell, uint32_t color, bool shown)
    : m_index(index)
    , m_shown(shown)
{
    // Both nodes have to exist before SetCell, which positions them without a null check.
    BuildMapNode(color);
    BuildMinimapDot(color);
    SetCell(cell);
}

VisualMark::~VisualMark()
{
    m_mapNode->Kill(true);
    m_minimapDot->Kill(true);
}

void VisualMark::BuildMapNode(uint32_t color)
{
    NodeTemplateCache* cache = NodeTemplateCache::Instance();
    m_mapNode = cache->Spawn(kPaleNode, 0);
    // An empty node stands in when the template can't be spawned, so the other methods can use
    // m_mapNode unchecked.
    if (!m_mapNode)
        m_mapNode = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> flag = cache->Spawn(kFlagNode, 0)) {
        flag->SetColor(color);
        m_mapNode->Attach(flag);
    }
    m_mapNode->SetLayer(kMapLayer, true);
    MapView::Instance()->GetRoot()->Attach(m_mapNode);
}

void VisualMark::BuildMinimapDot(uint32_t color)
{
    m_minimapDot = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(kDotSize, kDotSize, -1, -1);
    geometry.SetColor(color);
    m_minimapDot->SetGeometry(geometry);
    m_minimapDot->SetPixelSnap(true, false);
    const IntrusivePtr<GameScreen>& screen = BattleController::Instance()->gameScreen;
    const IntrusivePtr<SceneNode> minimap = screen ? screen->GetMinimapBase() : nullptr;
    // Without a minimap the dot stays unattached but still exists, so that SetCell and SetShown
    // work the same way.
    if (!minimap)
        return;
    m_minimapDot->SetLayer(minimap->GetLayer(), true);
    minimap->Attach(m_minimapDot);
}

void VisualMark::SetCell(const CellPoint& cell)
{
    m_cell = cell;
    MapView* view = MapView::Instance();
    const Vector3 point = view->CellToScreen(cell, false);
    // A point with y 100 and index 2 gives a depth of -122, and index 3 gives -123.
    m_mapNode->SetPosition(point.x, point.y, -point.y - kDepthOffset - static_cast<float>(m_index));
    // The minimap's origin is its centre, so half the map size is taken off: on a map 40 wide,
    // column 10 lands at -10.
    m_minimapDot->SetPosition(static_cast<float>(cell.x) - static_cast<float>(view->GetWidth()) / 2,
        static_cast<float>(cell.y) - static_cast<float>(view->GetHeight()) / 2, kDotDepth);
    // Called with the unchanged wish because the new cell may lie on the other side of the map's
    // edge, and the marker has to move too.
    SetShown(m_shown);
    if (IsShown())
        Pulse();
}

void VisualMark::Pulse()
{
    IntrusivePtr<SceneNode> pulse = NodeTemplateCache::Instance()->Spawn(kPulseNode, 0);
    if (!pulse)
        return;
    // The pulse hangs on the dot and has a limited lifetime, so it follows the dot and nothing has
    // to keep track of it.
    pulse->SetLifetime(kPulseLifetime);
    pulse->SetUniformScale(kPulseScale);
    pulse->SetLayer(kPulseLayer, true);
    m_minimapDot->Attach(pulse);
}

void VisualMark::SetShown(bool shown)
{
    m_shown = shown;
    const bool visible = IsShown();
    m_mapNode->SetVisible(visible, true, true);
    m_minimapDot->SetVisible(visible, true, true);
    UpdateMarker(visible);
}

// A hidden mark takes its marker away, so that no terrain stays see-through in front of a mark no one sees.
void VisualMark::UpdateMarker(bool visible) const
{
    const IntrusivePtr<Map> map = BattleMap();
    if (!map)
        return;
    if (visible)
        map->SetMarker(m_cell, GetMarkerKey(), 0);
    else
        map->RemoveMarker(GetMarkerKey());
    // BattleMap returned a map, so visualMap can't be null here.
    BattleController::Instance()->visualMap->Refresh();
}

bool VisualMark::IsShown() const
{
    return m_shown && IsOnMap();
}

bool VisualMark::IsOnMap() const
{
    return MapView::Instance()->IsInside(m_cell);
}

std::string VisualMark::GetHint() const
{
    const IntrusivePtr<GameTurnManager>& turns = BattleController::Instance()->turnManager;
    if (!IsShown() || !turns)
        return "";
    const IntrusivePtr<PlayerItem> participant = turns->FindPlayerByIndex(m_index);
    if (!participant || !participant->player)
        return "";
    // The nick is escaped because the hint is markup text, where characters in a name could be
    // read as tags.
    return FormatText(LanguageResources::Instance()->GetText(kHintText),
        { TeamColorOr(m_index, kHintColorFallback), EscapeMarkup(participant->player->GetNick()) });
}
