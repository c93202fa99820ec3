// The pre-game room's settings panel and the checks of the room.
#include "screens/commerce/PreGameScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/config/UserConfig.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "model/world/LocationManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

constexpr const char* kGameTypeLook = "/-gui/component/gametype-mouseout.xml";
constexpr const char* kGameTypeHoverLook = "/-gui/component/gametype-mousein.xml";
constexpr const char* kTeamCountLook = "/-gui/component/teamcount-mouseout.xml";
constexpr const char* kTeamCountHoverLook = "/-gui/component/teamcount-mousein.xml";
constexpr const char* kGameTypeIcon = "/-object/status/gametype%d.xml";
constexpr const char* kTeamCountIcon = "/-object/status/teamcount%d.xml";
constexpr int32_t kLabelType = 2;
// The step is eight units wider than the button size of 92, which leaves a gap between neighbours;
// the team count buttons keep the same gap with 66 and 58.
constexpr float kGameTypeStep = 100;
constexpr float kGameTypeSize = 92;
constexpr float kGameTypeLabelY = 56;
constexpr float kTeamCountStep = 66;
constexpr float kTeamCountSize = 58;
// Added to a button's depth so that the selection frame gets a z of its own instead of sharing the
// button's.
constexpr float kSelectorRise = 0.1f;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kBlack = 0xFF000000;
constexpr int32_t kFirstGameType = 1;
// A type is also the index of its button in m_gameTypeButtons, which has four entries: entry 0
// stays null, and a last type above 3 would be written past the end of the array.
constexpr int32_t kLastGameType = 3;
// Team counts with a picture of their own; the others show picture 0.
constexpr int32_t kFirstPicturedCount = 2;
constexpr int32_t kLastPicturedCount = 5;

// Level tags of the level buttons.
constexpr int32_t kRaiseMinimum = 1;
// The sign of a tag is the direction and its size picks the limit: 1 and -1 move the minimum, 2
// and -2 the maximum.
constexpr int32_t kLowerMinimum = -1;
constexpr int32_t kRaiseMaximum = 2;
constexpr int32_t kLowerMaximum = -2;
constexpr int8_t kBeginnerLevel = 1;
constexpr int8_t kBeginnerTopLevel = 2;
constexpr int8_t kVeteranLevel = 3;
constexpr int8_t kVeteranLowestLevel = 2;

// Tournament conditions and the game type a tournament battle needs.
constexpr int32_t kTournamentGameType = 1;
constexpr int32_t kTournamentPlayers = 2;
constexpr uint16_t kTournamentAllowsArtefacts = 0x100;
// A fame battle: clans from this id on, 4 to 6 players, level sums at most this far apart.
constexpr uint16_t kFirstFameClan = 100;
constexpr int32_t kFameMinPlayers = 4;
constexpr int32_t kFameMaxPlayers = 6;
constexpr int32_t kFameLevelGap = 5;

// The extra experience: the kind factors' sum counts up to this, the charge up to the first (with the account
// feature) or the second cap.
constexpr float kMostKindFactor = 1.5f;
// A factor up to this counts as no bonus; with the cap of 1.5 it corresponds to a kind factor sum
// of 0.015.
constexpr double kShownFactorFloor = 0.01;
constexpr int32_t kExtraExpAbility = 1;
constexpr int32_t kMostPointsWithFeature = 6000;
constexpr int32_t kMostPoints = 3000;
// Indexed by level minus one. A rate has to stay below one third, because ExtraExperienceBonus
// divides by one minus three times the rate; the largest, 0.25, leaves 0.25 as the divisor.
constexpr std::array<double, 6> kLevelRates { 0.01, 0.03, 0.05, 0.10, 0.15, 0.25 };

constexpr uint8_t kFreeBalanceTeams = 2;
constexpr int32_t kBalancePlayers = 4;

// Gives the battle controller's header by reference, so the handlers and the Show methods below
// change the room's settings in place and later readers see the change at once.
GameParamsHeader& EditedHeader()
{
    return BattleController::Instance()->GetGameHeader();
}

