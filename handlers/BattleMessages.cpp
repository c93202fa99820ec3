/*
 * Turns the server's battle messages into calls on the BattleController and changes to the
 * participants, units and screens it holds. Messages made of plain fields go through ReplayFields,
 * while those with records, counts or conditions are decoded step by step in their own handler. In
 * both cases the body must pass the reader's checks before its values reach the battle. Most
 * handlers refuse a message while no battle runs; the start, the result and the inventory update
 * are also taken outside one.
 */
#include "handlers/BattleMessages.h"

#include "battle/control/BattleController.h"
#include "battle/control/SwitchToGameAction.h"
#include "battle/view/ChangeStuffScreen.h"
#include "battle/view/GameFinishScreen.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/MessageReader.h"
#include "client/messages/BattleResultMessage.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/TranslateSystemMessage.h"
#include "model/world/TeamColorTable.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/UnitInventoryScreen.h"
#include "sound/SoundRepository.h"

#include <array>
#include <tuple>
#include <vector>

namespace {

// The colours of the participants' nicks in flag messages, by colour index.
constexpr const auto& ParticipantColors = TeamColorTable;

constexpr const char* kFlagSound = "/sound/counter.ogg";
constexpr const char* kWinTextKey = "Screen.Game.win";
constexpr int64_t kInventoryLockMs = 1000;
constexpr uint8_t kMapMarksKind = 1;
constexpr uint8_t kMapMarksSubKind = 5;
constexpr int32_t kNoPathPoints = 0;
constexpr int32_t kPlainActionMode = 0;
// Covers the low byte of usedClanFeature, the part that a message replaces.
constexpr int32_t kClanFeatureByteMask = 0xFF;
// The shortest map object: kind, state and cell.
constexpr int32_t kMinMapObjectSize = 6;
// The bytes one cell takes on the wire, used to check a cell count before memory is set aside for
// it.
constexpr int32_t kCellSize = 4;
// Player id, new count, target and the announce flag.
constexpr int32_t kFlagEntrySize = 8 + 2 + 2 + 1;

BattleController& Battle()
{
    return *BattleController::Instance();
}

bool IsBattleRunning()
{
    return Battle().IsRunning();
}

// Null both for an unknown player and while there is no turn manager, so callers need a single
// test.
IntrusivePtr<PlayerItem> FindParticipant(int64_t playerId)
{
    const IntrusivePtr<GameTurnManager>& turns = Battle().turnManager;
    return turns ? turns->FindPlayer(playerId) : nullptr;
}

// The participant the body names first; null, without a warning, for an unknown one.
IntrusivePtr<PlayerItem> ReadParticipant(MessageReader& reader, int64_t& playerId)
{
    reader >> playerId;
    return reader.IsValid() ? FindParticipant(playerId) : nullptr;
}

// Null when the unit is unknown or no longer living, and also while there is no unit manager.
IntrusivePtr<GameUnit> FindLivingUnit(int64_t unitId)
{
    const IntrusivePtr<GameUnitManager>& units = Battle().unitManager;
    return units ? units->FindLivingUnit(unitId) : nullptr;
}

bool HasBody(const IntrusivePtr<DataGram>& message)
{
    return message && message->body;
}

// The common shape: refused outside a battle; the fields in wire order, then the effect with them.
template<class... Fields, class Apply>
bool ReplayFields(const IntrusivePtr<DataGram>& message, Apply&& apply)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    // The tuple starts with every field at zero, and its type list is the wire layout: changing
    // the order of the template arguments changes what is read.
    std::tuple<Fields...> fields;
    // Reads the fields from left to right; <int64_t, int8_t> takes the eight bytes of the id first
    // and then one byte.
    std::apply([&reader](auto&... field) { (reader >> ... >> field); }, fields);
    if (!reader.Finish())
        return false;
    // Runs only on a body that was read whole, and its result becomes the handler's result.
    return std::apply(apply, fields);
}

// The failed result leaves the battle by the way the results screen would, without the results.
void EndBattleWithoutResult()
{
    LogLine(LogLevelWarning) << "Client: the battle result was refused; the battle ends without it";
    BattleController& battle = Battle();
    // The screen is held by a pointer of its own, so that it can still be removed after EndBattle,
    // whatever that does to the controller's pointer.
    IntrusivePtr<GameScreen> screen = battle.gameScreen;
    battle.EndBattle();
    // Incoming messages are let through again here, as no results screen will follow to do it.
    GameClient::Instance()->SetPauseIncoming(false);
    // The location opens only if the battle screen was really on the stack and has been taken off.
    if (screen && ScreenManager::Instance()->Remove(screen))
        SwitchToLocationAction().Execute();
}

