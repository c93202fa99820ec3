#pragma once

#include "battle/control/BattleController.h"
#include "media/input/KeyCodes.h"
#include "media/input/Keyboard.h"
#include "support/LobbyPeerFixture.h"

#include <cstdint>
#include <string>

// A battle in the own turn on a 12 x 12 map of its own, the peer scripted:
//
//   actor (5, 5) on a bag, mate (6, 6), enemy (5, 8), ally (3, 7) of a second player on the own team;
//   wall (7, 5); locked chest (4, 4); open second chest (5, 2); box (6, 4); bag (4, 5); door (4, 6);
//   foreign trap (3, 5); own trap (9, 9); attackable post (11, 11).
//
// The actor holds the test rifle in its first weapon slot, rifle ammunition, a medkit, binoculars, a trap and a
// grenade, and has 10 main action points; every unit has 40 of 40 hit points.
class ActionBattle : public LobbyPeerFixture {
protected:
    static constexpr int64_t kOwnId = 700;
    static constexpr int64_t kAllyId = 702;
    static constexpr int64_t kRivalId = 701;
    static constexpr int64_t kActor = 7001;
    static constexpr int64_t kMate = 7002;
    static constexpr int64_t kAlly = 7021;
    static constexpr int64_t kEnemy = 7011;

    // Prototypes of the data tree.
    static constexpr uint16_t kAmmo = 49000;
    static constexpr uint16_t kMedkit = 20001;
    static constexpr uint16_t kBinoculars = 30001;
    static constexpr uint16_t kTrap = 60201;
    static constexpr uint16_t kShotgun = 54001;
    static constexpr uint16_t kFixedOptic = 50111;
    // The tests' own: a rifle of 2 to 8 cells, 10-20 damage, 3 points, 75 % hit chance, one cartridge a shot,
    // with a fixed optic and grenade launcher; the same without ammunition and with 15-15 damage; a grenade of
    // blast radius 1.5 and spread 2; a sector weapon without damage; the chest key.
    static constexpr uint16_t kRifle = 51001;
    static constexpr uint16_t kEvenRifle = 51002;
    static constexpr uint16_t kGrenade = 51003;
    static constexpr uint16_t kHarmlessSpray = 51004;
    static constexpr uint16_t kLauncher = 51005;
    static constexpr uint16_t kKey = 201;

    // Item ids in the actor's container.
    static constexpr int64_t kRifleItem = 101;
    static constexpr int64_t kAmmoItem = 102;
    static constexpr int64_t kMedkitItem = 103;
    static constexpr int64_t kBinocularsItem = 104;
    static constexpr int64_t kTrapItem = 105;
    static constexpr int64_t kGrenadeItem = 106;

    // Map item ids.
    static constexpr int64_t kLockedChest = 31;
    static constexpr int64_t kFarChest = 32;
    static constexpr int64_t kBox = 33;
    static constexpr int64_t kBag = 34;
    static constexpr int64_t kSideBag = 35;
    static constexpr int64_t kDoor = 36;
    static constexpr int64_t kPost = 37;
    static constexpr int64_t kOwnTrap = 41;
    static constexpr int64_t kForeignTrap = 42;

    struct HeldKeyboard : Keyboard {
        bool IsKeyDown(int code) const override { return control && (code == KEY_LCONTROL || code == KEY_RCONTROL); }
        bool control { false };
    };

    ActionBattle();
    ~ActionBattle() override;

    IntrusivePtr<GameUnit> UnitOf(int64_t unitId) const { return battle->unitManager->FindUnit(unitId); }
    IntrusivePtr<MapItem> Item(int64_t id) const { return map->FindItem(id); }
    IntrusivePtr<GameTrap> Trap(int64_t id) const { return battle->trapManager->FindTrap(id); }
    ClanFeatures& OwnClanFeatures() const { return battle->turnManager->FindPlayer(kOwnId)->clanFeatures; }

    // The map, the units, their items, the traps and the routes as described above; no clan feature owned.
    void Arrange();
    // The selected actor, no lock, no hold, no walk, no armed clan feature, the mode entered.
    void Reset(int32_t mode, uint16_t itemId);
    static int64_t GameNow();
    // Route costs of the map as the route search takes them, from the actor's cell.
    void BuildRoutes();

    BattleController* battle { BattleController::Instance() };
    IntrusivePtr<Map> map;
    IntrusivePtr<HeldKeyboard> keyboard { MakeCounted<HeldKeyboard>() };
    IntrusivePtr<Keyboard> engineKeyboard;
};

// Request bodies as the peer receives them.
Bytes Le64(int64_t value);
Bytes Le16(uint16_t value);
Bytes CellBytes(int x, int y);
