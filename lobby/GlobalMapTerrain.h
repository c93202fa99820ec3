#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <vector>

// A kind of ground drawn over a cell of a map layer, named in the rows by its sign.
class GlobalMapTerrain : public Object {
public:
    static constexpr char kNoSign = '`';

    void Read(const XMLElement& element);
    bool HasSign() const { return sign != kNoSign; }

    // One tile variant from a "node" description, drawn at whole pixels.
    static IntrusivePtr<SceneNode> BuildVariant(const XMLElement& element);

    char sign { kNoSign };
    bool obstacle { false };
    bool enableflip_h { false };
    bool enableflip_v { false };
    std::vector<IntrusivePtr<SceneNode>> nodes;
};
