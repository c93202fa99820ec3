#pragma once

#include "core/util/CellPoint.h"
#include "core/util/file/BaseFile.h"
#include "media/SceneNode.h"
#include "rules/ModificationSet.h"
#include "rules/StuffProto.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class WeaponProto;
struct StatBonus;

// One item a player owns; what it shares with its kind comes from its prototype.
class Stuff : public Object {
public:
    static constexpr size_t kUpgradeSlots = 5;
    static constexpr int16_t kNewDurability = 32000;
    // Bits of the icon flags.
    static constexpr uint8_t kIconCount = 0x01;
    static constexpr uint8_t kIconGhost = 0x02;
    static constexpr uint8_t kIconHighlight = 0x04;

    // How two items relate, from the one asked.
    enum ECompare : int32_t {
        kCompareDifferent = 0,
        kCompareMoreParts = 1,
        kCompareFewerParts = 2,
        kCompareOtherParts = 3,
        kCompareIdentical = 4,
    };

    // The new durability; 0 (prototype reference null, the rest kept) for an unknown id.
    int16_t SetPrototype(uint16_t id);
    const IntrusivePtr<StuffProto>& GetPrototype() const { return m_prototype; }

    // False for a failed stream and for an unknown prototype; the stream then stands inside the item.
    bool Read(BaseFile& stream);
    // The prototype must be set: its kind decides what follows the durability.
    void Write(BaseFile& stream) const;

    // 0 for an item that never wears.
    int16_t GetMaxDurability() const;
    bool Wears() const { return GetMaxDurability() > 0; }
    void Wear(int16_t amount);
    bool IsBroken() const;
    void Normalize();

    int16_t GetRequiredLevel() const;
    // May be negative; -1 for no requirement.
    int16_t GetRequiredSkill() const;
    bool MeetsRequirements(const StatBonus* bonus, int32_t level, bool grenadeCheck) const;
    bool IsUsableAtLevel(int16_t level) const;

    uint16_t GetInstalledUpgrade(int32_t slot) const;
    bool CanInstallUpgrade(const IntrusivePtr<Stuff>& upgrade) const;

    uint16_t GetWeight() const;
    int16_t GetApCost(const StatBonus* bonus) const;
    bool IsPersonal() const;
    bool IsModified() const { return modifications.GetLevel() > 0; }

    uint32_t GetNameColor() const;
    std::string GetDisplayName(bool wrap) const;
    // The name as the arguments of a system message.
    std::string GetMessageName() const;
    static std::string GetIconMarkup(const IntrusivePtr<Stuff>& item);
    // The picture for grids, slots and hints; null when the prototype has no visual.
    IntrusivePtr<SceneNode> CreateIconNode(const StatBonus* bonus, int32_t level, uint8_t flags) const;
    // The items the running battle marks in their pictures; the battle's state points it at its set, null for none.
    static void SetHighlightedItems(const std::set<int64_t>* items) { s_highlightedItems = items; }

    ECompare Compare(const IntrusivePtr<Stuff>& other) const;

    float GetMinDamageResistance() const;
    float GetMaxDamageResistance() const;
    void GetArmorResistances(DamageValues& out) const;

    void GetGambleTerms(int32_t& cost, float& chanceUp, float& chanceSame, float& chanceDown) const;

    // Values of the item in an owner's hands: bonus and effects may be null; items of other kinds give 0.
    void GetWeaponValues(DamageValues& out, const StatBonus* bonus) const;
    int16_t GetDamage1Min() const;
    int16_t GetDamage1Max() const;
    int16_t GetDamage2Min() const;
    int16_t GetDamage2Max() const;
    // splashOffset: the damaged cell's distance from the impact cell, -1 for a direct hit.
    // False with outMin -1 below the minimum distance, with outMax -1 beyond the maximum.
    bool DamageAtDistance(float distance, float splashOffset, int16_t& outMin, int16_t& outMax,
        const StatBonus* bonus) const;
    float GetMinDistance(const StatBonus* bonus) const;
    float GetMaxDistance(const StatBonus* bonus) const;
    bool IsInRange(float distance, const StatBonus* bonus) const;
    // 0.1 to 1; the shooter's blindness lowers it.
    float GetAccuracyAt(float distance, const StatBonus* bonus, float blindness) const;
    float GetDispersion(const StatBonus* bonus, float blindness) const;
    int32_t GetDispersionRadius(const StatBonus* bonus, float blindness) const;
    // The width of the fire sector; 0 for a weapon that hits one cell.
    float GetShotAngle() const;
    bool IsSplashWeapon() const;
    // The weapon class of a weapon's prototype (6 a grenade); -1 for an item of another kind.
    int32_t GetWeaponType() const { return GetWeaponClass(); }
    uint16_t GetAmmoPerShot() const;
    // Prototype ids of the accepted ammunition.
    const std::vector<int32_t>& GetSupplyList() const;
    int16_t GetHealAmount(const StatBonus* bonus) const;
    // Null for an item of another kind.
    const WeaponProto* GetWeaponProto() const;
    // The owner's skill factors of the lowest and the highest damage; both 1 below a skill requirement of -5.
    void GetSkillDamageFactors(const StatBonus* bonus, float& low, float& high) const;
    float GetTrapViewRadius(const StatBonus* bonus) const;
    int32_t GetTrapDetectLevel(const StatBonus* bonus) const;

    int64_t id { 0 };
    uint16_t protoId { 0 };
    int16_t count { 1 };
    int16_t durability { kNewDurability };
    std::array<uint16_t, kUpgradeSlots> upgrades {};
    ModificationSet modifications;
    std::string text;

private:
    bool HasModification(uint8_t modification) const { return modifications.HasModification(modification); }
    int32_t GetKind() const { return m_prototype ? m_prototype->GetKind() : -1; }
    bool PassesLevelTest(int16_t level) const;
    int32_t GetWeaponClass() const;
    float GetSkillActionValue(int32_t action, const StatBonus* bonus) const;
    int16_t GetDamageBonus() const;
    int16_t GetDamageMax(int16_t prototypeMax) const;
    int16_t GetDamageMin(int16_t prototypeMin, int16_t prototypeMax, int16_t damageMax) const;
    bool ShowsWearWarning() const;
    void AddOverlays(SceneNode& picture, const StatBonus* bonus, int32_t level, uint8_t flags) const;
    void AddCountLabel(SceneNode& root) const;
    void AddHighlightMarker(SceneNode& root) const;

    IntrusivePtr<StuffProto> m_prototype;

    static inline const std::set<int64_t>* s_highlightedItems { nullptr };
};

// Typed handles of items of one kind; they add nothing.
class StuffWeapon : public Stuff {};
class StuffArmor : public Stuff {};
class StuffTrap : public Stuff {};
class StuffSupply : public Stuff {};
class StuffOptic : public Stuff {};

// A shot's record in the shot result message.
struct ShotRecord {
    int64_t unitId { 0 };
    CellPoint from;
    CellPoint to;
    // 0 for none.
    uint16_t weaponProtoId { 0 };
    ModificationSet weaponModifications;
    uint16_t flags { 0 };
    uint8_t extra { 0 };
    int16_t value { 0 };
    // An item of the shooter; 0 for none.
    int64_t itemId { 0 };
};

void ReadShotRecord(BaseFile& stream, ShotRecord& record);
