/*
 * Builds a running battle with a small, fixed board for test cases to act on. The constructor
 * enters the lobby, loads extra items, and starts a battle from a composed start message; Arrange
 * then swaps the generated map for a hand-made one and places units, items and traps. Reset puts
 * only the control state back, so a case can try several action modes on one board. The board
 * depends on the order inside Arrange, since routes are computed from the map and the actor's
 * cell.
 */
#include "ActionBattle.h"

#include "support/MapObjectText.h"
#include "gui/PopupLayoutPaths.h"
#include "media/input/InputManager.h"
#include "model/world/GameTrap.h"
#include "model/world/RouteManager.h"
#include "rules/PrototypeRepository.h"
#include "support/BattleStartWire.h"


namespace {

// Setting and seed go both into the start message and into the map check computed for it, so the
// two uses have to stay equal.
constexpr uint16_t kYard = 3;
constexpr uint32_t kSeed = 12345;
constexpr int32_t kStatHp = 2;
constexpr int16_t kFullHp = 40;
constexpr int8_t kActorPoints = 10;

// Item 51001 names 51005 as its grenade launcher, so both belong in this list. Item 51002 has
// equal lowest and highest damage, 15, which leaves no spread in a hit, and 51004 has a damage of
// 0 throughout.
constexpr const char* kTestWeapons = R"(<group>
<stuff><id>51001</id><weapontype>sniperrifle</weapontype><ap>3</ap><distance_min>2</distance_min>
  <distance_max>8</distance_max><damage1_min>10</damage1_min><damage1_max>20</damage1_max>
  <damage2_min>10</damage2_min><damage2_max>20</damage2_max><accuracy1>0.75</accuracy1><accuracy2>0.75</accuracy2>
  <bullet_per_shot>1</bullet_per_shot><supply>49000</supply><optic>50111</optic>
  <grenadelauncher>51005</grenadelauncher></stuff>
<stuff><id>51002</id><weapontype>sniperrifle</weapontype><ap>3</ap><distance_max>8</distance_max>
  <damage1_min>15</damage1_min><damage1_max>15</damage1_max><damage2_min>15</damage2_min><damage2_max>15</damage2_max>
</stuff>
<stuff><id>51003</id><weapontype>grenade</weapontype><ap>2</ap><count>5</count><splashradius>1.5</splashradius>
  <dispersion>1.2</dispersion><distance_max>7</distance_max><damage1_min>10</damage1_min>
  <damage1_max>20</damage1_max><damage2_min>10</damage2_min><damage2_max>20</damage2_max></stuff>
<stuff><id>51004</id><weapontype>shotgun</weapontype><ap>2</ap><angle>0.5</angle><distance_max>6</distance_max>
  <damage1_min>0</damage1_min><damage1_max>0</damage1_max><damage2_min>0</damage2_min><damage2_max>0</damage2_max>
</stuff>
<stuff><id>51005</id><weapontype>grenade</weapontype><isattachment/><ap>4</ap><splashradius>1</splashradius>
  <distance_min>3</distance_min><distance_max>9</distance_max></stuff>
</group>)";

constexpr const char* kKeyItem = "<group><stuff><id>201</id><description>stuff.letter</description></stuff></group>";

// The first number identifies this one item and the second its prototype; two carried items may
// share a prototype but need different ids.
IntrusivePtr<Stuff> Carried(int64_t id, uint16_t protoId, int16_t count = 1)
{
    IntrusivePtr<Stuff> item = MakeItem(id, protoId);
    item->count = count;
    return item;
}

// Makes an object of a single part at offset 0, 0 with the given states, and puts it into the
// chosen state. The state is an index into that list, so 1 needs at least two entries.
void Place(Map& map, const std::string& name, int type, std::vector<StateText> states, int64_t id,
    const CellPoint& cell, int8_t state)
{
    auto item = MakeCounted<MapItem>(cell, MakeMapObject(name, type, { { 0, 0, std::move(states) } }));
    item->id = id;
    item->SetState(state, 0);
    map.AddItem(item, 0);
}

