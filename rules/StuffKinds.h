#pragma once

#include "rules/StuffProto.h"

struct StatBonus;

// The prototype classes of the item kinds other than weapons.

class ArmorProto : public StuffProto {
public:
    explicit ArmorProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindArmor; }
    std::string GetIconMarkup() const override { return "#{s_armor}"; }

    float mindamageresistance { 0.0f };
    float maxdamageresistance { 0.0f };
    DamageValues resistances {};
};

class MedkitProto : public StuffProto {
public:
    static constexpr int32_t kSkillMedikit = 11;

    explicit MedkitProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindMedkit; }
    int32_t GetSkillIndex() const override { return kSkillMedikit; }
    std::string GetIconMarkup() const override { return "#{s_medikit}"; }

    int32_t hp { 1 };
};

class TrapProto : public StuffProto {
public:
    static constexpr int32_t kSkillTrap = 10;

    // Looks its weapon up in the repository, so the weapon files are read first.
    explicit TrapProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindTrap; }
    int32_t GetSkillIndex() const override { return kSkillTrap; }
    std::string GetIconMarkup() const override { return "#{s_trap}"; }

    // A weapon prototype, or null.
    IntrusivePtr<StuffProto> weapon;
    std::string placedvisual;
    float activateradius { 1.5f };
    float viewradius { 1.5f };
    int32_t detectlevel { 0 };
    float skilldetectlevel { 0.0f };

private:
    void ReadWeapon(const std::string& text);
};

class SupplyProto : public StuffProto {
public:
    explicit SupplyProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindSupply; }
    std::string GetIconMarkup() const override { return "#{s_ammo}"; }

    DamageValues damage {};
};

class OpticProto : public StuffProto {
public:
    explicit OpticProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindOptic; }
    std::string GetIconMarkup() const override { return "#{s_optic}"; }

    // With the owner's radius_optic perk feature; bonus may be null.
    float GetViewRadius(const StatBonus* bonus) const;

    float viewradius { 1.0f };
};

class StuffUpgradeProto : public StuffProto {
public:
    explicit StuffUpgradeProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindUpgrade; }
    std::string GetIconMarkup() const override { return "#{s_upgrade}"; }

    // The attachment slot, -1 for none.
    int32_t type { -1 };
    // The prototype the upgrade fits.
    uint16_t forprotoid { 0 };
    // The part's prototype once installed.
    uint16_t installedprotoid { 0 };
};

class SilencerProto : public StuffProto {
public:
    explicit SilencerProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindSilencer; }

    DamageValues damage { 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f };
};

class LaserPointerProto : public StuffProto {
public:
    explicit LaserPointerProto(const XMLElement& element)
        : StuffProto(element)
    {
    }

    int32_t GetKind() const override { return kKindLaserPointer; }
};

class SpecialProto : public StuffProto {
public:
    // The note is a format for the item's own text.
    static constexpr int32_t kKindFormattedNote = 1;

    explicit SpecialProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindSpecial; }
    std::string GetIconMarkup() const override { return "#{s_bodypart}"; }

    // The language key of the item's text.
    std::string note;
    int32_t kind { 0 };
};
