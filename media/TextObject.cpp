/*
 * Wraps a text node, measuring it once on construction, and hands out copies of it.
 */
#include "media/TextObject.h"

TextObject::TextObject(const IntrusivePtr<SceneNode>& newNode, const std::string& newHint, uint8_t newFlag,
    const Vector2& newOffset)
    : offset(newOffset)
    , node(newNode)
    , hint(newHint)
    , flag(newFlag)
{
    if (!node)
        return;
    node->SetVivid(true);
    // Hidden quads count too; later changes to the node do not reach min and max.
    node->GetBounds(min, max, true, false);
}

IntrusivePtr<SceneNode> TextObject::CloneNode() const
{
    if (!node)
        return nullptr;
    return DynamicPtrCast<SceneNode>(node->CloneTree(false));
}
