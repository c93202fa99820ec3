#pragma once

#include "core/util/CellPoint.h"
#include "media/SceneNode.h"
#include "model/world/GameContainer.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "model/world/UnitFigure.h"
#include "model/world/UnitStatusBlock.h"
#include "rules/StatBonus.h"

#include <cstdint>
#include <string>

// One unit taking part in the battle, as the server last described it.
class GameUnit : public Object {
public:
    enum ERelation : int32_t {
        kRelationOwn = 0,
        kRelationAllied = 1,
        kRelationEnemy = 2,
    };
    enum EAction : int32_t {
        kActionStep = 0,
        kActionUseItem = 1,
        kActionOpenBag = 3,
        kActionExchange = 4,
        kActionInventory = 5,
        kActionSwitchWeapon = 6,
    };
    enum EPoints : int32_t {
        kPointsCommon = 0,
        kPointsMove = 1,
        kPointsTotal = 2,
        kPointsMissing = 3,
    };
    static constexpr int16_t kLowestHp = -10000;
    static constexpr uint16_t kFallbackWeaponProto = 58999;

    GameUnit();
    ~GameUnit() override;

    // The battle-start form; the bonus is computed again from the new record. False for a cut stream.
    bool Read(BaseFile& stream);

    uint16_t GetActionCost(int32_t kind) const;
    int8_t GetActionPoints(int32_t which) const;
    void SpendActionPoints(uint16_t cost, bool moveFirst);
    bool NeedsHealing() const;
    void AddHitPoints(int16_t delta);
    // The share of the hp stat left; 0 when the stat is 0 or below.
    float GetHealthFraction() const;

    const CellPoint& GetPosition() const { return cell; }
    // An own unit that walked from a map cell pays a step.
    void SetPosition(const CellPoint& to, int32_t direction);
    void CreateVisual();
    // The look the battle draws: the unit's own, or, when that arrived empty (the unit would stand invisible), what
    // a new team starts with of the owner's gender. The unit record, which the lobby shares, keeps what it was sent.
    UnitFaceSet GetLook() const;
    // A composer of that look, of the owner's gender as the battle draws it: every picture of the unit in a battle.
    IntrusivePtr<UnitFaceManager> CreateLook() const;
    bool IsOverloaded() const;
    IntrusivePtr<Stuff> GetArmour() const;
    // Slots 1 and 2 of a unit with a container: the weapon worn there, else a new bare-hands weapon.
    IntrusivePtr<Stuff> GetWeapon(int32_t slot) const;
    bool IsInPlay() const { return deathTime <= 0; }
    bool IsStanding() const { return status.hp > 0; }

    // The tooltip while the mouse rests on the unit: insight 0 to 2 decides the detail, extra ends the header.
    IntrusivePtr<SceneNode> BuildHint(const std::string& extra, int8_t insight) const;
    // The tooltip's text above its health line.
    std::string BuildHintText(const std::string& extra, int8_t insight) const;
    // The line over the tooltip's health bar: a damage stage for an enemy seen without insight, else numbers.
    std::string BuildHealthText(int8_t insight) const;
    // Takes the unit out of play and shows its death or its leaving; once.
    void PlayDeathEffects();

    UnitStatusBlock status;
    StatBonus bonus;
    int8_t team { 0 };
    IntrusivePtr<GameContainer> container;
    IntrusivePtr<Unit> unit;
    uint16_t level { 1 };
    int16_t clanId { 0 };
    OutfitInfo outfit;
    uint8_t lookFlag { 1 };
    IntrusivePtr<UnitFigure> visual;
    int32_t relation { kRelationEnemy };
    int16_t colourIndex { 0 };
    // Application clock when the unit died or left; 0 or below while it is in play.
    int64_t deathTime { 0 };
    bool hasLeft { false };
    CellPoint cell { -1, -1 };
};
