/*
 * Makes a new scene node with the dot texture, as wide as asked and one unit high, and uses the
 * hot spot as its geometry's anchor; attaching it is left to the caller.
 */
#include "screens/lobby/common/DottedLine.h"

#include "media/SpriteGeometry.h"

namespace {

constexpr const char* kDottedLineTexture = "/texture/gui/screen/dot.png";
constexpr float kDottedLineHeight = 1.0f;

}

IntrusivePtr<SceneNode> MakeDottedLine(float width, const Vector2& hotSpot)
{
    auto line = MakeCounted<SceneNode>();
    line->SetTextureFile(kDottedLineTexture);
    SpriteGeometry geometry;
    geometry.Init(width, kDottedLineHeight, width, kDottedLineHeight);
    geometry.anchorX = hotSpot.x;
    geometry.anchorY = hotSpot.y;
    line->SetGeometry(geometry);
    return line;
}
