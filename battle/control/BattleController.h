#pragma once

#include "battle/control/BattleStartBody.h"
#include "battle/view/BirdManager.h"
#include "battle/view/GameScreen.h"
#include "battle/view/MarkManager.h"
#include "battle/view/UnitWayPointManager.h"
#include "battle/view/VisualMap.h"
#include "battle/view/VisualPetManager.h"
#include "client/BattleSession.h"
#include "client/MessageDispatch.h"
#include "core/app/Application.h"
#include "core/log/Log.h"
#include "core/log/QueueOverflow.h"
#include "core/net/DataGram.h"
#include "core/object/Singleton.h"
#include "core/util/CellPoint.h"
#include "core/util/Matrix.h"
#include "core/util/Vector2.h"
#include "gui/GUIComponent.h"
#include "gui/PopupScreen.h"
#include "media/SceneNode.h"
#include "model/lobby/ClanDataStorage.h"
#include "model/world/GameParams.h"
#include "model/world/GameScript.h"
#include "model/world/GameTurnManager.h"
#include "model/world/GameUnitManager.h"
#include "model/world/Map.h"
#include "model/world/MapDynamicObject.h"
#include "model/world/MapDynamicObjectManager.h"
#include "model/world/MapSetting.h"
#include "model/world/RouteManager.h"
#include "model/world/ShotTarget.h"
#include "model/world/SoundSurround.h"
#include "model/world/TrapManager.h"
#include "model/world/Unit.h"
#include "model/world/UnitStatusBlock.h"
#include "rules/Stuff.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The tutorial's equipment hint was shown in this battle.
inline bool equipHintShown = false;
// The container and the enemy-unit hint callouts are still to be shown in this battle.
inline bool containerHintsOn = false;
inline bool enemyHintsOn = false;

// The client side of a battle: its parameters, the managers of its world and presentation, the queue of battle
// messages replayed one per frame, the input locks, the selection and the overlay nodes. Made once at start-up,
// it serves battle after battle; EndBattle returns it to idle.
class BattleController : public BattleSession {
public:
    // Far more than a battle's replay ever holds back; past either limit the oldest message goes.
    static constexpr size_t kMaxQueuedMessages = 100000;
    static constexpr int64_t kMaxQueuedBytes = 16 << 20;

    // How long an event holds the replay, in game-timer milliseconds. Map items only raise a pending hold; the
    // others replace it.
    static constexpr int64_t kMapMarksHoldMs = 1000;
    static constexpr int64_t kUnitEventHoldMs = 200;
    static constexpr int64_t kDamageHoldMs = 200;
    // An ordinary shot's; grenades, rockets and mines hold for their own effect time.
    static constexpr int64_t kShotHoldMs = 300;
    static constexpr int64_t kDeathHoldMs = 100;
    static constexpr int64_t kMapItemsHoldMs = 290;
    // A refused chest, door or trap action shows its floating text this long.
    static constexpr int64_t kRefusedActionHoldMs = 200;
    // No one message holds the replay longer, whatever the server sent.
    static constexpr int64_t kMaxReplayHoldMs = 10000;

    // Keeps the exit hook and the log in force now to give them back after each battle, and stays the
    // activation hook for the program's life. Installs itself as the session's battle and its state as the
    // world's battle state for its lifetime.
    BattleController();
    ~BattleController() override;

    static BattleController* Instance() { return Singleton<BattleController>::Instance(); }

    // The window became active again: the click that brought it forward triggers no battle action.
    void OnAppActivated();
    // The exit hook during a battle: the quit popup instead of quitting. A termination signal ends the battle
    // and leaves the answer to the program's own hook.
    bool OnExitRequest();

    void Update() override;
    // Only battle messages (500..528) are queued.
    void QueueDatagram(const IntrusivePtr<DataGram>& message) override;
    // Back to idle; the queue stays.
    void EndBattle() override;
    void ClearQueue() override;
    // Resets the action mode in a battle and removes the battle-side popups and the screens a battle hides.
    void ClosePopups();

