/*
 * Fills the profile window according to who is looking at whom. Construction binds the layout's
 * components to members and hides most action buttons; Refresh then stores a record, works out one
 * Viewer and hands it to the display steps, each of which fills its own part of the window. The
 * steps communicate through the stored record, so their order counts: the attack item is searched
 * before the attack button reads it, and an invisible player is turned offline before anything
 * depends on being online. Button tags written here tell the click handlers which action to take.
 */
#include "screens/lobby/player/PlayerInfoScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/log/LogLine.h"
#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"
#include "core/util/TextCase.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenCallbacks.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/CountryCodes.h"
#include "model/lobby/PlayerTag.h"
#include "model/lobby/SessionState.h"
#include "model/world/GameContainer.h"
#include "model/world/LocationManager.h"
#include "model/world/UnitFaceManager.h"
#include "rules/StuffKinds.h"
#include "screens/lobby/common/AwardTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Both accounts must allow money transfers.
constexpr int8_t kAccountGivesMoney = AccountInfo::kFlagShopEnabled;
// Compared with the viewer's level, not with that of the shown player.
constexpr int16_t kGiveMoneyLevel = 5;
// Viewers below this level get the award hints' minimum-level note.
constexpr int16_t kAwardNoteLevel = 8;

// These ability numbers are asked of the viewer's own player, not of the shown one.
constexpr int32_t kAbilityDropQuitStat = 7;
constexpr int32_t kAbilityRenameUnit = 8;
constexpr int32_t kAbilityStatsSee = 11;
constexpr int32_t kAttackItemKind = 1;
// Grades below this, such as 1, count as low and keep the clan invitation hidden.
constexpr int8_t kLowRatingGrade = 2;
// The one rank that a viewer of rank 2 may dismiss; a leader may dismiss the other ranks too.
constexpr uint8_t kClanRankFighter = 0;
constexpr uint8_t kClanRankRecruiter = 2;

// Server file time units.
constexpr int64_t kUnitsPerMinute = 600'000'000;
// An hour of 3600 seconds gives 10'000'000 units per second, so one unit is 100 nanoseconds. By
// the same scale the 50'000'000 below is 5 seconds, and the long ban limit is 720 hours.
constexpr int64_t kUnitsPerHour = 36'000'000'000;
// A penalty ending sooner than this is not worth a line.
constexpr int64_t kPenaltyShownFrom = 50'000'000;
// A long ban that ended more than 30 days ago still reads as forever.
constexpr int64_t kLongBanMemory = -25'920'000'000'000;
// Compared with the stored end time itself, not with the time left, which is negative for any ban
// that has ended.
constexpr int64_t kBanForever = -1;

constexpr float kInfoWrapWidth = 150.0f;
constexpr size_t kInfoWordLimit = 30;
// With nine columns to a row, two rows give places to 18 awards.
constexpr int32_t kAwardRows = 2;
constexpr float kAwardDepth = -2.0f;
constexpr uint8_t kAwardsShownAlpha = 255;
// Hidden awards are dimmed to a bit under half opacity instead of being removed, since some
// viewers may still see them.
constexpr uint8_t kAwardsHiddenAlpha = 119;
constexpr int32_t kLabelType = 2;
// Both the number of quits and their percentage must exceed this before a viewer who is not staff
// sees the line.
constexpr int32_t kQuitShownFrom = 5;

// Marks numbers that the player keeps hidden but this viewer is allowed to see.
constexpr const char* kGreyStatistics = "#{!0xFF999999}";

void SetCaption(const IntrusivePtr<GUIComponent>& component, const std::string& text)
{
    if (component)
        component->SetCaption(text);
}

void SetHint(const IntrusivePtr<GUIComponent>& component, const std::string& text)
{
    if (component)
        component->SetHint(text);
}

// A null parent gives a null child, which SetCaption and SetHint skip, so a lookup can be chained
// without a check in between.
IntrusivePtr<GUIComponent> ChildOf(const IntrusivePtr<GUIComponent>& parent, const char* name)
{
    return parent ? parent->FindChild(name, true) : nullptr;
}

// The "+" child shows while the button adds, the "-" child while it removes.
void ShowSign(const IntrusivePtr<GUIComponent>& button, bool removes)
{
    SetShown(ChildOf(button, "+"), !removes);
    SetShown(ChildOf(button, "-"), removes);
}

// The language key of an attack error's hint; empty where the plain hint applies.
const char* AttackErrorKey(int32_t error)
{
    // Several codes share one text. Code 0 and unknown codes give the empty key, on which
    // ShowAttackButton falls back to its ordinary hint.
    switch (error) {
    case 1:
        return "attack.err4";
    case 4:
        return "attack.err1";
    case 5:
        return "attack.err5";
    case 9:
        return "attack.err2";
    case 11:
        return "attack.err6";
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
    case 10:
        return "attack.err3";
    default:
        return "";
    }
}

}

