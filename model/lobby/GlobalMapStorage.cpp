/*
 * Loads the global map from XML and builds its scene nodes. Load reads terrains, landscapes and
 * map layers in document order; the first layer fixes the size and sorts cells into land and water
 * by depth, and that picks each cell's landscape. BuildMapNode later turns the stored cells into
 * tiles and area labels, while FindRoute uses the costs left by the same reading. The depth matrix
 * lives only during Load; cells, costs, terrains and landscapes stay until the next one.
 */
#include "model/lobby/GlobalMapStorage.h"

#include "core/log/LogLine.h"
#include "core/util/xml/TextHelpers.h"
#include "gui/LayoutHelpers.h"
#include "gui/TextBlock.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/world/LocationManager.h"
#include "model/world/RouteManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kCellDepth = -10000.0f;
constexpr float kLandscapeDepth = 1.0f;
constexpr float kTerrain1Depth = 10000.0f;
constexpr float kTerrain2Depth = 20000.0f;
constexpr float kAreaDepth = 21000.0f;
constexpr float kLabelTextDepth = -10000.0f;
constexpr float kLabelCentreY = 15.0f;
constexpr int32_t kNoFont = -1;
constexpr uint32_t kLabelColor = 0xFFFFFFFF;
constexpr int32_t kLabelShadow = -1;
constexpr uint32_t kLabelShadowColor = 0xFF000000;
constexpr const char* kLockMarkup = "#[*0]#{lock}";
constexpr const char* kTitleMarkup = "\n#[!0x88000000]#[@0]#[*0]#{!0xFFFFFFFF}";

void LowerDepth(SceneNode& node, float by)
{
    // Lowers z relative to what the node brings along, so its own offset is kept.
    Vector3 position = node.GetPosition();
    position.z -= by;
    node.SetPositionVec(position, true);
}

void AttachTile(const IntrusivePtr<SceneNode>& cellNode, const IntrusivePtr<SceneNode>& tile, float depth)
{
    if (!tile)
        return;
    LowerDepth(*tile, depth);
    cellNode->Attach(tile);
}


// The rows of a map layer without the short rows at its start and end.
std::vector<std::string> MapRows(const std::string& text)
{
    std::vector<std::string> rows;
    SplitLines(text, rows);
    // Only the ends are trimmed; a short row in between stays, or the rows below it would move up.
    while (!rows.empty() && rows.front().size() < GlobalMapStorage::kMinRowLength)
        rows.erase(rows.begin());
    while (!rows.empty() && rows.back().size() < GlobalMapStorage::kMinRowLength)
        rows.pop_back();
    return rows;
}

}

void GlobalMapStorage::Load(const IntrusivePtr<XMLElement>& element)
{
    if (!element)
        return;
    // Comes after the null test, so a missing element leaves the old map in place.
    Clear();
    int32_t layer = 0;
    bool refused = false;
    for (const XMLElement::Child& child : element->children) {
        const XMLString& name = child.first;
        if (name == "terrain") {
            AddTerrain(*child.second);
        } else if (name == "landscape") {
            auto landscape = MakeCounted<GlobalMapLandscape>();
            landscape->Read(*child.second);
            landscapes.push_back(landscape);
        } else if (name == "map" && !refused) {
            ++layer;
            // After a refusal depth is still null, and the next layer would start the map in place
            // of the first; refused keeps it from being read. Terrains and landscapes must stand
            // before the maps, as ReadCell looks them up at once.
            refused = !ReadLayer(layer, MapRows(child.second->text));
        }
    }
    // Only loading needs it; from here on GetNeighbourPattern returns an empty key.
    depth = nullptr;
}

void GlobalMapStorage::Clear()
{
    routeCost = nullptr;
    depth = nullptr;
    cells = nullptr;
    width = 0;
    height = 0;
    terrains.clear();
    landscapes.clear();
}

