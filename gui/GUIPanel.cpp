/*
 * Builds a resizable frame with an optional background from up to thirteen picture parts. The
 * constructor reads the parts from a layout element, fills gaps by mirroring the parts that are
 * there, and then measures how much of each edge the corners cover. CreateNode uses those measures
 * to place corners, sides and ornaments around a centre at 0, 0, fitting the sides into the space
 * between the corners. The stored parts serve as templates: a panel receives copies, so one
 * GUIPanel can make panels of many sizes.
 */
#include "gui/GUIPanel.h"

#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/log/RepeatedMessage.h"
#include "core/util/TextConversion.h"
#include "gui/NodeTemplateCache.h"
#include "media/NodeXml.h"

#include <cmath>

namespace {

// Indexed by the part constants, so the order must match them; FindPart returns the position in
// this table as the part.
constexpr const char* kPartNames[GUIPanel::kPartCount] = { "corner_lt", "corner_rt", "corner_lb", "corner_rb",
    "side_l", "side_r", "side_t", "side_b", "center_l", "center_r", "center_t", "center_b", "center" };

constexpr float kDefaultSizeEpsilon = 0.00001f;
constexpr float kCornerDepth = -1.0f;
// Sides, corners and ornaments get slightly different depths, so parts that overlap at a joint
// never share one.
constexpr float kSideDepth = -0.999f;
constexpr float kOrnamentDepth = -1.001f;

// Target, source and the flips that turn the source into the target, in the order they are tried.
struct Mirror {
    int32_t target;
    int32_t source;
    bool horizontal;
    bool vertical;
};

// Any single corner is enough for all four, because a part made by an earlier entry can be the
// source of a later one. With only the right top corner given, the left top is made from it, the
// left bottom from the left top, and the right bottom from the left bottom. The top and bottom
// ornaments and the centre have no entry and stay absent unless given.
constexpr Mirror kMirrors[] = {
    { GUIPanel::kCornerLeftTop, GUIPanel::kCornerRightTop, true, false },
    { GUIPanel::kCornerLeftTop, GUIPanel::kCornerLeftBottom, false, true },
    { GUIPanel::kCornerLeftTop, GUIPanel::kCornerRightBottom, true, true },
    { GUIPanel::kCornerRightTop, GUIPanel::kCornerLeftTop, true, false },
    { GUIPanel::kCornerRightTop, GUIPanel::kCornerRightBottom, false, true },
    { GUIPanel::kCornerRightTop, GUIPanel::kCornerLeftBottom, true, true },
    { GUIPanel::kCornerLeftBottom, GUIPanel::kCornerRightBottom, true, false },
    { GUIPanel::kCornerLeftBottom, GUIPanel::kCornerLeftTop, false, true },
    { GUIPanel::kCornerLeftBottom, GUIPanel::kCornerRightTop, true, true },
    { GUIPanel::kCornerRightBottom, GUIPanel::kCornerLeftBottom, true, false },
    { GUIPanel::kCornerRightBottom, GUIPanel::kCornerRightTop, false, true },
    { GUIPanel::kCornerRightBottom, GUIPanel::kCornerLeftTop, true, true },
    { GUIPanel::kSideLeft, GUIPanel::kSideRight, true, false },
    { GUIPanel::kSideRight, GUIPanel::kSideLeft, true, false },
    { GUIPanel::kSideTop, GUIPanel::kSideBottom, false, true },
    { GUIPanel::kSideBottom, GUIPanel::kSideTop, false, true },
    { GUIPanel::kCenterLeft, GUIPanel::kCenterRight, true, false },
    { GUIPanel::kCenterRight, GUIPanel::kCenterLeft, true, false },
};

IntrusivePtr<SceneNode> Copy(const SceneNode& node)
{
    return DynamicPtrCast<SceneNode>(node.CloneTree(true));
}

float BelowAnchor(const SceneNode& part)
{
    return part.GetGeometry().height - part.GetGeometry().anchorY;
}

float RightOfAnchor(const SceneNode& part)
{
    return part.GetGeometry().width - part.GetGeometry().anchorX;
}

bool IsHidden(const std::set<int32_t>* hidden, int32_t index)
{
    return hidden && hidden->count(index) != 0;
}

}

