#include "media/SceneGraph.h"

#include "media/VisualNode.h"
#include "platform/HGE.h"

#include <cmath>

float ScreenWidth = 800.0f;
float ScreenHeight = 600.0f;
int32_t EffectsLevel = 10;

namespace {

constexpr float kPercent = 100.0f;
constexpr float kRotationThreshold = 0.005f;

}

SceneGraph::SceneGraph()
    : m_textureCache(std::make_unique<TextureCache>())
    , m_hge(hgeCreate(HGE_VERSION))
    , m_registry(MakeCounted<RegisterNodeQuery>())
{
    // The cached filter flag starts false: the engine must start the same way.
    m_hge->System_SetState(HGE_TEXTUREFILTER, m_smooth);
    s_current = this;
}

SceneGraph::~SceneGraph()
{
    s_current = nullptr;
    m_textureCache->Purge();
    m_textureCache.reset();
    for (const IntrusivePtr<HierarchyNode>& node : m_renderSet)
        node->m_registration = nullptr;
    m_renderSet.clear();
    m_pendingSet.clear();
    m_registry = nullptr;
    m_hge->Release();
}

bool SceneGraph::RegisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self)
{
    if (!node)
        return true;
    if (recursive && node->HasChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            RegisterNode(child, true, true);
    }
    if (self && !node->m_registration) {
        node->m_drawOrderKey = node->MakeDrawOrderKey();
        m_renderSet.insert(node);
        node->m_registration = this;
    }
    return true;
}

bool SceneGraph::UnregisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self, bool requeue)
{
    UnregisterTree(node.Get(), recursive, self, requeue);
    return true;
}

void SceneGraph::Unregister(HierarchyNode* node, bool recursive, bool self, bool requeue)
{
    if (!node)
        return;
    if (s_current) {
        s_current->UnregisterTree(node, recursive, self, requeue);
        return;
    }
    if (recursive && node->HasChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            Unregister(child.Get(), true, true, requeue);
    }
    if (self && node->m_parent)
        node->m_parent->m_needsPurge = true;
}

void SceneGraph::UnregisterTree(HierarchyNode* node, bool recursive, bool self, bool requeue)
{
    if (!node)
        return;
    if (recursive && node->HasChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            UnregisterTree(child.Get(), true, true, requeue);
    }
    if (!self)
        return;
    if (node->m_parent)
        node->m_parent->m_needsPurge = true;
    if (node->m_registration == this) {
        IntrusivePtr<HierarchyNode> keep(node);
        node->m_registration = nullptr;
        m_renderSet.erase(keep);
        if (requeue)
            m_pendingSet.emplace(node, keep);
    }
    if (!requeue)
        m_pendingSet.erase(node);
}

bool SceneGraph::IsPending(const HierarchyNode* node) const
{
    return m_pendingSet.contains(const_cast<HierarchyNode*>(node));
}

std::vector<IntrusivePtr<HierarchyNode>> SceneGraph::Snapshot() const
{
    std::vector<IntrusivePtr<HierarchyNode>> nodes(m_renderSet.begin(), m_renderSet.end());
    nodes.reserve(nodes.size() + m_pendingSet.size());
    for (const auto& [address, node] : m_pendingSet)
        nodes.push_back(node);
    return nodes;
}

std::vector<IntrusivePtr<HierarchyNode>> SceneGraph::GetRenderOrder() const
{
    return std::vector<IntrusivePtr<HierarchyNode>>(m_renderSet.begin(), m_renderSet.end());
}

bool SceneGraph::Render()
{
    for (const auto& [address, node] : m_pendingSet) {
        if (!node->m_registration)
            RegisterNode(node, true, true);
    }
    int drawn = 0;
    int switches = 0;
    const void* previousTexture = nullptr;
    for (const IntrusivePtr<HierarchyNode>& node : m_renderSet) {
        const DrawOrderKey& key = node->m_drawOrderKey;
        if (key.hidden || key.spawner)
            break;
        if (!node->IsAlive() || !key.visual)
            continue;
        DrawVisual(key.visual);
        ++drawn;
        if (key.texture != previousTexture) {
            ++switches;
            previousTexture = key.texture;
        }
    }
    if (drawn > 0)
        m_textureSwitchPercentage = static_cast<float>(switches) / static_cast<float>(drawn) * kPercent;
    m_pendingSet.clear();
    return true;
}