void GlobalMapStorage::AddTerrain(const XMLElement& element)
{
    auto terrain = MakeCounted<GlobalMapTerrain>();
    terrain->Read(element);
    if (!terrain->HasSign()) {
        LogLine(LogLevelError) << "GlobalMapStorage: invalid terrain found!";
        return;
    }
    // A later terrain with the same sign replaces the earlier one.
    terrains[terrain->sign] = terrain;
}

bool GlobalMapStorage::ReadLayer(int32_t layer, const std::vector<std::string>& rows)
{
    if (!depth && !StartMap(rows))
        return false;
    // Layer 1 made the map as tall as itself; a later layer is read where it overlaps.
    bool uneven = rows.size() != static_cast<size_t>(height);
    const size_t rowCount = std::min(rows.size(), static_cast<size_t>(height));
    for (size_t y = 0; y < rowCount; ++y) {
        const std::string& row = rows[y];
        uneven = uneven || row.size() != static_cast<size_t>(width);
        // Layer 1 must fill every cell, so a row of 38 on a width of 40 gets water in columns 38
        // and 39; a later layer leaves those two as they are.
        const size_t columns = layer == 1 ? width : std::min(row.size(), static_cast<size_t>(width));
        for (size_t x = 0; x < columns; ++x)
            ReadCell(layer, static_cast<int32_t>(x), static_cast<int32_t>(y), x < row.size() ? row[x] : kWater);
    }
    if (uneven)
        LogLine(LogLevelWarning) << "GlobalMapStorage: map layer " << layer << " does not fit the size "
                                 << static_cast<int32_t>(width) << "x" << static_cast<int32_t>(height);
    return true;
}

bool GlobalMapStorage::StartMap(const std::vector<std::string>& rows)
{
    const size_t rowLength = rows.empty() ? 0 : rows.front().size();
    // Tested before the casts to int16_t below, which would cut a larger size.
    if (rows.size() > kMaxSide || rowLength > kMaxSide) {
        LogLine(LogLevelWarning) << "GlobalMapStorage: map too large: " << static_cast<uint64_t>(rowLength) << "x"
                                 << static_cast<uint64_t>(rows.size());
        return false;
    }
    width = static_cast<int16_t>(rowLength);
    height = static_cast<int16_t>(rows.size());
    LogLine(LogLevelInfo) << "GlobalMapStorage size: " << static_cast<int32_t>(width) << "x"
                          << static_cast<int32_t>(height);
    depth = MakeCounted<Matrix<int32_t>>(width, height);
    for (int32_t y = 0; y < height; ++y) {
        const std::string& row = rows[static_cast<size_t>(y)];
        for (int32_t x = 0; x < width && static_cast<size_t>(x) < row.size(); ++x) {
            if (row[static_cast<size_t>(x)] != kWater)
                depth->At(x, y) = kLand;
        }
    }
    // Needs all land marked first, as land on any side counts.
    ComputeWaterDepth();
    routeCost = MakeCounted<Matrix<int32_t>>(width, height);
    cells = MakeCounted<CellMatrix>(width, height);
    return true;
}

void GlobalMapStorage::ComputeWaterDepth()
{
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (depth->At(x, y) != 0)
                continue;
            // Stands for no land within the window.
            float nearest = 100.0f;
            for (int32_t dy = -kDepthWindow; dy <= kDepthWindow; ++dy) {
                for (int32_t dx = -kDepthWindow; dx <= kDepthWindow; ++dx) {
                    // Comparing with kLand alone lets the depths be written into the matrix being
                    // read: water already sorted changes no later result.
                    if (!depth->IsInside(x + dx, y + dy) || depth->At(x + dx, y + dy) != kLand)
                        continue;
                    // Straight-line distance: land one column and two rows away gives sqrt(5),
                    // about 2.24. Water nearer than kMiddleWaterDistance keeps 0 and is told apart
                    // by its neighbour pattern.
                    nearest = std::min(nearest, std::sqrt(static_cast<float>(dx * dx + dy * dy)));
                }
            }
            if (nearest >= kDeepWaterDistance)
                depth->At(x, y) = kDeepWater;
            else if (nearest >= kMiddleWaterDistance)
                depth->At(x, y) = kMiddleWater;
        }
    }
}

