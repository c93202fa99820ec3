/*
 * Reads a compound, a set of map objects placed as one, from XML and puts it on a map during
 * generation. Groups are drawn first and size a box, tiles then add further objects, and both give
 * items in the compound's own coordinates. GenerateAt uses a given cell without a passability
 * check, while Generate searches for a free random spot or hands a chain to GenerateChain.
 * GenerateAt and PlaceAtRandomSpot leave the item list empty when they fail. All draws come from
 * the caller's Random, so adding or reordering one changes what is generated after it.
 */
#include "model/world/MapCompound.h"

#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "core/util/NumberParsing.h"
#include "model/world/MapRepository.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kChanceStep = 0.000001f;
// An avoid distance of 0.5 or less turns the avoidance checks off.
constexpr float kAvoidanceMinimum = 0.5f;
// Beyond any 16-bit map.
constexpr float kMaxReach = 65536.0f;
constexpr int32_t kContainerGround = 5;

// A name's position here is its slot in chainPieces, so the order must stay in line with the code
// that reads those slots.
const std::array<const char*, MapCompound::kChainPieceCount> kChainPieceNames
    = { "wallleft", "wallright", "cornerleft", "cornerright", "cornertop", "cornerbottom", "cornercenter" };

const std::array<const char*, 3> kTileCandidateNames = { "mapobject1", "mapobject2", "mapobject3" };

bool Contains(const std::vector<int32_t>& kinds, int32_t kind)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// The largest end of a tile's loop must not leave 16 bits, else the walk wraps and never ends.
bool IsTileWalkBounded(int32_t start, int32_t size, int32_t step)
{
    // For example 32000 + 760 + 8 is 32768, one above the maximum of 32767, and is refused.
    return start + size + step <= std::numeric_limits<int16_t>::max();
}

int16_t EffectiveStep(int16_t step)
{
    // A step of 0 would never advance the loops in FillTiles.
    return step != 0 ? step : MapCompound::kDefaultTileStep;
}

}

IntrusivePtr<MapCompound> MapCompound::Parse(const IntrusivePtr<XMLElement>& root)
{
    auto compound = MakeCounted<MapCompound>();
    const XMLElement* top = FindTopElement(root, "mapcompound");
    if (!top) {
        LogLine(LogLevelWarning) << "Invalid map compound found.";
        return compound;
    }
    for (const auto& [name, child] : top->children)
        compound->ReadChild(name, *child);
    return compound;
}

void MapCompound::ReadChild(const std::string& name, const XMLElement& child)
{
    if (name == "replaceground") {
        replaceGround = ParseGroundKind(child.text);
    } else if (name == "avoiddistance") {
        avoidDistance = ParseFloat(child.text);
    } else if (name == "enableinterception") {
        enableInterception = ToBool(child.text);
    } else if (name == "avoidground" || name == "needground") {
        int32_t kind = ParseGroundKind(child.text);
        if (kind != -1)
            (name == "avoidground" ? avoidGround : needGround).push_back(kind);
    } else if (name == "avoidmapobject") {
        if (IntrusivePtr<MapObjectProto> proto = MapRepository::Instance()->GetMapObjectProto(child.text))
            avoidMapObjects.push_back(proto);
        else
            LogLine(LogLevelWarning) << "Unknown MapObject: " << child.text;
    } else if (name == "chain") {
        ReadChain(child);
    } else if (name == "tile") {
        ReadTile(child);
    } else if (name == "group") {
        IntrusivePtr<MapElementGroup> group = MapElementGroup::Parse(child);
        // DrawGroups takes a random number modulo the candidate count, so an empty group must not
        // get in. A chance of 0 is dropped as well, since a draw that rounds to 0 would let it
        // through.
        if (!group->candidates.empty() && group->chance > 0)
            groups.push_back(group);
    }
}

void MapCompound::ReadChain(const XMLElement& element)
{
    for (const auto& [name, child] : element.children) {
        if (name == "maxsegmentcount") {
            maxSegmentCount = StringToInt(child->text);
            continue;
        }
        if (name == "enabledisruptions") {
            enableDisruptions = ToBool(child->text);
            continue;
        }
        auto piece = std::find(kChainPieceNames.begin(), kChainPieceNames.end(), name);
        if (piece != kChainPieceNames.end() && !child->text.empty())
            chainPieces[piece - kChainPieceNames.begin()] = MapRepository::Instance()->GetMapObjectProto(child->text);
    }
}

