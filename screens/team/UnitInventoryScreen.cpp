/*
 * Shows one unit's items in a grid and its equipped weapons and armour in slots, and lets the
 * player move them with the mouse. SelectUnit copies the unit's container and slot ids into
 * m_working and m_equipped; moves change these copies, and Refresh redraws grid and slots from
 * them. CommitChanges writes the copies back and, in a running battle, sends them to the server,
 * so it has to run before another unit is selected and before the screen goes. A picked-up item
 * stays in m_working while m_heldItem points to it, and Refresh leaves it out of the drawing.
 */
#include "screens/team/UnitInventoryScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/BattleRequests.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenCallbacks.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/StuffHint.h"
#include "model/world/GameUnit.h"
#include "model/world/GameUnitManager.h"
#include "rules/StuffProto.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/team/StuffSlotView.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <string>

using namespace TeamScreen;

namespace {

// Index of the stat in the unit's bonus that SelectUnit reads as the weight limit.
constexpr int32_t kWeightStat = 0;
// Stands where a slot index is expected and means the grid; Refresh also uses it for an item that
// is in no slot.
constexpr int32_t kGridCell = -1;
constexpr uint8_t kGridIconFlags = 5;
constexpr float kGraveY = 28;
constexpr float kTakeCalloutDepth = -1000;
constexpr int32_t kCalloutSide = 0;
// A weapon slot 1 with this prototype counts as empty for the weapon tutorial.
constexpr uint16_t kTutorialStarterWeapon = 58500;
// The weapon tutorial's preference by weapon type (0..10): assault rifles first, sniper rifles last of the usable.
constexpr std::array<int32_t, 11> kSuggestedWeaponRank = { 2, 4, 5, 6, 7, 1, 3, 0, 0, 0, 0 };
constexpr const char* kViewOnlyKey = "Screen.Inventory.ViewOnly1";
constexpr const char* kViewOnlyOwnTurnKey = "Screen.Inventory.ViewOnly2";
constexpr const char* kPlaceCalloutKey = "gamehint.inventoryplace";
constexpr const char* kTakeCalloutKey = "gamehint.inventorytake";

// Null both when the controller is gone and when no battle runs, so callers use the result as
// their test for being in battle. The destroyed check has to come before Instance() is asked.
BattleController* RunningBattle()
{
    if (Singleton<BattleController>::IsDestroyed() || !BattleController::Instance()->IsRunning())
        return nullptr;
    return BattleController::Instance();
}

int64_t OwnPlayerId()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own ? own->id : 0;
}

// A turnPlayerId of 0 belongs to nobody. Without the first test a missing own player, whose id is
// also given as 0, would match it and the turn would count as the player's own.
bool IsOwnTurn(const BattleController& battle)
{
    return battle.turnPlayerId != 0 && battle.turnPlayerId == OwnPlayerId();
}

IntrusivePtr<GameUnit> FindBattleUnit(const BattleController& battle, const Unit& record)
{
    return battle.unitManager ? battle.unitManager->FindUnit(record.unitId) : nullptr;
}

void EnableComponent(const IntrusivePtr<GUIComponent>& component, bool enabled)
{
    if (component)
        component->SetEnabled(enabled);
}

bool IsWeapon(const IntrusivePtr<Stuff>& item)
{
    return item && item->GetPrototype() && item->GetPrototype()->GetKind() == StuffProto::kKindWeapon;
}

// Type 4 gives 7, the highest rank, and type 5 gives 1. Types 7 to 10 and any type outside the
// table give 0, so a weapon of those types is suggested only if no better ranked one is at hand.
int32_t SuggestedWeaponRank(const Stuff& weapon)
{
    const int32_t type = weapon.GetWeaponType();
    return type >= 0 && type < static_cast<int32_t>(kSuggestedWeaponRank.size())
        ? kSuggestedWeaponRank[static_cast<size_t>(type)]
        : 0;
}

}

UnitInventoryScreen::UnitInventoryScreen(int32_t unit)
{
    name = ScreenNames[kUnitInventoryScreen];
    if (!Load(kLayoutPath))
        return;
    if (const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer)
        m_level = own->level;
    TakeComponents();
    ShowUnits();
    BuildGrid();
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    m_openingKeyDown = keyboard && keyboard->IsKeyDown(KEY_I);
    SelectUnit(unit);
}

// Closing commits the open changes. An item still in the hand is not lost, as it never left
// m_working, but one taken from a slot ends up unequipped because its slot id was cleared on
// pick-up. When either singleton is already destroyed nothing can be written back, so the
// destructor leaves at once.
UnitInventoryScreen::~UnitInventoryScreen()
{
    if (Singleton<BattleController>::IsDestroyed() || Singleton<GameClient>::IsDestroyed())
        return;
    BattleController& battle = *BattleController::Instance();
    battle.LockActions(kCloseActionLockMs);
    SetHeldItem(nullptr);
    CommitChanges();
    RemoveTutorialCallout();
    if (!battle.IsRunning() || battle.selectedUnitId == 0)
        return;
    // Comes after CommitChanges so that the panel is rebuilt from the unit's new equipment.
    if (battle.gameScreen)
        battle.gameScreen->RefreshUnitPanel(battle.FindLivingUnit(battle.selectedUnitId));
    battle.SetActionMode(BattleController::kModeNone, 0);
}