    // Replay: with id 0 whether anything is queued, else whether a message of that id is. Constant time: the
    // way-point walker asks every frame.
    bool HasQueuedDatagram(int32_t id) const;
    // Hands the oldest queued message to its handler once the hold has passed; one per call.
    void DispatchNextDatagram();
    // The replay takes nothing before the game timer reaches this.
    int64_t GetHoldUntil() const { return m_holdUntil; }
    // Holds the replay for the milliseconds from now (at most kMaxReplayHoldMs), also when a later hold was pending.
    void HoldReplay(int64_t milliseconds);
    // Holds the replay at least that long (at most kMaxReplayHoldMs); a later pending hold stays.
    void ExtendReplayHold(int64_t milliseconds);

    // Run at the switch point of the transition to the battle screen: builds the battle from the start body. A body
    // that is cut, has bytes left over, names no map setting or leaves the own player out of the participants starts
    // nothing: the battle stays idle, the session drops that battle's messages and onStartRefused is asked.
    void StartBattle();
    // Asked when a start is refused, with the text that tells the player why: the way back to the lobby. The handlers
    // install it at start-up.
    std::function<void(const std::string& text)> onStartRefused;
    // The trigger script's callback in a tutorial battle.
    static void OnTutorialTrigger(IntrusivePtr<GameScript> script, std::string trigger);
    // The close callback of the tutorial's action-point hint: the script's unit selection action, then the button
    // callouts without a unit.
    static void OnApHintClosed();
    // The tutorial's hint about action points for an own living unit, while the tutorial waits for the first
    // selection; clearCellHint takes the map's cell hint down with it.
    void ShowApTutorialHint(int64_t unitId, bool clearCellHint);
    // A player new to the game, or a tutorial battle: the tutorial's hints are offered.
    bool IsTutorialHintTime() const;
    // The tutorial's start hint closed: the hint to select the second unit.
    static void OnStartHintClosed();
    // The tutorial's container hint closed: the map view back on the game timer.
    static void OnContainerHintClosed();
    void RebuildVisibility(bool fromScratch);

    // What the server's battle messages change. False where the message names no such participant or unit.
    bool OnPlayerQuit(int64_t playerId);
    bool SetPlayerByte(int64_t playerId, int8_t flags);
    bool SetPlayerValue(int64_t playerId, uint32_t value);
    bool UpdateUnitState(int64_t unitId, const OutfitInfo& outfit);
    // Only the events of a door, the items or the inventory show a hint and hold the replay, in the own turn.
    bool OnUnitEvent(int64_t unitId, uint8_t mainPoints, uint8_t bonusPoints, int8_t event);
    // Shows and applies one change of a unit's or map item's condition; false for an unknown id.
    bool OnDamage(int64_t unitId, const UnitStatusBlock& condition, int32_t effectFlags, int8_t sourceType,
        int8_t armourWear);
    // Plays the death of every unit newly fallen.
    void ProcessDeaths();
    // Pays an own unit's shot and stages what is seen and heard of it; the replay waits for its effects.
    bool OnShotResult(const ShotRecord& shot);
    // A grenade's or rocket's flight with its explosion and shake; hold becomes the flight time, at most the
    // longest flight on the map and kMaxReplayHoldMs. Only the part over the map is drawn, the explosion only on it.
    void ShowShotEffects(const CellPoint& from, const CellPoint& to, const WeaponProto& prototype, int32_t& hold);
    void ClearEnemyHintNodes();
    // Takes down the container hint callouts for the rest of the battle.
    void ClearOverlayNodes();
    bool OnMapItemsUpdate(const std::vector<IntrusivePtr<MapDynamicObject>>& objects);
    // A turn time past the int32 range is kept as the largest int32. False before the battle is set up.
    bool OnNextTurn(int64_t playerId, uint32_t turnTime, uint16_t zoneStage);
    // Ends the own turn once its time is used up or no own unit has action points left; looks once a second.
    void CheckAutoEndTurn();
    // The next own living unit with action points (any unit with anyUnit); keepCurrent stays on a selected one.
    bool SelectNextUnit(bool anyUnit, bool keepCurrent);
    // Makes the own living unit the selected one; id 0 clears the selection and gives false.
    bool SelectUnit(int64_t unitId, bool scroll);
    void UpdateUnits();
    // Leaves an attack battle: the "/attack" chat command with the own nick.
    void SendAttackCommand();
    // Swaps the unit's two weapons; only the first switch after an action request costs points.
    bool OnWeaponSwitched(int64_t unitId);
    // A look through an optic at the cell: its zone shows and, unless the player only watches, the sight widens.
    bool OnViewZoneUpdate(int64_t unitId, const CellPoint& cell, int16_t protoId);
    bool OnItemConsumed(int64_t unitId, int64_t itemId);
    // An area scan from the corner cell: the sweep, and for the own side the unseen cells where units were found.
    // The square ends at the map's far edge; false, with only the last scan taken down, for a size below 1.
    bool OnMapMarks(int64_t id, const CellPoint& centre, uint16_t value, const std::vector<CellPoint>& cells);
    bool OnTrapPlaced(int64_t ownerId, uint16_t team, int16_t protoId, int64_t trapId, uint16_t value);
    void AddMarkObject(const IntrusivePtr<PlayerItem>& participant);
    // The unit's mark of the dangerous zone and, for an own unit in it, its hint; force builds the hint again.
    void OnDangerZone(const IntrusivePtr<GameUnit>& unit, bool force);
    // Ends the walk in progress; the unit stays where it is.
    void DropPathPreview();
    // The selected unit's route search: units and armed traps of other teams block.
    void RebuildRouteManager();
    // The way to the cursor cell the points pay and the rest; 0 only removes the preview.
    void UpdatePathPreview(int32_t actionPoints);
    // The callouts over the battle screen's buttons for the selected unit (or none), in the tutorial and for a
    // player new to the game; at the tutorial's second step also the hint which unit to send to the first zone.
    void UpdateTutorialInventory(const IntrusivePtr<GameUnit>& unit);
    // The unit's overload icon; in the tutorial, once a unit holds a real weapon, the hint about equipment.
    void UpdateTutorialEquip(const IntrusivePtr<GameUnit>& unit);
    // Shows the open unit inventory's unit again.
    void RefreshItemScreen();
    // Asked by RefreshItemScreen; the handlers install it at start-up.
    std::function<void()> onItemScreenRefreshRequested;
    // Asked for a notice popup: with log the text is also a warning, with relaunch closing it restarts the program.
    // The handlers install it at start-up.
    std::function<void(const std::string& text, bool log, bool relaunch)> onMessagePopupRequested;
    // Asked on the switch to a battle: an open storage screen is not to send its pending changes.
    std::function<void()> onStorageChangesWithheld;

