#include "media/SpriteGeometry.h"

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
    displayWidth = newDisplayWidth >= 0 ? newDisplayWidth : newWidth;
    displayHeight = newDisplayHeight >= 0 ? newDisplayHeight : newHeight;
    vertexOffsets = { UnsetOffset(), UnsetOffset(), UnsetOffset(), UnsetOffset() };
    ignoreScaleX = false;
    ignoreScaleY = false;
}