void UnitInventoryScreen::TakeComponents()
{
    SetHandler("nextunitbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnNextUnitClick(); });
    SetHandler("closebutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("closebutton2", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("sortbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnSortClick(); });
    m_selector = GetComponent("unitselector");
    m_dropButton = GetComponent("dropbutton");
    if (m_dropButton) {
        m_dropButton->SetHandler(GUIComponent::kLeftReleased,
            [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnDropButtonReleased(); });
        // The button works only with an item in the hand; SetHeldItem switches it on and off.
        m_dropButton->SetEnabled(false);
    }
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        m_slots[slot] = GetComponent(kSlotNames[slot]);
        m_slotIcons[slot] = GetComponent(kSlotIconNames[slot]);
        m_slotFrames[slot] = GetComponent(kSlotFrameNames[slot]);
    }
}

// Fills the portraits and m_present, which tells whether a unit can be selected. In battle that
// takes a fighter with hit points left; outside battle a record is enough. A unit without a record
// keeps its portrait without hint, handlers and face.
void UnitInventoryScreen::ShowUnits()
{
    const GameClient& client = *GameClient::Instance();
    const bool male = client.ownPlayer && (client.ownPlayer->flags & Player::kFlagMale) != 0;
    const BattleController* battle = RunningBattle();
    for (size_t i = 0; i < kUnits; ++i) {
        const IntrusivePtr<Unit>& unit = client.units[i];
        IntrusivePtr<GUIComponent>& portrait = m_portraits[i];
        portrait = GetComponent("icon" + std::to_string(i + 1));
        if (!unit)
            continue;
        if (battle) {
            IntrusivePtr<GameUnit> fighter = FindBattleUnit(*battle, *unit);
            m_present[i] = fighter && fighter->status.hp > 0;
        } else {
            m_present[i] = true;
        }
        if (!portrait)
            continue;
        portrait->SetHint(unit->BuildHint(m_level, true));
        portrait->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnUnitIconClick(c); });
        portrait->SetHandler(GUIComponent::kMouseIn,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnPortraitMouseIn(c); });
        portrait->SetHandler(GUIComponent::kMouseOut, &ClearScreenHint);

        IntrusivePtr<SceneNode> face;
        m_faceManagers[i] = MakeUnitFace(*unit, male, client.unitContainers[i], face);
        // A fallen unit shows a grave instead of its face. Its face manager is still stored, which
        // is why RefreshUnitLook checks m_present before it updates a face.
        if (!m_present[i]) {
            face = NodeTemplateCache::Instance()->Spawn(kGravePath, 0);
            if (face)
                face->SetPosition(0, kGraveY, 0);
        }
        m_faceNodes[i] = face;
        AttachToComponent(portrait, face);
    }
}

void UnitInventoryScreen::BuildGrid()
{
    IntrusivePtr<GUIComponent> place = GetComponent("inventory");
    if (!place)
        return;
    m_grid = MakeCounted<GUIGrid>(*place, kGridColumns, kGridRows, kCellWidth, kCellHeight);
    m_grid->SetScreen(this);
}

// Loads the unit into the working copies and redraws everything. It neither commits the previous
// unit nor clears m_heldItem, so callers have to do both first. A bad index, or a unit without
// record or container, returns false and leaves the former selection as it was.
bool UnitInventoryScreen::SelectUnit(int32_t unit)
{
    if (unit < 0 || unit >= static_cast<int32_t>(kUnits))
        return false;
    SetCursor(0);
    SetHintText("", DefaultHintValue);
    const GameClient& client = *GameClient::Instance();
    const IntrusivePtr<Unit>& record = client.units[static_cast<size_t>(unit)];
    const IntrusivePtr<GameContainer>& container = client.unitContainers[static_cast<size_t>(unit)];
    if (!record || !container) {
        LogLine(LogLevelError) << "Inventory: invalid unit or unitcontainer";
        return false;
    }
    ++m_selects;
    m_unitRecord = record;
    DecideEditable(*record);
    // Silent for the first selection and when the same unit is selected again.
    if (m_selectedUnit != unit && m_selectedUnit != kNoUnit)
        PlaySound(kSwitchSound);
    m_selectedUnit = unit;
    // The selected unit's own portrait is disabled along with those of units that are not present,
    // so neither can be clicked.
    for (size_t i = 0; i < kUnits; ++i)
        EnableComponent(m_portraits[i], static_cast<int32_t>(i) != unit && m_present[i]);
    const IntrusivePtr<GUIComponent>& portrait = m_portraits[static_cast<size_t>(unit)];
    if (m_selector && portrait)
        m_selector->SetPositionVec(portrait->GetPosition() - Vector3(0, 0, kSelectorDepth));

    // From here on the player edits copies. m_ground starts empty for each selected unit and
    // collects what is thrown away until CommitChanges sends it.
    m_working = MakeCounted<GameContainer>(*container);
    m_ground = MakeCounted<GameContainer>(0, kGroundCapacity);
    m_bonus.Clear();
    // In battle the fighter already carries its current bonus; outside battle the bonus has to be
    // computed from the unit's stats and the player's level. Item requirements, hints and the
    // weight limit all depend on it.
    if (const BattleController* battle = RunningBattle()) {
        if (IntrusivePtr<GameUnit> fighter = FindBattleUnit(*battle, *record))
            m_bonus.Add(fighter->bonus);
    } else {
        record->stats->ComputeBonus(m_bonus, m_level);
    }
    m_weightLimit = m_bonus.GetStat(kWeightStat);

    EnableComponent(GetComponent("sortbutton"), m_editable);
    EnableComponent(GetComponent("invframe"), m_editable);
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        EnableComponent(m_slots[slot], m_editable);
        EnableComponent(m_slotFrames[slot], m_editable);
        m_equipped[slot] = record->equipSlots[slot];
    }
    BindMoves();
    // Has to be set before Refresh, since FindSuggestedWeapon returns nothing while this flag is
    // off.
    Shared.tutorialHint = m_editable && !Singleton<BattleController>::IsDestroyed()
        && BattleController::Instance()->IsTutorialHintTime();
    if (m_grid)
        m_grid->SetRootEnabled(m_editable);
    Refresh();
    return true;
}

