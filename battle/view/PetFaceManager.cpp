/*
 * Turns a pose and the game time into a frame number and rebuilds the figure under the target node
 * when that number calls for it. The setters only record what changed and raise m_dirty; the work
 * waits for Update, which asks ChooseFrame and then runs Rebuild. A face that was not found leaves
 * m_animation null, and Update then does nothing.
 */
#include "battle/view/PetFaceManager.h"

#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/NodeTemplateCache.h"
#include "rules/UnitFaceRepository.h"

#include <vector>

namespace {

constexpr float kLayerDepthStep = -0.01f;
constexpr float kFigureLift = -45.0f;
constexpr float kFigureDepth = -0.1f;

}

PetFaceManager::PetFaceManager(uint16_t faceId)
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    m_element = repository->FindElement(faceId);
    if (!m_element || m_element->parts.empty()) {
        LogLine(LogLevelWarning) << "AnimalFaceStateFrame: invalid faceid: " << int32_t { faceId };
        return;
    }
    std::vector<IntrusivePtr<PackedNodeSet>> layers(MultiLayerAnimation::kUnitLayers);
    for (const UnitFacePart& part : m_element->parts) {
        if (!MultiLayerAnimation::IsLayerIndex(part.type)) {
            LogLine(LogLevelWarning) << "Invalid face element layer: " << part.type;
            continue;
        }
        // A later part of the same type replaces an earlier one, and a layer without a part stays
        // null.
        layers[static_cast<size_t>(part.type)] = repository->GetNodes().GetSet(part.visual, 0);
    }
    m_animation = MakeCounted<MultiLayerAnimation>(std::move(layers), repository->GetLayerOrder(), kLayerDepthStep);
}

void PetFaceManager::SetPose(int32_t direction, int32_t animation)
{
    if (!IsFaceDirection(direction))
        return;
    FacePose pose { direction, animation };
    if (pose == m_pose)
        return;
    // A frame of -1 tells ChooseFrame to start the new animation at its first frame and to note
    // the time. A mere turn keeps m_poseStart, so a walking pet goes on in step in the new
    // direction.
    if (animation != m_pose.animation && animation != UnitFaceManager::kStanding) {
        m_poseStart = 0;
        m_frame = -1;
    }
    m_pose = pose;
    m_dirty = true;
}

void PetFaceManager::SetTargetNode(const IntrusivePtr<SceneNode>& node)
{
    m_target = node;
    m_dirty = true;
}

void PetFaceManager::SetShadowColor(uint32_t argb)
{
    m_shadowColor = argb;
    m_dirty = true;
}

bool PetFaceManager::ChooseFrame(int64_t now)
{
    const FaceDirectionFrames frames = kFaceDirectionFrames[static_cast<size_t>(m_pose.direction)];
    if (m_pose.animation == UnitFaceManager::kStanding) {
        m_frame = frames.last + 1;
        return true;
    }
    if (m_pose.animation == UnitFaceManager::kWalking) {
        if (m_frame < 0) {
            m_frame = frames.first;
            m_poseStart = now;
            return true;
        }
        const int64_t step = (now - m_poseStart) / kWalkFrameTime;
        const auto frame = static_cast<int32_t>(frames.first + step % (frames.last - frames.first + 1));
        if (frame == m_frame)
            return false;
        m_frame = frame;
        return true;
    }
    if (m_pose.animation < kFirstAction || m_pose.animation > kLastAction)
        return m_dirty;
    // After a direction's walking frames come one standing frame and then two for each action.
    // With last at 7, standing is 8, action 2 uses 9 and 10, action 3 uses 11 and 12, and action 4
    // uses 13 and 14.
    const int32_t base = frames.last + 2 * (m_pose.animation - kFirstAction) + 2;
    if (m_frame < 0) {
        m_frame = base;
        m_poseStart = now;
        return true;
    }
    const auto frame = static_cast<int32_t>(base + ((now - m_poseStart) / kActionFrameTime) % 2);
    if (frame == m_frame)
        return false;
    m_frame = frame;
    // The end is looked for only when the frame flips. SetPose marks the figure dirty, so the next
    // Update builds the standing frame, while this call leaves the last picture in place.
    if (now > m_poseStart + kActionTime) {
        SetPose(m_pose.direction, UnitFaceManager::kStanding);
        return false;
    }
    return true;
}

void PetFaceManager::Update(bool withShadow)
{
    if (!m_target || !m_animation || (m_pose.animation == UnitFaceManager::kStanding && !m_dirty))
        return;
    if (!ChooseFrame(Application::Instance()->GetGameTimer()->GetTime()))
        return;
    Rebuild(withShadow);
}

void PetFaceManager::Rebuild(bool withShadow)
{
    m_target->DetachAll();
    IntrusivePtr<SceneNode> figure = m_animation->BuildFrame(m_frame);
    figure->SetPosition(0.0f, kFigureLift, kFigureDepth);
    if (withShadow) {
        if (IntrusivePtr<SceneNode> shadow = NodeTemplateCache::Instance()->Spawn(UnitFaceManager::kShadowPath, 0)) {
            shadow->SetColor(m_shadowColor);
            SpriteGeometry geometry = shadow->GetGeometry();
            geometry.displayWidth = kShadowWidth;
            geometry.displayHeight = kShadowHeight;
            shadow->SetGeometry(geometry);
            figure->Attach(shadow);
        }
    }
    m_target->Attach(figure);
    figure->SetLayer(m_target->GetLayer(), true);
    m_dirty = false;
}
