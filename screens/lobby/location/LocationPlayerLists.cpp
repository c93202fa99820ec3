// The lobby's two strips: the page buttons along the top and the player-list tabs, and the player rows' buttons.
#include "screens/lobby/location/LocationScreen.h"

#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "model/lobby/NickAlphabet.h"

namespace {

constexpr float kPageStripTop = 30.0f;
constexpr float kCurrentPageHalfWidth = 84.0f;
constexpr float kOtherPageHalfWidth = 27.0f;
// Derived from the half widths above: 168 is twice 84, the current button's full width, and 54 is
// twice 27, that of another button. Change them together, or the market button and the separator
// come off the strip's end.
constexpr float kStripEndBase = 168.0f;
constexpr float kStripEndStep = 54.0f;
constexpr float kMarketButtonX = 35.0f;
constexpr float kMarketButtonY = -5.0f;
constexpr float kMarketButtonZ = -1.0f;
constexpr float kStripLineY = 20.0f;
constexpr float kStripLineZ = -0.1f;
constexpr float kListTabStep = 31.0f;
constexpr int32_t kModeratorIgnoreLimit = 1000;
constexpr int32_t kFriendAllowance = 3;
constexpr int32_t kIgnoreAllowance = 4;
constexpr const char* kClanPageIcon = "#{shield}#{^7}";
constexpr const char* kClanPageCaptionIndent = "  ";

// A list that has not arrived and an empty one count alike. The kind indexes the client's lists
// unchecked, so it must be a valid one.
bool ListPresent(int32_t kind)
{
    const IntrusivePtr<PlayerTagSortedBlock>& block = GameClient::Instance()->playerLists[static_cast<size_t>(kind)];
    return block && !block->GetTags().empty();
}

int32_t ListCount(int32_t kind)
{
    const IntrusivePtr<PlayerTagSortedBlock>& block = GameClient::Instance()->playerLists[static_cast<size_t>(kind)];
    return block ? static_cast<int32_t>(block->GetTags().size()) : 0;
}

IntrusivePtr<ClanTag> OwnClanTag()
{
    const GameClient* client = GameClient::Instance();
    if (!client->ownPlayer || !client->allClans)
        return nullptr;
    return client->allClans->FindClan(client->ownPlayer->clanId);
}

// Friends and ignored players are counted against an allowance from the player's abilities, the
// clan against its largest size. Kinds other than the first two get the clan's hint, with numbers
// only once the clan's data is there.
std::string ListTabHint(int32_t kind)
{
    const GameClient* client = GameClient::Instance();
    const Player* own = client->ownPlayer.Get();
    const int32_t count = ListCount(kind);
    switch (kind) {
    case GameClient::kListFriends:
        return FormatText(Text("Screen.Main.playerlist_friend"),
            { count, own ? own->abilities->GetValue(kFriendAllowance) : 0 });
    case GameClient::kListIgnore: {
        const bool moderator = own && (own->flags & Player::kFlagsStaff) != 0;
        // Staff get the fixed limit in place of the ability's value; without an own player the
        // limit reads 0.
        const int32_t limit = moderator ? kModeratorIgnoreLimit : own ? own->abilities->GetValue(kIgnoreAllowance) : 0;
        return FormatText(Text("Screen.Main.playerlist_ignore"), { count, limit });
    }
    default: {
        std::string hint = Text("Screen.Main.playerlist_clan");
        if (client->clanData)
            hint += FormatText(" (%d/%d)", { count, client->clanData->GetMaxMembers() });
        return hint;
    }
    }
}

}

