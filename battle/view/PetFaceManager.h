#pragma once

#include "media/SceneNode.h"
#include "model/world/UnitFaceManager.h"
#include "rules/MultiLayerAnimation.h"
#include "rules/UnitFaceElement.h"

#include <cstdint>

// A pet's layered figure from one face element, posed and animated into a target node.
class PetFaceManager : public Object {
public:
    static constexpr int64_t kWalkFrameTime = 60;
    static constexpr int64_t kActionFrameTime = 200;
    static constexpr int64_t kActionTime = 600;
    static constexpr int32_t kFirstAction = 2;
    static constexpr int32_t kLastAction = 4;
    static constexpr float kShadowWidth = 72.0f;
    static constexpr float kShadowHeight = 38.0f;

    explicit PetFaceManager(uint16_t faceId);

    FacePose GetPose() const { return m_pose; }
    void SetPose(int32_t direction, int32_t animation);
    void SetTargetNode(const IntrusivePtr<SceneNode>& node);
    void SetShadowColor(uint32_t argb);
    // Picks the frame for the pose and rebuilds the target when it changed; nothing without a target.
    void Update(bool withShadow);

    int32_t GetFrame() const { return m_frame; }
    bool IsDirty() const { return m_dirty; }
    const IntrusivePtr<MultiLayerAnimation>& GetAnimation() const { return m_animation; }

private:
    // False when the frame stays as it is and nothing is rebuilt.
    bool ChooseFrame(int64_t now);
    void Rebuild(bool withShadow);

    FacePose m_pose;
    IntrusivePtr<UnitFaceElement> m_element;
    int64_t m_poseStart { 0 };
    bool m_dirty { true };
    uint32_t m_shadowColor { UnitFaceManager::kDefaultShadowColor };
    int32_t m_frame { 0 };
    IntrusivePtr<MultiLayerAnimation> m_animation;
    IntrusivePtr<SceneNode> m_target;
};