// Outside battle every unit can be edited. In battle the fighter has to be alive, its owner has to
// be on turn, it must not be the unit that is walking, and its common action points have to cover
// the cost of the inventory action: with a cost of 4, a unit with 4 points may be edited and one
// with 3 may not.
void UnitInventoryScreen::DecideEditable(const Unit& record)
{
    BattleController* battle = RunningBattle();
    m_routeUnit = false;
    m_editable = battle == nullptr;
    if (!battle)
        return;
    const IntrusivePtr<UnitWayPointManager>& walker = battle->wayPointWalker;
    // Remembered in a field because RefreshTexts leaves out the view-only line for the walking
    // unit on the player's own turn.
    m_routeUnit = walker && walker->unit && walker->unit->unit && walker->unit->unit->unitId == record.unitId;
    IntrusivePtr<GameUnit> fighter = FindBattleUnit(*battle, record);
    if (!fighter || fighter->status.hp <= 0 || !fighter->unit)
        return;
    m_editable = !m_routeUnit && fighter->unit->ownerId == battle->turnPlayerId
        && fighter->GetActionPoints(GameUnit::kPointsCommon) >= fighter->GetActionCost(GameUnit::kActionInventory);
    battle->ShowApTutorialHint(record.unitId, false);
}

// Runs for each selected unit and depends on m_editable from DecideEditable. For a view-only unit
// the handlers are set to null, since those bound for an editable unit before it would otherwise
// still move items.
void UnitInventoryScreen::BindMoves()
{
    SetHandler("packammo", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnPackAmmoClick(); });
    for (const IntrusivePtr<GUIComponent>& slot : m_slots) {
        if (!slot)
            continue;
        if (!m_editable) {
            for (int32_t event : { GUIComponent::kLeftPressed, GUIComponent::kLeftReleased, GUIComponent::kRightClick })
                slot->SetHandler(event, nullptr);
            continue;
        }
        slot->SetHandler(GUIComponent::kLeftPressed,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnSlotPressed(c); });
        slot->SetHandler(GUIComponent::kLeftReleased,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnSlotReleased(c); });
        slot->SetHandler(GUIComponent::kRightClick,
            [this](const IntrusivePtr<GUIComponent>& c, int32_t, int32_t) { OnSlotRightClick(c); });
    }
    if (!m_grid)
        return;
    if (!m_editable) {
        for (int32_t event : { GUIComponent::kLeftPressed, GUIComponent::kLeftReleased, GUIComponent::kRightClick })
            m_grid->SetHandler(event, nullptr);
        return;
    }
    m_grid->SetHandler(
        GUIComponent::kLeftPressed, [this](const IntrusivePtr<GUIGrid>&, int32_t cell) { OnGridPressed(cell); });
    m_grid->SetHandler(
        GUIComponent::kLeftReleased, [this](const IntrusivePtr<GUIGrid>&, int32_t cell) { OnGridReleased(cell); });
    m_grid->SetHandler(
        GUIComponent::kRightClick, [this](const IntrusivePtr<GUIGrid>&, int32_t cell) { OnGridRightClick(cell); });
}