// Who looks at whom, worked out once per refresh.
struct PlayerInfoScreen::Viewer {
    // Both are references, and own may point at a local of Refresh, so a Viewer must not be kept
    // beyond that call.
    const Player& own;
    const Player& shown;
    // Read once, so that the silence, ban, deserter and outfit checks of one refresh all compare
    // with the same moment.
    int64_t serverNow { 0 };
    bool isOwn { false };
    bool isAdmin { false };
    bool isStaff { false };
    bool isLeader { false };
    bool isRank2 { false };
    // False for two players without a clan, although their clan ids are equal.
    bool sameClan { false };
    bool lowGrade { false };
    bool isDeserter { false };
    // The viewer's right to see statistics and awards even when the player hides them: staff, the
    // player himself or a holder of the ability.
    bool canSeeStats { false };
    bool isFriend { false };
    bool isIgnored { false };
    // Holds for equal staff levels as well, but not between two players of level 0.
    bool outranks { false };
    // This and the next field are the shown player's choices, not the viewer's rights. Their flags
    // work in opposite directions: one bit reveals the statistics, the other conceals the awards.
    bool statsVisible { false };
    bool awardsVisible { false };
    // Worked out after invisibility has been applied, so it can be false for a player who is in
    // fact connected.
    bool online { false };
};

// If the layout fails to load, the constructor returns before binding, and the component members
// stay null. The display steps therefore check a component or pass it through helpers that do.
PlayerInfoScreen::PlayerInfoScreen()
{
    name = ScreenNames[kPlayerInfoScreen];
    if (!Load(kLayoutPath))
        return;
    // Set a second time so that the name holds whatever loading has done to it.
    name = ScreenNames[kPlayerInfoScreen];
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // Settled here for the life of the window: Refresh copies this value into the Viewer and does
    // not read the administrator bit again.
    isAdmin = own && (own->flags & Player::kFlagAdministrator) != 0;
    BindButtons();
    SetShown(adminPanel, false);
    SetShown(sayButton, true);
    // Their visibility depends on the player, who is not known until Refresh, so they start hidden
    // instead of appearing with an action that may not apply.
    for (const IntrusivePtr<GUIComponent>& button :
        { friendButton, ignoreButton, giveMoneyButton, tradeButton, clanButton, clanLeaderButton })
        SetShown(button, false);
    // Money and trade each have one fixed action, so their tags are set once. The friend, ignore
    // and clan buttons change their action with the state, and ShowSocialButtons sets their tags
    // on each refresh.
    if (giveMoneyButton)
        giveMoneyButton->SetTag(GiveMoney);
    if (tradeButton)
        tradeButton->SetTag(Trade);
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("claninfobtn", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnClanInfoClick(button); });
}

PlayerInfoScreen::~PlayerInfoScreen() = default;

void PlayerInfoScreen::BindButtons()
{
    using Handler = void (PlayerInfoScreen::*)(const IntrusivePtr<GUIComponent>&);
    // Looks a component up, stores it in the member and routes its click to the given method. A
    // component that the layout lacks leaves the member null and gets no handler. The stored
    // closure holds a plain this, so it must not run once the screen is destroyed.
    const auto bind = [this](IntrusivePtr<GUIComponent>& member, const char* component, Handler handler) {
        member = GetComponent(component);
        if (member) {
            member->SetHandler(GUIComponent::kClick, [this, handler](const IntrusivePtr<GUIComponent>& button,
                                                         int32_t, int32_t) { (this->*handler)(button); });
        }
    };
    bind(sayButton, "saybtn", &PlayerInfoScreen::OnSayClick);
    bind(friendButton, "friendbtn", &PlayerInfoScreen::OnActionClick);
    bind(ignoreButton, "ignorebtn", &PlayerInfoScreen::OnActionClick);
    bind(tradeButton, "tradebtn", &PlayerInfoScreen::OnActionClick);
    bind(clanButton, "clanbtn", &PlayerInfoScreen::OnActionClick);
    bind(clanLeaderButton, "clanleaderbtn", &PlayerInfoScreen::OnActionClick);
    bind(giveMoneyButton, "givemoneybtn", &PlayerInfoScreen::OnActionClick);
    bind(attackButton, "attackbtn", &PlayerInfoScreen::OnAttackClick);
    awardRoot = GetComponent("awardroot");
    for (int32_t page = 0; page < kPageCount; ++page) {
        // Names in the layout count from 1 while the arrays count from 0: index 0 takes "sheet1"
        // and "page1".
        const std::string number = std::to_string(page + 1);
        // The click handler opens the page given by the sheet's tag, which must be the zero-based
        // index and not the number in the name.
        bind(sheets[static_cast<size_t>(page)], ("sheet" + number).c_str(), &PlayerInfoScreen::OnSheetClick);
        pages[static_cast<size_t>(page)] = GetComponent("page" + number);
    }
    bind(unhideStatsButton, "unhidestatsbtn", &PlayerInfoScreen::OnStatsVisibleClick);
    bind(unhideAwardButton, "unhideawardbtn", &PlayerInfoScreen::OnAwardsVisibleClick);
    bind(infoEditButton, "infoeditbtn", &PlayerInfoScreen::OnInfoEditClick);
    bind(dropQuitStatButton, "dropquitstatbtn", &PlayerInfoScreen::OnDropQuitStatClick);
    adminPanel = GetComponent("adminpanel");
    bind(skillButton, "skillbtn", &PlayerInfoScreen::OnSkillClick);
    bind(accountInfoButton, "accountinfobtn", &PlayerInfoScreen::OnAccountInfoClick);
    bind(traceButton, "tracebtn", &PlayerInfoScreen::OnTraceClick);
    bind(watchButton, "watchbtn", &PlayerInfoScreen::OnWatchClick);
    bind(expFarmButton, "expfarmbtn", &PlayerInfoScreen::OnDamageInfoClick);
    bind(payDisableButton, "paydisablebtn", &PlayerInfoScreen::OnPayDisableClick);
}

