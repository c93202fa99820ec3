#include "gui/GUIScrollbarStyle.h"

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
            thumb = Thumb();
            thumb.Read(*child);
        } else if (tag == "cursor_highlighted") {
            thumbHighlighted = Thumb();
            thumbHighlighted.Read(*child);
        }
    }
}