// Rebuilds grid and slots from m_working and m_equipped and has to follow each change of them. It
// also corrects m_equipped: a slot whose item may no longer be worn there is set to 0.
void UnitInventoryScreen::Refresh()
{
    // Clearing the grid would lose the scroll position, so it is read first and set again after
    // the items are back.
    const int32_t scroll = m_grid ? m_grid->GetScrollPos() : 0;
    if (m_grid) {
        m_grid->BeginUpdate();
        m_grid->Clear();
    }
    for (int32_t slot = 0; slot < static_cast<int32_t>(Unit::kEquipSlots); ++slot)
        SetEquipmentSlot(slot, nullptr);
    RemoveTutorialCallout();
    const IntrusivePtr<Stuff> suggested = FindSuggestedWeapon();
    for (int32_t position = 0; m_working && position < m_working->GetCount(); ++position) {
        IntrusivePtr<Stuff> item = m_working->GetAt(position);
        if (!item)
            continue;
        // The held item hangs on the cursor and gets no cell, so the items behind it move up by
        // one. If it is the suggested weapon, the callout now points to the slot where it belongs.
        if (item == m_heldItem) {
            if (item == suggested)
                ShowTutorialCallout(item, nullptr);
            continue;
        }
        int32_t equippedSlot = kGridCell;
        // An id of 0 marks an empty slot, so an item with id 0 must not be compared or it would
        // match every empty one. When the slot refuses the item its id is cleared and the search
        // goes on with the next slot.
        for (size_t slot = 0; slot < Unit::kEquipSlots && item->id != 0; ++slot) {
            if (m_equipped[slot] != item->id)
                continue;
            if (SetEquipmentSlot(static_cast<int32_t>(slot), item)) {
                equippedSlot = static_cast<int32_t>(slot);
                break;
            }
            m_equipped[slot] = 0;
        }
        IntrusivePtr<SceneNode> icon = MakeStuffIcon(item, m_working, &m_bonus, m_level, kGridIconFlags);
        if (item == suggested)
            ShowTutorialCallout(item, icon);
        // Equipped items appear twice, in their slot and in the grid, where a tint and the slot's
        // overlay mark them.
        if (icon && equippedSlot != kGridCell) {
            icon->SetColorOnce(kEquippedColor);
            if (IntrusivePtr<SceneNode> overlay
                = NodeTemplateCache::Instance()->Spawn(kSlotTemplates[static_cast<size_t>(equippedSlot)], 0))
                icon->Attach(overlay);
        }
        if (m_grid) {
            const std::string hint = BuildStuffHint(item, &m_bonus, nullptr, m_level, m_working.Get(), true, false);
            // The item's id goes along as the cell's value. GridItemAt finds the item by it,
            // because cell numbers and container positions differ while an item is held.
            m_grid->AddItem(MakeStuffGridItem(icon, hint, item->id));
        }
    }
    if (m_grid) {
        m_grid->SetScrollPos(scroll);
        m_grid->EndUpdate();
    }
    RefreshTexts();
    RefreshUnitLook();
}

// Picks the weapon the tutorial points to. It returns null once the first weapon slot holds
// anything but the starter weapon. Otherwise the best ranked weapon wins that is in neither weapon
// slot and whose requirements the unit meets; of equal ranks the earlier one stays, as the
// comparison is strict.
IntrusivePtr<Stuff> UnitInventoryScreen::FindSuggestedWeapon() const
{
    if (!Shared.tutorialHint || !m_working)
        return nullptr;
    const IntrusivePtr<Stuff> first = m_working->FindById(m_equipped[Unit::kSlotFirstWeapon]);
    if (first && first->protoId != kTutorialStarterWeapon)
        return nullptr;
    IntrusivePtr<Stuff> candidate;
    for (int32_t position = 0; position < m_working->GetCount(); ++position) {
        IntrusivePtr<Stuff> item = m_working->GetAt(position);
        if (!IsWeapon(item) || item->id == m_equipped[Unit::kSlotFirstWeapon]
            || item->id == m_equipped[Unit::kSlotSecondWeapon] || !item->MeetsRequirements(&m_bonus, m_level, false))
            continue;
        if (!candidate || SuggestedWeaponRank(*item) > SuggestedWeaponRank(*candidate))
            candidate = item;
    }
    return candidate;
}

// With the suggested weapon in the hand the callout stands at the first weapon slot as a node of
// its own in the scene. Otherwise it hangs on the weapon's grid icon and scrolls and disappears
// with it. Without an icon nothing changes.
void UnitInventoryScreen::ShowTutorialCallout(const IntrusivePtr<Stuff>& item, const IntrusivePtr<SceneNode>& icon)
{
    AmbienceManager& ambience = *AmbienceManager::Instance();
    const IntrusivePtr<GUIComponent>& firstSlot = m_slots[Unit::kSlotFirstWeapon];
    if (item == m_heldItem) {
        RemoveTutorialCallout();
        m_tutorialCallout = ambience.CreateHintCallout(Text(kPlaceCalloutKey), kCalloutSide, 0, true);
        if (!m_tutorialCallout)
            return;
        m_tutorialCallout->SetLayer(GetLayer() + 1, true);
        if (firstSlot)
            m_tutorialCallout->SetPositionVec(firstSlot->GetWorldPosition(), true);
        SceneGraph::Instance()->RegisterNode(m_tutorialCallout, true, true);
        return;
    }
    if (!icon)
        return;
    RemoveTutorialCallout();
    m_tutorialCallout = ambience.CreateHintCallout(Text(kTakeCalloutKey), kCalloutSide, 0, true);
    if (!m_tutorialCallout)
        return;
    m_tutorialCallout->SetLayer(GetLayer() + 1, true);
    m_tutorialCallout->SetPosition(0, 0, kTakeCalloutDepth);
    icon->Attach(m_tutorialCallout);
}

void UnitInventoryScreen::RemoveTutorialCallout()
{
    RemoveSceneNode(m_tutorialCallout);
}