// Yields 0 while there is no own player. The users cope with that: ExtraExperienceBonus clamps it
// to the first rate, and ShowLevelRange then keeps the button that raises the maximum disabled.
int8_t RoomOwnLevel()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    return player ? static_cast<int8_t>(player->level) : 0;
}

// The pattern must hold exactly one %d. A result longer than 63 characters would be cut off
// without notice; the two icon patterns used here stay well below that.
std::string Formatted(const char* pattern, int32_t number)
{
    char path[64];
    std::snprintf(path, sizeof(path), pattern, number);
    return path;
}

// Enabling and disabling also bring back the resting look. A clicked button is usually disabled
// with the mouse still over it, and would otherwise keep its hover look. Each event gets a node
// from its own CreateNode call.
void BindLooks(GUIComponent& button, const char* look, const char* hoverLook)
{
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    button.BindEvent(GUIComponent::kMouseIn, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(hoverLook)));
    for (int32_t event : { GUIComponent::kMouseOut, GUIComponent::kOnEnable, GUIComponent::kOnDisable })
        button.BindEvent(event, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(look)));
}

// Copies the button's position as it is, without converting between parents, so selector and
// button need a common origin. A selector the layout lacks is skipped.
void MoveSelector(const IntrusivePtr<GUIComponent>& selector, const GUIComponent& button)
{
    if (selector)
        selector->SetPositionVec(button.GetPosition() + Vector3(0, 0, kSelectorRise));
}

}

int32_t PreGameScreen::ExtraExperienceBonus(int32_t level, double factor)
{
    // Levels outside 1 to 6 use the nearest rate, so level 0 counts as level 1 and level 9 as
    // level 6.
    const size_t index = static_cast<size_t>(std::clamp<int32_t>(level - 1, 0, kLevelRates.size() - 1));
    const double triple = 3 * kLevelRates[index];
    // Adding 0.5 before floor rounds to the nearest percent. Level 4 with factor 0.5 gives 0.3 *
    // 0.5 / 0.7 * 100 = 21.4, so 21; level 6 with factor 1 gives 0.75 / 0.25 * 100 = 300.
    return static_cast<int32_t>(std::floor(triple * factor / (1 - triple) * 100 + 0.5));
}

// Creates a button for each type from 1 to 3 that the area offers and files it under its type.
// Types not offered leave a null entry, which RefreshSettingsButtons skips. Enabling and marking
// the current type is left to that method.
void PreGameScreen::BuildGameTypeButtons(const LocationArea& area)
{
    IntrusivePtr<GUIComponent> panel = GetComponent("gametypepanel");
    if (!panel)
        return;
    std::set<int64_t> offered;
    area.GetGameTypes(offered);
    float x = 0;
    for (int32_t type = kFirstGameType; type <= kLastGameType; ++type) {
        if (!offered.contains(type))
            continue;
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(
            *panel, NodeTemplateCache::Instance()->Spawn(kGameTypeLook, 0), GUIComponent::kTypeButton);
        button->SetPosition(x, 0, -1);
        // Advances only for a type that got a button, so the row has no holes: with types 1 and 3
        // offered, the buttons stand at 0 and 100.
        x += kGameTypeStep;
        button->SetWidth(kGameTypeSize);
        button->SetHeight(kGameTypeSize);
        BindLooks(*button, kGameTypeLook, kGameTypeHoverLook);
        button->SetHint(Text("Screen.NewGame.GameTypeHint" + std::to_string(type)));
        button->SetForceHint(true);
        IntrusivePtr<GUIComponent> icon = GUIComponent::ConstructChild(
            *button, NodeTemplateCache::Instance()->Spawn(Formatted(kGameTypeIcon, type), 0), kLabelType);
        icon->SetWidth(0);
        IntrusivePtr<GUIComponent> label = GUIComponent::ConstructChild(*button, nullptr, kLabelType);
        label->SetPosition(0, kGameTypeLabelY, -1);
        label->SetWidth(0);
        label->GetCaptionStyle().font = 0;
        label->GetCaptionStyle().color = kWhite;
        label->GetCaptionStyle().shadowColor = kBlack;
        label->SetCaption(GetGameTypeText(type));
        button->SetTag(type);
        // The handler reads the type from the clicked button's tag and holds a plain pointer to
        // the screen, so the button must not deliver clicks after the screen is gone.
        button->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
            OnGameType(static_cast<int32_t>(clicked->GetTag()));
        });
        m_gameTypeButtons[static_cast<size_t>(type)] = button;
    }
}