// Returns kPartCount for an unknown name, which is one past the last part and must not be used as
// an index.
int32_t GUIPanel::FindPart(const std::string& partName)
{
    for (int32_t i = 0; i < kPartCount; ++i) {
        if (partName == kPartNames[i])
            return i;
    }
    return kPartCount;
}

GUIPanel::GUIPanel(const XMLElement& element)
{
    if (!HasChildElements(element)) {
        LogLine(LogLevelWarning) << "Invalid GUIPanel found";
        return;
    }
    name = element.GetAttribute("name");
    m_lineOverlapping = ParseFloat(element.GetAttribute("line_overlapping"));
    m_defaultWidth = ParseFloat(element.GetAttribute("default_widht"));
    m_defaultHeight = ParseFloat(element.GetAttribute("default_height"));
    RepeatedMessage invalidTag;
    for (const auto& [tag, child] : element.children) {
        int32_t index = FindPart(tag);
        if (index == kPartCount) {
            if (invalidTag.Allow())
                LogLine(LogLevelWarning) << "GUIPanel: invalid tag found: " << OutsideText(tag);
            continue;
        }
        m_parts[index] = NodeTemplateCache::Instance()->CreateFromXml(*child, nullptr, "");
        std::string fill = child->GetAttribute("filltype");
        if (fill.empty())
            continue;
        // Opposite sides share one fill type, so if both name one, the later element wins. Corners
        // and ornaments ignore the attribute.
        if (index == kCenter)
            m_centerFillType = StringToInt(fill);
        else if (index == kSideTop || index == kSideBottom)
            m_topBottomFillType = StringToInt(fill);
        else if (index == kSideLeft || index == kSideRight)
            m_leftRightFillType = StringToInt(fill);
    }
    invalidTag.LogHeldBack(LogLevelWarning, "GUIPanel: invalid tags");
    // Must come before the extents, which need all four corners.
    DeriveMirroredParts();
    ComputeExtents();
}

void GUIPanel::DeriveMirroredParts()
{
    for (const Mirror& mirror : kMirrors) {
        // A part given in the layout is never replaced, and the first entry with an existing
        // source decides.
        if (m_parts[mirror.target] || !m_parts[mirror.source])
            continue;
        IntrusivePtr<SceneNode> part = Copy(*m_parts[mirror.source]);
        SpriteGeometry g = part->GetGeometry();
        if (mirror.horizontal) {
            // Toggled instead of set, so mirroring a source that is already flipped turns it back.
            g.flipHorizontal = !g.flipHorizontal;
            // The anchor is mirrored with the picture: 5 in a width of 20 becomes 15, so the same
            // point of the picture stays on the panel's corner.
            g.anchorX = g.width - g.anchorX;
        }
        if (mirror.vertical) {
            g.flipVertical = !g.flipVertical;
            g.anchorY = g.height - g.anchorY;
        }
        part->SetGeometry(g);
        m_parts[mirror.target] = part;
    }
}