// Settles the current page first, then shows that page and lines up the visible buttons from the
// screen's left edge. Buttons must have their visibility set before the call, as it decides which
// of them take up room.
void LocationScreen::LayoutPageButtons()
{
    auto buttonShown = [this](int32_t page) {
        const IntrusivePtr<GUIComponent>& button = m_pageButtons[static_cast<size_t>(page)];
        return button && button->IsVisible();
    };
    // A page out of range or without a visible button gives way to the first page that has one. If
    // no button is visible, the current page stays as it was.
    if (Shared.currentPage < 0 || Shared.currentPage >= kPageCount || !buttonShown(Shared.currentPage)) {
        for (int32_t page = 0; page < kPageCount; ++page) {
            if (buttonShown(page)) {
                Shared.currentPage = page;
                break;
            }
        }
    }
    // Only the depth of the first existing button is kept from this; x and y are replaced right
    // below.
    Vector3 position;
    for (const IntrusivePtr<GUIComponent>& button : m_pageButtons) {
        if (button) {
            position = button->GetPosition();
            break;
        }
    }
    position.x = ScreenWidth * -0.5f;
    position.y = kPageStripTop - ScreenHeight * 0.5f;
    int32_t shown = 0;
    for (int32_t page = 0; page < kPageCount; ++page) {
        const auto slot = static_cast<size_t>(page);
        const bool current = page == Shared.currentPage;
        // Pages follow the current page alone, before the button is looked at, so a page without a
        // visible button is still hidden when it is not current.
        if (m_pages[slot])
            m_pages[slot]->SetVisible(current);
        if (!buttonShown(page))
            continue;
        ++shown;
        const float halfWidth = current ? kCurrentPageHalfWidth : kOtherPageHalfWidth;
        // Half the width is added before placing and half after, as the position is the button's
        // centre. On a screen 1024 wide with the current page first, its centre is at -512 + 84 =
        // -428, its right edge at -344 and the next centre at -317.
        position.x += halfWidth;
        GUIComponent& button = *m_pageButtons[slot];
        // The current page's button is disabled and is the one that shows its caption beside the
        // icon, hence its greater width.
        button.SetEnabled(!current);
        button.SetCaption(Shared.pageIcons[slot] + (current ? Shared.pageCaptions[slot] : std::string()));
        button.SetPositionVec(position);
        position.x += halfWidth;
    }
    // The right end of the strip, with one wide button and the rest narrow. Five buttons on a
    // screen 1024 wide give 168 - 512 + 4 * 54 = -128, the same x the loop ends at.
    const float end = kStripEndBase - ScreenWidth * 0.5f + static_cast<float>(shown - 1) * kStripEndStep;
    if (m_marketButton)
        m_marketButton->SetPosition(end + kMarketButtonX, position.y + kMarketButtonY, kMarketButtonZ);
    if (m_separator)
        m_separator->SetPosition(end, position.y + kStripLineY, kStripLineZ);
}

// Places the tabs of the lists that have players, then brings the clan page's button and the
// selected list into line with what is shown. The order matters: the last step reads the
// visibility set by the first.
void LocationScreen::UpdatePlayerListTabs()
{
    const IntrusivePtr<GUIComponent>& all = m_playerListTabs[GameClient::kListLocation];
    Vector3 position = all ? all->GetPosition() : Vector3();
    bool otherShown = false;
    for (int32_t kind = GameClient::kListFriends; kind < kPlayerListCount; ++kind) {
        const IntrusivePtr<GUIComponent>& tab = m_playerListTabs[static_cast<size_t>(kind)];
        if (!tab)
            continue;
        // A hidden tab does not move the position on, so the next one closes the gap: with the
        // location tab at x 10 and no friends, the ignore tab stands at 41.
        if (!ListPresent(kind)) {
            tab->SetVisible(false);
            continue;
        }
        otherShown = true;
        position.x += kListTabStep;
        tab->SetVisible(true);
        tab->SetPositionVec(position);
        tab->SetHint(ListTabHint(kind));
        if (kind == GameClient::kListClan) {
            if (IntrusivePtr<ClanTag> clan = OwnClanTag())
                tab->SetCaption(clan->GetIconMarkup());
        }
    }
    // With no other list to switch to, the location tab is hidden as well.
    if (all)
        all->SetVisible(otherShown);

    const IntrusivePtr<GUIComponent>& clanButton = m_pageButtons[kPageClan];
    const bool clanShown = ListPresent(GameClient::kListClan);
    // Acts on a change of visibility only, so the strip is not laid out at every update. The icon
    // and the caption are taken when the button appears and are not renewed while it stays
    // visible.
    if (clanButton && clanButton->IsVisible() != clanShown) {
        if (clanShown) {
            if (IntrusivePtr<ClanTag> clan = OwnClanTag()) {
                Shared.pageIcons[kPageClan] = kClanPageIcon + clan->GetIconMarkup();
                Shared.pageCaptions[kPageClan] = kClanPageCaptionIndent + EscapeMarkup(clan->name);
            }
        }
        // Must come before the layout, which reads the button's visibility. If the clan page was
        // current and its button goes, the layout moves on to the first visible page.
        clanButton->SetVisible(clanShown);
        LayoutPageButtons();
    }

    // A list whose tab has just been hidden can't stay selected; the location list takes its
    // place.
    if (currentPlayerList >= 0 && currentPlayerList < kPlayerListCount) {
        const IntrusivePtr<GUIComponent>& tab = m_playerListTabs[static_cast<size_t>(currentPlayerList)];
        if (tab && !tab->IsVisible())
            SelectPlayerList(GameClient::kListLocation);
    }
}