    // Action modes: what the next click on the map does.
    enum EActionMode : int32_t {
        kModeNone = 0,
        kModeUseItem = 1,
        kModeAreaAttack = 3,
        kModeMedkit = 4,
        kModePetCommand = 5,
        kModeTeleport = 6,
        kModeVampirism = 7,
        kModeSatellite = 8,
    };
    // Pet commands a battle allows; the pet button turns disabled from then on.
    static constexpr int32_t kMaxPetCommands = 100;

    // One click on a map cell: primary for the left button. The walker's click at the end of a walk is forced past
    // the action lock.
    void PerformAction(const CellPoint& cell, bool primary, bool forced);
    // Item id 0 stands for the selected unit's weapon; a mode other than 0 locks actions for a moment.
    void SetActionMode(int32_t mode, uint16_t itemId);
    // A toolbar item: true when a mode was entered or a request went out. A medkit with pickTarget may go to a mate.
    bool UseItem(uint16_t itemId, bool pickTarget);
    // The first weapon slot of an area weapon; true when the area attack mode was entered.
    bool EnterSplashAttackMode();
    void TogglePetCommandMode();

    // What a shot of the unit at the cell would do, or why it would be refused; the zone is drawn with it.
    std::string BuildAttackHint(const IntrusivePtr<GameUnit>& unit, const CellPoint& cell);
    // The weapon's range rings, blast ring or sector and the cells the shot would hit; without unit or weapon only
    // the previous drawing goes.
    void ShowShotZone(const IntrusivePtr<GameUnit>& unit, const CellPoint& cell, const IntrusivePtr<Stuff>& weapon,
        bool alwaysShowRings);
    // The line of a shot that an obstacle stops; a negative from.x only removes it.
    void ShowDamagedCells(const CellPoint& from, const CellPoint& to);

