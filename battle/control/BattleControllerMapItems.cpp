/*
 * Brings the battle up to date with a batch of changed units, traps, containers, destructible
 * objects and doors. OnMapItemsUpdate passes the records one by one to a MapItemsPass, which
 * changes the model at once but only notes in its flags what has to be recomputed. Finish then
 * does the costly work a single time: markers, map view, visibility, passability, the current walk
 * and the routes. Newly seen things stop a walk, play a sound and leave a highlight. Since the
 * flags build up over the batch, a pass serves one update and Finish must come after the last
 * record.
 */
#include "battle/control/BattleController.h"

#include "battle/control/BattleControllerLocal.h"
#include "battle/view/MapView.h"
#include "battle/view/VisualUnit.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/MapRepository.h"
#include "sound/SoundRepository.h"

#include <algorithm>

namespace {

constexpr const char* kEnemySpottedSound = "/sound/lookedenemy.ogg";
constexpr const char* kContainerSpottedSound = "/sound/lookedcontainer.ogg";
constexpr const char* kContainerOpenedSound = "/sound/open_inventory.ogg";
constexpr const char* kDoorClosingPlaylist = "/sound/group_door_close.xml";
constexpr const char* kDoorOpeningPlaylist = "/sound/group_door_open.xml";
constexpr const char* kSpotHighlightNode = "/-object/effect/highlight.xml";
constexpr const char* kEnemyHintKey = "gamehint.enemyunit";
constexpr const char* kContainerHintKey = "gamehint.container";
constexpr const char* kBagProtoName = "bag";
// The enemy callout hangs above the unit's figure, in front of it.
constexpr float kEnemyHintX = 0.0f;
constexpr float kEnemyHintRise = -55.0f;
constexpr float kEnemyHintDepth = -20.0f;
// Spot marks and callouts lie on the map's label layer, under the battle screen and the screens over it.
constexpr int32_t kSpotNodeLayer = MapView::kLabelLayer;
// A dropped bag appears this long after the death on its cell, on the core clock.
constexpr int64_t kBagAfterDeathMs = 5000;
// The action mode that a map update keeps.
constexpr int32_t kMapItemsKeptMode = 5;
constexpr int32_t kUnitFacingCount = 8;
// A container in this state shows its callout and keeps terrain in front of it see-through while hints are on.
constexpr int8_t kClosedContainerState = 1;
// Traps: hidden keeps the trap, any other gone state removes it; set off shows a sensor's effect when seen.
constexpr int8_t kTrapHidden = -1;
constexpr int8_t kTrapSetOff = -2;

// One map items update: the records applied in order, then the map, the sight and the routes once.
class MapItemsPass {
public:
    // The map is taken once and stays null when there is no visual map. The container, object and
    // door records are then skipped, while units and traps are still handled.
    explicit MapItemsPass(BattleController& battle)
        : m_battle(battle)
        , m_map(battle.visualMap ? battle.visualMap->GetMap() : nullptr)
    {
    }

    void Apply(const MapDynamicObject& record)
    {
        // After ApplyGone the method for the kind still runs unless the record is done, so those
        // methods must cope with a negative state and with an item that has just been removed.
        if (record.state < 0 && !ApplyGone(record))
            return;
        switch (record.kind) {
        case MapDynamicObject::kKindUnit:
            ApplyUnit(record);
            break;
        case MapDynamicObject::kKindTrap:
            ApplyTrap(record);
            break;
        case MapDynamicObject::kKindContainer:
            ApplyContainer(record);
            break;
        case MapDynamicObject::kKindDestructible:
            ApplyDestructible(record);
            break;
        case MapDynamicObject::kKindDoor:
            ApplyDoor(record);
            break;
        default:
            break;
        }
    }

