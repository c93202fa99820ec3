// The lobby's blockpost page: the registration state, the registered clans, the owner and the running battle or the
// start time, and the helper buttons.
#include "screens/lobby/location/LocationBlockpost.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/GUIGridItem.h"
#include "gui/LanguageResources.h"
#include "gui/TextBlock.h"
#include "model/lobby/MSGData.h"
#include "model/lobby/MessageQueue.h"
#include "model/world/LocationArea.h"
#include "screens/lobby/location/LocationScreen.h"

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// Moves to column 190 in yellow: between a label and its value.
constexpr const char* kValueColumn = "#{^190}#{!0xFFFFFF00}";
// Filled with the running number, the clan's name markup and the relation icon, which is empty
// where there is no relation to show.
constexpr const char* kClanRowFormat = "%d.#{^15}%s#{^155}%s";
constexpr const char* kSideGap = "#{!}#{^150}";
constexpr const char* kHelperChecked = "#{checkbox}#{<-32}#{btn_ok}#{!0xFF00FF00} ";
constexpr const char* kHelperUnchecked = "#{checkbox} ";
constexpr uint16_t kFlagsStaff = Player::kFlagsStaff;
// Lifts only the rank condition in RegistrationKey; the other reasons for refusal still hold for
// this flag.
constexpr uint16_t kFlagRegistersAnyway = Player::kFlagAdministrator;
constexpr uint8_t kRankLeader = 7;
constexpr uint8_t kRankCoordinator = 1;
constexpr int8_t kRelationAlliance = ClanDiplomacyTag::kRelationAlliance;
constexpr int32_t kFighterRows = 5;
// File times count in steps of 100 nanoseconds, ten million to the second.
constexpr int64_t kFileTimePerSecond = 10000000;
constexpr int32_t kClanRowFont = 0;
constexpr uint32_t kClanRowColor = 0xFFFFFFFF;
constexpr int32_t kClanRowShadowType = -1;
constexpr uint32_t kClanRowShadowColor = 0xFF000000;
constexpr float kClanRowX = -85.0f;
constexpr float kClanRowY = -8.0f;
constexpr float kClanRowZ = -0.2f;
// Takes the place of a side number, 0 or 1, in a helper button's tag.
constexpr int64_t kHelperWithdraw = -1;

// The own clan's relation to the clan; null without one.
IntrusivePtr<ClanDiplomacyTag> FindRelation(uint16_t clanId)
{
    // Clan id 0 stands for no clan and is not looked up. A missing relation block also gives null,
    // so callers need just one check.
    const IntrusivePtr<ClanDiplomacyTagBlock>& relations = GameClient::Instance()->clanDiplomacy;
    return relations && clanId != 0 ? relations->Find(clanId) : nullptr;
}

IntrusivePtr<ClanTag> FindKnownClan(uint16_t clanId)
{
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    return clans ? clans->FindClan(clanId) : nullptr;
}

// The language key of why the player's clan cannot register; null when it may.
const char* RegistrationKey(const BlockpostInfo& info, const Player& own, int64_t secs, bool alliedWithOwner)
{
    // The first reason that fits is the one shown, so the order matters: a clan already registered
    // is told so even when a battle is running or the player's rank would not do.
    if (info.HasId(own.clanId))
        return "blockpost.reg0";
    if (info.battleTime != 0)
        return "blockpost.reg1";
    // Registration is still open when exactly the limit remains.
    if (secs > kBlockpostRegistrationSeconds)
        return "blockpost.reg3";
    if (alliedWithOwner)
        return "blockpost.reg4";
    if ((own.flags & kFlagRegistersAnyway) == 0 && own.clanRank != kRankLeader && own.clanRank != kRankCoordinator)
        return "blockpost.reg2";
    return nullptr;
}

// The grid places the row's node in its cell; the text sits in a node of its own at the cell's left.
IntrusivePtr<SceneNode> MakeClanRow(const std::string& line)
{
    auto text = MakeCounted<SceneNode>();
    BuildTextBlock(line, text, kClanRowFont, kClanRowColor, kClanRowShadowType, kClanRowShadowColor);
    text->SetPosition(kClanRowX, kClanRowY, kClanRowZ);
    auto row = MakeCounted<SceneNode>();
    row->Attach(text);
    return row;
}

std::string LabelLine(const char* key, const std::string& value)
{
    return Text(key) + kValueColumn + value + "\n";
}

}

