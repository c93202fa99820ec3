/*
 * Fills the clan window's list of relations, counts alliances and wars, and decides which relation
 * buttons the viewer gets. UpdateDiplomacyCounters brings the shown relations in line with the
 * client's own, rebuilds the grid and ends with UpdateDiplomacyPanel. The panel asks
 * ConcernedRelation which clan the buttons act on and leaves its id in
 * Shared.selectedDiplomacyClan. OnRelationButton reads that id, so the panel must have been
 * updated before a click can do anything. A confirmed choice leaves as a chat command.
 */
#include "screens/lobby/clan/ClanDiplomacy.h"

#include "client/ChatSender.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/Player.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "screens/lobby/common/TextRowItem.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float kRowTextX = -200.0f;
constexpr const char* kStateTab = "#{^190}";
constexpr const char* kOwnClanColour = "#{!0xFFFFFF00}";
// Besides the leader, this rank may use the relation buttons, and its presence online counts when
// the other side has to approve.
constexpr int8_t kDiplomatRank = 3;
constexpr float kFirstButtonY = -100.0f;
constexpr float kButtonStep = 50.0f;

// One number serves as index into m_diplomacyButtons, as the button's tag, as the suffix of its
// hint and confirmation texts and as the last argument of /clandiplomacy. The relation stored in a
// tag is compared with the ClanDiplomacyTag constants instead, so keep the two apart.
enum ERelationButton : int32_t {
    kButtonNeutrality = 0,
    kButtonWar = 1,
    kButtonAlliance = 2,
    kButtonPeace = 3,
    kButtonTruce = 4,
};

std::string StateText(int32_t relation)
{
    return Text("diplomacy.state" + std::to_string(relation));
}

// The first clan of the first set that the second also holds; 0 when none.
uint16_t FirstInBoth(const std::set<uint16_t>& first, const std::set<uint16_t>& second)
{
    // A std::set runs in ascending order, so the smallest shared id wins: {3, 7, 9} and {7, 9}
    // give 7.
    for (uint16_t id : first) {
        if (second.count(id) != 0)
            return id;
    }
    return 0;
}

// A missing block gives an empty set, which the panel then treats as no allies or no wars.
std::set<uint16_t> ClansOf(const IntrusivePtr<ClanDiplomacyTagBlock>& block, int8_t relation)
{
    std::set<uint16_t> ids;
    if (block)
        block->CollectByRelation(relation, ids);
    return ids;
}

std::string ClanHint(const char* key, uint16_t clanId)
{
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    return FormatText(Text(key), { clans ? clans->FormatClanName(clanId, true) : std::string() });
}

// Returns null for id 0, which stands for no clan, and also while there is no clan list.
IntrusivePtr<ClanTag> FindKnownClan(uint16_t clanId)
{
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    return clans && clanId != 0 ? clans->FindClan(clanId) : nullptr;
}

uint16_t OwnClanId()
{
    const Player* own = GameClient::Instance()->ownPlayer.Get();
    return own ? own->clanId : uint16_t { 0 };
}

// Runs when the popup's yes is pressed, so it checks again that the clan window is open and the
// clan still known. The relation here is the button's number.
void SendRelation(uint16_t clanId, int32_t relation)
{
    if (!FindScreen<ClanInfoScreen>(kClanInfoScreen) || !FindKnownClan(clanId))
        return;
    SendChatText("", "/clandiplomacy " + std::to_string(clanId) + " " + std::to_string(relation), true);
}

}

// A strict order, as std::sort requires. Relation 2 with clan 9 comes before relation 2 with clan
// 40, and both come before relation 1 with clan 3.
bool DiplomacyRowLess(const ClanDiplomacyTag& a, const ClanDiplomacyTag& b)
{
    if (a.relation != b.relation)
        return a.relation > b.relation;
    return a.clanId < b.clanId;
}