    // The cell under the mouse; force recomputes the hover on the same cell. Whether the cell marker is shown.
    bool UpdateCursorCell(const CellPoint& cell, bool force);
    // The item exchange buttons beside the selected unit's mates; true when one was made.
    bool ShowExchangeButton(bool removeOnly);
    // An own living unit's inventory, unless the inventory is locked.
    void OpenUnitInventory(int64_t unitId);
    // Asked with the unit's team slot to push its inventory screen; the handlers install it at start-up.
    std::function<void(int32_t slot)> onUnitInventoryRequested;
    // The AP cost beside a screen point, with the battle screen's action point row; the selected living unit.
    IntrusivePtr<GameUnit> ShowApCostLabel(
        const Vector2& position, int32_t mode, int32_t value, int32_t cost, bool relative);
    // The selected own unit's weapon switch or ability 0 or 1 in the own turn, when its points allow; whether sent.
    bool RequestWeaponSwitch();
    bool RequestAbility(uint32_t index);
    // The cell lies on the map and nothing stands in the way there.
    bool IsCellFree(const CellPoint& cell) const;
    // The cell lies in the dangerous border zone; never without a zone or off the map.
    bool IsInDangerZone(const CellPoint& cell) const;
    // The map's width and height in cells; (0, 0) without a map.
    CellPoint GetMapSize() const;
    // The nearest seen free cell diagonally beside an unseen free one, ring by ring up to 19 cells; (-1, -1) when
    // there is none.
    CellPoint FindNearestFreeCell(const CellPoint& cell) const;
    // A translucent quad over the cells from the corner across the size; null for an empty size.
    IntrusivePtr<SceneNode> ShowCellArea(const CellPoint& corner, const CellPoint& size, uint32_t colour);
    // What a click on the cursor cell would do: the cursor, the hint, the zones and the cost.
    void OnMapMouse();
    // A circle of the radius (in cells) round the centre; colour 0 keeps the template's own.
    void ShowViewZone(const CellPoint& centre, float radius, uint32_t colour);
    // The optic's view circle round the centre, red when it would show nothing new.
    void ShowOpticZone(
        const IntrusivePtr<GameUnit>& unit, const CellPoint& centre, const IntrusivePtr<Stuff>& optic, bool ok);
    // The cost label's text: the cost, or with relative what stays of the points, signed.
    static std::string FormatApCost(int32_t points, int32_t cost, bool relative);

    // Test hook: told each event operation's name and its arguments as numbers.
    using EventProbe = std::function<void(const std::string& operation, const std::vector<int64_t>& arguments)>;
    void SetEventProbe(EventProbe probe) { m_eventProbe = std::move(probe); }

    bool IsRunning() const override { return m_running; }
    bool IsWeaponSwitchCharged() const { return m_weaponSwitchPaid; }
    void SetWeaponSwitchCharged(bool charged) override { m_weaponSwitchPaid = charged; }
    void SetRunning(bool running) { m_running = running; }
    size_t GetQueueSize() const { return m_queue.size(); }
    // The bodies' bytes of the queued messages.
    int64_t GetQueuedBytes() const { return m_queuedBytes; }
    int64_t GetDroppedMessages() const { return m_overflow.GetDropped(); }
    // The oldest queued message, or null.
    IntrusivePtr<DataGram> GetOldestQueued() const { return m_queue.empty() ? nullptr : m_queue.front().message; }
    // The running battle's game id and flags word, from its game parameters.
    int64_t GetGameId() const { return m_params.header.gameId; }
    int16_t GetBattleFlags() const override { return static_cast<int16_t>(m_params.header.flags); }
    const GameParams& GetGameParams() const { return m_params; }
    // The pre-game room's header; the map setting and the seed stay.
    void SetGameHeader(const GameParamsHeader& header) { m_params.header.CopyFrom(header); }
    // The current header, edited in place by the pre-game room's settings.
    GameParamsHeader& GetGameHeader() { return m_params.header; }
    // At battle start: the received parameters replace the own ones.
    void SetGameParams(const GameParams& params) { m_params = params; }

    // Input locks: deadlines on the core clock; a new lock replaces the old deadline.
    void LockActions(int32_t milliseconds) override;
    bool AreActionsLocked() const;
    void LockInventory(int32_t milliseconds) override;
    bool IsInventoryLocked() const;
    int64_t GetActionLockUntil() const { return m_actionLockUntil; }
    int64_t GetInventoryLockUntil() const { return m_inventoryLockUntil; }