void GlobalMapStorage::ReadCell(int32_t layer, int32_t x, int32_t y, char sign)
{
    IntrusivePtr<GlobalMapCell>& cell = cells->At(x, y);
    // A later layer adds to the record that the first one made.
    if (!cell)
        cell = MakeCounted<GlobalMapCell>();
    IntrusivePtr<GlobalMapTerrain> terrain = FindTerrain(sign);
    if (!terrain && sign != kWater)
        LogLine(LogLevelWarning) << "GlobalMapStorage: invalid sign found at: " << x << ", " << y;
    const std::string key = GetNeighbourPattern(CellPoint(x, y));
    cell->landscape = FindLandscape(key);
    if (!cell->landscape)
        LogLine(LogLevelWarning) << "GlobalMapStorage: unknown landscape found at: " << x << ", " << y
                                 << ", signature = " << key;
    // Nothing here unblocks a cell, so one layer's obstacle holds whatever the others have. The
    // water sign blocks only on layer 1; on later layers it is no obstacle of its own.
    if ((terrain && terrain->obstacle) || (layer == 1 && sign == kWater))
        routeCost->At(x, y) = RouteManager::kBlocked;
    // A third or later layer sets no terrain, though its obstacles still block.
    if (layer == 1)
        cell->terrain1 = terrain;
    else if (layer == 2)
        cell->terrain2 = terrain;
}

IntrusivePtr<GlobalMapTerrain> GlobalMapStorage::FindTerrain(char sign) const
{
    auto found = terrains.find(sign);
    return found == terrains.end() ? nullptr : found->second;
}

std::string GlobalMapStorage::GetNeighbourPattern(CellPoint cell) const
{
    if (!depth || !depth->IsInsidePoint(cell))
        return std::string();
    const int32_t own = depth->AtPoint(cell);
    // Water away from the shore needs no neighbours: its key is the negative number as text.
    if (own < 0)
        return std::to_string(own);
    std::string key;
    for (int32_t dy = -1; dy <= 1; ++dy) {
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t x = cell.x + dx;
            const int32_t y = cell.y + dy;
            // Nine digits, row by row from the top left, with places off the map as 0. A lone land
            // cell gives 000010000, and shore water with land only below it 000000010.
            key += depth->IsInside(x, y) && depth->At(x, y) == kLand ? '1' : '0';
        }
    }
    return key;
}

IntrusivePtr<GlobalMapLandscape> GlobalMapStorage::FindLandscape(const std::string& key) const
{
    for (const IntrusivePtr<GlobalMapLandscape>& landscape : landscapes) {
        // The first fit wins, so a pattern with many * must come after the narrower ones.
        if (landscape->Matches(key))
            return landscape;
    }
    return nullptr;
}

std::vector<CellPoint> GlobalMapStorage::FindRoute(CellPoint from, CellPoint to) const
{
    if (!routeCost || !IsInside(from) || !IsInside(to))
        return {};
    // The route finder waves over its own copy of the costs.
    RouteManager route(routeCost, from);
    return route.GetPath(to, false);
}

Vector2 GlobalMapStorage::CellToScreen(float x, float y)
{
    // A step in x adds half a tile across and takes half a tile off the height, a step in y adds
    // to both; + 1 aims at the cell's middle. Cell (3, 1) lands at 5 half widths and -2 half
    // heights.
    return Vector2((x + y + 1.0f) * kHalfTileWidth, (y - x) * kHalfTileHeight);
}

