#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <cstdint>
#include <vector>

// A kind of ground drawn over a cell of a map layer, named in the rows by its sign.
class GlobalMapTerrain : public Object {
public:
    static constexpr char kNoSign = '`';

    void Read(const XMLElement& element);
    bool HasSign() const { return sign != kNoSign; }

    // One tile variant from a "node" description, drawn at whole pixels.
    static IntrusivePtr<SceneNode> BuildVariant(const XMLElement& element);
    // A copy of the variant at draw mod count with its flips toggled as asked; null without variants.
    static IntrusivePtr<SceneNode> CloneVariant(
        const std::vector<IntrusivePtr<SceneNode>>& variants, uint32_t draw, bool flipHorizontal, bool flipVertical);

    // One variant for a draw of the map's generator, mirrored by the draw where the kind allows it.
    IntrusivePtr<SceneNode> PickNode(uint32_t draw) const;

    char sign { kNoSign };
    bool obstacle { false };
    bool enableflip_h { false };
    bool enableflip_v { false };
    std::vector<IntrusivePtr<SceneNode>> nodes;
};