void MapCompound::ReadTile(const XMLElement& element)
{
    CompoundTile tile;
    tile.x = StringToShort(element.GetAttribute("x"));
    tile.y = StringToShort(element.GetAttribute("y"));
    tile.w = StringToShort(element.GetAttribute("w"));
    tile.h = StringToShort(element.GetAttribute("h"));
    tile.sx = StringToShort(element.GetAttribute("sx"));
    tile.sy = StringToShort(element.GetAttribute("sy"));
    for (const char* attribute : kTileCandidateNames) {
        std::string name = element.GetAttribute(attribute);
        if (name.empty())
            continue;
        if (IntrusivePtr<MapObjectProto> proto = MapRepository::Instance()->GetMapObjectProto(name))
            tile.candidates.push_back(proto);
    }
    // FillTiles takes a random number modulo this count, so a tile without a known object must be
    // dropped.
    if (tile.candidates.empty())
        return;
    // A negative step would move the walk away from its end. A step of 0 passes, because it stands
    // for the default.
    if (tile.sx < 0 || tile.sy < 0 || !IsTileWalkBounded(tile.x, tile.w, EffectiveStep(tile.sx))
        || !IsTileWalkBounded(tile.y, tile.h, EffectiveStep(tile.sy))) {
        LogLine(LogLevelWarning) << "Invalid compound tile dropped: step " << int32_t(tile.sx) << ", "
                                 << int32_t(tile.sy);
        return;
    }
    tiles.push_back(tile);
}

bool MapCompound::IsGroundAvoided(int32_t kind) const
{
    return Contains(avoidGround, kind);
}

bool MapCompound::IsObjectAvoided(const IntrusivePtr<MapObjectProto>& proto) const
{
    return std::find(avoidMapObjects.begin(), avoidMapObjects.end(), proto) != avoidMapObjects.end();
}

// Gives each group one draw against its chance and, if it passes, a second one to pick a
// candidate. The returned box reaches from the origin to the farthest edges of the objects drawn:
// an object 3 wide and 2 high at offset (2, 1) needs a box of at least 5 by 3. The items keep
// compound coordinates until MoveCompoundItems runs.
CellPoint MapCompound::DrawGroups(Random& random, MapItemList& items) const
{
    const float step = kChanceStep;
    CellPoint box;
    for (const IntrusivePtr<MapElementGroup>& group : groups) {
        float r = random.NextFloat();
        // A chance of 0.3 passes a draw of 0.25 and fails one of 0.31; equal values pass.
        if (RoundToStep(group->chance, step) < RoundToStep(r, step))
            continue;
        const IntrusivePtr<MapObjectProto>& proto = group->candidates[random.Next() % group->candidates.size()];
        box.x = std::max<int16_t>(box.x, static_cast<int16_t>(group->offset.x + proto->width));
        box.y = std::max<int16_t>(box.y, static_cast<int16_t>(group->offset.y + proto->height));
        items.push_back(MakeCounted<MapItem>(group->offset, proto));
    }
    return box;
}

// Lays objects at fixed steps over each tile and draws a candidate for every position. The end is
// exclusive: x 1, width 5 and step 2 give columns 1, 3 and 5. Tiles do not widen the box, so their
// cells beyond it are not part of the footprint.
void MapCompound::FillTiles(Random& random, MapItemList& items) const
{
    for (const CompoundTile& tile : tiles) {
        int16_t stepX = EffectiveStep(tile.sx);
        int16_t stepY = EffectiveStep(tile.sy);
        for (int16_t x = tile.x; x < tile.x + tile.w; x = static_cast<int16_t>(x + stepX)) {
            for (int16_t y = tile.y; y < tile.y + tile.h; y = static_cast<int16_t>(y + stepY)) {
                const IntrusivePtr<MapObjectProto>& proto = tile.candidates[random.Next() % tile.candidates.size()];
                items.push_back(MakeCounted<MapItem>(CellPoint(x, y), proto));
            }
        }
    }
}

