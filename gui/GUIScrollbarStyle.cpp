/*
 * Reads a scroll bar's look from XML and assembles thumbs of a wanted length from it. The
 * constructor turns the known child tags into nodes or Thumbs and passes over other tags.
 * BuildThreeSliceBar works on copies of a Thumb's nodes, so one style can serve many bars.
 */
#include "gui/GUIScrollbarStyle.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCapDepth = -0.01f;
constexpr float kShortestCentre = 0.01f;
// A centre of this fill type repeats its texture along the thumb instead of stretching it.
constexpr int32_t kScrollbarStyleRepeatedFill = 1;

}

GUIScrollbarStyle::GUIScrollbarStyle(const XMLElement& element)
{
    name = element.GetAttribute("name");
    arrowHeight = ReadFloatAttribute(element, "arrowheight");
    arrowWidth = ReadFloatAttribute(element, "arrowwidth");
    for (const auto& [tag, child] : element.children) {
        if (tag == "background") {
            background = BuildNode(*child);
            backgroundFillType = ReadIntAttribute(*child, "filltype", backgroundFillType);
        } else if (tag == "indicator") {
            indicator = BuildNode(*child);
            indicatorFillType = ReadIntAttribute(*child, "filltype", indicatorFillType);
        } else if (tag == "arrow") {
            arrow = BuildNode(*child);
        } else if (tag == "arrow_highlighted") {
            arrowHighlighted = BuildNode(*child);
        } else if (tag == "cursor") {
            // Starting from an empty Thumb keeps a repeated child from mixing its parts with those
            // of the earlier one.
            thumb = Thumb();
            thumb.Read(*child);
        } else if (tag == "cursor_highlighted") {
            thumbHighlighted = Thumb();
            thumbHighlighted.Read(*child);
        }
    }
}

IntrusivePtr<SceneNode> GUIScrollbarStyle::BuildThreeSliceBar(const Thumb& entry, float& length)
{
    // Raised before the cap test, so the caller gets the new length even with a null result.
    length = std::max(length, entry.height);
    if (!entry.top || !entry.bottom)
        return nullptr;
    // With a height of 20 and a length of 75.5, d is 55: the caps go to -27.5 and 27.5, and a
    // centre 55 high starts at -27.5. At the minimum length d is 0 and no centre is added.
    float d = std::floor(length - entry.height);
    auto bar = MakeCounted<SceneNode>();
    IntrusivePtr<SceneNode> top = CopyNode(*entry.top);
    top->SetPosition(0, -d / 2, kCapDepth);
    bar->Attach(top);
    IntrusivePtr<SceneNode> bottom = CopyNode(*entry.bottom);
    bottom->SetPosition(0, d / 2, kCapDepth);
    bar->Attach(bottom);
    if (d > kShortestCentre && entry.center) {
        IntrusivePtr<SceneNode> centre = CopyNode(*entry.center);
        SpriteGeometry g = centre->GetGeometry();
        g.anchorY = 0;
        g.displayHeight = d;
        if (entry.fillType == kScrollbarStyleRepeatedFill)
            g.height = d;
        centre->SetGeometry(g);
        centre->SetPosition(0, -d / 2, 0);
        bar->Attach(centre);
    }
    return bar;
}
