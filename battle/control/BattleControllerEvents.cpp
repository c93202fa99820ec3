/*
 * Applies battle events about worn gear, used items, laid traps and leaving players, and checks
 * the player's own orders before they are sent. The gear, item and quit handlers look up their
 * subject first and return false before anything changes if it is missing. Otherwise they alter
 * the model and then refresh the screens that show it. The two requests change nothing locally:
 * they test turn, points and index or slots, then hand the order to a Send call.
 */
#include "battle/control/BattleController.h"

#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "client/messages/BattleRequests.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "model/world/GameTrap.h"
#include "sound/SoundRepository.h"

#include <algorithm>

namespace {

constexpr const char* kTrapPlacedSound = "/sound/trap_placed.ogg";
constexpr int32_t kWeaponSwitchAction = 6;
constexpr uint32_t kAbilityCount = 2;
constexpr uint16_t kAbilityCost = 1;
constexpr int32_t kEventsTrapSkill = 10;
constexpr uint32_t kLastTeamTurnCutMs = 5000;
constexpr int16_t kEventsTutorialKind = 0;

} // namespace

// The unit and its figure are both checked before the outfit is written, so the model and its look
// change together or not at all.
bool BattleController::UpdateUnitState(int64_t unitId, const OutfitInfo& outfit)
{
    Probe("UpdateUnitState",
        { unitId, outfit.weapons[0].protoId, outfit.weapons[1].protoId, outfit.armorProtoId });
    IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    auto* figure = unit ? dynamic_cast<VisualUnit*>(unit->visual.Get()) : nullptr;
    if (!figure)
        return false;
    unit->outfit = outfit;
    figure->SetAppearance(outfit);
    return true;
}

bool BattleController::OnItemConsumed(int64_t unitId, int64_t itemId)
{
    Probe("OnItemConsumed", { unitId, itemId });
    GameClient* client = GameClient::Instance();
    const int32_t slot = client->GetUnitSlot(unitId);
    if (slot < 0)
        return false;
    const IntrusivePtr<GameContainer>& container = client->unitContainers[static_cast<size_t>(slot)];
    // Holds its own reference, because the item may leave the container below while its action
    // point cost is still needed.
    IntrusivePtr<Stuff> item = container ? container->FindById(itemId) : nullptr;
    if (!item)
        return false;
    item->count = static_cast<int16_t>(item->count - 1);
    item->Wear(1);
    // Tested after both the count and the wear have gone down, since either may be what finishes
    // the item.
    if (item->IsBroken())
        container->RemoveStuff(itemId);
    // The item is used up even if its unit is no longer living; only the points and the panels
    // depend on the unit.
    if (IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId)) {
        // A negative cost is raised to 0 before the unsigned cast; -2 would otherwise turn into
        // 65534 points.
        unit->SpendActionPoints(static_cast<uint16_t>(std::max<int16_t>(item->GetApCost(&unit->bonus), 0)), false);
        if (gameScreen)
            gameScreen->RefreshUnitPanel(unit);
        RefreshItemScreen();
    }
    return true;
}

bool BattleController::OnTrapPlaced(int64_t ownerId, uint16_t team, int16_t protoId, int64_t trapId, uint16_t value)
{
    Probe("OnTrapPlaced", { ownerId, team, protoId, trapId, value });
    GameClient* client = GameClient::Instance();
    IntrusivePtr<GameUnit> selected = FindLivingUnit(selectedUnitId);
    if (selected && IsOwnPlayerId(ownerId)) {
        // The trap carries the id of the item it was laid from, so the same id finds that item.
        // The search ends at the first container that gives it up.
        for (const IntrusivePtr<GameContainer>& container : client->unitContainers) {
            if (container && container->RemoveStuff(trapId))
                break;
        }
        if (gameScreen)
            gameScreen->RefreshUnitPanel(selected);
        RefreshItemScreen();
    }
    IntrusivePtr<PlayerItem> owner = turnManager ? turnManager->FindPlayer(ownerId) : nullptr;
    if (owner && static_cast<int8_t>(owner->team) == ownTeam)
        PlaySound(kTrapPlacedSound);
    if (!trapManager)
        return true;
    // Removing any trap with this id first means that a repeated event replaces the trap rather
    // than adding a second one.
    trapManager->RemoveTrap(trapId);
    // The trap starts off the map at (-1, -1). A later map items record gives it a cell, and for
    // an enemy trap that step counts as being spotted.
    auto trap = MakeCounted<GameTrap>(static_cast<uint16_t>(protoId), trapId, CellPoint(-1, -1),
        static_cast<int16_t>(team));
    trap->ownerId = ownerId;
    trap->ownerBonus.skills[kEventsTrapSkill] = static_cast<int16_t>(value);
    trapManager->AddTrap(trap);
    return true;
}

