/*
 * Runs the lobby's clan page: its info text, the enlarge and power buttons and the message to the
 * clan. BindClanPage ties the clicks to the screen's methods, and UpdateClanPanel refills the page
 * from the client's clan data and own player. A click changes nothing by itself: it opens a popup,
 * and the popup's yes handler sends a slash command through SendClanCommand. Because the answer
 * may come much later, the enlarge and power handlers look at the client's state again instead of
 * relying on what was true at the click.
 */
#include "screens/lobby/location/LocationScreen.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "screens/lobby/clan/ClanSummary.h"

#include <string>

namespace {

// Clan power level n is bought with the ability of type kClanPowerAbilityBase + n ("clanpower1".."clanpower5").
constexpr int32_t kClanPowerAbilityBase = 13;
// Vertical distance between one shown power button and the next.
constexpr float kClanPowerStep = 30.0f;
// Compared with the enlargements already bought, not with the number of members: the enlarge
// button disappears once the count reaches 3.
constexpr uint16_t kLargestClanSize = 3;
constexpr int32_t kAllCoins = 0;
constexpr int32_t kClanMessageLength = 200;

const Player* ClanPageOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

// Gives 0 when there is no own player.
uint32_t OwnClanId()
{
    const Player* own = ClanPageOwnPlayer();
    return own ? own->clanId : 0;
}

void SendClanCommand(const std::string& command)
{
    SendChatText("", command, true);
}

// The clan data is tested again because it may have gone while the question was open.
void OnClanEnlargeConfirmed()
{
    if (!GameClient::Instance()->clanData)
        return;
    // The lobby is found by name, not captured by the popup, so a lobby that has closed meanwhile
    // is simply not found and the command still goes out.
    if (auto* lobby = dynamic_cast<GUIScreen*>(
            ScreenManager::Instance()->FindByName(ScreenNames[kLocationScreen]).Get())) {
        // Disabled before the command is sent, to keep a second purchase from being started at
        // once; UpdateClanPanel decides its state again on the next refresh.
        if (IntrusivePtr<GUIComponent> button = lobby->GetComponent("clanenlargebtn"))
            button->SetEnabled(false);
    }
    SendClanCommand(FormatText("/clanupgrade %u enlarge 1", { OwnClanId() }));
}

// The level comes back from the popup's userValue, where OnClanPowerButton put it.
void OnClanPowerConfirmed(const PopupScreen& popup)
{
    if (!GameClient::Instance()->clanData)
        return;
    SendClanCommand(FormatText("/clanupgrade %u power %d", { OwnClanId(), static_cast<int32_t>(popup.userValue) }));
}

void OnClanMessageConfirmed(const std::string& typed)
{
    // Markup is removed first, so that the word check and the command both work on the same text.
    const std::string text = StripMarkup(typed, kStripAll);
    if (ContainsBannedWord(text)) {
        auto refusal = MakeCounted<PopupScreen>(kPopupInfo, "");
        refusal->SetMessageText(Text("msg.antibrutal"), 0, 0);
        ScreenManager::Instance()->Push(refusal, 0, true);
        return;
    }
    const std::string argument = MakeQuotedArgument(text);
    // Tested after quoting, so a text of which nothing remains sends no command.
    if (argument.empty())
        return;
    SendClanCommand(FormatText("/clanmessage %u \"%s\"", { OwnClanId(), argument }));
}

// userValue travels with the popup, which lets the yes handler work without captures; pass 0 when
// the handler does not read it.
void PushConfirmation(const std::string& text, int64_t userValue, PopupScreen::ClosedHandler onYes)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    popup->userValue = userValue;
    popup->SetYesCallback(std::move(onYes));
    ScreenManager::Instance()->Push(popup, 0, true);
}

}

