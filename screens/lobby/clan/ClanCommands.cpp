/*
 * Turns clicks in the clan window into chat command lines. A button handler packs the action, the
 * member's nick and the clan id into a ClanCommand, and a popup keeps a copy until its yes is
 * pressed. SendCommand then lets BuildCommand check that copy against the state of that moment and
 * write the line; an empty line means that nothing is sent. After a command the clan's info is
 * requested again.
 */
#include "screens/lobby/clan/ClanCommands.h"

#include "client/ChatSender.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/Player.h"
#include "screens/lobby/clan/ClanInfoScreen.h"

#include <algorithm>
#include <string>

// OnStatusButton takes the size of this table as the upper bound for button tags, so kRemove (8)
// has to stay its last index.
const std::array<const char*, 9> ClanCommandConfirmKeys = { "msg.clanstatus_set", "msg.clanstatus_set",
    "msg.clanstatus_set", "msg.clanstatus_set", "msg.clanstatus_set", "msg.clanstatus_set", "msg.clanstatus_set",
    "msg.clanleader_give", "msg.clan_ask_del" };

namespace {

constexpr int32_t kSloganLength = 140;
constexpr int32_t kMessageLength = 200;

// The callback owns a copy of the command because it runs long after this function has returned.
// It looks the window up at that point, so a yes pressed after the clan window has closed sends
// nothing.
void PushCommandPopup(const IntrusivePtr<PopupScreen>& popup, const ClanCommand& command)
{
    popup->SetYesCallback([command](GUIScreen& closed) {
        IntrusivePtr<ClanInfoScreen> window = FindScreen<ClanInfoScreen>(kClanInfoScreen);
        const auto* popupScreen = dynamic_cast<const PopupScreen*>(&closed);
        if (window)
            window->SendCommand(command, popupScreen ? popupScreen->GetResult() : std::string());
    });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void PushConfirmation(const std::string& text, const ClanCommand& command)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    PushCommandPopup(popup, command);
}

// The length limit appears twice, as a number in the prompt and as the edit box's own limit.
// Without an edit box in the layout the popup still opens.
void PushInput(const std::string& start, int32_t length, const ClanCommand& command)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInput, start);
    popup->SetMessageText(FormatText(Text("Stat.infomsgbox"), { length }), 0, 0);
    popup->SetYesCaption(Text("ok"));
    popup->SetNoCaption(Text("cancel"));
    if (IntrusivePtr<GUIEditBox> box = popup->GetEditBox()) {
        box->SetMaxTextLength(length);
        box->SetText(start);
        box->SetVisible(true);
        box->SetFocus(true);
    }
    PushCommandPopup(popup, command);
}

void RefuseBannedWord()
{
    auto refusal = MakeCounted<PopupScreen>(kPopupInfo, "");
    refusal->SetMessageText(Text("msg.antibrutal"), 0, 0);
    ScreenManager::Instance()->Push(refusal, 0, true);
}

// Adds the outer quotes but escapes nothing, so the argument must have gone through
// MakeQuotedArgument. For "/clanslogan", 12 and Hi the result is /clanslogan 12 "Hi".
std::string QuotedCommand(const char* name, uint16_t clanId, const std::string& argument)
{
    return std::string(name) + " " + std::to_string(clanId) + " \"" + argument + "\"";
}

}

// The clan id is fixed at the click; it is 0 when the window has no clan data.
ClanCommand ClanInfoScreen::MakeCommand(int32_t action, const std::string& memberNick) const
{
    return ClanCommand { action, memberNick, clanData ? clanData->GetId() : uint16_t { 0 } };
}

void ClanInfoScreen::OnStatusButton(const IntrusivePtr<GUIComponent>& button)
{
    Shared.pendingAction = static_cast<int32_t>(button->GetTag());
    // The tag indexes the table of questions below, so it is checked first.
    if (Shared.pendingAction < 0 || Shared.pendingAction >= static_cast<int32_t>(ClanCommandConfirmKeys.size()))
        return;
    IntrusivePtr<PlayerTag> member = GetSelectedMember();
    if (!member)
        return;
    // The question is markup, hence the escaped nick; the command keeps the raw nick, which
    // BuildCommand needs to find the member again.
    const std::string question = FormatText(Text(ClanCommandConfirmKeys[static_cast<size_t>(Shared.pendingAction)]),
        { EscapeMarkup(member->nick) });
    PushConfirmation(question, MakeCommand(Shared.pendingAction, member->nick));
}

