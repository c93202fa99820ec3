/*
 * Projects the grid of cells onto an isometric plane, moves that plane under the screen and hangs
 * nodes on it. The scroll position is nothing but the position of m_root, so children are placed
 * with unscrolled points from CellToScreen and travel with the root. ScrollTo stores a target, and
 * Update turns the time passed into a ScrollStep towards it. Setup sets the size, has Clear swap
 * in a fresh root and then fills it. Floating labels go to m_effects with their cell, once
 * PrepareLabel and the keyframes have readied them.
 */
#include "battle/view/MapView.h"

#include "core/app/Application.h"
#include "gui/NodeTemplateCache.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float kOnScreenTolerance = 0.0001f;
constexpr uint32_t kLabelHidden = 0x00FFFFFF;
constexpr uint32_t kLabelShown = 0xFFFFFFFF;
constexpr uint32_t kLabelFlash = 0xFFFFFF00;

// A corner cell of a black band: x is the map width times widths plus cells, y the same with the height.
struct BandCorner {
    // Zero counts from the edge at cell 0, one from the far edge: on a map 50 cells wide, widths 1
    // with x 30 gives cell 80.
    int32_t widths;
    int32_t x;
    int32_t heights;
    int32_t y;
};

// From 10 to 50 cells outside each edge and 30 cells past the map's sides.
constexpr std::array<std::array<BandCorner, 4>, 4> kBands { {
    { { { 0, -30, 0, -10 }, { 0, -30, 0, -50 }, { 1, 30, 0, -50 }, { 1, 30, 0, -10 } } },
    { { { 0, -30, 1, 10 }, { 1, 30, 1, 10 }, { 1, 30, 1, 50 }, { 0, -30, 1, 50 } } },
    { { { 0, -10, 0, -30 }, { 0, -10, 1, 30 }, { 0, -50, 1, 30 }, { 0, -50, 0, -30 } } },
    { { { 1, 10, 0, -30 }, { 1, 50, 0, -30 }, { 1, 50, 1, 30 }, { 1, 10, 1, 30 } } },
} };

struct LabelFrame {
    int64_t time;
    bool hasColor;
    uint32_t color;
    bool hasScale;
    float scale;
};

// The scale overshoots to 1.2, settles at 1 and is keyed again at 1450, so that the shrinking
// fills only the last 50 ms. The last time equals kLabelLifetime; change the two together.
constexpr std::array<LabelFrame, 4> kRisingFrames { {
    { 100, true, kLabelFlash, true, 1.2f },
    { 150, true, kLabelShown, true, 1.0f },
    { 1450, false, 0, true, 1.0f },
    { 1500, false, 0, true, 0.0f },
} };

constexpr std::array<LabelFrame, 3> kFadingFrames { {
    { 150, true, kLabelShown, false, 0 },
    { 1450, true, kLabelShown, false, 0 },
    { 1500, true, kLabelHidden, false, 0 },
} };

// Below zero a coordinate is lowered by one before it is cut toward zero; far-off points stay far off the map.
int16_t ToCellCoordinate(float value)
{
    if (std::isnan(value))
        return -1;
    // -0.3 becomes -1.3 and is cut to -1; cut directly it would give 0, a cell on the map.
    if (value < 0)
        value -= 1;
    value = std::clamp(value, static_cast<float>(INT16_MIN), static_cast<float>(INT16_MAX));
    return static_cast<int16_t>(value);
}

void AddFrame(SceneNode& label, int64_t time, const LabelFrame& frame)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    if (frame.hasColor)
        keyframe->SetColor(frame.color);
    if (frame.hasScale)
        keyframe->SetUniformScale(frame.scale);
    label.AddKeyframe(keyframe);
}

template <size_t N>
void AddFrames(SceneNode& label, int64_t start, int32_t delay, const LabelFrame& first,
    const std::array<LabelFrame, N>& frames)
{
    // With a delay of 200 the rising label has keys at 200, 300, 350, 1650 and 1700 from now; the
    // one at 200 holds the starting look until the wait is over.
    if (delay != 0)
        AddFrame(label, start, first);
    for (const LabelFrame& frame : frames)
        AddFrame(label, start + frame.time, frame);
}