void GUIPanel::ComputeExtents()
{
    const IntrusivePtr<SceneNode>& lt = m_parts[kCornerLeftTop];
    const IntrusivePtr<SceneNode>& rt = m_parts[kCornerRightTop];
    const IntrusivePtr<SceneNode>& lb = m_parts[kCornerLeftBottom];
    const IntrusivePtr<SceneNode>& rb = m_parts[kCornerRightBottom];
    // As one corner yields the others, this returns only when the panel has no corner at all.
    if (!lt || !rt || !lb || !rb)
        return;
    // The stretch of the left edge covered by its two corners. An upper corner reaching 15 below
    // its anchor and a lower one reaching 12 above give 27, which leaves 73 for the side of a
    // panel 100 high.
    m_leftExtent = BelowAnchor(*lt) + lb->GetGeometry().anchorY;
    m_rightExtent = BelowAnchor(*rt) + rb->GetGeometry().anchorY;
    m_topExtent = RightOfAnchor(*lt) + rt->GetGeometry().anchorX;
    m_bottomExtent = RightOfAnchor(*lb) + rb->GetGeometry().anchorX;
    // The middle of the gap between the corners, relative to the middle of the panel. With 15
    // covered above and 12 below, the gap of a height of 100 runs from -35 to 38, so the side is
    // centred at 1.5.
    m_leftSideOffset = (BelowAnchor(*lt) - lb->GetGeometry().anchorY) / 2;
    m_rightSideOffset = (BelowAnchor(*rt) - rb->GetGeometry().anchorY) / 2;
    m_topSideOffset = (RightOfAnchor(*lt) - rt->GetGeometry().anchorX) / 2;
    m_bottomSideOffset = (RightOfAnchor(*lb) - rb->GetGeometry().anchorX) / 2;
}

IntrusivePtr<SceneNode> GUIPanel::PlacePart(
    SceneNode& panel, int32_t index, const std::set<int32_t>* hidden, const Vector3& position) const
{
    if (!m_parts[index] || IsHidden(hidden, index))
        return nullptr;
    // A copy, so that PlaceSide can change the geometry of the part without touching the template.
    IntrusivePtr<SceneNode> part = Copy(*m_parts[index]);
    part->SetPositionVec(position, false);
    panel.Attach(part);
    return part;
}

// A side runs along one axis: a longer picture is cut from its middle, a shorter one is stretched,
// or, keeping its scale, shown at the full length from its middle outwards.
void GUIPanel::PlaceSide(SceneNode& panel, int32_t index, const std::set<int32_t>* hidden, const Vector3& position,
    float length, bool vertical) const
{
    // A panel too small for its corners gives a length of zero or less, and the side is left out.
    if (length <= 0)
        return;
    IntrusivePtr<SceneNode> part = PlacePart(panel, index, hidden, position);
    if (!part)
        return;
    SpriteGeometry g = part->GetGeometry();
    // These references choose the axis once, so the code below serves both directions. They point
    // into the local geometry, which reaches the part only with SetGeometry at the end.
    float& size = vertical ? g.height : g.width;
    float& textureStart = vertical ? g.textureY : g.textureX;
    float& anchor = vertical ? g.anchorY : g.anchorX;
    float& displaySize = vertical ? g.displayHeight : g.displayWidth;
    float d = (size - length) / 2;
    bool keepScale = (vertical ? m_leftRightFillType : m_topBottomFillType) == kFillKeepScale;
    if (size > length) {
        textureStart += d;
        if (keepScale)
            size = length;
        anchor = size / 2;
    } else if (size < length && keepScale) {
        // The anchor stays where it was for the short picture, so the part is moved to make up for
        // it. A picture of 40 anchored at 20 in a length of 60 has d -10 and then runs from -30 to
        // 30 around the intended middle.
        Vector3 moved = part->GetPosition();
        (vertical ? moved.y : moved.x) += d;
        part->SetPositionVec(moved, false);
        size = length;
    }
    displaySize = length;
    part->SetGeometry(g);
}

