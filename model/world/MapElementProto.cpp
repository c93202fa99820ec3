/*
 * Reads one footprint cell with its states from XML and hands out copies of their pictures. States
 * fill the array in document order, so a state's number is its place among the state children. The
 * parsed nodes stay behind as templates, and CreateNode gives each caller a clone of its own.
 */
#include "model/world/MapElementProto.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"

namespace {

constexpr int32_t kFlatLayer = 1;
constexpr int32_t kTallLayer = 4;

}

IntrusivePtr<SceneNode> MapElementState::CreateNode() const
{
    if (!node)
        return nullptr;
    auto copy = DynamicPtrCast<SceneNode>(node->CloneTree(true));
    if (copy)
        copy->ShiftTime(node->Now(), true);
    return copy;
}

IntrusivePtr<MapElementProto> MapElementProto::Parse(const XMLElement& element)
{
    auto proto = MakeCounted<MapElementProto>();
    for (const auto& [name, child] : element.children) {
        if (name == "x")
            proto->x = StringToShort(child->text);
        else if (name == "y")
            proto->y = StringToShort(child->text);
        else if (name == "zofs")
            proto->zofs = ParseFloat(child->text);
        else if (name == "state" && proto->stateCount < kMaxStates)
            proto->ParseState(*child);
    }
    // Height may follow the node in the XML, so layers are set once both are read: height 0 gives
    // layer 1, height 1 gives layer 4.
    for (MapElementState& state : proto->states) {
        if (state.node)
            state.node->SetLayer(state.height < 1 ? kFlatLayer : kTallLayer, true);
    }
    if (proto->stateCount == 0)
        LogLine(LogLevelWarning) << "MapElement: state missed";
    return proto;
}

void MapElementProto::ParseState(const XMLElement& element)
{
    // Takes the next slot unchecked; Parse must keep stateCount below kMaxStates, and so ignores a
    // fourth state.
    MapElementState& state = states[stateCount++];
    for (const auto& [name, child] : element.children) {
        if (name == "obstacletype")
            state.obstacle = StringToInt(child->text);
        else if (name == "height")
            state.height = StringToShort(child->text);
        else if (name == "zoneoffsetx")
            state.zoneOffset.x = StringToShort(child->text);
        else if (name == "zoneoffsety")
            state.zoneOffset.y = StringToShort(child->text);
        else if (name == "node")
            state.node = NodeTemplateCache::Instance()->CreateFromXml(*child, nullptr, "");
    }
}
