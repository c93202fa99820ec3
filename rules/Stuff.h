#pragma once

#include "core/util/CellPoint.h"
#include "core/util/file/BaseFile.h"
#include "media/SceneNode.h"
#include "rules/ModificationSet.h"
#include "rules/StuffProto.h"

class GameContainer;
struct UnitStatusBlock;

#include <array>
#include <cstdint>
#include <string>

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

    // Hint lines of the item's kind.
    std::string BuildArmorHint(const StatBonus* bonus) const;
    std::string BuildSupplyHint(const StatBonus* bonus, const GameContainer* container) const;
    std::string BuildUpgradeHint(
        const StatBonus* bonus, const UnitStatusBlock* effects, const GameContainer* container) const;
    std::string BuildSpecialHint() const;

    ECompare Compare(const IntrusivePtr<Stuff>& other) const;

    float GetMinDamageResistance() const;
    float GetMaxDamageResistance() const;
    void GetArmorResistances(DamageValues& out) const;

    void GetGambleTerms(int32_t& cost, float& chanceUp, float& chanceSame, float& chanceDown) const;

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
    bool ShowsWearWarning() const;
    void AddOverlays(SceneNode& picture, const StatBonus* bonus, int32_t level, uint8_t flags) const;
    void AddCountLabel(SceneNode& root) const;
    void AddHighlightMarker(SceneNode& root) const;

    IntrusivePtr<StuffProto> m_prototype;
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