// One participant's line of a flag message, kept until all lines have been read.
struct FlagEntry {
    int64_t playerId { 0 };
    int16_t count { 0 };
    int16_t target { 0 };
    bool announce { false };
};

// Posts the gain as a system message with a sound. From 2 flags to 5 the text carries "3", the
// gain and not the total. The own player's text leaves out the nick.
void AnnounceFlags(const PlayerItem& participant, const FlagEntry& entry, int16_t previous)
{
    const std::string nick = ColouredNick(participant.player->GetNick(), participant.index);
    const std::string gained = std::to_string(entry.count - previous);
    const std::string text = IsOwnPlayerId(entry.playerId) ? "$msg.yougotflag|" + gained
                                                           : "$msg.gotflag|" + nick + "|" + gained;
    MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "", TranslateSystemMessage(text)));
    PlaySound(kFlagSound);
    const IntrusivePtr<GameScreen>& screen = Battle().gameScreen;
    // Reaching or passing the target also puts a notice on the battle screen, if there is one.
    if (entry.count >= entry.target && screen)
        screen->ShowBattleNotice(FormatText(LanguageResources::Instance()->GetText(kWinTextKey), { nick }), 0);
}

void ApplyFlags(const FlagEntry& entry)
{
    IntrusivePtr<PlayerItem> participant = FindParticipant(entry.playerId);
    if (!participant)
        return;
    const int16_t previous = participant->flagCount;
    // Only an announced rise from a known count is told. A previous count of -1 and a new one of 3
    // pass silently, and so does a drop.
    if (previous >= 0 && previous < entry.count && entry.announce)
        AnnounceFlags(*participant, entry, previous);
    // Stored even when nothing was announced, so that the next gain is measured from the latest
    // count.
    participant->flagCount = entry.count;
    participant->flagTarget = entry.target;
}

} // namespace

// Wraps the nick in colour codes: with colour 255 the nick Ann becomes "#{!255}Ann#{!}". An index
// outside the table gives the nick without a colour, but still escaped.
std::string ColouredNick(const std::string& nick, int32_t colourIndex)
{
    // The nick is escaped before the codes are added; the other way round, the codes themselves
    // would be shown as text.
    const std::string shown = EscapeMarkup(nick);
    if (colourIndex < 0 || colourIndex >= static_cast<int32_t>(ParticipantColors.size()))
        return shown;
    // The colour is written as a signed decimal, so one with the top bit set comes out negative:
    // 0xFFFFFFFF is written as -1.
    const int32_t colour = static_cast<int32_t>(ParticipantColors[static_cast<size_t>(colourIndex)]);
    return "#{!" + std::to_string(colour) + "}" + shown + "#{!}";
}

bool HandlePlayerQuit(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t>(message, [](int64_t playerId) { return Battle().OnPlayerQuit(playerId); });
}

bool HandleBattleResult(const IntrusivePtr<DataGram>& message)
{
    BattleResultBody body;
    // A result that cannot be read still ends the battle, otherwise the player would stay in one
    // that the server has already closed.
    if (!ReadBattleResult(message, body)) {
        EndBattleWithoutResult();
        return false;
    }
    // The results must be stored before the switch, since the finish screen is opened without
    // being handed any.
    LastGameResult = body.own;
    LastGameResultItems = std::move(body.items);
    SwitchToGameFinishScreen();
    return true;
}

bool HandlePlayerByte(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t, int8_t>(
        message, [](int64_t playerId, int8_t flags) { return Battle().SetPlayerByte(playerId, flags); });
}

bool HandlePlayerValue(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t, uint32_t>(
        message, [](int64_t playerId, uint32_t value) { return Battle().SetPlayerValue(playerId, value); });
}

bool HandleBattleStarted(const IntrusivePtr<DataGram>& message)
{
    if (!message)
        return false;
    BattleController& battle = Battle();
    // Messages still queued are dropped before the new start message is set, so they do not run
    // into the new battle.
    battle.ClearQueue();
    // An empty body is refused by the start as any cut one is, and told as one.
    battle.startMessage = message->body ? message->body : MakeCounted<MemoryFile>();
    // The body is only stored here, not decoded, so a true result does not mean that the start
    // data was good.
    SwitchToGameScreen();
    LogLine(LogLevelInfo) << "* Battle started";
    return true;
}