// The sheet of the open page is disabled and so marks where the viewer is, while the others stay
// clickable. The page number is kept in a static member, so the choice outlives this window. A
// number outside the range would match no index and hide all pages.
void PlayerInfoScreen::ShowPage(int32_t page)
{
    currentPage = page;
    for (int32_t index = 0; index < kPageCount; ++index) {
        if (const IntrusivePtr<GUIComponent>& sheet = sheets[static_cast<size_t>(index)])
            sheet->SetEnabled(index != page);
        SetShown(pages[static_cast<size_t>(index)], index == page);
    }
}

void PlayerInfoScreen::OnSheetClick(const IntrusivePtr<GUIComponent>& sheet)
{
    ShowPage(static_cast<int32_t>(sheet->GetTag()));
}

// Copying the record copies pointers, so the Player is shared with whoever else holds it, and
// changes made to it here are seen there too. The record is replaced before the check for a
// player: without one, the stored data is new but the components keep their former content.
void PlayerInfoScreen::Refresh(const PlayerInfoData& shown)
{
    data = shown;
    // The item is searched anew for each record; clearing it first keeps an item found for an
    // earlier player from being offered here.
    data.attackItem = nullptr;
    if (!data.player) {
        LogLine(LogLevelWarning) << "PlayerInfoScreen: no player to show";
        return;
    }
    GameClient* client = GameClient::Instance();
    // Stands in for a missing own player. It has to be declared before the Viewer, which may refer
    // to it until the end of this method.
    const Player fallback;
    Player& player = *data.player;
    const Player& own = client->ownPlayer ? *client->ownPlayer : fallback;
    Viewer viewer { .own = own, .shown = player };
    viewer.serverNow = SessionState::Instance()->GetServerTime();
    viewer.isOwn = player.id == own.id;
    viewer.isAdmin = isAdmin;
    viewer.isStaff = (own.flags & (Player::kFlagModerator | Player::kFlagAdministrator)) != 0;
    viewer.isLeader = own.clanRank == PlayerTag::kRankLeader;
    viewer.isRank2 = own.clanRank == kClanRankRecruiter;
    // Clan id 0 means no clan, so it must be ruled out before the ids are compared.
    viewer.sameClan = own.clanId != 0 && own.clanId == player.clanId;
    viewer.lowGrade = player.GetRatingGrade() < kLowRatingGrade;
    viewer.isDeserter = player.times[Player::kTimeDeserterEnd] > viewer.serverNow;
    // Written to the shared Player and not only to the Viewer, so code that formats from the
    // player's flags sees it as well.
    if (viewer.isDeserter)
        player.AddFlags(Player::kFlagDeserter);
    viewer.canSeeStats = viewer.isStaff || viewer.isOwn || own.abilities->GetValue(kAbilityStatsSee) > 0;
    viewer.isFriend = client->IsInPlayerList(GameClient::kListFriends, player.GetNick());
    viewer.isIgnored = client->IsInPlayerList(GameClient::kListIgnore, player.GetNick());
    // Level 0 is a viewer without staff status. Without the test for it, two ordinary players at 0
    // would satisfy the comparison and see through each other's invisibility.
    const int32_t ownLevel = PlayerStatusLevel(own.flags);
    viewer.outranks = ownLevel != 0 && ownLevel >= PlayerStatusLevel(player.flags);
    viewer.statsVisible = (player.flags & Player::kFlagStatsVisible) != 0;
    viewer.awardsVisible = (player.flags & Player::kFlagAwardsHidden) == 0;
    // Overwrites the state in the stored record, not just a local value, because the trade button
    // reads that field directly. It must come before online is set on the next line.
    if ((player.flags & Player::kFlagInvisible) != 0 && !viewer.outranks)
        data.locationState = PlayerInfoData::kOffline;
    viewer.online = data.locationState != PlayerInfoData::kOffline;

    // Must come before ShowAttackButton, which picks its hint by whether an item was found.
    FindAttackItem();
    ShowTitle(viewer);
    ShowActionButtons(viewer);
    ShowRankAndClan();
    ShowStatistics(viewer);
    ShowAttackButton(viewer);
    ShowProfileButtons(viewer);
    ShowQuitStatistics(viewer);
    ShowStatus(viewer);
    ShowUnits(viewer);
    ShowSocialButtons(viewer);
    ShowInfoMessage();
    ShowAwards(viewer);
    // Applies the remembered page, which in a new window is what first hides the other one.
    ShowPage(currentPage);
}

