/*
 * Reads a progress bar style from XML and assembles a bar's frame from one foreground image, used
 * as left end, mirrored right end and stretched middle.
 */
#include "gui/GUIProgressbarStyle.h"

GUIProgressbarStyle::GUIProgressbarStyle(const XMLElement& element)
{
    name = element.GetAttribute("name");
    for (const auto& [tag, child] : element.children) {
        if (tag == "foreground") {
            foreground = BuildNode(*child);
            std::string corner = child->GetAttribute("cornerwidth");
            if (!corner.empty())
                cornerWidth = ReadFloatAttribute(*child, "cornerwidth");
        } else if (tag == "indicator") {
            Indicator indicator;
            if (IntrusivePtr<XMLElement> node = child->FindChild("static"))
                indicator.staticNode = BuildNode(*node);
            if (IntrusivePtr<XMLElement> node = child->FindChild("animated"))
                indicator.animatedNode = BuildNode(*node);
            // The order in the XML gives the index a bar selects by; either node stays null when
            // its element is absent.
            indicators.push_back(indicator);
        }
    }
}

IntrusivePtr<SceneNode> GUIProgressbarStyle::LayOut(SceneNode& barNode, float length, float thickness) const
{
    if (!foreground)
        return nullptr;
    const SpriteGeometry& g = foreground->GetGeometry();
    // Scales the caller's node, not the container: thickness 30 over an image height of 20 gives
    // 1.5.
    barNode.SetScale(1.0f, thickness / g.displayHeight);
    auto container = MakeCounted<SceneNode>();

    IntrusivePtr<SceneNode> left = CopyNode(*foreground);
    left->SetPosition(-length / 2, 0, 0);
    container->Attach(left);
    IntrusivePtr<SceneNode> right = CopyNode(*foreground);
    right->SetScale(-1, 1);
    right->SetPosition(length / 2, 0, 0);
    container->Attach(right);

    IntrusivePtr<SceneNode> centre = CopyNode(*foreground);
    SpriteGeometry c = centre->GetGeometry();
    // The middle repeats the image's last texture column, anchored at its centre.
    c.textureX += c.width - 1;
    c.anchorX = 0.5f;
    c.width = 1;
    // Fills the gap between the ends: for length 200, width 16 and anchor 4 it is 200 - 2 * 12 =
    // 176.
    c.displayWidth = length - 2 * (g.width - g.anchorX);
    centre->SetGeometry(c);
    centre->SetPosition(0, 0, 0);
    container->Attach(centre);
    return container;
}
