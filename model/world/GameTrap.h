#pragma once

#include "core/util/CellPoint.h"
#include "model/world/TrapFigure.h"
#include "rules/StatBonus.h"
#include "rules/StuffKinds.h"

#include <cstdint>
#include <string>

// A trap planted on the battle map, as far as the server has told of it.
class GameTrap : public Object {
public:
    static constexpr uint32_t kOwnColor = 0xFFFFFF00;
    static constexpr uint32_t kForeignColor = 0xFFFF0000;
    static constexpr const char* kSensorEffect = "/-object/effect/splash-sensor.xml";
    static constexpr int32_t kSensorEffectLayer = 6;

    // An id that names no trap prototype gives a trap without weapon, picture or item hint.
    GameTrap(uint16_t protoId, int64_t trapId, const CellPoint& cell, int16_t team);
    // A sensor whose removal the player saw leaves its effect on its cell.
    ~GameTrap() override;

    const CellPoint& GetPosition() const { return m_cell; }
    // (-1, -1) hides the trap.
    void SetPosition(const CellPoint& cell);
    void CreateVisual();
    // The tooltip markup; the bonus is the context in which the item is described.
    void BuildHint(std::string& text, const StatBonus& bonus) const;
    // Yellow for the own team, red for another; a watcher sees the team or participant colours.
    uint32_t GetColor() const;

    int64_t GetId() const { return m_trapId; }
    int16_t GetTeam() const { return m_team; }
    const IntrusivePtr<TrapProto>& GetPrototype() const { return m_prototype; }
    bool HasWeapon() const { return m_prototype && m_prototype->weapon; }
    const IntrusivePtr<TrapFigure>& GetVisual() const { return m_visual; }

    // The trap skill of the owner, from the trap-placed message.
    StatBonus ownerBonus;
    int64_t ownerId { 0 };
    // Set just before a trap whose cell the player sees is removed.
    bool removalSeen { false };

private:
    bool IsOwnTeam() const;
    void LeaveSensorEffect() const;

    IntrusivePtr<TrapFigure> m_visual;
    int16_t m_team { 0 };
    int64_t m_trapId { 0 };
    IntrusivePtr<TrapProto> m_prototype;
    CellPoint m_cell { -1, -1 };
};