    void Finish();

private:
    // False when the record is done.
    bool ApplyGone(const MapDynamicObject& record);
    void ApplyUnit(const MapDynamicObject& record);
    void ApplyTrap(const MapDynamicObject& record);
    void ApplyContainer(const MapDynamicObject& record);
    void ApplyDestructible(const MapDynamicObject& record);
    void ApplyDoor(const MapDynamicObject& record);
    void RenewMarkers() const;
    // Something new in sight that stops a walk.
    void Interrupt()
    {
        // Only flags are set here; Finish drops the walk and rebuilds the routes after all records
        // have been applied.
        m_routesChanged = true;
        m_walkInterrupted = true;
    }
    void ScrollTowards(const CellPoint& cell) const
    {
        const Vector3 point = MapView::Instance()->CellToScreen(cell, false);
        MapView::Instance()->ScrollTo(Vector2(-point.x, -point.y), true);
    }
    bool IsSeen(const CellPoint& cell) const
    {
        const IntrusivePtr<Matrix<int32_t>>& seen = m_battle.visibility;
        // Without a visibility matrix, or for a cell outside it, nothing counts as seen.
        return seen && seen->IsInsidePoint(cell) && seen->AtPoint(cell) != 0;
    }
    bool IsTutorial() const { return m_battle.GetGameParams().header.gametype == battle_controller::kTutorialKind; }
    void ScarePets(const CellPoint& cell) const
    {
        if (m_battle.petManager)
            m_battle.petManager->ScarePets(cell);
    }
    IntrusivePtr<SceneNode> MakeCallout(const char* key) const
    {
        const MapView* view = MapView::Instance();
        return view->onHintCalloutRequested ? view->onHintCalloutRequested(Text(key)) : nullptr;
    }
    // The facing a unit record gives; a byte outside the eight directions keeps the figure's own.
    static int32_t FacingOf(const GameUnit& unit, const MapDynamicObject& record);

