#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>

// One visual state of a footprint cell: its obstacle, a door's zone offset, its height and picture.
class MapElementState {
public:
    // A copy of the picture whose animations start now; null without one.
    IntrusivePtr<SceneNode> CreateNode() const;

    int32_t obstacle { 0 };
    CellPoint zoneOffset;
    int16_t height { 0 };
    IntrusivePtr<SceneNode> node;
};

// One occupied cell of a map object's footprint with up to three states.
class MapElementProto : public Object {
public:
    static constexpr int16_t kMaxStates = 3;

    static IntrusivePtr<MapElementProto> Parse(const XMLElement& element);

    bool HasState(int32_t state) const { return state >= 0 && state < stateCount; }

    int16_t x { 0 };
    int16_t y { 0 };
    float zofs { 0 };
    std::array<MapElementState, kMaxStates> states;
    int16_t stateCount { 0 };
    // The picture's place in an item's picture list, set by the first item that builds one.
    int16_t visualIndex { -1 };

private:
    void ParseState(const XMLElement& element);
};