// Creates all ten buttons once, whatever the area allows. What depends on the area and the header,
// namely tag, hint, visibility and enabling, is set on each run of RefreshSettingsButtons.
void PreGameScreen::BuildTeamCountButtons()
{
    IntrusivePtr<GUIComponent> panel = GetComponent("teamcountpanel");
    if (!panel)
        return;
    for (size_t j = 0; j < kTeamCountButtons; ++j) {
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(
            *panel, NodeTemplateCache::Instance()->Spawn(kTeamCountLook, 0), GUIComponent::kTypeButton);
        button->SetPosition(kTeamCountStep * static_cast<float>(j), 0, -1);
        button->SetWidth(kTeamCountSize);
        button->SetHeight(kTeamCountSize);
        button->SetForceHint(true);
        button->GetCaptionStyle().font = 0;
        button->GetCaptionStyle().color = kYellow;
        button->GetCaptionStyle().shadowColor = kBlack;
        // The button has no team count yet. It stays hidden until RefreshSettingsButtons has set
        // its tag, since a click passes that tag to OnTeamCount.
        button->SetVisible(false);
        BindLooks(*button, kTeamCountLook, kTeamCountHoverLook);
        const auto number = static_cast<int32_t>(j + 1);
        // The picture follows the button's place, not its later tag: places 2 to 5 show their own
        // number, while place 1 and places 6 to 10 show picture 0.
        const int32_t picture = number >= kFirstPicturedCount && number <= kLastPicturedCount ? number : 0;
        IntrusivePtr<GUIComponent> icon = GUIComponent::ConstructChild(
            *button, NodeTemplateCache::Instance()->Spawn(Formatted(kTeamCountIcon, picture), 0), kLabelType);
        icon->SetWidth(0);
        button->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
            OnTeamCount(static_cast<int32_t>(clicked->GetTag()));
        });
        m_teamCountButtons[j] = button;
    }
}

void PreGameScreen::BindSettingsButtons()
{
    // Turns a method taking a number into a click handler that passes the component's tag. The
    // inner lambda copies the screen pointer and the method pointer, so it stays valid after this
    // local helper is gone.
    const auto byTag = [this](void (PreGameScreen::*method)(int32_t)) {
        return [this, method](const IntrusivePtr<GUIComponent>& component, int32_t, int32_t) {
            (this->*method)(static_cast<int32_t>(component->GetTag()));
        };
    };
    m_balanceTitle = GetComponent("balancetitle");
    if (m_balanceTitle) {
        // The order matters: ShowBalance takes index 0 as manual and index 1 as automatic. The
        // tags have to agree with it, as OnBalance reads 0 as manual and anything else as
        // automatic.
        m_balanceButtons[0] = m_balanceTitle->FindChild("balancemanualbtn", true);
        m_balanceButtons[1] = m_balanceTitle->FindChild("balanceautobtn", true);
        for (const IntrusivePtr<GUIComponent>& button : m_balanceButtons) {
            if (button)
                button->SetHandler(GUIComponent::kClick, byTag(&PreGameScreen::OnBalance));
        }
    }
    for (const char* name : { "timeaddbtn", "timedecbtn" })
        SetHandler(name, GUIComponent::kClick, byTag(&PreGameScreen::OnTurnTime));
    for (const char* name : { "levelmindecbtn", "levelminaddbtn", "levelmaxdecbtn", "levelmaxaddbtn" })
        SetHandler(name, GUIComponent::kClick, byTag(&PreGameScreen::OnLevelLimit));
    // Any of these signs may be null when the layout lacks it, which is why the checks test a sign
    // before giving it a caption or hint.
    m_clanWarSign = GetComponent("sign_clanwar");
    m_extraExpSign = GetComponent("sign_extraexp");
    m_suspiciousSign = GetComponent("sign_suspicious");
    m_tournamentSign = GetComponent("sign_tournament");
}

