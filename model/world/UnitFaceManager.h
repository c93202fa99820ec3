#pragma once

#include "media/SceneNode.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceSet.h"
#include "rules/MultiLayerAnimation.h"
#include "rules/UnitFaceElement.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <set>

// A figure's pose: the direction it faces and what it does.
struct FacePose {
    int32_t direction { 7 };
    int32_t animation { 0 };

    bool operator==(const FacePose&) const = default;
};

// The walk cycle of a direction; the frames right after it hold the standing and action pictures.
struct FaceDirectionFrames {
    int32_t first;
    int32_t last;
};

// Units and pets share one frame layout.
inline constexpr std::array<FaceDirectionFrames, 8> kFaceDirectionFrames { {
    { 82, 87 },
    { 67, 74 },
    { 95, 100 },
    { 15, 20 },
    { 54, 59 },
    { 0, 7 },
    { 41, 46 },
    { 28, 33 },
} };

// False with a warning for a direction outside the table; directions come from the server.
bool IsFaceDirection(int32_t direction);

// Composes a unit's look from its face elements and outfit into a target node, posed and animated.
class UnitFaceManager : public Object {
public:
    static constexpr int32_t kLayers = MultiLayerAnimation::kUnitLayers;
    static constexpr int32_t kHairLayer = 19;
    // An armour draws no head pieces over a look that holds this layer.
    static constexpr int32_t kHeadLayer = 20;
    static constexpr int32_t kHairSlot = 6;
    static constexpr int32_t kUndershirtSlot = 7;
    static constexpr int32_t kMaleHairGroup = 2;
    static constexpr int32_t kFemaleHairGroup = 199;
    static constexpr int64_t kWalkFrameTime = 100;
    static constexpr int64_t kActionTime = 500;
    static constexpr uint32_t kNoTint = 0xFFFFFFFF;
    static constexpr uint32_t kDefaultShadowColor = 0xFF000000;
    static constexpr const char* kShadowPath = "/-object/status/charshadow.xml";
    static constexpr const char* kStepSound = "/sound/group_step.xml";

    enum EAnimation : int32_t {
        kStanding = 0,
        kWalking = 1,
        kAction = 2,
    };

    using LayerSet = std::bitset<kLayers>;

    UnitFaceManager(const UnitFaceSet& faces, bool male);

    FacePose GetPose() const { return m_pose; }
    void SetPose(int32_t direction, int32_t animation);
    void SetTargetNode(const IntrusivePtr<SceneNode>& node);
    void SetShadowColor(uint32_t argb);
    // kNoTint draws the look in its own colours.
    void SetTint(uint32_t argb);
    // Rebuilds the layers from the face set; with a filter only the listed layers are drawn.
    void SetElements();
    void SetElements(const std::set<int32_t>& filter);
    // Draws an item's look over the current layers; true when a layer changed.
    bool FillSlot(uint16_t itemProtoId);
    void SetAppearance(const OutfitInfo& outfit);
    // Picks the frame for the pose and rebuilds the target when it changed; nothing without a target.
    void Update(bool withShadow);

    bool IsMale() const { return m_male; }
    const UnitFaceSet& GetFaces() const { return m_faces; }
    const OutfitInfo& GetAppearance() const { return m_outfit; }
    uint32_t GetTint() const { return m_tint; }
    uint32_t GetShadowColor() const { return m_shadowColor; }
    int32_t GetFrame() const { return m_frame; }
    int32_t GetStyle() const { return m_style; }
    bool IsDirty() const { return m_dirty; }
    const IntrusivePtr<MultiLayerAnimation>& GetAnimation() const { return m_animation; }

private:
    void BuildLayers(const LayerSet* filter);
    void PlacePart(int32_t slot, const UnitFacePart& part);
    IntrusivePtr<PackedNodeSet> SubstituteHair() const;
    // False when the frame stays as it is and nothing is rebuilt.
    bool ChooseFrame(int64_t now);
    int32_t StandingFrame(int32_t last) const;
    int32_t ActionFrame(int32_t last) const;
    void Rebuild(bool withShadow);

    OutfitInfo m_outfit;
    FacePose m_pose;
    bool m_male { true };
    bool m_stepSound { true };
    UnitFaceSet m_faces;
    int64_t m_walkStart { 0 };
    bool m_dirty { true };
    uint32_t m_shadowColor { kDefaultShadowColor };
    uint32_t m_tint { kNoTint };
    int32_t m_frame { 0 };
    int32_t m_style { 0 };
    IntrusivePtr<MultiLayerAnimation> m_animation;
    IntrusivePtr<SceneNode> m_target;
    std::array<IntrusivePtr<PackedNodeSet>, kLayers> m_layers;
    LayerSet m_hidden;
    LayerSet m_locked;
};