void ClanInfoScreen::OnOwnerButton()
{
    Shared.pendingAction = ClanCommand::kLeadership;
    PushConfirmation(Text("clan.ownerleadership_confirm"), MakeCommand(ClanCommand::kLeadership, ""));
}

void ClanInfoScreen::OnInfoEditButton()
{
    Shared.pendingAction = ClanCommand::kSlogan;
    PushInput(clanData ? clanData->GetDescription() : std::string(), kSloganLength,
        MakeCommand(ClanCommand::kSlogan, ""));
}

void ClanInfoScreen::OnClanMessageButton()
{
    Shared.pendingAction = ClanCommand::kMessage;
    PushInput("", kMessageLength, MakeCommand(ClanCommand::kMessage, ""));
}

// Returns the finished chat line, or an empty string when the command is refused. The message,
// slogan and leadership cases return by themselves; ranks and removal share the member check below
// the switch.
std::string ClanInfoScreen::BuildCommand(const ClanCommand& command, const std::string& typed)
{
    const Player* own = GameClient::Instance()->ownPlayer.Get();
    const std::string clan = std::to_string(command.clanId);
    switch (command.action) {
    case ClanCommand::kMessage: {
        // Markup goes first, so that the word check sees the same text that is sent.
        const std::string text = StripMarkup(typed, kStripAll);
        if (ContainsBannedWord(text)) {
            RefuseBannedWord();
            return "";
        }
        const std::string argument = MakeQuotedArgument(text);
        if (argument.empty())
            return "";
        // A viewer from outside the clan who is no administrator loses the button once a message
        // has been accepted.
        if (!viewerIsAdmin && !viewerInClan)
            SetShown(m_clanMessageButton, false);
        return QuotedCommand("/clanmessage", command.clanId, argument);
    }
    case ClanCommand::kSlogan: {
        // An administrator's slogan keeps its markup. Unlike a message, an empty slogan is still
        // sent, with "" as its argument.
        const std::string text = viewerIsAdmin ? typed : StripMarkup(typed, kStripAll);
        if (ContainsBannedWord(text)) {
            RefuseBannedWord();
            return "";
        }
        return QuotedCommand("/clanslogan", command.clanId, MakeQuotedArgument(text));
    }
    case ClanCommand::kLeadership:
        if (!own)
            return "";
        // Without a clan the viewer joins this one; a member of it who is not yet leader takes
        // rank 7; a viewer from another clan gets no command.
        if (own->clanId == 0)
            return "/clanjoin " + clan + " " + own->GetNick();
        if (own->clanId == command.clanId && viewerRank != PlayerTag::kRankLeader)
            return "/clanpermission " + clan + " " + own->GetNick() + " 7";
        return "";
    default:
        break;
    }
    // A member who left the list, or a window that shows another clan by now, gets nothing.
    IntrusivePtr<PlayerTag> member = members ? members->FindByNick(command.memberNick) : nullptr;
    // The nick must equal the confirmed one exactly, and because it enters the line unquoted it
    // must also count as a single command word.
    if (!member || member->nick != command.memberNick || !clanData || clanData->GetId() != command.clanId
        || !IsCommandWord(member->nick))
        return "";
    // Removal is a join to clan 0. It is handled before the range check, which accepts ranks
    // alone.
    if (command.action == ClanCommand::kRemove)
        return "/clanjoin 0 " + member->nick;
    if (command.action < 0 || command.action > PlayerTag::kRankLeader)
        return "";
    return "/clanpermission " + clan + " " + member->nick + " " + std::to_string(command.action);
}

void ClanInfoScreen::SendCommand(const ClanCommand& command, const std::string& typed)
{
    const std::string line = BuildCommand(command, typed);
    if (line.empty())
        return;
    SendChatText("", line, true);
    // Requested after the command, so that the answer can already show its effect.
    SendChatText("", "/claninfo " + std::to_string(command.clanId), false);
}
