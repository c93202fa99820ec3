/*
 * Builds the in-battle menu and runs the chain of confirmations that ends in leaving the battle.
 * The constructor wires the buttons and, if the own player is a participant, two switches: index 0
 * is the abort wish, index 1 the map marks, and the same index is the box's tag and its place in
 * m_switchBoxes and m_changed. A click changes the participant's flags or the user setting at
 * once, and RefreshSwitches redraws both captions from that state. The flags byte is sent only
 * from the destructor. The quit dialogs are static, so they work without an open menu.
 */
#include "battle/view/GameMenuScreen.h"

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kGameMenuWatcherState = 3;
constexpr int32_t kGameMenuNoKind = 0;
constexpr int32_t kGameMenuKind3 = 3;
constexpr uint16_t kGameMenuFlagBit2 = 0x0004;
constexpr uint16_t kGameMenuFlagBit5 = 0x0020;
constexpr uint16_t kGameMenuFlagBit15 = 0x8000;
// From this many participants up, the watchers do not count as players left.
constexpr size_t kGameMenuWatchersCountFrom = 4;

int64_t OwnPlayerIdForMenu()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own ? own->id : 0;
}

// Living units the own player still has in the battle.
int32_t CountOwnLivingUnits(const BattleController& battle)
{
    if (!battle.unitManager || !GameClient::Instance()->ownPlayer)
        return 0;
    return battle.unitManager->CountLivingPlayerUnits(OwnPlayerIdForMenu());
}

// The static toggle time outlives the menu, so closing and reopening it does not end the cooldown.
// With a toggle at 100000 the wish is locked up to 159999 and free again at 160000.
bool IsAbortWishCoolingDown()
{
    return GameMenuScreen::LastAbortToggleTime != 0
        && CoreNow() - GameMenuScreen::LastAbortToggleTime < GameMenuScreen::kAbortCooldownMs;
}

// With seven players, two of them in the watcher state, five are left, which is below
// kMinPlayersForAbort. With fewer than four entries nobody is subtracted.
size_t CountPlayersLeftForAbort(const GameTurnManager& turns)
{
    const GameTurnManager::PlayerList& players = turns.GetPlayers();
    size_t left = players.size();
    if (left >= kGameMenuWatchersCountFrom) {
        left -= static_cast<size_t>(std::ranges::count_if(
            players, [](const auto& player) { return player && player->value == kGameMenuWatcherState; }));
    }
    return left;
}

void PushQuitConfirmation(const std::string& text, GUIScreen::ClosedHandler onYes)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(text, 0, 0);
    popup->SetYesCallback(std::move(onYes));
    ScreenManager::Instance()->Push(popup, 0, true);
}

}

GameMenuScreen::GameMenuScreen()
{
    const bool loaded = Load(kLayoutPath);
    // Set before the early returns below, so the screen carries its name even when the layout did
    // not load.
    name = ScreenNames[kGameMenuScreen];
    const BattleController& battle = *BattleController::Instance();
    if (!loaded || !battle.turnManager)
        return;
    LanguageResources* language = LanguageResources::Instance();
    const auto button = [&](const char* component, const char* icon, const char* key, void (GameMenuScreen::*click)()) {
        if (IntrusivePtr<GUIComponent> found = GetComponent(component))
            found->SetCaption(std::string(icon) + language->GetText(key));
        SetHandler(component, GUIComponent::kClick,
            [this, click](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { (this->*click)(); });
    };
    button("optionsbutton", "#{btn_options} ", "Screen.Main.options", &GameMenuScreen::OnOptionsClick);
    if (IntrusivePtr<GUIComponent> exit = GetComponent("exitgamebutton"))
        exit->SetCaption("#{btn_exit} " + language->GetText("quit"));
    SetHandler("exitgamebutton", GUIComponent::kClick,
        [](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { ShowQuitPopup(clicked); });
    button("cancelbutton", "#{btn_cancel} ", "close", &GameMenuScreen::OnCancelClick);

    // Without a participant the switch boxes stay null, and RefreshSwitches, OnSwitchClick and the
    // destructor all have to cope with that.
    m_participant = battle.turnManager->FindPlayer(OwnPlayerIdForMenu());
    if (!m_participant)
        return;
    BuildSwitches();
}

void GameMenuScreen::BuildSwitches()
{
    const BattleController& battle = *BattleController::Instance();
    m_abortSwitch = GetComponent("abortswitch");
    m_markSwitch = GetComponent("markswitch");
    const int32_t kind = battle.GetGameParams().header.gametype;
    // A clock that still lies before the battle's start counts as zero elapsed time, so the abort
    // window is open then.
    const int64_t elapsed = std::max<int64_t>(0, CoreNow() - battle.battleStartTime);
    if (m_abortSwitch) {
        m_abortSwitch->SetVisible(!battle.spectator && CountPlayersLeftForAbort(*battle.turnManager) >= kMinPlayersForAbort
            && kind != kGameMenuKind3 && elapsed <= kAbortWindowMs);
        // Decided once per menu: RefreshSwitches does not enable the switch again, so a cooldown
        // that ends while the menu is open shows only after reopening it.
        if (IsAbortWishCoolingDown()) {
            m_abortSwitch->SetEnabled(false);
            m_abortSwitch->SetCaption(kGreyed + m_abortSwitch->GetCaption());
        }
    }
    if (m_markSwitch)
        m_markSwitch->SetVisible(kind != kGameMenuNoKind);

    const std::array<IntrusivePtr<GUIComponent>, 2> switches { m_abortSwitch, m_markSwitch };
    for (size_t i = 0; i < switches.size(); ++i) {
        if (!switches[i])
            continue;
        m_switchBoxes[i] = switches[i]->FindChild("switch", true);
        if (!m_switchBoxes[i])
            continue;
        m_switchBoxes[i]->SetTag(static_cast<int64_t>(i));
        m_switchBoxes[i]->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnSwitchClick(clicked); });
    }
    RefreshSwitches();
}

