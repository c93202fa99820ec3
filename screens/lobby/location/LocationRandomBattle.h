#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"

#include <cstdint>

class GUIComponent;
class SceneNode;

// The lobby's random battle switch; the screen's methods for it are in LocationRandomBattle.cpp.

inline constexpr int64_t kFileTimeSecond = 10000000;
// The panel is redrawn at most once a second, the abort penalty looked at once a minute, unless forced.
inline constexpr int64_t kRandomPanelGap = kFileTimeSecond;
inline constexpr int64_t kRandomPenaltyGap = 60 * kFileTimeSecond;
// A random battle left early keeps the player out of the next ones for an hour.
inline constexpr int64_t kRandomAbortPenalty = 3600 * kFileTimeSecond;
// The countdown to the full minute shows from this many seconds left.
inline constexpr int32_t kRandomCountdownShown = 57;

// What the panel drew last, for the run: local file times and the switch.
struct RandomBattlePanelState {
    int64_t lastRefresh { 0 };
    int64_t lastPenaltyCheck { 0 };
    bool drawnAutoCombat { false };
};

struct RandomBattleWidgets {
    IntrusivePtr<GUIComponent> button;
    IntrusivePtr<GUIComponent> panel;
    IntrusivePtr<GUIComponent> overloaded;
    IntrusivePtr<GUIComponent> cash;
};

// A sprite over the node that fades from its colour to the faded one and goes after the time.
void AttachFadingFlash(SceneNode& node, float width, float height, const Vector3& position, uint32_t color,
    uint32_t faded, int64_t lifetimeMs);