    BattleController& m_battle;
    IntrusivePtr<Map> m_map;
    // Set when an own unit first appears, so that no later record in this update pulls the view
    // elsewhere.
    bool m_scrolled { false };
    bool m_routesChanged { false };
    bool m_walkInterrupted { false };
    // Passed to RebuildVisibility; set when a unit of the own team has moved or a unit that is no
    // enemy is gone.
    bool m_fullVisibility { false };
    bool m_ownUnitUpdated { false };
    // Each newly spotted thing overwrites this cell, so one update leaves a single highlight, at
    // the last of them.
    CellPoint m_spotCell { -1, -1 };
};

// Takes the object out of the stores it is kept in. It returns false only for a trap that has been
// removed; for the rest the caller goes on to the method for the kind.
bool MapItemsPass::ApplyGone(const MapDynamicObject& record)
{
    if (m_battle.dynamicObjects)
        m_battle.dynamicObjects->RemoveById(record.id);
    if (record.kind != MapDynamicObject::kKindTrap) {
        const IntrusivePtr<MapItem> item = m_map ? m_map->FindItem(record.id) : nullptr;
        if (item)
            m_map->RemoveItem(item);
        else
            LogLine(LogLevelError) << "MapItem not found. ID: " << record.id << ", type: " << record.kind;
    }
    m_routesChanged = true;
    if (record.kind == MapDynamicObject::kKindUnit && m_battle.unitManager) {
        const IntrusivePtr<GameUnit> unit = m_battle.unitManager->FindUnit(record.id);
        if (unit && unit->relation != GameUnit::kRelationEnemy)
            m_fullVisibility = true;
    }
    if (record.kind != MapDynamicObject::kKindTrap || !m_battle.trapManager)
        return true;
    if (record.state == kTrapSetOff && m_battle.visibility && IsSeen(record.cell)) {
        // The trap must be flagged before RemoveTrap below, while it can still be found by its id.
        if (const IntrusivePtr<GameTrap> trap = m_battle.trapManager->FindTrap(record.id))
            trap->removalSeen = true;
    }
    // A hidden trap stays in the manager, and ApplyTrap then moves it off the map.
    if (record.state == kTrapHidden)
        return true;
    m_battle.trapManager->RemoveTrap(record.id);
    return false;
}

// Directions 0 to 7 are accepted. Anything else is logged and replaced by the figure's present
// direction, or by -1 if there is no figure.
int32_t MapItemsPass::FacingOf(const GameUnit& unit, const MapDynamicObject& record)
{
    if (record.extra >= 0 && record.extra < kUnitFacingCount)
        return record.extra;
    LogLine(LogLevelWarning) << "MapDynObj: unit " << record.id << " faces " << record.extra
                             << ", keeping its facing";
    const auto* figure = dynamic_cast<const VisualUnit*>(unit.visual.Get());
    return figure ? figure->GetFaces().GetPose().direction : -1;
}

// Moves the unit and then reacts to the difference between its old and new cell. Negative
// coordinates stand for off the map, which is how a first appearance is told from a step.
void MapItemsPass::ApplyUnit(const MapDynamicObject& record)
{
    const IntrusivePtr<GameUnit> unit = m_battle.FindLivingUnit(record.id);
    if (!unit)
        return;
    // The old cell and the instant move flag are read before SetPosition, so the tests below
    // compare with the state before this record.
    const CellPoint old = unit->GetPosition();
    const bool jumped = unit->visual && unit->visual->instantMove;
    unit->SetPosition(record.cell, FacingOf(*unit, record));
    ScarePets(unit->GetPosition());
    m_battle.OnDangerZone(unit, false);
    const bool moved = !(unit->GetPosition() == old);

    if (unit->relation == GameUnit::kRelationOwn) {
        m_ownUnitUpdated = true;
        // A record that leaves an own unit on its cell cancels the planned path and rebuilds the
        // routes at once, without waiting for Finish.
        if (!moved) {
            m_battle.DropPathPreview();
            m_battle.RebuildRouteManager();
        }
        if (old.x < 0 && !m_scrolled) {
            ScrollTowards(record.cell);
            m_scrolled = true;
        }
        if (record.id == m_battle.selectedUnitId) {
            // After an instant move the unit is selected again, so that the selection follows it
            // to the new cell.
            if (jumped)
                m_battle.SelectUnit(m_battle.selectedUnitId, true);
            if (m_battle.gameScreen)
                m_battle.gameScreen->RefreshUnitPanel(unit);
        }
    }
    m_battle.UpdatePathPreview(0);
    if (record.team == static_cast<uint8_t>(m_battle.ownTeam) && moved)
        m_fullVisibility = true;
    // Units of team 0 move like others but raise no alarm, get no callout and do not scroll the
    // view.
    if (record.team == 0)
        return;

    // An enemy counts as spotted only when it goes from off the map to a cell on it, for example
    // from (-1, -1) to (4, 7). Steps between two visible cells stay silent.
    if (record.team != static_cast<uint8_t>(m_battle.ownTeam) && old.x < 0 && record.cell.x >= 0) {
        Interrupt();
        m_spotCell = record.cell;
        PlaySound(kEnemySpottedSound);
        auto* figure = dynamic_cast<VisualUnit*>(unit->visual.Get());
        // A figure carries at most one callout. It is attached to the figure's node so that it
        // moves along, and listed in the controller as well.
        if (enemyHintsOn && figure && !figure->hint && figure->GetNode()) {
            figure->hint = MakeCallout(kEnemyHintKey);
            if (figure->hint) {
                figure->hint->SetPosition(kEnemyHintX, kEnemyHintRise, kEnemyHintDepth);
                figure->hint->SetLayer(kSpotNodeLayer, true);
                figure->GetNode()->Attach(figure->hint);
                m_battle.enemyHintNodes.push_back(figure->hint);
            }
        }
    }
    // This scroll leaves m_scrolled unset, so a later record can move the view again, unless an
    // own unit has already claimed it.
    if (unit->relation != GameUnit::kRelationOwn && !m_scrolled && !MapView::Instance()->IsCellOnScreen(record.cell))
        ScrollTowards(record.cell);
}

void MapItemsPass::ApplyTrap(const MapDynamicObject& record)
{
    const IntrusivePtr<GameTrap> trap = m_battle.trapManager ? m_battle.trapManager->FindTrap(record.id) : nullptr;
    if (!trap)
        return;
    const CellPoint old = trap->GetPosition();
    // Hiding moves the trap off the map, so an enemy trap that shows up again passes the test
    // below and is announced again.
    const CellPoint cell = record.state == kTrapHidden ? CellPoint(-1, -1) : record.cell;
    trap->SetPosition(cell);
    const bool enemy = record.team != 0 && record.team != static_cast<uint8_t>(m_battle.ownTeam);
    if (enemy && old.x < 0 && cell.x >= 0) {
        m_spotCell = cell;
        Interrupt();
        PlaySound(kEnemySpottedSound);
    }
}

// Looks the container up by cell rather than by id. One that is already there takes on the
// record's state and id; an empty cell may get a new bag.
void MapItemsPass::ApplyContainer(const MapDynamicObject& record)
{
    if (!m_map)
        return;
    m_map->dirty = true;
    const IntrusivePtr<MapItem> item = m_map->FindItemAt(record.cell, MapObjectProto::kTypeContainer, false);
    if (!item) {
        // No bag is made if the id already exists on another cell or the record says that it is
        // gone. Without the second test a container just removed by ApplyGone would come back as a
        // bag.
        if (m_map->FindItem(record.id) || record.state < 0)
            return;
        const IntrusivePtr<MapObjectProto> proto = MapRepository::Instance()->GetMapObjectProto(kBagProtoName);
        if (!proto)
            return;
        auto bag = MakeCounted<MapItem>(record.cell, proto);
        bag->id = record.id;
        if (!bag->SetState(record.state, 0))
            return;
        int64_t delay = 0;
        const IntrusivePtr<GameUnit> dead
            = m_battle.unitManager ? m_battle.unitManager->FindDeadUnitAt(record.cell) : nullptr;
        if (dead && !dead->hasLeft) {
            const int64_t now = Application::Instance()->GetTimer()->GetTime();
            // The bag waits for what is left of the five seconds: with a death at 20000 and the
            // clock at 21500 the delay is 3500, and from 25000 on it is 0. Without a dead unit on
            // the cell, or if that unit has left, the bag appears at once.
            delay = std::clamp<int64_t>(dead->deathTime + kBagAfterDeathMs - now, 0, kBagAfterDeathMs);
        }
        m_map->AddItem(bag, static_cast<int32_t>(delay));
        return;
    }
    // State 0 means that the container has not been seen yet. The test must come before SetState
    // below, which overwrites that state.
    if (item->GetState() == 0) {
        // A dropped bag or anything in the tutorial comes into sight without stopping a walk.
        if (!item->IsBag() && !IsTutorial())
            Interrupt();
        m_spotCell = record.cell;
        PlaySound(kContainerSpottedSound);
        if (containerHintsOn && record.state == kClosedContainerState) {
            if (IntrusivePtr<SceneNode> callout = MakeCallout(kContainerHintKey)) {
                MapView::Instance()->PlaceNode(item->cell, callout, 0, kSpotNodeLayer);
                m_battle.containerHintNodes.push_back(callout);
            }
        }
    } else if (m_battle.visibility && IsSeen(item->cell)) {
        PlaySound(kContainerOpenedSound);
    }
    item->SetState(record.state, 0);
    // Taking over the record's id lets a later gone record find this item, since ApplyGone
    // searches by id.
    item->id = record.id;
}

// Works like the container case but never creates an object: with nothing on the cell, the record
// is dropped. Hit points are taken from the record each time.
void MapItemsPass::ApplyDestructible(const MapDynamicObject& record)
{
    if (!m_map)
        return;
    m_map->dirty = true;
    const IntrusivePtr<MapItem> item = m_map->FindItemAt(record.cell, MapObjectProto::kTypeDestructible, false);
    if (!item)
        return;
    if (item->GetState() == 0) {
        if (!IsTutorial())
            Interrupt();
        m_spotCell = record.cell;
        PlaySound(kContainerSpottedSound);
    }
    item->SetState(record.state, 0);
    item->SetHitPoints(record.hp);
    item->id = record.id;
}

void MapItemsPass::ApplyDoor(const MapDynamicObject& record)
{
    if (!m_map)
        return;
    m_map->dirty = true;
    const IntrusivePtr<MapItem> item = m_map->FindItemAt(record.cell, MapObjectProto::kTypeDoor, false);
    if (!item) {
        LogLine(LogLevelError) << "MapDynObj: Unknown Gate ID: " << record.id;
        return;
    }
    // Any door record may open or close a way, so the routes are rebuilt even if the state turns
    // out to be the same.
    m_routesChanged = true;
    ScarePets(item->cell);
    item->SetState(record.state, 0);
    item->id = record.id;
    // The door is heard only if its cell is in sight and no view zone was on display when the
    // update began. State 0 plays the closing sounds, any other state the opening ones.
    if (m_battle.viewZoneShown || !IsSeen(item->cell))
        return;
    if (IntrusivePtr<Playlist> sound
        = SoundRepository::Instance()->GetPlaylist(record.state == 0 ? kDoorClosingPlaylist : kDoorOpeningPlaylist))
        sound->Play();
}

// Needs a map, which Finish checks before the call. Sets markers for units of other teams, for
// closed containers while hints are on, and for shown player marks.
void MapItemsPass::RenewMarkers() const
{
    if (m_battle.unitManager) {
        for (const IntrusivePtr<GameUnit>& unit : m_battle.unitManager->GetUnits()) {
            // The bounds test leaves out units that are in play but stand off the map at negative
            // coordinates.
            if (unit->IsInPlay() && unit->team != m_battle.ownTeam && m_map->IsInBounds(unit->cell))
                m_map->SetMarker(unit->cell, 0, 0);
        }
    }
    if (containerHintsOn) {
        for (const IntrusivePtr<MapItem>& item : m_map->FindItemsOfType(MapObjectProto::kTypeContainer)) {
            if (item->GetState() == kClosedContainerState)
                m_map->SetMarker(item->cell, 0, 0);
        }
    }
    if (m_battle.markManager) {
        // A hidden mark's marker stays where the mark withdrew it.
        for (const auto& [playerId, mark] : m_battle.markManager->GetMarks()) {
            if (mark && mark->IsShown())
                m_map->SetMarker(mark->GetCell(), mark->GetMarkerKey(), 0);
        }
    }
}

// The order matters: markers are set before the view is refreshed, and visibility and passability
// are renewed before the walk goes on or the routes are rebuilt.
void MapItemsPass::Finish()
{
    if (m_map) {
        RenewMarkers();
        m_battle.visualMap->Refresh();
    }
    m_battle.RebuildVisibility(m_fullVisibility);
    if (m_map)
        m_battle.passability = m_map->GetPassability(1);
    // An own unit's record lets the walk take its next step, unless something spotted in the same
    // update has stopped it.
    if (m_ownUnitUpdated && !m_walkInterrupted && m_battle.wayPointWalker)
        m_battle.wayPointWalker->Step();
    if (IsOwnUnit(m_battle.selectedUnitId)) {
        if (m_walkInterrupted && m_battle.wayPointWalker) {
            // Copied before the path is dropped, so the panel can still be refreshed for this unit
            // whatever happens to the walker.
            const IntrusivePtr<GameUnit> walking = m_battle.wayPointWalker->unit;
            m_battle.DropPathPreview();
            if (walking && walking->unit && walking->unit->unitId == m_battle.selectedUnitId && m_battle.gameScreen)
                m_battle.gameScreen->RefreshUnitPanel(walking);
        }
        // Routes are rebuilt only while an own unit is selected, and once however many records
        // asked for it.
        if (m_routesChanged)
            m_battle.RebuildRouteManager();
    }
    if (m_spotCell.x >= 0)
        MapView::Instance()->PlaceNode(
            m_spotCell, NodeTemplateCache::Instance()->Spawn(kSpotHighlightNode, 0), 0, kSpotNodeLayer);
    // Cleared only now, because ApplyDoor reads it to keep doors quiet while the zone is shown.
    m_battle.viewZoneShown = false;
    if (m_battle.actionMode != kMapItemsKeptMode)
        m_battle.SetActionMode(0, 0);
    // The script is bound on the first update that has a map; once it holds one, it is left alone.
    if (m_battle.script && !m_battle.script->map && m_map)
        m_battle.script->Bind(m_battle.unitManager, m_map);
}

} // namespace

// Runs one pass over the whole list, whose entries must not be null. An empty list still goes
// through Finish, so the view is refreshed and the action mode may be reset.
bool BattleController::OnMapItemsUpdate(const std::vector<IntrusivePtr<MapDynamicObject>>& objects)
{
    // The probe receives the count followed by the ids: records 7, 8 and 9 give 3, 7, 8, 9.
    std::vector<int64_t> arguments { static_cast<int64_t>(objects.size()) };
    for (const IntrusivePtr<MapDynamicObject>& object : objects)
        arguments.push_back(object->id);
    Probe("OnMapItemsUpdate", arguments);
    ExtendReplayHold(kMapItemsHoldMs);
    // The store takes in the full list before the pass starts, so that ApplyGone can then remove
    // the ids that are gone.
    if (dynamicObjects)
        dynamicObjects->Update(objects);
    MapItemsPass pass(*this);
    for (const IntrusivePtr<MapDynamicObject>& object : objects)
        pass.Apply(*object);
    pass.Finish();
    return true;
}
