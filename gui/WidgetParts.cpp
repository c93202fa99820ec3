/*
 * Reads where a widget stands from its XML children, and builds and resizes the flat coloured
 * quads that widgets use.
 */
#include "gui/WidgetParts.h"

#include "core/util/xml/XMLElement.h"
#include "media/NodeXml.h"

#include <string>

void ReadWidgetPlacement(const XMLElement& element, Vector3& centre, float& width, float& height)
{
    Vector3 first;
    Vector3 second;
    bool hasFirst = false;
    bool hasSecond = false;
    for (const XMLElement::Child& child : element.children) {
        const std::string& tag = child.first;
        if (tag == "position") {
            centre = Vector3();
            ParsePosition(*child.second, centre);
        } else if (tag == "lefttop" || tag == "topleft") {
            ParsePosition(*child.second, first);
            hasFirst = true;
        } else if (tag == "rightbottom" || tag == "bottomright") {
            ParsePosition(*child.second, second);
            hasSecond = true;
        }
    }
    // Without corners the caller's size stays, and so does its centre unless a "position" child
    // replaced it.
    if (!hasFirst && !hasSecond)
        return;
    if (!hasSecond)
        second = first + Vector3(width, height, 0);
    if (!hasFirst)
        first = second - Vector3(width, height, 0);
    // Corners (10, 20) and (110, 60) give the centre (60, 40) and the size 100 by 40.
    centre = Vector3((first.x + second.x) / 2, (first.y + second.y) / 2, (first.z + second.z) / 2);
    width = second.x - first.x;
    height = second.y - first.y;
}

IntrusivePtr<SceneNode> MakeColorQuad(float width, float height, uint32_t color, bool colorToChildren)
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(width, height, -1, -1);
    g.SetColor(color);
    g.colorAppliesToChild = colorToChildren;
    node->SetGeometry(g);
    return node;
}

void ResizeColorQuad(SceneNode& node, float width, float height)
{
    SpriteGeometry g = node.GetGeometry();
    // An unchanged size leaves the node's geometry alone.
    if (g.width == width && g.height == height)
        return;
    g.width = width;
    g.height = height;
    // The anchor is stored in absolute units, so it has to follow the new size or the quad would
    // no longer be centred on its node.
    g.anchorX = width / 2;
    g.anchorY = height / 2;
    g.displayWidth = width;
    g.displayHeight = height;
    node.SetGeometry(g);
}