// Makes each row behave like a set of radio buttons: the current choice is disabled and carries
// the selector, and the others are enabled for the creator alone. Other players see the choice but
// cannot click.
void PreGameScreen::RefreshSettingsButtons()
{
    const GameParamsHeader& header = EditedHeader();
    for (size_t type = 0; type < kGameTypeButtons; ++type) {
        const IntrusivePtr<GUIComponent>& button = m_gameTypeButtons[type];
        if (!button)
            continue;
        const bool current = static_cast<int32_t>(type) == header.gametype;
        button->SetEnabled(!current && m_isCreator);
        if (current)
            MoveSelector(GetComponent("gametypeswitch"), *button);
    }
    // Without an area the game type row above is still up to date, but the team count buttons keep
    // their previous tags and visibility.
    const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
    if (!area)
        return;
    const auto maxPlayers = static_cast<uint8_t>(area->max_players_in_game);
    for (size_t j = 0; j < kTeamCountButtons; ++j) {
        const IntrusivePtr<GUIComponent>& button = m_teamCountButtons[j];
        if (!button)
            continue;
        // The first button stands for as many teams as the area takes players, the others for
        // their place in the row. An area for 8 players gives the tags 8, 2, 3, 4 and so on.
        const auto value = static_cast<int32_t>(j == 0 ? maxPlayers : j + 1);
        button->SetTag(value);
        button->SetHint(GetTeamCountText(static_cast<int8_t>(value), maxPlayers));
        // Compares the place, not the tag: with at most 4 teams the first four buttons show,
        // including the first one, whose tag may be far above 4.
        const bool visible = static_cast<int32_t>(j) < area->max_teams_in_game;
        button->SetVisible(visible);
        if (visible && value == header.teamCount) {
            button->SetEnabled(false);
            MoveSelector(GetComponent("teamcountselector"), *button);
        } else {
            button->SetEnabled(m_isCreator);
        }
    }
}

// The header must hold the new type before CommitSettings runs, because the header is what gets
// committed. The type is also kept in the user's settings, unlike the team count and the balance.
void PreGameScreen::OnGameType(int32_t type)
{
    EditedHeader().gametype = type;
    UserConfig::Instance()->settings.gameType = type;
    CommitSettings();
}

void PreGameScreen::OnTeamCount(int32_t count)
{
    EditedHeader().teamCount = static_cast<uint8_t>(count);
    CommitSettings();
}

void PreGameScreen::OnBalance(int32_t tag)
{
    GameParamsHeader& header = EditedHeader();
    // Only the balance bit changes; the other flags in the header survive. ShowBalance clears the
    // bit again when the room does not qualify for automatic balance.
    if (tag != 0)
        header.flags |= GameParamsHeader::kFlagBalance;
    else
        header.flags &= static_cast<uint16_t>(~GameParamsHeader::kFlagBalance);
    CommitSettings();
}

// Moves the turn time by 20 either way, up for any nonzero tag. The range is not enforced here but
// in ShowTurnTime, which clamps the header itself.
void PreGameScreen::OnTurnTime(int32_t tag)
{
    GameParamsHeader& header = EditedHeader();
    header.timeout = static_cast<int16_t>(header.timeout + (tag != 0 ? kTurnTimeStep : -kTurnTimeStep));
    // Stored before the redraw brings the header back into its range.
    UserConfig::Instance()->settings.timeout = header.timeout;
    CommitSettings();
}

