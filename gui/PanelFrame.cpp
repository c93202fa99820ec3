/*
 * Builds a panel border by cloning one corner sample: scales of -1 mirror it into the other
 * corners, and one-pixel strips of its art are stretched between them. Each piece is a separate
 * clone with its own position, attached to the parent. The optional background is a plain coloured
 * quad whose depth lies between those of the sides and the corners.
 */
#include "gui/PanelFrame.h"

namespace {

constexpr float kPanelFrameCornerDepth = -0.01f;
constexpr float kBackgroundDepth = -0.005f;

IntrusivePtr<SceneNode> Piece(const SceneNode& sample, float scaleX, float scaleY, float x, float y, float z)
{
    auto piece = DynamicPtrCast<SceneNode>(sample.CloneTree(true));
    piece->SetScaleVec(Vector2(scaleX, scaleY), false);
    piece->SetPositionVec(Vector3(x, y, z), false);
    return piece;
}

}

void BuildPanelFrame(const IntrusivePtr<SceneNode>& sample, uint32_t backgroundColor, float extraWidth,
    float extraHeight, SceneNode& parent, float left, float top, float right, float bottom)
{
    if (!sample)
        return;
    const SpriteGeometry& g = sample->GetGeometry();
    float middleX = (left + right) / 2;
    float middleY = (top + bottom) / 2;

    parent.Attach(Piece(*sample, 1, 1, right, top, kPanelFrameCornerDepth));
    parent.Attach(Piece(*sample, -1, 1, left, top, kPanelFrameCornerDepth));
    parent.Attach(Piece(*sample, 1, -1, right, bottom, kPanelFrameCornerDepth));
    parent.Attach(Piece(*sample, -1, -1, left, bottom, kPanelFrameCornerDepth));

    IntrusivePtr<SceneNode> rightSide = Piece(*sample, 1, 1, right, middleY, 0);
    SpriteGeometry vertical = g;
    // The strip is the last pixel row of the sample, the one farthest from the corner; with a
    // height of 16 it starts 15 rows down.
    vertical.textureY += g.height - 1;
    vertical.height = 1;
    vertical.anchorY = 0.5f;
    // The two corners take one sample height together: a rectangle 100 high with a sample of 16
    // leaves 84 for the side. The anchor of 0.5 centres that length on middleY.
    vertical.displayHeight = (bottom - top) - g.height;
    rightSide->SetGeometry(vertical);
    // Cloned from the finished right side, so the strip geometry must be set before this; only the
    // mirroring and the position differ.
    IntrusivePtr<SceneNode> leftSide = Piece(*rightSide, -1, 1, left, middleY, 0);
    parent.Attach(rightSide);
    parent.Attach(leftSide);

    IntrusivePtr<SceneNode> topSide = Piece(*sample, 1, 1, middleX, top, 0);
    SpriteGeometry horizontal = g;
    // textureX stays as it is, so this strip is the sample's first pixel column, the one farthest
    // from its right edge.
    horizontal.width = 1;
    horizontal.anchorX = 0.5f;
    horizontal.displayWidth = (right - left) - g.width;
    topSide->SetGeometry(horizontal);
    IntrusivePtr<SceneNode> bottomSide = Piece(*topSide, 1, -1, middleX, bottom, 0);
    parent.Attach(topSide);
    parent.Attach(bottomSide);

    if (backgroundColor != 0) {
        auto background = MakeCounted<SceneNode>();
        SpriteGeometry quad;
        quad.Init(right - left + extraWidth, bottom - top + extraHeight, -1, -1);
        quad.SetColor(backgroundColor);
        background->SetGeometry(quad);
        background->SetPositionVec(Vector3(middleX, middleY, kBackgroundDepth), false);
        parent.Attach(background);
    }
    // Done once, after every piece is attached.
    parent.UpdateWorldTransform();
}
