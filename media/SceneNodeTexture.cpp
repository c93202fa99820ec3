/*
 * Flattens a subtree into one texture: still, unrotated, unscaled quads below a node are drawn
 * into a dynamic texture which the node then shows itself. BakeToTexture measures the subtree,
 * picks the paintable nodes, sorts them and draws them, and after that takes them out of the tree.
 * The checks that can fail come before the first change to the tree, so a false result leaves it
 * as it was. The two texture setters wrap a path or a dynamic texture in TextureData.
 */
#include "media/SceneNode.h"

#include "core/util/MathHelpers.h"
#include "media/DynamicTexture.h"

#include <algorithm>

namespace {

// A 512 x 512 texture.
constexpr int64_t kMaxBakedPixels = 0x40000;
constexpr float kBakeTolerance = 0.001f;

bool IsPaintable(const VisualNode& node)
{
    return !node.HasTinyGeometry() && node.IsVisible() && !node.GetAnimation().enabled && node.IsBaked()
        && IsNearlyEqual(node.GetScale().x * node.GetSizeScale().x, 1.0f, kBakeTolerance)
        && IsNearlyEqual(node.GetScale().y * node.GetSizeScale().y, 1.0f, kBakeTolerance)
        && IsNearlyEqual(node.GetRotation(), 0.0f, kBakeTolerance);
}

void SortInDrawingOrder(std::vector<IntrusivePtr<VisualNode>>& nodes)
{
    // Keys are made once per node here, so the sort compares stored values instead of building two
    // keys for each comparison.
    std::vector<std::pair<DrawOrderKey, IntrusivePtr<VisualNode>>> keyed;
    keyed.reserve(nodes.size());
    for (const IntrusivePtr<VisualNode>& node : nodes)
        keyed.emplace_back(node->MakeDrawOrderKey(), node);
    // Each node's key is its own: no two are equal.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i] = keyed[i].second;
}

}

void SceneNode::SetTextureFile(const std::string& path)
{
    SetTexture(MakeCounted<TextureData>(path), false);
}

void SceneNode::SetDynamicTexture(const IntrusivePtr<DynamicTexture>& texture)
{
    SetTexture(MakeCounted<TextureData>(texture), false);
}

bool SceneNode::BakeToTexture()
{
    if (!HasChildren())
        return false;
    IntrusivePtr<Attachment> descendants = CollectDescendants();
    if (!descendants || descendants->IsEmpty())
        return false;

    Vector2 min;
    Vector2 max;
    GetBounds(min, max, true, false);
    auto width = static_cast<int>(max.x - min.x);
    auto height = static_cast<int>(max.y - min.y);
    // An odd size grows by one pixel: a width of 50.7 is cut to 50 and stays, 51.2 becomes 51 and
    // then 52.
    width += width % 2;
    height += height % 2;
    if (width <= 0 || height <= 0 || int64_t { width } * height > kMaxBakedPixels)
        return false;

    // This node is painted without the test, so the list holds at least one entry.
    std::vector<IntrusivePtr<VisualNode>> painted { IntrusivePtr<VisualNode>(this) };
    for (const IntrusivePtr<HierarchyNode>& node : descendants->Nodes()) {
        auto* visual = dynamic_cast<VisualNode*>(node.Get());
        if (visual && IsPaintable(*visual))
            painted.emplace_back(visual);
    }
    if (painted.size() == 1)
        return false;
    // Later paint covers earlier paint, so the order has to be that of normal drawing.
    SortInDrawingOrder(painted);

    // Nothing changes when the texture cannot be made: the subtree would otherwise vanish.
    auto texture = MakeCounted<DynamicTexture>(width, height);
    if (!texture->GetHandle() || !texture->BeginDraw(0, 0, 0, 0))
        return false;
    const Vector3& origin = GetWorldPosition();
    for (const IntrusivePtr<VisualNode>& node : painted) {
        const Vector3& p = node->GetWorldPosition();
        // The top-left corner of the bounds lands on texture pixel 0, 0. With min.x at -20, a node
        // 5 pixels right of this one is painted at x 25.
        texture->PutTexture(*node, p.x - origin.x - min.x, p.y - origin.y - min.y);
    }
    texture->EndDraw();

    // Leaves first, then the parents they leave empty; the root stays where its owner put it.
    bool emptiedParent = true;
    // A parent may come before its child in the list and be passed over while it still has that
    // child, hence another pass whenever a parent runs empty. The list's references keep detached
    // nodes alive meanwhile.
    while (emptiedParent) {
        emptiedParent = false;
        for (const IntrusivePtr<VisualNode>& node : painted) {
            HierarchyNode* parent = node->GetParent();
            if (node.Get() == this || !parent || node->HasChildren())
                continue;
            parent->Detach(node, true);
            if (!parent->HasChildren())
                emptiedParent = true;
        }
    }
    // A painted node that still holds unpainted descendants has to stay as their parent. Its own
    // quad is hidden, as the texture already shows it.
    for (const IntrusivePtr<VisualNode>& node : painted) {
        auto* scene = dynamic_cast<SceneNode*>(node.Get());
        if (scene && scene != this && scene->HasChildren())
            scene->SetVisible(false, false, true);
    }

    SpriteGeometry geometry = GetGeometry();
    // Init also resets colours to white and clears the flips; the node's old look is already in
    // the texture and must not be applied twice.
    geometry.Init(static_cast<float>(width), static_cast<float>(height), -1, -1);
    // Set after Init, which centres the anchor. With min.x at -20 the anchor is 20, so the picture
    // stays where the nodes were.
    geometry.anchorX = -min.x;
    geometry.anchorY = -min.y;
    SetGeometry(geometry);
    SetDynamicTexture(texture);
    return true;
}