void PreGameScreen::OnLevelLimit(int32_t tag)
{
    GameParamsHeader& header = EditedHeader();
    switch (tag) {
    case kRaiseMinimum:
        ++header.level_min;
        break;
    case kLowerMinimum:
        --header.level_min;
        break;
    case kRaiseMaximum:
        ++header.level_max;
        break;
    case kLowerMaximum:
        --header.level_max;
        break;
    // An unknown tag leaves both limits alone, yet the header is still validated, stored and
    // committed.
    default:
        break;
    }
    // Runs before the limits are copied, so that the user's settings receive the validated values
    // and not the raw step.
    header.Validate(RoomOwnLevel());
    UserSettings& settings = UserConfig::Instance()->settings;
    settings.levelMin = header.level_min;
    settings.levelMax = header.level_max;
    CommitSettings();
}

// Works from the team records, player count and level total as they stand, so these must be
// current before the call. The checks run first, because the start and ready buttons and the
// message depend on what they find.
void PreGameScreen::RefreshGameInfo()
{
    GameClient* client = GameClient::Instance();
    // The checks append to the condition strings and some only ever set a flag, so each run has to
    // start from an empty result; otherwise old conditions would pile up.
    m_checks = RoomChecks();
    m_checks.overloaded = client->FindOverloadedUnit() >= 0;
    if (m_levelTotal > kBalanceMinTotal && m_slots.CountOccupiedTeams(m_layout) >= 2) {
        int32_t largest = 0;
        int32_t smallest = 0;
        // The loop stops one short, so the last of the eleven records takes no part in the
        // comparison.
        for (size_t team = 0; team + 1 < kTeamRecords; ++team) {
            const TeamRecord& record = m_teams[team];
            if (record.firstSlot == kNoFirstSlot || record.levelSum <= 0)
                continue;
            // Zero means that no team has been seen yet. That works because teams with a level sum
            // of zero or less are skipped above.
            largest = largest == 0 ? record.levelSum : std::max<int32_t>(largest, record.levelSum);
            smallest = smallest == 0 ? record.levelSum : std::min<int32_t>(smallest, record.levelSum);
        }
        // Level sums of 16 and 10 pass, as the limit is about 16.5, while 17 and 10 do not. The
        // float 1.65 is slightly below 1.65, so 33 against 20 already counts as unbalanced. If no
        // team counted, 0 > 0 is false.
        m_checks.unbalanced = largest > smallest * kBalanceFactor;
    }
    CheckTournament();
    CheckClanFame();
    CheckExtraExperience();
    // Must follow CheckTournament, which sets removeItems. A lack of balance does not block under
    // automatic balance; the other two reasons block either way. A blocked room shows neither the
    // start nor the ready button.
    m_checks.blocked = m_checks.overloaded || m_checks.removeItems || (m_checks.unbalanced && !IsAutoBalance());
    ShowRoomPart(m_startButton, m_isCreator && !IsAutoBalance() && !m_checks.blocked);
    // Under automatic balance the creator gets the ready button like everyone else, and nobody has
    // the start button.
    ShowRoomPart(m_readyButton, (!m_isCreator || IsAutoBalance()) && !m_checks.blocked);
    if (m_overloadedMessage) {
        if (m_checks.blocked) {
            // One reason is shown at a time, in this order of precedence. Since blocked is set,
            // the last case can only be the lack of balance.
            const char* key = m_checks.overloaded ? "Screen.PreGame.overloaded"
                : m_checks.removeItems            ? "Screen.PreGame.removeart"
                                                  : "Screen.PreGame.unbalanced";
            m_overloadedMessage->SetCaption(Text(key));
        }
        m_overloadedMessage->SetVisible(m_checks.blocked);
    }
    ShowTurnTime();
    ShowLevelRange();
    ShowBalance();
}

