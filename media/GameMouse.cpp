/*
 * Moves one root node with the mouse and hangs the current cursor's picture and an optional hint
 * box under it. Choosing a cursor just marks the picture stale; Refresh, run from Execute, kills
 * the old node and clones a new one from the template. The root's position is the shared state:
 * Execute writes it first, and PlaceHint then reads it to keep the hint on the screen. Coordinates
 * have their origin at the screen's centre, with y growing downwards.
 */
#include "media/GameMouse.h"

#include "core/app/Config.h"
#include "core/log/LogLine.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"

#include <cmath>

Vector2 HintPadding(12, 10);

namespace {

constexpr float kHintExtraHeight = 10.0f;
// The margin left and above the hint box inside which the mouse counts as under the box.
constexpr float kHintMouseMargin = 10.0f;
constexpr float kMoveThreshold = 1.0f;

bool SystemCursorWanted()
{
    return Config::Instance()->data->systemCursor;
}

}

GameMouse::CursorData::CursorData(const XMLElement& element, const NodeBuilder& buildNode)
{
    for (const auto& [name, child] : element.children) {
        if (name == "node")
            node = buildNode(*child);
        else if (name == "hintoffset")
            ParsePosition(*child, hintOffset);
    }
}

IntrusivePtr<SceneNode> GameMouse::CursorData::CreateNode() const
{
    if (!node)
        return nullptr;
    return DynamicPtrCast<SceneNode>(node->CloneTree(true));
}

GameMouse::GameMouse()
    : Task("*GameMouse")
    , m_root(MakeCounted<SceneNode>())
{
    m_root->SetLayer(kLayer, false);
    SceneGraph::Instance()->RegisterNode(m_root, true, true);
}

GameMouse::~GameMouse()
{
    if (SceneGraph* graph = SceneGraph::Current())
        graph->UnregisterNode(m_root, true, true, false);
}

bool GameMouse::AddCursor(int32_t id, const IntrusivePtr<CursorData>& data)
{
    // Refresh uses what CreateNode returns without a null test, so a cursor without a template
    // must not get in.
    if (!data || !data->node) {
        LogLine(LogLevelError) << "Unable to register cursor " << id << ": invalid data.";
        return false;
    }
    data->node->SetLayer(kLayer, true);
    data->node->SetVivid(true);
    m_cursors[id] = data;
    // The current cursor's data may arrive late or be replaced. With the id set to -1, SetCursor
    // no longer takes it for the current one and picks up the new data.
    if (id == m_cursorId) {
        m_cursorId = -1;
        SetCursor(id);
    }
    return true;
}

bool GameMouse::SetCursor(int32_t id)
{
    if (id == m_cursorId)
        return false;
    m_cursorId = id;
    m_dirty = true;
    // An id not yet registered is remembered, and the earlier picture stays until AddCursor brings
    // its data.
    auto found = m_cursors.find(id);
    if (found != m_cursors.end())
        m_cursor = found->second;
    return true;
}

void GameMouse::Show(bool shown)
{
    m_shown = shown;
    Refresh(true);
}

void GameMouse::Refresh(bool force)
{
    if ((!m_dirty && !force) || !m_cursor)
        return;
    if (m_cursorNode)
        m_cursorNode->Kill(true);
    m_dirty = false;
    m_cursorNode = m_cursor->CreateNode();
    m_cursorNode->SetVisible(m_shown && !SystemCursorWanted(), true, true);
    m_root->Attach(m_cursorNode);
    PlaceHint();
}

void GameMouse::Execute()
{
    bool force = false;
    bool systemCursor = SystemCursorWanted();
    // The first pass just records the switch; a later change forces a rebuild.
    if (!m_systemCursorSeen) {
        m_systemCursorSeen = true;
        m_systemCursor = systemCursor;
    } else if (systemCursor != m_systemCursor) {
        m_systemCursor = systemCursor;
        force = true;
    }

    IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse();
    Vector3 position(static_cast<float>(mouse->GetX()) - ScreenWidth / 2,
        static_cast<float>(mouse->GetY()) - ScreenHeight / 2, 0);
    const Vector3& current = m_root->GetPosition();
    // The comparison is with the root's position, not the last reading, so slow drift adds up
    // until it exceeds the threshold.
    bool moved
        = std::fabs(position.x - current.x) > kMoveThreshold || std::fabs(position.y - current.y) > kMoveThreshold;
    if (moved)
        m_root->SetPositionVec(position, true);
    Refresh(force);
    if (moved)
        PlaceHint();
}

void GameMouse::SetHint(const IntrusivePtr<SceneNode>& node, const std::optional<Vector3>& place)
{
    if (m_hintNode) {
        SceneGraph::Unregister(m_hintNode.Get(), true, true, false);
        m_root->Detach(m_hintNode, false);
        m_hintNode = nullptr;
    }
    m_hintPlace = std::nullopt;
    if (!node)
        return;
    m_hintNode = node;
    m_hintPlace = place;
    node->SetLayer(kHintLayer, true);
    Vector2 min;
    Vector2 max;
    node->GetBounds(min, max, true, true);
    m_hintSize = Vector2(max.x - min.x, max.y - min.y);
    m_root->Attach(node);
    PlaceHint();
}

void GameMouse::PlaceHint()
{
    if (!m_hintNode)
        return;
    float w = m_hintSize.x + HintPadding.x;
    float h = m_hintSize.y + HintPadding.y + kHintExtraHeight;
    Vector3 offset = m_cursor ? m_cursor->hintOffset : Vector3();
    const Vector3& p = m_root->GetPosition();
    // A placed hint stands on its point: the box that it measured, no more.
    Vector3 b = m_hintPlace ? Vector3(m_hintPlace->x, m_hintPlace->y - m_hintSize.y, m_hintPlace->z)
                            : p + offset + m_extraHintOffset;

    float halfWidth = ScreenWidth / 2;
    float halfHeight = ScreenHeight / 2;
    // Right and bottom are clamped before left and top, so a box larger than the screen keeps its
    // top left corner visible. With halfWidth 400, w 100 and b.x 350, the box moves to 300.
    if (b.x + w > halfWidth)
        b.x = halfWidth - w;
    if (b.x < -halfWidth)
        b.x = -halfWidth;
    if (b.y + h > halfHeight)
        b.y = halfHeight - h;
    if (b.y < -halfHeight)
        b.y = -halfHeight;

    bool underMouse
        = b.x - kHintMouseMargin <= p.x && p.x <= b.x + w && b.y - kHintMouseMargin <= p.y && p.y <= b.y + h;
    // Clamping at the bottom can push the box over the mouse; it then jumps above, if there is
    // room. With halfHeight 300, p.y 250, h 60 and a y offset of 16, b.y is clamped from 266 to
    // 240 and ends at 180.
    if (!m_hintPlace && underMouse && p.y - h - kHintMouseMargin > -halfHeight)
        b.y = p.y - h - kHintMouseMargin;

    // The box's corner relative to the mouse; the offset is already in it, so the box stays where it was clamped.
    m_hintNode->SetPositionVec(b - p, true);
}
