/*
 * Leads the player through the tutorial battle with hint screens, hints over map cells and
 * callouts on toolbar buttons. Script triggers come in through OnTutorialTrigger, while the
 * selection of a unit, its equipment and its points are handled by separate methods. They share
 * tutorialStep, which records how far the player has come and decides which hints may appear.
 * Closing a hint screen can set off the next hint through its onClosed handler, so the order of
 * the lesson lies partly in those handlers. The toolbar callouts are worked out afresh from the
 * state of the units.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/HintScreen.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "sound/SoundRepository.h"

#include <array>
#include <string>

using namespace battle_controller;

namespace {

constexpr const char* kTutorialStepSound = "/sound/exchange_complete.ogg";
constexpr const char* kButtonFrame = "/-object/status/highlight_button.xml";
constexpr int32_t kButtonCalloutLayer = 10;
constexpr int32_t kMinInventoryPoints = 2;

// The action-point hint of the tutorial's first selection points at the action points, from the bottom edge.
constexpr float kApHintArrowX = -160.0f;
constexpr float kApHintArrowRise = -105.0f;
constexpr float kApHintArrowZ = -1.0f;
constexpr float kApHintArrowAngle = 2.356194f;

// The equipment hint points at the inventory button and sends the player against the second target.
const Vector3 kEquipArrow { -230.0f, 205.0f, -1.0f };
constexpr float kEquipArrowAngle = 2.356f;
constexpr int32_t kEquipStep = 6;

// The start hint points at the player list in the top right corner.
constexpr float kStartArrowInsetX = 100.0f;
constexpr float kStartArrowInsetY = 40.0f;
constexpr float kStartArrowAngle = -1.0f;
// The container hint stands low, its arrow pointing up at the container.
const Vector3 kContainerHintPosition { 0.0f, 120.0f, 0.0f };
const Vector3 kContainerArrow { 0.0f, -120.0f, -1.0f };
constexpr float kContainerArrowAngle = -1.5708f;
// The cell is fixed here, while the other map hints ask the script for the position of a bound
// object. Moving the container on the map therefore means changing this value too.
const CellPoint kContainerCell { 17, 18 };

constexpr int32_t kNoStep = -1;
constexpr int32_t kStartStep = 1;
constexpr int32_t kUnitSelectedStep = 2;
constexpr int32_t kZone1Step = 3;
constexpr int32_t kZone2Step = 4;
constexpr int32_t kFirstTargetStep = 5;

// Triggers that show a hint over a bound cell, play the step sound and maybe move to a step.
struct CellHintTrigger {
    const char* trigger;
    const char* key;
    const char* bind;
    int32_t step;
};

// Whichever of the three units enters zone 2 gives the same hint. An entry with kNoStep shows its
// hint but leaves tutorialStep as it was.
constexpr std::array kCellHintTriggers = {
    CellHintTrigger { "trigger_all_units_in_zone1", "tutorial1.open_door1", "door1", kZone1Step },
    CellHintTrigger { "trigger_door1_opened", "tutorial1.locate_target1", "zone2", kNoStep },
    CellHintTrigger { "trigger_unit1_in_zone2", "tutorial1.attack1", "manikin1", kZone2Step },
    CellHintTrigger { "trigger_unit2_in_zone2", "tutorial1.attack1", "manikin1", kZone2Step },
    CellHintTrigger { "trigger_unit3_in_zone2", "tutorial1.attack1", "manikin1", kZone2Step },
    CellHintTrigger { "trigger_manikin1_eliminated", "tutorial1.go_zone3", "zone3", kFirstTargetStep },
};

constexpr std::array kZone3Triggers = { "trigger_unit1_in_zone3", "trigger_unit2_in_zone3", "trigger_unit3_in_zone3" };

constexpr const char* kStartTrigger = "trigger_onstart";
constexpr const char* kFirstTargetTrigger = "trigger_manikin1_eliminated";
constexpr const char* kSecondTargetTrigger = "trigger_manikin2_eliminated";
constexpr const char* kUnitSelectedAction = "action_unit_selected";

void ShowCellHintAt(const GameScript& script, const char* bind, const char* key)
{
    MapView::Instance()->ShowCellHint(script.GetBoundObjectPosition(bind), Text(key));
}

void ClearCellHint()
{
    MapView::Instance()->ShowCellHint(CellPoint(-1, -1), "");
}

// A weapon other than bare hands.
bool IsRealWeapon(const IntrusivePtr<Stuff>& weapon)
{
    return weapon && weapon->GetPrototype() && weapon->GetPrototype()->id != GameUnit::kFallbackWeaponProto;
}

bool StandsIn(const GameScript* script, const char* bind, const GameUnit& unit)
{
    const IntrusivePtr<ScriptBind> area = script ? script->FindBind(bind) : nullptr;
    return area && area->ContainsCell(unit.GetPosition());
}

// A callout stays while it holds and goes when it does not; a callout shown is never made again.
void UpdateButtonCallout(IntrusivePtr<SceneNode>& slot, bool shown, const std::string& key,
    const IntrusivePtr<GUIComponent>& button, int32_t side, int32_t shift)
{
    if (!shown) {
        // The callout can come back later only if KillNode leaves the slot empty, since a filled
        // slot ends the function below.
        KillNode(slot);
        return;
    }
    if (slot || !button || !GameScreen::onButtonCalloutRequested)
        return;
    IntrusivePtr<SceneNode> callout = GameScreen::onButtonCalloutRequested(Text(key), side, shift);
    if (!callout)
        return;
    if (IntrusivePtr<SceneNode> frame = NodeTemplateCache::Instance()->Spawn(kButtonFrame, callout->Now())) {
        frame->SetPosition(0, 0, -1);
        callout->Attach(frame);
    }
    // The position is copied once and the callout is registered on its own, not attached to the
    // button, so a later move of the button does not carry it along.
    const Vector3 at = button->GetWorldPosition();
    callout->SetPosition(at.x, at.y, at.z);
    callout->SetLayer(kButtonCalloutLayer, true);
    SceneGraph::Instance()->RegisterNode(callout, true, true);
    slot = callout;
}

} // namespace

bool BattleController::IsTutorialPlayer() const
{
    return !spectator && script && script->name == kTutorialScript;
}

// A trigger may arrive when the battle is already gone, so the singleton is checked before
// Instance() is used. The script passed on is the one that fired, and the cell hints take their
// positions from it.
void BattleController::OnTutorialTrigger(IntrusivePtr<GameScript> script, std::string trigger)
{
    if (!script || script->name != kTutorialScript || Singleton<BattleController>::IsDestroyed())
        return;
    BattleController& battle = *Instance();
    if (!battle.spectator)
        battle.RunTutorialTrigger(*script, trigger);
}

void BattleController::RunTutorialTrigger(const GameScript& running, const std::string& trigger)
{
    if (trigger == kStartTrigger) {
        auto hint = MakeCounted<HintScreen>(Text("tutorial1.about_playerlist"));
        // Screen coordinates start in the middle. On a screen of 1024 by 768 the arrow lands at
        // (512 - 100, 40 - 384) = (412, -344), near the top right corner.
        hint->ShowArrow(Vector3(ScreenWidth / 2 - kStartArrowInsetX, kStartArrowInsetY - ScreenHeight / 2, -1.0f),
            kStartArrowAngle);
        hint->onClosed = &OnStartHintClosed;
        ScreenManager::Instance()->Push(hint, 0, true);
        tutorialStep = kStartStep;
        return;
    }
    for (const CellHintTrigger& entry : kCellHintTriggers) {
        if (trigger != entry.trigger)
            continue;
        // Set before the work below, because UpdateTutorialInventory reads tutorialStep to choose
        // its callouts.
        if (entry.step != kNoStep)
            tutorialStep = entry.step;
        ShowCellHintAt(running, entry.bind, entry.key);
        PlaySound(kTutorialStepSound);
        if (trigger == kFirstTargetTrigger)
            UpdateTutorialInventory(FindLivingUnit(selectedUnitId));
        return;
    }
    if (std::ranges::find(kZone3Triggers, trigger) != kZone3Triggers.end()) {
        MapView* view = MapView::Instance();
        const Vector3 point = view->CellToScreen(kContainerCell, false);
        // Moving the map by the negative of the cell's screen position brings the cell to the
        // middle, above the low hint.
        view->ScrollTo(Vector2(-point.x, -point.y), true);
        auto hint = MakeCounted<HintScreen>(Text("tutorial1.container"));
        hint->MoveTo(kContainerHintPosition);
        hint->ShowArrow(kContainerArrow, kContainerArrowAngle);
        hint->onClosed = &OnContainerHintClosed;
        // The hint holds the game timer; the scroll goes on by the core clock.
        view->SetTimer(Application::Instance()->GetTimer());
        ScreenManager::Instance()->Push(hint, 0, true);
        ClearCellHint();
        PlaySound(kTutorialStepSound);
        return;
    }
    if (trigger == kSecondTargetTrigger) {
        tutorialTime = CoreNow();
        ClearCellHint();
        PlaySound(kTutorialStepSound);
    }
}

void BattleController::OnStartHintClosed()
{
    if (Singleton<BattleController>::IsDestroyed() || Singleton<MapView>::IsDestroyed())
        return;
    if (const IntrusivePtr<GameScript>& running = Instance()->script)
        ShowCellHintAt(*running, "unit2", "tutorial1.select");
}

// Counterpart of the timer change made when zone 3 is reached: it puts the map view back on the
// game timer. Without it the map would go on running by the core clock while the game timer is
// held.
void BattleController::OnContainerHintClosed()
{
    if (Singleton<BattleController>::IsDestroyed() || Singleton<MapView>::IsDestroyed())
        return;
    if (Instance()->script)
        MapView::Instance()->SetTimer(Application::Instance()->GetGameTimer());
}

void BattleController::ShowApTutorialHint(int64_t unitId, bool clearCellHint)
{
    if (!IsTutorialPlayer() || tutorialStep != kStartStep || !FindLivingUnit(unitId))
        return;
    // Moving on before the screen is pushed makes this a one-time hint: a second call fails the
    // kStartStep check above.
    tutorialStep = kUnitSelectedStep;
    auto hint = MakeCounted<HintScreen>(Text("tutorial1.about_ap"));
    hint->ShowArrow(Vector3(kApHintArrowX, ScreenHeight / 2 + kApHintArrowRise, kApHintArrowZ), kApHintArrowAngle);
    hint->onClosed = &OnApHintClosed;
    ScreenManager::Instance()->Push(hint, 0, true);
    if (clearCellHint)
        ClearCellHint();
}

void BattleController::OnApHintClosed()
{
    if (Singleton<BattleController>::IsDestroyed())
        return;
    BattleController& battle = *Instance();
    battle.Probe("OnApHintClosed", {});
    if (battle.script)
        battle.script->ExecuteAction(kUnitSelectedAction);
    // No unit is passed, so callouts that need one are taken down. The call matters for the
    // step-two guidance, which goes through the player's whole unit list.
    battle.UpdateTutorialInventory(nullptr);
}

// The status icons are refreshed outside the tutorial too; the rest runs once in the tutorial, at
// the first real weapon in either slot.
void BattleController::UpdateTutorialEquip(const IntrusivePtr<GameUnit>& unit)
{
    if (unit && unit->unit)
        Probe("UpdateTutorialEquip", { unit->unit->unitId });
    if (!unit || !unit->visual)
        return;
    if (VisualUnit* figure = FigureOf(*unit))
        figure->UpdateStatusIcons(*unit, unit->IsOverloaded());
    if (!IsTutorialPlayer() || equipHintShown)
        return;
    if (!IsRealWeapon(unit->GetWeapon(Unit::kSlotFirstWeapon)) && !IsRealWeapon(unit->GetWeapon(Unit::kSlotSecondWeapon)))
        return;
    equipHintShown = true;
    auto hint = MakeCounted<HintScreen>(Text("tutorial1.about_equip"));
    hint->ShowArrow(kEquipArrow, kEquipArrowAngle);
    ScreenManager::Instance()->Push(hint, 0, true);
    ShowCellHintAt(*script, "manikin2", "tutorial1.attack2");
    PlaySound(kTutorialStepSound);
    tutorialStep = kEquipStep;
}

void BattleController::UpdateTutorialInventory(const IntrusivePtr<GameUnit>& unit)
{
    if (unit && unit->unit)
        Probe("UpdateTutorialInventory", { unit->unit->unitId });
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    if (!gameScreen || spectator || !own)
        return;
    if (!IsTutorialHintTime())
        return;

    const bool firstSlotArmed = unit && IsRealWeapon(unit->GetWeapon(Unit::kSlotFirstWeapon));
    const bool secondSlotArmed = unit && IsRealWeapon(unit->GetWeapon(Unit::kSlotSecondWeapon));
    const bool spare = unit && unit->container && unit->container->HasWeapon();
    const bool onBattleScreen = IsTopScreen(kGameScreen);
    const int32_t apAll = unit ? unit->GetActionPoints(GameUnit::kPointsTotal) : 0;
    const int32_t apMain = unit ? unit->GetActionPoints(GameUnit::kPointsCommon) : 0;
    const bool busy = IsWalking() || GameNow() <= m_holdUntil;
    const IntrusivePtr<Stuff> weapon = unit ? unit->GetWeapon(Unit::kSlotFirstWeapon) : nullptr;
    const bool canShoot = weapon && apMain >= weapon->GetApCost(&unit->bonus);

    bool anyAp = false;
    bool anyShot = false;
    if (unitManager) {
        // Looks at the whole team, not just the given unit. With common points of 3 and 5 and
        // weapons that cost 6, anyAp is true and anyShot false: points are left but nobody can
        // fire, which in steps 4 and 6 brings up the end-turn callout once the battle screen is
        // idle.
        GameUnitManager::UnitList units;
        unitManager->GetPlayerUnits(own->id, units);
        for (const IntrusivePtr<GameUnit>& mate : units) {
            anyAp = anyAp || mate->GetActionPoints(GameUnit::kPointsTotal) > 0;
            const IntrusivePtr<Stuff> mateWeapon = mate->GetWeapon(Unit::kSlotFirstWeapon);
            const int32_t cost = mateWeapon && mateWeapon->GetPrototype() ? mateWeapon->GetPrototype()->ap : 0;
            anyShot = anyShot || mate->GetActionPoints(GameUnit::kPointsCommon) >= cost;
        }
    }

    GameScreen::Toolbar& toolbar = gameScreen->toolbar;
    // Both slots must be without a real weapon and one must lie in the container. The switch
    // callout below wants the second slot armed, so the two conditions never hold together.
    const bool inventory
        = apMain >= kMinInventoryPoints && spare && !firstSlotArmed && !secondSlotArmed && onBattleScreen;
    UpdateButtonCallout(toolbar.inventoryCallout, inventory, "gamehint.inventoryuse", toolbar.inventoryButton, 2, 0);
    const bool weaponSwitch
        = (apMain >= 1 || m_weaponSwitchPaid) && spare && !firstSlotArmed && secondSlotArmed && onBattleScreen;
    UpdateButtonCallout(toolbar.switchCallout, weaponSwitch, "tutorial1.switchweapon", toolbar.swapWeaponButton, 1, -1);
    const bool idle = onBattleScreen && !busy && anyAp;
    const bool endTurn = idle && !anyShot && (tutorialStep == kZone2Step || tutorialStep == kEquipStep);
    UpdateButtonCallout(toolbar.endTurnCallout, endTurn, "tutorial1.finishturn", toolbar.endButton, 0, 1);
    // Lacking the points for a shot matters only where a shot is due: in step 4 inside the first
    // target's zone, in step 6 with a weapon in the first slot. On the way there nothing is shown
    // for it.
    const bool lowAp = unit
        && ((tutorialStep == kZone2Step && !canShoot && StandsIn(script.Get(), "manikin1zone", *unit))
            || (tutorialStep == kEquipStep && !canShoot && firstSlotArmed));
    const bool apShown = idle && unit && (apAll == 0 || lowAp);
    UpdateButtonCallout(toolbar.apCallout, apShown, apAll == 0 ? "tutorial1.no_ap" : "tutorial1.low_ap",
        toolbar.nextUnitButton, 0, -1);

    if (tutorialStep == kUnitSelectedStep)
        ShowStepTwoGuidance(*own);
}

// Picks one map hint for the units still on their way to zone1. If the selected unit is among
// them, the hint points at the zone; otherwise at the last waiting unit in list order, and at the
// zone again when none is waiting.
void BattleController::ShowStepTwoGuidance(const Player& own)
{
    if (!script || !unitManager)
        return;
    std::string last;
    bool selectedSeen = false;
    for (size_t slot = 0; slot < own.unitIds.size(); ++slot) {
        const IntrusivePtr<GameUnit> unit = unitManager->FindUnit(own.unitIds[slot]);
        // Units that are gone, out of points or already in the zone have nothing left to do in
        // this step.
        if (!unit || unit->GetActionPoints(GameUnit::kPointsTotal) <= 0 || StandsIn(script.Get(), "zone1", *unit))
            continue;
        selectedSeen = selectedSeen || (unit->unit && unit->unit->unitId == selectedUnitId);
        // Bound names count from 1, slots from 0. With slots 0 to 2 waiting and slot 1 selected,
        // last becomes "unit1" and then stays empty, so the hint goes to zone1. With slot 0
        // selected but already in the zone, last becomes "unit2", then "unit3", and the hint asks
        // to select unit3.
        last = selectedSeen ? std::string() : "unit" + std::to_string(slot + 1);
    }
    const std::string bind = last.empty() ? "zone1" : last;
    const CellPoint cell = script->GetBoundObjectPosition(bind);
    MapView* view = MapView::Instance();
    // This runs on repeated updates; the same cell means the hint is already up and need not be
    // built again.
    if (view->GetHintCell() == cell)
        return;
    view->ShowCellHint(cell, Text(last.empty() ? "tutorial1.go_zone1" : "tutorial1.select"));
}
