#pragma once

#include "core/object/BaseCounted.h"
#include "core/object/IntrusivePtr.h"
#include "core/object/Named.h"
#include "core/util/Vector2.h"
#include "core/util/xml/XMLElement.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

// A panel style: the thirteen part templates of a framed rectangle and the metrics derived from its corners.
class GUIPanel : public Object, public Named {
public:
    enum EPart {
        kCornerLeftTop = 0,
        kCornerRightTop = 1,
        kCornerLeftBottom = 2,
        kCornerRightBottom = 3,
        kSideLeft = 4,
        kSideRight = 5,
        kSideTop = 6,
        kSideBottom = 7,
        kCenterLeft = 8,
        kCenterRight = 9,
        kCenterTop = 10,
        kCenterBottom = 11,
        kCenter = 12,
        kPartCount = 13,
    };

    // Fill type 1 keeps the texture scale of a stretched part.
    static constexpr int32_t kFillKeepScale = 1;

    GUIPanel() = default;
    explicit GUIPanel(const XMLElement& element);

    // kPartCount for a name that is no part.
    static int32_t FindPart(const std::string& partName);

    // A default width or height of the style replaces the requested one.
    IntrusivePtr<SceneNode> CreateNode(float width, float height, uint32_t backgroundColor, uint32_t frameColor,
        const std::set<int32_t>* hidden, const Vector2& offsetLeftTop, const Vector2& offsetRightBottom) const;

    IntrusivePtr<SceneNode> GetPart(int32_t index) const { return m_parts[index]; }
    float GetDefaultWidth() const { return m_defaultWidth; }
    float GetDefaultHeight() const { return m_defaultHeight; }
    float GetLineOverlapping() const { return m_lineOverlapping; }
    float GetLeftExtent() const { return m_leftExtent; }
    float GetRightExtent() const { return m_rightExtent; }
    float GetTopExtent() const { return m_topExtent; }
    float GetBottomExtent() const { return m_bottomExtent; }
    float GetLeftSideOffset() const { return m_leftSideOffset; }
    float GetRightSideOffset() const { return m_rightSideOffset; }
    float GetTopSideOffset() const { return m_topSideOffset; }
    float GetBottomSideOffset() const { return m_bottomSideOffset; }
    int32_t GetCenterFillType() const { return m_centerFillType; }
    int32_t GetTopBottomFillType() const { return m_topBottomFillType; }
    int32_t GetLeftRightFillType() const { return m_leftRightFillType; }

private:
    void DeriveMirroredParts();
    void ComputeExtents();
    // A copy of the part, placed and attached to the panel; null when the part is missing or hidden.
    IntrusivePtr<SceneNode> PlacePart(SceneNode& panel, int32_t index, const std::set<int32_t>* hidden,
        const Vector3& position) const;
    void PlaceSide(SceneNode& panel, int32_t index, const std::set<int32_t>* hidden, const Vector3& position,
        float length, bool vertical) const;

    float m_defaultWidth { 0 };
    float m_defaultHeight { 0 };
    std::array<IntrusivePtr<SceneNode>, kPartCount> m_parts;
    float m_lineOverlapping { 0 };
    float m_leftExtent { 0 };
    float m_rightExtent { 0 };
    float m_topExtent { 0 };
    float m_bottomExtent { 0 };
    float m_leftSideOffset { 0 };
    float m_rightSideOffset { 0 };
    float m_topSideOffset { 0 };
    float m_bottomSideOffset { 0 };
    int32_t m_centerFillType { 0 };
    int32_t m_topBottomFillType { kFillKeepScale };
    int32_t m_leftRightFillType { kFillKeepScale };
};
