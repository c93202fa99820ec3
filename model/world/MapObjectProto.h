#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"
#include "model/world/MapElementProto.h"

#include <cstdint>
#include <string>
#include <vector>

// What an object on the battle map is: its type, hit points, hint title, pictures and footprint cells.
class MapObjectProto : public Object {
public:
    enum EType : int32_t {
        kTypeScenery = 0,
        kTypeDoor = 1,
        kTypeContainer = 2,
        kTypeDestructible = 5,
        kTypeCount = 7,
    };

    static IntrusivePtr<MapObjectProto> Parse(const XMLElement& element);

    // A type outside the table has no valid state.
    bool IsValidState(int32_t state) const;
    IntrusivePtr<SceneNode> CreateCoverNode() const;
    IntrusivePtr<SceneNode> CreateGroundNode() const;

    std::string name;
    std::string particle;
    std::vector<IntrusivePtr<MapElementProto>> elements;
    int32_t type { kTypeScenery };
    int16_t hp { -1 };
    int16_t width { 0 };
    int16_t height { 0 };
    IntrusivePtr<SceneNode> coverNode;
    IntrusivePtr<SceneNode> groundNode;
    std::string title;

private:
    void AddElement(const IntrusivePtr<MapElementProto>& element);
    void FlattenContainerState();
};

// The number of the ground word, -1 for any other word.
int32_t ParseGroundKind(const std::string& word);