bool HandleUnitState(const IntrusivePtr<DataGram>& message)
{
    MessageReader reader(message);
    int64_t unitId = 0;
    OutfitInfo outfit;
    reader >> unitId;
    reader.Record([&](BaseFile& stream) {
        outfit = ReadOutfitInfo(stream);
        return true;
    });
    // The body is read first and the battle is checked afterwards; both must hold before the
    // outfit reaches the unit.
    if (!reader.Finish() || !IsBattleRunning())
        return false;
    return Battle().UpdateUnitState(unitId, outfit);
}

bool HandleUnitEvent(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t, uint8_t, uint8_t, uint8_t>(
        message, [](int64_t unitId, uint8_t mainPoints, uint8_t bonusPoints, uint8_t event) {
            // The event is read as an unsigned byte but handed on as signed, so 255 arrives as -1.
            return Battle().OnUnitEvent(unitId, mainPoints, bonusPoints, static_cast<int8_t>(event));
        });
}

bool HandleDamage(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    int64_t unitId = 0;
    UnitStatusBlock status;
    int32_t value = 0;
    uint8_t first = 0;
    uint8_t second = 0;
    reader >> unitId;
    reader.Record([&](BaseFile& stream) {
        ReadUnitStatusRecord(stream, status);
        return true;
    });
    // These fields follow the status record, so they can be read only after it has taken its own
    // bytes from the stream.
    reader >> value >> first >> second;
    if (!reader.Finish())
        return false;
    return Battle().OnDamage(unitId, status, value, static_cast<int8_t>(first), static_cast<int8_t>(second));
}

bool HandleShotResult(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    ShotRecord shot;
    reader.Record([&](BaseFile& stream) {
        ReadShotRecord(stream, shot);
        return true;
    });
    if (!reader.Finish())
        return false;
    return Battle().OnShotResult(shot);
}

bool HandleMapItems(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    uint16_t count = 0;
    reader >> count;
    // With at least 6 bytes for each object, a count of 10 needs 60 bytes or more. The check comes
    // before the reserve, so a wrong count does not set aside memory.
    if (!reader.CheckCount(count, kMinMapObjectSize))
        return false;
    std::vector<IntrusivePtr<MapDynamicObject>> objects;
    objects.reserve(count);
    for (uint16_t index = 0; index < count; ++index) {
        auto object = MakeCounted<MapDynamicObject>();
        // The result of Read is passed on here, so the first bad object refuses the whole message
        // and none of the list is applied.
        if (!reader.Record([&](BaseFile& stream) { return object->Read(stream); }))
            return false;
        objects.push_back(object);
    }
    if (!reader.Finish())
        return false;
    return Battle().OnMapItemsUpdate(objects);
}

bool HandleNextTurn(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t, uint32_t, uint16_t, int64_t>(
        message, [](int64_t playerId, uint32_t turnTime, uint16_t zoneStage, int64_t battleTimeLeft) {
            BattleController& battle = Battle();
            // The remaining battle time is set before the turn changes, so the screen already has
            // it when OnNextTurn runs.
            if (battle.gameScreen)
                battle.gameScreen->restTimeMs = battleTimeLeft;
            return battle.OnNextTurn(playerId, turnTime, zoneStage);
        });
}

bool HandleResetSelection(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t>(message, [](int64_t playerId) {
        BattleController& battle = Battle();
        // The time left is cleared for whichever player is named; the popups and the path preview
        // belong to the own player and are touched only for that id.
        if (battle.turnManager)
            battle.turnManager->ClearTimeLeft(playerId);
        if (IsOwnPlayerId(playerId)) {
            battle.ClosePopups();
            battle.DropPathPreview();
            battle.UpdatePathPreview(kNoPathPoints);
        }
        return true;
    });
}

