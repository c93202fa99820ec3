#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"
#include "core/util/Random.h"
#include "core/util/xml/XMLElement.h"
#include "model/world/Map.h"
#include "model/world/MapElementGroup.h"
#include "model/world/MapItemGrid.h"
#include "model/world/MapObjectProto.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

// A rectangle covered on a grid with objects drawn from the candidates.
struct CompoundTile {
    int16_t x { 0 };
    int16_t y { 0 };
    int16_t w { 0 };
    int16_t h { 0 };
    int16_t sx { 0 };
    int16_t sy { 0 };
    std::vector<IntrusivePtr<MapObjectProto>> candidates;
};

// A reusable arrangement of map objects stamped onto a battle map, or a winding wall when it is a chain.
class MapCompound : public Object {
public:
    enum EChainPiece : int32_t {
        kWallLeft,
        kWallRight,
        kCornerLeft,
        kCornerRight,
        kCornerTop,
        kCornerBottom,
        kCornerCenter,
        kChainPieceCount,
    };

    static constexpr int16_t kDefaultTileStep = 3;
    static constexpr int32_t kSpotAttempts = 100;
    static constexpr int32_t kChainStartAttempts = 200;
    static constexpr const char* kReservationProto = "no_gen";

    // The root the XML loader returns for the file; a missing or other first element keeps the defaults.
    static IntrusivePtr<MapCompound> Parse(const IntrusivePtr<XMLElement>& root);

    // Builds the compound with its origin at the cell; a chain compound is refused with an empty list.
    bool GenerateAt(const CellPoint& origin, Matrix<int32_t>& ground, Random& random, MapItemList& items) const;
    // A chain goes to GenerateChain, any other compound to PlaceAtRandomSpot.
    bool Generate(const Matrix<int32_t>& passability, Matrix<int32_t>& ground, Random& random, MapItemList& items,
        const MapItemGrid& mapItems) const;
    bool PlaceAtRandomSpot(const Matrix<int32_t>& passability, Matrix<int32_t>& ground, Random& random, MapItemList& items,
        const MapItemGrid& mapItems) const;
    bool GenerateChain(const Matrix<int32_t>& passability, Matrix<int32_t>& ground, Random& random, MapItemList& items) const;

    bool IsGroundAllowed(int32_t kind) const
    {
        return needGround.empty() || std::find(needGround.begin(), needGround.end(), kind) != needGround.end();
    }
    bool IsGroundAvoided(int32_t kind) const;
    bool IsObjectAvoided(const IntrusivePtr<MapObjectProto>& proto) const;
    bool IsChain() const { return maxSegmentCount != 0; }

    int32_t maxSegmentCount { 0 };
    bool enableDisruptions { true };
    std::array<IntrusivePtr<MapObjectProto>, kChainPieceCount> chainPieces;
    std::vector<CompoundTile> tiles;
    std::vector<IntrusivePtr<MapElementGroup>> groups;
    std::vector<int32_t> needGround;
    bool enableInterception { true };
    std::vector<int32_t> avoidGround;
    float avoidDistance { 0.0f };
    std::vector<IntrusivePtr<MapObjectProto>> avoidMapObjects;
    int32_t replaceGround { -1 };

private:
    void ReadChild(const std::string& name, const XMLElement& child);
    void ReadChain(const XMLElement& element);
    void ReadTile(const XMLElement& element);

    // Appends the items of the groups that pass their chance; the size of their box.
    CellPoint DrawGroups(Random& random, MapItemList& items) const;
    void FillTiles(Random& random, MapItemList& items) const;
    bool FindSpot(const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, const Matrix<int32_t>& footprint, Random& random,
        const MapItemGrid& mapItems, CellPoint& spot) const;
    bool IsSpotFree(const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, const Matrix<int32_t>& footprint,
        const CellPoint& spot) const;
    bool IsNearAvoidedGround(const Matrix<int32_t>& ground, const CellPoint& centre) const;
    bool IsNearAvoidedObject(const MapItemGrid& mapItems, const CellPoint& centre) const;
    void Reserve(const Matrix<int32_t>& passability, const Matrix<int32_t>& footprint, const CellPoint& spot,
        MapItemList& items) const;

    // Chain steps.
    bool FindChainStart(const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, Random& random, CellPoint& start) const;
    std::vector<CellPoint> GrowChainPath(
        const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, Random& random, const CellPoint& start) const;
    // The free cells of allowed ground in a row from the cell, each with two more cells of the map beyond it.
    int32_t CountFreeSteps(const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, const CellPoint& from,
        const CellPoint& direction) const;
    void AddChainCorners(const std::vector<CellPoint>& path, MapItemList& items) const;
    void AddChainSegment(const CellPoint& from, const CellPoint& to, Matrix<int32_t>& ground, Random& random,
        MapItemList& items) const;
};

// The wall pieces of a chain segment of that length and the cells of slack left for gaps between them.
struct ChainSegmentSplit {
    int16_t count { 0 };
    int16_t slack { 0 };
};
ChainSegmentSplit SplitChainSegment(int16_t length, int16_t pieceWidth);

// Moves the items by the offset; doors and containers turn the ground under their cell into containers.
void MoveCompoundItems(MapItemList& items, const CellPoint& offset, Matrix<int32_t>& ground);
// Writes the kind into the cells of the rectangle that lie inside the ground.
void FillGroundRect(Matrix<int32_t>& ground, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind);
