#pragma once

#include "battle/view/VisualUnit.h"
#include "client/NameTables.h"
#include "core/util/CellPoint.h"
#include "gui/ScreenManager.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/world/GameUnit.h"

#include <cstdint>
#include <cstdlib>

// What the controller's source files share among themselves.
namespace battle_controller {

// The cursor of an order that cannot be carried out.
inline constexpr int32_t kImpossibleCursor = 4;
// The action point label's mode for an action's cost.
inline constexpr int32_t kActionApMode = 0;
// Beyond the level, a teleport reaches this much further.
inline constexpr float kTeleportExtraReach = 1.5f;
inline constexpr float kVampirismReach = 1.6f;
// Player flags that let a Control-held attack target any unit.
inline constexpr uint16_t kAnyTargetFlags = 0x40 | 0x80;
// The depth of the view and shot zones drawn on the map.
inline constexpr float kZoneDepth = -2.0f;

// The battle kind and the trigger script of the first tutorial.
inline constexpr int32_t kTutorialKind = 0;
inline constexpr const char* kTutorialScript = "tutorial1";

inline VisualUnit* FigureOf(const GameUnit& unit)
{
    return dynamic_cast<VisualUnit*>(unit.visual.Get());
}

inline bool IsTopScreen(EScreenName name)
{
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    return top && top->name == ScreenNames[name];
}

inline bool IsControlHeld()
{
    const IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    return keyboard && (keyboard->IsKeyDown(KEY_LCONTROL) || keyboard->IsKeyDown(KEY_RCONTROL));
}

inline bool IsAdjacent(const CellPoint& a, const CellPoint& b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

}