// For a viewer from another clan, makes the shown list agree with what the client knows about its
// own clan. The own record wins: it overwrites the matching entry, removes an entry it does not
// have and adds one that is absent. The caller must have made sure that diplomacy is not null.
void ClanInfoScreen::MirrorOwnRelation()
{
    const IntrusivePtr<ClanDiplomacyTagBlock>& own = GameClient::Instance()->clanDiplomacy;
    const uint16_t ownClan = OwnClanId();
    if (ownClan == 0 || !clanData)
        return;
    IntrusivePtr<ClanDiplomacyTag> mine = own ? own->Find(clanData->GetId()) : nullptr;
    // The two lookups are mirrored: the own block is searched for the shown clan, the shown block
    // for the own clan.
    IntrusivePtr<ClanDiplomacyTag> theirs = diplomacy->Find(ownClan);
    if (mine && theirs) {
        theirs->relation = mine->relation;
        theirs->time = mine->time;
    } else if (theirs) {
        diplomacy->Remove(ownClan);
    } else if (mine) {
        diplomacy->Set(MakeCounted<ClanDiplomacyTag>(ownClan, mine->relation, mine->time));
    }
}

// Brings the relation list, its rows, the counter and the button panel up to date, in that order.
// It can be called again at any time after a change, since the rows are rebuilt from scratch.
void ClanInfoScreen::UpdateDiplomacyCounters()
{
    ++diplomacyUpdates;
    if (!diplomacy)
        return;
    const IntrusivePtr<ClanDiplomacyTagBlock>& own = GameClient::Instance()->clanDiplomacy;
    // In the viewer's own clan the window shares the client's block instead of the received one.
    // Without such a block the received list stays.
    if (viewerInClan && own)
        diplomacy = own;
    else if (!viewerInClan)
        MirrorOwnRelation();

    std::vector<IntrusivePtr<ClanDiplomacyTag>> rows;
    for (const auto& [id, tag] : diplomacy->tags)
        rows.push_back(tag);
    std::sort(rows.begin(), rows.end(),
        [](const IntrusivePtr<ClanDiplomacyTag>& a, const IntrusivePtr<ClanDiplomacyTag>& b) {
            return DiplomacyRowLess(*a, *b);
        });

    // Remembered as row numbers before the grid is cleared and put back after the refill, so that
    // a refresh does not throw the viewer back to the top.
    const int32_t selected = m_diplomacyGrid ? m_diplomacyGrid->GetSelected() : -1;
    const int32_t scroll = m_diplomacyGrid ? m_diplomacyGrid->GetScrollPos() : 0;
    if (m_diplomacyGrid) {
        m_diplomacyGrid->BeginUpdate();
        m_diplomacyGrid->Clear();
    }
    const uint16_t ownClan = OwnClanId();
    int32_t alliances = 0;
    int32_t wars = 0;
    for (const IntrusivePtr<ClanDiplomacyTag>& tag : rows) {
        IntrusivePtr<ClanTag> clan = FindKnownClan(tag->clanId);
        // A clan missing from the clan list gets no row and is not counted either, so the counter
        // agrees with the rows.
        if (!clan)
            continue;
        alliances += tag->relation == ClanDiplomacyTag::kRelationAlliance ? 1 : 0;
        wars += tag->relation == ClanDiplomacyTag::kRelationWar ? 1 : 0;
        std::string text = clan->GetNameMarkup() + kStateTab + StateText(tag->relation);
        // Highlights the viewer's own clan in the list.
        if (tag->clanId == ownClan)
            text = kOwnClanColour + text;
        const std::string hint
            = tag->time > 0 ? FormatFileTime(GameClient::Instance()->ToLocalTime(tag->time), false, false) : "";
        IntrusivePtr<GUIGridItem> row = MakeTextRowItem(text, kRowTextX, hint);
        // The row carries its clan id; ConcernedRelation and the double click read it back through
        // GetValue.
        row->valueLow = tag->clanId;
        if (m_diplomacyGrid)
            m_diplomacyGrid->AddItem(row);
    }
    if (m_diplomacyGrid) {
        m_diplomacyGrid->SetScrollPos(scroll);
        m_diplomacyGrid->Select(selected);
        m_diplomacyGrid->EndUpdate();
    }
    if (IntrusivePtr<GUIComponent> counter = GetComponent("dipcounter"))
        counter->SetCaption(FormatText(Text("diplomacy.count"), { alliances, wars }));
    // Comes last because it reads the restored selection and the relations as adjusted above.
    UpdateDiplomacyPanel();
}