void SceneGraph::UpdateNodes()
{
    m_registry->Process();
    std::vector<IntrusivePtr<HierarchyNode>> nodes = Snapshot();
    for (const IntrusivePtr<HierarchyNode>& node : nodes) {
        if (node->IsAlive() || node->HasPrototype())
            node->Update();
    }
    for (const IntrusivePtr<HierarchyNode>& node : nodes) {
        if (!node->IsAlive() && !node->HasPrototype())
            UnregisterNode(node, true, true, false);
    }
}

void SceneGraph::KillLayers(int32_t from, int32_t to)
{
    m_registry->RemoveLayers(from, to);
    std::vector<IntrusivePtr<HierarchyNode>> nodes = Snapshot();
    for (const IntrusivePtr<HierarchyNode>& node : nodes) {
        auto* visual = dynamic_cast<VisualNode*>(node.Get());
        int32_t layer = visual ? visual->GetLayer() : 0;
        if (layer >= from && layer <= to)
            node->Kill(true);
    }
}

bool SceneGraph::DrawNode(const IntrusivePtr<VisualNode>& node)
{
    return DrawVisual(node.Get());
}

bool SceneGraph::DrawVisual(VisualNode* node)
{
    if (!node || !node->GetSprite())
        return false;
    RawSprite& sprite = *node->GetSprite();
    const SpriteGeometry& g = node->GetGeometry();
    Vector2 p = node->GetDrawPosition();
    float sx = g.ignoreScaleX ? 1.0f : node->GetWorldScale().x * node->GetSizeScale().x;
    float sy = g.ignoreScaleY ? 1.0f : node->GetWorldScale().y * node->GetSizeScale().y;
    bool quick = !node->IsVivid();
    for (const Vector2& offset : g.vertexOffsets) {
        if (offset.x < SpriteGeometry::kVertexOffsetLimit)
            quick = false;
    }

    VisualNode::ClipRect rect = node->GetClipRect();
    if (rect.empty)
        return true;
    ClipState clip;
    if (rect.Width() != 0 && rect.Height() != 0) {
        clip = ClipState { static_cast<int32_t>(p.x) + rect.left, static_cast<int32_t>(p.y) + rect.top, rect.Width(),
            rect.Height() };
        if (clip.x + clip.width < 0 || clip.x > static_cast<int32_t>(ScreenWidth) || clip.y + clip.height < 0
            || clip.y > static_cast<int32_t>(ScreenHeight))
            return true;
    }
    if (clip != m_clip) {
        m_clip = clip;
        m_hge->Gfx_SetClipping(clip.x, clip.y, clip.width, clip.height);
    }
    if (node->IsSmooth() != m_smooth) {
        m_smooth = node->IsSmooth();
        m_hge->System_SetState(HGE_TEXTUREFILTER, m_smooth);
    }

    float rotation = node->GetWorldRotation();
    if (quick) {
        sprite.RenderEx(p.x, p.y, rotation, sx, sy);
        return true;
    }
    float x1 = -g.anchorX * sx;
    float y1 = -g.anchorY * sy;
    float x2 = (g.width - g.anchorX) * sx;
    float y2 = (g.height - g.anchorY) * sy;
    Vector2 corners[4] = { { x1, y1 }, { x2, y1 }, { x2, y2 }, { x1, y2 } };
    for (int i = 0; i < 4; ++i) {
        const Vector2& offset = g.vertexOffsets[i];
        if (offset.x <= SpriteGeometry::kVertexOffsetLimit)
            corners[i] = Vector2(offset.x * sx, offset.y * sy);
    }
    if (std::fabs(rotation) > kRotationThreshold) {
        float c = std::cos(rotation);
        float s = std::sin(rotation);
        for (Vector2& corner : corners)
            corner = Vector2(corner.x * c - corner.y * s + p.x, corner.x * s + corner.y * c + p.y);
    } else {
        for (Vector2& corner : corners)
            corner = Vector2(corner.x + p.x, corner.y + p.y);
    }
    if (node->IsVivid()) {
        for (Vector2& corner : corners)
            corner = Vector2(std::floor(corner.x), std::floor(corner.y));
    }
    sprite.Render4V(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y, corners[3].x,
        corners[3].y);
    return true;
}
