// The lobby's small buttons: each opens a screen, asks a question, opens a page of the maker's site or sends one
// slash command.
#include "screens/lobby/location/LocationButtons.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/messages/LobbyRequests.h"
#include "client/messages/TradeRequests.h"
#include "core/app/Application.h"
#include "core/app/ShellOpen.h"
#include "core/util/WebAddress.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "screens/commerce/MapScreen.h"
#include "screens/commerce/MarketScreen.h"
#include "screens/commerce/TourSettingsScreen.h"
#include "screens/lobby/AwardScreen.h"
#include "screens/lobby/OptionsScreen.h"
#include "screens/lobby/location/LocationScreen.h"
#include "screens/team/UnitPercScreen.h"
#include "screens/team/UnitStorageScreen.h"

#include <utility>

namespace {


using ButtonHandler = void (*)(LocationScreen& lobby, GUIComponent& button);

// Null while there is no own player, so each caller tests the result before using it.
Player* ButtonsOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

// A slash command travels as chat text with an empty first argument, so every button that sends a
// command ends up here.
void SendLobbyCommand(const std::string& command)
{
    bool blocked = false;
    SendChatText("", command, blocked, true);
}

void PushScreen(const IntrusivePtr<Screen>& screen)
{
    ScreenManager::Instance()->Push(screen, 0, true);
}

// Returns at once; onYes runs later, when the question is answered. The handlers passed in capture
// nothing and ask for the client again at that moment.
void PushQuestion(const std::string& text, PopupScreen::ClosedHandler onYes)
{
    // The text and the yes handler are set before the push, so the popup is complete by the time
    // it is shown.
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    popup->SetYesCallback(std::move(onYes));
    PushScreen(popup);
}

// Opens the page when its guide was last opened long enough ago.
void OpenGuidePage(int64_t& lastOpened, const char* path)
{
    const int64_t now = CoreNow();
    // If the page was opened at 10000 ms, a click at 12999 is ignored and one at 13000 opens it
    // again. An ignored click leaves lastOpened alone, so repeated clicking does not lengthen the
    // wait. Each guide passes its own time, so one guide does not hold back the other.
    if (now < lastOpened + kGuidePageGapMs)
        return;
    lastOpened = now;
    ShellOpen(LocationScreen::Buttons.webSite + path);
}

// The team's screens open only outside an action pause, and take the team out of the random battles first.
bool LeaveRandomBattles()
{
    GameClient* client = GameClient::Instance();
    // Tested before anything is changed: a click refused during a pause must leave the random
    // battles as they were.
    if (client->IsActionPaused())
        return false;
    if (client->autoCombat)
        client->SetAutoCombat(false);
    return true;
}

void OnMapInfo(LocationScreen&, GUIComponent&)
{
    PushScreen(MakeCounted<MapScreen>());
}

// Nothing is left until the question is answered with yes.
void OnQuit(LocationScreen&, GUIComponent&)
{
    PushQuestion(Text("Screen.Main.QuitQuery"), [](GUIScreen&) { GameClient::Instance()->ReturnToMainMenu(); });
}

void OnOptions(LocationScreen&, GUIComponent&)
{
    OpenOptionsScreen();
}

void OnClanInfo(LocationScreen&, GUIComponent&)
{
    if (const Player* own = ButtonsOwnPlayer())
        SendClanInfo(own->clanId);
}

void OnMarket(LocationScreen&, GUIComponent&)
{
    PushScreen(MakeCounted<MarketScreen>());
}

// The storage screen is created only after LeaveRandomBattles has agreed; the skills button
// follows the same order.
void OnOpenInventory(LocationScreen&, GUIComponent&)
{
    if (LeaveRandomBattles())
        PushScreen(MakeCounted<UnitStorageScreen>(0));
}

void OnSkills(LocationScreen&, GUIComponent&)
{
    if (LeaveRandomBattles())
        PushScreen(MakeCounted<UnitPercScreen>(UnitPercScreen::kChooseUnit, nullptr));
}

void OnAwards(LocationScreen&, GUIComponent&)
{
    PushScreen(MakeCounted<AwardScreen>());
}

void OnTourSettings(LocationScreen&, GUIComponent&)
{
    const Player* own = ButtonsOwnPlayer();
    // The flags are a bit mask, so the judge bit is tested alone. For another player the click
    // does nothing.
    if (own && (own->flags & Player::kFlagTournamentJudge) != 0)
        PushScreen(MakeCounted<TourSettingsScreen>());
}

void OnTourInfo(LocationScreen&, GUIComponent&)
{
    SendLobbyCommand("/tournament");
}

// Hidden until the panel's next refresh, so that the request goes once.
void OnTourJoin(LocationScreen&, GUIComponent& button)
{
    button.SetVisible(false);
    if (const Player* own = ButtonsOwnPlayer())
        SendLobbyCommand("/jointournament " + own->GetNick());
}

void OnTourGuide(LocationScreen&, GUIComponent&)
{
    OpenGuidePage(LocationScreen::Buttons.tournamentGuideOpened, kTournamentGuidePath);
}

void OnBlockpostJoin(LocationScreen&, GUIComponent&)
{
    const BlockpostInfo* blockpost = GameClient::Instance()->blockpostInfo.Get();
    const Player* own = ButtonsOwnPlayer();
    // Registering needs battleTime to be zero, while OnBlockpostEnterGame needs it to be nonzero,
    // so for a given state at most one of the two buttons sends anything.
    if (!blockpost || blockpost->battleTime != 0 || !own)
        return;
    // For area 7 and clan 12 the command reads "/blockpost 7 register 12".
    SendLobbyCommand(
        "/blockpost " + std::to_string(blockpost->areaId) + " register " + std::to_string(own->clanId));
}

void OnBlockpostEnterGame(LocationScreen&, GUIComponent&)
{
    const BlockpostInfo* blockpost = GameClient::Instance()->blockpostInfo.Get();
    // The same field is both the test and the argument: zero means there is nothing to enter, and
    // another value is sent as it stands.
    if (blockpost && blockpost->battleTime != 0)
        SendLobbyCommand("/entergame " + std::to_string(blockpost->battleTime));
}

void OnBlockpostGuide(LocationScreen&, GUIComponent&)
{
    OpenGuidePage(LocationScreen::Buttons.outpostGuideOpened, kOutpostGuidePath);
}

void OnCreateClan(LocationScreen&, GUIComponent&)
{
    const GameClient* client = GameClient::Instance();
    if (client->ownPlayer)
        ShellOpen(BuildClanFormAddress(
            LocationScreen::Buttons.webSite, client->ownPlayer->GetNick(), client->account.hash));
}

void OnShop(LocationScreen&, GUIComponent&)
{
    // With the mail confirmed the shop is requested directly. Otherwise the click leads to a
    // question, and yes sends the activation again instead of opening the shop.
    if ((GameClient::Instance()->account.flags & AccountInfo::kFlagMailConfirmed) != 0) {
        SendOpenShop();
        return;
    }
    PushQuestion(Text("Screen.Main.ShopDisabled"), [](GUIScreen&) { GameClient::Instance()->ResendActivation(); });
}

void OnTrade(LocationScreen& lobby, GUIComponent&)
{
    // The nick comes from the lobby's current selection; an empty one means there is no one to
    // ask, and no request goes out.
    const std::string nick = lobby.GetSelectedNick();
    if (!nick.empty())
        SendPlayerRequest(nick);
}

void OnPlayerInfo(LocationScreen& lobby, GUIComponent&)
{
    const std::string nick = lobby.GetSelectedNick();
    if (!nick.empty())
        SendWhois(nick);
}

// Serves both tutorial buttons. The command goes out only while the stored progress is zero, so
// later clicks do nothing once it has moved on.
void OnTutorial(LocationScreen&, GUIComponent&)
{
    const Player* own = ButtonsOwnPlayer();
    if (own && own->shortValues[Player::kShortTutorialProgress] == 0)
        SendLobbyCommand("/tutorial 1");
}

// A test aid: the tag's experience on the local record only.
void OnExperience(LocationScreen& lobby, GUIComponent& button)
{
    Player* own = ButtonsOwnPlayer();
    if (!own)
        return;
    // The amount comes from the button's tag, so one handler can serve whatever amount the button
    // carries.
    own->AddExperience(static_cast<int32_t>(button.GetTag()));
    lobby.UpdatePlayerInfo();
}

// Pairs a component's name with its handler; BindLobbyButtons walks the whole table, so a new
// button needs just a function and a row here. The handlers are plain functions without state and
// get the lobby and the clicked button as arguments.
const std::pair<const char*, ButtonHandler> kLobbyButtons[] = {
    { "mapinfobtn", OnMapInfo },
    { "quitbutton", OnQuit },
    { "optionsbutton", OnOptions },
    { "claninfobutton", OnClanInfo },
    { "marketbutton", OnMarket },
    { "openinventorybtn", OnOpenInventory },
    { "skillsbtn", OnSkills },
    { "awardscreenbtn", OnAwards },
    { "tour_settingsbutton", OnTourSettings },
    { "tour_getinfobutton", OnTourInfo },
    { "tour_joinbutton", OnTourJoin },
    { "tour_description", OnTourGuide },
    { "bp_joinbtn", OnBlockpostJoin },
    { "bp_entergamebtn", OnBlockpostEnterGame },
    { "bp_description", OnBlockpostGuide },
    { "createclanbutton", OnCreateClan },
    { "shopbutton", OnShop },
    { "tradebutton", OnTrade },
    { "playerinfobutton", OnPlayerInfo },
    { "tutorial1btn", OnTutorial },
    { "tutorial2btn", OnTutorial },
    { "exbutton", OnExperience },
};

}