void UnitInventoryScreen::RefreshTexts()
{
    const int32_t weight = m_working ? m_working->GetWeight() : 0;
    // A limit of 0 means that there is none. The limit itself is still allowed: 50 of 50 is fine,
    // 51 of 50 is overloaded.
    const bool overloaded = m_weightLimit != 0 && weight > m_weightLimit;
    std::string status = overloaded ? Text(kOverloadedKey) + "\n\n" : "";
    if (!m_editable) {
        const BattleController* battle = RunningBattle();
        const bool ownTurn = battle && IsOwnTurn(*battle);
        if (!ownTurn)
            status += Text(kViewOnlyKey);
        else if (!m_routeUnit)
            status += Text(kViewOnlyOwnTurnKey);
    }
    if (IntrusivePtr<GUIComponent> label = GetComponent("status"))
        label->SetCaption(status);

    if (IntrusivePtr<GUIComponent> label = GetComponent("weightvalue")) {
        label->SetCaptionColor(kCaptionColor, true);
        std::string caption = std::to_string(weight);
        if (m_weightLimit != 0)
            caption += "/" + std::to_string(m_weightLimit);
        label->SetCaption(caption);
        // The label's event plays only when the state changes, not on every refresh. That is why
        // m_overloaded takes the new value after this comparison.
        if (overloaded != m_overloaded) {
            label->PlayEvent(overloaded ? "highlight" : "unhighlight");
            label->SetHint(overloaded ? Text(kOverweightHintKey) : "");
        }
    }
    ShowStuffCount(GetComponent("countvalue"), m_working);
    m_overloaded = overloaded;
}

// Dresses the portrait in the working equipment, so the player sees a change before it is
// committed.
void UnitInventoryScreen::RefreshUnitLook()
{
    if (m_selectedUnit == kNoUnit || !m_present[static_cast<size_t>(m_selectedUnit)])
        return;
    const IntrusivePtr<UnitFaceManager>& face = m_faceManagers[static_cast<size_t>(m_selectedUnit)];
    if (!face)
        return;
    face->SetAppearance(BuildOutfitInfo(m_equipped, m_working));
    face->Update(true);
}

// Draws an item in a slot, or empties the slot for null. False means that the index is bad or the
// item may not be worn there, and then the slot's picture is untouched. It does not write
// m_equipped; the caller does that.
bool UnitInventoryScreen::SetEquipmentSlot(int32_t slot, const IntrusivePtr<Stuff>& item)
{
    if (slot < 0 || slot >= static_cast<int32_t>(Unit::kEquipSlots))
        return false;
    if (item && !MayEquipInSlot(item, slot, &m_bonus, m_level, ScreenNames[kUnitInventoryScreen]))
        return false;
    const size_t k = static_cast<size_t>(slot);
    const IntrusivePtr<GUIComponent>& component = m_slots[k];
    RemoveSceneNode(m_slotNodes[k]);
    if (component && component->GetNode())
        component->GetNode()->DetachAll();
    if (component)
        component->SetHint("");
    if (item && component && component->GetNode()) {
        IntrusivePtr<SceneNode> icon = MakeStuffIcon(item, m_working, &m_bonus, m_level, kGridIconFlags);
        if (icon) {
            icon->SetLayer(GetLayer(), true);
            icon->SetPosition(0, 0, kSlotItemDepth);
            icon->SetAlpha(m_editable ? kAlphaEditable : kAlphaViewOnly);
            component->GetNode()->Attach(icon);
            m_slotNodes[k] = icon;
        }
        component->SetHint(BuildStuffHint(item, &m_bonus, nullptr, m_level, m_working.Get(), true, false));
    }
    // The slot's own symbol shows only while the slot is empty.
    if (m_slotIcons[k])
        m_slotIcons[k]->SetVisible(!item);
    return true;
}

// Changes only what is seen and heard of the hand: cursor icon, slot highlights, sounds and drop
// button. The callers set m_heldItem themselves, so the two steps have to go together.
void UnitInventoryScreen::SetHeldItem(const IntrusivePtr<Stuff>& item)
{
    if (m_heldIcon) {
        if (!item)
            PlaySound(kPutSound);
        RemoveSceneNode(m_heldIcon);
    }
    // Takes back the highlights of the previous item before new ones are set. Otherwise slots that
    // fitted the old item would stay lit.
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        if (!m_slotFrames[slot] || !m_slotFrames[slot]->IsEnabled())
            continue;
        m_slotFrames[slot]->PlayEvent("onenable");
        if (m_slotIcons[slot])
            m_slotIcons[slot]->PlayEvent("create");
    }
    if (!item) {
        EnableComponent(m_dropButton, false);
        return;
    }
    m_heldIcon = MakeHeldIcon(item, &m_bonus, m_level, GetLayer(), m_cursorX, m_cursorY);
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        const IntrusivePtr<Stuff> worn = m_working ? m_working->FindById(m_equipped[slot]) : nullptr;
        // A slot lights up either because the item can be worn there or because it is an upgrade
        // for what is worn there.
        const bool takes = (worn && worn->CanInstallUpgrade(item)) || CanEquipInSlot(item, static_cast<int32_t>(slot));
        if (!takes)
            continue;
        if (m_slotFrames[slot])
            m_slotFrames[slot]->PlayEvent("highlight");
        if (m_slotIcons[slot])
            m_slotIcons[slot]->PlayEvent("highlight");
    }
    PlaySound(kGetSound);
    EnableComponent(m_dropButton, m_editable);
}

IntrusivePtr<Stuff> UnitInventoryScreen::GridItemAt(int32_t cell) const
{
    IntrusivePtr<GUIGridItem> cellItem = m_grid ? m_grid->GetItem(cell) : nullptr;
    return cellItem && m_working ? m_working->FindById(cellItem->GetValue()) : nullptr;
}

void UnitInventoryScreen::OnGridPressed(int32_t cell)
{
    Shared.pressedCell = cell;
    Shared.pressedSlot = kGridCell;
    PickOrDrop(kGridCell, cell);
}

