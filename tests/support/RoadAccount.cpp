/*
 * Builds the characters of a played account from a small table and writes them, and the area
 * around them, as server messages. MakeCharacter fills the player's record and calls MakeSoldier
 * for each slot, which spends skill points and learns perks by the game rules. The rules and item
 * prototypes must therefore be available before Characters or Rival is called. The area messages
 * share their nicks through constants, so the entry, arrival, leaver and return tell one
 * consistent story.
 */
#include "support/RoadAccount.h"

#include "rules/GameRules.h"
#include "support/BattleStartWire.h"
#include "support/DataItems.h"
#include "support/LobbyTagWire.h"
#include "support/LobbyWire.h"
#include "support/LoginRoadLobby.h"
#include "support/PreGameWire.h"

#include <algorithm>

namespace RoadAccount {

namespace {

// The skills a rifleman raises first, by their index in the rules; the rest follow in their own order.
constexpr std::array<int32_t, 4> kRiflemanSkills = { 4, 1, 11, 6 };
// Places in each soldier's container; the rifle, cartridges and vest are all that goes in.
constexpr int16_t kItemCapacity = 40;
constexpr int16_t kStorageCapacity = 40;
constexpr uint16_t kAreaId = 1;
// Zoe and Old are used by the arrival and leaver messages and by AreaEntryWire, which must agree
// on who is present.
constexpr const char* kArrivingNick = "Zoe";
constexpr const char* kLeavingNick = "Old";

// One row of the table from which MakeCharacter derives a whole character; the level decides
// skills and perks.
struct CharacterSpec {
    const char* nick;
    bool male;
    int16_t level;
    // Within the level, with room for a battle's experience.
    int32_t experience;
    int64_t playerId;
    // The other units count up from this id, so 9001 gives 9001, 9002 and 9003. Item ids derive
    // from unit ids too, which keeps them distinct as long as the unit ids are.
    int64_t firstUnitId;
    std::array<const char*, kTeamSize> unitNames;
    std::array<uint16_t, kTeamSize> hairs;
    // Games won and lost; the other counters follow from them.
    int32_t won;
    int32_t lost;
};

// An assault rifle asks for 10 points of its skill, which the rules allow from level 12 on.
constexpr std::array<CharacterSpec, 2> kCharacters = { {
    { "Kestrel", true, 12, 110400, 700, 9001, { "Bram", "Corin", "Dace" }, { 131, 122, 143 }, 38, 21 },
    { "Wren", false, 13, 131000, 710, 9101, { "Ilsa", "Maren", "Sorrel" }, { 242, 221, 233 }, 45, 22 },
} };
// Of the level the battle asks for.
constexpr CharacterSpec kRival
    = { "Thorne", false, 0, 0, 701, 9011, { "Nessa", "Ruth", "Gale" }, { 241, 223, 232 }, 0, 0 };

// Every skill point of the level spent, the rifleman's skills first, each up to what the level allows of it.
void SpendSkillPoints(StatManager& stats, int16_t level)
{
    const GameRules& rules = *GameRules::Instance();
    int32_t left = rules.TotalSkillPoints(level);
    std::vector<int32_t> order(kRiflemanSkills.begin(), kRiflemanSkills.end());
    // Skills already in the order are left out; a second entry would be charged twice against the
    // points left.
    for (int32_t skill = 0; skill < kSkillCount; ++skill) {
        if (std::ranges::find(order, skill) == order.end())
            order.push_back(skill);
    }
    for (int32_t skill : order) {
        // With 30 points left and a limit of 20, a skill gets 20 and the next at most 10. Once
        // nothing is left, the remaining skills are set to 0.
        const auto points = static_cast<int16_t>(std::min<int32_t>(left, rules.GetSkillPercent(skill, level)));
        stats.skills[static_cast<size_t>(skill)] = points;
        left -= points;
    }
}

// Perks learnt while the level has points for them and one can be learnt.
void LearnPerks(StatManager& stats, int16_t level)
{
    const int16_t points = GameRules::Instance()->TotalPerkPoints(level);
    while (stats.CountPerks() < points) {
        // The candidates are listed anew on each pass, after the last perk was added. The set is
        // sorted, so the lowest id that can be learnt is taken and the same level gives the same
        // perks on every run.
        const std::set<int16_t> candidates = stats.ListLearnablePerks(level);
        const auto learnable
            = std::ranges::find_if(candidates, [&](int16_t id) { return stats.CanLearnPerk(id, level, false); });
        // Leaving here ends the loop when points remain but no candidate passes.
        if (learnable == candidates.end())
            return;
        stats.AddPerk(*learnable);
    }
}

// A rifleman: an assault rifle in the first weapon slot, a vest worn and the rifle's cartridges.
Soldier MakeSoldier(const CharacterSpec& spec, size_t slot)
{
    const int64_t unitId = spec.firstUnitId + static_cast<int64_t>(slot);
    // Ten ids are set aside per unit: unit 9001 owns items 90011, 90012 and 90013, and unit 9002
    // starts at 90021.
    const int64_t rifle = unitId * 10 + 1;
    const int64_t ammo = unitId * 10 + 2;
    const int64_t vest = unitId * 10 + 3;
    Soldier soldier { MakeCounted<Unit>(spec.playerId, unitId), MakeCounted<GameContainer>(unitId, kItemCapacity) };
    Unit& unit = *soldier.unit;
    unit.name = spec.unitNames[slot];
    unit.face = SoldierLook(spec.male, spec.hairs[slot]);
    // These ids must match items added to the container below, since a slot stores no more than
    // the id.
    unit.equipSlots = { vest, rifle, 0 };
    SpendSkillPoints(*unit.stats, spec.level);
    // Perks come after the skills, so the checks see the points already spent.
    LearnPerks(*unit.stats, spec.level);
    for (const auto& [id, proto] : { std::pair { rifle, kRifleProto }, { ammo, kAmmoProto }, { vest, kVestProto } })
        soldier.items->AddStuff(MakeItem(id, proto));
    return soldier;
}

Character MakeCharacter(const CharacterSpec& spec)
{
    Character character;
    Player& player = character.player;
    player.id = spec.playerId;
    player.SetNick(spec.nick);
    player.level = spec.level;
    player.flags = spec.male ? Player::kFlagMale : 0;
    player.shortValues[Player::kShortTutorialProgress] = 1;
    constexpr size_t kBattlesFought = 8;
    player.counters[Player::kCounterExperience] = spec.experience;
    player.counters[Player::kCounterGamesWon] = spec.won;
    player.counters[Player::kCounterGamesLost] = spec.lost;
    // The counters are kept in step with each other: 38 won and 21 lost make 59 battles, 114 units
    // killed and 42 lost. The rival's zeros leave all of them at 0.
    player.counters[kBattlesFought] = spec.won + spec.lost;
    player.counters[Player::kCounterUnitsKilled] = spec.won * 3;
    player.counters[Player::kCounterUnitsLost] = spec.lost * 2;
    player.counters[Player::kCounterDamageGiven] = spec.won * 220;
    player.counters[Player::kCounterDamageTaken] = spec.lost * 160;
    for (size_t slot = 0; slot < kTeamSize; ++slot) {
        character.team[slot] = MakeSoldier(spec, slot);
        // The player's record names the units by id, in slot order, so it has to follow the team.
        player.unitIds[slot] = character.team[slot].unit->unitId;
    }
    return character;
}

}

std::vector<Character> Characters()
{
    std::vector<Character> characters;
    for (const CharacterSpec& spec : kCharacters)
        characters.push_back(MakeCharacter(spec));
    return characters;
}

Character Rival(int16_t level)
{
    // A copy is changed because the table row is constant and its level of 0 is a placeholder.
    CharacterSpec spec = kRival;
    spec.level = level;
    return MakeCharacter(spec);
}

Bytes OwnPlayerWire(const Character& character)
{
    // The record, the storage, then the three units and after them their items.
    constexpr uint8_t kEverything = 0xFF;
    Wire wire;
    wire << kEverything << PlayerWire(character.player);
    IntrusivePtr<MemoryFile> storage = MakeCounted<MemoryFile>();
    // The storage is an empty container under the player's own id, written with its capacity.
    GameContainer(character.player.id, kStorageCapacity).Write(*storage);
    wire << Content(storage);
    for (const Soldier& soldier : character.team)
        wire << UnitWire(*soldier.unit);
    // A second pass is needed, as all three units stand before the first soldier's items.
    for (const Soldier& soldier : character.team) {
        IntrusivePtr<MemoryFile> items = MakeCounted<MemoryFile>();
        soldier.items->Write(*items);
        wire << Content(items);
    }
    return wire.Get();
}

Bytes AreaEntryWire(const Player& own, bool back)
{
    const TagSpec arriving = { kArrivingNick, 15 };
    const TagSpec leaving = { kLeavingNick, 9 };
    Wire wire;
    wire << kAreaId;
    // Coming back, Zoe stands where Old was, as the arrival and leaver messages left it. Cid's
    // nick, area and game title match the third game of AreaGamesWire and should change together
    // with it.
    wire << TagsWire({ { own.GetNick(), static_cast<uint8_t>(own.level) }, { "Ann", 12 }, { "Mole", 14 },
        { "Vex", 11 }, back ? arriving : leaving,
        { "Cid", 13, 0, 0, 0, 1, static_cast<int16_t>(kAreaId), "Duel at the pier" } });
    if (back) {
        // The count of lines said must be written even when there are none; the other branch
        // writes 2 and then exactly two lines.
        wire << uint8_t { 0 };
        return wire.Get();
    }
    wire << uint8_t { 2 };
    wire << LoginRoad::kServerTime << WireText("Ann") << WireText("Morning, harbour!");
    wire << LoginRoad::kServerTime << WireText("Mole") << WireText("Who took my boat?");
    return wire.Get();
}

Bytes AreaArrivalWire()
{
    return TagsWire({ { kArrivingNick, 15 } });
}

Bytes AreaLeaverWire()
{
    return WireText(kLeavingNick);
}

Bytes AreaGamesWire()
{
    // Levels 12 and 13 of the account's characters lie within all three ranges. Fields not named
    // keep the GameSpec defaults, so the first game has type 1, two teams and a timeout of 60.
    return GameListWire(true,
        { { .id = 41, .nick = "Ann", .title = "Harbour brawl", .levelMin = 10, .levelMax = 15 },
            { .id = 42, .flags = 0x0010, .nick = "Mole", .title = "Bold ones only", .type = 0, .teams = 4,
                .levelMin = 12, .levelMax = 14 },
            { .id = 38, .flags = 0x0001, .nick = "Cid", .title = "Duel at the pier", .type = 3, .levelMin = 5,
                .levelMax = 20 } });
}

}