// Collects a text for each condition the room fails; an empty string means a valid tournament
// battle. This also happens while the sign is hidden, since the result can block the room. Without
// a tournament nothing is collected and removeItems stays false.
void PreGameScreen::CheckTournament()
{
    ShowRoomPart(m_tournamentSign, m_opponentSlot != kNoSlot);
    GameClient* client = GameClient::Instance();
    const IntrusivePtr<Tournament>& tournament = client->tournament;
    if (!tournament)
        return;
    std::string& conditions = m_checks.tournamentConditions;
    const IntrusivePtr<LocationArea>& area = client->currentArea;
    // A missing current area counts as the wrong one. If the wanted area cannot be found either,
    // the condition is still added, with an empty title.
    if (!area || static_cast<uint16_t>(area->id) != tournament->settings.areaId) {
        const IntrusivePtr<LocationArea> wanted
            = LocationManager::Instance()->GetArea(static_cast<int16_t>(tournament->settings.areaId));
        conditions += FormatText(Text("tournament.battlecondition1"), { wanted ? wanted->GetTitle() : std::string() });
    }
    if (m_playerCount != kTournamentPlayers)
        conditions += Text("tournament.battlecondition2");
    if (EditedHeader().gametype != kTournamentGameType)
        conditions += Text("tournament.battlecondition3");
    if ((tournament->settings.flags & kTournamentAllowsArtefacts) == 0) {
        const bool special = std::ranges::any_of(client->unitContainers,
            [](const IntrusivePtr<GameContainer>& items) { return items && items->CountSpecialItems() != 0; });
        if (special) {
            // Has to read the string before the next line appends to it. The items block the room
            // only when they are the sole obstacle; if another condition fails too, they are
            // merely listed in the hint.
            m_checks.removeItems = conditions.empty();
            conditions += Text("tournament.battlecondition4");
        }
    }
    if (!m_tournamentSign)
        return;
    if (conditions.empty()) {
        m_tournamentSign->SetCaption(Text("tournament.battle_valid"));
        m_tournamentSign->SetHint(Text("tournament.battle_valid_hint"));
    } else {
        m_tournamentSign->SetCaption(Text("tournament.battle_invalid"));
        m_tournamentSign->SetHint(Text("tournament.battle_invalid_hint") + conditions);
    }
}

// Decides whether the clan war sign appears and whether the battle would count for fame. The
// outcome affects only the sign and the stored conditions: RefreshGameInfo does not use it to
// block the room.
void PreGameScreen::CheckClanFame()
{
    GameClient* client = GameClient::Instance();
    const uint16_t ownClan = client->ownPlayer ? client->ownPlayer->clanId : 0;
    // A foe belongs to a clan other than the own one that is not yet in the clan battle list. If
    // every foreign clan present is already listed, the sign stays hidden.
    const auto isFoe = [&](uint16_t clan) {
        return clan != 0 && clan != ownClan && !(client->clanBattles && client->clanBattles->FindByKey(clan));
    };
    bool foeInRoom = false;
    for (const IntrusivePtr<PlayerTag>& player : m_slots.player)
        foeInRoom = foeInRoom || (player && isFoe(player->clanId));
    const bool shown = ownClan != 0 && m_playerCount > 2 && m_slots.CountOccupiedTeams(m_layout) >= 2 && foeInRoom;
    ShowRoomPart(m_clanWarSign, shown);
    if (!shown)
        return;
    // The pointers refer into m_teams, which is not changed while they are in use. Empty records
    // are left out, so front() below has a player to return.
    std::vector<const TeamRecord*> teams;
    for (const TeamRecord& record : m_teams) {
        if (!record.players.empty())
            teams.push_back(&record);
    }
    std::string& conditions = m_checks.fameConditions;
    // A single team enters the other branch but cannot pass as fair there, so it ends with the
    // same first condition.
    if (teams.size() != 1 && teams.size() != 2) {
        conditions += Text("fame.battlecondition1");
    } else {
        std::array<uint16_t, 2> clans {};
        std::array<bool, 2> clean {};
        uint16_t opponentClan = 0;
        for (size_t side = 0; side < teams.size(); ++side) {
            const std::vector<IntrusivePtr<PlayerTag>>& players = teams[side]->players;
            clans[side] = players.front()->clanId;
            // True when the whole team shares one clan and that clan is not 0; a single player
            // without a clan spoils it.
            clean[side] = clans[side] != 0 && std::ranges::all_of(players, [&](const IntrusivePtr<PlayerTag>& player) {
                return player->clanId == clans[side];
            });
            for (const IntrusivePtr<PlayerTag>& player : players) {
                // Keeps the first foreign clan found, going through the teams in record order;
                // later ones are ignored.
                if (opponentClan == 0 && player->clanId != 0 && player->clanId != ownClan)
                    opponentClan = player->clanId;
            }
        }
        const bool fair = teams.size() == 2 && clans[0] != clans[1] && clans[0] >= kFirstFameClan
            && clans[1] >= kFirstFameClan && clean[0] && clean[1] && m_playerCount >= kFameMinPlayers
            && m_playerCount <= kFameMaxPlayers;
        if (fair) {
            // A gap of exactly 5 is accepted: sums of 12 and 7 pass, 13 and 7 add the condition.
            // Both conditions in this branch can apply together.
            if (std::abs(teams[0]->levelSum - teams[1]->levelSum) > kFameLevelGap)
                conditions += Text("fame.battlecondition2");
            if (client->clanBattles && client->clanBattles->FindByKey(opponentClan))
                conditions += Text("fame.battlecondition3");
        } else {
            conditions += Text("fame.battlecondition1");
        }
    }
    if (!m_clanWarSign)
        return;
    if (conditions.empty()) {
        m_clanWarSign->SetCaption(Text("fame.title_valid"));
        m_clanWarSign->SetHint(Text("fame.battlefame"));
    } else {
        m_clanWarSign->SetCaption(Text("fame.title_invalid"));
        m_clanWarSign->SetHint(Text("fame.battlefame") + Text("fame.conditions") + conditions);
    }
}

