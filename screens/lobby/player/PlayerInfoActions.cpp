/*
 * Turns clicks on the profile's action buttons into text commands for the chat. A handler reads
 * the shown player and the button's tag, builds the finished command and puts a question in front
 * of it. The closure behind the yes holds a copy of that command and not the screen, so a refresh
 * while the question is open cannot change what is sent. On yes the open profile is looked up
 * again, the command is sent and the profile closes. Trade, talk and clan info ask nothing and act
 * at once.
 */
#include "screens/lobby/player/PlayerInfoScreen.h"

#include "client/ChatSender.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "client/messages/TradeRequests.h"
#include "gui/FormatText.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"

#include <set>
#include <string>

// The handler runs after the caller has returned, so it must own what it uses; the callers here
// capture the command by value.
void PlayerInfoScreen::PushQuestion(const std::string& text, GUIScreen::ClosedHandler onYes)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    popup->SetYesCallback(std::move(onYes));
    ScreenManager::Instance()->Push(popup, 0, true);
}

void PlayerInfoScreen::PushRefusal(const char* key)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    popup->SetMessageText(Text(key), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
}

IntrusivePtr<PlayerInfoScreen> PlayerInfoScreen::FindOpen()
{
    return FindScreen<PlayerInfoScreen>(kPlayerInfoScreen);
}

// The nick goes raw between space-separated arguments, so a nick that is not a command word gives
// an empty string, and callers must stop on it.
std::string PlayerInfoScreen::CommandNick() const
{
    const std::string nick = data.player ? data.player->GetNick() : std::string();
    return IsCommandWord(nick) ? nick : std::string();
}

void PlayerInfoScreen::OnActionClick(const IntrusivePtr<GUIComponent>& button)
{
    // The range check guards the lookup in PlayerActionAskKeys below: a tag of 10 equals
    // kActionCount and is dropped.
    const int64_t action = button->GetTag();
    if (action < 0 || action >= kActionCount || !data.player)
        return;
    // The trade request carries the nick in its body, not in a command.
    if (action == Trade) {
        SendPlayerRequest(data.player->GetNick());
        Close();
        return;
    }
    const std::string nick = CommandNick();
    if (nick.empty())
        return;
    GameClient* client = GameClient::Instance();
    const IntrusivePtr<Player>& own = client->ownPlayer;
    // A missing own player counts as clan 0, which the invite case refuses.
    const std::string ownClan = std::to_string(own ? own->clanId : 0);
    const std::string question = Text(PlayerActionAskKeys[static_cast<size_t>(action)]);
    std::string command;
    switch (action) {
    // Leaving is a join to clan 0 under the shown nick, which is the viewer's own because
    // ShowSocialButtons sets this tag only on the own profile. It pushes its own question, as the
    // text takes no nick and gains a warning when the set of clans at war is not empty.
    case ClanLeave: {
        std::set<uint16_t> enemies;
        if (client->clanDiplomacy)
            client->clanDiplomacy->CollectByRelation(ClanDiplomacyTag::kRelationWar, enemies);
        command = "/clanjoin 0 " + nick;
        const std::string warning = enemies.empty() ? std::string() : Text("clan.ask_deserter");
        PushQuestion(question + warning, [command](GUIScreen&) { OnActionConfirmed(command); });
        return;
    }
    case FriendAdd:
    case FriendRemove:
        // The last digit is the wanted state: adding sends "/friend Nick 1", removing "/friend
        // Nick 0".
        command = "/friend " + nick + (action == FriendAdd ? " 1" : " 0");
        break;
    case IgnoreAdd:
    case IgnoreRemove:
        command = "/ignore " + nick + (action == IgnoreAdd ? " 1" : " 0");
        break;
    case ClanInvite:
        // Clan 0 would dismiss the player instead.
        if (ownClan == "0")
            return;
        command = "/clanjoin " + ownClan + " " + nick;
        break;
    case ClanDismiss:
        command = "/clanjoin 0 " + nick;
        break;
    case ClanLeaderGive:
        command = "/clanpermission " + std::to_string(data.player->clanId) + " " + nick + " 7";
        break;
    case GiveMoney:
        command = "/givemoney " + nick;
        break;
    default:
        return;
    }
    // Only the question gets the escaped nick; the command already holds the raw one.
    PushQuestion(
        FormatText(question, { EscapeMarkup(nick) }), [command](GUIScreen&) { OnActionConfirmed(command); });
}

void PlayerInfoScreen::OnActionConfirmed(const std::string& command)
{
    // With no profile open any more, the yes sends nothing.
    IntrusivePtr<PlayerInfoScreen> screen = FindOpen();
    if (!screen)
        return;
    SendChatText("", command, true);
    screen->Close();
}

void PlayerInfoScreen::OnAttackClick(const IntrusivePtr<GUIComponent>&)
{
    const std::string nick = CommandNick();
    if (nick.empty())
        return;
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    // An attack item takes precedence over charges, and a missing own player counts as having
    // none. The key changes only the question: the command is the same, with item id 0 when there
    // is no item.
    const char* key = "attack.attackpopup1";
    if (data.attackItem)
        key = "attack.attackpopup3";
    else if (!own || own->attackCharges[0] < 1)
        key = "attack.attackpopup2";
    const int64_t itemId = data.attackItem ? data.attackItem->id : 0;
    const std::string command = "/attack " + nick + " " + std::to_string(itemId);
    PushQuestion(FormatText(Text(key), { EscapeMarkup(nick) }),
        [command](GUIScreen&) { OnActionConfirmed(command); });
}

void PlayerInfoScreen::OnSayClick(const IntrusivePtr<GUIComponent>&)
{
    MessageManager& chat = GameClient::Instance()->messages;
    if (!chat.GetTabs() || !data.player)
        return;
    // An existing channel with this nick is reused, so a repeated click does not create a second
    // one.
    const std::string& nick = data.player->GetNick();
    if (IntrusivePtr<MsgChannelData> channel = chat.FindChannel(nick))
        channel->CreateTab(true);
    else
        chat.CreateChannel(nick, true, true);
    Close();
}

void PlayerInfoScreen::OnClanInfoClick(const IntrusivePtr<GUIComponent>&)
{
    if (data.player)
        SendClanInfo(data.player->clanId);
    Close();
}