bool MapCompound::GenerateAt(const CellPoint& origin, Matrix<int32_t>& ground, Random& random, MapItemList& items) const
{
    // A refused chain leaves no items behind, so the caller cannot add an earlier list twice.
    items.clear();
    if (IsChain()) {
        LogLine(LogLevelWarning) << "MapCompound::GenerateAt(): cannot generate segmented compound";
        return false;
    }
    CellPoint box = DrawGroups(random, items);
    // No group drawn means no compound: the tiles alone are not placed and the ground stays as it
    // was.
    if (items.empty())
        return false;
    FillTiles(random, items);
    // The fill comes before the move, which marks the ground under doors and containers; the other
    // way round the fill would wipe these marks.
    if (replaceGround != -1)
        FillGroundRect(ground, origin.x, origin.y, box.x, box.y, replaceGround);
    MoveCompoundItems(items, origin, ground);
    return true;
}

bool MapCompound::Generate(const Matrix<int32_t>& passability, Matrix<int32_t>& ground, Random& random, MapItemList& items,
    const MapItemGrid& mapItems) const
{
    if (IsChain())
        return GenerateChain(passability, ground, random, items);
    return PlaceAtRandomSpot(passability, ground, random, items, mapItems);
}

// Draws the items, merges their cell values into a footprint and searches for a spot where it
// fits. Ground and item positions change only after a spot is found, so a failure leaves the
// ground untouched.
bool MapCompound::PlaceAtRandomSpot(const Matrix<int32_t>& passability, Matrix<int32_t>& ground, Random& random,
    MapItemList& items, const MapItemGrid& mapItems) const
{
    items.clear();
    CellPoint box = DrawGroups(random, items);
    if (items.empty())
        return false;
    FillTiles(random, items);
    // Nothing is drawn between building the footprint and this test, so testing first changes no draw.
    int32_t rangeX = passability.GetWidth() - box.x - 3;
    int32_t rangeY = passability.GetHeight() - box.y - 3;
    // A map 20 wide and a box 5 wide leave 20 - 5 - 3 = 12 columns, so x runs from 1 to 12 and at
    // least three columns stay free on the right. FindSpot takes numbers modulo these ranges, so
    // both must be at least 1.
    if (rangeX < 1 || rangeY < 1) {
        items.clear();
        return false;
    }
    Matrix<int32_t> footprint(box.x, box.y);
    for (const IntrusivePtr<MapItem>& item : items) {
        if (!item->GetCellMatrix())
            continue;
        for (int32_t i = 0; i < item->GetWidth(); ++i) {
            for (int32_t j = 0; j < item->GetHeight(); ++j) {
                int32_t value = item->GetCellMatrix()->At(i, j);
                CellPoint cell = item->cell + CellPoint(i, j);
                if (!footprint.IsInsidePoint(cell))
                    continue;
                int32_t& current = footprint.AtPoint(cell);
                if (current < value || value == Map::kReserved)
                    current = value;
            }
        }
    }
    CellPoint spot;
    if (!FindSpot(passability, ground, footprint, random, mapItems, spot)) {
        items.clear();
        return false;
    }
    if (replaceGround != -1)
        FillGroundRect(ground, spot.x, spot.y, box.x, box.y, replaceGround);
    // Reservations are added in compound coordinates, so this must run before the move shifts the
    // whole list to the spot.
    if (!enableInterception)
        Reserve(passability, footprint, spot, items);
    MoveCompoundItems(items, spot, ground);
    return true;
}

// Tries up to kSpotAttempts random spots and takes the first that passes the free-cell and
// avoidance checks. The spot is overwritten on each try, so it counts only when the result is
// true. y is drawn before x; swapping them would give other spots from the same random numbers.
bool MapCompound::FindSpot(const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, const Matrix<int32_t>& footprint, Random& random,
    const MapItemGrid& mapItems, CellPoint& spot) const
{
    uint32_t rangeX = static_cast<uint32_t>(passability.GetWidth() - footprint.GetWidth() - 3);
    uint32_t rangeY = static_cast<uint32_t>(passability.GetHeight() - footprint.GetHeight() - 3);
    bool avoiding = avoidDistance > kAvoidanceMinimum;
    for (int32_t attempt = 0; attempt < kSpotAttempts; ++attempt) {
        int32_t y = static_cast<int32_t>(random.Next() % rangeY) + 1;
        int32_t x = static_cast<int32_t>(random.Next() % rangeX) + 1;
        spot = CellPoint(x, y);
        if (!IsSpotFree(passability, ground, footprint, spot))
            continue;
        CellPoint centre = spot + CellPoint(footprint.GetWidth() / 2, footprint.GetHeight() / 2);
        if (avoiding && !avoidGround.empty() && IsNearAvoidedGround(ground, centre))
            continue;
        if (avoiding && !avoidMapObjects.empty() && IsNearAvoidedObject(mapItems, centre))
            continue;
        return true;
    }
    return false;
}

