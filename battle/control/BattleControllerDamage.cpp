/*
 * Shows and applies a change in the condition of a unit or map object. OnDamage compares the new
 * condition with the stored one, plays marks, labels and sounds for the difference, and only then
 * overwrites the stored state, so the comparison must stay ahead of the update. Labels on one cell
 * share a growing delay, which makes them appear one after another. ProcessDeaths runs after the
 * new hit points are stored, because it finds the fallen by reading them. The arrow and its
 * visibility test rely on lastShot, which must already describe the shot behind the damage.
 */
#include "battle/control/BattleController.h"

#include "battle/view/GameScreen.h"
#include "battle/view/MapView.h"
#include "battle/view/StatusLabel.h"
#include "battle/view/VisualMap.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/util/MathHelpers.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "sound/Playlist.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Bits of a condition change's effect flags.
constexpr int32_t kDamageScratch = 0x1;
constexpr int32_t kDamageHit = 0x2;
constexpr int32_t kDamageCritical = 0x4;
constexpr int32_t kDamagePoisoned = 0x8;
constexpr int32_t kDamageArmourBroke = 0x40;
// Serves twice: as a row of the recovery table and as the branch that shows a loss as a bare
// number.
constexpr int32_t kDamageVampirism = 0x20000;

// Marks a change without an attacker. It suppresses the arrow and armour wear, and turns a plain
// hit into bleeding.
constexpr int8_t kDamageNoSource = -1;
constexpr int8_t kDamageSourceMelee = 0;
constexpr int8_t kDamageSourceTrap = 10;
// A bit of lastShot.flags. It has the same value as kDamageScratch but belongs to a different set
// of flags.
constexpr int32_t kDamageSilencedShot = 0x01;
// A loss beyond this without a weapon shows no number.
constexpr int32_t kDamageHiddenLoss = -2000;

// Colour prefixes are joined to the front of a caption or number, so they must come before the
// text they colour.
constexpr const char* kDamageHealColours = "#{!0xFF2200FF!0xFF2200FF!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kDamageHitColours = "#{!0xFFFF2200!0xFFFF2200!0xFFFFFF00!0xFFFFFF00}";
constexpr const char* kDamageCriticalColours = "#{!0xFFFF0000!0xFFFF0000!0xFF992222!0xFF992222}";
constexpr const char* kDamageShockColours = "#{!0xFFFF22FF!0xFFFF22FF!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kDamageBlindColours = "#{!0xFF8000FF!0xFF8000FF!0xFFFFFFFF!0xFFFFFFFF}";
constexpr const char* kDamagePoisonColours = "#{!0xFF22FF55!0xFF22FF55!0xFFFFFFFF!0xFFFFFFFF}";

constexpr const char* kDamageSpotNode = "/-object/effect/damage.xml";
constexpr const char* kDamageArrowTexture = "/texture/effect/damagedir.png";
constexpr const char* kDamageRestoreEffect = "/-object/status/eff_restore.xml";
constexpr const char* kDamageNormalEffect = "/-object/status/eff_damage_normal.xml";
constexpr const char* kDamagePoisonEffect = "/-object/status/eff_damage_poison.xml";
constexpr const char* kDamagePoisonSound = "/sound/damage_poison.ogg";
constexpr const char* kDamageMedikitPlaylist = "/sound/group_medikit.xml";

constexpr int32_t kDamageSpotLayer = 3;
constexpr int32_t kDamageShieldLayer = 6;
constexpr int32_t kDamageRecoveryStep = 300;
constexpr int32_t kDamageLabelStep = 100;
constexpr int64_t kDamageArrowLifetime = 800;
constexpr int64_t kDamageArrowRise = 100;
// Differs from the opaque colour only in the alpha byte, so the arrow fades without changing its
// tint.
constexpr uint32_t kDamageArrowClear = 0x00FFFFFF;
constexpr uint32_t kDamageArrowOpaque = 0xFFFFFFFF;

struct DamageRecovery {
    int32_t bit;
    const char* key;
    const char* sound;
};

// Has a name of its own because OnDamage also tests it to make the unit's figure move instantly.
constexpr int32_t kDamageTeleport = 0x10000;

// The order of the rows is the order of the labels. Several bits may be set at once: 0x3000 shows
// the blindness recovery at delay 0 and the stun recovery at 300.
constexpr DamageRecovery kDamageRecoveries[] = {
    { 0x1000, "Message.blindrecovery", "/sound/bonus2.ogg" },
    { 0x2000, "Message.stunrecovery", "/sound/bonus2.ogg" },
    { 0x800, "Message.poisonrecovery", "/sound/bonus2.ogg" },
    { 0x4000, "Message.gainaction", "/sound/bonus4.ogg" },
    { 0x8000, "Message.gainmovement", "/sound/bonus4.ogg" },
    { kDamageVampirism, "Message.vampirism", "/sound/bonus4.ogg" },
    { kDamageTeleport, "Message.teleport", "/sound/bonus3.ogg" },
};

