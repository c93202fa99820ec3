#pragma once

#include "battle/world/UnitFaceSet.h"
#include "media/SceneNode.h"
#include "rules/MultiLayerAnimation.h"

#include <cstdint>
#include <vector>

// Composes a unit's look from its face elements into a target node.
class UnitFaceManager : public Object {
public:
    // The standing frame facing the viewer.
    static constexpr int32_t kStandingFrame = 34;

    UnitFaceManager(const UnitFaceSet& face, uint8_t lookFlag);

    void SetTargetNode(const IntrusivePtr<SceneNode>& node);
    // Rebuilds the target when the look changed.
    void Update(int64_t time);
    // The look's elements become the listed ones.
    void SetElements(const std::vector<uint16_t>& ids);

    const std::vector<uint16_t>& GetElements() const { return m_elements; }
    uint8_t GetLookFlag() const { return m_lookFlag; }
    bool IsDirty() const { return m_dirty; }

private:
    void BuildAnimation();

    std::vector<uint16_t> m_elements;
    uint8_t m_lookFlag { 1 };
    bool m_dirty { true };
    IntrusivePtr<MultiLayerAnimation> m_animation;
    IntrusivePtr<SceneNode> m_target;
};
