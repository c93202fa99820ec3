#pragma once

#include "battle/world/Unit.h"
#include "battle/world/UnitFaceSet.h"
#include "media/SceneNode.h"
#include "rules/MultiLayerAnimation.h"

#include <cstdint>
#include <vector>

// A figure's pose: the direction it faces and what it does.
struct FacePose {
    int32_t direction { 7 };
    int32_t animation { 0 };

    bool operator==(const FacePose&) const = default;
};

// Composes a unit's look from its face elements into a target node.
class UnitFaceManager : public Object {
public:
    // The standing frame facing the viewer.
    static constexpr int32_t kStandingFrame = 34;
    static constexpr uint32_t kNoTint = 0xFFFFFFFF;

    UnitFaceManager(const UnitFaceSet& face, uint8_t lookFlag);

    void SetTargetNode(const IntrusivePtr<SceneNode>& node);
    // Rebuilds the target when the look changed.
    void Update(int64_t time);
    // The look's elements become the listed ones.
    void SetElements(const std::vector<uint16_t>& ids);
    // The weapons and armour the unit wears.
    void SetAppearance(const OutfitInfo& outfit);
    // A colour laid over the whole look.
    void SetTint(uint32_t argb);
    FacePose GetPose() const { return m_pose; }
    // Directions 0 to 7; animation 0 stands, 1 walks, 2 acts.
    void SetPose(int32_t direction, int32_t animation);

    const std::vector<uint16_t>& GetElements() const { return m_elements; }
    uint8_t GetLookFlag() const { return m_lookFlag; }
    const OutfitInfo& GetAppearance() const { return m_outfit; }
    uint32_t GetTint() const { return m_tint; }
    bool IsDirty() const { return m_dirty; }

private:
    void BuildAnimation();

    std::vector<uint16_t> m_elements;
    uint8_t m_lookFlag { 1 };
    OutfitInfo m_outfit;
    uint32_t m_tint { kNoTint };
    FacePose m_pose;
    bool m_dirty { true };
    IntrusivePtr<MultiLayerAnimation> m_animation;
    IntrusivePtr<SceneNode> m_target;
};
