#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <string>
#include <vector>

// The ground tile of the cells whose neighbourhood key fits its pattern.
class GlobalMapLandscape : public Object {
public:
    static constexpr char kAnyPosition = '*';

    void Read(const XMLElement& element);
    // Same length, and every position equal or "*" in the pattern.
    bool Matches(const std::string& key) const;
    // One variant for a draw of the map's generator, mirrored by the draw where the kind allows it.
    IntrusivePtr<SceneNode> PickNode(uint32_t draw) const;

    std::string case3x3;
    bool enableflip_h { false };
    bool enableflip_v { false };
    std::vector<IntrusivePtr<SceneNode>> nodes;
};
