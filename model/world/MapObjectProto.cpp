/*
 * Turns the XML of a map object into a prototype, tells which states its type allows and clones
 * its cover and ground nodes. Footprint cells are added one by one and stretch the width and
 * height as they come; what depends on the type waits until all children are read. Items share the
 * prototype, so they get clones and leave its nodes untouched.
 */
#include "model/world/MapObjectProto.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kCoverLayer = 5;
constexpr int32_t kGroundLayer = 1;

// Indexed by type: a door has states 0 and 1, a container 0 to 2. No count may exceed
// MapElementProto::kMaxStates, since MapItem uses valid states as indexes into that array.
constexpr std::array<int32_t, MapObjectProto::kTypeCount> kStateCounts { 1, 2, 3, 2, 2, 2, 2 };

// A word's position is the number ParseGroundKind returns, "road" giving 2, so reordering the list
// changes the results.
constexpr std::array<const char*, 8> kGroundWords {
    "terrain", "inhouse", "road", "roadside", "wall", "container", "checkpoint", "empty",
};

IntrusivePtr<SceneNode> NodeOf(const XMLElement& element, int32_t layer)
{
    IntrusivePtr<SceneNode> node = NodeTemplateCache::Instance()->CreateFromXml(element, nullptr, "");
    if (node)
        node->SetLayer(layer, true);
    return node;
}

IntrusivePtr<SceneNode> CopyOf(const IntrusivePtr<SceneNode>& node)
{
    return node ? DynamicPtrCast<SceneNode>(node->CloneTree(true)) : nullptr;
}

}

IntrusivePtr<MapObjectProto> MapObjectProto::Parse(const XMLElement& element)
{
    auto proto = MakeCounted<MapObjectProto>();
    for (const auto& [name, child] : element.children) {
        if (name == "name")
            proto->name = child->text;
        else if (name == "type")
            proto->type = StringToInt(child->text);
        else if (name == "hp")
            proto->hp = StringToShort(child->text);
        else if (name == "title")
            proto->title = child->text;
        else if (name == "covernode")
            proto->coverNode = NodeOf(*child, kCoverLayer);
        else if (name == "groundnode")
            proto->groundNode = NodeOf(*child, kGroundLayer);
        else if (name == "mapelement")
            proto->AddElement(MapElementProto::Parse(*child));
    }
    // Done after the loop because the type may follow the map elements in the XML.
    if (proto->type == kTypeContainer)
        proto->FlattenContainerState();
    // The prototype is still returned, but IsValidState then refuses every state.
    if (proto->type < 0 || proto->type >= kTypeCount)
        LogLine(LogLevelWarning) << proto->name << ": invalid object type: " << proto->type;
    return proto;
}

bool MapObjectProto::IsValidState(int32_t state) const
{
    if (type < 0 || type >= kTypeCount)
        return false;
    return state >= 0 && state < kStateCounts[type];
}

IntrusivePtr<SceneNode> MapObjectProto::CreateCoverNode() const
{
    return CopyOf(coverNode);
}

IntrusivePtr<SceneNode> MapObjectProto::CreateGroundNode() const
{
    return CopyOf(groundNode);
}

void MapObjectProto::AddElement(const IntrusivePtr<MapElementProto>& element)
{
    if (element->x < 0 || element->y < 0) {
        LogLine(LogLevelWarning) << name << ": invalid element position: (" << int32_t(element->x) << ", "
                                 << int32_t(element->y) << ")";
        return;
    }
    // Positions count from 0, so a cell at x 2 makes the object at least 3 wide.
    width = std::max<int16_t>(width, element->x + 1);
    height = std::max<int16_t>(height, element->y + 1);
    elements.push_back(element);
}

// A container in state 0 is taken away: flat and without a picture.
void MapObjectProto::FlattenContainerState()
{
    for (const IntrusivePtr<MapElementProto>& element : elements) {
        element->states[0].height = 0;
        // An empty node, unlike null, still gives MapItem something to clone and count as a
        // picture. The obstacle stays as parsed.
        element->states[0].node = MakeCounted<SceneNode>();
    }
}

int32_t ParseGroundKind(const std::string& word)
{
    auto found = std::find(kGroundWords.begin(), kGroundWords.end(), word);
    return found == kGroundWords.end() ? -1 : static_cast<int32_t>(found - kGroundWords.begin());
}
