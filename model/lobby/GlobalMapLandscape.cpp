/*
 * Reads one kind of ground tile from XML, tests whether its pattern fits a cell's neighbourhood
 * key and hands out one of its variants, mirrored or not.
 */
#include "model/lobby/GlobalMapLandscape.h"

#include "model/lobby/GlobalMapTerrain.h"

void GlobalMapLandscape::Read(const XMLElement& element)
{
    for (const XMLElement::Child& child : element.children) {
        const XMLString& name = child.first;
        if (name == "case3x3") {
            case3x3 = child.second->text.str();
        } else if (name == "enableflip_h") {
            // The element's presence is enough; its text is not read.
            enableflip_h = true;
        } else if (name == "enableflip_v") {
            enableflip_v = true;
        } else if (name == "node") {
            if (IntrusivePtr<SceneNode> node = GlobalMapTerrain::BuildVariant(*child.second))
                nodes.push_back(node);
        }
    }
}

bool GlobalMapLandscape::Matches(const std::string& key) const
{
    if (key.size() != case3x3.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (case3x3[i] != kAnyPosition && case3x3[i] != key[i])
            return false;
    }
    return true;
}

IntrusivePtr<SceneNode> GlobalMapLandscape::PickNode(uint32_t draw) const
{
    const int32_t signedDraw = static_cast<int32_t>(draw);
    // A draw of 5 mirrors only horizontally (5 % 3 = 2, 5 % 5 = 0), 8 both ways (2 and 3). Draws
    // from 2^31 up are negative here, so their remainders never pass either test.
    return GlobalMapTerrain::CloneVariant(
        nodes, draw, enableflip_h && signedDraw % 3 > 1, enableflip_v && signedDraw % 5 > 2);
}
