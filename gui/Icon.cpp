/*
 * Reads a small picture from XML and hands out copies of it, so that callers can scale and colour
 * their node without touching the stored one. A styled node is a clone that gets its size, then
 * its colour, and last an optional shadow attached as a child.
 */
#include "gui/Icon.h"

#include "core/log/LogLine.h"
#include "core/util/TextConversion.h"
#include "gui/NodeTemplateCache.h"
#include "media/ShadowPlacement.h"

namespace {

constexpr float kMinTextHeight = 0.00001f;
constexpr float kShadowDepth = 0.001f;

}

Icon::Icon(const XMLElement& element, const std::string& path)
{
    // An element without children leaves the icon without a name or a node, even if it has
    // attributes.
    if (element.children.empty()) {
        LogLine(LogLevelWarning) << "<icon> group is empty";
        return;
    }
    name = element.GetAttribute("name");
    fixedSize = ToBool(element.GetAttribute("fixedsize"));
    fixedColor = ToBool(element.GetAttribute("fixedcolor"));
    // Children are read after the attributes, so a child element overrides the attribute of the
    // same name.
    for (const XMLElement::Child& child : element.children) {
        const std::string& childName = child.first;
        const XMLElement& value = *child.second;
        if (childName == "name")
            name = value.text;
        else if (childName == "fixedsize")
            fixedSize = ToBool(value.text);
        else if (childName == "fixedcolor")
            fixedColor = ToBool(value.text);
        else if (childName == "node")
            node = NodeTemplateCache::Instance()->CreateFromXml(value, nullptr, path);
        else if (childName == "nodedisabled")
            disabledNode = NodeTemplateCache::Instance()->CreateFromXml(value, nullptr, path);
    }
    if (!node)
        LogLine(LogLevelWarning) << "Icon \"" << name << "\" is empty";
}

IntrusivePtr<SceneNode> Icon::CreateNode(bool enabled) const
{
    // A disabled icon without a disabled node falls back to the normal one.
    const IntrusivePtr<SceneNode>& source = !enabled && disabledNode ? disabledNode : node;
    if (!source)
        return nullptr;
    return DynamicPtrCast<SceneNode>(source->CloneTree(true));
}

Vector2 Icon::GetDisplaySize(float textHeight) const
{
    if (!node)
        return Vector2();
    const SpriteGeometry& g = node->GetGeometry();
    Vector2 size(g.displayWidth, g.displayHeight);
    // A node without height cannot be scaled to the text.
    if (textHeight > kMinTextHeight && !fixedSize && size.y != 0)
        size = size * (textHeight / size.y);
    return size;
}

IntrusivePtr<SceneNode> Icon::CreateStyledNode(
    uint32_t color, float textHeight, int shadowType, uint32_t shadowColor, bool enabled) const
{
    IntrusivePtr<SceneNode> result = CreateNode(enabled);
    if (!result)
        return nullptr;
    // The size is measured on the normal node even when the disabled one was cloned, so an icon
    // keeps its size when its state changes.
    Vector2 size = GetDisplaySize(textHeight);
    SpriteGeometry g = result->GetGeometry();
    g.displayWidth = size.x;
    g.displayHeight = size.y;
    if (!fixedColor)
        g.SetColor(color);
    result->SetGeometry(g);
    if (shadowType == kNoShadow)
        return result;

    // The shadow starts as a copy of the finished node and reuses its geometry, so it already has
    // the scaled size. It is copied before being attached, and only an outline is enlarged.
    auto shadow = MakeCounted<SceneNode>(*result);
    g.SetColor(shadowColor);
    if (shadowType == kShadowOutline) {
        g.displayWidth *= kOutlineScale;
        g.displayHeight *= kOutlineScale;
    }
    shadow->SetGeometry(g);
    shadow->SetVivid(true);
    PlaceShadow(*shadow, shadowType, kShadowDepth);
    result->Attach(shadow);
    return result;
}
