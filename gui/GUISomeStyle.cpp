/*
 * Turns the XML parts of a widget's look into nodes and completes what the XML leaves out.
 * Strip::Read and Thumb::Read first collect the children present, then derive a missing cap from
 * its opposite and last a missing centre from a cap, so these steps must keep their order. Derived
 * parts are copies, so changing their geometry leaves the source part as it was.
 */
#include "gui/GUISomeStyle.h"

#include "core/util/TextConversion.h"
#include "gui/NodeTemplateCache.h"

namespace {

void MirrorHorizontally(SceneNode& node)
{
    SpriteGeometry g = node.GetGeometry();
    // The anchor moves with the flip to stay on the same point of the picture: in a width of 10,
    // an anchor of 3 becomes 7.
    g.anchorX = g.width - g.anchorX;
    g.flipHorizontal = !g.flipHorizontal;
    node.SetGeometry(g);
}

void SetAnchorY(SceneNode& node, float anchorY)
{
    SpriteGeometry g = node.GetGeometry();
    g.anchorY = anchorY;
    node.SetGeometry(g);
}

void ToggleVerticalFlip(SceneNode& node)
{
    SpriteGeometry g = node.GetGeometry();
    g.flipVertical = !g.flipVertical;
    node.SetGeometry(g);
}

}

IntrusivePtr<SceneNode> GUISomeStyle::BuildNode(const XMLElement& element)
{
    return NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, "");
}

IntrusivePtr<SceneNode> GUISomeStyle::CopyNode(const SceneNode& node)
{
    return DynamicPtrCast<SceneNode>(node.CloneTree(true));
}

int32_t GUISomeStyle::ReadIntAttribute(const XMLElement& element, const std::string& name, int32_t fallback)
{
    std::string text = element.GetAttribute(name);
    return text.empty() ? fallback : StringToInt(text);
}

float GUISomeStyle::ReadFloatAttribute(const XMLElement& element, const std::string& name)
{
    return ParseFloat(element.GetAttribute(name));
}

void GUISomeStyle::Strip::Read(const XMLElement& element)
{
    for (const auto& [name, child] : element.children) {
        if (name == "left") {
            left = BuildNode(*child);
        } else if (name == "right") {
            right = BuildNode(*child);
        } else if (name == "center") {
            center = BuildNode(*child);
            fillType = ReadIntAttribute(*child, "filltype", fillType);
        }
    }
    if (left && !right) {
        right = CopyNode(*left);
        MirrorHorizontally(*right);
    } else if (right && !left) {
        left = CopyNode(*right);
        MirrorHorizontally(*left);
    }
    if (!center && left) {
        // The derived centre is a single pixel column to be stretched, so the fill type goes back
        // to 0. With neither cap given, no centre is derived.
        fillType = 0;
        center = CopyNode(*left);
        SpriteGeometry g = center->GetGeometry();
        g.textureX += left->GetGeometry().width;
        g.anchorX = 0;
        g.width = 1;
        g.displayWidth = 1;
        center->SetGeometry(g);
    }
}

void GUISomeStyle::Thumb::Read(const XMLElement& element)
{
    width = ReadFloatAttribute(element, "width");
    height = ReadFloatAttribute(element, "height");
    for (const auto& [name, child] : element.children) {
        if (name == "top") {
            top = BuildNode(*child);
        } else if (name == "bottom") {
            bottom = BuildNode(*child);
        } else if (name == "center") {
            center = BuildNode(*child);
            fillType = ReadIntAttribute(*child, "filltype", fillType);
        }
    }
    if (top) {
        // An anchor at the full height puts the cap's lower edge on the origin, so the thumb can
        // grow by moving the caps apart.
        SetAnchorY(*top, top->GetGeometry().height);
        if (!bottom) {
            bottom = CopyNode(*top);
            ToggleVerticalFlip(*bottom);
        }
    }
    if (bottom) {
        SetAnchorY(*bottom, 0);
        if (!top) {
            top = CopyNode(*bottom);
            SetAnchorY(*top, 0);
            ToggleVerticalFlip(*top);
        }
    }
    // Without caps there is nothing to derive from, and width and height stay as read.
    if (!top)
        return;
    if (!center) {
        fillType = 0;
        center = CopyNode(*top);
        SpriteGeometry g = center->GetGeometry();
        g.textureY += top->GetGeometry().height;
        g.anchorY = 0;
        g.height = 1;
        g.displayHeight = 1;
        center->SetGeometry(g);
    }
    if (width < 1.0f)
        width = top->GetGeometry().displayWidth;
    // BuildThreeSliceBar takes this as the minimum length: caps 12 high give 24, enough for both
    // caps and no centre.
    if (height < 1.0f)
        height = 2 * top->GetGeometry().displayHeight;
}
