#pragma once

#include "core/object/IntrusivePtr.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "media/SceneNode.h"
#include "model/lobby/ShopCart.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "rules/StatBonus.h"
#include "rules/Stuff.h"
#include "screens/team/StuffSlotView.h"

#include <array>
#include <cstdint>
#include <vector>

// The filter group of an item on the storage screen: 7 modified or special, 1 weapons and upgrades, 2 armour,
// 3 medkits, 4 traps, 5 supplies, 6 the rest; 0 for no item.
int32_t GetStorageKind(const IntrusivePtr<Stuff>& item);

// The choices every storage screen starts from; they outlive the screens.
struct UnitStorageRemembered {
    // 0 the outfit, 1 the slot machine; -1 until the first screen chooses.
    int32_t page { -1 };
    // The storage filter, 0 for all.
    int32_t kind { 0 };
    int64_t artItemId { 0 };
    int32_t payMode { 0 };
    // The storage grid's scroll when the last screen ended.
    int32_t storageScroll { 0 };
    int32_t presetToSave { 0 };
    // The last left-button press: its target's tag and cell; (-1, -10) for none.
    int32_t pressedTag { -1 };
    int32_t pressedCell { -10 };
    HeldCursor cursor;
};

// Where the player equips the three units between battles: the selected unit's inventory and its armour and weapon
// slots beside the account's storage, on the outfit page (0) or the slot machine page (1). Edits go into the game
// client's containers and unit records.
class UnitStorageScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/unitstoragescreen.xml";
    static constexpr const char* kSwitchSound = "/sound/switchweapon.ogg";
    static constexpr const char* kArchLightPath = "/-object/effect/gui/sm-light.xml";
    static constexpr size_t kUnits = 3;
    static constexpr size_t kPages = 2;
    static constexpr size_t kKinds = 8;
    static constexpr size_t kPresetButtons = 3;
    static constexpr size_t kChanceRows = 3;
    static constexpr size_t kArchLights = 25;
    static constexpr int32_t kArchLightFrames = 8;
    static constexpr size_t kReels = 3;
    static constexpr int32_t kGridColumns = 2;
    static constexpr int32_t kInventoryRows = 6;
    static constexpr int32_t kStorageRows = 8;
    static constexpr float kCellWidth = 130;
    static constexpr float kCellHeight = 65;
    static constexpr uint32_t kCaptionColor = TeamScreen::kCaptionColor;
    static constexpr uint32_t kFullCountColor = TeamScreen::kFullCountColor;
    static constexpr uint32_t kMarkedColor = TeamScreen::kMarkedColor;
    static constexpr uint32_t kFallenFaceColor = 0x55FFFFFF;
    static constexpr uint8_t kIconFlags = TeamScreen::kCellIconFlags;
    static constexpr int32_t kSlotMachineLevel = 3;
    static constexpr int32_t kNoPressTag = -1;
    static constexpr int32_t kNoPressCell = -10;
    // The cursor over a unit's icon after the held item went to that unit.
    static constexpr int32_t kGivenCursor = 1;

    // Drop targets by the components' tags; equipment slot k has tag k + 2.
    enum ETag : int32_t {
        kTagNone = -1,
        kTagInventory = 0,
        kTagStorage = 1,
        kTagArmor = 2,
        kTagWeapon1 = 3,
        kTagWeapon2 = 4,
        kTagArt = 5,
    };

    enum EPage : int32_t {
        kPageOutfit = 0,
        kPageSlotMachine = 1,
    };

    // Overlays of the grid items, by mark: the three equipment slots, the artefact slot, on the market.
    enum EMark : int32_t {
        kMarkNone = -1,
        kMarkArt = 3,
        kMarkMarket = 4,
    };
    static constexpr std::array<const char*, 5> kMarkOverlays = { "/-object/slotstuff-armor.xml",
        "/-object/slotstuff-weapon1.xml", "/-object/slotstuff-weapon2.xml", "/-object/slotstuff-luck.xml",
        "/-object/slotstuff-locked.xml" };

    // Slot machine arch lights relative to the "slotmachine" node.
    static constexpr std::array<std::array<int16_t, 2>, kArchLights> kArchTable = { { { -190, -150 }, { -190, -118 },
        { -190, -86 }, { -190, -54 }, { -190, -22 }, { -189, 10 }, { -186, 43 }, { -178, 76 }, { -162, 109 },
        { -130, 136 }, { -90, 147 }, { -49, 152 }, { -10, 153 }, { 29, 152 }, { 70, 147 }, { 109, 136 },
        { 141, 109 }, { 157, 76 }, { 165, 43 }, { 168, 10 }, { 169, -22 }, { 169, -54 }, { 169, -86 },
        { 169, -118 }, { 169, -150 } } };

    static inline UnitStorageRemembered Shared;

    // The openers pass unit 0.
    explicit UnitStorageScreen(int32_t firstUnit = 0);
    ~UnitStorageScreen() override;

    void ProcessInput() override;

    // False for an index outside 0..2 and for a unit the client has no record or container of; the shown unit stays.
    bool SelectUnit(int32_t unit);
    // Rebuilds both grids, the slots, the weights and counts and the overload notice.
    void Refresh();
    // False when the item may not go into the slot or the unit fails its requirements; none empties the slot.
    bool SetEquipmentSlot(int32_t slot, const IntrusivePtr<Stuff>& item);
    void SetPage(int32_t page);
    // Filters the storage grid; its count and weight still cover the whole storage.
    void SetStorageKind(int32_t kind);
    void UpdateMoney();
    // The selected unit's face in the outfit as edited.
    void RefreshFace();
    // The new containers of a player update: the hand is emptied first, its item belongs to the old container.
    void SetContainers(const IntrusivePtr<GameContainer>& unitItems, const IntrusivePtr<GameContainer>& storageItems);

    // The item the cursor carries, taken from the source; none empties the hand without putting the item back.
    void SetHeldItem(const IntrusivePtr<Stuff>& item, int32_t sourceTag = kTagNone, int32_t sourceCell = -1);
    // The held item back where it came from.
    void ReturnHeldItem();
    // With an empty hand picks the item of the target up (the grids' tags with a cell, the slots' with 0); with an
    // item held puts it down there.
    void PickOrDrop(int32_t tag, int32_t cell);
    // With an empty hand: a grid's item into the other container (on the slot machine page into the artefact slot),
    // a slot emptied.
    void QuickMove(int32_t tag, int32_t cell);
    // The yes of the upgrade question: the held upgrade into the swap target while it still fits.
    static void OnUpgradeConfirmed();
    // The screen's equipment into the unit record; with send, the changes go to the server (209). True only when
    // they were sent; a failed send keeps them pending.
    bool CommitChanges(bool send);
    // Ends the editing: the held item goes back and, unless a battle is starting, the changes are sent.
    bool SaveChanges();
    // Everything of the unit's inventory (tag 0) or the storage (tag 1) into the other while it has room; items on
    // the market stay.
    void MoveAll(int32_t tag);
    void DropHeldItem();
    void DropAllInventory();
    // The yes of the drop question: the held item, or the whole inventory with an empty hand.
    static void OnDropConfirmed();
    // None empties the artefact slot; false for an item that may not go into it.
    bool SetArtSlot(const IntrusivePtr<Stuff>& item);
    bool CanUseArtSlot(const IntrusivePtr<Stuff>& item) const;

    void OnNextUnitClick();
    void OnKindButtonClick(const IntrusivePtr<GUIComponent>& button);
    void OnPageButtonClick(const IntrusivePtr<GUIComponent>& button);
    void OnSortClick(const IntrusivePtr<GUIComponent>& button);
    void OnMoveAllClick(const IntrusivePtr<GUIComponent>& button);
    void OnPackAmmoClick(const IntrusivePtr<GUIComponent>& button);
    void OnDropButtonReleased();
    void OnSlotPressed(const IntrusivePtr<GUIComponent>& slot);
    void OnSlotReleased(const IntrusivePtr<GUIComponent>& slot);
    void OnSlotRightClick(const IntrusivePtr<GUIComponent>& slot);
    void OnGridPressed(int32_t tag, int32_t cell);
    void OnGridReleased(int32_t tag, int32_t cell);
    void OnGridRightClick(int32_t tag, int32_t cell);
    // Outside a battle gives the held item to the icon's unit when it has room; else selects that unit.
    void OnUnitIconReleased(const IntrusivePtr<GUIComponent>& icon);
    // Whether the held item may go to the icon's unit: the cursor and the hint say.
    void OnUnitIconMouseIn(const IntrusivePtr<GUIComponent>& icon);

    // Outfit presets, and buying what a loaded preset lacks (UnitStoragePresets.cpp).
    static constexpr const char* kPresetDoneSound = "/sound/exchange_complete.ogg";
    static constexpr const char* kPresetFailedSound = "/sound/exchange_failed.ogg";
    static constexpr int64_t kPurchaseClickLockMs = 4000;
    // The account ability that counts the preset slots owned.
    static constexpr int32_t kPresetSlotsAbility = 0;
    // Each button's hint: the preset's items, or the offer of the slot while the account lacks it.
    void RefreshPresetButtons();
    // With Ctrl held asks to save, as a right click does; else loads the button's preset.
    void OnPresetClick(const IntrusivePtr<GUIComponent>& button);
    void OnPresetRightClick(const IntrusivePtr<GUIComponent>& button);
    // The yes of the save question: the selected unit's items as they lie now, unsent moves included.
    static void OnPresetSaveConfirmed();
    // The yes of the purchase offer: the outfit is sent first, then the cart.
    static void OnPurchaseConfirmed();
    // The goods offered after the last load; null before the first offer.
    const IntrusivePtr<ShopCart>& GetCart() const { return m_cart; }

    // Set when a battle replaces the screen: it goes away without sending its pending changes.
    void SetBattlePending(bool pending) { m_battlePending = pending; }
    bool IsBattlePending() const { return m_battlePending; }
    bool IsChanged() const { return m_changed; }
    int32_t GetSelectedUnit() const { return m_selectedUnit; }
    bool IsSlotMachineAvailable() const { return m_slotMachineAvailable; }
    bool IsUnitAlive(int32_t unit) const { return unit >= 0 && unit < 3 && m_unitAlive[static_cast<size_t>(unit)]; }
    bool IsOverloadShown() const { return m_overloadShown; }
    int32_t GetWeightLimit() const { return m_weightLimit; }
    const StatBonus& GetUnitBonus() const { return m_unitBonus; }
    const Unit::EquipSlots& GetEquippedIds() const { return m_equipped; }
    const IntrusivePtr<GameContainer>& GetUnitContainer() const { return m_unitContainer; }
    const IntrusivePtr<GameContainer>& GetStorage() const { return m_storage; }
    const IntrusivePtr<Stuff>& GetHeldItem() const { return m_heldItem; }
    int32_t GetHeldSourceTag() const { return m_heldSourceTag; }
    const IntrusivePtr<Stuff>& GetSwapTarget() const { return m_swapTarget; }
    const IntrusivePtr<SceneNode>& GetHeldNode() const { return m_heldNode; }
    // Inventory grid (tag 0) or storage grid (tag 1).
    const IntrusivePtr<GUIGrid>& GetGrid(int32_t tag) const { return m_grids[tag == kTagStorage ? 1 : 0]; }
    // The node shown in an equipment slot, null while it is empty.
    const IntrusivePtr<SceneNode>& GetSlotNode(int32_t slot) const { return m_slotNodes[static_cast<size_t>(slot)]; }
    const IntrusivePtr<SceneNode>& GetArtSlotNode() const { return m_artNode; }
    const IntrusivePtr<SceneNode>& GetFaceNode(int32_t unit) const { return m_faceNodes[static_cast<size_t>(unit)]; }
    const std::array<IntrusivePtr<SceneNode>, kArchLights>& GetArchLights() const { return m_archLights; }

    // The slot machine of page 1 (UnitStorageArtSlot.cpp).
    static constexpr const char* kGambleCommand = "/gambleart ";
    static constexpr uint16_t kGambleCoinProto = 202;
    static constexpr int64_t kSpinTimeoutMs = 120000;
    // The answer brings the deadline to this long after the start.
    static constexpr int64_t kAnsweredSpinMs = 4000;
    static constexpr int32_t kReelStrip = 256;
    static constexpr int32_t kSymbols = 5;
    static constexpr int32_t kLosingSymbol = 2;
    enum EOutcome : int32_t { kOutcomeLoss = 0, kOutcomeDraw = 1, kOutcomeWin = 2 };
    static constexpr int32_t ReelOffsetOf(int32_t symbol) { return 51 * symbol + 4; }
    // The gauge shows 6 pixels a rank of its picture's lowest part.
    void SetArtRankGauge(int16_t rank);
    // 0 off, 1 a still chase pattern, 2 running.
    void SetArchLights(int32_t mode);
    void UpdatePayMode(int32_t mode);
    // Sends the try; nothing starts when the chat sender refuses the command.
    void StartGamble();
    // Not final: the server's answer came (the item's modifications already changed). Final: the spin's end.
    void ShowGambleResult(bool final);
    void AnimateReels();
    void OnStartGambleClick() { StartGamble(); }
    void OnStartGamble2Click();
    // 0 loss, 1 draw, 2 win: the change of the art item's level since the slot took it.
    int32_t GetOutcome() const;
    int32_t GetTryCost() const { return m_tryCost; }
    int32_t GetCoinCount() const { return m_coinCount; }
    int64_t GetSpinDeadline() const { return m_spinDeadline; }
    const std::array<int32_t, kReels>& GetReelTargets() const { return m_reelTargets; }
    const std::array<IntrusivePtr<SceneNode>, kReels>& GetReels() const { return m_reels; }
    const IntrusivePtr<Stuff>& GetArtItem() const { return m_artItem; }

