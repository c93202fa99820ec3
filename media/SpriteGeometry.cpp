/*
 * Resets a quad to a plain, untinted sprite and forces numbers into the ranges the rest of the
 * code can work with.
 */
#include "media/SpriteGeometry.h"

#include <algorithm>
#include <cmath>

void SpriteGeometry::Init(float newWidth, float newHeight, float newDisplayWidth, float newDisplayHeight)
{
    width = newWidth;
    height = newHeight;
    textureX = 0;
    textureY = 0;
    anchorX = newWidth / 2;
    anchorY = newHeight / 2;
    SetColor(0xFFFFFFFF);
    flipHorizontal = false;
    flipVertical = false;
    colorAppliesToChild = true;
    // Zero is kept as a real display size; a width of 64 with -1 gives 64.
    displayWidth = newDisplayWidth >= 0 ? newDisplayWidth : newWidth;
    displayHeight = newDisplayHeight >= 0 ? newDisplayHeight : newHeight;
    vertexOffsets = { UnsetOffset(), UnsetOffset(), UnsetOffset(), UnsetOffset() };
    ignoreScaleX = false;
    ignoreScaleY = false;
}

float SpriteGeometry::BoundedExtent(float value)
{
    // Tested first because a NaN fails both comparisons in clamp and would come out unchanged.
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -kMaxExtent, kMaxExtent);
}

void SpriteAnimation::BoundFrames()
{
    firstFrame = std::clamp(firstFrame, 0, kMaxFrame);
    lastFrame = std::clamp(lastFrame, 0, kMaxFrame);
    currentFrame = std::clamp(currentFrame, -1, kMaxFrame);
}
