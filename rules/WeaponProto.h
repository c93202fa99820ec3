#pragma once

#include "rules/StuffProto.h"

#include <vector>

// The ammunition that modification 46 substitutes for a weapon's own; filled by the first weapon read.
extern std::vector<int32_t> DefaultSupplyList;

class WeaponProto : public StuffProto {
public:
    static constexpr int32_t kClassPistol = 1;
    static constexpr int32_t kClassShotgun = 2;
    static constexpr int32_t kClassSubmachinegun = 3;
    static constexpr int32_t kClassAssaultRifle = 4;
    static constexpr int32_t kClassGrenade = 6;
    static constexpr int32_t kClassRocketLauncher = 7;
    static constexpr int32_t kClassHeavyGun = 8;
    static constexpr int32_t kClassEnergy = 9;
    static constexpr int32_t kClassMine = 10;

    explicit WeaponProto(const XMLElement& element);

    int32_t GetKind() const override { return kKindWeapon; }
    // The weapon class, which is the index of its skill; -1 for an unknown class.
    int32_t GetSkillIndex() const override;
    // Empty for an unknown class.
    std::string GetIconMarkup() const override;
    // Grenades, rocket launchers and mines hit an area.
    bool IsSplash() const;

    int32_t weapontype { -1 };
    int32_t faceanimationclass { 0 };
    DamageValues damage {};
    bool ignoreshelter { false };
    IntrusivePtr<SceneNode> bulletnode;
    float angle { 0.0f };
    float splashradius { 0.0f };
    float dispersion { 0.0f };
    float accuracy1 { 1.0f };
    float accuracy2 { 1.0f };
    int16_t damage1_min { 1 };
    int16_t damage1_max { 1 };
    int16_t damage2_min { 1 };
    int16_t damage2_max { 1 };
    float distance_min { 0.0f };
    float distance_max { 8.0f };
    uint16_t bullet_per_shot { 0 };
    // Prototype ids of the ammunition the weapon accepts.
    std::vector<int32_t> supply;

private:
    void ReadField(const std::string& name, const XMLElement& element);
    bool ReadRange(const std::string& name, const std::string& text);
};