// Each set bit places its own shield, so one change can show several. They appear at once, outside
// the label delays.
constexpr std::pair<int32_t, const char*> kDamageShields[] = {
    { 0x100, "/-object/effect/shield-turtle.xml" },
    { 0x80, "/-object/effect/shield-splash.xml" },
    { 0x200, "/-object/effect/shield-shelter.xml" },
    { 0x400, "/-object/effect/shield-enclave.xml" },
};

std::string DamageText(const char* key)
{
    return LanguageResources::Instance()->GetText(key);
}

// A null effectPath is allowed and gives a label without an effect, as the vampirism number uses
// it.
void ShowDamageLabel(const std::string& top, const std::string& caption, const std::string& number,
    const char* effectPath, int32_t delay, const CellPoint& cell)
{
    IntrusivePtr<SceneNode> effect = effectPath ? NodeTemplateCache::Instance()->Spawn(effectPath, 0) : nullptr;
    MapView::Instance()->AnimateRisingLabel(BuildStatusLabel(top, caption, number, effect), delay, cell);
}

int32_t DamagePercent(float before, float after)
{
    // The server's floats may be anything: NaN or a huge value saturates instead of overflowing the cast.
    return SaturatingInt(std::floor((after - before) * 100 + 0.5f));
}

} // namespace

// Draws a short-lived arrow at the damaged cell, pointing away from where the last shot came from.
void BattleController::ShowDamageArrow(const CellPoint& cell)
{
    MapView* view = MapView::Instance();
    const Vector3 from = view->CellToScreen(lastShot.from, false);
    const Vector3 to = view->CellToScreen(cell, false);
    Probe("DamageArrow", { lastShot.from.x, lastShot.from.y });
    auto arrow = MakeCounted<SceneNode>();
    arrow->SetTextureFile(kDamageArrowTexture);
    SpriteGeometry geometry;
    geometry.Init(64, 32, 140, 64);
    geometry.anchorX = 6;
    geometry.anchorY = 16;
    geometry.SetColor(kDamageArrowClear);
    arrow->SetGeometry(geometry);
    arrow->SetTimer(Application::Instance()->GetGameTimer(), true, true);
    // From the shooter towards the target.
    arrow->SetRotation(Vector2(from.x - to.x, from.y - to.y).GetAngle() + std::numbers::pi_v<float>, false);
    arrow->SetLifetime(kDamageArrowLifetime);
    // Keyframe times are absolute, so they are built from the node's own clock after its timer is
    // set. The arrow starts clear, is opaque after 100 and clear again at 800, exactly when its
    // lifetime ends, so it does not vanish while still visible.
    const int64_t now = arrow->Now();
    auto rise = MakeCounted<Keyframe>(now + kDamageArrowRise);
    rise->SetColor(kDamageArrowOpaque);
    arrow->AddKeyframe(rise);
    auto fade = MakeCounted<Keyframe>(now + kDamageArrowLifetime);
    fade->SetColor(kDamageArrowClear);
    fade->SetUniformScale(0.8f);
    arrow->AddKeyframe(fade);
    arrow->SetLayer(kDamageSpotLayer, false);
    arrow->SetPosition(to.x, to.y, 0);
    if (const IntrusivePtr<SceneNode>& root = view->GetRoot())
        root->Attach(arrow);
}