// Adds up the kind factors and charges of the special items over all unit containers, turns them
// into bonus percentages and points, and builds the sign's hint. The values are stored even when
// the sign is hidden or absent.
void PreGameScreen::CheckExtraExperience()
{
    GameClient* client = GameClient::Instance();
    float kindSum = 0;
    int32_t points = 0;
    for (const IntrusivePtr<GameContainer>& items : client->unitContainers) {
        if (!items)
            continue;
        kindSum += items->GetKindFactorSum();
        points += items->SumSpecialItemCharge(m_playerCount);
    }
    // Maps the sum to 0..1, with everything from 1.5 upwards counting as the full bonus: a sum of
    // 0.75 gives 0.5.
    const double factor = std::clamp(kindSum, 0.0f, kMostKindFactor) / kMostKindFactor;
    const bool feature = client->ownPlayer && client->ownPlayer->abilities
        && client->ownPlayer->abilities->GetValue(kExtraExpAbility) > 0;
    points = std::clamp(points, 0, feature ? kMostPointsWithFeature : kMostPoints);
    const int32_t level = RoomOwnLevel();
    m_checks.expFactor = factor;
    m_checks.expPoints = points;
    m_checks.largestBonus = ExtraExperienceBonus(level, 1.0);
    m_checks.currentBonus = ExtraExperienceBonus(level, factor);
    // The account feature alone is enough to show the sign, even with no items. Each of the three
    // reasons adds its own line to the hint, so a shown sign has at least one.
    const bool shown = factor > kShownFactorFloor || feature || points > 0;
    ShowRoomPart(m_extraExpSign, shown);
    if (!m_extraExpSign || !shown)
        return;
    std::string hint;
    if (feature)
        hint = Text("Screen.PreGame.extraexphint2");
    if (factor > kShownFactorFloor) {
        if (!hint.empty())
            hint += "\n";
        // Shows the present bonus beside the one reached at full factor; at level 4 and factor 0.5
        // that is 21 and 43.
        hint += FormatText(
            Text("Screen.PreGame.extraexphint1b"), { m_checks.currentBonus, m_checks.largestBonus });
    }
    if (points > 0) {
        if (!hint.empty())
            hint += "\n";
        hint += FormatText(Text("Screen.PreGame.extraexphint3"), { points });
    }
    m_extraExpSign->SetHint(hint);
}