std::string GlobalMapStorage::GetLabelText(const LocationArea& area)
{
    // A blockpost without a top clan gives no text, but AddAreaNode still registers its label.
    if (area.blockpost)
        return area.topClanId != 0 ? "#{clan" + std::to_string(area.topClanId) + "}" : std::string();
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    const bool accessible = player && area.IsAccessibleFor(*player);
    return (accessible ? std::string() : std::string(kLockMarkup)) + kTitleMarkup + area.GetTitle();
}

IntrusivePtr<SceneNode> GlobalMapStorage::BuildMapNode(int16_t margin, LabelMap& labels)
{
    // The same seed gives the same tiles on every build of a map. Draws are used up in loop order,
    // so another order or an extra draw changes the tiles after it.
    random.SetSeed(kBuildSeed);
    auto mapNode = MakeCounted<SceneNode>();
    for (int32_t y = -margin; y < height + margin; ++y) {
        for (int32_t x = -margin; x < width + margin; ++x) {
            // The side columns leave out the first row.
            if ((x < 0 || x >= width) && (y < 1 || y >= height))
                continue;
            IntrusivePtr<SceneNode> cellNode = BuildCellNode(CellPoint(x, y), labels);
            cellNode->SetPixelSnap(true, false);
            const Vector2 offset = CellToScreen(static_cast<float>(x), static_cast<float>(y));
            // z falls as the offset's y grows, with x as a slight tie-break.
            cellNode->SetPosition(offset.x, offset.y, kCellDepth - (offset.x * 0.001f + offset.y));
            mapNode->Attach(cellNode);
        }
    }
    return mapNode;
}

IntrusivePtr<SceneNode> GlobalMapStorage::BuildCellNode(CellPoint cell, LabelMap& labels)
{
    auto cellNode = MakeCounted<SceneNode>();
    const bool inside = IsInside(cell) && cells;
    IntrusivePtr<GlobalMapCell> record = inside ? cells->AtPoint(cell) : nullptr;
    // Margin cells have no record and look like deep water.
    IntrusivePtr<GlobalMapLandscape> landscape = record ? record->landscape : FindLandscape(kDeepWaterKey);
    if (inside) {
        if (IntrusivePtr<LocationArea> area = LocationManager::Instance()->FindAreaAt(cell))
            AddAreaNode(*area, cellNode, labels);
    }
    if (landscape)
        AttachTile(cellNode, landscape->PickNode(random.Next()), kLandscapeDepth);
    if (record && record->terrain1)
        AttachTile(cellNode, record->terrain1->PickNode(random.Next()), kTerrain1Depth);
    if (record && record->terrain2)
        AttachTile(cellNode, record->terrain2->PickNode(random.Next()), kTerrain2Depth);
    return cellNode;
}

void GlobalMapStorage::AddAreaNode(
    const LocationArea& area, const IntrusivePtr<SceneNode>& cellNode, LabelMap& labels) const
{
    // A copy, because the area's node is used again by the next build and would sink by kAreaDepth
    // each time.
    IntrusivePtr<SceneNode> areaNode = CopyNodeTree(area.node);
    if (!areaNode) {
        LogLine(LogLevelWarning) << "GlobalMapStorage: area " << static_cast<int32_t>(area.id) << " has no node";
        return;
    }
    LowerDepth(*areaNode, kAreaDepth);
    auto label = MakeCounted<SceneNode>();
    const std::string text = GetLabelText(area);
    if (!text.empty()) {
        auto textNode = MakeCounted<SceneNode>();
        BuildTextBlock(text, textNode, kNoFont, kLabelColor, kLabelShadow, kLabelShadowColor);
        textNode->SetPosition(0.0f, 0.0f, kLabelTextDepth);
        textNode->AlignAt(Vector2(0.0f, kLabelCentreY), SceneNode::kAlignHorizontalCentre,
            SceneNode::kAlignVerticalCentre, false);
        label->Attach(textNode);
    }
    label->SetLayer(areaNode->GetLayer(), true);
    // Registered even without text, since the map view hangs its markers on these labels.
    labels[area.id] = label;
    areaNode->Attach(label);
    cellNode->Attach(areaNode);
}