// A black quad with its corners on the map points of the band's corner cells.
IntrusivePtr<SceneNode> MakeBand(const MapView& view, const std::array<BandCorner, 4>& corners)
{
    auto band = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(1, 1, 1, 1);
    geometry.SetColor(MapView::kBandColor);
    for (size_t i = 0; i < corners.size(); ++i) {
        const BandCorner& corner = corners[i];
        CellPoint cell(corner.widths * view.GetWidth() + corner.x, corner.heights * view.GetHeight() + corner.y);
        Vector3 point = view.CellToScreen(cell, false);
        geometry.vertexOffsets[i] = Vector2(point.x, point.y);
    }
    band->SetGeometry(geometry);
    band->SetLayer(MapView::kBandLayer, false);
    return band;
}

}

// m_effects is made in the initializer list because Clear already uses it. Clear also asks the
// Application for its game timer, so the Application must exist before the view.
MapView::MapView()
    : m_effects(MakeCounted<CellEffectManager>())
{
    // Records place nodes before the first map is set up.
    Clear();
}

bool MapView::IsInside(const CellPoint& cell) const
{
    return cell.x >= 0 && cell.x < m_width && cell.y >= 0 && cell.y < m_height;
}

Vector2 MapView::GetScrollPosition() const
{
    if (!m_root)
        return Vector2();
    return Vector2(m_root->GetPosition().x, m_root->GetPosition().y);
}

// Moves the root and leaves m_scrollTarget alone, so later updates glide back to the old target if
// it is more than kScrollDeadZone away. ScrollTo without smoothing sets both.
void MapView::SetScrollPosition(const Vector2& position)
{
    if (m_root)
        m_root->SetPosition(position.x, position.y, 0);
}

Vector3 MapView::CellToScreen(const CellPoint& cell, bool addScroll) const
{
    float dx = static_cast<float>(cell.x) - static_cast<float>(m_width) * 0.5f;
    float dy = static_cast<float>(cell.y) - static_cast<float>(m_height) * 0.5f;
    // The 1 added to dx + dy moves the point from the cell's left corner to its centre: on a 50 by
    // 50 map cell (25, 25) gives (30, 0).
    Vector3 point((dx + dy + 1) * kCellHalfWidth, (dy - dx) * kCellHalfHeight, 0);
    if (addScroll) {
        Vector2 scroll = GetScrollPosition();
        point += Vector3(scroll.x, scroll.y, 0);
    }
    return point;
}

CellPoint MapView::ScreenToCell(const Vector2& point, bool subtractScroll) const
{
    Vector2 p = subtractScroll ? point - GetScrollPosition() : point;
    Vector2 cell;
    if (!ToFractionalCell(p, cell))
        return CellPoint(-1, -1);
    return CellPoint(ToCellCoordinate(cell.x), ToCellCoordinate(cell.y));
}

Vector2 MapView::GetScrollPositionInCells() const
{
    Vector2 cell(static_cast<float>(m_width) * 0.5f, static_cast<float>(m_height) * 0.5f);
    ToFractionalCell(GetScrollPosition(), cell);
    return cell;
}

// Inverts CellToScreen and divides the root's scale out as well: on a 50 by 50 map at scale 1,
// (30, 0) gives (25.5, 25.5), the middle of cell (25, 25). On failure cell is left as it was,
// which GetScrollPositionInCells relies on for its default.
bool MapView::ToFractionalCell(const Vector2& point, Vector2& cell) const
{
    float scale = m_root ? m_root->GetScale().x : 1.0f;
    if (scale == 0)
        return false;
    float a = point.x / (kCellHalfWidth * scale);
    float b = point.y / (kCellHalfHeight * scale);
    cell = Vector2((a - b + static_cast<float>(m_width)) * 0.5f, (a + b + static_cast<float>(m_height)) * 0.5f);
    return true;
}

