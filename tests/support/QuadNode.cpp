/*
 * Builds a new reference-counted node on each call, so callers never share one.
 */
#include "support/QuadNode.h"

IntrusivePtr<SceneNode> Quad()
{
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(4, 4, -1, -1);
    node->SetGeometry(g);
    return node;
}
