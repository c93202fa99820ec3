/*
 * Draws the battle map's minimap into a texture and fades tall scenery that stands in front of
 * markers. The constructor builds the minimap once, and screens receive clones of it. Each Refresh
 * goes through the map's items, compares their elements with the markers stored in the map, and
 * starts fades on the element pictures and on the item's cover node. The see-through state is kept
 * in the map items themselves, so whoever moves a marker has to call Refresh for the change to
 * show.
 */
#include "battle/view/VisualMap.h"

#include "gui/NodeTemplateCache.h"
#include "media/DynamicTexture.h"
#include "media/Keyframe.h"

namespace {

constexpr uint32_t kMinimapColor = 0xFFFFFFFF;
constexpr float kFrameDepth = -1.0f;
constexpr int32_t kRoadGround = 2;
constexpr int32_t kCheckpointGround = 6;
// Obstacles under these item types are left off the minimap.
constexpr int32_t kUncoveredTypes[] = { MapObjectProto::kTypeDoor, MapObjectProto::kTypeContainer };

// The element's picture record on the item; null when the element has no picture in the item's state.
MapItem::ItemData* PictureOf(const MapItem& item, const MapElementProto& element)
{
    // The index is checked for a negative value before the cast, which would turn -1 into a huge
    // number.
    const auto& pictures = item.GetPictures();
    if (element.visualIndex < 0 || static_cast<size_t>(element.visualIndex) >= pictures.size())
        return nullptr;
    return pictures[static_cast<size_t>(element.visualIndex)].Get();
}

// The element's height in the item's state, or in state 0 when it has no record for that state.
int16_t HeightOf(const MapItem& item, const MapElementProto& element)
{
    const int32_t state = element.HasState(item.GetState()) ? item.GetState() : 0;
    return element.states[static_cast<size_t>(state)].height;
}

// A marker in the same screen column as the cell, behind it and at most height cells away.
bool Hides(const CellPoint& cell, int16_t height, const MapMarker& marker)
{
    const int32_t mx = marker.cell.x;
    const int32_t my = marker.cell.y;
    // For a cell (5, 5) of height 2, a marker at (6, 4) is hidden: both differences are -1 and 6
    // lies in the range 6 to 7. A marker at (8, 2) is in the same column but too far, since 8 is
    // more than 7.
    return cell.x - mx == my - cell.y && cell.x < mx && mx <= cell.x + height;
}

void AddColorKeyframe(SceneNode& node, int64_t time, uint32_t color)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(color);
    node.AddKeyframe(keyframe);
}

}

VisualMap::VisualMap(const IntrusivePtr<Map>& map)
    : m_map(map)
{
    if (m_map)
        m_map->dirty = true;
    BuildMinimap();
}

void VisualMap::BuildMinimap()
{
    const int32_t width = m_map ? m_map->width : 0;
    const int32_t height = m_map ? m_map->height : 0;
    m_minimap = MakeCounted<SceneNode>();
    SpriteGeometry geometry;
    geometry.Init(static_cast<float>(width), static_cast<float>(height), -1, -1);
    geometry.SetColor(kMinimapColor);
    m_minimap->SetGeometry(geometry);
    if (width > 0 && height > 0)
        DrawMinimap(width, height);
    // Integer division keeps the corners on whole numbers: a width of 41 gives 20, so the frame
    // runs from -20 to 20.
    const Vector2 corner(static_cast<float>(width / 2), static_cast<float>(height / 2));
    IntrusivePtr<SceneNode> frame
        = NodeTemplateCache::Instance()->CreateRectangleOutline(Vector2(-corner.x, -corner.y), corner, kFrameColor);
    // The minimap itself is already complete here, so without an outline it is simply left
    // unframed.
    if (!frame)
        return;
    frame->SetPosition(0, 0, kFrameDepth);
    m_minimap->Attach(frame);
}

void VisualMap::DrawMinimap(int32_t width, int32_t height)
{
    auto texture = MakeCounted<DynamicTexture>(width, height);
    if (!texture->BeginDraw(0, 0, width, height))
        return;
    // The whole texture starts as zero pixels, because the loop below writes only roads,
    // checkpoints and obstacles.
    texture->FillRect(DynamicTexture::kPixelReplace, 0, 0, 0, width, height);
    IntrusivePtr<Matrix<int32_t>> passability = m_map->GetPassability(1);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) {
            const CellPoint cell(static_cast<int16_t>(x), static_cast<int16_t>(y));
            const int32_t ground = m_map->ground->At(x, y);
            if (ground == kRoadGround)
                texture->SetPixel(DynamicTexture::kPixelReplace, x, y, kRoadPixel);
            else if (ground == kCheckpointGround)
                texture->SetPixel(DynamicTexture::kPixelReplace, x, y, kCheckpointPixel);
            // The obstacle pixel is written after the ground pixel and replaces it, so an obstacle
            // on a road shows as an obstacle.
            const int32_t obstacle = passability->At(x, y);
            if (obstacle == 0)
                continue;
            // A door or container on the cell suppresses only the obstacle pixel; a road or
            // checkpoint pixel set above stays.
            bool uncovered = false;
            for (int32_t type : kUncoveredTypes)
                uncovered = uncovered || m_map->FindItemAt(cell, type, false);
            if (!uncovered)
                texture->SetPixel(DynamicTexture::kPixelReplace, x, y,
                    obstacle < kHighObstacle ? kLowObstaclePixel : kHighObstaclePixel);
        }
    }
    texture->EndDraw();
    m_minimap->SetDynamicTexture(texture);
}