// Picks the relation that the panel is about. In the viewer's own clan it is the selected row, and
// leadersOnline is simply true. In another clan it is the own clan's relation to that clan, and
// leadersOnline tells whether its leader or a diplomat is online. Null means that there is nothing
// to act on.
IntrusivePtr<ClanDiplomacyTag> ClanInfoScreen::ConcernedRelation(bool& leadersOnline) const
{
    if (viewerInClan) {
        leadersOnline = true;
        IntrusivePtr<GUIGridItem> row
            = m_diplomacyGrid ? m_diplomacyGrid->GetItem(m_diplomacyGrid->GetSelected()) : nullptr;
        return row && diplomacy ? diplomacy->Find(static_cast<uint16_t>(row->GetValue())) : nullptr;
    }
    leadersOnline = false;
    if (members) {
        for (const IntrusivePtr<PlayerTag>& tag : members->GetTags()) {
            const auto rank = static_cast<int8_t>(tag->clanRank);
            if (tag->locationState != PlayerTag::kStateOffline
                && (rank == PlayerTag::kRankLeader || rank == kDiplomatRank))
                leadersOnline = true;
        }
    }
    if (!clanData)
        return nullptr;
    const IntrusivePtr<ClanDiplomacyTagBlock>& own = GameClient::Instance()->clanDiplomacy;
    IntrusivePtr<ClanDiplomacyTag> tag = own ? own->Find(clanData->GetId()) : nullptr;
    // No entry means neutral. A fresh tag with relation 0 and time 0 lets the panel offer its
    // buttons in this case too.
    return tag ? tag : MakeCounted<ClanDiplomacyTag>(clanData->GetId(), 0, 0);
}