// The enlarge and power buttons must already have been looked up, since missing ones are skipped
// silently; the message button is found here.
void LocationScreen::BindClanPage()
{
    const auto clicks = [this](void (LocationScreen::*handler)(const IntrusivePtr<GUIComponent>&)) {
        return [this, handler](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { (this->*handler)(button); };
    };
    if (m_clanEnlargeButton)
        m_clanEnlargeButton->SetHandler(GUIComponent::kClick, clicks(&LocationScreen::OnClanEnlargeButton));
    for (const IntrusivePtr<GUIComponent>& button : m_clanPowerButtons) {
        if (button)
            button->SetHandler(GUIComponent::kClick, clicks(&LocationScreen::OnClanPowerButton));
    }
    m_clanMessageButton = GetComponent("clanmessagebutton");
    if (m_clanMessageButton)
        m_clanMessageButton->SetHandler(GUIComponent::kClick, clicks(&LocationScreen::OnClanMessageButton));
}

void LocationScreen::UpdateClanPanel()
{
    // Counted before the checks, so calls that refresh nothing are included.
    ++clanPanelUpdates;
    const GameClient* client = GameClient::Instance();
    const IntrusivePtr<ClanData>& clan = client->clanData;
    const Player* own = ClanPageOwnPlayer();
    if (Shared.currentPage != kPageClan || !clan || !own)
        return;
    const IntrusivePtr<GUIComponent>& page = m_pages[static_cast<size_t>(kPageClan)];

    if (IntrusivePtr<GUIComponent> info = GetComponent("claninfo")) {
        info->SetCaption(BuildClanInfoText(clan, client->playerLists[GameClient::kListClan]) + "\n\n"
            + FormatText(Text("attack.haveability"),
                { int32_t { own->attackCharges[0] }, int32_t { own->attackCharges[1] } }));
    }
    // Cleared on each refresh, before the icons are updated, so that no place or size from an
    // earlier state remains.
    starPage = kStarOnEveryPage;
    starPosition = Vector3();
    starWidth = 0;
    starHeight = 0;
    if (m_clanMessageButton) {
        // With a silence ending at 500, the button is disabled at server time 499 and enabled at
        // 500.
        m_clanMessageButton->SetEnabled(
            own->times[Player::kTimeSilenceEnd] <= SessionState::Instance()->GetServerTime());
    }
    // The icons' root may be null here, when the page or its child is not found.
    UpdateClanFeatureIcons(clan, page ? page->FindChild("bonusroot", true) : nullptr);

    const int32_t price = clan->GetEnlargePrice();
    if (m_clanEnlargeButton) {
        m_clanEnlargeButton->SetVisible(clan->GetStat(ClanData::kStatBoughtMembers) < kLargestClanSize);
        m_clanEnlargeButton->SetHint(FormatText(Text("clan.enlargehint"), { price }));
        // At a price of 50, 49 coins leave the button visible but disabled, and its hint still
        // tells the price.
        m_clanEnlargeButton->SetEnabled(own->GetCoins(kAllCoins) >= price);
    }
    UpdateClanPowerButtons(*clan, *own);
}

// Stacks the buttons of the held levels without gaps. The first button's place is the origin on
// every refresh, and it stays put: when shown, that button gets its own position back, and when
// hidden it is not moved.
void LocationScreen::UpdateClanPowerButtons(const ClanData& clan, const Player& own)
{
    if (!m_clanPowerButtons[0])
        return;
    Vector3 position = m_clanPowerButtons[0]->GetPosition();
    for (int32_t level = 1; level <= kClanPowerCount; ++level) {
        const IntrusivePtr<GUIComponent>& button = m_clanPowerButtons[static_cast<size_t>(level - 1)];
        if (!button)
            continue;
        // Level 1 looks up ability type 14, level 5 type 18. Without an ability list the count is
        // zero and the button is hidden.
        const int32_t held = own.abilities ? own.abilities->GetValue(kClanPowerAbilityBase + level) : 0;
        const bool raises = clan.features.CanRaiseAny(level);
        std::string hint = FormatText(Text("clan.clanpowerhint"), { level }) + "\n"
            + (held > 0 ? FormatText(Text("clan.clanpowerhint0"), { held }) : Text("clan.clanpowerhint1"));
        if (!raises)
            hint += "\n" + Text("clan.clanpowerhint2");
        // A held power that can raise nothing stays visible but disabled, with an extra hint line
        // giving the reason.
        button->SetEnabled(held > 0 && raises);
        button->SetHint(hint);
        button->SetVisible(held > 0);
        // Hidden buttons take no room: with only levels 2 and 4 held, level 2 sits at the origin
        // and level 4 is 30 further on.
        if (held <= 0)
            continue;
        button->SetPositionVec(position);
        position.y += kClanPowerStep;
    }
}

void LocationScreen::OnClanEnlargeButton(const IntrusivePtr<GUIComponent>&)
{
    const IntrusivePtr<ClanData>& clan = GameClient::Instance()->clanData;
    if (!clan)
        return;
    std::string text = FormatText(Text("clan.enlargepopup"), { clan->GetEnlargePrice() });
    const Player* own = ClanPageOwnPlayer();
    // A player who is not the leader gets a warning added to the question but may still go on; an
    // unknown own player is treated the same way.
    if (!own || clan->GetLeaderId() != own->id)
        text += Text("clan.enlargewarning");
    PushConfirmation(text, 0, [](GUIScreen&) { OnClanEnlargeConfirmed(); });
}

void LocationScreen::OnClanPowerButton(const IntrusivePtr<GUIComponent>& button)
{
    if (!GameClient::Instance()->clanData || !button)
        return;
    // The button's tag is the power level; it goes both into the question and into userValue for
    // the answer.
    const int64_t level = button->GetTag();
    PushConfirmation(FormatText(Text("clan.clanpowerpopup"), { level }), level, [](GUIScreen& screen) {
        if (const auto* popup = dynamic_cast<const PopupScreen*>(&screen))
            OnClanPowerConfirmed(*popup);
    });
}

void LocationScreen::OnClanMessageButton(const IntrusivePtr<GUIComponent>&)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInput, "");
    popup->SetMessageText(FormatText(Text("Stat.infomsgbox"), { kClanMessageLength }), 0, 0);
    popup->SetYesCaption(Text("ok"));
    popup->SetNoCaption(Text("cancel"));
    if (IntrusivePtr<GUIEditBox> box = popup->GetEditBox()) {
        // The box gets the same limit that the prompt names, so the two must keep using one
        // constant.
        box->SetMaxTextLength(kClanMessageLength);
        box->SetText("");
        box->SetVisible(true);
        box->SetFocus(true);
    }
    popup->SetYesCallback([](GUIScreen& screen) {
        if (const auto* closed = dynamic_cast<const PopupScreen*>(&screen))
            OnClanMessageConfirmed(closed->GetResult());
    });
    ScreenManager::Instance()->Push(popup, 0, true);
}
