// The lobby's tournament page: whether its page button shows, the rules, the progress, the player's own position
// and whether the player may join.
#include "screens/lobby/location/LocationScreen.h"

#include "client/GameClient.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "model/lobby/Tournament.h"
#include "model/world/LocationArea.h"
#include "model/world/LocationManager.h"

#include <string>

namespace {

// Moves to column 160 in yellow: between a rules label and its value.
constexpr const char* kRuleValue = "#{^160}#{!0xFFFFFF00}";
// Moves to column 100 in green: the prize lines' values.
constexpr const char* kPrizeValue = "#{^100}#{!0xFF33FF33}";
// The value's own red tag follows the yellow one from kRuleValue, so a missing area shows up in
// red.
constexpr const char* kUnknownArea = "#{!0xFFFF0000}<inappropriate area>";
// The first %s takes the place's label and the second the nick line, which is shown in yellow.
constexpr const char* kPlaceFormat = "#[@1]#[*0]%s\n#[@1]#[*0]#{!0xFFFFFF00}%s\n\n";
constexpr const char* kYellow = "#{!0xFFFFFF00}";

constexpr uint16_t kFlagActive = Tournament::kFlagActive;
constexpr uint16_t kFlagStarted = 0x0002;
constexpr uint16_t kFlagFinished = Tournament::kFlagFinished;
constexpr uint16_t kFlagEnded = 0x0008;
constexpr uint16_t kFlagLocked = 0x0010;
constexpr uint16_t kFlagTicket = 0x0020;
constexpr uint16_t kFlagParticipantsOnly = 0x0040;
constexpr uint16_t kFlagArtefacts = 0x0100;
constexpr uint16_t kFlagClanBonus = 0x0200;
constexpr uint16_t kOwnSeesAll = Player::kFlagAdministrator;
// Helpers and moderators run tournaments and do not play in them.
constexpr uint16_t kOwnNoJoin = Player::kFlagModerator | Player::kFlagHelper;
// The order matters: IsTournamentShown and JoinRefusalKey test for >= kStateJoined, so a state
// above 3 also counts as joined.
constexpr uint8_t kStateNone = 1;
constexpr uint8_t kStateLeft = 2;
constexpr uint8_t kStateJoined = 3;
// FormatMatch compares this with the mask cast to uint8_t, so a mask with its low eight bits set
// matches even if it was stored signed.
constexpr uint8_t kMaskUnknown = 0xFF;
constexpr uint16_t kTicketProto = 101;
constexpr size_t kChampionAward = 2;
constexpr uint8_t kChampionLevel = 4;
constexpr float kPlaceNickWidth = 150.0f;
constexpr float kOpponentNickWidth = 200.0f;
// Where the lobby goes when the tournament page leaves while shown.
constexpr int32_t kPageAfterTournament = 4;
// The tournament components, in the order the screen looks them up.
constexpr size_t kTourGetInfo = 1;
// These are indices into m_tourComponents, so a changed number here must go with the same change
// in the lookup order.
constexpr size_t kTourJoin = 2;
constexpr size_t kTourRules = 3;
constexpr size_t kTourState = 4;
constexpr size_t kTourBattle = 5;
constexpr size_t kTourJoinStatus = 6;

// Tests whether at least one bit of flag is set; with a combined mask it would not mean that all
// of them are.
bool HasFlag(const Tournament& tournament, uint16_t flag)
{
    return (tournament.settings.flags & flag) != 0;
}

std::string RuleLine(const char* key, const std::string& value)
{
    return Text(key) + kRuleValue + value + "\n";
}

std::string YesNo(bool yes)
{
    return Text(yes ? "yes" : "no");
}

// The money in coins and the artefacts of the prize; empty for none.
std::string FormatPrize(const TournamentSettings::Prize& prize)
{
    // Money of 500 without artefacts gives "500#{ec}"; with artefacts, the text from
    // tournament.prizeart follows after " + ".
    std::string value = prize.money != 0 ? std::to_string(prize.money) + "#{ec}" : std::string();
    // The first parameter alone decides whether there are artefacts: when it is 0, the other two
    // are not looked at.
    if (prize.parameters[0] != 0) {
        const std::string artefacts = FormatText(Text("tournament.prizeart"),
            { int32_t { prize.parameters[0] }, int32_t { prize.parameters[1] }, int32_t { prize.parameters[2] } });
        value += (value.empty() ? "" : " + ") + artefacts;
    }
    return value;
}

// Builds the block of label and value lines, then an empty line, then one line for each prize that
// is not empty.
std::string FormatRules(const Tournament& tournament)
{
    const TournamentSettings& settings = tournament.settings;
    std::string levels = std::to_string(settings.minLevel);
    // Equal limits collapse to one number: 5 and 5 give "5", while 5 and 8 give "5 - 8".
    if (settings.maxLevel != settings.minLevel)
        levels += " - " + std::to_string(settings.maxLevel);
    IntrusivePtr<LocationArea> area = LocationManager::Instance()->GetArea(static_cast<int16_t>(settings.areaId));
    std::string rules = RuleLine("tournament.level", levels)
        + RuleLine("tournament.location", area ? area->GetTitle() : kUnknownArea)
        + RuleLine("tournament.useart", YesNo(HasFlag(tournament, kFlagArtefacts)))
        + RuleLine("tournament.useclanbonus", YesNo(HasFlag(tournament, kFlagClanBonus)))
        + RuleLine("tournament.starttime", FormatFileTime(settings.startTime, false, false))
        + RuleLine("tournament.roundduration", std::to_string(settings.roundHours)) + "\n";
    // Labels are numbered from 1 by the slot and not by the lines written: if only slots 0 and 2
    // hold a prize, the keys are tournament.prize1 and tournament.prize3.
    for (size_t k = 0; k < settings.prizes.size(); ++k) {
        const std::string prize = FormatPrize(settings.prizes[k]);
        if (!prize.empty())
            rules += Text("tournament.prize" + std::to_string(k + 1)) + kPrizeValue + prize + "\n";
    }
    return rules;
}

// Collects only the counts that are known. Once the tournament is finished, the competitors and
// the round drop out and just the number of registered players remains.
std::string FormatProgress(const Tournament& tournament)
{
    const TournamentProgress& progress = tournament.progress;
    const bool finished = HasFlag(tournament, kFlagFinished);
    // 255 is no round yet.
    const auto round = static_cast<int8_t>(progress.currentRound);
    std::string text;
    if (progress.registered != 0)
        text += FormatText(Text("tournament.info_registered"), { int32_t { progress.registered } });
    if (progress.competitors != 0 && !finished)
        text += FormatText(Text("tournament.info_competitors"), { int32_t { progress.competitors } });
    // The signed cast turns 255 into -1, so this one test leaves out both "no round yet" and round
    // 0.
    if (round > 0 && !finished) {
        text += RuleLine("tournament.round", std::to_string(round));
        // Element 0 decides whether the line appears, but it is the second argument of the text;
        // element 1 comes first.
        if (progress.matchCounts[0] != 0)
            text += FormatText(Text("tournament.info_matches"),
                { int32_t { progress.matchCounts[1] }, int32_t { progress.matchCounts[0] } });
    }
    return text;
}

std::string FormatFinalPlaces(const Tournament& tournament)
{
    std::string text;
    // An unfilled place is skipped without renumbering the rest, so a missing second place leaves
    // tournament.place1 followed by tournament.place3.
    for (size_t place = 0; place < tournament.progress.places.size(); ++place) {
        const IntrusivePtr<PlayerTag>& tag = tournament.progress.places[place];
        if (tag && !tag->nick.empty())
            text += FormatText(kPlaceFormat, { Text("tournament.place" + std::to_string(place + 1)),
                                                 tag->FormatNickLine(0, kPlaceNickWidth, 0, 0) });
    }
    return text;
}

// The opponent and the battle time of the player's match, or when its games may be played.
std::string FormatMatch(const Tournament& tournament)
{
    const TournamentMatchState& match = tournament.matchState;
    const auto mask = static_cast<uint8_t>(match.gameMask);
    std::string text;
    // An opponent with an empty nick counts as not known. The text saying so appears only for
    // state 3 exactly and a mask other than 255; a mask of 0 still gets it.
    if (match.opponent && !match.opponent->nick.empty())
        text += Text("tournament.info_opponent") + " " + kYellow
            + match.opponent->FormatNickLine(0, kOpponentNickWidth, 0, 0) + "\n\n";
    else if (match.state == kStateJoined && mask != kMaskUnknown)
        text += Text("tournament.info_opponentundef") + "\n\n";
    int32_t first = 0;
    int32_t last = 0;
    // A fixed battle time takes precedence; the game mask is consulted only while there is none,
    // and it must be neither 0 nor unknown.
    if (match.battleTime != 0) {
        text += Text("tournament.battletime") + kYellow + FormatFileTime(match.battleTime, false, false);
    } else if (mask != 0 && mask != kMaskUnknown && GameMaskRange(mask, first, last)) {
        // The time shown lies kHourUnits before the first game the mask allows in this round, not
        // at the game itself.
        const int64_t time = tournament.GetGameTime(match.round, first) - Tournament::kHourUnits;
        text += FormatText(Text("tournament.info_timeundef"), { FormatFileTime(time, true, false) });
    }
    return text;
}

std::string FormatStatus(const Tournament& tournament)
{
    // Checked before the player's own state, so a player who left or never joined also sees the
    // final places.
    if (HasFlag(tournament, kFlagFinished))
        return FormatFinalPlaces(tournament);
    // The default branch takes every state other than left and none, including values above
    // kStateJoined.
    switch (tournament.matchState.state) {
    case kStateLeft:
        return Text("tournament.info_left");
    case kStateNone:
        return std::string();
    default:
        return FormatMatch(tournament);
    }
}

// The language key of why the player cannot join; null when the player may.
const char* JoinRefusalKey(const Tournament& tournament, const Player& own, bool hasTicket)
{
    // The first reason that applies wins, so the order of the checks decides what the player
    // reads: someone who has joined a tournament that is already running is told that it has
    // started, not that they have joined.
    if (HasFlag(tournament, kFlagFinished))
        return "tournament.cantjoin_finished";
    if (HasFlag(tournament, kFlagStarted))
        return "tournament.cantjoin_started";
    // A player who left has state 2 and passes this check, so leaving alone does not prevent
    // joining again.
    if (tournament.matchState.state >= kStateJoined)
        return "tournament.cantjoin_joined";
    if (!tournament.IsLevelAllowed(own.level))
        return "tournament.cantjoin_level";
    if (HasFlag(tournament, kFlagLocked))
        return "tournament.cantjoin_locked";
    if (HasFlag(tournament, kFlagTicket) && !hasTicket)
        return "tournament.cantjoin_ticket";
    // Refuses when the award at index 2 has reached 4; a value of 3 still passes.
    if (own.awards.fresh[kChampionAward] >= kChampionLevel)
        return "tournament.cantjoin_champion";
    return nullptr;
}

// The administrator flag lifts only the participants-only restriction. The tournament must still
// be active and not ended, and the account's mail confirmed. A finished tournament stays visible
// until its ended flag is set.
bool IsTournamentShown(const Tournament& tournament, const Player& own, int8_t accountFlags)
{
    return HasFlag(tournament, kFlagActive) && !HasFlag(tournament, kFlagEnded)
        && (accountFlags & AccountInfo::kFlagMailConfirmed) != 0
        && ((own.flags & kOwnSeesAll) != 0 || tournament.matchState.state >= kStateJoined
            || !HasFlag(tournament, kFlagParticipantsOnly));
}

}

