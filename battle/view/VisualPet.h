#pragma once

#include "battle/view/PetFaceManager.h"
#include "core/object/BaseCounted.h"
#include "core/task/Task.h"
#include "core/util/CellPoint.h"
#include "media/SceneNode.h"
#include "model/world/GameUnit.h"
#include "model/world/RouteManager.h"

#include <cstdint>
#include <deque>
#include <vector>

// A participant's pet: it follows the first living unit of its owner, wanders near it, idles, flees from a cell
// where something happens and walks out of sight when its master leaves the map. Only this client moves it.
class VisualPet : public Object {
public:
    // Keeps the look's animation going.
    class FaceUpdateTask : public Task {
    public:
        explicit FaceUpdateTask(const IntrusivePtr<PetFaceManager>& faces)
            : Task("AnimalUpdateTask")
            , m_faces(faces)
        {
        }

        void Execute() override { m_faces->Update(true); }

    private:
        IntrusivePtr<PetFaceManager> m_faces;
    };

    static constexpr int32_t kLayer = 4;
    static constexpr int64_t kFaceUpdatePeriod = 20;
    static constexpr int64_t kStepTime = 200;
    static constexpr int64_t kFadeTime = 200;
    static constexpr int64_t kLingerTime = 1000;
    // Between two movement decisions.
    static constexpr int64_t kDecisionPause = 1000;
    // After this long in one place the pet may follow its master anyway.
    static constexpr int64_t kRestlessTime = 10000;
    static constexpr int64_t kIdlePause = 2000;
    static constexpr float kFollowDistance = 4.0f;
    static constexpr int16_t kNearRadius = 2;
    static constexpr int32_t kNearTries = 30;
    static constexpr int32_t kMarkerKeyBase = -1100;
    static constexpr uint32_t kShownColor = 0xFFFFFFFF;
    static constexpr uint32_t kFadedColor = 0x00FFFFFF;
    static constexpr const char* kTeamColorPath = "/-object/status/teamcolor.xml";

    VisualPet(int64_t ownerId, int32_t faceId);
    // The body lingers a second and then leaves the map.
    ~VisualPet() override;

    // A new pet manager starts the serials again from 1.
    static void ResetSerials();

    void Update();
    // Direction -1 turns the pet along the step.
    void SetCell(const CellPoint& cell, int32_t direction);
    void SetPose(const FacePose& pose);
    void SetFaded(bool faded);
    void SetOwnerUnit(const IntrusivePtr<GameUnit>& unit);
    bool SetDestination(const CellPoint& target, bool rebuildRoutes);
    // A route to a random free cell near the target; empty when none was found.
    std::vector<CellPoint> FindPathNear(const CellPoint& target, int16_t radius);
    void RebuildRoutes();
    void Flee(const CellPoint& cell);
    bool IsPlaced() const { return m_cell.x >= 0 && m_cell.y >= 0; }

    const CellPoint& GetCell() const { return m_cell; }
    int64_t GetOwnerId() const { return m_ownerId; }
    const IntrusivePtr<GameUnit>& GetOwnerUnit() const { return m_ownerUnit; }
    bool IsLookingForOwner() const { return m_lookingForOwner; }
    int32_t GetSerial() const { return m_serial; }
    float GetMarkerKey() const { return static_cast<float>(kMarkerKeyBase - m_serial); }
    FacePose GetPose() const { return m_faces->GetPose(); }
    PetFaceManager& GetFaces() const { return *m_faces; }
    const IntrusivePtr<RouteManager>& GetRoutes() const { return m_routes; }
    const IntrusivePtr<SceneNode>& GetNode() const { return m_node; }
    const IntrusivePtr<SceneNode>& GetFaceNode() const { return m_faceNode; }
    const IntrusivePtr<SceneNode>& GetTeamColorNode() const { return m_teamColorNode; }
    const IntrusivePtr<FaceUpdateTask>& GetFaceTask() const { return m_faceTask; }

    // The cells still to walk; (-1, -1) in it leaves the map there.
    std::deque<CellPoint> way;
    // Game-timer time of the last step or walking pose.
    int64_t stepTime { 0 };
    // Node-timer time of the last SetCell or movement decision.
    int64_t moveStart { 0 };
    // Game-timer time of the last idle animation.
    int64_t idleTime { 0 };

private:
    void FindOwner();
    void DecideMovement(int64_t now);
    // The master has left the map: out of sight, or to where it was last seen.
    void LeaveAfterMaster(const CellPoint& masterCell);
    void Step(int64_t now);
    void UpdateMarker() const;

    int64_t m_ownerId;
    IntrusivePtr<GameUnit> m_ownerUnit;
    bool m_lookingForOwner { true };
    IntrusivePtr<FaceUpdateTask> m_faceTask;
    IntrusivePtr<SceneNode> m_node;
    IntrusivePtr<SceneNode> m_faceNode;
    IntrusivePtr<PetFaceManager> m_faces;
    IntrusivePtr<RouteManager> m_routes;
    int32_t m_serial { 0 };
    CellPoint m_cell { -1, -1 };
    IntrusivePtr<SceneNode> m_teamColorNode;
};