// A press picks up or puts down at once, so its release on the same cell must do nothing. Press
// and release on cell 3 leave the item in the hand for a second click; a press on 3 with release
// on 7 is a drag and puts the item down at 7.
void UnitInventoryScreen::OnGridReleased(int32_t cell)
{
    if (Shared.pressedCell != cell || Shared.pressedSlot != kGridCell)
        PickOrDrop(kGridCell, cell);
    Shared.pressedCell = Shared.pressedSlot = kNoPress;
}

void UnitInventoryScreen::OnGridRightClick(int32_t cell)
{
    QuickEquip(kGridCell, cell);
    Shared.pressedCell = Shared.pressedSlot = kNoPress;
}

// Slots use the same press and release rule as the grid, with the component's tag as slot index
// and 0 as cell.
void UnitInventoryScreen::OnSlotPressed(const IntrusivePtr<GUIComponent>& slot)
{
    const auto tag = static_cast<int32_t>(slot->GetTag());
    Shared.pressedCell = 0;
    Shared.pressedSlot = tag;
    PickOrDrop(tag, 0);
}

void UnitInventoryScreen::OnSlotReleased(const IntrusivePtr<GUIComponent>& slot)
{
    const auto tag = static_cast<int32_t>(slot->GetTag());
    if (Shared.pressedCell != 0 || Shared.pressedSlot != tag)
        PickOrDrop(tag, 0);
    Shared.pressedCell = Shared.pressedSlot = kNoPress;
}

void UnitInventoryScreen::OnSlotRightClick(const IntrusivePtr<GUIComponent>& slot)
{
    QuickEquip(static_cast<int32_t>(slot->GetTag()), 0);
    Shared.pressedCell = Shared.pressedSlot = kNoPress;
}

// With an empty hand this picks up, otherwise it puts down. An item taken from a slot loses its
// slot id. An equipped item taken from the grid keeps it, so its slot looks empty while it is held
// and is filled again by Refresh when it goes back into the grid.
void UnitInventoryScreen::PickOrDrop(int32_t slot, int32_t cell)
{
    if (!m_working || slot < kGridCell || slot >= static_cast<int32_t>(Unit::kEquipSlots))
        return;
    if (!m_heldItem) {
        IntrusivePtr<Stuff> item
            = slot == kGridCell ? GridItemAt(cell) : m_working->FindById(m_equipped[static_cast<size_t>(slot)]);
        if (!item)
            return;
        m_heldItem = item;
        m_heldSourceSlot = slot;
        m_heldSourceCell = cell;
        if (slot != kGridCell) {
            SetEquipmentSlot(slot, nullptr);
            m_equipped[static_cast<size_t>(slot)] = 0;
        }
        SetHeldItem(m_heldItem);
        Refresh();
        return;
    }
    if (slot != kGridCell) {
        PutHeldItemOnSlot(slot);
        return;
    }
    // The item is still in the container, so putting it down is only a move to the position of the
    // cell.
    m_working->MoveStuff(m_heldItem->id, cell);
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    Refresh();
}

// Decides between four outcomes: the item goes back to its own slot, an upgrade asks to be
// installed in the worn item, the slot refuses and the item stays held, or the item is worn and
// the one it replaces comes into the hand.
void UnitInventoryScreen::PutHeldItemOnSlot(int32_t slot)
{
    const size_t k = static_cast<size_t>(slot);
    m_upgradeTarget = nullptr;
    if (m_equipped[k] != 0 && slot != m_heldSourceSlot)
        m_upgradeTarget = m_working->FindById(m_equipped[k]);
    // Happens when an equipped item was picked up from the grid and is dropped on the very slot it
    // is worn in.
    if (m_upgradeTarget == m_heldItem) {
        ReturnHeldItem();
        return;
    }
    const IntrusivePtr<StuffProto>& proto = m_heldItem->GetPrototype();
    if (proto && proto->GetKind() == StuffProto::kKindUpgrade && m_upgradeTarget) {
        if (!m_upgradeTarget->CanInstallUpgrade(m_heldItem)) {
            ShowMessage(Text(kUpgradeErrorKey));
            return;
        }
        auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
        popup->SetMessageText(Text(kUpgradeQueryKey), 0, 0);
        popup->SetYesCallback(&UnitInventoryScreen::OnUpgradeConfirmed);
        ScreenManager::Instance()->Push(popup, 0, true);
        return;
    }
    if (!SetEquipmentSlot(slot, m_heldItem))
        return;
    m_equipped[k] = m_heldItem->id;
    const Unit::EquipSlots& ids = m_equipped;
    // One weapon cannot fill both weapon slots. If weapon 7 is worn first, picked up from the grid
    // and dropped on the second slot, both ids are 7, and the first slot is cleared.
    if (slot != Unit::kSlotArmor && ids[Unit::kSlotFirstWeapon] == ids[Unit::kSlotSecondWeapon]) {
        const int32_t other = slot == Unit::kSlotFirstWeapon ? Unit::kSlotSecondWeapon : Unit::kSlotFirstWeapon;
        SetEquipmentSlot(other, nullptr);
        m_equipped[static_cast<size_t>(other)] = 0;
    }
    // The replaced item is now held, but m_heldSourceSlot stays. If weapon A from the first slot
    // replaces B in the second, cancelling gives B the first slot, and the two have changed
    // places. After an empty slot the hand is empty.
    m_heldItem = m_upgradeTarget;
    SetHeldItem(m_heldItem);
    PlaySound(slot == Unit::kSlotArmor ? kUseArmorSound : kUseWeaponSound);
    Refresh();
}