bool MapView::IsCellOnScreen(const CellPoint& cell) const
{
    Vector3 point = CellToScreen(cell, true);
    float halfWidth = ScreenWidth / 2 + kOnScreenTolerance;
    float halfHeight = ScreenHeight / 2 + kOnScreenTolerance;
    return point.x >= -halfWidth && point.x <= halfWidth && point.y >= -halfHeight && point.y <= halfHeight;
}

void MapView::PlaceNode(
    const CellPoint& cell, const IntrusivePtr<SceneNode>& node, int32_t spawnDelay, int32_t layer)
{
    if (!node || !m_root)
        return;
    node->SetLayer(layer, true);
    Vector3 point = CellToScreen(cell, false);
    // The node's own z is added, so a node at -1 ends at -21, and placing the same node twice
    // lowers it twice.
    node->SetPosition(point.x, point.y, node->GetPosition().z + kPlacedDepth);
    m_root->Attach(node);
    node->TriggerSpawn(spawnDelay, false);
}

bool MapView::ScrollTo(const Vector2& point, bool smooth)
{
    // A scroll position is the negative of the map point it centres, so this tests the mirrored
    // cell, which serves as well on a map symmetric about its centre.
    if (!IsInside(ScreenToCell(point, false)))
        return false;
    m_scrollTarget = point;
    if (!smooth)
        SetScrollPosition(point);
    return true;
}

void MapView::Update()
{
    int64_t now = m_timer ? m_timer->GetTime() : 0;
    // Zero stands for no earlier call. Without a timer the time stays 0, so nothing scrolls here.
    if (m_lastUpdate != 0) {
        uint32_t elapsed = static_cast<uint32_t>(now - m_lastUpdate);
        if (elapsed != 0) {
            ScrollStep(elapsed);
            m_effects->Update();
        }
    }
    m_lastUpdate = now;
}

bool MapView::ScrollStep(int64_t elapsedMs)
{
    Vector2 current = GetScrollPosition();
    Vector2 delta = m_scrollTarget - current;
    float distance = delta.Normalize();
    if (distance <= kScrollDeadZone)
        return false;
    // At a distance of 100 the speed is 500 a second, so 20 ms move the view by 10; beyond 600 the
    // speed stays at 3000. The step is capped at the distance, so a long pause lands on the target
    // and not past it.
    float speed = std::clamp(distance, kScrollMinDistance, kScrollMaxDistance) * kScrollSpeedFactor;
    float step = std::clamp(static_cast<float>(elapsedMs) / 1000.0f * speed, 0.0f, distance);
    SetScrollPosition(current + delta * step);
    return true;
}

void MapView::SetTimer(const IntrusivePtr<Timer>& timer)
{
    m_timer = timer;
    m_lastUpdate = 0;
}

void MapView::Setup(int32_t width, int32_t height, const IntrusivePtr<SceneNode>& background)
{
    // The size must be in place before the bands are made, since MakeBand reads it both for the
    // corner cells and through CellToScreen.
    m_width = static_cast<int16_t>(width);
    m_height = static_cast<int16_t>(height);
    Clear();
    if (background) {
        m_background = background;
        m_background->SetLayer(kBackgroundLayer, true);
        m_root->Attach(m_background);
    }
    m_overlay = MakeCounted<SceneNode>();
    m_overlay->SetPosition(0, 0, 1);
    m_overlay->SetLayer(kOverlayLayer, false);
    m_root->Attach(m_overlay);

    for (const std::array<BandCorner, 4>& band : kBands)
        m_root->Attach(MakeBand(*this, band));

    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(m_root, true, true);
}

void MapView::Clear()
{
    if (m_root)
        m_root->Kill(true);
    // These nodes belonged to the old root; a kept pointer would make RemoveNode detach a node
    // from a root it was never attached to.
    m_hintCell = CellPoint(-1, -1);
    m_background = nullptr;
    m_overlay = nullptr;
    m_highlight = nullptr;
    m_hint = nullptr;
    IntrusivePtr<Timer> gameTimer = Application::Instance()->GetGameTimer();
    m_root = MakeCounted<SceneNode>();
    m_root->SetTimer(gameTimer, true, true);
    m_lastUpdate = 0;
    m_effects->Clear();
    m_timer = gameTimer;
}

