/*
 * Sets a shadow's local position from its type, replacing whatever position it had; y is positive
 * for the two slanted kinds.
 */
#include "media/ShadowPlacement.h"

#include "media/SceneNode.h"

void PlaceShadow(SceneNode& shadow, int shadowType, float depth)
{
    switch (shadowType) {
    case kShadowDownRight:
        shadow.SetPosition(1, 1, depth);
        break;
    case kShadowDownLeft:
        shadow.SetPosition(-1, 1, depth);
        break;
    default:
        shadow.SetPosition(0, 0, depth);
        break;
    }
}