    int64_t GetBattleStartTime() const override { return battleStartTime; }
    IntrusivePtr<GameUnit> FindLivingUnit(int64_t unitId) const override;
    int64_t GetTurnPlayerId() const override { return turnPlayerId; }
    void EndOwnTurn() override;
    void CountPetCommand() override { ++petCommandCount; }

    // Body of the battle-start message until the battle start has read it.
    IntrusivePtr<BaseFile> startMessage;
    // The previewed path lies within the selected unit's reach.
    bool pathInReach { false };
    // An optic's extra view zone is in effect.
    bool viewZoneShown { false };
    // Core-clock times: the battle's beginning (the server's elapsed time taken off) and the start's own run.
    int64_t battleStartTime { 0 };
    int64_t startAppliedTime { 0 };
    // The map cell under the mouse cursor.
    CellPoint cursorCell { -1, -1 };
    ShotRecord lastShot;
    // Map marks sent in this battle.
    int32_t petCommandCount { 0 };
    // The local player's team.
    int8_t ownTeam { 0 };
    int64_t selectedUnitId { 0 };
    // The participant whose turn it is; 0 once the local player has ended the turn.
    int64_t turnPlayerId { 0 };
    // Width in cells of the dangerous border zone; 0 when there is none.
    int16_t dangerZoneMargin { 0 };
    // -1 none; any other value: a clan feature was used in this turn.
    int32_t usedClanFeature { -1 };
    // The clan feature armed for the next shot; -1 none.
    int32_t armedClanFeature { -1 };
    IntrusivePtr<GameScreen> gameScreen;
    IntrusivePtr<GameUnitManager> unitManager;
    IntrusivePtr<TrapManager> trapManager;
    IntrusivePtr<GameTurnManager> turnManager;
    IntrusivePtr<BirdManager> birdManager;
    IntrusivePtr<VisualPetManager> petManager;
    IntrusivePtr<MarkManager> markManager;
    // The map setting's positional sound, if it has one.
    IntrusivePtr<SoundSurround> ambientSound;
    // Doors and gates of the map.
    IntrusivePtr<MapDynamicObjectManager> dynamicObjects;
    // Holds the generated map.
    IntrusivePtr<VisualMap> visualMap;
    int64_t lastUnitRefresh { 0 };
    // The tutorial's last step and its time.
    int64_t tutorialTime { 0 };
    int32_t tutorialStep { 0 };
    // The local player only watches the battle.
    bool spectator { false };
    // No two participants share a team.
    bool soloTeams { false };
    bool clanFeaturesEnabled { false };
    // The clans taking part.
    IntrusivePtr<ClanDataStorage> clanData;
    // Per cell: the own side sees it.
    IntrusivePtr<Matrix<int32_t>> visibility;
    IntrusivePtr<Matrix<int32_t>> passability;
    // The selected unit's walk in progress.
    IntrusivePtr<UnitWayPointManager> wayPointWalker;
    // Hint callouts beside containers and spotted enemy units.
    std::vector<IntrusivePtr<SceneNode>> containerHintNodes;
    std::vector<IntrusivePtr<SceneNode>> enemyHintNodes;
    // The map setting's trigger script, if any.
    IntrusivePtr<GameScript> script;
    // The battle screen takes a redrawn minimap on its next run and clears this.
    bool minimapChanged { false };
    IntrusivePtr<SceneNode> minimapNode;
    IntrusivePtr<SceneNode> minimapUnitsNode;
    // Items whose icons carry the hot mark.
    std::set<int64_t> hotItemIds;
    // The check value the map generator is to end with; 0 once checked.
    int32_t expectedMapCheck { 0 };
    // The offer to leave the battle may still be shown.
    bool leaveOfferPending { false };
    // Overlay nodes: the selected unit's marker, the previewed route, the cells a shot would damage and the
    // optic's view zone.
    IntrusivePtr<SceneNode> selectionNode;
    IntrusivePtr<SceneNode> pathNode;
    IntrusivePtr<SceneNode> damagedCellsNode;
    IntrusivePtr<SceneNode> viewZoneNode;
    // The selected unit's route search.
    IntrusivePtr<RouteManager> routeManager;
    // Extra view zones that widen the own side's sight.
    std::vector<ViewZone> viewZones;
    // Item exchange buttons beside units.
    std::array<IntrusivePtr<GUIComponent>, 3> exchangeButtons;
    // The application's log, given back at battle end.
    IntrusivePtr<Log> savedLog;
    // The AP cost label at the cursor, the view or shot zone (or a framed area of cells) and the shot zone's
    // second part.
    IntrusivePtr<SceneNode> apCostNode;
    IntrusivePtr<SceneNode> zoneNode;
    IntrusivePtr<SceneNode> shotZoneNode;
    int32_t actionMode { 0 };
    // Prototype id of the item the current action uses.
    uint16_t actionItemId { 0 };
    // The exit hook in force before the battle's, given back at battle end.
    Application::ExitHook savedExitHook { nullptr };

