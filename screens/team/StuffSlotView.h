#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIGridItem.h"
#include "media/SceneNode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class GameContainer;
class GUIComponent;
class GUIScreen;
struct StatBonus;
class Stuff;
class Unit;
class UnitFaceManager;

// How the team screens show items in their grids and equipment slots.

namespace TeamScreen {

// The equipment slots' components by slot index (armour, weapon 1, weapon 2): the slot, its frame and its
// placeholder icon.
inline constexpr std::array<const char*, 3> kSlotNames = { "armorslot", "weaponslot1", "weaponslot2" };
inline constexpr std::array<const char*, 3> kSlotFrameNames = { "armorframe", "weaponframe1", "weaponframe2" };
inline constexpr std::array<const char*, 3> kSlotIconNames = { "armorsloticon", "weaponslot1icon", "weaponslot2icon" };
inline constexpr const char* kGetSound = "/sound/stuffget.ogg";
inline constexpr const char* kPutSound = "/sound/stuffput.ogg";
inline constexpr const char* kOverloadedKey = "Screen.Inventory.Overloaded";
inline constexpr const char* kOverweightHintKey = "hint.overweighthint";
inline constexpr uint32_t kCaptionColor = 0xFFFFFFFF;
inline constexpr uint32_t kFullCountColor = 0xFFFF7711;
// A marked item (worn, on the market) is faded under its overlay.
inline constexpr uint32_t kMarkedColor = 0x88FFFFFF;
inline constexpr uint8_t kCellIconFlags = 1;
inline constexpr const char* kLockedOverlay = "/-object/slotstuff-locked.xml";
// A unit's face on its portrait, the selector behind the portrait, an item's icon over its slot.
inline constexpr float kFaceY = 25;
inline constexpr float kFaceDepth = -1;
inline constexpr float kSelectorDepth = 2;
inline constexpr float kSlotItemDepth = -0.1f;

// Equipping, upgrading, throwing away and handing items to another unit.
inline constexpr const char* kUseWeaponSound = "/sound/useweapon.ogg";
inline constexpr const char* kUseArmorSound = "/sound/usearmor.ogg";
inline constexpr const char* kUpgradeSound = "/sound/upgradestuff.ogg";
inline constexpr const char* kDropSound = "/sound/stuffdropped.ogg";
inline constexpr const char* kDropQueryKey = "Screen.Inventory.DropQuery";
inline constexpr const char* kUpgradeQueryKey = "Screen.Inventory.UpgradeQuery";
inline constexpr const char* kUpgradeErrorKey = "Screen.Inventory.UpgradeError";
inline constexpr const char* kGiveRefusedKey = "Screen.ChangeStuff.movestufferror";
inline constexpr const char* kGiveInBattleKey = "Screen.ChangeStuff.movestufferror2";
inline constexpr int32_t kRefuseCursor = 21;
inline constexpr int32_t kAllowCursor = 22;

// An information popup with the text; the top layers install it.
inline std::function<void(const std::string& text)> onMessagePopupRequested;

}

// The cursor and the right button as a screen that carries items saw them last; they outlive the screens.
struct HeldCursor {
    int32_t x { 0 };
    int32_t y { 0 };
    bool rightDown { false };
};

// A weapon with its ammunition from the container; any other item by its own icon with the display flags.
IntrusivePtr<SceneNode> MakeStuffIcon(const IntrusivePtr<Stuff>& item, const IntrusivePtr<GameContainer>& container,
    const StatBonus* bonus, int32_t level, uint8_t flags);
// Fades the node's whole tree and attaches the overlay spawned from the template.
void MarkStuffCellNode(const IntrusivePtr<SceneNode>& node, const std::string& overlayPath);
// A grid cell of the icon with the item's hint; the item id is the cell's value.
IntrusivePtr<GUIGridItem> MakeStuffGridItem(
    const IntrusivePtr<SceneNode>& icon, const std::string& hint, int64_t itemId);
// Takes the node out of its parent and the scene graph and lets go of it; nothing for none.
void RemoveSceneNode(IntrusivePtr<SceneNode>& node);
// The information popup with what the unit lacks for the item, while a screen of that name is open.
void ShowRequirementPopup(
    const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t level, const std::string& screenName);
// Whether the item may go in the equipment slot; when the unit cannot use it, the popup with what it lacks.
bool MayEquipInSlot(const IntrusivePtr<Stuff>& item, int32_t slot, const StatBonus* bonus, int32_t level,
    const std::string& screenName);
// The item's icon on the cursor at the point, one layer above the screen's, registered with the scene graph.
IntrusivePtr<SceneNode> MakeHeldIcon(
    const IntrusivePtr<Stuff>& item, const StatBonus* bonus, int32_t level, int32_t layer, int32_t x, int32_t y);
// "count/capacity", orange once the container is full.
void ShowStuffCount(const IntrusivePtr<GUIComponent>& label, int32_t count, int32_t capacity);
void ShowStuffCount(const IntrusivePtr<GUIComponent>& label, const IntrusivePtr<GameContainer>& container);
// The unit's face dressed in its outfit, drawn on a new node at the portrait's face place (returned in `node`);
// the manager keeps drawing it.
IntrusivePtr<UnitFaceManager> MakeUnitFace(
    const Unit& unit, bool male, const IntrusivePtr<GameContainer>& container, IntrusivePtr<SceneNode>& node);
// Hangs the node under the component's node on the component's layer; nothing without either.
void AttachToComponent(const IntrusivePtr<GUIComponent>& component, const IntrusivePtr<SceneNode>& node);
// One frame of a screen whose cursor carries an item: the held icon follows the cursor point (x, y from the screen's
// middle) when it moved. True when the right button was let go since the last frame.
bool FollowHeldCursor(int32_t x, int32_t y, HeldCursor& last, const IntrusivePtr<SceneNode>& heldIcon);
// The cursor over the portrait of a unit the held item may go to: 22 while its container has room, else 21 with the
// reason as the hint.
void ShowGiveCursor(GUIScreen& screen, const IntrusivePtr<GameContainer>& target);
// The confirmation popup with the text; yes runs after it has closed.
void AskQuestion(const std::string& text, const std::function<void()>& yes);
// The information popup through the installed hook.
void ShowMessage(const std::string& text);
// Installs the upgrade item's part into the target while the target accepts it; false changes nothing.
bool InstallUpgrade(Stuff& target, const IntrusivePtr<Stuff>& upgrade);
