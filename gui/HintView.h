#pragma once

#include "core/object/IntrusivePtr.h"
#include "media/GameMouse.h"
#include "media/SceneNode.h"

#include <string>

// The hint text beside the game cursor.
class HintView {
public:
    // Replaces the cursor's hint with the text in its box; the extra node joins it only when the cursor moved since
    // the previous hint. An empty text leaves an empty hint.
    static void Show(GameMouse& mouse, const std::string& text, const IntrusivePtr<SceneNode>& extra = nullptr);
};
