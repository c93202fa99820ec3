#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "media/SceneNode.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "rules/StatBonus.h"
#include "rules/Stuff.h"
#include "screens/team/StuffSlotView.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

// What every unit inventory screen starts from; it outlives the screens.
struct UnitInventoryRemembered {
    // The last left-button press: grid position and slot; (-10, -10) for none.
    int32_t pressedCell { -10 };
    int32_t pressedSlot { -10 };
    // The weapon tutorial's callouts are shown.
    bool tutorialHint { false };
    HeldCursor cursor;
};

// The inventory of one of the own units, above the battle screen: its items in a grid, its armour and two weapon
// slots, weight and count, the three portraits and a ground container for dropped items. Every change works on a
// copy that is committed when the unit is switched or the screen closes, and sent in a battle. In a battle the
// screen is view-only unless it is the own turn and the unit stands, does not walk and can pay for it.
class UnitInventoryScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/unitinventoryscreen.xml";
    static constexpr const char* kSwitchSound = "/sound/switchweapon.ogg";
    static constexpr const char* kGravePath = "/-object/grave.xml";
    static constexpr int32_t kNoUnit = -1;
    static constexpr size_t kUnits = 3;
    static constexpr int32_t kGridColumns = 2;
    static constexpr int32_t kGridRows = 6;
    static constexpr float kCellWidth = 130;
    static constexpr float kCellHeight = 65;
    static constexpr int16_t kGroundCapacity = 1000;
    static constexpr uint32_t kCaptionColor = TeamScreen::kCaptionColor;
    static constexpr uint32_t kFullCountColor = TeamScreen::kFullCountColor;
    static constexpr uint32_t kEquippedColor = 0x88FFFFFF;
    static constexpr uint8_t kAlphaEditable = 255;
    static constexpr uint8_t kAlphaViewOnly = 170;
    // The click that closes the screen is not to act on the battle map.
    static constexpr int32_t kCloseActionLockMs = 500;
    // The next-unit button looks this far for a present unit.
    static constexpr int32_t kNextUnitSteps = 10;
    // The pressed pair's value for no press.
    static constexpr int32_t kNoPress = -10;
    static constexpr std::array<const char*, Unit::kEquipSlots> kSlotTemplates
        = { "/-object/slotstuff-armor.xml", "/-object/slotstuff-weapon1.xml", "/-object/slotstuff-weapon2.xml" };

    static inline UnitInventoryRemembered Shared;

    explicit UnitInventoryScreen(int32_t unit = 0);
    ~UnitInventoryScreen() override;

    void ProcessInput() override;

    // False for an index outside 0..2 and for a unit without a container; the shown unit stays.
    bool SelectUnit(int32_t unit);
    // Grid, slots, weight, count and status from the working state.
    void Refresh();
    // Writes the working state into the game client; in a battle sends it when it changed and gives the send's
    // result. False at once while view-only.
    bool CommitChanges();
    // False when the item may not go into the slot or the unit fails its requirements; none empties the slot.
    bool SetEquipmentSlot(int32_t slot, const IntrusivePtr<Stuff>& item);
    // Draws the item on the cursor, or none; the held item itself is the caller's.
    void SetHeldItem(const IntrusivePtr<Stuff>& item);
    // The held item back where it came from.
    void ReturnHeldItem();
    // The selected unit's figure in what it now wears.
    void RefreshUnitLook();

    // Picks the item of the slot (-1: of the grid cell) up, or puts the held one down there.
    void PickOrDrop(int32_t slot, int32_t cell);
    // With nothing held: the grid cell's item into the first free slot that takes it, or the slot emptied.
    void QuickEquip(int32_t slot, int32_t cell);
    // The held item onto the ground.
    void DropHeldItem();

    void OnUnitIconClick(const IntrusivePtr<GUIComponent>& portrait);
    void OnNextUnitClick();
    // Whether the held item may go to the portrait's unit: the cursor and the hint say.
    void OnPortraitMouseIn(const IntrusivePtr<GUIComponent>& portrait);

    // The item moves.
    void OnSortClick();
    void OnPackAmmoClick();
    void OnDropButtonReleased();
    void OnSlotPressed(const IntrusivePtr<GUIComponent>& slot);
    void OnSlotReleased(const IntrusivePtr<GUIComponent>& slot);
    void OnSlotRightClick(const IntrusivePtr<GUIComponent>& slot);
    void OnGridPressed(int32_t cell);
    void OnGridReleased(int32_t cell);
    void OnGridRightClick(int32_t cell);
    // The yes-callbacks of the drop and upgrade questions; they act on the open inventory screen.
    static void OnDropConfirmed(GUIScreen& popup);
    static void OnUpgradeConfirmed(GUIScreen& popup);

    int32_t GetUnitIndex() const { return m_selectedUnit; }
    int32_t GetSelectCount() const { return m_selects; }
    bool IsEditable() const { return m_editable; }
    bool IsWalkingUnit() const { return m_routeUnit; }
    bool IsPresent(int32_t unit) const { return unit >= 0 && unit < 3 && m_present[static_cast<size_t>(unit)]; }
    bool IsOverloadShown() const { return m_overloaded; }
    int32_t GetWeightLimit() const { return m_weightLimit; }
    const StatBonus& GetUnitBonus() const { return m_bonus; }
    const Unit::EquipSlots& GetEquippedIds() const { return m_equipped; }
    const IntrusivePtr<GameContainer>& GetWorkingContainer() const { return m_working; }
    const IntrusivePtr<GameContainer>& GetGroundContainer() const { return m_ground; }
    const IntrusivePtr<Stuff>& GetHeldItem() const { return m_heldItem; }
    const IntrusivePtr<Stuff>& GetUpgradeTarget() const { return m_upgradeTarget; }
    const IntrusivePtr<GUIGrid>& GetGrid() const { return m_grid; }
    const IntrusivePtr<SceneNode>& GetSlotNode(int32_t slot) const { return m_slotNodes[static_cast<size_t>(slot)]; }
    const IntrusivePtr<SceneNode>& GetFaceNode(int32_t unit) const { return m_faceNodes[static_cast<size_t>(unit)]; }
    const IntrusivePtr<UnitFaceManager>& GetFaceManager(int32_t unit) const
    {
        return m_faceManagers[static_cast<size_t>(unit)];
    }
    const IntrusivePtr<SceneNode>& GetTutorialCallout() const { return m_tutorialCallout; }

