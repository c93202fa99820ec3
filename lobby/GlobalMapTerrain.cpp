/*
 * Fills a terrain from its XML element, where a flag is set by the mere presence of its child,
 * whatever text that holds. Read resets nothing: a second call keeps earlier flags and appends
 * further nodes.
 */
#include "lobby/GlobalMapTerrain.h"

#include "gui/NodeTemplateCache.h"

void GlobalMapTerrain::Read(const XMLElement& element)
{
    for (const XMLElement::Child& child : element.children) {
        const XMLString& name = child.first;
        if (name == "sign") {
            const XMLString& text = child.second->text;
            // The first character is the sign; an empty text leaves the sign as it was.
            if (!text.empty())
                sign = text.front();
        } else if (name == "obstacle") {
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
