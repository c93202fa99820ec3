/*
 * Turns the XML description of one kind of ground into a sign, flags and ready-built tile nodes,
 * and later deals out copies of those nodes. Reading builds each variant once; a draw number then
 * picks the variant and its mirroring together, so equal draws give equal tiles. The stored nodes
 * serve as patterns and are copied, not handed out.
 */
#include "model/lobby/GlobalMapTerrain.h"

#include "gui/LayoutHelpers.h"
#include "gui/NodeTemplateCache.h"

void GlobalMapTerrain::Read(const XMLElement& element)
{
    for (const XMLElement::Child& child : element.children) {
        const XMLString& name = child.first;
        if (name == "sign") {
            const XMLString& text = child.second->text;
            // An empty sign keeps the one set before, kNoSign in a new terrain; of a longer text
            // only the first character counts.
            if (!text.empty())
                sign = text.front();
        } else if (name == "obstacle") {
            // The presence of the element sets the flag; its text is not read.
            obstacle = true;
        } else if (name == "enableflip_h") {
            enableflip_h = true;
        } else if (name == "enableflip_v") {
            enableflip_v = true;
        } else if (name == "node") {
            if (IntrusivePtr<SceneNode> node = BuildVariant(*child.second))
                nodes.push_back(node);
        }
    }
}

IntrusivePtr<SceneNode> GlobalMapTerrain::BuildVariant(const XMLElement& element)
{
    IntrusivePtr<SceneNode> node = NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, std::string());
    if (node)
        node->SetPixelSnap(true, false);
    return node;
}

IntrusivePtr<SceneNode> GlobalMapTerrain::CloneVariant(
    const std::vector<IntrusivePtr<SceneNode>>& variants, uint32_t draw, bool flipHorizontal, bool flipVertical)
{
    if (variants.empty())
        return nullptr;
    IntrusivePtr<SceneNode> clone = CopyNodeTree(variants[draw % variants.size()]);
    if (!clone || (!flipHorizontal && !flipVertical))
        return clone;
    SpriteGeometry geometry = clone->GetGeometry();
    // The asked flip toggles the variant's own: a tile already mirrored in its description turns
    // back.
    geometry.flipHorizontal = geometry.flipHorizontal != flipHorizontal;
    geometry.flipVertical = geometry.flipVertical != flipVertical;
    clone->SetGeometry(geometry);
    return clone;
}

IntrusivePtr<SceneNode> GlobalMapTerrain::PickNode(uint32_t draw) const
{
    // A negative draw leaves no positive remainder, so it never flips.
    const int32_t signedDraw = static_cast<int32_t>(draw);
    // Draw 17 with three variants takes index 2; 17 % 11 = 6 mirrors it horizontally, 17 % 5 = 2
    // leaves it upright.
    return CloneVariant(nodes, draw, enableflip_h && signedDraw % 11 > 5, enableflip_v && signedDraw % 5 > 2);
}
