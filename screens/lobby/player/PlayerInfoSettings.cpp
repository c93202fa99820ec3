/*
 * Handles the clicks of a player's info screen: visibility of statistics and awards, the info
 * message, unit names and the administrator buttons. A click that needs an answer pushes a
 * question or an input popup; the answer comes later to a method that looks up the open screen
 * again with FindOpen and gives up when there is none. Changes go out as slash commands through
 * SendChatText. The flags and the info message are also written into the shown player at once and
 * redrawn with Refresh, while the other commands close the screen after sending.
 */
#include "screens/lobby/player/PlayerInfoScreen.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "core/app/ShellOpen.h"
#include "core/util/TextCase.h"
#include "core/util/WebAddress.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "model/lobby/ChatWordFilter.h"
#include "model/lobby/NickAlphabet.h"
#include "screens/team/UnitPercScreen.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The bound to which OnRenameClick clamps a button's tag before it is used as an index into
// data.units.
constexpr int32_t kLastUnitIndex = static_cast<int32_t>(Player::kUnitCount) - 1;

// An input popup with OK and cancel whose yes gets the typed text.
IntrusivePtr<PopupScreen> MakeInputPopup(
    const std::string& text, const std::string& message, std::function<void(const std::string&)> onTyped)
{
    auto popup = MakeCounted<PopupScreen>(kPopupInput, text);
    popup->SetMessageText(message, 0, 0);
    popup->SetYesCaption(Text("ok"));
    popup->SetNoCaption(Text("cancel"));
    // The callback receives the popup as a plain GUIScreen, but the typed text can only be read
    // from a PopupScreen, so any other type ends here without a call to onTyped.
    popup->SetYesCallback([onTyped = std::move(onTyped)](GUIScreen& screen) {
        if (const auto* closed = dynamic_cast<const PopupScreen*>(&screen))
            onTyped(closed->GetResult());
    });
    return popup;
}

}

// Having no own player counts as not being an administrator.
bool PlayerInfoScreen::ViewerIsAdmin()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && (own->flags & Player::kFlagAdministrator) != 0;
}

void PlayerInfoScreen::OnStatsVisibleClick(const IntrusivePtr<GUIComponent>&)
{
    const bool visible = (data.player->flags & Player::kFlagStatsVisible) != 0;
    PushQuestion(Text(visible ? "Stat.statvisible_off_ask" : "Stat.statvisible_on_ask"),
        [](GUIScreen&) { OnStatsVisibleConfirmed(); });
}

void PlayerInfoScreen::OnStatsVisibleConfirmed()
{
    ToggleShownFlag(Player::kFlagStatsVisible, "/statsvisible 1", "/statsvisible 0");
}

// Flips one flag of the shown player and sends the command that matches. commandSetting goes with
// setting the flag, not with showing something: setting kFlagStatsVisible sends "/statsvisible 1",
// but setting kFlagAwardsHidden sends "/awardsvisible 0". The flag is read when the answer comes,
// so its state at that moment decides the direction, not the state when the question was asked.
void PlayerInfoScreen::ToggleShownFlag(uint16_t flag, const char* commandSetting, const char* commandClearing)
{
    IntrusivePtr<PlayerInfoScreen> screen = FindOpen();
    if (!screen || !screen->data.player)
        return;
    Player& player = *screen->data.player;
    if ((player.flags & flag) == 0) {
        SendChatText("", commandSetting, true);
        player.AddFlags(flag);
    } else {
        SendChatText("", commandClearing, true);
        player.RemoveFlags(flag);
    }
    // Redraws from the local copy, without waiting for a reply to the command.
    screen->Refresh(screen->data);
}

void PlayerInfoScreen::OnAwardsVisibleClick(const IntrusivePtr<GUIComponent>&)
{
    const bool hidden = (data.player->flags & Player::kFlagAwardsHidden) != 0;
    PushQuestion(Text(hidden ? "Stat.awardvisible_on_ask" : "Stat.awardvisible_off_ask"),
        [](GUIScreen&) { OnAwardsVisibleConfirmed(); });
}

void PlayerInfoScreen::OnAwardsVisibleConfirmed()
{
    ToggleShownFlag(Player::kFlagAwardsHidden, "/awardsvisible 0", "/awardsvisible 1");
}

void PlayerInfoScreen::OnInfoEditClick(const IntrusivePtr<GUIComponent>&)
{
    // Used for the prompt and for the limit of the edit box; OnInfoMessageConfirmed reads it again
    // to bound the text that is sent.
    const auto allowance = static_cast<uint16_t>(data.player->abilities->GetValue(kAbilityInfoLength));
    const std::string info = data.player->GetInfoMessage();
    const std::string message = FormatText(Text("Stat.infomsgbox"), { int32_t { allowance } });
    IntrusivePtr<PopupScreen> popup
        = MakeInputPopup(info, message, [](const std::string& typed) { OnInfoMessageConfirmed(typed); });
    if (IntrusivePtr<GUIEditBox> box = popup->GetEditBox()) {
        box->SetMaxTextLength(allowance);
        box->SetText(info);
    }
    ScreenManager::Instance()->Push(popup, 0, true);
}

