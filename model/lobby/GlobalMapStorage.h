#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"
#include "core/util/Random.h"
#include "core/util/Vector2.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"
#include "model/lobby/GlobalMapCell.h"
#include "model/lobby/GlobalMapLandscape.h"
#include "model/lobby/GlobalMapTerrain.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class LocationArea;

// The world map the location areas lie on: its tiles, one record per cell and the travel costs.
class GlobalMapStorage {
public:
    using CellMatrix = Matrix<IntrusivePtr<GlobalMapCell>>;
    // The label node of each area on the map, by area id.
    using LabelMap = std::map<int16_t, IntrusivePtr<SceneNode>>;

    // Cells are 90 x 44 pixel diamonds.
    static constexpr float kHalfTileWidth = 45.0f;
    static constexpr float kHalfTileHeight = 22.0f;
    static constexpr uint32_t kBuildSeed = 12345;
    static constexpr const char* kDeepWaterKey = "-2";

    static constexpr size_t kMinRowLength = 3;
    // The size is kept in 16 bits.
    static constexpr size_t kMaxSide = 32767;
    static constexpr char kWater = '.';
    static constexpr int32_t kLand = 1;
    static constexpr int32_t kMiddleWater = -1;
    static constexpr int32_t kDeepWater = -2;
    static constexpr int32_t kDepthWindow = 5;
    static constexpr float kMiddleWaterDistance = 2.5f;
    static constexpr float kDeepWaterDistance = 4.0f;

    GlobalMapStorage() = default;
    virtual ~GlobalMapStorage() = default;

    static GlobalMapStorage* Instance() { return Singleton<GlobalMapStorage>::Instance(); }

    // Replaces the whole map from a "globalmap" element; nothing happens without one.
    void Load(const IntrusivePtr<XMLElement>& element);
    bool IsInside(CellPoint cell) const { return cell.x >= 0 && cell.x < width && cell.y >= 0 && cell.y < height; }
    // "-1" or "-2" for open water, else "1" (land) or "0" per cell of the 3 x 3 block, top row first. Only while
    // loading; empty after.
    std::string GetNeighbourPattern(CellPoint cell) const;
    // The first in file order.
    IntrusivePtr<GlobalMapLandscape> FindLandscape(const std::string& key) const;
    // From `from` to `to`, without cutting past blocked corners; empty when there is no way.
    std::vector<CellPoint> FindRoute(CellPoint from, CellPoint to) const;

    // The cell's centre from the map's origin.
    static Vector2 CellToScreen(float x, float y);
    // The whole map with a border of open sea; the same data always draws the same tiles. Fills the labels.
    IntrusivePtr<SceneNode> BuildMapNode(int16_t margin, LabelMap& labels);
    // The tiles of one cell and, inside the map, the area placed on it with its label.
    IntrusivePtr<SceneNode> BuildCellNode(CellPoint cell, LabelMap& labels);
    // The markup on an area's label: a blockpost's owner emblem, else the title, locked when the own player may not
    // enter.
    static std::string GetLabelText(const LocationArea& area);

    int16_t width { 0 };
    int16_t height { 0 };
    IntrusivePtr<Matrix<int32_t>> routeCost;
    IntrusivePtr<Matrix<int32_t>> depth;
    Random random;
    IntrusivePtr<CellMatrix> cells;
    std::map<char, IntrusivePtr<GlobalMapTerrain>> terrains;
    std::vector<IntrusivePtr<GlobalMapLandscape>> landscapes;

private:
    void Clear();
    void AddTerrain(const XMLElement& element);
    // False when the layer sets a size the map cannot hold.
    bool ReadLayer(int32_t layer, const std::vector<std::string>& rows);
    bool StartMap(const std::vector<std::string>& rows);
    void ComputeWaterDepth();
    void ReadCell(int32_t layer, int32_t x, int32_t y, char sign);
    IntrusivePtr<GlobalMapTerrain> FindTerrain(char sign) const;
    void AddAreaNode(const LocationArea& area, const IntrusivePtr<SceneNode>& cellNode, LabelMap& labels) const;
};