void PlayerInfoScreen::FindAttackItem()
{
    // Both sides are turned to upper case, so the text on the item matches the nick whatever its
    // letter case.
    const std::string target = ToUpper(data.player->GetNick());
    for (const IntrusivePtr<GameContainer>& container : GameClient::Instance()->unitContainers) {
        if (!container)
            continue;
        for (int32_t position = 0; position < container->GetCount(); ++position) {
            IntrusivePtr<Stuff> item = container->GetAt(position);
            const auto* special = item ? dynamic_cast<const SpecialProto*>(item->GetPrototype().Get()) : nullptr;
            if (special && special->kind == kAttackItemKind && ToUpper(item->text) == target) {
                data.attackItem = item;
                // Leaves only the inner loop, so the remaining containers are still searched: the
                // first match within a container counts, and a match in a later container replaces
                // it.
                break;
            }
        }
    }
}

void PlayerInfoScreen::ShowTitle(const Viewer& viewer)
{
    const Player& player = viewer.shown;
    // The nick is escaped before the title's own markup is added; otherwise characters in it could
    // be read as formatting.
    std::string title = EscapeMarkup(player.GetNick());
    if (isAdmin) {
        // Country 0 is left out as unset, and the upper bound protects the index into the code
        // table.
        if (player.country != 0 && player.country < kCountryCodeCount)
            title += std::string(" #{!0xFF0000FF}") + CountryCodes[player.country] + "#{!}";
        if (player.referrer.size() > 3)
            title += " {" + EscapeMarkup(player.referrer) + "}";
        // Placed in front of the finished title, so the warning precedes the nick and not the
        // additions behind it.
        if ((player.flags & Player::kFlagShopLocked) != 0)
            title = "#{warning16}" + title;
    }
    IntrusivePtr<GUIComponent> label = GetComponent("title");
    SetCaption(label, title);
    if (isAdmin)
        SetHint(label, FormatText("Money: %d + %d", { player.GetCoins(1), player.GetCoins(2) }));
}

void PlayerInfoScreen::ShowActionButtons(const Viewer& viewer)
{
    const Player& own = viewer.own;
    const Player& player = viewer.shown;
    // The viewer's side comes from the client's account and the other side from the player record,
    // as the two flags are kept in different places.
    const bool bothGiveMoney = (GameClient::Instance()->account.flags & kAccountGivesMoney) != 0
        && (player.accountFlags & kAccountGivesMoney) != 0;
    // The flags are joined first, so a shop lock on either player hides the money button.
    const bool warned = ((own.flags | player.flags) & Player::kFlagShopLocked) != 0;
    SetShown(giveMoneyButton, !viewer.isOwn && !viewer.isIgnored && viewer.online && own.level >= kGiveMoneyLevel
            && bothGiveMoney && !warned);
    SetShown(adminPanel, isAdmin);
    // Leaves the method when the layout has no trade button, so a step that does not concern trade
    // belongs above this line.
    if (!tradeButton)
        return;
    tradeButton->SetHint(FormatText(Text("Screen.Main.trade_with"), { EscapeMarkup(player.GetNick()) }));
    tradeButton->SetVisible(!viewer.isOwn);
    // On another player's profile the button stays visible and is only disabled, unless the player
    // is in the right state and the viewer has the location screen open.
    tradeButton->SetEnabled(data.locationState == PlayerInfoData::kInLocation
        && ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]) != nullptr);
}

void PlayerInfoScreen::ShowRankAndClan()
{
    const Player& player = *data.player;
    const int8_t grade = player.GetRatingGrade();
    SetCaption(GetComponent("playerrankvalue"),
        FormatRankIcons(grade, player.flags) + " #{~0}" + FormatRankStage(grade, player.flags));
    SetShown(GetComponent("playerclan"), player.clanId > 0);
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    // Clan 0 or a missing clan list skips the search, and the name is written only for a clan that
    // was found.
    if (IntrusivePtr<ClanTag> clan = player.clanId != 0 && clans ? clans->FindClan(player.clanId) : nullptr)
        SetCaption(GetComponent("playerclanvalue"), clan->GetNameMarkup());
    SetCaption(GetComponent("playerlevelvalue"), std::to_string(player.level));
    SetCaption(GetComponent("playerexpvalue"), std::to_string(player.counters[Player::kCounterExperience]));
}

