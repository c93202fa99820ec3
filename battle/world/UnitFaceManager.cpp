/*
 * Turns face element ids into a layered figure and hangs it under a target node. The setters only
 * store the new look and raise m_dirty; Update does the work once there is a target, then lowers
 * the flag. The layered animation is built on the first such Update and kept until SetElements
 * drops it, so a new tint or target reuses it.
 */
#include "battle/world/UnitFaceManager.h"

#include "core/log/LogLine.h"
#include "rules/UnitFaceRepository.h"

namespace {

constexpr float kLayerDepthStep = -0.01f;
constexpr float kFigureLift = -45.0f;
constexpr float kFigureDepth = -0.1f;

}

UnitFaceManager::UnitFaceManager(const UnitFaceSet& face, uint8_t lookFlag)
    : m_lookFlag(lookFlag)
{
    for (size_t slot = 0; slot < UnitFaceSet::kPlaces; ++slot) {
        uint16_t id = face.GetElement(static_cast<int32_t>(slot));
        // Empty places are left out, so an index into m_elements is not a place number.
        if (id != 0)
            m_elements.push_back(id);
    }
}

void UnitFaceManager::SetTargetNode(const IntrusivePtr<SceneNode>& node)
{
    m_target = node;
    // The new node has not received the figure yet, even if the look is unchanged.
    m_dirty = true;
}

void UnitFaceManager::SetElements(const std::vector<uint16_t>& ids)
{
    m_elements = ids;
    // The cached layers come from the old ids; without this reset Update would go on showing them.
    m_animation = nullptr;
    m_dirty = true;
}

void UnitFaceManager::SetAppearance(const OutfitInfo& outfit)
{
    m_outfit = outfit;
    m_dirty = true;
}

void UnitFaceManager::SetPose(int32_t direction, int32_t animation)
{
    // A bad direction keeps the whole old pose; the animation number is not checked.
    if (direction < 0 || direction > 7) {
        LogLine(LogLevelWarning) << "Invalid unit face direction";
        return;
    }
    const FacePose pose { direction, animation };
    if (pose == m_pose)
        return;
    m_pose = pose;
    m_dirty = true;
}

void UnitFaceManager::SetTint(uint32_t argb)
{
    m_tint = argb;
    m_dirty = true;
}

void UnitFaceManager::BuildAnimation()
{
    UnitFaceRepository* repository = UnitFaceRepository::Instance();
    // One entry per layer, null where no element supplies a part. The part type is the index and
    // must be below kUnitLayers. If two elements fill the same layer, the later one wins.
    std::vector<IntrusivePtr<PackedNodeSet>> layers(MultiLayerAnimation::kUnitLayers);
    for (uint16_t id : m_elements) {
        IntrusivePtr<UnitFaceElement> element = repository->FindElement(id);
        if (!element) {
            LogLine(LogLevelWarning) << "UnitFaceManager::FillSlot(): invalid face element id: " << int32_t { id };
            // An unknown id costs only its own parts; the rest of the figure is still built.
            continue;
        }
        for (const UnitFacePart& part : element->parts) {
            if (!part.visual.empty())
                layers[static_cast<size_t>(part.type)] = repository->GetNodes().GetSet(part.visual, 0);
        }
    }
    m_animation = MakeCounted<MultiLayerAnimation>(std::move(layers), repository->GetLayerOrder(), kLayerDepthStep);
}

void UnitFaceManager::Update(int64_t)
{
    // Without a target the flag stays up, so the figure is composed as soon as a node is set.
    if (!m_target || !m_dirty)
        return;
    if (!m_animation)
        BuildAnimation();
    // Removes all children of the target, so the node should carry nothing but this figure.
    m_target->DetachAll();
    IntrusivePtr<SceneNode> figure = m_animation->BuildFrame(kStandingFrame);
    figure->SetPosition(0.0f, kFigureLift, kFigureDepth);
    if (m_tint != kNoTint)
        figure->SetColorRecursive(m_tint, true);
    m_target->Attach(figure);
    m_dirty = false;
}
