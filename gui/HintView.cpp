/*
 * Swaps the hint node at the game cursor and remembers where the cursor stood, so that the next
 * call can tell whether it has moved.
 */
#include "gui/HintView.h"

#include "gui/TextBlock.h"

#include <cmath>

void HintView::Show(GameMouse& mouse, const std::string& text, const IntrusivePtr<SceneNode>& extra)
{
    if (IntrusivePtr<SceneNode> shown = mouse.GetHintNode())
        shown->ClearKeyframes();
    mouse.SetHint(nullptr);

    const Vector3& position = mouse.GetRootNode()->GetPosition();
    // Whole coordinates are compared, so a move from 100.2 to 100.4 counts as the same place.
    auto x = static_cast<int32_t>(std::lround(position.x));
    auto y = static_cast<int32_t>(std::lround(position.y));
    bool samePlace = x == mouse.GetLastHintAnchorX() && y == mouse.GetLastHintAnchorY();

    Vector2 size;
    IntrusivePtr<SceneNode> node = CreateTextNode(text, size, samePlace ? nullptr : extra);
    mouse.SetHint(node);
    mouse.SetHintText(text);
    mouse.SetLastHintAnchor(x, y);
}
