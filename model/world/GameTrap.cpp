/*
 * Represents a trap on the battle map, with its picture, tooltip and colour. The constructor
 * resolves the prototype but makes no picture; CreateVisual or SetPosition does that. Tooltip and
 * colour depend on whether the viewer is on the trap's team or a watcher, as told by the shared
 * BattleState. On destruction a trap without a weapon may leave an effect behind, depending on
 * flags set before its removal.
 */
#include "model/world/GameTrap.h"

#include "core/log/LogLine.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "model/lobby/StuffHint.h"
#include "model/world/BattleState.h"
#include "model/world/GameTurnManager.h"
#include "model/world/MapCanvas.h"
#include "model/world/TeamColorTable.h"
#include "rules/PrototypeRepository.h"

namespace {

constexpr const char* kFriendlyText = "hint.object_friendly";
constexpr const char* kEnemyText = "hint.object_enemy";

IntrusivePtr<TrapProto> FindTrapProto(uint16_t protoId)
{
    IntrusivePtr<StuffProto> proto = PrototypeRepository::Instance()->FindStuff(protoId);
    if (!proto)
        return nullptr;
    // The kind has to be tested before the static cast below, which checks nothing itself.
    if (proto->GetKind() != StuffProto::kKindTrap) {
        LogLine(LogLevelWarning) << "Trap prototype is no trap. id: " << static_cast<uint32_t>(protoId);
        return nullptr;
    }
    return IntrusivePtr<TrapProto>(static_cast<TrapProto*>(proto.Get()));
}

int32_t OwnPlayerLevel()
{
    const IntrusivePtr<Player>& player = SessionState::Instance()->GetOwnPlayer();
    return player ? player->level : 0;
}

}

GameTrap::GameTrap(uint16_t protoId, int64_t trapId, const CellPoint& cell, int16_t team)
    : m_team(team)
    , m_trapId(trapId)
    , m_prototype(FindTrapProto(protoId))
    , m_cell(cell)
{
}

GameTrap::~GameTrap()
{
    // A hidden trap has a negative x and leaves nothing, so it doesn't give away its cell. Having
    // a prototype but no weapon is what marks a sensor.
    if (m_cell.x >= 0 && removalSeen && m_prototype && !HasWeapon())
        LeaveSensorEffect();
}

void GameTrap::SetPosition(const CellPoint& cell)
{
    m_cell = cell;
    CreateVisual();
    // CreateVisual returns early when a picture exists, so an existing one has to be moved here.
    if (m_visual)
        m_visual->SetCell(cell);
}

void GameTrap::CreateVisual()
{
    if (m_visual || !m_prototype || m_prototype->placedvisual.empty())
        return;
    // The colour is passed once, when the figure is made. For a watcher it can depend on ownerId,
    // so that has to be set before the first CreateVisual or SetPosition.
    m_visual = TrapFigure::Make(m_prototype->placedvisual, GetColor());
    if (m_visual)
        m_visual->SetCell(m_cell);
}

void GameTrap::BuildHint(std::string& text, const StatBonus& bonus) const
{
    LanguageResources* language = LanguageResources::Instance();
    // A player of another team learns only that the trap is hostile, not which item it is.
    if (!IsOwnTeam() && !BattleState::Instance()->IsWatcher()) {
        text = language->GetText(kEnemyText);
        return;
    }
    text.clear();
    if (m_prototype) {
        IntrusivePtr<Stuff> item = MakeCounted<StuffTrap>();
        item->SetPrototype(m_prototype->id);
        text = BuildStuffHint(item, &bonus, nullptr, OwnPlayerLevel(), nullptr, false, false);
    }
    text += language->GetText(kFriendlyText);
}

// A player sees just own or foreign. A watcher gets the team's colour or, if IsOwnTeamEach holds,
// the colour for the owner's participant index. Without a participant list or a known owner, the
// own or foreign colour remains.
uint32_t GameTrap::GetColor() const
{
    const BattleState* battle = BattleState::Instance();
    const uint32_t sideColor = IsOwnTeam() ? kOwnColor : kForeignColor;
    if (!battle->IsWatcher())
        return sideColor;
    if (!battle->IsOwnTeamEach())
        return TeamColorOr(m_team, sideColor);
    const IntrusivePtr<GameTurnManager>& participants = battle->GetTurnManager();
    if (!participants)
        return sideColor;
    IntrusivePtr<PlayerItem> owner = participants->FindPlayer(ownerId);
    return owner ? TeamColorOr(owner->index, sideColor) : sideColor;
}

bool GameTrap::IsOwnTeam() const
{
    return m_team == static_cast<int16_t>(BattleState::Instance()->GetOwnTeam());
}

void GameTrap::LeaveSensorEffect() const
{
    MapCanvas* canvas = MapCanvas::Get();
    if (!canvas)
        return;
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(kSensorEffect, 0);
    canvas->PlaceNode(m_cell, effect, 0, kSensorEffectLayer);
}