// The row leads to a grid item, and the item's value, not the row number, is the index into the
// nicks shown: a first row with value 5 gives the sixth nick. A missing row, a negative value or
// one past the end gives an empty nick.
std::string LocationScreen::GetShownNick(int32_t row) const
{
    if (currentPlayerList < 0 || currentPlayerList >= kPlayerListCount)
        return "";
    const auto slot = static_cast<size_t>(currentPlayerList);
    const IntrusivePtr<GUIGrid>& grid = m_playerGrids[slot];
    IntrusivePtr<GUIGridItem> item = grid ? grid->GetItem(row) : nullptr;
    const std::vector<std::string>& nicks = shownNicks[slot];
    if (!item || item->GetValue() < 0 || static_cast<uint64_t>(item->GetValue()) >= nicks.size())
        return "";
    return nicks[static_cast<size_t>(item->GetValue())];
}

std::string LocationScreen::GetSelectedNick() const
{
    if (currentPlayerList < 0 || currentPlayerList >= kPlayerListCount)
        return "";
    const IntrusivePtr<GUIGrid>& grid = m_playerGrids[static_cast<size_t>(currentPlayerList)];
    return grid ? GetShownNick(grid->GetSelected()) : "";
}

// The info button needs just a selected row, while trade and whisper also need the player's tag
// from the list.
void LocationScreen::UpdatePlayerButtons()
{
    if (currentPlayerList < 0 || currentPlayerList >= kPlayerListCount)
        return;
    const IntrusivePtr<GUIGrid>& grid = m_playerGrids[static_cast<size_t>(currentPlayerList)];
    if (m_playerInfoButton)
        m_playerInfoButton->SetVisible(grid && grid->GetItem(grid->GetSelected()));
    IntrusivePtr<GUIComponent> trade = GetComponent("tradebutton");
    IntrusivePtr<GUIComponent> privateSay = GetComponent("privatesaybutton");
    // Both are hidden up front, so the return below for a player not found leaves neither of them
    // showing.
    for (const IntrusivePtr<GUIComponent>& button : { trade, privateSay }) {
        if (button)
            button->SetVisible(false);
    }
    const GameClient* client = GameClient::Instance();
    const std::string nick = GetSelectedNick();
    const IntrusivePtr<PlayerTagSortedBlock>& block = client->playerLists[static_cast<size_t>(currentPlayerList)];
    // The row may still show a nick that the list no longer holds; the lookup then gives no tag.
    IntrusivePtr<PlayerTag> tag = nick.empty() || !block ? nullptr : block->FindByNick(nick);
    if (!tag)
        return;
    // Without an own player everybody counts as another one. Nobody can whisper to or trade with
    // himself, and trading also asks for a partner in the location.
    const bool other = !client->ownPlayer || client->ownPlayer->GetNick() != tag->nick;
    if (privateSay) {
        privateSay->SetVisible(other);
        privateSay->SetHint(FormatText(Text("Screen.Main.whisper_to"), { EscapeMarkup(tag->nick) }));
    }
    if (trade) {
        trade->SetVisible(other && tag->locationState == PlayerTag::kStateInLocation);
        trade->SetHint(FormatText(Text("Screen.Main.trade_with"), { EscapeMarkup(tag->nick) }));
    }
}

void LocationScreen::OnPlayerRowRightClick(int32_t row)
{
    // Takes the row that was clicked, which need not be the selected one.
    const std::string nick = GetShownNick(row);
    if (nick.empty() || !m_inputBox)
        return;
    // A nick that can't stand inside a link goes in as the text it is.
    m_inputBox->InsertText((IsLinkableNick(nick) ? "#{:nick|" + nick + "}" : EscapeMarkup(nick)) + " ", 0);
}