// However often the wish was flipped, one message goes out with the final byte. The mark switch
// needs no message, as its click already changed the setting and the map.
GameMenuScreen::~GameMenuScreen()
{
    // At exit the session may be gone before the stack drops the screen.
    if (m_changed[0] && m_participant && !Singleton<GameClient>::IsDestroyed())
        SendGameMenuChoice(m_participant->byte1);
}

void GameMenuScreen::RefreshSwitches()
{
    if (m_switchBoxes[0] && m_participant)
        m_switchBoxes[0]->SetCaption((m_participant->byte1 & kAbortWishBit) != 0 ? kSwitchOn : kSwitchOff);
    if (m_switchBoxes[1])
        m_switchBoxes[1]->SetCaption(UserConfig::Instance()->settings.showMarkFlag ? kSwitchOn : kSwitchOff);
}

void GameMenuScreen::OnSwitchClick(const IntrusivePtr<GUIComponent>& box)
{
    const BattleController& battle = *BattleController::Instance();
    if (!box || !battle.turnManager || !battle.markManager || !m_participant)
        return;
    const int64_t tag = box->GetTag();
    if (tag == 0) {
        // The wish flips no faster than the switch shows.
        if (IsAbortWishCoolingDown())
            return;
        // The exclusive or flips this one bit and leaves the participant's other flags as they
        // were, which matters because the whole byte is sent later.
        m_participant->byte1 = static_cast<int8_t>(m_participant->byte1 ^ kAbortWishBit);
        LastAbortToggleTime = CoreNow();
    } else if (tag == 1) {
        bool& shown = UserConfig::Instance()->settings.showMarkFlag;
        shown = !shown;
        battle.markManager->SetShowAll(shown);
    } else {
        // Leaving here keeps an unexpected tag from indexing past the two entries of m_changed.
        return;
    }
    m_changed[static_cast<size_t>(tag)] = true;
    RefreshSwitches();
}

void GameMenuScreen::OnOptionsClick()
{
    Close(nullptr);
    if (onOptionsRequested)
        onOptionsRequested();
}

void GameMenuScreen::OnCancelClick()
{
    Close(nullptr);
}

void GameMenuScreen::ShowQuitPopup(const IntrusivePtr<GUIComponent>& clicked)
{
    // Callers without a component pass null, and then no screen is closed before the question.
    if (clicked && clicked->GetScreen())
        clicked->GetScreen()->Close(nullptr);
    Application::Instance()->GetGameTimer()->SetRunning(true);

    const BattleController& battle = *BattleController::Instance();
    const GameParamsHeader& header = battle.GetGameParams().header;
    const bool noKind = header.gametype == kGameMenuNoKind;
    const bool bit5 = (header.flags & kGameMenuFlagBit5) != 0;
    const bool kind3 = header.gametype == kGameMenuKind3;
    // True within the first minute of a battle that has none of the three flag bits and is not of
    // kind 3; the player then skips the second warning.
    const bool early = (header.flags & (kGameMenuFlagBit2 | kGameMenuFlagBit5 | kGameMenuFlagBit15)) == 0 && !kind3
        && CoreNow() <= battle.battleStartTime + kEarlyLeaveMs;
    const int32_t own = CountOwnLivingUnits(battle);
    const int32_t team = battle.unitManager ? battle.unitManager->CountLivingTeamUnits(battle.ownTeam) : 0;

    if (battle.spectator) {
        ConfirmLeaveBattle(nullptr);
        return;
    }
    LanguageResources* language = LanguageResources::Instance();
    std::string text = language->GetText("Screen.Game.quitpopup");
    if (own != 0 && !noKind)
        text += language->GetText("Screen.Game.quitwarning1");

    // The first matching case wins, so bit 5 or kind 3 leads to the third warning even with no own
    // units left. Otherwise, with 2 own units of 5 in the team the second warning follows, while
    // with 3 of 3 the first yes already leaves, since no mate's units remain.
    GUIScreen::ClosedHandler onYes;
    if (bit5 || kind3)
        onYes = [](GUIScreen&) { ShowQuitWarning3(nullptr); };
    else if (noKind || early || own == 0 || team <= own)
        onYes = [](GUIScreen&) { ConfirmLeaveBattle(nullptr); };
    else
        onYes = [](GUIScreen&) { ShowQuitWarning2(nullptr); };
    PushQuitConfirmation(text, std::move(onYes));
}

void GameMenuScreen::ShowQuitWarning2(const IntrusivePtr<GUIComponent>&)
{
    PushQuitConfirmation(LanguageResources::Instance()->GetText("Screen.Game.quitwarning2"),
        [](GUIScreen&) { ConfirmLeaveBattle(nullptr); });
}

void GameMenuScreen::ShowQuitWarning3(const IntrusivePtr<GUIComponent>&)
{
    PushQuitConfirmation(LanguageResources::Instance()->GetText("Screen.Game.quitwarning3"),
        [](GUIScreen&) { ConfirmLeaveBattle(nullptr); });
}

void ConfirmLeaveBattle(const IntrusivePtr<GUIComponent>&)
{
    SendLeaveGame(true);
}