// Gives the unit full health, with current and maximum equal, and no action points; Arrange grants
// points to the actor alone afterwards. Each call also makes a fresh, empty container, so anything
// carried has to be added after it.
void Stand(GameUnit& unit, const CellPoint& cell)
{
    unit.cell = cell;
    unit.status.hp = kFullHp;
    unit.bonus.stats[kStatHp] = kFullHp;
    unit.status.commonAp = 0;
    unit.status.moveAp = 0;
    if (unit.unit)
        unit.container = MakeCounted<GameContainer>(unit.unit->unitId, 30);
}

} // namespace

// Lowest byte first: 300 becomes 2C 01 and six zero bytes. The cast to unsigned makes the shift
// well defined for negative values, which come out in two's complement.
Bytes Le64(int64_t value)
{
    Bytes bytes;
    for (size_t i = 0; i < 8; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    return bytes;
}

Bytes Le16(uint16_t value)
{
    return { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8) };
}

// Two bytes each for x and y, so (5, -1) gives 05 00 FF FF.
Bytes CellBytes(int x, int y)
{
    return Concat({ Le16(static_cast<uint16_t>(x)), Le16(static_cast<uint16_t>(y)) });
}

ActionBattle::ActionBattle()
{
    EnterLobbyWithData();
    SetStartupPopupLayouts();
    Advance(100000);
    PrototypeRepository* prototypes = PrototypeRepository::Instance();
    prototypes->FindStuff(kAmmo);
    folder.WriteFile("test-weapons.xml", kTestWeapons);
    folder.WriteFile("test-key.xml", kKeyItem);
    prototypes->LoadStuffFile(folder / "test-weapons.xml", StuffProto::kKindWeapon);
    prototypes->LoadStuffFile(folder / "test-key.xml", StuffProto::kKindSpecial);
    client->ownPlayer->id = kOwnId;
    client->ownPlayer->SetNick("Hero");
    client->ownPlayer->unitIds = { kActor, kMate, 0 };
    client->ownPlayer->counters[Player::kCounterGamesWon] = 1;
    // Kept so that the destructor can put it back: the input manager is shared, and the test
    // keyboard belongs to this object.
    engineKeyboard = InputManager::Instance()->GetKeyboard();
    InputManager::Instance()->ReplaceKeyboard(keyboard);

    BattleStartSpec spec;
    spec.params.header.gametype = 1;
    spec.params.settingId = kYard;
    spec.params.seed = kSeed;
    spec.participants = { { kOwnId, "Hero", 1, 0, 0, 0 }, { kRivalId, "Rival", 2, 1, 0, 0 },
        { kAllyId, "Friend", 1, 2, 0, 0 } };
    spec.units = { { kOwnId, kActor, 1 }, { kOwnId, kMate, 1 }, { kRivalId, kEnemy, 2 }, { kAllyId, kAlly, 1 } };
    // Computed from the same setting and seed as the message header.
    spec.mapCheck = GeneratedMapCheck(kYard, kSeed, 0);
    battle->startMessage = BattleStartStream(spec);
    battle->StartBattle();

    // Comes after StartBattle because it looks up the battle's units and replaces the map made for
    // them. Reset then selects the actor and sets a neutral mode.
    Arrange();
    Reset(BattleController::kModeNone, 0);
}

ActionBattle::~ActionBattle()
{
    InputManager::Instance()->ReplaceKeyboard(engineKeyboard);
    battle->EndBattle();
    ScreenManager::Instance()->RemoveAll();
    client->ownPlayer = nullptr;
}