// Both values are percent-encoded because a character such as & would otherwise end the parameter
// early: the nick "A&B" becomes login=A%26B. The path begins with a slash, so webSite must not end
// with one.
std::string BuildClanFormAddress(const std::string& webSite, const std::string& nick, const std::string& hash)
{
    return webSite + kClanFormPath + "?login=" + PercentEncode(nick) + "&hash=" + PercentEncode(hash);
}

void LocationScreen::BindLobbyButtons()
{
    for (const auto& [name, handler] : kLobbyButtons) {
        // The lambda copies the function pointer, so it does not depend on the loop, but it keeps
        // a bare pointer to this screen: the handlers must not be called after the screen is gone.
        SetHandler(name, GUIComponent::kClick,
            [this, handler](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) {
                if (button)
                    handler(*this, *button);
            });
    }
    BindRandomBattlePanel();
}

// Acts on the grid's selected row. The row's value is taken as the clan id and narrowed to 16
// bits, the width of BlockpostClanRow::clanId. Without a grid or a selected item nothing is
// requested.
void LocationScreen::OnBlockpostClanRowActivated()
{
    if (!m_blockpostClanGrid)
        return;
    IntrusivePtr<GUIGridItem> item = m_blockpostClanGrid->GetItem(m_blockpostClanGrid->GetSelected());
    if (item)
        SendClanInfo(static_cast<uint16_t>(item->GetValue()));
}