IntrusivePtr<SceneNode> GUIPanel::CreateNode(float w, float h, uint32_t backgroundColor, uint32_t frameColor,
    const std::set<int32_t>* hidden, const Vector2& offsetLeftTop, const Vector2& offsetRightBottom) const
{
    auto panel = MakeCounted<SceneNode>();
    // A default size from the layout that is not practically zero overrides the size the caller
    // asks for, separately for width and height.
    if (std::fabs(m_defaultWidth) > kDefaultSizeEpsilon)
        w = m_defaultWidth;
    if (std::fabs(m_defaultHeight) > kDefaultSizeEpsilon)
        h = m_defaultHeight;
    float left = -w / 2;
    float right = w / 2;
    float top = -h / 2;
    float bottom = h / 2;

    PlacePart(*panel, kCornerLeftTop, hidden, Vector3(left, top, kCornerDepth));
    PlacePart(*panel, kCornerRightTop, hidden, Vector3(right, top, kCornerDepth));
    PlacePart(*panel, kCornerLeftBottom, hidden, Vector3(left, bottom, kCornerDepth));
    PlacePart(*panel, kCornerRightBottom, hidden, Vector3(right, bottom, kCornerDepth));

    // Whole-pixel lengths of the sides; the overlap from the layout lengthens each so that it can
    // reach under the corners.
    float leftLength = std::round(h - m_leftExtent + m_lineOverlapping);
    float rightLength = std::round(h - m_rightExtent + m_lineOverlapping);
    float topLength = std::round(w - m_topExtent + m_lineOverlapping);
    float bottomLength = std::round(w - m_bottomExtent + m_lineOverlapping);
    PlaceSide(*panel, kSideLeft, hidden, Vector3(left, m_leftSideOffset, kSideDepth), leftLength, true);
    PlaceSide(*panel, kSideRight, hidden, Vector3(right, m_rightSideOffset, kSideDepth), rightLength, true);
    PlaceSide(*panel, kSideTop, hidden, Vector3(m_topSideOffset, top, kSideDepth), topLength, false);
    PlaceSide(*panel, kSideBottom, hidden, Vector3(m_bottomSideOffset, bottom, kSideDepth), bottomLength, false);

    // An ornament is placed only if its side is at least as long as the ornament is displayed, so
    // a small panel drops it: one of 40 does not appear on a side of 30.
    auto fits = [this](int32_t index, float length, bool vertical) {
        if (!m_parts[index])
            return false;
        const SpriteGeometry& g = m_parts[index]->GetGeometry();
        return length >= (vertical ? g.displayHeight : g.displayWidth);
    };
    if (fits(kCenterLeft, leftLength, true))
        PlacePart(*panel, kCenterLeft, hidden, Vector3(left, 0, kOrnamentDepth));
    if (fits(kCenterRight, rightLength, true))
        PlacePart(*panel, kCenterRight, hidden, Vector3(right, 0, kOrnamentDepth));
    if (fits(kCenterTop, topLength, false))
        PlacePart(*panel, kCenterTop, hidden, Vector3(0, top, kOrnamentDepth));
    if (fits(kCenterBottom, bottomLength, false))
        PlacePart(*panel, kCenterBottom, hidden, Vector3(0, bottom, kOrnamentDepth));

    // Has to run before the background is attached, or the frame colour would also be applied to
    // the background.
    panel->SetColorRecursive(frameColor, false);

    // A background colour of 0 means no background, even when the panel has a centre part.
    if (m_parts[kCenter] && backgroundColor != 0 && !IsHidden(hidden, kCenter)) {
        IntrusivePtr<SceneNode> background = Copy(*m_parts[kCenter]);
        float dx = offsetRightBottom.x - offsetLeftTop.x;
        float dy = offsetRightBottom.y - offsetLeftTop.y;
        Vector2 size(w + dx, h + dy);
        SpriteGeometry g = background->GetGeometry();
        g.SetColor(backgroundColor);
        // To keep the scale, the piece taken from the picture grows to the size of the background;
        // otherwise the picture keeps its own size and is stretched to the display size set below.
        if (m_centerFillType == kFillKeepScale) {
            g.width = size.x;
            g.height = size.y;
            g.anchorX = size.x / 2;
            g.anchorY = size.y / 2;
        }
        g.displayWidth = size.x;
        g.displayHeight = size.y;
        background->SetGeometry(g);
        // Only x and y are shifted, so the depth of the background comes from its own template,
        // unlike the frame parts, whose depths are fixed here.
        background->SetPositionVec(background->GetPosition() - Vector3(dx / 2, dy / 2, 0), false);
        panel->Attach(background);
    }
    panel->UpdateWorldTransform();
    return panel;
}