// The id is looked up among living units first and then among map objects. False means that
// neither has it and nothing was changed. Exactly one of unit and item is set from there on, which
// is why later code may use item whenever unit is null.
bool BattleController::OnDamage(
    int64_t unitId, const UnitStatusBlock& condition, int32_t effectFlags, int8_t sourceType, int8_t armourWear)
{
    Probe("OnDamage", { unitId, condition.hp, effectFlags, sourceType, armourWear });
    IntrusivePtr<GameUnit> unit = unitManager ? unitManager->FindLivingUnit(unitId) : nullptr;
    const IntrusivePtr<Map> map = visualMap ? visualMap->GetMap() : nullptr;
    IntrusivePtr<MapItem> item = !unit && map ? map->FindItem(unitId) : nullptr;
    if (!unit && !item)
        return false;
    DropPathPreview();
    const CellPoint cell = unit ? unit->cell : item->cell;
    const bool inMap = map && map->IsInBounds(cell);
    // All three differences are taken against the old state, before it is overwritten near the
    // end. Going from 100 to 70 hit points gives -30. Map objects have hit points only, so their
    // shock and blindness changes are 0.
    const auto dHp = static_cast<int16_t>(condition.hp - (unit ? unit->status.hp : item->GetHitPoints()));
    const int32_t dShock = unit ? DamagePercent(unit->status.shock, condition.shock) : 0;
    const int32_t dBlind = unit ? DamagePercent(unit->status.blindness, condition.blindness) : 0;
    MapView* view = MapView::Instance();
    // Only harm causes the hold and the mark on the cell. Healing and recoveries pass without
    // them.
    if (inMap && (dHp < 0 || dShock > 0 || dBlind > 0)) {
        HoldReplay(kDamageHoldMs);
        if (IntrusivePtr<SceneNode> spot = NodeTemplateCache::Instance()->Spawn(kDamageSpotNode, 0))
            view->PlaceNode(cell, spot, 0, kDamageSpotLayer);
        const bool silenced = (lastShot.flags & kDamageSilencedShot) != 0;
        // The shooter's cell is checked against the matrix bounds before it is read, as it may lie
        // outside.
        const bool seenFrom = visibility && visibility->IsInsidePoint(lastShot.from)
            && visibility->At(lastShot.from.x, lastShot.from.y) != 0;
        // A silenced shot gets an arrow only if the shooter's cell is visible, so the arrow does
        // not give away a hidden shooter.
        if (effectFlags != 0 && sourceType != kDamageNoSource && (!silenced || seenFrom))
            ShowDamageArrow(cell);
    }
    if (inMap) {
        int32_t delay = 0;
        for (const DamageRecovery& recovery : kDamageRecoveries) {
            if ((effectFlags & recovery.bit) == 0)
                continue;
            if (recovery.bit == kDamageTeleport && unit && unit->visual)
                unit->visual->instantMove = true;
            Probe((std::string("DamageLabel ") + recovery.key).c_str(), { delay });
            ShowDamageLabel("", kDamageHitColours + DamageText(recovery.key), "", kDamageRestoreEffect, delay, cell);
            PlaySound(recovery.sound);
            delay += kDamageRecoveryStep;
        }
        // Hides only the number: with no source a loss of 2500 shows nothing, while 2000 is still
        // shown. The loss itself is applied further down either way.
        if (dHp != 0 && !(sourceType == kDamageNoSource && dHp < kDamageHiddenLoss)) {
            std::string top = sourceType == kDamageSourceMelee ? DamageText("Message.Melee")
                : sourceType == kDamageSourceTrap                ? DamageText("Message.Trap")
                                                                 : std::string();
            const char* colours = nullptr;
            const char* caption = nullptr;
            const char* effect = nullptr;
            const char* sound = nullptr;
            // The first match wins, so a change with both the hit and critical bits is shown as a
            // plain hit. A loss with none of the listed bits counts as poison.
            if (dHp > 0) {
                colours = kDamageHealColours;
                caption = "Message.Cure";
                effect = "/-object/status/eff_healing.xml";
            } else if (effectFlags & kDamageHit) {
                colours = kDamageHitColours;
                effect = kDamageNormalEffect;
                if (sourceType == kDamageNoSource) {
                    top = DamageText("Message.Bleeding");
                    sound = kDamagePoisonSound;
                }
            } else if (effectFlags & kDamageCritical) {
                colours = kDamageCriticalColours;
                caption = "Message.Critical";
                effect = "/-object/status/eff_damage_critical.xml";
                sound = "/sound/damage_critical.ogg";
            } else if (effectFlags & kDamageScratch) {
                colours = kDamageHitColours;
                caption = "Message.Scratch";
                effect = kDamageNormalEffect;
            } else if (effectFlags & kDamageVampirism) {
                // Empty but not null, because the number is built by adding to this pointer. The
                // caption is left out, since the recovery loop has already shown the vampirism
                // text.
                colours = "";
            } else {
                colours = kDamagePoisonColours;
                caption = "Message.Poison";
                effect = kDamagePoisonEffect;
                sound = kDamagePoisonSound;
            }
            // The sign is dropped, as colour and caption already tell a loss from a gain. Every
            // branch above must have set colours by now.
            const std::string number = colours + std::to_string(std::abs(static_cast<int32_t>(dHp)));
            Probe((std::string("DamageLabel ") + (caption ? caption : "hp")).c_str(),
                { delay, std::abs(static_cast<int32_t>(dHp)), sourceType });
            ShowDamageLabel(top, caption ? colours + DamageText(caption) : std::string(), number, effect, delay, cell);
            // Healing plays from a playlist and ignores the single sound, which its branch leaves
            // null.
            if (dHp > 0) {
                if (IntrusivePtr<Playlist> medikit = SoundRepository::Instance()->GetPlaylist(kDamageMedikitPlaylist))
                    medikit->Play();
            } else if (sound) {
                PlaySound(sound);
            }
            delay += kDamageLabelStep;
        }
        // Shock and blindness share one loop because they differ only in texts, colours and
        // sounds. With a hit point label at delay 0, shock comes at 100 and blindness at 200.
        for (const auto& [bit, amount, colours, key, effect, sound] :
            { std::tuple<bool, int32_t, const char*, const char*, const char*, const char*> { dShock > 0, dShock,
                  kDamageShockColours, "Message.Shock", "/-object/status/eff_damage_shock.xml",
                  "/sound/damage_shock.ogg" },
                { dBlind > 0, dBlind, kDamageBlindColours, "Message.Blind", "/-object/status/eff_damage_blind.xml",
                    "/sound/damage_blind.ogg" } }) {
            if (!bit)
                continue;
            Probe((std::string("DamageLabel ") + key).c_str(), { delay, amount });
            ShowDamageLabel("", colours + DamageText(key), colours + std::to_string(amount) + "%", effect, delay, cell);
            PlaySound(sound);
            delay += kDamageLabelStep;
        }
        // Announces the poisoning itself without a number, apart from any hit points lost in the
        // same change.
        if (effectFlags & kDamagePoisoned) {
            Probe("DamageLabel Message.Poison", { delay });
            ShowDamageLabel(
                "", kDamagePoisonColours + DamageText("Message.Poison"), "", kDamagePoisonEffect, delay, cell);
            delay += kDamageLabelStep;
        }
        if (effectFlags & kDamageArmourBroke) {
            Probe("DamageLabel Message.BrokenArmor", { delay });
            ShowDamageLabel("", kDamageHitColours + DamageText("Message.BrokenArmor"), "",
                "/-object/status/eff_broken_armor.xml", delay, cell);
            PlaySound("/sound/armorbroken.ogg");
        }
        for (const auto& [bit, path] : kDamageShields) {
            if ((effectFlags & bit) == 0)
                continue;
            Probe((std::string("DamageShield ") + path).c_str(), {});
            if (IntrusivePtr<SceneNode> shield = NodeTemplateCache::Instance()->Spawn(path, 0))
                view->PlaceNode(cell, shield, 0, kDamageShieldLayer);
        }
    }
    if (!unit) {
        item->PlayHitFlash();
    } else {
        unit->AddHitPoints(dHp);
        IntrusivePtr<Stuff> armour = unit->GetArmour();
        // Armour wears only from a hit or critical with a known source that cost hit points. A
        // scratch alone leaves it as it was.
        if (dHp < 0 && sourceType != kDamageNoSource && (effectFlags & (kDamageHit | kDamageCritical)) != 0
            && armour && armour->Wears() && armourWear > 0) {
            armour->Wear(armourWear);
            if (armour->IsBroken()) {
                // The item and the equipment slot are cleared together, otherwise the slot would
                // still refer to armour the unit no longer has.
                unit->container->RemoveStuff(armour->id);
                unit->unit->equipSlots[Unit::kSlotArmor] = 0;
            }
        }
        // From here the old values are gone, so anything that needs a difference must be worked
        // out above.
        unit->status = condition;
        if (condition.hp <= 0)
            ProcessDeaths();
        // Tested after ProcessDeaths, which sets selectedUnitId to 0 when the selected unit falls.
        // The emptied panel is therefore not filled again with the dead unit.
        if (unitId == selectedUnitId) {
            if (gameScreen)
                gameScreen->RefreshUnitPanel(unit);
            RefreshItemScreen();
        }
        UpdateTutorialEquip(unit);
        OnUnitEvent(unitId, static_cast<uint8_t>(condition.commonAp), static_cast<uint8_t>(condition.moveAp), -1);
    }
    // The unit or object under a resting cursor may just have changed or died, so the refresh is
    // forced although the cell is the same.
    if (cell == cursorCell)
        UpdateCursorCell(cursorCell, true);
    return true;
}

// Goes through all units, not just the one last damaged, and handles those at 0 or fewer hit
// points that are still in play. A fallen selected unit is deselected and its panel emptied.
// Popups are closed once after the loop, however many own units fell.
void BattleController::ProcessDeaths()
{
    if (!unitManager)
        return;
    bool ownFell = false;
    for (const IntrusivePtr<GameUnit>& unit : unitManager->GetUnits()) {
        if (unit->status.hp > 0 || !unit->IsInPlay())
            continue;
        const int64_t unitId = unit->unit ? unit->unit->unitId : 0;
        Probe("UnitDeath", { unitId });
        unit->PlayDeathEffects();
        HoldReplay(kDeathHoldMs);
        // The test for 0 keeps a unit without a record from matching an empty selection, which is
        // also 0.
        if (unitId != 0 && unitId == selectedUnitId) {
            if (gameScreen)
                gameScreen->RefreshUnitPanel(nullptr);
            selectedUnitId = 0;
        }
        if (unit->unit && IsOwnPlayerId(unit->unit->ownerId))
            ownFell = true;
    }
    if (ownFell)
        ClosePopups();
}