// The popup's callback is static and looks the screen up by name, so an answer that comes when the
// screen is no longer there does nothing.
void UnitInventoryScreen::OnUpgradeConfirmed(GUIScreen&)
{
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kUnitInventoryScreen]);
    if (auto* screen = dynamic_cast<UnitInventoryScreen*>(found.Get()))
        screen->InstallHeldUpgrade();
}

// Target and upgrade are checked again because the answer comes later: the target still has to be
// the same object in the working container. Once installed, the upgrade leaves the container as an
// item of its own.
void UnitInventoryScreen::InstallHeldUpgrade()
{
    if (!m_heldItem || !m_upgradeTarget || !m_working || m_working->FindById(m_upgradeTarget->id) != m_upgradeTarget)
        return;
    // The question may outlive the pair it was asked for: an upgrade that no longer fits stays held.
    if (!InstallUpgrade(*m_upgradeTarget, m_heldItem)) {
        LogLine(LogLevelWarning) << "Inventory: the upgrade does not fit the item";
        return;
    }
    m_working->RemoveItem(m_heldItem);
    PlaySound(kUpgradeSound);
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    Refresh();
}

// The right click's shortcut, ignored while an item is held. On a slot it takes the item off; on a
// grid item it equips it in the first free slot, by index, that accepts it. It never replaces a
// worn item, and an item already worn is left alone.
void UnitInventoryScreen::QuickEquip(int32_t slot, int32_t cell)
{
    if (m_heldItem || !m_working)
        return;
    if (slot >= 0 && slot < static_cast<int32_t>(Unit::kEquipSlots)) {
        if (m_equipped[static_cast<size_t>(slot)] == 0)
            return;
        SetEquipmentSlot(slot, nullptr);
        PlaySound(kPutSound);
        m_equipped[static_cast<size_t>(slot)] = 0;
        Refresh();
        return;
    }
    IntrusivePtr<Stuff> item = GridItemAt(cell);
    if (!item || std::ranges::find(m_equipped, item->id) != m_equipped.end())
        return;
    for (int32_t free = 0; free < static_cast<int32_t>(Unit::kEquipSlots); ++free) {
        if (m_equipped[static_cast<size_t>(free)] != 0 || !CanEquipInSlot(item, free)
            || !item->MeetsRequirements(&m_bonus, m_level, false))
            continue;
        SetEquipmentSlot(free, item);
        PlaySound(free == Unit::kSlotArmor ? kUseArmorSound : kUseWeaponSound);
        m_equipped[static_cast<size_t>(free)] = item->id;
        Refresh();
        return;
    }
}

// Moves the item from the working container to m_ground. If it was equipped and picked up from the
// grid, its id still stands in m_equipped until CommitChanges clears it.
void UnitInventoryScreen::DropHeldItem()
{
    if (!m_heldItem || !m_working || !m_ground)
        return;
    m_ground->AddStuff(m_heldItem);
    m_working->RemoveItem(m_heldItem);
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    PlaySound(kDropSound);
    Refresh();
}

void UnitInventoryScreen::OnDropButtonReleased()
{
    if (!m_heldItem)
        return;
    // In battle the item goes to the ground list that is sent to the server. Outside battle that
    // list is not sent and the item is gone, so the player is asked first.
    if (RunningBattle()) {
        DropHeldItem();
        return;
    }
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text(kDropQueryKey), 0, 0);
    popup->SetYesCallback(&UnitInventoryScreen::OnDropConfirmed);
    ScreenManager::Instance()->Push(popup, 0, true);
}

void UnitInventoryScreen::OnDropConfirmed(GUIScreen&)
{
    IntrusivePtr<Screen> found = ScreenManager::Instance()->FindByName(ScreenNames[kUnitInventoryScreen]);
    if (auto* screen = dynamic_cast<UnitInventoryScreen*>(found.Get()))
        screen->DropHeldItem();
}

// The hand is emptied first, so the merge works on a container with nothing held out of it. Unlike
// ReturnHeldItem this does not give an item taken from a slot its place back.
void UnitInventoryScreen::OnPackAmmoClick()
{
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    if (m_working)
        m_working->MergeStacks(0, nullptr);
    Refresh();
}

void UnitInventoryScreen::OnSortClick()
{
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    if (m_working)
        m_working->Sort();
    Refresh();
}

// Cancels the hold. Only the slot id has to be restored, since the item is still in m_working; an
// item picked up from the grid has a source slot of -1 and needs nothing.
void UnitInventoryScreen::ReturnHeldItem()
{
    if (!m_heldItem)
        return;
    if (m_heldSourceSlot >= 0 && m_heldSourceSlot < static_cast<int32_t>(Unit::kEquipSlots))
        m_equipped[static_cast<size_t>(m_heldSourceSlot)] = m_heldItem->id;
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    Refresh();
}

