#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/task/Task.h"
#include "core/util/CellPoint.h"
#include "core/util/Vector2.h"
#include "media/SceneNode.h"
#include "model/lobby/GlobalMapStorage.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"

#include <array>
#include <climits>
#include <cstdint>
#include <list>
#include <map>

// The global map in a clipped view: scrolling, the party's travel along its route, hover hints, blockpost stars and
// the markers of the areas the player may enter.
class GlobalMapManager : public Object {
public:
    static constexpr size_t kFaces = 3;
    using Team = std::array<IntrusivePtr<Unit>, kFaces>;
    using TeamContainers = std::array<IntrusivePtr<GameContainer>, kFaces>;

    // Keeps the party's faces moving.
    class MapFaceUpdateTask : public Task {
    public:
        MapFaceUpdateTask() : Task("MapFaceUpdateTask") { }

        void Execute() override;
        void SetPose(int32_t direction, int32_t animation);

        std::array<IntrusivePtr<UnitFaceManager>, kFaces> faces;
    };

    static constexpr int64_t kUpdatePeriod = 20;
    static constexpr const char* kSelectorPath = "/-object/effect/gui/areaselector.xml";
    static constexpr const char* kStarTexture = "/texture/effect/star.png";
    static constexpr const char* kMarkerPath = "/-object/map-area.xml";
    // A cell's size in pixels, for turning mouse moves into cells.
    static constexpr int32_t kCellWidth = static_cast<int32_t>(2 * GlobalMapStorage::kHalfTileWidth);
    static constexpr int32_t kCellHeight = static_cast<int32_t>(2 * GlobalMapStorage::kHalfTileHeight);

    GlobalMapManager(const IntrusivePtr<SceneNode>& parent, int32_t width, int32_t height);
    ~GlobalMapManager() override;
    GlobalMapManager(const GlobalMapManager&) = delete;
    GlobalMapManager& operator=(const GlobalMapManager&) = delete;

    static Vector2 CellToScreen(const Vector2& cell);
    // The cell under a point of the parent; the caller truncates it.
    Vector2 ScreenToCell(const Vector2& point) const;
    void SetPartyPosition(const Vector2& cell);
    void SetViewCentre(const Vector2& cell);
    // Whether a point of the parent lies in the clipped view.
    bool IsCellInView(const Vector2& point) const;
    // Off while the player drags the view: it stops gliding after the party.
    void SetFollow(bool on) { follow = on; }
    bool IsFollowing() const { return follow; }
    void ShowSelectorAtParty(bool visible);
    // One face per unit of the own team, in slot order; an empty slot has none.
    void ArrangeUnitFaces(const Team& units, const TeamContainers& containers);
    // False when there is nowhere to go.
    bool PlanRouteTo(CellPoint target);
    // The hint and cursor for the cell under the mouse.
    void HoverCell(CellPoint cell);
    void Update();

    const Vector2& GetParty() const { return party; }
    const Vector2& GetCentre() const { return centre; }
    const std::list<CellPoint>& GetRoute() const { return route; }
    int16_t GetMargin() const { return margin; }
    const GlobalMapStorage::LabelMap& GetLabels() const { return labels; }
    const std::map<int16_t, IntrusivePtr<SceneNode>>& GetMarkers() const { return markers; }
    const IntrusivePtr<MapFaceUpdateTask>& GetFaceTask() const { return faceTask; }
    const IntrusivePtr<SceneNode>& GetViewNode() const { return viewNode; }
    const IntrusivePtr<SceneNode>& GetMapNode() const { return mapNode; }
    const IntrusivePtr<SceneNode>& GetPartyNode() const { return partyNode; }
    const IntrusivePtr<SceneNode>& GetSelectorNode() const { return selectorNode; }

    // The game time of the last stars, shared by every map view.
    static int64_t s_lastStars;

private:
    void Follow(float dt);
    void Travel(float dt);
    void AddStars(int64_t now);
    void RefreshMarkers();

    bool follow { false };
    GlobalMapStorage::LabelMap labels;
    std::map<int16_t, IntrusivePtr<SceneNode>> markers;
    IntrusivePtr<MapFaceUpdateTask> faceTask;
    int64_t lastUpdate { 0 };
    int64_t lastMarkers { 0 };
    Vector2 halfView;
    Vector2 halfTile { GlobalMapStorage::kHalfTileWidth, GlobalMapStorage::kHalfTileHeight };
    Vector2 halfViewCells;
    std::list<CellPoint> route;
    Vector2 centre;
    Vector2 party;
    CellPoint hovered { INT32_MIN, INT32_MIN };
    int16_t margin { 0 };
    IntrusivePtr<SceneNode> viewNode;
    IntrusivePtr<SceneNode> mapNode;
    IntrusivePtr<SceneNode> partyNode;
    IntrusivePtr<SceneNode> selectorNode;
    std::array<IntrusivePtr<SceneNode>, kFaces> faceNodes;
};
