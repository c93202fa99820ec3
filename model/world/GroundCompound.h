#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"
#include "core/util/Random.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"
#include "model/world/Map.h"
#include "model/world/MapElementGroup.h"

#include <array>
#include <cstdint>
#include <vector>

// A stamp for a fixed spot: objects drawn by chance around it, ground strokes leaving it and a ground picture.
class GroundCompound : public Object {
public:
    enum EDirection : int32_t { kUp, kDown, kLeft, kRight, kDirectionCount };

    static constexpr float kVisualDepth = -2.1f;

    // The root the XML loader returns for the file; a missing or other first element keeps the defaults.
    static IntrusivePtr<GroundCompound> Parse(const IntrusivePtr<XMLElement>& root);

    // Fills the list with the drawn objects at map cells, writes the strokes and lays the picture.
    void Generate(const CellPoint& origin, Random& random, Matrix<int32_t>& ground, MapItemList& items) const;

    IntrusivePtr<SceneNode> visual;
    int32_t replaceGround { -1 };
    int32_t fillThickness { 1 };
    int32_t fillLength { 1 };
    std::array<bool, kDirectionCount> fillDirections {};
    std::vector<IntrusivePtr<MapElementGroup>> groups;

private:
    void ReadChild(const std::string& name, const XMLElement& child);
    void Stroke(const CellPoint& origin, const CellPoint& direction, Matrix<int32_t>& ground) const;
    void LayVisual(const CellPoint& origin) const;
};