// Writes the working copies into the unit's record and container. It returns true only if a battle
// runs and the change was sent, so false does not mean that nothing was written. Without changes
// nothing is sent, which makes a second call harmless.
bool UnitInventoryScreen::CommitChanges()
{
    if (!m_editable || !m_unitRecord || !m_working || m_selectedUnit == kNoUnit)
        return false;
    GameClient& client = *GameClient::Instance();
    const IntrusivePtr<GameContainer>& container = client.unitContainers[static_cast<size_t>(m_selectedUnit)];
    bool changed = !container || !m_working->Equals(container);
    Unit::EquipSlots& slots = m_unitRecord->equipSlots;
    for (size_t slot = 0; slot < Unit::kEquipSlots; ++slot) {
        if (slots[slot] != m_equipped[slot]) {
            slots[slot] = m_equipped[slot];
            changed = true;
        }
        if (slots[slot] == 0)
            continue;
        // Drops ids that no longer stand for a wearable item. If item 12 is worn, picked up from
        // the grid and thrown away, m_equipped still holds 12, FindById finds nothing and the slot
        // becomes 0.
        IntrusivePtr<Stuff> item = m_working->FindById(slots[slot]);
        if (!item || !CanEquipInSlot(item, static_cast<int32_t>(slot))) {
            slots[slot] = 0;
            m_equipped[slot] = 0;
            changed = true;
        }
    }
    if (!changed || !container)
        return false;
    // The container is emptied and refilled rather than replaced, so whoever else holds this
    // object sees the new items.
    container->Clear();
    for (int32_t position = 0; position < m_working->GetCount(); ++position)
        container->AddStuff(m_working->GetAt(position));
    if (!RunningBattle())
        return false;
    return SendInventoryChange(m_unitRecord->unitId, slots, *m_working, *m_ground);
}

// Outside battle a click with an item in the hand gives it to that unit. In all other cases the
// hand is emptied and the selection changes, with the commit before SelectUnit because that
// overwrites the working copies.
void UnitInventoryScreen::OnUnitIconClick(const IntrusivePtr<GUIComponent>& portrait)
{
    if (!portrait)
        return;
    const auto target = static_cast<int32_t>(portrait->GetTag());
    if (RunningBattle() || !m_heldItem || target == m_selectedUnit) {
        m_heldItem = nullptr;
        SetHeldItem(nullptr);
        CommitChanges();
        SelectUnit(target);
        return;
    }
    GiveHeldItem(target);
}

// Works on the other unit's real container, not on a copy. Without room the item stays in the
// hand.
void UnitInventoryScreen::GiveHeldItem(int32_t unit)
{
    if (unit < 0 || unit >= static_cast<int32_t>(kUnits) || m_selectedUnit == kNoUnit)
        return;
    GameClient& client = *GameClient::Instance();
    const IntrusivePtr<GameContainer>& target = client.unitContainers[static_cast<size_t>(unit)];
    if (!target || !target->HasRoomFor(1))
        return;
    // The item has to leave the giver's real container as well as m_working. Otherwise it would be
    // in both units' containers until the next commit.
    if (const IntrusivePtr<GameContainer>& own = client.unitContainers[static_cast<size_t>(m_selectedUnit)])
        own->RemoveStuff(m_heldItem->id);
    m_working->RemoveItem(m_heldItem);
    target->AddStuff(m_heldItem);
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    Refresh();
}

void UnitInventoryScreen::OnPortraitMouseIn(const IntrusivePtr<GUIComponent>& portrait)
{
    if (!portrait)
        return;
    const auto target = static_cast<int32_t>(portrait->GetTag());
    if (!m_heldItem || target == m_selectedUnit || target < 0 || target >= static_cast<int32_t>(kUnits))
        return;
    // Giving is not possible in battle, where a click on a portrait only changes the unit, so
    // cursor and hint say so beforehand.
    if (RunningBattle()) {
        SetCursor(kRefuseCursor);
        SetHintText(Text(kGiveInBattleKey), DefaultHintValue);
        return;
    }
    ShowGiveCursor(*this, GameClient::Instance()->unitContainers[static_cast<size_t>(target)]);
}

void UnitInventoryScreen::OnNextUnitClick()
{
    m_heldItem = nullptr;
    SetHeldItem(nullptr);
    CommitChanges();
    // The counter runs past the last unit and the remainder wraps it round. From unit 0 with unit
    // 1 fallen it goes to 1, then to 2 and stops there if that unit is present. The bound ends the
    // search when no unit is.
    int32_t counter = m_selectedUnit;
    do
        ++counter;
    while (!m_present[static_cast<size_t>(counter % static_cast<int32_t>(kUnits))] && counter < kNextUnitSteps);
    SelectUnit(counter % static_cast<int32_t>(kUnits));
}

void UnitInventoryScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    if (m_closing)
        return;
    if (!Singleton<BattleController>::IsDestroyed()) {
        const IntrusivePtr<GameScreen>& battleScreen = BattleController::Instance()->gameScreen;
        if (battleScreen && battleScreen->toolbar.inventoryCallout)
            KillNode(battleScreen->toolbar.inventoryCallout);
    }
    const FrameInput& input = GetInput();
    m_cursorX = input.x;
    m_cursorY = input.y;
    if (FollowHeldCursor(m_cursorX, m_cursorY, Shared.cursor, m_heldIcon) && m_heldItem)
        ReturnHeldItem();

    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    const bool keyDown = keyboard && keyboard->IsKeyDown(KEY_I);
    if (!m_closeArmed) {
        m_closeArmed = keyDown != m_openingKeyDown;
        return;
    }
    if (!keyDown)
        return;
    // Set before Close so that later passes leave early and do not close a second time.
    m_closing = true;
    Close(nullptr);
}