// Cells with footprint 0 are skipped, so a gap in the compound may lie over an obstacle. There is
// no bounds check here: the ranges in FindSpot keep the footprint within the passability matrix,
// and the ground must be as large.
bool MapCompound::IsSpotFree(
    const Matrix<int32_t>& passability, const Matrix<int32_t>& ground, const Matrix<int32_t>& footprint, const CellPoint& spot) const
{
    for (int32_t i = 0; i < footprint.GetWidth(); ++i) {
        for (int32_t j = 0; j < footprint.GetHeight(); ++j) {
            if (footprint.At(i, j) == 0)
                continue;
            CellPoint cell = spot + CellPoint(i, j);
            if (passability.AtPoint(cell) != 0 || !IsGroundAllowed(ground.AtPoint(cell)))
                return false;
        }
    }
    return true;
}

bool MapCompound::IsNearAvoidedGround(const Matrix<int32_t>& ground, const CellPoint& centre) const
{
    // Only cells of the square round the centre can lie within the distance; one more cell keeps float rounding
    // of long distances out of the answer.
    int32_t reach = static_cast<int32_t>(std::ceil(std::min(avoidDistance, kMaxReach))) + 1;
    // A distance of 2.5 gives a reach of 4, so round column 10 the columns 6 to 14 are scanned,
    // cut to the map.
    int32_t left = std::max(0, centre.x - reach);
    int32_t right = std::min(ground.GetWidth() - 1, centre.x + reach);
    int32_t top = std::max(0, centre.y - reach);
    int32_t bottom = std::min(ground.GetHeight() - 1, centre.y + reach);
    for (int32_t mx = left; mx <= right; ++mx) {
        for (int32_t my = top; my <= bottom; ++my) {
            if (IsGroundAvoided(ground.At(mx, my)) && (centre - CellPoint(mx, my)).Length() < avoidDistance)
                return true;
        }
    }
    return false;
}

bool MapCompound::IsNearAvoidedObject(const MapItemGrid& mapItems, const CellPoint& centre) const
{
    return mapItems.AnyNear(
        centre, avoidDistance, [this](const MapItem& item) { return IsObjectAvoided(item.GetPrototype()); });
}

// Fills the gaps of the footprint with reservation items, but just where the map is passable: with
// 5 gaps, one of them on an obstacle, 4 items are added. Without the prototype nothing is reserved
// and the compound is still placed.
void MapCompound::Reserve(
    const Matrix<int32_t>& passability, const Matrix<int32_t>& footprint, const CellPoint& spot, MapItemList& items) const
{
    IntrusivePtr<MapObjectProto> reservation = MapRepository::Instance()->GetMapObjectProto(kReservationProto);
    if (!reservation)
        return;
    for (int32_t i = 0; i < footprint.GetWidth(); ++i) {
        for (int32_t j = 0; j < footprint.GetHeight(); ++j) {
            if (footprint.At(i, j) == 0 && passability.AtPoint(spot + CellPoint(i, j)) == 0)
                items.push_back(MakeCounted<MapItem>(CellPoint(i, j), reservation));
        }
    }
}

// Adds the offset to each item's current cell, so it must run once per list, and the list must
// hold nothing that is already in place.
void MoveCompoundItems(MapItemList& items, const CellPoint& offset, Matrix<int32_t>& ground)
{
    for (const IntrusivePtr<MapItem>& item : items) {
        item->cell += offset;
        int32_t type = item->GetPrototype()->type;
        bool marksGround = type == MapObjectProto::kTypeDoor || type == MapObjectProto::kTypeContainer;
        if (marksGround && ground.IsInsidePoint(item->cell))
            ground.AtPoint(item->cell) = kContainerGround;
    }
}

// Clips the rectangle to the matrix: x -2 with width 5 fills columns 0 to 2. A rectangle wholly
// outside fills nothing.
void FillGroundRect(Matrix<int32_t>& ground, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind)
{
    int32_t left = std::max(x, 0);
    int32_t top = std::max(y, 0);
    int32_t right = std::min(x + width, ground.GetWidth());
    int32_t bottom = std::min(y + height, ground.GetHeight());
    for (int32_t i = left; i < right; ++i) {
        for (int32_t j = top; j < bottom; ++j)
            ground.At(i, j) = kind;
    }
}