    // Battle requests: an end of turn waits for the item screens.
    bool endTurnPending { false };

    // The stacked count of the first ammunition the weapon takes from the unit's container.
    static int32_t CountAmmo(const GameUnit& unit, const IntrusivePtr<Stuff>& weapon);
    // The line that tells whose turn begins: the own, or the participant's, his nick in his team's colour.
    static std::string TurnAnnouncement(const PlayerItem& participant, bool isOwn);

private:
    void Probe(const char* operation, const std::vector<int64_t>& arguments) const;
    // The steps of OnShotResult: an own unit's points, ammunition and wear (false without the weapon that fired),
    // the shooter's turn, muzzle and smoke, the white flash and a notice rising at a cell.
    bool PayForShot(GameUnit& unit, const ShotRecord& shot, const IntrusivePtr<Stuff>& shotItem);
    void ShowMuzzle(GameUnit& unit, const CellPoint& to, int32_t type);
    // A projectile's flight time over the distance in cells, capped as ShowShotEffects says.
    int32_t FlightHoldMs(double distance, int32_t msPerCell) const;
    void ShowBlindingFlash(int32_t hold);
    void ShowShotNotice(const char* effectPath, const char* key, bool killer, const CellPoint& cell, int32_t delay);
    // The arrow from the last shot's cell towards the hit cell.
    void ShowDamageArrow(const CellPoint& cell);
    // The steps of PerformAction; each true when the click was taken.
    bool PerformClanFeature(const CellPoint& cell, const IntrusivePtr<GameUnit>& selected,
        const IntrusivePtr<GameUnit>& target);
    bool PerformAttack(const CellPoint& cell, const GameUnit& actor, bool ctrl, const IntrusivePtr<GameUnit>& target,
        int64_t now);
    bool OpenChestOrDoor(const CellPoint& cell, const GameUnit& actor);
    void StartWalk(const CellPoint& cell);
    // A refused action's text fading on the cell; the replay waits a moment.
    void ShowRefusal(const char* key, const CellPoint& cell);
    bool IsWalking() const { return wayPointWalker != nullptr; }
    bool IsOwnTurn() const;
    // The weapon of the unit's first slot, or one of the action item's prototype when that is another weapon.
    IntrusivePtr<Stuff> GetActionWeapon(const GameUnit& unit) const;
    // The level of a clan feature of the unit's owner, or of the turn's participant; 0 when there is none.
    int8_t GetClanFeatureLevel(int64_t playerId, size_t feature) const;
    void SetHoverCursor(int32_t cursor);
    IntrusivePtr<SceneNode> BuildRangeRings(const Stuff& weapon, const GameUnit& unit) const;
    IntrusivePtr<SceneNode> BuildSector(const Stuff& weapon, const GameUnit& unit, const CellPoint& cell, float spread) const;
    IntrusivePtr<SceneNode> BuildHitCells(const ShotTargetList& hits, bool inRange);
    // The steps of StartBattle, in order.
    void RefuseStart(const char* reason, const char* reasonKey, const BattleStartBody& body);
    void Begin(const BattleStartBody& body);
    void BuildWorld(const MapSetting& setting);
    void OpenBattleLog();
    void PlaceUnits(const BattleStartBody& body);
    void PlaceUnit(const IntrusivePtr<GameUnit>& unit);
    void Dress(const BattleStartBody& body, const MapSetting& setting);
    void SpawnBirds(const MapSetting& setting);
    void AddPets(const IntrusivePtr<Player>& own);
    void QueueStartNotices(const IntrusivePtr<Player>& own);
    bool MayOfferLeave(const BattleStartBody& body, const IntrusivePtr<Player>& own) const;
    IntrusivePtr<PlayerItem> FindOwnParticipant() const;
    IntrusivePtr<DataGram> TakeOldest();
    // The steps of Update after the replay.
    void AttractBirds(int64_t gameNow);
    void ShowChatAnnouncement();
    void CheckMap(int64_t coreNow);
    void UpdateLeaveOffer(int64_t coreNow);
    void ShowLeaveOffer(bool freeLeave);
    void CheckTutorialEnd(int64_t coreNow);
    void AnnounceTurn(const PlayerItem& participant, bool isOwn);
    // The minimap dot of a unit.
    uint32_t GetDotColour(const GameUnit& unit) const;
    // The share of hit points the dangerous zone takes with that protection level.
    static float GetZoneLoss(int8_t protection);
    // What one hover found: the units, the texts, the hint panel, the cost and the cell its label goes to.
    struct Hover {
        IntrusivePtr<GameUnit> selected;
        IntrusivePtr<GameUnit> target;
        float distance { -1.0f };
        std::string text;
        std::string attack;
        IntrusivePtr<SceneNode> node;
        int32_t cost { 0 };
        CellPoint labelCell;
    };
    // The steps of OnMapMouse.
    bool ShowClanFeatureHover(const Hover& hover, const IntrusivePtr<PlayerItem>& participant);
    int8_t GetHoverInsight(const IntrusivePtr<GameUnit>& target, Map& map) const;
    void ShowItemHover(Hover& hover, const IntrusivePtr<StuffProto>& proto, bool ctrl, bool trapOrObject, Map& map);
    void ShowObjectHover(Hover& hover, Map& map);
    // The walk preview of a cursor move.
    void PreviewHoveredWalk(const CellPoint& cell);
    // The passability with units and armed foreign traps blocked.
    IntrusivePtr<Matrix<int32_t>> BuildRouteCosts() const;
    // The unit's translucent figure on the cell, turned from the cell before.
    void AddGhost(const GameUnit& unit, const CellPoint& cell, const CellPoint& from);
    // A player, not a watcher, in the first tutorial.
    bool IsTutorialPlayer() const;
    // What one trigger of the tutorial's script shows.
    void RunTutorialTrigger(const GameScript& running, const std::string& trigger);
    // The cell hint of the tutorial's second step: the last unit still to go to the first zone, or the zone.
    void ShowStepTwoGuidance(const Player& own);
    // The exchange button's click: the item exchange with the own unit of the button's team slot.
    void OnExchangeButton(const GUIComponent& button);

