/*
 * Shows the labels of one cell under a single drifting node. AddLabel lifts that node and offsets
 * the new label against its position, so older labels rise while the new one starts at the base.
 * HasLiveLabels tells whether the stack still shows something, and the destructor kills the node.
 */
#include "battle/view/CellEffectRoot.h"

#include "battle/view/MapView.h"
#include "core/app/Application.h"

CellEffectRoot::CellEffectRoot(const CellPoint& cell)
    : m_cell(cell)
    , m_node(MakeCounted<SceneNode>())
{
    MapView* view = MapView::Instance();
    Vector3 point = view->CellToScreen(cell, false);
    m_base = Vector2(point.x, point.y - kBaseRise);
    m_node->SetLayer(MapView::kLabelLayer, false);
    m_node->SetPosition(m_base.x, m_base.y, MapView::kLabelDepth);
    m_node->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    m_node->SetVelocity(Vector3(0, -kDriftSpeed, 0));
    if (view->GetRoot())
        view->GetRoot()->Attach(m_node);
}

CellEffectRoot::~CellEffectRoot()
{
    m_node->Kill(true);
}

void CellEffectRoot::AddLabel(const IntrusivePtr<SceneNode>& label)
{
    if (!label)
        return;
    Vector2 min;
    Vector2 max;
    label->GetBounds(min, max, true, false);
    float lift = (max.y - min.y) + kLabelGap;
    // Example: base y 100, node drifted to 90, label 20 high. The lift is 30, the node goes to 60,
    // and the label gets local y 40, which shows at 100.
    Vector3 stack = m_node->GetPosition() - Vector3(0, lift, 0);
    m_node->SetPositionVec(stack, true);
    // The stack may have drifted: the label shows at the base whatever the stack's position.
    label->SetPositionVec(label->GetPosition() + Vector3(m_base.x, m_base.y, 0) - stack, true);
    m_node->Attach(label);
}

bool CellEffectRoot::HasLiveLabels() const
{
    if (!m_node->HasChildren())
        return false;
    for (const IntrusivePtr<HierarchyNode>& label : m_node->GetChildren()->Nodes()) {
        if (label->IsAlive())
            return true;
    }
    return false;
}