IntrusivePtr<SceneNode> VisualMap::CreateMinimapNode() const
{
    // Cloning lets a screen attach and change its own node while the one kept here stays as it was
    // drawn.
    return m_minimap ? DynamicPtrCast<SceneNode>(m_minimap->CloneTree(true)) : nullptr;
}

bool VisualMap::IsObstacle(const CellPoint& cell) const
{
    // Without a map each cell counts as an obstacle.
    return !m_map || m_map->GetObstacle(cell) > 0;
}

IntrusivePtr<SceneNode> VisualMap::SpawnEffectAt(const CellPoint& cell) const
{
    if (!m_map)
        return nullptr;
    for (const IntrusivePtr<MapItem>& item : m_map->GetItems()) {
        const IntrusivePtr<MapObjectProto>& proto = item->GetPrototype();
        // Covers takes an offset from the item's own cell, not a map cell.
        const CellPoint local = cell - item->cell;
        if (proto && !proto->particle.empty() && item->Covers(local.x, local.y))
            return NodeTemplateCache::Instance()->Spawn(proto->particle, 0);
    }
    return nullptr;
}

void VisualMap::Refresh()
{
    if (!m_map)
        return;
    for (const IntrusivePtr<MapItem>& item : m_map->GetItems())
        RefreshItem(*item);
}

// Works in three passes over the elements: the last result is saved and cleared, the new one is
// worked out, and then fades are started from the two together. The passes can't be merged,
// because one hidden marker affects all tall elements of the item.
void VisualMap::RefreshItem(MapItem& item) const
{
    const IntrusivePtr<MapObjectProto>& proto = item.GetPrototype();
    if (!proto)
        return;
    // One time is read for the whole item, so that RefreshCover can recognise a stamp made in this
    // same refresh by comparing for equality.
    const int64_t now = item.GetCoverNode() ? item.GetCoverNode()->Now() : 0;
    for (const IntrusivePtr<MapElementProto>& element : proto->elements) {
        if (MapItem::ItemData* picture = PictureOf(item, *element)) {
            // The old value is what later tells an element that has just become clear, and needs
            // to fade back, from one that was opaque all along.
            picture->previousSeeThrough = picture->seeThrough;
            picture->seeThrough = 0;
        }
    }
    if (proto->type == MapObjectProto::kTypeScenery && IsBehindSomething(item)) {
        for (const IntrusivePtr<MapElementProto>& element : proto->elements) {
            MapItem::ItemData* picture = PictureOf(item, *element);
            // Elements of height 0 hide nothing and stay opaque even when a taller part of the
            // same item turns see-through.
            if (picture && HeightOf(item, *element) != 0 && picture->seeThrough == 0)
                picture->seeThrough = 1;
        }
    }
    for (const IntrusivePtr<MapElementProto>& element : proto->elements) {
        MapItem::ItemData* picture = PictureOf(item, *element);
        if (!picture)
            continue;
        if (picture->seeThrough != 0) {
            SetSeeThrough(picture->node);
            item.seeThroughTime = now;
        } else if (picture->previousSeeThrough != 0) {
            SetOpaque(picture->node);
        }
    }
    RefreshCover(item, now);
}

bool VisualMap::IsBehindSomething(const MapItem& item) const
{
    for (const IntrusivePtr<MapElementProto>& element : item.GetPrototype()->elements) {
        const int16_t height = HeightOf(item, *element);
        if (!PictureOf(item, *element) || height == 0)
            continue;
        // An element lies at its own offset from the item's cell, so each part of a large item is
        // tested from where it stands.
        const CellPoint cell = item.cell + CellPoint(element->x, element->y);
        for (const MapMarker& marker : m_map->GetMarkers()) {
            if (Hides(cell, height, marker))
                return true;
        }
    }
    return false;
}

// A seeThroughTime of 0 means that the cover has nothing to fade back from. With a stamp of 10000,
// a refresh at 14000 changes nothing, while one at 15001 starts the 400 ms fade back and resets
// the stamp to 0. The cover comes back only when a refresh happens after the hold has run out.
void VisualMap::RefreshCover(MapItem& item, int64_t now)
{
    const IntrusivePtr<SceneNode>& cover = item.GetCoverNode();
    if (!cover || item.seeThroughTime == 0)
        return;
    if (item.seeThroughTime == now) {
        cover->ClearKeyframes();
        // Two keyframes of the same colour: the first ends the fade after 200 ms, the second holds
        // the cover hidden until 5000 ms.
        AddColorKeyframe(*cover, now + kSeeThroughFadeMs, kHiddenCoverColor);
        AddColorKeyframe(*cover, now + kCoverHoldMs, kHiddenCoverColor);
    } else if (now > item.seeThroughTime + kCoverHoldMs) {
        cover->ClearKeyframes();
        AddColorKeyframe(*cover, now + kOpaqueFadeMs, kOpaqueColor);
        item.seeThroughTime = 0;
    }
}

void VisualMap::SetSeeThrough(const IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    node->ClearKeyframes();
    SpriteGeometry geometry = node->GetGeometry();
    geometry.colorAppliesToChild = false;
    node->SetGeometry(geometry);
    AddColorKeyframe(*node, node->Now() + kSeeThroughFadeMs, kSeeThroughColor);
}

void VisualMap::SetOpaque(const IntrusivePtr<SceneNode>& node)
{
    if (!node)
        return;
    // Keyframes left from a fade to see-through would otherwise still play along with this one.
    node->ClearKeyframes();
    AddColorKeyframe(*node, node->Now() + kOpaqueFadeMs, kOpaqueColor);
}