    EventProbe m_eventProbe;

    GameParams m_params;
    // The generator's dynamic objects until the start hands them on.
    MapDynamicObjectList m_generatedObjects;
    int64_t m_actionLockUntil { 0 };
    int64_t m_inventoryLockUntil { 0 };
    // Game-timer time before which the replay takes no further message.
    int64_t m_holdUntil { 0 };
    // The AP of a weapon switch were charged since the last action request.
    bool m_weaponSwitchPaid { false };
    // Kept beside the message so that the take does not reach into it.
    struct QueuedMessage {
        IntrusivePtr<DataGram> message;
        int32_t bytes { 0 };
        uint16_t type { 0 };
    };
    // Battle messages waiting for replay, oldest first.
    std::deque<QueuedMessage> m_queue;
    // Queued messages per battle id, from kBattleMessageFirst.
    std::array<uint32_t, kBattleMessageLast - kBattleMessageFirst + 1> m_queuedById {};
    int64_t m_queuedBytes { 0 };
    QueueOverflow m_overflow;
    // While set the dispatcher queues battle messages instead of handling them.
    bool m_running { false };
    // Game-timer times of the last bird call and the last automatic end-of-turn check.
    int64_t m_lastBirdCall { 0 };
    int64_t m_lastAutoEndCheck { 0 };
    // The leave offer's popup and the countdown it shows.
    IntrusivePtr<PopupScreen> m_leaveOffer;
    int32_t m_leaveCountdown { 0 };
};