// Hides the panel and clears the selected clan before anything else, so that each early return
// leaves OnRelationButton without a target, until a known clan is found. The title is then set for
// every viewer who has a clan, the buttons just for those who may use them.
void ClanInfoScreen::UpdateDiplomacyPanel()
{
    SetShown(m_diplomacyPanel, false);
    Shared.selectedDiplomacyClan = 0;
    if (OwnClanId() == 0)
        return;
    bool leadersOnline = false;
    IntrusivePtr<ClanDiplomacyTag> relation = ConcernedRelation(leadersOnline);
    IntrusivePtr<ClanTag> clan = relation ? FindKnownClan(relation->clanId) : nullptr;
    if (!clan)
        return;
    Shared.selectedDiplomacyClan = relation->clanId;
    const int32_t r = relation->relation;
    if (IntrusivePtr<GUIComponent> title = GetComponent("dipstatustitle")) {
        title->SetCaption(FormatText(
            Text("diplomacy.newstate"), { clan->GetIconMarkup() + EscapeMarkup(clan->name), StateText(r) }));
    }
    // Other ranks, and viewers of an inactive clan, get the title but no buttons.
    if ((viewerRank != kDiplomatRank && viewerRank != PlayerTag::kRankLeader) || clanInactive)
        return;

    SetShown(m_diplomacyPanel, true);
    // Starts each button hidden, disabled and with its normal hint, because an earlier call may
    // have left a refusal there.
    for (int32_t button = 0; button < kRelationButtonCount; ++button) {
        if (const IntrusivePtr<GUIComponent>& relationButton = m_diplomacyButtons[static_cast<size_t>(button)]) {
            relationButton->SetVisible(false);
            relationButton->SetEnabled(false);
            relationButton->SetHint(Text("diplomacy.statehint" + std::to_string(button)));
        }
    }
    std::vector<int32_t> shown;
    // Adds a button to the stack. The order of the calls is the order on screen, and a refusal
    // replaces the hint only when the button is disabled.
    const auto offer = [&](int32_t button, bool enabled, const std::string& refusal) {
        shown.push_back(button);
        const IntrusivePtr<GUIComponent>& relationButton = m_diplomacyButtons[static_cast<size_t>(button)];
        if (!relationButton)
            return;
        relationButton->SetEnabled(enabled);
        if (!enabled && !refusal.empty())
            relationButton->SetHint(refusal);
    };

    const IntrusivePtr<ClanDiplomacyTagBlock>& own = GameClient::Instance()->clanDiplomacy;
    const std::set<uint16_t> ownAllies = ClansOf(own, ClanDiplomacyTag::kRelationAlliance);
    const std::set<uint16_t> ownWars = ClansOf(own, ClanDiplomacyTag::kRelationWar);
    const std::set<uint16_t> theirAllies = ClansOf(diplomacy, ClanDiplomacyTag::kRelationAlliance);
    const std::set<uint16_t> theirWars = ClansOf(diplomacy, ClanDiplomacyTag::kRelationWar);

    // An alliance offers neutrality and nothing else, since the branches below leave this relation
    // out. The button works once the minimum time is over: an alliance made on Monday at 12:00 can
    // be left just after 12:00 on the next Monday. A tag without a time counts from 0 and so
    // passes.
    if (r == ClanDiplomacyTag::kRelationAlliance) {
        const int64_t since = relation->time > 0 ? GameClient::Instance()->ToLocalTime(relation->time) : 0;
        const bool held = SaturatingAdd(since, kAllianceMinimum) < GetFileTimeNow(true);
        offer(kButtonNeutrality, held, Text("diplomacy.err_neutrality"));
    }
    // War is refused while both clans share an ally. With own allies {5, 8} and theirs {8, 11} the
    // button is disabled and its hint names clan 8. Under a timed relation the button is shown but
    // stays disabled.
    if (r == 0) {
        const uint16_t common = FirstInBoth(ownAllies, theirAllies);
        offer(kButtonWar, common == 0, common == 0 ? "" : ClanHint("diplomacy.err_war1", common));
    } else if (r == ClanDiplomacyTag::kRelationTimed) {
        offer(kButtonWar, false, Text("diplomacy.err_war2"));
    }
    // An alliance must not set allies against each other. With own allies {5} and their wars {5,
    // 9}, clan 5 blocks it; the second check covers their allies against the own wars. If neither
    // applies, someone on the other side has to be online to approve.
    if (r != ClanDiplomacyTag::kRelationWar && r != ClanDiplomacyTag::kRelationAlliance) {
        const uint16_t enemyFriend = FirstInBoth(ownAllies, theirWars);
        const uint16_t friendEnemy = FirstInBoth(theirAllies, ownWars);
        if (enemyFriend != 0)
            offer(kButtonAlliance, false, ClanHint("diplomacy.err_alliance1", enemyFriend));
        else if (friendEnemy != 0)
            offer(kButtonAlliance, false, ClanHint("diplomacy.err_alliance2", friendEnemy));
        else
            offer(kButtonAlliance, leadersOnline, Text("diplomacy.err_approve"));
    }
    // Peace can be turned into a truce without approval. Neutral, war and timed relations offer
    // peace, which is the only choice during a war.
    if (r == ClanDiplomacyTag::kRelationPeace)
        offer(kButtonTruce, true, "");
    else if (r != ClanDiplomacyTag::kRelationAlliance)
        offer(kButtonPeace, leadersOnline, Text("diplomacy.err_approve"));

    // Stacks the offered buttons without gaps for the hidden ones: the first at y -100, the next
    // at -50, the third at 0.
    for (size_t k = 0; k < shown.size(); ++k) {
        if (const IntrusivePtr<GUIComponent>& button = m_diplomacyButtons[static_cast<size_t>(shown[k])]) {
            button->SetVisible(true);
            button->SetPosition(0, kFirstButtonY + kButtonStep * static_cast<float>(k), 0);
        }
    }
}

void ClanInfoScreen::OnDiplomacyDoubleClick(int32_t index)
{
    IntrusivePtr<GUIGridItem> row = m_diplomacyGrid ? m_diplomacyGrid->GetItem(index) : nullptr;
    if (row)
        SendClanInfo(static_cast<uint16_t>(row->GetValue()));
}

// Asks for confirmation before a relation is changed. Nothing happens when the panel has no
// selected clan or the clan is no longer known.
void ClanInfoScreen::OnRelationButton(const IntrusivePtr<GUIComponent>& button)
{
    Shared.pendingRelation = static_cast<int32_t>(button->GetTag());
    const uint16_t clanId = Shared.selectedDiplomacyClan;
    IntrusivePtr<ClanTag> clan = FindKnownClan(clanId);
    if (Shared.pendingRelation < 0 || !clan)
        return;
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(
        FormatText(Text("diplomacy.confirm" + std::to_string(Shared.pendingRelation)), { clan->GetNameMarkup() }), 0,
        0);
    const int32_t relation = Shared.pendingRelation;
    // Clan and relation are captured by value, because the values in Shared may change while the
    // popup is open.
    popup->SetYesCallback([clanId, relation](GUIScreen&) { SendRelation(clanId, relation); });
    ScreenManager::Instance()->Push(popup, 0, true);
}