// Works on a sorted copy, so the rows come in order of clan id and the record stays as it is.
// Clans missing from the known list get no row and do not count toward the alliance either. The
// allied flag is only ever raised, so the caller must start it at false.
std::vector<BlockpostClanRow> BuildBlockpostClanRows(const BlockpostInfo& info, uint16_t ownClanId, bool& allied)
{
    std::vector<uint16_t> registered = info.registeredClans;
    std::sort(registered.begin(), registered.end());
    std::vector<BlockpostClanRow> rows;
    for (uint16_t clanId : registered) {
        IntrusivePtr<ClanTag> clan = FindKnownClan(clanId);
        if (!clan)
            continue;
        std::string dip;
        if (IntrusivePtr<ClanDiplomacyTag> relation = ownClanId != 0 ? FindRelation(clanId) : nullptr) {
            if (relation->relation != 0)
                dip = "#{dip" + std::to_string(relation->relation) + "}";
            if (relation->relation == kRelationAlliance)
                allied = true;
        }
        // Numbered by the rows made so far, so a skipped clan leaves no gap: of the ids 3, 5 and 9
        // with 5 unknown, 3 gets number 1 and 9 gets number 2.
        const auto number = static_cast<int32_t>(rows.size() + 1);
        rows.push_back({ clanId, FormatText(kClanRowFormat, { number, clan->GetNameMarkup(), dip }) });
    }
    return rows;
}

// Rebuilds the whole page from the client's current state: the buttons, the clan grid and then one
// long text for the info field. It leaves the page as it was when the area, the record, the player
// or the area's blockpost settings are missing. Page children that are not found are mostly passed
// over.
void LocationScreen::UpdateBlockpostPanel()
{
    ++blockpostPanelUpdates;
    GameClient* client = GameClient::Instance();
    const IntrusivePtr<LocationArea> area = client->currentArea;
    // A copy: the record may be dropped below.
    const IntrusivePtr<BlockpostInfo> info = client->blockpostInfo;
    const Player* own = client->ownPlayer.Get();
    if (!area || !info || !own)
        return;
    // The record belongs to another area than the one the player is in, so it is dropped rather
    // than shown under the wrong one.
    if (static_cast<uint16_t>(area->id) != info->areaId) {
        client->blockpostInfo = nullptr;
        return;
    }
    const BlockpostSettings* settings = area->blockpost.Get();
    if (!settings)
        return;
    const int64_t localNow = GetFileTimeNow(true);
    // The remaining time is counted on the server's clock, while localNow is kept to show the
    // start in local time further down.
    const int64_t secs = settings->GetSecondsToTime(client->ToServerTime(localNow));

    const IntrusivePtr<GUIComponent> page = GetPage(kPageBlockpost);
    auto find = [&page](const char* name) { return page ? page->FindChild(name, true) : nullptr; };
    IntrusivePtr<GUIComponent> enterGame = find("bp_entergamebtn");
    if (enterGame) {
        enterGame->SetVisible((own->flags & kFlagsStaff) != 0);
        enterGame->SetEnabled(info->battleTime != 0);
    }

    const IntrusivePtr<ClanDiplomacyTag> ownerRelation = FindRelation(info->ownerClanId);
    const bool alliedWithOwner = ownerRelation && ownerRelation->relation == kRelationAlliance;
    const char* key = RegistrationKey(*info, *own, secs, alliedWithOwner);
    // A null key alone is not enough: a player without a clan and the owner's clan cannot join
    // either. If no key explains the refusal, the error field is shown with an empty caption.
    const bool canJoin = own->clanId != 0 && own->clanId != info->ownerClanId && !key;
    SetShown(find("bp_joinbtn"), canJoin);
    if (IntrusivePtr<GUIComponent> error = find("bp_joinerr")) {
        error->SetVisible(!canJoin);
        if (!canJoin)
            error->SetCaption(key ? Text(key) : std::string());
    }

    // Starts at false because BuildBlockpostClanRows only raises it; the helper buttons below use
    // the result.
    bool alliedWithRegistered = false;
    const std::vector<BlockpostClanRow> rows = BuildBlockpostClanRows(*info, own->clanId, alliedWithRegistered);
    if (m_blockpostClanGrid) {
        m_blockpostClanGrid->BeginUpdate();
        m_blockpostClanGrid->Clear();
        for (const BlockpostClanRow& row : rows) {
            auto item = MakeCounted<GUIGridItem>(nullptr, "", row.clanId, 0);
            // The line is copied into the function object, since the rows are gone once this
            // method returns and the grid may make the node later.
            item->makeNode = [line = row.line] { return MakeClanRow(line); };
            m_blockpostClanGrid->AddItem(item);
        }
        m_blockpostClanGrid->EndUpdate();
    }

    std::string text = area->GetBonusText() + "\n\n";
    if (IntrusivePtr<ClanTag> owner = FindKnownClan(info->ownerClanId)) {
        text += Text("blockpost.owner") + kValueColumn + owner->GetNameMarkup();
        if (info->ownerCount > 1)
            text += " (x" + std::to_string(info->ownerCount) + ")";
        text += "\n\n";
    }
    IntrusivePtr<GUIComponent> helper = find("bp_helper");
    // Hidden first and shown again only on the branch where the player may help, so a running
    // battle leaves it hidden.
    SetShown(helper, false);
    if (info->battleTime != 0) {
        IntrusivePtr<ClanTag> first = FindKnownClan(info->sideClanIds[0]);
        IntrusivePtr<ClanTag> second = FindKnownClan(info->sideClanIds[1]);
        // The line of the two sides needs both clans to be known; the fighter rows follow in
        // either case.
        if (first && second)
            text += Text("blockpost.battle") + "\n" + first->GetNameMarkup() + kSideGap + second->GetNameMarkup();
        text += FormatFighterRows(info->sides, kFighterRows);
    } else {
        // Adds the remaining seconds to the local time: with 90 seconds left, 900000000 steps are
        // added.
        text += LabelLine("blockpost.time", FormatFileTime(localNow + secs * kFileTimePerSecond, false, false));
        text += LabelLine("blockpost.level",
            std::to_string(settings->levelmin) + "-" + std::to_string(settings->levelmax));
        const std::array<std::set<std::string>, 2>& helpers = info->sideNames;
        if (!helpers[0].empty() || !helpers[1].empty())
            text += LabelLine("blockpost.allies",
                std::to_string(helpers[0].size()) + ":" + std::to_string(helpers[1].size()));
        // Help is for a player with a clan that is not the owner's, at or below the highest level,
        // while less than the registration time remains and an alliance exists with the owner or a
        // registered clan.
        const bool mayHelp = own->clanId != 0 && own->level <= settings->levelmax && info->ownerClanId != 0
            && info->ownerClanId != own->clanId && secs < kBlockpostRegistrationSeconds
            && (alliedWithOwner || alliedWithRegistered);
        if (mayHelp && helper) {
            helper->SetVisible(true);
            const int32_t side = info->FindSide(own->GetNick());
            // Indexed like the buttons: 0 is shown for an alliance with the owner, 1 for one with
            // a registered clan.
            const bool allied[] = { alliedWithOwner, alliedWithRegistered };
            for (int32_t k = 0; k < 2; ++k) {
                IntrusivePtr<GUIComponent> button = helper->FindChild("bp_helpteam" + std::to_string(k), true);
                if (!button)
                    continue;
                button->SetCaption(std::string(side == k ? kHelperChecked : kHelperUnchecked)
                    + Text("blockpost.allyhelp" + std::to_string(k)));
                // The button of the side already chosen turns into the way out. For a player on
                // side 1, button 0 carries the tag 0 and button 1 carries -1; OnBlockpostHelp
                // sends the tag on as it is.
                button->SetTag(side == k ? kHelperWithdraw : k);
                button->SetVisible(allied[k]);
            }
        }
        // The helper marks of the nick lines follow the sides.
        FillPlayerList(GameClient::kListLocation);
    }
    SetCaptionOf(find("bp_info"), text);
}