void PlayerInfoScreen::OnInfoMessageConfirmed(const std::string& typed)
{
    IntrusivePtr<PlayerInfoScreen> screen = FindOpen();
    if (!screen || !screen->data.player)
        return;
    // Markup goes before the word check, so codes in the middle of a word do not split it there.
    // An administrator's text keeps its markup.
    const std::string text = screen->isAdmin ? typed : StripMarkup(typed, kStripAll);
    if (ContainsBannedWord(text)) {
        PushRefusal("msg.antibrutal");
        return;
    }
    // Without a nick the command would address nobody, so nothing is sent or stored.
    const std::string nick = screen->CommandNick();
    if (nick.empty())
        return;
    Player& player = *screen->data.player;
    // The quote rule keeps the text inside its argument; the allowance still bounds it.
    const auto allowance = static_cast<uint16_t>(player.abilities->GetValue(kAbilityInfoLength));
    // The cut comes after the quoting, so the allowance holds for the text as it is sent. The same
    // string is stored in the player, so the screen shows what went out.
    const std::string message = TruncateOutsideCodes(MakeQuotedArgument(text), allowance);
    SendChatText("", "/setinfomsg " + nick + " \"" + message + "\"", true);
    player.SetInfoMessage(message);
    screen->Refresh(screen->data);
}

void PlayerInfoScreen::OnDropQuitStatClick(const IntrusivePtr<GUIComponent>&)
{
    const std::string nick = CommandNick();
    if (nick.empty())
        return;
    // The nick is captured by value, so the command names the player the question was about, even
    // if the open screen shows another one by then.
    PushQuestion(Text("msg.dropquitstat_ask"), [nick](GUIScreen&) { OnDropQuitStatConfirmed(nick); });
}

void PlayerInfoScreen::OnDropQuitStatConfirmed(const std::string& nick)
{
    IntrusivePtr<PlayerInfoScreen> screen = FindOpen();
    if (!screen)
        return;
    SendChatText("", "/dropquitstat " + nick, true);
    screen->Close();
}

void PlayerInfoScreen::OnRenameClick(const IntrusivePtr<GUIComponent>& button)
{
    // Clamped as a 64-bit value before the cast, so a very large tag cannot wrap round to a lower
    // index; -1 becomes unit 0.
    const auto index = static_cast<int32_t>(std::clamp<int64_t>(button->GetTag(), 0, kLastUnitIndex));
    const IntrusivePtr<Unit>& unit = data.units[static_cast<size_t>(index)];
    ScreenManager::Instance()->Push(MakeInputPopup(unit ? unit->name : std::string(),
                                        Text("Screen.MakeTeam.unitname"),
                                        [index](const std::string& typed) { OnRenameConfirmed(index, typed); }),
        0, true);
}

// Accepts a name made only of name characters that no unit here has in any mix of cases: next to a
// unit "Rusk", "RUSK" is refused. The unit being renamed is compared too, so its present name does
// not pass. Empty slots are skipped.
bool PlayerInfoScreen::IsValidUnitName(const std::string& name) const
{
    if (!ContainsOnlyChars(name, kNickCharacters))
        return false;
    const std::string upper = ToUpper(name);
    return std::none_of(data.units.begin(), data.units.end(),
        [&upper](const IntrusivePtr<Unit>& unit) { return unit && ToUpper(unit->name) == upper; });
}

void PlayerInfoScreen::OnRenameConfirmed(int32_t unitIndex, const std::string& typed)
{
    IntrusivePtr<PlayerInfoScreen> screen = FindOpen();
    if (!screen)
        return;
    const std::string name = screen->isAdmin ? typed : StripMarkup(typed, kStripAll);
    if (ContainsBannedWord(name)) {
        PushRefusal("Screen.MakeTeam.badnameerr");
        return;
    }
    if (!screen->IsValidUnitName(name)) {
        PushRefusal("Screen.MakeTeam.nexterror");
        return;
    }
    const std::string nick = screen->CommandNick();
    if (nick.empty())
        return;
    // Units count from 0 here and from 1 in the command, so index 2 is sent as 3.
    SendChatText("", "/renameunit " + nick + " " + std::to_string(unitIndex + 1) + " " + name, true);
    screen->Close();
}

void PlayerInfoScreen::OnSkillClick(const IntrusivePtr<GUIComponent>&)
{
    if (!ViewerIsAdmin())
        return;
    ScreenManager::Instance()->Push(MakeCounted<UnitPercScreen>(UnitPercScreen::kChooseUnit, &data), 0, true);
    Close();
}

void PlayerInfoScreen::OnAccountInfoClick(const IntrusivePtr<GUIComponent>&)
{
    if (!ViewerIsAdmin() || !data.player)
        return;
    const Player& player = *data.player;
    // Both values are encoded so that a character such as & stays inside its own parameter.
    ShellOpen(GameClient::Instance()->shopHost + kAdminPagePath + "?login=" + PercentEncode(player.GetNick())
        + "&currentip=" + PercentEncode(player.addresses.GetDottedAddress(0)));
}

// The common path of the administrator buttons. The nick is joined directly to the prefix, so each
// prefix must end with a space. A refused click leaves the screen open.
void PlayerInfoScreen::SendAdminCommand(const char* prefix)
{
    const std::string nick = CommandNick();
    if (!ViewerIsAdmin() || nick.empty())
        return;
    SendChatText("", prefix + nick, true);
    Close();
}

void PlayerInfoScreen::OnTraceClick(const IntrusivePtr<GUIComponent>&)
{
    SendAdminCommand("/trace ");
}

void PlayerInfoScreen::OnWatchClick(const IntrusivePtr<GUIComponent>&)
{
    SendAdminCommand("/watch ");
}

void PlayerInfoScreen::OnDamageInfoClick(const IntrusivePtr<GUIComponent>&)
{
    SendAdminCommand("/damageinfo ");
}

void PlayerInfoScreen::OnPayDisableClick(const IntrusivePtr<GUIComponent>&)
{
    SendAdminCommand("/paydisable setstatus ");
}