private:
    int32_t m_tryCost { 0 };
    int32_t m_coinCount { 0 };
    std::array<int32_t, kReels> m_reelTargets { -1, -1, -1 };
    int64_t m_spinStart { 0 };
    int64_t m_lastReelFrame { 0 };
    IntrusivePtr<GUIComponent> m_rankGauge;

private:
    void LoadPreset(int32_t preset, const Vector3& at);
    // A new cart of the missing goods the shop sells, one for each free storage place, asked for when affordable.
    void OfferPurchase(const std::vector<uint16_t>& missing);
    IntrusivePtr<ShopCart> m_cart;

    void TakeComponents();
    void BuildArchLights();
    void ShowUnits();
    void BuildGrids();
    void AnswerPendingTrade();
    void BindUnitTargets();
    // The page's or filter's buttons, panels and title, without rebuilding the grids.
    void ShowPage(int32_t page);
    void ShowStorageKind(int32_t kind);
    void RefreshGrid(int32_t tag, bool noBonus, bool& artFound);
    // The overlay mark of the item in its grid, placing it in a slot on the way; none without one.
    int32_t MarkItem(int32_t tag, const IntrusivePtr<Stuff>& item, bool& artFound);
    void RefreshLabels(int32_t tag);
    void RefreshOverload();
    IntrusivePtr<SceneNode> MakeItemNode(
        const IntrusivePtr<Stuff>& item, const IntrusivePtr<GameContainer>& container, const StatBonus* bonus) const;
    void PlaceInSlot(const IntrusivePtr<GUIComponent>& slot, IntrusivePtr<SceneNode>& shown,
        const IntrusivePtr<SceneNode>& node);
    const IntrusivePtr<GameContainer>& ContainerOf(int32_t tag) const;
    bool CheckCloseKey();
    // The item a grid cell shows, in that grid's container; null for an empty cell.
    IntrusivePtr<Stuff> GridItemAt(int32_t tag, int32_t cell) const;
    void PickUp(int32_t tag, int32_t cell);
    void PutOnSlot(int32_t slot);
    void PutOnGrid(int32_t tag, int32_t cell);
    void InstallHeldUpgrade();
    // Which slots take the held item: highlighted, disabled or locked.
    void MarkSlots(const IntrusivePtr<Stuff>& item);
    void ResetSlotMarks();
    bool ShowPrize();

    bool m_battlePending { false };
    int32_t m_selectedUnit { -1 };
    bool m_changed { false };
    bool m_overloadShown { false };
    IntrusivePtr<GameContainer> m_unitContainer;
    IntrusivePtr<GameContainer> m_storage;
    Unit::EquipSlots m_equipped {};
    IntrusivePtr<Unit> m_unitRecord;
    int32_t m_weightLimit { 0 };
    int16_t m_playerLevel { 0 };
    StatBonus m_unitBonus {};
    std::array<IntrusivePtr<UnitFaceManager>, kUnits> m_faceManagers;
    std::array<IntrusivePtr<SceneNode>, kUnits> m_faceNodes;
    IntrusivePtr<Stuff> m_heldItem;
    IntrusivePtr<Stuff> m_swapTarget;
    IntrusivePtr<GUIComponent> m_selector;
    std::array<bool, kUnits> m_unitAlive {};
    bool m_openingKeyDown { false };
    bool m_closeArmed { false };
    bool m_closing { false };
    std::array<IntrusivePtr<GUIComponent>, kPages> m_pageButtons;
    std::array<IntrusivePtr<GUIComponent>, kPages> m_pages;
    bool m_slotMachineAvailable { false };
    std::array<IntrusivePtr<GUIComponent>, kChanceRows> m_chanceLabels;
    IntrusivePtr<GUIComponent> m_cashLabel;
    IntrusivePtr<GUIComponent> m_coinLabel;
    IntrusivePtr<GUIComponent> m_tryCostLabel;
    IntrusivePtr<GUIComponent> m_rankLabel;
    IntrusivePtr<GUIComponent> m_nameLabel;
    std::array<IntrusivePtr<GUIComponent>, 2> m_startButtons;
    IntrusivePtr<GUIComponent> m_storageTitle;
    std::array<IntrusivePtr<GUIComponent>, kKinds> m_kindButtons;
    std::array<IntrusivePtr<GUIComponent>, kPresetButtons> m_presetButtons;
    int64_t m_spinDeadline { 0 };
    int16_t m_artRank { 0 };
    IntrusivePtr<Stuff> m_artItem;
    IntrusivePtr<GUIComponent> m_payPanel;
    std::array<IntrusivePtr<GUIComponent>, 2> m_paySwitches;
    std::array<IntrusivePtr<SceneNode>, kArchLights> m_archLights;
    std::array<IntrusivePtr<SceneNode>, kReels> m_reels;
    int32_t m_cursorX { 0 };
    int32_t m_cursorY { 0 };
    int32_t m_heldSourceCell { -1 };
    int32_t m_heldSourceTag { kTagNone };
    IntrusivePtr<SceneNode> m_heldNode;
    std::array<IntrusivePtr<GUIComponent>, kUnits> m_unitIcons;
    IntrusivePtr<GUIComponent> m_dropButton;
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots> m_slots;
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots> m_slotFrames;
    std::array<IntrusivePtr<GUIComponent>, Unit::kEquipSlots> m_slotIcons;
    std::array<IntrusivePtr<SceneNode>, Unit::kEquipSlots> m_slotNodes;
    IntrusivePtr<GUIComponent> m_artSlot;
    IntrusivePtr<GUIComponent> m_artFrame;
    IntrusivePtr<GUIComponent> m_artIcon;
    IntrusivePtr<SceneNode> m_artNode;
    std::array<IntrusivePtr<GUIGrid>, 2> m_grids;
    std::array<IntrusivePtr<GUIComponent>, 2> m_weightLabels;
    std::array<IntrusivePtr<GUIComponent>, 2> m_countLabels;
    IntrusivePtr<GUIComponent> m_statusLabel;
};
