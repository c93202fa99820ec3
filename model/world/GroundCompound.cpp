/*
 * Reads a ground stamp from XML and applies it to a map around a given cell. Generate rolls each
 * group for an object, paints the strokes into the ground matrix and lays a copy of the picture on
 * the canvas. The random draws depend on the groups alone, so the same random state gives the same
 * objects whether or not a canvas exists.
 */
#include "model/world/GroundCompound.h"

#include "core/log/LogLine.h"
#include "core/util/NumberParsing.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/MapCanvas.h"
#include "model/world/MapRepository.h"

#include <algorithm>

namespace {

// Indexed by EDirection, so the entries must keep its order; up is a falling y.
const CellPoint kStrokeSteps[GroundCompound::kDirectionCount]
    = { CellPoint(0, -1), CellPoint(0, 1), CellPoint(-1, 0), CellPoint(1, 0) };
constexpr int32_t kBackgroundLayer = 0;

// The (2t + 1) x (2t + 1) square round the cell, clipped to the ground; none for a negative t.
void PaintSquare(Matrix<int32_t>& ground, const CellPoint& cell, int32_t thickness, int32_t kind)
{
    // Worked out in 64 bits so that a large thickness can't overflow. On a ground 10 wide, a cell
    // at x 1 with thickness 2 covers columns 0 to 3.
    int64_t left = std::max<int64_t>(int64_t(cell.x) - thickness, 0);
    int64_t top = std::max<int64_t>(int64_t(cell.y) - thickness, 0);
    int64_t right = std::min<int64_t>(int64_t(cell.x) + thickness, ground.GetWidth() - 1);
    int64_t bottom = std::min<int64_t>(int64_t(cell.y) + thickness, ground.GetHeight() - 1);
    for (int64_t i = left; i <= right; ++i) {
        for (int64_t j = top; j <= bottom; ++j)
            ground.At(static_cast<int32_t>(i), static_cast<int32_t>(j)) = kind;
    }
}

}

IntrusivePtr<GroundCompound> GroundCompound::Parse(const IntrusivePtr<XMLElement>& root)
{
    auto compound = MakeCounted<GroundCompound>();
    const XMLElement* top = FindTopElement(root, "mapgroundcompound");
    if (!top) {
        LogLine(LogLevelWarning) << "Invalid map ground compound found";
        return compound;
    }
    for (const auto& [name, child] : top->children)
        compound->ReadChild(name, *child);
    return compound;
}

void GroundCompound::ReadChild(const std::string& name, const XMLElement& child)
{
    if (name == "visual") {
        visual = NodeTemplateCache::Instance()->CreateFromXml(child, nullptr, "");
    } else if (name == "group") {
        IntrusivePtr<MapElementGroup> group = MapElementGroup::Parse(child);
        // Generate takes a random number modulo the number of candidates, so a group without
        // candidates must not be kept: it would divide by zero.
        if (!group->candidates.empty() && group->chance > 0)
            groups.push_back(group);
    } else if (name == "replaceground") {
        replaceGround = ParseGroundKind(child.text);
    } else if (name == "fill_thickness") {
        fillThickness = StringToInt(child.text);
    } else if (name == "fill_length") {
        fillLength = StringToInt(child.text);
    } else if (name == "fill_direction") {
        // Each element switches on one direction, so several may be combined and a repeated one
        // changes nothing. Numbers outside the enum are ignored.
        int32_t direction = StringToInt(child.text);
        if (direction >= 0 && direction < kDirectionCount)
            fillDirections[direction] = true;
    }
}

void GroundCompound::Generate(const CellPoint& origin, Random& random, Matrix<int32_t>& ground, MapItemList& items) const
{
    items.clear();
    for (const IntrusivePtr<MapElementGroup>& group : groups) {
        // A skipped group uses one draw and a chosen one two, so reordering the groups changes the
        // results that follow for the same random state.
        float r = random.NextFloat();
        if (!(r <= group->chance))
            continue;
        const IntrusivePtr<MapObjectProto>& proto = group->candidates[random.Next() % group->candidates.size()];
        items.push_back(MakeCounted<MapItem>(origin + group->offset, proto));
    }
    // The default of -1 means that the ground stays as it is, even if directions are set.
    if (replaceGround != -1) {
        for (int32_t direction = 0; direction < kDirectionCount; ++direction) {
            if (fillDirections[direction])
                Stroke(origin, kStrokeSteps[direction], ground);
        }
    }
    if (visual)
        LayVisual(origin);
}

void GroundCompound::Stroke(const CellPoint& origin, const CellPoint& direction, Matrix<int32_t>& ground) const
{
    CellPoint cell = origin;
    if (!ground.IsInsidePoint(cell))
        return;
    // The origin counts as step 0, so a length of 0 still paints one square. With length and
    // thickness 1, a stroke to the right from (5, 5) covers columns 4 to 7 and rows 4 to 6. It
    // ends early once its centre leaves the ground.
    for (int32_t step = 0; step <= fillLength; ++step) {
        PaintSquare(ground, cell, fillThickness, replaceGround);
        cell += direction;
        if (!ground.IsInsidePoint(cell))
            return;
    }
}

void GroundCompound::LayVisual(const CellPoint& origin) const
{
    MapCanvas* canvas = MapCanvas::Get();
    if (!canvas)
        return;
    const IntrusivePtr<SceneNode>& background = canvas->GetBackground();
    if (!background)
        return;
    // The stored picture stays a template, so that one compound can be stamped at many places.
    auto copy = DynamicPtrCast<SceneNode>(visual->CloneTree(true));
    if (!copy)
        return;
    Vector3 point = canvas->CellToScreen(origin, false);
    copy->SetPosition(point.x, point.y, kVisualDepth);
    copy->SetLayer(kBackgroundLayer, true);
    background->Attach(copy);
}
