/*
 * Builds a weapon's slot icon and lays small ammunition icons with their counts over it, one for
 * the weapon and one for what is installed under its barrel. For both, FindSlotAmmo looks in the
 * container and AddSlotAmmo draws what it found. An item that is null, has no prototype or is no
 * weapon gives null; a null container counts as holding no ammunition.
 */
#include "battle/view/StuffSlotNode.h"

#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "gui/TextRun.h"
#include "media/SceneGraph.h"
#include "model/world/GameContainer.h"
#include "rules/Stuff.h"
#include "rules/StuffProto.h"

#include <string>

namespace {

// Only the battle mark: no stack count, no silhouette, the "disabled" overlay on failed requirements.
constexpr uint8_t kSlotIconFlags = 4;
constexpr int32_t kSlotUnderBarrelSlot = 2;
constexpr uint32_t kSlotNoAmmoColor = 0x60000000;
constexpr uint32_t kSlotCountColor = 0xFFFFFFFF;
constexpr uint32_t kSlotCountShadow = 0xFF000000;
constexpr float kSlotCountBottom = 33.0f;

// Where an ammunition icon and the right edge of its count go.
struct SlotAmmoPlace {
    float scale;
    Vector3 icon;
    float countRight;
};

const SlotAmmoPlace kSlotMainAmmo { 0.5f, { 50.0f, 17.0f, -1.0f }, 64.0f };
const SlotAmmoPlace kSlotUnderBarrelAmmo { 0.4f, { 20.0f, 19.0f, -1.0f }, 34.0f };

// The first ammunition of the weapon in the container and the stack counts of its prototype; null and 0 without.
IntrusivePtr<Stuff> FindSlotAmmo(const IntrusivePtr<Stuff>& weapon, const IntrusivePtr<GameContainer>& container,
    int32_t& count)
{
    count = 0;
    IntrusivePtr<Stuff> ammo = container ? container->FindAmmoFor(weapon) : nullptr;
    if (ammo)
        container->CountProto(ammo->protoId, count);
    return ammo;
}

void AddSlotAmmo(SceneNode& slot, const Stuff& ammo, int32_t count, const SlotAmmoPlace& place)
{
    IntrusivePtr<SceneNode> icon = ammo.CreateIconNode(nullptr, 0, 0);
    if (!icon)
        return;
    icon->SetUniformScale(place.scale);
    icon->SetPosition(place.icon.x, place.icon.y, place.icon.z);
    if (count >= 1) {
        auto text = MakeCounted<SceneNode>();
        LayoutTextRun(LanguageResources::Instance()->GetFont(0), std::to_string(count), text.Get(), kSlotCountColor,
            kSlotCountShadow, 0, true);
        text->SetPosition(0, 0, -2);
        text->AlignAt(Vector2(place.countRight, kSlotCountBottom), SceneNode::kAlignRight, SceneNode::kAlignBottom,
            false);
        slot.Attach(text);
    } else {
        // Without a count the icon is tinted instead, so an empty weapon still shows which
        // ammunition it takes.
        icon->SetColorOnce(kSlotNoAmmoColor);
    }
    slot.Attach(icon);
}

}

IntrusivePtr<SceneNode> CreateStuffSlotNode(const IntrusivePtr<Stuff>& item, const IntrusivePtr<GameContainer>& container,
    const StatBonus* bonus)
{
    if (!item || !item->GetPrototype() || item->GetPrototype()->GetKind() != StuffProto::kKindWeapon)
        return nullptr;
    // Without an own player the icon is made for level 0.
    int32_t level = 0;
    if (const GameClient* client = GameClient::Instance(); client && client->ownPlayer)
        level = client->ownPlayer->level;
    IntrusivePtr<SceneNode> slot = item->CreateIconNode(bonus, level, kSlotIconFlags);
    if (!slot)
        return nullptr;

    if (!item->GetSupplyList().empty()) {
        int32_t count = 0;
        IntrusivePtr<Stuff> ammo = FindSlotAmmo(item, container, count);
        // Nothing fits in the container, so an item is made from the first entry of the supply
        // list just to draw its icon. The count is still 0, which leads to the tinted form.
        if (!ammo) {
            ammo = MakeCounted<StuffSupply>();
            ammo->SetPrototype(static_cast<uint16_t>(item->GetSupplyList().front()));
        }
        AddSlotAmmo(*slot, *ammo, count, kSlotMainAmmo);
    }

    if (const uint16_t launcher = item->GetInstalledUpgrade(kSlotUnderBarrelSlot); launcher != 0) {
        // The upgrade is stored only as a prototype id, so a temporary weapon is made from it to
        // search the container with. Unlike the main weapon, it gets no icon at all when no
        // ammunition is found.
        auto underBarrel = MakeCounted<StuffWeapon>();
        underBarrel->SetPrototype(launcher);
        int32_t count = 0;
        if (IntrusivePtr<Stuff> ammo = FindSlotAmmo(underBarrel, container, count))
            AddSlotAmmo(*slot, *ammo, count, kSlotUnderBarrelAmmo);
    }

    slot->SetPixelSnap(true, false);
    return slot;
}