void ActionBattle::Arrange()
{
    // A fresh 12 by 12 map on each call, so doors opened or bags emptied by a case do not carry
    // over. The actor later stands at (5, 5), on the cell of kBag, with kSideBag and the locked
    // chest on neighbouring cells and kFarChest three rows away.
    map = MakeCounted<Map>(12, 12);
    Place(*map, "wall", 0, { { 4 } }, 90, CellPoint(7, 5), 0);
    Place(*map, "container-chest", 2, { { 3 }, { 3 }, { 3 } }, kLockedChest, CellPoint(4, 4), 1);
    Place(*map, "container-chest2", 2, { { 3 }, { 3 }, { 3 } }, kFarChest, CellPoint(5, 2), 0);
    Place(*map, "container-box", 2, { { 3 }, { 3 } }, kBox, CellPoint(6, 4), 1);
    Place(*map, "bag", 2, { { 0 } }, kBag, CellPoint(5, 5), 0);
    Place(*map, "bag", 2, { { 0 } }, kSideBag, CellPoint(4, 5), 0);
    Place(*map, "door", 1, { { 2 }, { 0 } }, kDoor, CellPoint(4, 6), 0);
    Place(*map, "post", 5, { { 3 } }, kPost, CellPoint(11, 11), 0);
    battle->visualMap = MakeCounted<VisualMap>(map);

    Stand(*UnitOf(kActor), CellPoint(5, 5));
    Stand(*UnitOf(kMate), CellPoint(6, 6));
    Stand(*UnitOf(kEnemy), CellPoint(5, 8));
    Stand(*UnitOf(kAlly), CellPoint(3, 7));
    const IntrusivePtr<GameUnit> actor = UnitOf(kActor);
    // Only the actor can pay for actions: Stand left the other three units at 0 points.
    actor->status.commonAp = kActorPoints;
    for (const IntrusivePtr<Stuff>& item : { Carried(kRifleItem, kRifle), Carried(kAmmoItem, kAmmo, 30),
             Carried(kMedkitItem, kMedkit, 3), Carried(kBinocularsItem, kBinoculars), Carried(kTrapItem, kTrap),
             Carried(kGrenadeItem, kGrenade, 2) })
        actor->container->AddStuff(item);
    // The slot holds the id of the carried item, not its prototype, so the rifle has to be in the
    // container under the same id.
    actor->unit->equipSlots = { 0, kRifleItem, 0 };

    battle->trapManager = MakeCounted<TrapManager>();
    battle->trapManager->AddTrap(MakeCounted<GameTrap>(kTrap, kOwnTrap, CellPoint(9, 9), 1));
    battle->trapManager->AddTrap(MakeCounted<GameTrap>(kTrap, kForeignTrap, CellPoint(3, 5), 2));
    battle->turnPlayerId = kOwnId;
    battle->selectedUnitId = kActor;
    // Needs the new map and the actor already on its cell.
    BuildRoutes();
    battle->visibility = nullptr;
    battle->petManager = MakeCounted<VisualPetManager>();
    OwnClanFeatures().Clear();
    client->ownPlayer->flags = 0;
    battle->petCommandCount = 0;
}

// Leaves map, units, action points and containers as they are; a case that has spent or moved
// something needs Arrange as well. The selected unit is set here too, because a case may have
// chosen another.
void ActionBattle::Reset(int32_t mode, uint16_t itemId)
{
    keyboard->control = false;
    battle->selectedUnitId = kActor;
    battle->wayPointWalker = nullptr;
    battle->armedClanFeature = -1;
    battle->pathInReach = false;
    battle->cursorCell = CellPoint(-1, -1);
    battle->SetActionMode(mode, itemId);
    battle->LockActions(0);
    battle->HoldReplay(-1);
}

int64_t ActionBattle::GameNow()
{
    return Application::Instance()->GetGameTimer()->GetTime();
}

// Every cell with an obstacle value above 0 is blocked and the others cost 0. The costs are copied
// once, so after a change of the map's obstacles or a move of the actor this has to run again.
void ActionBattle::BuildRoutes()
{
    auto costs = MakeCounted<Matrix<int32_t>>(map->width, map->height);
    for (int16_t x = 0; x < map->width; ++x) {
        for (int16_t y = 0; y < map->height; ++y)
            costs->At(x, y) = map->GetObstacle(CellPoint(x, y)) > 0 ? RouteManager::kBlocked : 0;
    }
    battle->routeManager = MakeCounted<RouteManager>(costs, UnitOf(kActor)->GetPosition());
}
