/*
 * Serializes shop data into the byte layout a client reads, and builds a fixed assortment to feed
 * it. ShopAssortmentWire writes a header and then each part through WritePart, which puts items,
 * colours and group prices before the tree that WriteGroup writes recursively. Lists are preceded
 * by a 16-bit count, so their lengths must stay below 65536.
 */
#include "support/ShopWire.h"

#include "support/LobbyWire.h"

namespace {

// Depth first: a group's own ids come before its subgroups, and a group without subgroups writes a
// count of 0, which ends the recursion.
void WriteGroup(Wire& wire, const WireShopGroup& group)
{
    wire << WireText(group.name) << group.number << static_cast<uint16_t>(group.ids.size());
    for (uint16_t id : group.ids)
        wire << id;
    wire << static_cast<uint16_t>(group.subgroups.size());
    for (const WireShopGroup& sub : group.subgroups)
        WriteGroup(wire, sub);
}

void WritePart(Wire& wire, const WireShopPart& part, bool withDays)
{
    wire << static_cast<uint16_t>(part.items.size());
    for (const WireShopItem& item : part.items) {
        wire << item.id << item.price << item.mark;
        if (withDays)
            wire << item.days;
    }
    wire << static_cast<uint16_t>(part.colors.size());
    for (const WireShopColor& color : part.colors)
        wire << color.color << color.argb << color.price << color.mark;
    wire << static_cast<uint16_t>(part.groups.size());
    for (const WireShopGroupItem& group : part.groups)
        wire << group.group << group.price << group.mark;
    WriteGroup(wire, part.root);
}

}

Bytes ShopAssortmentWire(const std::string& name, const std::vector<WireShopPart>& parts)
{
    Wire wire;
    wire << int32_t { 0 } << WireText(name) << static_cast<uint16_t>(parts.size());
    // Only the second part carries days, chosen by position and not by content, so the looks must
    // stay at index 1.
    for (size_t index = 0; index < parts.size(); ++index)
        WritePart(wire, parts[index], index == 1);
    return wire.Get();
}

Bytes ShopBonusesWire(const std::vector<WireShopBonus>& bonuses)
{
    Wire wire;
    wire << static_cast<uint16_t>(bonuses.size());
    for (const WireShopBonus& bonus : bonuses)
        wire << bonus.kind << int8_t { 0 } << bonus.value << bonus.endTime;
    return wire.Get();
}

std::vector<WireShopPart> TestShopParts()
{
    WireShopPart goods;
    goods.items = { { kShopRifle, 120, 5 }, { kShopSecondRifle, 200, 4 }, { kShopRifleUpgrade, 80, 0 },
        { kShopFarGun, 2000, 0 }, { kShopRestrictedGun, 900, 1 }, { kShopAmmo, 5, 0 }, { kShopVest, 300, 2 },
        { kShopArmour, 450, 3 }, { kShopMedkit, 30, 0 } };
    // The restricted gun is one item listed under two groups, heavy and staff; its price is
    // written once, in the items.
    goods.root = { kGoodsGroup, 0, {},
        { { kWeaponsGroup, 1, {},
              { { kRiflesGroup, 11, { kShopRifle, kShopSecondRifle, kShopRifleUpgrade, kShopFarGun }, {} },
                  { kHeavyGroup, 12, { kShopRestrictedGun }, {} }, { kAmmoGroup, 13, { kShopAmmo }, {} } } },
            { kArmourGroup, 2, { kShopVest, kShopArmour }, {} }, { kMedicineGroup, 3, { kShopMedkit }, {} },
            { kStaffGroup, 4, { kShopRestrictedGun }, {} } } };

    WireShopPart looks;
    // The fields are id, price, mark and days: the restricted hat costs 500, has mark 1 and lasts
    // 30 days.
    looks.items = { { kShopRestrictedHat, 500, 1, 30 }, { 221, 50, 0, 0 }, { 222, 50, 0, 0 }, { 121, 50, 4, 0 },
        { kShopBelt, 70, 5, 0 } };
    looks.colors = { { 1, 0xFFD03030, 10, 0 }, { 2, 0xFF30D030, 12, 0 }, { 3, 0xFF3030D0, 15, 4 } };
    looks.groups = { { kShopHatGroup, 100, 2 } };
    // Hats 300 and 301 appear in the tree without an entry of their own among the items.
    looks.root = { kLooksGroup, 20, {},
        { { kHatsGroup, 21, { 300, 301, kShopRestrictedHat }, {} }, { kHerHairGroup, 22, { 221, 222 }, {} },
            { kHairGroup, 23, { 121 }, {} }, { kBeltsGroup, 24, { kShopBelt }, {} } } };

    WireShopPart abilities;
    abilities.items = { { 1, 150, 3 }, { 2, 90, 0 }, { 8, 60, 1 } };
    abilities.root = { kAbilitiesGroup, 30, {}, { { kAccountGroup, 31, { 1, 2, 8 }, {} } } };
    // This order puts the looks at index 1, where ShopAssortmentWire writes the days.
    return { goods, looks, abilities };
}
