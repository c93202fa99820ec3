#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Matrix.h"
#include "core/util/Random.h"
#include "core/util/xml/XMLElement.h"

#include <cstdint>
#include <string>
#include <vector>

// One decoration picture and the number of its instances scattered over the map.
struct GroundElement {
    std::string node;
    int32_t maxcount { 0 };
};

// The decorative ground of a map: one background picture with decorations at random cells.
class LevelBackground : public Object {
public:
    static constexpr const char* kDefaultGroundNode = "/-object/levelgen/ground-concrete.xml";
    static constexpr float kFirstDepth = -1.0f;
    static constexpr double kDepthStep = 0.01;

    // The "background" element of a map setting.
    static IntrusivePtr<LevelBackground> Parse(const XMLElement& element);

    // Scatters the decorations over a map of the ground's size and sets the map view up with the picture.
    void Generate(Random& random, const Matrix<int32_t>& ground) const;

    std::vector<GroundElement> elements;
    std::string groundNode { kDefaultGroundNode };
};