void PlayerInfoScreen::ShowStatistics(const Viewer& viewer)
{
    const Player& player = viewer.shown;
    SetShown(GetComponent("donatermark"), viewer.isStaff && (player.flags & Player::kFlagDonater) != 0);
    // Either the viewer's right or the player's consent is enough. The hint component takes the
    // opposite state, so it explains why the numbers are absent.
    const bool shown = viewer.canSeeStats || viewer.statsVisible;
    SetShown(GetComponent("seestathint"), !shown);
    if (!shown)
        return;
    // Depends on the player's choice alone: viewers with the right to see hidden numbers get them
    // in grey, and so does the player on the own profile.
    const std::string prefix = viewer.statsVisible ? "" : kGreyStatistics;
    const auto counter = [&player](size_t index) { return std::to_string(player.counters[index]); };
    SetCaption(GetComponent("gamewinsvalue"), prefix + counter(Player::kCounterGamesWon));
    SetCaption(GetComponent("gamelostvalue"), prefix + counter(Player::kCounterGamesLost));
    // One prefix in front colours the whole pair, so the second number needs none.
    SetCaption(GetComponent("unitkilledlostvalue"),
        prefix + counter(Player::kCounterUnitsKilled) + " / " + counter(Player::kCounterUnitsLost));
    SetCaption(GetComponent("damagetakengivenvalue"),
        prefix + counter(Player::kCounterDamageTaken) + " / " + counter(Player::kCounterDamageGiven));
}

void PlayerInfoScreen::ShowAttackButton(const Viewer& viewer)
{
    if (!attackButton)
        return;
    // Covers moderators and helpers; the administrator bit alone does not hide the button.
    const bool moderator = (viewer.own.flags & (Player::kFlagModerator | Player::kFlagHelper)) != 0;
    attackButton->SetVisible(!viewer.isOwn && viewer.own.clanId != 0 && !moderator);
    // The search returns -1 when no unit is overloaded. An overloaded unit blocks the attack even
    // if the record reports no error.
    const bool overloaded = GameClient::Instance()->FindOverloadedUnit() != -1;
    attackButton->SetEnabled(!overloaded && data.attackError == 0);
    // The reason is chosen by precedence: overload first, then the error from the record, then the
    // plain hint. Error 4 gives "attack.err1", while error 0 with an attack item gives
    // "attack.hint2".
    std::string key = AttackErrorKey(data.attackError);
    if (overloaded)
        key = "Screen.PreGame.overloaded";
    else if (key.empty())
        key = data.attackItem ? "attack.hint2" : "attack.hint";
    attackButton->SetHint(Text(key));
}

void PlayerInfoScreen::ShowProfileButtons(const Viewer& viewer)
{
    if (unhideAwardButton) {
        // Offered on the own profile only, and only if there are new awards to show or hide.
        unhideAwardButton->SetVisible(viewer.isOwn && viewer.shown.awards.HasNew());
        // The hint names what a press will do, so awards that are visible now get the text for
        // switching them off.
        unhideAwardButton->SetHint(
            Text(viewer.awardsVisible ? "Stat.awardvisible_off_hint" : "Stat.awardvisible_on_hint"));
    }
    if (unhideStatsButton) {
        unhideStatsButton->SetVisible(viewer.isOwn);
        unhideStatsButton->SetHint(
            Text(viewer.statsVisible ? "Stat.statvisible_off_hint" : "Stat.statvisible_on_hint"));
    }
    // Staff may edit the message of any player, even while silenced; others only their own, and
    // only once their silence has ended.
    SetShown(infoEditButton,
        viewer.isStaff || (viewer.isOwn && viewer.own.times[Player::kTimeSilenceEnd] <= viewer.serverNow));
}