void LocationScreen::UpdateTournamentPanel()
{
    // Counted before the early returns, so the number covers calls that changed nothing as well.
    ++tournamentPanelUpdates;
    const GameClient* client = GameClient::Instance();
    // Copies: a page change below may refill the panel.
    const IntrusivePtr<Tournament> tournament = client->tournament;
    const IntrusivePtr<Player> own = client->ownPlayer;
    // Without a tournament or an own player, the button and the captions stay as the last update
    // left them.
    if (!tournament || !own)
        return;
    const bool shown = IsTournamentShown(*tournament, *own, client->account.flags);
    const IntrusivePtr<GUIComponent> button = GetPageButton(kPageTournament);
    // Acts only when the visibility really changes, so an ordinary refresh neither lays out the
    // buttons again nor switches the page.
    if (button && shown != button->IsOwnVisible()) {
        // Read before the button is hidden and the row laid out, so it tells which page was open
        // when the update began.
        const bool wasCurrent = Shared.currentPage == kPageTournament;
        button->SetVisible(shown);
        LayoutPageButtons();
        // Only a player who is on the tournament page is moved to another one; the rest keep their
        // page.
        if (!shown && wasCurrent)
            SelectPage(kPageAfterTournament);
    }
    // The texts of a hidden page are not refreshed; they are filled again by the first update that
    // finds it shown.
    if (!shown)
        return;

    SetCaptionOf(m_tourComponents[kTourRules], FormatRules(*tournament));
    SetCaptionOf(m_tourComponents[kTourState], FormatProgress(*tournament));
    SetCaptionOf(m_tourComponents[kTourBattle], FormatStatus(*tournament));
    // Without a storage the player counts as having no ticket, which matters only if the
    // tournament's ticket flag is set.
    const bool hasTicket = client->storage && client->storage->FindByProtoId(kTicketProto);
    const char* refusal = JoinRefusalKey(*tournament, *own, hasTicket);
    SetCaptionOf(m_tourComponents[kTourJoinStatus], refusal ? Text(refusal) : std::string());
    SetShown(m_tourComponents[kTourJoinStatus], refusal != nullptr);
    // Moderators and helpers lose the join button even when nothing refuses them, and then no
    // reason is shown either.
    SetShown(m_tourComponents[kTourJoin], !refusal && (own->flags & kOwnNoJoin) == 0);
    SetShown(m_tourComponents[kTourGetInfo], tournament->progress.registered > 0);
}