void MapView::ShowCellHint(const CellPoint& cell, const std::string& text)
{
    if (!m_root)
        return;
    RemoveNode(m_hint);
    m_hintCell = cell;
    if (cell.x < 0 || text.empty())
        return;
    Vector3 point = CellToScreen(cell, false);
    if (onHintCalloutRequested)
        m_hint = onHintCalloutRequested(text);
    if (m_hint) {
        m_hint->SetPosition(point.x, point.y - kHintRise, kHintDepth);
        m_hint->SetLayer(kLabelLayer, true);
        m_root->Attach(m_hint);
    }
    ScrollTo(Vector2(-point.x, -point.y), true);
}

void MapView::ShowCellHighlight(const CellPoint& from, const CellPoint& to)
{
    if (!m_root)
        return;
    RemoveNode(m_highlight);
    if (from.x < 0)
        return;
    m_highlight = NodeTemplateCache::Instance()->Spawn(kHighlightNode, m_timer ? m_timer->GetTime() : 0);
    if (!m_highlight)
        return;
    // Left, top, right and bottom corner of the diamond, given that from is not greater than to on
    // either axis. For the single cell (25, 25) of a 50 by 50 map they are (0, 0), (30, -15), (60,
    // 0) and (30, 15).
    const std::array<Vector3, 4> corners { CellToScreen(from, false) + Vector3(-kCellHalfWidth, 0, 0),
        CellToScreen(CellPoint(to.x, from.y), false) + Vector3(0, -kCellHalfHeight, 0),
        CellToScreen(to, false) + Vector3(kCellHalfWidth, 0, 0),
        CellToScreen(CellPoint(from.x, to.y), false) + Vector3(0, kCellHalfHeight, 0) };
    SpriteGeometry geometry = m_highlight->GetGeometry();
    for (size_t i = 0; i < corners.size(); ++i)
        geometry.vertexOffsets[i] = Vector2(corners[i].x, corners[i].y);
    m_highlight->SetGeometry(geometry);
    m_highlight->SetPosition(0, 0, kHighlightDepth);
    m_highlight->SetLayer(kBackgroundLayer, true);
    m_root->Attach(m_highlight);
}

void MapView::AnimateRisingLabel(const IntrusivePtr<SceneNode>& label, int32_t delay, const CellPoint& cell)
{
    if (!label)
        return;
    int64_t start = PrepareLabel(label, delay) + delay;
    AddFrames(*label, start, delay, LabelFrame { 0, true, kLabelHidden, true, 0 }, kRisingFrames);
    label->SetPosition(0, 0, kLabelDepth);
    m_effects->Add(label, cell);
    // Shrunk only once the stack has measured it: a label of no size would lift the older ones by the gap alone.
    label->SetUniformScale(0);
}

void MapView::AnimateFadingLabel(const IntrusivePtr<SceneNode>& label, int32_t delay, const CellPoint& cell)
{
    if (!label)
        return;
    int64_t start = PrepareLabel(label, delay) + delay;
    AddFrames(*label, start, delay, LabelFrame { 0, true, kLabelHidden, false, 0 }, kFadingFrames);
    m_effects->Add(label, cell);
}

int64_t MapView::PrepareLabel(const IntrusivePtr<SceneNode>& label, int32_t delay)
{
    // The timer is set before Now is read, so the start time and the keyframes built on it count
    // on the game timer.
    label->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    int64_t now = label->Now();
    label->SetLifetime(static_cast<int64_t>(delay) + kLabelLifetime);
    label->SetLayer(kLabelLayer, true);
    label->AlignAt(Vector2(0, 0), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    label->SetAlpha(0);
    return now;
}

// Takes the member by reference so that it is null afterwards. m_root is used unchecked: both
// callers test it first.
void MapView::RemoveNode(IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    node->Kill(true);
    m_root->Detach(node, true);
    node = nullptr;
}
