// The units page's player card: nick, rank and statistics, the experience gauge, the three units and the star over
// the skills button while some unit has points to spend.
#include "screens/lobby/location/LocationScreen.h"

#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/SessionState.h"
#include "model/world/Unit.h"
#include "model/world/UnitFaceManager.h"
#include "rules/GameRules.h"

namespace {

// Compared with the current page and also given to the star, so both must mean the same page.
constexpr int32_t kUnitsPage = 4;
constexpr int32_t kExtraExpAbility = 1;
constexpr const char* kRankFormat = "#[@1]#{^110}#{~0}%s#{!0xFFFFFF22}%s\n\n";
constexpr const char* kPairFormat = "#{^230}#{!0xFFFFFF22}%d / %d\n";
constexpr const char* kOutfitSeparator = "\n#[*0]";

// The counters are shown in the order of the two indexes, as "first / second" under the key's
// caption.
std::string CounterPair(const char* key, const Player& player, size_t first, size_t second)
{
    return Text(key) + FormatText(kPairFormat, { player.counters[first], player.counters[second] });
}

// The last pair passes counter 4 before counter 3, the reverse of their index order, so the two
// numbers follow the order its caption key names.
std::string BuildPlayerValues(const Player& player)
{
    const int8_t grade = player.GetRatingGrade();
    std::string text = Text("Screen.Main.PlayerRank")
        + FormatText(kRankFormat, { FormatRankIcons(grade, player.flags), FormatRankStage(grade, player.flags) });
    text += CounterPair("Screen.Main.GameWonLost", player, Player::kCounterGamesWon, Player::kCounterGamesLost);
    text += CounterPair("Screen.Main.UnitKilledLost", player, 1, 2);
    text += CounterPair("Screen.Main.DamageTakenGiven", player, 4, 3);
    return text;
}

// Perks and skill points are two separate budgets that grow with the level; a difference in either
// one is enough. The unit's stats must be set, as they are read without a check.
bool HasUnspentPoints(const GameRules& rules, const Unit& unit, int16_t level)
{
    return rules.TotalPerkPoints(level) - unit.stats->CountPerks() != 0
        || rules.TotalSkillPoints(level) != unit.stats->CountSkillPoints();
}

}

void LocationScreen::UpdatePlayerInfo()
{
    // Counted before the checks below, so the number also grows for calls that redraw nothing.
    ++playerInfoUpdates;
    const Player* player = GameClient::Instance()->ownPlayer.Get();
    if (Shared.currentPage != kUnitsPage || !player)
        return;

    if (IntrusivePtr<GUIComponent> nick = GetComponent("playernamevalue"))
        nick->SetCaption(EscapeMarkup(player->GetNick()));
    if (IntrusivePtr<GUIComponent> values = GetComponent("playervalues"))
        values->SetCaption(BuildPlayerValues(*player));

    const GameRules& rules = *GameRules::Instance();
    // The level is worked out from the experience here, not taken from player.level as for the
    // hints and the star. The gauge then runs from that level's threshold to the next one's.
    if (m_gauge) {
        const int32_t exp = player->counters[Player::kCounterExperience];
        const int16_t level = LevelForExp(exp, rules.e_base, rules.e_factor, Player::kMaxLevel);
        m_gauge->SetValues(exp, ExpForLevel(level, rules.e_base, rules.e_factor),
            ExpForLevel(static_cast<int16_t>(level + 1), rules.e_base, rules.e_factor), level);
    }

    if (IntrusivePtr<GUIComponent> extra = GetComponent("extraexpcounter")) {
        const int32_t extraExp = player->abilities->GetValue(kExtraExpAbility);
        // The counter disappears at zero or less, and its hint is rebuilt only while it shows.
        extra->SetVisible(extraExp > 0);
        if (extraExp > 0)
            extra->SetHint(FormatText(Text("Screen.Main.extraexp_hint"), { extraExp }));
    }

    UpdateUnitFaces(*player, SessionState::Instance()->GetServerTime());

    if (IntrusivePtr<GUIComponent> awards = GetComponent("awardscreenbtn"))
        awards->SetVisible(player->awards.HasNew());

    UpdateSkillsStar(*player);
}

// One index ties together the face slot, the client's unit and its container, while the panels are
// numbered from 1: slot 0 belongs to "unitpanel1".
void LocationScreen::UpdateUnitFaces(const Player& player, int64_t serverTime)
{
    const GameClient& client = *GameClient::Instance();
    const bool male = (player.flags & Player::kFlagMale) != 0;
    for (size_t i = 0; i < m_unitFaces.size(); ++i) {
        const IntrusivePtr<Unit>& unit = client.units[i];
        IntrusivePtr<GUIComponent> panel = GetComponent("unitpanel" + std::to_string(i + 1));
        IntrusivePtr<GUIComponent> face = panel ? panel->FindChild("unitface", true) : nullptr;
        // Dropped before the checks, so a slot whose unit or panel is gone keeps no manager from
        // an earlier update.
        m_unitFaces[i].Reset();
        if (!unit || !face || !face->GetNode())
            continue;
        auto manager = MakeCounted<UnitFaceManager>(unit->face, male);
        // The target node and the outfit are set before the forced update, which needs both to
        // draw the face.
        manager->SetTargetNode(face->GetNode());
        manager->SetAppearance(BuildOutfitInfo(unit->equipSlots, client.unitContainers[i]));
        manager->Update(true);
        m_unitFaces[i] = manager;
        std::string hint = unit->BuildHint(player.level, true);
        const std::string outfit = unit->face.GetOutfitInfoText(serverTime);
        // The separator goes in together with the outfit text, so a hint without one does not end
        // in an empty section.
        if (!outfit.empty())
            hint += kOutfitSeparator + outfit;
        face->SetHint(hint);
    }
}

// One unit with points left is enough, so the search stops at the first. If the skills button is
// missing, every unit is passed over and the star is cleared below.
void LocationScreen::UpdateSkillsStar(const Player& player)
{
    const GameClient& client = *GameClient::Instance();
    const GameRules& rules = *GameRules::Instance();
    IntrusivePtr<GUIComponent> skills = GetComponent("skillsbtn");
    for (const IntrusivePtr<Unit>& unit : client.units) {
        if (!skills || !unit || !HasUnspentPoints(rules, *unit, player.level))
            continue;
        starPage = kUnitsPage;
        // The place and size are copied at this moment; if the button moves later, the star's
        // fields stay as they are until the next call.
        starPosition = skills->GetWorldPosition();
        starWidth = skills->GetWidth();
        starHeight = skills->GetHeight();
        return;
    }
    // Reached when no unit has points left: the size of zero clears what an earlier call stored.
    starPage = kStarOnEveryPage;
    starPosition = Vector3();
    starWidth = 0;
    starHeight = 0;
}