bool HandleInventoryUseResult(const IntrusivePtr<DataGram>& message)
{
    if (!HasBody(message) || !IsBattleRunning())
        return false;
    MessageReader reader(message);
    int64_t unitId = 0;
    int64_t otherId = 0;
    reader >> unitId >> otherId;
    IntrusivePtr<GameContainer> container = ReadContainer(reader);
    if (!reader.Finish())
        return false;
    GameClient* client = GameClient::Instance();
    const int32_t slot = client->GetUnitSlot(unitId);
    // The first unit must be one of the own units. The second id is not checked this way, and its
    // slot goes to Fill even when it is negative.
    if (slot < 0)
        return false;
    const int32_t otherSlot = client->GetUnitSlot(otherId);
    IntrusivePtr<GameUnit> unit = FindLivingUnit(unitId);
    if (!unit || unit->status.hp <= 0)
        return false;
    // The cost of opening the bag is taken when the server's answer arrives, after the checks that
    // could still refuse it.
    unit->SpendActionPoints(unit->GetActionCost(GameUnit::kActionOpenBag), false);
    BattleController& battle = Battle();
    IntrusivePtr<ChangeStuffScreen> screen = FindScreen<ChangeStuffScreen>(kChangeStuffScreen);
    // An open exchange screen is filled again; only a newly opened one is reported to the
    // tutorial.
    if (!screen) {
        screen = MakeCounted<ChangeStuffScreen>(false);
        ScreenManager::Instance()->Push(screen, 0, true);
        battle.UpdateTutorialInventory(unit);
    }
    screen->Fill(slot, otherSlot, container);
    battle.LockInventory(kInventoryLockMs);
    return true;
}

bool InventoryUpdate(const IntrusivePtr<DataGram>& message)
{
    if (!HasBody(message))
        return false;
    MessageReader reader(message);
    int64_t unitId = 0;
    reader >> unitId;
    if (!reader.IsValid())
        return false;
    GameClient* client = GameClient::Instance();
    const int32_t slot = client->GetUnitSlot(unitId);
    if (slot < 0) {
        LogLine(LogLevelWarning) << "InventoryUpdate: unknown own unit ID: " << unitId;
        return false;
    }
    // The equipped slots come before the container on the wire, and both are read completely
    // before either is stored.
    Unit::EquipSlots equipSlots {};
    reader.Record([&](BaseFile& stream) {
        ReadEquipSlots(stream, equipSlots);
        return true;
    });
    IntrusivePtr<GameContainer> container = ReadContainer(reader);
    if (!reader.Finish())
        return false;
    // The client's own records are replaced first, in or out of a battle. They therefore keep the
    // new inventory even when the message is refused below because the unit is not among the
    // living.
    client->units[static_cast<size_t>(slot)]->equipSlots = equipSlots;
    client->unitContainers[static_cast<size_t>(slot)] = container;
    BattleController& battle = Battle();
    IntrusivePtr<GameUnit> unit;
    if (battle.IsRunning()) {
        unit = FindLivingUnit(unitId);
        if (!unit)
            return false;
    }
    const IntrusivePtr<UnitInventoryScreen> inventory = FindScreen<UnitInventoryScreen>(kUnitInventoryScreen);
    // Before the unit's refresh: the tutorial's equipment hint that it may open stays.
    if (!inventory && !FindScreen<ChangeStuffScreen>(kChangeStuffScreen))
        battle.ClosePopups();
    if (unit) {
        // The battle unit and the client's slot now share one container object, so a change made
        // through one is seen through the other.
        unit->container = container;
        battle.UpdateTutorialEquip(unit);
        // The panel, the item screen and the action mode belong to the selected unit; an update
        // for another unit leaves them alone.
        if (unitId == battle.selectedUnitId) {
            if (battle.gameScreen)
                battle.gameScreen->RefreshUnitPanel(unit);
            battle.RefreshItemScreen();
            battle.SetActionMode(kPlainActionMode, 0);
        }
    }
    // Selecting the same unit again makes the open inventory screen show the new contents.
    if (inventory)
        inventory->SelectUnit(inventory->GetUnitIndex());
    return true;
}

bool HandleWeaponSwitched(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t>(message, [](int64_t unitId) { return Battle().OnWeaponSwitched(unitId); });
}

bool HandleViewZone(const IntrusivePtr<DataGram>& message)
{
    // The prototype id comes before the cell on the wire, while the controller takes the cell
    // first.
    return ReplayFields<int64_t, int16_t, CellPoint>(message, [](int64_t unitId, int16_t protoId, CellPoint cell) {
        return Battle().OnViewZoneUpdate(unitId, cell, protoId);
    });
}