void PlayerInfoScreen::ShowQuitStatistics(const Viewer& viewer)
{
    const Player& player = viewer.shown;
    const int32_t quits = player.counters[Player::kCounterGamesQuit];
    // Divisor of the share below, so zero losses are given a share of 0 instead of being divided
    // by. Adding 0.5 before the floor rounds to the nearest whole: 3 quits to 8 losses are 37.5
    // percent and become 38.
    const int32_t lost = player.counters[Player::kCounterGamesLost];
    // Huge counters from the server give shares past the int range: they stop at its ends.
    const float share = lost == 0
        ? 0.0f
        : std::floor(static_cast<float>(quits) / static_cast<float>(lost) * 100.0f + 0.5f);
    // The limits are tested as floats before the cast, since converting a float outside the int
    // range is undefined. 2147483648 is a power of two and exact as a float, whereas the largest
    // int is not, hence the comparison with >=.
    const int32_t percent = share >= 2147483648.0f ? std::numeric_limits<int32_t>::max()
        : share < -2147483648.0f                  ? std::numeric_limits<int32_t>::min()
                                                  : static_cast<int32_t>(share);
    IntrusivePtr<GUIComponent> quitLine = GetComponent("gamequit");
    std::string caption = std::to_string(quits);
    // The percentage is for staff; others see the bare number.
    if (viewer.isStaff)
        caption += " (" + std::to_string(percent) + "%)";
    SetCaption(ChildOf(quitLine, "gamequitvalue"), caption);
    // Both limits must be passed, so that neither a few quits in few games nor a small share in
    // many games exposes a player. Six quits to 50 losses are 12 percent and are shown; six to 200
    // are 3 percent and are not.
    const bool quitShown = viewer.isStaff || (percent > kQuitShownFrom && quits > kQuitShownFrom);
    SetShown(quitLine, quitShown);
    if (!dropQuitStatButton)
        return;
    // An administrator needs no ability for this, while the owner does. An owner without it still
    // sees the button, but disabled and with the other hint.
    const bool mayDrop = isAdmin || (viewer.isOwn && viewer.own.abilities->GetValue(kAbilityDropQuitStat) != 0);
    dropQuitStatButton->SetEnabled(mayDrop && quits != 0);
    dropQuitStatButton->SetVisible((isAdmin || viewer.isOwn) && quitShown);
    dropQuitStatButton->SetHint(Text(mayDrop ? "Stat.quitstatbtn_hint" : "Stat.quitstatbtn_hint2"));
}

void PlayerInfoScreen::ShowStatus(const Viewer& viewer)
{
    const Player& player = viewer.shown;
    std::string status = Text(viewer.online ? "playerlocationstatus.online" : "playerlocationstatus.offline");
    const int64_t lastSeen = player.times[Player::kTimeLastSeen];
    // Time 0 means there is nothing to report. For a player who is online the time is added only
    // for staff.
    if (lastSeen != 0 && (!viewer.online || viewer.isStaff)) {
        const std::string seen = FormatFileTime(SessionState::Instance()->ToLocalTime(lastSeen), false, false);
        status += FormatText(Text("playerlocationstatus.tilltime"), { seen });
    }
    if (isAdmin)
        status += "[" + player.addresses.GetDottedAddress(0) + "]";
    // An invisible player's whereabouts are still told to a viewer who outranks him.
    const bool whereShown = (player.flags & Player::kFlagInvisible) == 0 || viewer.outranks;
    IntrusivePtr<LocationArea> area = viewer.online && whereShown
        ? LocationManager::Instance()->GetArea(static_cast<int16_t>(player.locationId))
        : nullptr;
    // The game's name is added only behind a known area, so a player whose area is withheld does
    // not give away the game either.
    if (area) {
        status += FormatText(Text("playerlocationstatus.areaname"), { area->GetTitle() });
        if (!data.combatName.empty())
            status += FormatText(Text("playerlocationstatus.combatname"), { EscapeMarkup(data.combatName) });
    }
    // Time left, negative once the silence is over. The division drops the remainder, so 90
    // seconds left are shown as 1 minute.
    const int64_t silence = SaturatingSub(player.times[Player::kTimeSilenceEnd], viewer.serverNow);
    if (silence > kPenaltyShownFrom)
        status += FormatText(Text("playerlocationstatus.silencedfor"), { silence / kUnitsPerMinute });
    const int64_t banEnd = player.times[Player::kTimeBanEnd];
    const int64_t ban = SaturatingSub(banEnd, viewer.serverNow);
    // The marker must be tested first: taken as a time, -1 lies far in the past, and the ban would
    // count as long ended.
    if (banEnd == kBanForever) {
        status += Text("playerlocationstatus.bannedforever");
    } else if (ban > kPenaltyShownFrom) {
        // Hours first, then the minutes from the remainder. A ban of 90'000'000'000 units gives 2
        // hours, and the 18'000'000'000 left over give 30 minutes.
        status += FormatText(Text("playerlocationstatus.bannedfor"),
            { static_cast<int32_t>(ban / kUnitsPerHour), static_cast<int32_t>(ban % kUnitsPerHour / kUnitsPerMinute) });
    } else if ((player.flags & Player::kFlagLongBan) != 0 && ban < kLongBanMemory) {
        // Reached only when no ban is running, so the flag alone is not enough: a long ban that
        // ended last week adds nothing here.
        status += Text("playerlocationstatus.bannedforever");
    }
    const uint16_t firstPunishment = player.shortValues[Player::kShortQuitPunishment1];
    const uint16_t secondPunishment = player.shortValues[Player::kShortQuitPunishment2];
    // Staff see the pair as soon as either value is not 0; the owner only once the first reaches
    // 2. With a first value of 0 and a second of 1, staff see the line and the owner does not.
    if ((viewer.isStaff || (viewer.isOwn && firstPunishment >= 2)) && (firstPunishment != 0 || secondPunishment != 0)) {
        // The second value is passed ahead of the first, as the text expects its arguments in this
        // order.
        status += FormatText(Text("playerlocationstatus.punishstat"),
            { int32_t { secondPunishment }, int32_t { firstPunishment } });
    }
    SetCaption(GetComponent("status"), status);
}