// Turns a click on a helper button into a chat command for the server. Clicks are ignored once a
// battle is running, and those that follow too closely are answered with a message instead.
void LocationScreen::OnBlockpostHelp(const IntrusivePtr<GUIComponent>& button)
{
    GameClient* client = GameClient::Instance();
    const IntrusivePtr<BlockpostInfo> info = client->blockpostInfo;
    const Player* own = client->ownPlayer.Get();
    if (!info || info->battleTime != 0 || !button || !own)
        return;
    const int64_t now = CoreNow();
    // The first click passes because no earlier time is stored. A refused click does not store its
    // time, so it does not lengthen the wait.
    if (Blockpost.lastHelpClick && now < *Blockpost.lastHelpClick + kBlockpostHelpGapMs) {
        MessageQueue::Instance()->Push(MakeCounted<MSGData>("", "$sc", "$msg.antiflood"));
        return;
    }
    Blockpost.lastHelpClick = now;
    // Read before the panel is updated, because the update may give the button another tag, and
    // the command must carry the one the player clicked.
    const int64_t tag = button->GetTag();
    const std::string nick = own->GetNick();
    UpdateBlockpostPanel();
    // A nick that is not one word would bring words of its own into the command.
    if (!IsCommandWord(nick))
        return;
    // SendChatText needs this variable, but its value is not used afterwards. For area 12 and the
    // tag -1 the command reads "/blockpost 12 helper", then the nick, then -1.
    bool blocked = false;
    SendChatText("",
        "/blockpost " + std::to_string(info->areaId) + " helper " + nick + " " + std::to_string(tag), blocked, true);
}
