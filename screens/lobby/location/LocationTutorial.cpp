// The lobby's tutorial page: the two tutorial battles and the skip.
#include "screens/lobby/location/LocationTutorial.h"

#include "client/ChatSender.h"
#include "client/FindScreen.h"
#include "client/GameClient.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "screens/lobby/location/LocationScreen.h"

namespace {

// Without an own player the progress reads as 0, the same as for a player who has not begun the
// tutorial.
uint16_t OwnTutorialProgress()
{
    const Player* own = GameClient::Instance()->ownPlayer.Get();
    return own ? own->shortValues[Player::kShortTutorialProgress] : 0;
}

}

void LocationScreen::UpdateTutorialButtons()
{
    const uint16_t progress = OwnTutorialProgress();
    IntrusivePtr<GUIComponent> first = GetComponent("tutorial1btn");
    IntrusivePtr<GUIComponent> second = GetComponent("tutorial2btn");
    // The first battle can be started only at progress 0. From 1 on the second is enabled instead,
    // and a skipped tutorial, stored as 2, falls in that range too.
    if (first)
        first->SetEnabled(progress == 0);
    if (second) {
        second->SetVisible(false);
        second->SetEnabled(progress >= 1);
    }
    if (progress == 0) {
        if (second)
            second->SetHint(Text("Screen.Main.tutorialdisablehint"));
        return;
    }
    // The hint is looked up inside the first button, so without that button there is nothing to
    // caption.
    if (IntrusivePtr<GUIComponent> hint = first ? first->FindChild("hint", true) : nullptr)
        hint->SetCaption(Text("Screen.Main.tutorialcomplete_hint"));
}

void LocationScreen::OnSkipTutorial()
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text("Screen.Main.SkipTutorialQuery"), 0, 0);
    // The callback captures nothing: SkipTutorial looks the lobby up again, so the popup holds no
    // pointer to a screen that may have gone.
    popup->SetYesCallback([](GUIScreen&) { SkipTutorial(); });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void LocationScreen::SkipTutorial()
{
    IntrusivePtr<LocationScreen> lobby = FindScreen<LocationScreen>(kLocationScreen);
    if (Player* own = GameClient::Instance()->ownPlayer.Get())
        own->SetShortValue(Player::kShortTutorialProgress, kTutorialSkipped);
    // Only the page changes depend on the lobby being open. The stored progress and the chat
    // command go ahead without it.
    if (lobby) {
        SetShown(lobby->GetPageButton(kLobbyPageTutorial), false);
        SetShown(lobby->GetPageButton(kLobbyPageGameList), true);
        SetShown(lobby->GetPageButton(kLobbyPageNewGame), true);
        lobby->SelectPage(kLobbyPageGameList);
    }
    bool blocked = false;
    SendChatText("", "/tutorial 0", blocked, true);
}
