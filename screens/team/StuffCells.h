#pragma once

#include "battle/world/GameContainer.h"
#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGridItem.h"
#include "media/SceneNode.h"
#include "rules/Stuff.h"

#include <cstdint>
#include <string>

struct StatBonus;

// What the item screens show of an item in a grid cell.
namespace stuff_cells {

// A marked item (worn, on the market) is faded under its overlay.
inline constexpr uint32_t kMarkedColor = 0x88FFFFFF;
inline constexpr uint32_t kCountColor = 0xFFFFFFFF;
inline constexpr uint32_t kFullCountColor = 0xFFFF7711;
inline constexpr uint8_t kCellIconFlags = 1;
inline constexpr const char* kLockedOverlay = "/-object/slotstuff-locked.xml";

}

// A weapon's slot node with its ammunition, the item's icon for any other kind.
IntrusivePtr<SceneNode> CreateStuffCellNode(const IntrusivePtr<Stuff>& item,
    const IntrusivePtr<GameContainer>& container, const StatBonus* bonus, int32_t level);

// Fades the node's whole tree and attaches the overlay spawned from the template.
void MarkStuffCellNode(const IntrusivePtr<SceneNode>& node, const std::string& overlayPath);

// A grid cell holding the item's 64-bit id as its value.
IntrusivePtr<GUIGridItem> MakeStuffGridItem(
    const IntrusivePtr<SceneNode>& node, const std::string& hint, int64_t itemId);

// "count/capacity", orange once the container is full.
void ShowStuffCount(const IntrusivePtr<GUIComponent>& label, int32_t count, int32_t capacity);