void PlayerInfoScreen::ShowUnits(const Viewer& viewer)
{
    const bool mayRename = isAdmin || (viewer.isOwn && viewer.own.abilities->GetValue(kAbilityRenameUnit) != 0);
    const bool male = (viewer.shown.flags & Player::kFlagMale) != 0;
    for (size_t slot = 0; slot < Player::kUnitCount; ++slot) {
        IntrusivePtr<GUIComponent> panel = GetComponent("unitpanel" + std::to_string(slot + 1));
        if (!panel)
            continue;
        // Set up before the unit is looked at, so the button gets its state and handler even for
        // an empty slot.
        if (IntrusivePtr<GUIComponent> rename = panel->FindChild("renamebtn", true)) {
            rename->SetVisible(mayRename);
            rename->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnRenameClick(button); });
        }
        const IntrusivePtr<Unit>& unit = data.units[slot];
        if (!unit)
            continue;
        SetCaption(panel->FindChild("unitname", true), EscapeMarkup(unit->name));
        IntrusivePtr<GUIComponent> face = panel->FindChild("unitface", true);
        if (!face)
            continue;
        // What a unit wears is told only to its owner and to administrators, and an empty text
        // leaves the hint alone.
        if (isAdmin || viewer.isOwn) {
            const std::string outfit = unit->face.GetOutfitInfoText(viewer.serverNow);
            if (!outfit.empty()) {
                face->SetHint(outfit);
                face->SetEnabled(true);
            }
        }
        IntrusivePtr<SceneNode> node = face->GetNode();
        if (!node)
            continue;
        // Clears the face drawn by an earlier refresh; without this, a new one would be added on
        // top of it.
        node->DetachAll();
        // The manager is held only for this pass of the loop, so what it draws has to live on
        // under the node. The node and the appearance are set before the update because it works
        // from them.
        auto look = MakeCounted<UnitFaceManager>(unit->face, male);
        look->SetTargetNode(node);
        look->SetAppearance(data.outfits[slot]);
        look->Update(true);
    }
}

void PlayerInfoScreen::ShowSocialButtons(const Viewer& viewer)
{
    if (sayButton)
        sayButton->SetVisible(!viewer.isOwn);
    if (friendButton) {
        // The tag is the action that OnActionClick will read, so tag, hint and sign must all
        // follow the same state.
        friendButton->SetTag(viewer.isFriend ? FriendRemove : FriendAdd);
        friendButton->SetHint(Text(viewer.isFriend ? "Screen.Main.friendlist_del" : "Screen.Main.friendlist_add"));
        ShowSign(friendButton, viewer.isFriend);
        // A friend who is offline can still be removed, but adding requires the player to be
        // online. An ignored player must first be taken off the ignore list.
        friendButton->SetVisible(!viewer.isIgnored && !viewer.isOwn && (viewer.online || viewer.isFriend));
    }
    if (ignoreButton) {
        ignoreButton->SetTag(viewer.isIgnored ? IgnoreRemove : IgnoreAdd);
        ignoreButton->SetHint(Text(viewer.isIgnored ? "Screen.Main.ignorelist_del" : "Screen.Main.ignorelist_add"));
        ShowSign(ignoreButton, viewer.isIgnored);
        const uint16_t staff = Player::kFlagAdministrator | Player::kFlagModerator | Player::kFlagHelper;
        // A friend cannot be put on the ignore list, yet a player who is on both lists keeps the
        // button so that the entry can be removed. For players with a staff flag it is hidden in
        // either case.
        ignoreButton->SetVisible(!viewer.isOwn && (!viewer.isFriend || viewer.isIgnored)
            && (viewer.shown.flags & staff) == 0);
    }
    if (clanButton) {
        if (viewer.isOwn) {
            clanButton->SetTag(ClanLeave);
            clanButton->SetHint(Text("Screen.Main.clan_leave"));
        } else {
            clanButton->SetTag(viewer.sameClan ? ClanDismiss : ClanInvite);
            clanButton->SetHint(Text(viewer.sameClan ? "Screen.Main.clan_dismiss" : "Screen.Main.clan_invite"));
        }
        // The own profile counts as the same clan if the viewer has one, so leaving shows the
        // minus just as a dismissal does.
        ShowSign(clanButton, viewer.sameClan);
        // A member may leave unless he is the leader. Within the clan, a leader may dismiss anyone
        // else and rank 2 only rank 0. An invitation needs a leader or rank 2 as viewer and a
        // player who is online, without a clan, no deserter and not of low grade.
        bool visible = false;
        if (viewer.sameClan && viewer.isOwn)
            visible = !viewer.isLeader;
        else if (viewer.sameClan)
            visible = viewer.isLeader || (viewer.isRank2 && viewer.shown.clanRank == kClanRankFighter);
        else
            visible = (viewer.isLeader || viewer.isRank2) && viewer.shown.clanId == 0 && viewer.online
                && !viewer.isDeserter && !viewer.lowGrade;
        clanButton->SetVisible(visible);
    }
    if (clanLeaderButton) {
        clanLeaderButton->SetTag(ClanLeaderGive);
        // Leadership goes only from the present leader to another member of the clan who is
        // online.
        clanLeaderButton->SetVisible(viewer.sameClan && viewer.isLeader && !viewer.isOwn && viewer.online);
    }
}

