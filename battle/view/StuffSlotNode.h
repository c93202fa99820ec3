#pragma once

#include "core/object/IntrusivePtr.h"

class GameContainer;
class SceneNode;
struct StatBonus;
class Stuff;

// The slot node of a weapon; null for an item of another kind.
IntrusivePtr<SceneNode> CreateStuffSlotNode(const IntrusivePtr<Stuff>& item,
    const IntrusivePtr<GameContainer>& container, const StatBonus* bonus);