private:
    void TakeComponents();
    void ShowUnits();
    void BuildGrid();
    // Editable and the route flag for the unit; offers the action-point tutorial hint in a battle.
    void DecideEditable(const Unit& record);
    void BindMoves();
    // The weapon the tutorial suggests for weapon slot 1; none when the slot holds a real weapon.
    IntrusivePtr<Stuff> FindSuggestedWeapon() const;
    void ShowTutorialCallout(const IntrusivePtr<Stuff>& item, const IntrusivePtr<SceneNode>& icon);
    void RefreshTexts();
    void RemoveTutorialCallout();
    // The item of the grid cell in the working container; null for an empty cell.
    IntrusivePtr<Stuff> GridItemAt(int32_t cell) const;
    void PutHeldItemOnSlot(int32_t slot);
    // The held upgrade into the upgrade target, while it still fits.
    void InstallHeldUpgrade();
    // Outside a battle the held item goes to another unit with room.
    void GiveHeldItem(int32_t unit);
    void Equip(int32_t slot, const IntrusivePtr<Stuff>& item);

    int32_t m_selectedUnit { kNoUnit };
    int32_t m_selects { 0 };
    bool m_overloaded { false };
    IntrusivePtr<GameContainer> m_working;
    IntrusivePtr<GameContainer> m_ground;
    Unit::EquipSlots m_equipped {};
    IntrusivePtr<Unit> m_unitRecord;
    bool m_routeUnit { false };
    bool m_editable { false };
    int32_t m_weightLimit { 0 };
    int16_t m_level { 0 };
    StatBonus m_bonus {};
    std::array<IntrusivePtr<UnitFaceManager>, kUnits> m_faceManagers;
    std::array<IntrusivePtr<SceneNode>, kUnits> m_faceNodes;
    IntrusivePtr<Stuff> m_heldItem;
    IntrusivePtr<Stuff> m_upgradeTarget;
    std::array<bool, kUnits> m_present {};
    bool m_openingKeyDown { false };
    bool m_closeArmed { false };
    bool m_closing { false };
    IntrusivePtr<SceneNode> m_tutorialCallout;
    int32_t m_cursorX { 0 };
    int32_t m_cursorY { 0 };
    int32_t m_heldSourceSlot { -1 };
    int32_t m_heldSourceCell { -1 };
    IntrusivePtr<SceneNode> m_heldIcon;
    IntrusivePtr<GUIComponent> m_selector;
    std::array<IntrusivePtr<GUIComponent>, kUnits> m_portraits;
    IntrusivePtr<GUIComponent> m_dropButton;
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots> m_slots;
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots> m_slotFrames;
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots> m_slotIcons;
    std::array<IntrusivePtr<SceneNode>, Unit::kEquipSlots> m_slotNodes;
    IntrusivePtr<GUIGrid> m_grid;
};