void PreGameScreen::ShowTurnTime()
{
    GameParamsHeader& header = EditedHeader();
    // Showing the time also corrects the shared header. It comes first, because the button states
    // and the text below rely on a value within the range.
    header.timeout = std::clamp(header.timeout, GameParamsHeader::kMinTimeout, GameParamsHeader::kMaxTimeout);
    for (const auto& [name, enabled] : { std::pair { "timeaddbtn", header.timeout < GameParamsHeader::kMaxTimeout },
             std::pair { "timedecbtn", header.timeout > GameParamsHeader::kMinTimeout } }) {
        if (IntrusivePtr<GUIComponent> button = GetComponent(name)) {
            button->SetEnabled(enabled);
            button->SetVisible(m_isCreator);
        }
    }
    if (IntrusivePtr<GUIComponent> value = GetComponent("turntimevalue")) {
        char text[16];
        // Minutes and seconds with leading zeros: 100 becomes 01:40.
        std::snprintf(text, sizeof(text), "%02d:%02d", header.timeout / 60, header.timeout % 60);
        value->SetCaption(text);
    }
}

void PreGameScreen::ShowLevelRange()
{
    const GameParamsHeader& header = EditedHeader();
    const int32_t own = RoomOwnLevel();
    const int32_t low = header.level_min;
    const int32_t high = header.level_max;
    // The minimum may drop to 2 for anyone, but to 1 only for an own level below 3, and may rise
    // as far as m_lowestLevel. The maximum may fall as far as m_highestLevel. It rises up to
    // kMaxLevel from own level 3 on, and only up to 2 at own level 1; at own level 2 the button
    // stays disabled.
    const struct {
        const char* name;
        bool enabled;
    } buttons[] = {
        { "levelmindecbtn", low > kVeteranLowestLevel || (low == kVeteranLowestLevel && own < kVeteranLevel) },
        { "levelminaddbtn", low < m_lowestLevel },
        { "levelmaxdecbtn", high > m_highestLevel },
        { "levelmaxaddbtn", (own >= kVeteranLevel && high < GameParamsHeader::kMaxLevel)
                || (own == kBeginnerLevel && high < kBeginnerTopLevel) },
    };
    for (const auto& entry : buttons) {
        if (IntrusivePtr<GUIComponent> button = GetComponent(entry.name)) {
            button->SetEnabled(entry.enabled);
            button->SetVisible(m_isCreator);
        }
    }
    if (IntrusivePtr<GUIComponent> value = GetComponent("levelvalue"))
        value->SetCaption(low == high ? std::to_string(low) : std::to_string(low) + "-" + std::to_string(high));
}

// Offers automatic balance only with exactly two teams, at least four players present and an area
// that takes four.
void PreGameScreen::ShowBalance()
{
    GameParamsHeader& header = EditedHeader();
    const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
    const bool offered = header.teamCount == kFreeBalanceTeams && m_playerCount >= kBalancePlayers && area
        && area->max_players_in_game >= kBalancePlayers;
    // The flag must not outlive the offer. When a fourth player leaves, the count drops to 3 and
    // the shared header loses the flag before IsAutoBalance is asked for the button to mark.
    if (!offered)
        header.flags &= static_cast<uint16_t>(~GameParamsHeader::kFlagBalance);
    ShowRoomPart(m_balanceTitle, offered);
    const size_t selected = IsAutoBalance() ? 1 : 0;
    for (size_t index = 0; index < m_balanceButtons.size(); ++index) {
        const IntrusivePtr<GUIComponent>& button = m_balanceButtons[index];
        if (!button)
            continue;
        if (index == selected) {
            button->SetEnabled(false);
            // The selector is looked up inside the balance title; MoveSelector ignores the null
            // passed when there is no title.
            MoveSelector(m_balanceTitle ? m_balanceTitle->FindChild("balanceselector", true) : nullptr, *button);
        } else {
            button->SetEnabled(m_isCreator);
        }
    }
}