bool HandleItemConsumed(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t, int64_t>(
        message, [](int64_t unitId, int64_t itemId) { return Battle().OnItemConsumed(unitId, itemId); });
}

bool HandleMapMarks(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    uint8_t kind = 0;
    uint8_t subKind = 0;
    reader >> kind >> subKind;
    if (!reader.IsValid())
        return false;
    // Marks of another kind are accepted without reading the rest, so they count as handled and
    // not as broken.
    if (kind != kMapMarksKind || subKind != kMapMarksSubKind)
        return true;
    int64_t id = 0;
    CellPoint centre;
    uint16_t value = 0;
    uint16_t count = 0;
    reader >> id >> centre >> value >> count;
    // The count is checked against the size of a cell before the vector is created from it.
    if (!reader.CheckCount(count, kCellSize))
        return false;
    std::vector<CellPoint> cells(count);
    for (CellPoint& cell : cells)
        reader >> cell;
    if (!reader.Finish())
        return false;
    Battle().OnMapMarks(id, centre, value, cells);
    return true;
}

bool HandleTrapPlaced(const IntrusivePtr<DataGram>& message)
{
    return ReplayFields<int64_t, uint16_t, int16_t, int64_t, uint16_t>(message,
        [](int64_t ownerId, uint16_t team, int16_t protoId, int64_t trapId, uint16_t value) {
            return Battle().OnTrapPlaced(ownerId, team, protoId, trapId, value);
        });
}

bool HandleBattleMessage(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    uint16_t count = 0;
    reader >> count;
    // Each entry takes 13 bytes, so a count of 3 needs 39.
    if (!reader.CheckCount(count, kFlagEntrySize))
        return false;
    std::vector<FlagEntry> entries(count);
    for (FlagEntry& entry : entries) {
        uint16_t newCount = 0;
        uint16_t target = 0;
        reader >> entry.playerId >> newCount >> target >> entry.announce;
        // The counts are unsigned on the wire and signed in the battle: 65535 becomes -1, which
        // ApplyFlags stores without an announcement.
        entry.count = static_cast<int16_t>(newCount);
        entry.target = static_cast<int16_t>(target);
    }
    if (!reader.Finish())
        return false;
    // Applied only after the whole list has been read, so a cut message changes no participant's
    // flags.
    for (const FlagEntry& entry : entries)
        ApplyFlags(entry);
    return true;
}

bool HandleMarkObject(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    int64_t playerId = 0;
    IntrusivePtr<PlayerItem> participant = ReadParticipant(reader, playerId);
    if (!participant)
        return false;
    CellPoint cell;
    reader >> cell;
    if (!reader.Finish())
        return false;
    // The cell has to be set before AddMarkObject, which is given only the participant and no
    // position.
    participant->markCell = cell;
    Battle().AddMarkObject(participant);
    return true;
}

bool HandleDangerZone(const IntrusivePtr<DataGram>& message)
{
    if (!IsBattleRunning())
        return false;
    MessageReader reader(message);
    int64_t playerId = 0;
    IntrusivePtr<PlayerItem> participant = ReadParticipant(reader, playerId);
    if (!participant)
        return false;
    uint8_t usedFeature = 0;
    ClanFeatures features;
    reader >> usedFeature;
    reader.Record([&](BaseFile& stream) {
        features.Read(stream);
        return true;
    });
    if (!reader.Finish())
        return false;
    BattleController& battle = Battle();
    // Only the low byte is replaced: 0x0302 with a received 0x05 becomes 0x0305.
    battle.usedClanFeature = (battle.usedClanFeature & ~kClanFeatureByteMask) | usedFeature;
    participant->clanFeatures = features;
    // The panel is redrawn once the new features are stored. The unit passed is null when the
    // selected one is not among the living.
    if (battle.gameScreen)
        battle.gameScreen->RefreshUnitPanel(FindLivingUnit(battle.selectedUnitId));
    // The zones are worked out again only for the own player's units, and only while a margin is
    // set.
    if (battle.dangerZoneMargin != 0 && IsOwnPlayerId(playerId) && battle.unitManager) {
        GameUnitManager::UnitList units;
        battle.unitManager->GetPlayerUnits(playerId, units);
        for (const IntrusivePtr<GameUnit>& unit : units)
            battle.OnDangerZone(unit, true);
    }
    return true;
}