bool BattleController::OnPlayerQuit(int64_t playerId)
{
    Probe("OnPlayerQuit", { playerId });
    IntrusivePtr<PlayerItem> participant = turnManager ? turnManager->FindPlayer(playerId) : nullptr;
    if (!participant)
        return false;
    if (IsOwnPlayerId(playerId))
        ClosePopups();
    const std::string nick = participant->player ? participant->player->GetNick() : std::string();
    // The nick is escaped so that markup characters in it show as plain text in the announcement.
    if (gameScreen)
        gameScreen->ShowAnnouncement(FormatText(Text("Screen.Game.playerquit"), { EscapeMarkup(nick) }));
    // The cell is moved off the map before AddMarkObject receives the participant, so the leaver's
    // mark goes in without a place on the map.
    participant->markCell = CellPoint(-1, -1);
    AddMarkObject(participant);
    // Must come before the single team test, which has to judge the players who remain. The
    // participant pointer keeps the record alive until this method ends.
    turnManager->RemovePlayer(playerId);
    if (turnManager->IsSingleTeam() && m_params.header.gametype != kEventsTutorialKind) {
        if (IsOwnTurn() && gameScreen) {
            if (IntrusivePtr<GUIComponent> objective = gameScreen->GetComponent("objective")) {
                objective->SetCaption(Text("Screen.Game.CanCollectItems"));
                objective->SetVisible(true);
            }
            if (gameScreen->debugLabel)
                gameScreen->debugLabel->SetVisible(false);
        }
        if (IntrusivePtr<PlayerItem> own = FindOwnParticipant())
            own->timeLeft = own->timeLeft > kLastTeamTurnCutMs ? own->timeLeft - kLastTeamTurnCutMs : 0;
    }
    if (gameScreen)
        gameScreen->UpdatePlayerList();
    return true;
}

bool BattleController::RequestWeaponSwitch()
{
    Probe("RequestWeaponSwitch", {});
    IntrusivePtr<GameUnit> unit = FindLivingUnit(selectedUnitId);
    if (!unit || !unit->unit || unit->relation != GameUnit::kRelationOwn || !IsOwnTurn())
        return false;
    // Once the switch has been paid for, the point check is skipped and further switches are let
    // through at any point count.
    if (!m_weaponSwitchPaid
        && unit->GetActionPoints(GameUnit::kPointsCommon) < unit->GetActionCost(kWeaponSwitchAction))
        return false;
    const Unit::EquipSlots& slots = unit->unit->equipSlots;
    // One filled weapon slot is enough; the request is dropped only if neither slot holds a
    // positive id.
    if (slots[Unit::kSlotFirstWeapon] <= 0 && slots[Unit::kSlotSecondWeapon] <= 0)
        return false;
    return SendSwitchWeapon(unit->unit->unitId);
}

bool BattleController::RequestAbility(uint32_t index)
{
    Probe("RequestAbility", { index });
    IntrusivePtr<GameUnit> unit = FindLivingUnit(selectedUnitId);
    // Valid indexes are 0 and 1. Each ability needs one common action point.
    if (!unit || !unit->unit || !IsOwnTurn() || index >= kAbilityCount)
        return false;
    if (unit->GetActionPoints(GameUnit::kPointsCommon) < kAbilityCost)
        return false;
    return SendUseAbility(unit->unit->unitId, index);
}

void BattleController::OpenUnitInventory(int64_t unitId)
{
    Probe("OpenUnitInventory", { unitId });
    if (!IsOwnUnit(unitId) || IsInventoryLocked())
        return;
    IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    const int32_t slot = GameClient::Instance()->GetUnitSlot(unitId);
    // Only slots 0 to 2 are passed on to the callback; GetUnitSlot gives a negative slot for a
    // unit it does not know.
    if (!unit || !unit->container || slot < 0 || slot > 2)
        return;
    if (onUnitInventoryRequested)
        onUnitInventoryRequested(slot);
}

void BattleController::ClearOverlayNodes()
{
    for (IntrusivePtr<SceneNode>& node : containerHintNodes)
        KillNode(node);
    containerHintNodes.clear();
    // With the flag off, later map updates add no container callouts and set no markers for closed
    // containers.
    containerHintsOn = false;
}
