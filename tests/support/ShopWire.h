#pragma once

#include "support/Bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// The shop's assortment as the server writes it (message 111), and its bonuses (message 125).
struct WireShopItem {
    uint16_t id { 0 };
    int32_t price { 0 };
    int8_t mark { 0 };
    // Only the looks section carries them.
    int16_t days { 0 };
};

struct WireShopColor {
    uint8_t color { 0 };
    uint32_t argb { 0 };
    int32_t price { 0 };
    int8_t mark { 0 };
};

struct WireShopGroupItem {
    uint16_t group { 0 };
    int32_t price { 0 };
    int8_t mark { 0 };
};

struct WireShopGroup {
    std::string name;
    int32_t number { 0 };
    std::vector<uint16_t> ids;
    std::vector<WireShopGroup> subgroups;
};

struct WireShopPart {
    std::vector<WireShopItem> items;
    std::vector<WireShopColor> colors;
    std::vector<WireShopGroupItem> groups;
    WireShopGroup root;
};

struct WireShopBonus {
    int8_t kind { 0 };
    uint16_t value { 0 };
    // Server file time.
    int64_t endTime { 0 };
};

Bytes ShopAssortmentWire(const std::string& name, const std::vector<WireShopPart>& parts);
Bytes ShopBonusesWire(const std::vector<WireShopBonus>& bonuses);

// The test shop of the data tree's prototypes and looks. Goods: rifles of marks 5 and 4 with an upgrade, a level-40
// plasma gun of mark 0, ammunition, two armours (marks 2 and 3), medkits and a restricted plasma gun in a category of
// its own (number 4); looks: the hat group 7 in colours 1 to 3, the restricted hat 1234, women's hair only (22), men's
// hair and a mark-5 belt; abilities 1 (mark 3), 2 and the restricted 8.
std::vector<WireShopPart> TestShopParts();
inline constexpr const char* kTestShopName = "Tarvex shop";
// The test shop's group names: as the server names its groups, by the icon each is drawn as (the shop's icons of
// data/-gui/icons/shop.xml); a page's tab shows its icon before the page's hint.
inline constexpr const char* kGoodsGroup = "#{shop_goods}";
inline constexpr const char* kWeaponsGroup = "#{shop_weapons}";
inline constexpr const char* kRiflesGroup = "#{shop_rifles}";
inline constexpr const char* kHeavyGroup = "#{shop_heavy}";
inline constexpr const char* kAmmoGroup = "#{shop_ammo}";
inline constexpr const char* kArmourGroup = "#{shop_armour}";
inline constexpr const char* kMedicineGroup = "#{shop_medicine}";
inline constexpr const char* kStaffGroup = "#{shop_staff}";
inline constexpr const char* kLooksGroup = "#{shop_looks}";
inline constexpr const char* kHatsGroup = "#{shop_hats}";
inline constexpr const char* kHerHairGroup = "#{shop_herhair}";
inline constexpr const char* kHairGroup = "#{shop_hair}";
inline constexpr const char* kBeltsGroup = "#{shop_belts}";
inline constexpr const char* kAbilitiesGroup = "#{shop_abilities}";
inline constexpr const char* kAccountGroup = "#{shop_account}";
// Goods of the test shop.
inline constexpr uint16_t kShopRifle = 50001;
inline constexpr uint16_t kShopSecondRifle = 50002;
inline constexpr uint16_t kShopRifleUpgrade = 50010;
inline constexpr uint16_t kShopFarGun = 56502;
inline constexpr uint16_t kShopRestrictedGun = 56501;
inline constexpr uint16_t kShopAmmo = 49000;
inline constexpr uint16_t kShopVest = 10001;
inline constexpr uint16_t kShopArmour = 10002;
inline constexpr uint16_t kShopMedkit = 20001;
inline constexpr uint16_t kShopRestrictedHat = 1234;
inline constexpr uint16_t kShopBelt = 520;
inline constexpr int32_t kShopHatGroup = 7;