void PlayerInfoScreen::ShowInfoMessage()
{
    IntrusivePtr<GUIComponent> info = GetComponent("info");
    if (!info)
        return;
    std::vector<std::string> lines;
    // The text is wrapped with the font that the component draws with, so the measured widths
    // match what appears.
    const IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(info->GetCaptionStyle().font);
    WordWrap(data.player->GetInfoMessage(), kInfoWrapWidth, font, kInfoWordLimit, &lines, nullptr);
    std::string text;
    // Escaping comes after wrapping, so added escape characters neither count towards the width
    // nor get split between lines.
    for (const std::string& line : lines)
        text += "\n#[*0]" + EscapeMarkup(line);
    info->SetCaption(text.empty() ? Text("Stat.infomsgempty") : text);
}

void PlayerInfoScreen::ShowAwards(const Viewer& viewer)
{
    if (!awardRoot)
        return;
    // Runs over a copy of the child list, because removing a child changes the original during the
    // loop.
    for (const IntrusivePtr<GUIComponent>& child : GUIComponent::List(awardRoot->GetChildren()))
        awardRoot->RemoveChild(child);
    if (IntrusivePtr<SceneNode> node = awardRoot->GetNode())
        node->SetAlpha(viewer.awardsVisible ? kAwardsShownAlpha : kAwardsHiddenAlpha);
    const bool noteLevel = viewer.own.level < kAwardNoteLevel;
    std::vector<IntrusivePtr<GUIComponent>> shown;
    for (int32_t kind = 0; kind < static_cast<int32_t>(AwardCounters::kCount); ++kind) {
        // A component is made for each kind, including awards the player lacks, and stays hidden
        // until all checks below have passed.
        IntrusivePtr<GUIComponent> icon = GUIComponent::ConstructChild(*awardRoot, nullptr, kLabelType);
        icon->SetHotkey(0);
        icon->SetWidth(kAwardSize);
        icon->SetHeight(kAwardSize);
        icon->SetVisible(false);
        const uint8_t level = viewer.shown.awards.fresh[static_cast<size_t>(kind)];
        // Level 0 means the award is not held. Awards that the player hides are still listed for a
        // viewer with the right to see statistics, under the dimmed alpha set above.
        if (level == 0 || !(viewer.canSeeStats || viewer.awardsVisible))
            continue;
        // A level the award table does not know has no icon and takes no place.
        const std::string markup = AwardIconMarkup(kind, level, true);
        if (markup.empty())
            continue;
        std::string hint = AwardTooltipText(kind, level, true, noteLevel);
        // Progress towards an award is added only for its owner and for administrators.
        if (viewer.isOwn || isAdmin)
            hint += AwardProgressText(data.player, kind);
        icon->SetCaption(markup);
        icon->SetHint(hint);
        icon->SetVisible(true);
        // Only icons that will be seen are collected, so the placement below leaves no gaps for
        // the hidden ones.
        shown.push_back(icon);
    }
    size_t next = 0;
    for (int32_t row = 0; row < kAwardRows && next < shown.size(); ++row) {
        // Each row takes what is left, up to nine: 12 awards make a row of nine and a row of
        // three.
        const auto inRow = static_cast<int32_t>(std::min<size_t>(shown.size() - next, kAwardColumns));
        for (int32_t column = 0; column < inRow; ++column, ++next) {
            // Centres the row around 0 by moving it left by half its span. Three icons stand at
            // -32, 0 and 32, two at -16 and 16.
            const float x
                = kAwardSpacing * static_cast<float>(column) - kAwardSpacing / 2 * static_cast<float>(inRow - 1);
            shown[next]->SetPosition(x, kAwardSpacing * static_cast<float>(row), kAwardDepth);
        }
    }
}
