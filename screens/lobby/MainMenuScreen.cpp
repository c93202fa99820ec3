/*
 * Shows the main menu and reflects the account data held by GameClient. While the client's state
 * is kStateNone, ProcessInput opens a LoginScreen on the page that fits the last outcome; in any
 * other state Refresh fills the menu, warnings, lock list and prices. The frame methods here do
 * not call Refresh, so changed data needs a new call to show. Execute pans the background layers
 * with the pointer. SwitchToMainMenuScreen enters the menu through a transition and pauses
 * incoming messages until SwitchScreen has pushed the new screen.
 */
#include "screens/lobby/MainMenuScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/ShellOpen.h"
#include "core/util/FileTime.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "media/SceneGraph.h"
#include "screens/lobby/LoginScreen.h"
#include "screens/lobby/OptionsScreen.h"
#include "screens/lobby/common/TextRowItem.h"
#include "screens/team/MakeTeamScreen.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int32_t kLockGridRows = 4;
constexpr float kLockCellWidth = 520.0f;
constexpr float kLockCellHeight = 17.0f;
constexpr uint32_t kMainMenuScreenGridBackground = 0x88000000;
constexpr uint32_t kMainMenuScreenGridSelector = 0xFF999999;
constexpr float kLockRowX = -260.0f;
// File times count in steps of 100 nanoseconds: 3600 seconds times 10,000,000 steps make one hour.
constexpr int64_t kHourUnits = 36000000000LL;
constexpr int64_t kMinuteUnits = 600000000LL;
constexpr int64_t kDayUnits = 24 * kHourUnits;
constexpr int32_t kHoursPerDay = 24;
constexpr const char* kMoneyMark = "#{ec}";
constexpr const char* kBuildStampStart = "(build ";

// Zero means no reason to report, and values without a constant here are shown as a lost
// connection.
constexpr int32_t kReasonSecondClient = 1;
constexpr int32_t kReasonServerRestarted = 3;
constexpr int32_t kReasonLocked = 4;

const char* const kLayerNames[MainMenuScreen::kLayerCount] = { "bg-layer2", "bg-layer3", "bg-layer4", "bg-layer5" };

// Uses the synchronised server clock if there is one, else this machine's own time, so lock end
// times can be compared before synchronisation.
int64_t ServerNow(const GameClient& client)
{
    return client.timeSync ? client.timeSync->GetTime() : GetFileTimeNow(true);
}

int64_t ClockOffset(const GameClient& client)
{
    return client.timeSync ? client.timeSync->offset : 0;
}

bool HasFlag(int8_t flags, int8_t flag)
{
    return (flags & flag) != 0;
}

// Builds one row as date, cost and kind. Subtracting the clock offset turns the server's start
// time into local time; a lock that cannot be bought off shows no cost. The text key ends in the
// kind, so kind 2 reads "msg.lockkind2".
std::string LockRowText(const PlayerLock& lock, int64_t clockOffset)
{
    const std::string date = FormatFileTime(lock.startTime - clockOffset, true, false);
    const std::string cost
        = lock.kind != MainMenuScreen::kKindNotUnlockable ? std::to_string(lock.unlockCost) + kMoneyMark : "";
    const std::string kind = FormatText(Text("msg.lockkind" + std::to_string(lock.kind)), { lock.text });
    return date + ":  " + cost + " #{^170}" + kind;
}

bool HasFeeIncluded(uint16_t kind)
{
    return kind == 2 || kind == 3;
}

}

MainMenuScreen::MainMenuScreen()
{
    name = kMainMenuScreenName;
    // Set before anything can return early, so the first Execute call measures only the time since
    // construction.
    m_lastFrameTime = CoreNow();
    if (!Load(kLayoutPath))
        return;
    name = kMainMenuScreenName;
    BindButtons();
    m_menuBlock = GetComponent("menublock");
    m_lockPanel = GetComponent("lockpanel");
    if (m_menuBlock)
        m_menuBlock->SetVisible(false);
    // BuildLockGrid dereferences the panel, so it may run only when the layout has one.
    if (m_lockPanel) {
        m_lockPanel->SetVisible(false);
        BuildLockGrid();
    }
    if (IntrusivePtr<GUIComponent> version = GetComponent("version"))
        version->SetCaption(BuildStampOf(Application::Instance()->GetTitle()));
    for (size_t layer = 0; layer < kLayerCount; ++layer)
        m_bgLayers[layer] = GetComponent(kLayerNames[layer]);
    ApplyParallax();
    // Comes last because it uses the panel, grid and menu block set up above.
    Refresh();
}

void MainMenuScreen::BindButtons()
{
    SetHandler("optionsbutton", GUIComponent::kClick, [](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        OpenOptionsScreen();
    });
    SetHandler("quitbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnQuit(); });
    SetHandler("morebutton", GUIComponent::kClick, [](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        ShellOpen(Config::Instance()->data->homeLink);
    });
    SetHandler("unlockbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnUnlock(); });
    SetHandler("chargebutton", GUIComponent::kClick, [](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) {
        ShellOpen(GameClient::Instance()->shopChargeUrl);
    });
    SetHandler("playbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnPlay(); });
}

// Needs m_lockPanel to be set. The grid has no handlers: its rows only inform.
void MainMenuScreen::BuildLockGrid()
{
    m_lockGrid = MakeCounted<GUIGrid>(*m_lockPanel, 1, kLockGridRows, kLockCellWidth, kLockCellHeight);
    m_lockGrid->SetBackgroundColor(kMainMenuScreenGridBackground);
    m_lockGrid->SetSelectable(true);
    if (IntrusivePtr<GUIComponent> root = m_lockGrid->GetRoot())
        root->SetPosition(0, 105, -10);
    m_lockGrid->SetSelectorColor(kMainMenuScreenGridSelector, 0);
}

IntrusivePtr<MainMenuScreen> MainMenuScreen::Find()
{
    IntrusivePtr<Screen> screen = ScreenManager::Instance()->FindByName(kMainMenuScreenName);
    return IntrusivePtr<MainMenuScreen>(dynamic_cast<MainMenuScreen*>(screen.Get()));
}

// Cuts the build stamp out of the window title, brackets included. In "Game (build 12)" the start
// is 5 and the closing bracket 14, so 14 - 5 + 1 = 10 characters are taken. Without a start or a
// closing bracket the result is empty.
std::string MainMenuScreen::BuildStampOf(const std::string& title)
{
    const size_t start = title.find(kBuildStampStart);
    if (start == std::string::npos)
        return "";
    const size_t end = title.find(')', start);
    return end == std::string::npos ? "" : title.substr(start, end - start + 1);
}

std::string MainMenuScreen::ExitReasonText(int32_t reason)
{
    switch (reason) {
    case kReasonSecondClient:
        return Text("msg.exit_secondclient");
    case kReasonServerRestarted:
        return Text("msg.exit_srvrestarted");
    case kReasonLocked:
        return Text("msg.exit_locked");
    default:
        return Text("msg.exit_connection");
    }
}

// Keeps the pan between 0, the left end of the layers, and 1, the right end, so no layer wider
// than the screen moves past its edge.
void MainMenuScreen::SetPan(float pan)
{
    m_pan = std::clamp(pan, 0.0f, 1.0f);
    ApplyParallax();
}

void MainMenuScreen::ApplyParallax()
{
    for (const IntrusivePtr<GUIComponent>& layer : m_bgLayers) {
        if (!layer)
            continue;
        const auto width = static_cast<float>(layer->GetWidth());
        const Vector3 position = layer->GetPosition();
        // Places each layer's left edge. With a screen 1000 wide and a layer 1200 wide, pan 0
        // gives -500 and pan 1 gives -700, which puts the right edge at 500. Wider layers travel
        // further for the same pan, and this difference creates the depth.
        layer->SetPosition(-(width - ScreenWidth) * m_pan - ScreenWidth / 2, position.y, position.z);
    }
}

void MainMenuScreen::Execute()
{
    // Keeps the screen alive if the base class call removes it from the manager.
    IntrusivePtr<MainMenuScreen> self(this);
    GUIScreen::Execute();
    const int64_t now = CoreNow();
    // Scaling by elapsed time makes the panning speed independent of the frame rate: 20 ms count
    // as 0.02 seconds.
    const float seconds = static_cast<float>(now - m_lastFrameTime) / 1000.0f;
    m_lastFrameTime = now;
    // Input positions are centred: the pointer's distance from the middle is the panning speed.
    const auto mouseX = static_cast<float>(GetInput().x);
    SetPan(m_pan + mouseX / kPanDivisor * seconds);
}

void MainMenuScreen::ProcessInput()
{
    IntrusivePtr<MainMenuScreen> self(this);
    GUIScreen::ProcessInput();
    GameClient* client = GameClient::Instance();
    // An open login screen or a client in any other state ends the call here, so dialogues do not
    // pile up from one call to the next.
    if (LoginScreen::Find() || client->state != GameClient::kStateNone)
        return;
    auto login = MakeCounted<LoginScreen>();
    // What a command-line login that failed before any login screen was open has to say; shown once.
    const std::string unshownError = std::exchange(client->loginData.unshownError, std::string());
    // The order decides what the user sees: an exit reason outranks everything, then a login
    // without error goes on to the nicks, then a kept error text is shown, and otherwise the plain
    // login page opens.
    if (client->exitReason != 0) {
        login->ShowError(ExitReasonText(client->exitReason), LoginScreen::kPageLogin);
        // Cleared so that the same reason is not reported again when the next login screen opens.
        client->exitReason = 0;
    } else if (client->loginData.error == 0) {
        login->ShowNickSelection();
    } else if (!unshownError.empty()) {
        login->ShowError(unshownError, LoginScreen::kPageLogin);
    } else {
        login->ShowLoginPage();
    }
    // Pushed only after its page is chosen, so it never appears without one.
    ScreenManager::Instance()->Push(login, 0, true);
}

// Hides what depends on the account first and shows it again piece by piece. While the client's
// state is kStateNone it stops after the hiding.
void MainMenuScreen::Refresh()
{
    ++m_refreshCount;
    for (const char* hidden : { "deletebutton", "attentiontext" }) {
        if (IntrusivePtr<GUIComponent> component = GetComponent(hidden))
            component->SetVisible(false);
    }
    if (m_menuBlock)
        m_menuBlock->SetVisible(false);
    GameClient* client = GameClient::Instance();
    if (client->state == GameClient::kStateNone)
        return;

    client->BuildShopUrls();
    if (m_menuBlock)
        m_menuBlock->SetVisible(true);
    const LoginData& login = client->loginData;
    const AccountInfo& account = client->account;
    if (IntrusivePtr<GUIComponent> deleteButton = GetComponent("deletebutton")) {
        deleteButton->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OpenDeletionPopup(); });
        // Deletion is offered only for an existing character below the level limit with no
        // deletion running; a countdown of zero or more means one is already under way.
        deleteButton->SetVisible(login.characterId != 0 && login.characterLevel < kDeletableBelowLevel
            && login.deletionCountdown < 0);
    }
    if (IntrusivePtr<GUIComponent> welcome = GetComponent("welcometext"))
        welcome->SetCaption(account.nick.empty() ? "" : FormatText(Text("Screen.Main.welcomeText"), { account.nick }));

    IntrusivePtr<GUIComponent> attention = GetComponent("attentiontext");
    IntrusivePtr<GUIComponent> play = GetComponent("playbutton");
    const bool secondWarning = HasFlag(account.flags, AccountInfo::kFlagWarning2);
    // A running deletion takes precedence over an account warning, as both share one text
    // component.
    if (attention && login.deletionCountdown >= 0) {
        attention->SetCaption(FormatText(Text("Autorization.playerdelete_info"), { login.deletionCountdown }));
        attention->SetVisible(true);
    } else if (attention && !account.warning.empty()) {
        const char* key = secondWarning ? "Screen.Main.warning2" : "Screen.Main.warning1";
        attention->SetCaption(FormatText(Text(key), { account.warning }));
        attention->SetVisible(true);
        // The second warning moves the text, blocks play and ends the refresh here; the lock
        // panels and prices below keep their previous state.
        if (secondWarning) {
            attention->SetPosition(0, -60, -10);
            if (play)
                play->SetEnabled(false);
            return;
        }
    }

    // One lock that cannot be bought off hides the unlock, charge and ban duration parts
    // altogether.
    const bool unlockable = FillLockGrid();
    for (const char* name : { "unlockpanel", "chargepanel", "banduration" }) {
        if (IntrusivePtr<GUIComponent> component = GetComponent(name))
            component->SetVisible(unlockable);
    }
    const bool locked = HasFlag(account.flags, AccountInfo::kFlagLocked);
    if (m_lockPanel)
        m_lockPanel->SetVisible(locked);
    const int64_t cost = client->playerLocks.GetTotalCost();
    const int64_t money = client->playerLocks.value;
    if (IntrusivePtr<GUIComponent> cash = GetComponent("cashvalue"))
        cash->SetCaption(std::to_string(money) + kMoneyMark);
    if (IntrusivePtr<GUIComponent> costText = GetComponent("unlockcost"))
        costText->SetCaption(std::to_string(cost) + kMoneyMark);
    if (IntrusivePtr<GUIComponent> unlock = GetComponent("unlockbutton")) {
        // Having exactly the cost is enough: 100 against 100 enables the button. The hint is
        // cleared only in that case, so an explanation for too little money stays.
        unlock->SetEnabled(cost <= money);
        if (cost <= money)
            unlock->SetHint("");
    }
    if (play)
        play->SetEnabled(!locked);
    if (IntrusivePtr<GUIComponent> charge = GetComponent("chargebutton"))
        charge->SetEnabled(HasFlag(account.flags, AccountInfo::kFlagWarning2));
}

// Rebuilds the lock rows and returns whether all locks can be bought off. Without a grid it
// returns true without looking at the locks.
bool MainMenuScreen::FillLockGrid()
{
    const GameClient& client = *GameClient::Instance();
    // Emptied first because only a ban writes to it; otherwise the time of a former ban would
    // remain.
    if (IntrusivePtr<GUIComponent> duration = GetComponent("banduration"))
        duration->SetCaption("");
    if (!m_lockGrid)
        return true;
    bool unlockable = true;
    // Offset and server time are read once, so all rows are worked out against the same moment.
    const int64_t offset = ClockOffset(client);
    const int64_t serverNow = ServerNow(client);
    m_lockGrid->BeginUpdate();
    m_lockGrid->Clear();
    for (const IntrusivePtr<PlayerLock>& lock : client.playerLocks.locks) {
        if (!lock)
            continue;
        if (lock->kind == kKindNotUnlockable)
            unlockable = false;
        const std::string hint = HasFeeIncluded(lock->kind) ? Text("msg.feeincluded") : "";
        m_lockGrid->AddItem(MakeTextRowItem(LockRowText(*lock, offset), kLockRowX, hint));
        // If there are several bans, the last one under the duration limit sets the text.
        if (lock->kind == kKindBan)
            ShowBanDuration(*lock, serverNow);
    }
    m_lockGrid->EndUpdate();
    return unlockable;
}

// Writes the remaining time as hours and minutes, but leaves the text alone for bans at or above
// the day limit. For 90,000,000,000 units the hours are 2, and the remaining 18,000,000,000
// divided by 600,000,000 give 30 minutes.
void MainMenuScreen::ShowBanDuration(const PlayerLock& lock, int64_t serverNow)
{
    const int64_t remaining = lock.endTime - serverNow;
    IntrusivePtr<GUIComponent> duration = GetComponent("banduration");
    if (!duration || remaining >= kBanDurationLimitDays * kDayUnits)
        return;
    const auto hours = static_cast<int32_t>(remaining / kHourUnits);
    const auto minutes = static_cast<int32_t>((remaining % kHourUnits) / kMinuteUnits);
    duration->SetCaption(FormatText(Text("playerlocationstatus.bannedfor"), { hours, minutes }));
}

// Starts at once when no deletion is running. Otherwise it asks first, and only a yes goes on to
// StartPlay.
void MainMenuScreen::OnPlay()
{
    if (GameClient::Instance()->loginData.deletionCountdown < 0) {
        // Disabled before starting, so a second press cannot send the request twice; Refresh can
        // enable it again.
        if (IntrusivePtr<GUIComponent> play = GetComponent("playbutton"))
            play->SetEnabled(false);
        StartPlay();
        return;
    }
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text("Autorization.playerdelete_cancel"), 0, 0);
    popup->SetYesCallback([](GUIScreen&) { StartPlay(); });
    ScreenManager::Instance()->Push(popup, 0, true);
}

void MainMenuScreen::OnUnlock()
{
    if (IntrusivePtr<GUIComponent> unlock = GetComponent("unlockbutton"))
        unlock->SetEnabled(false);
    // Set before the request goes out, so the flag is already in place when an answer is handled.
    GameClient::Instance()->playRequested = true;
    SendPlayRequest();
}

// Leaves in one of three ways: shutdown while the client's state is kStateNone, a relaunch for a
// login without '@', and a return to the main menu for a login with one.
void MainMenuScreen::OnQuit()
{
    GameClient* client = GameClient::Instance();
    if (client->state == GameClient::kStateNone)
        Application::Instance()->Shutdown(0);
    else if (client->loginData.login.find('@') == std::string::npos)
        client->Relaunch();
    else
        client->ReturnToMainMenu();
}

// Asks before deleting the character; from a certain level on, the popup also wants a typed code.
void MainMenuScreen::OpenDeletionPopup()
{
    const int32_t level = GameClient::Instance()->loginData.characterLevel;
    const bool withCode = level >= kCodeFromLevel;
    std::string message = Text("Autorization.playerdelete_popup");
    if (withCode)
        message += "\n\n#{!0xFFFF0000}" + Text("Autorization.playerdelete_code");
    // Formatted after the code text is joined on, so the whole message passes through once. The
    // delay is one day per level up to the cap: level 2 gives 48 hours if the cap is at least 2.
    message = FormatText(message, { std::min(level, kMaxDelayDays) * kHoursPerDay });

    auto popup = MakeCounted<PopupScreen>(withCode ? kPopupInput : kPopupConfirm, "");
    popup->SetMessageText(message, 0, 0);
    if (IntrusivePtr<GUIComponent> caption = popup->GetComponent("captiontext"))
        caption->SetCaption(Text("Autorization.playerdelete_hint"));
    IntrusivePtr<GUIEditBox> box = withCode ? popup->GetEditBox() : nullptr;
    IntrusivePtr<GUIComponent> yes = popup->GetYesButton();
    // Yes stays disabled until the code has its minimum length. A plain confirmation has no box
    // and leaves the button as it is.
    if (box && yes) {
        yes->SetEnabled(false);
        box->SetMaxTextLength(kDeletionCodeMaxLength);
        box->SetHandler(GUIComponent::kChange, [yes](const IntrusivePtr<GUIEditBox>& edit) {
            yes->SetEnabled(edit->GetTextLength() >= kDeletionCodeMinLength);
        });
    }
    popup->SetYesCallback([withCode](GUIScreen& screen) {
        auto& answered = static_cast<PopupScreen&>(screen);
        // Without a code an empty string is sent, and the popup's result is not read.
        SendDeleteCharacter(withCode ? answered.GetResult() : std::string());
    });
    ScreenManager::Instance()->Push(popup, 0, true);
}

// Without a character, or with a locked account, the team screen opens instead and no join request
// is sent.
void StartPlay()
{
    GameClient* client = GameClient::Instance();
    const LoginData& login = client->loginData;
    if (login.characterId == 0 || HasFlag(client->account.flags, AccountInfo::kFlagLocked)) {
        SwitchToMakeTeamScreen();
        return;
    }
    // Incoming messages are released before the join request, so its answer is not held back.
    client->SetPauseIncoming(false);
    SendJoinWorld(login.characterId);
}

// Runs as the transition's action. The new menu is pushed before messages flow again, so those
// waiting can already find it.
void SwitchScreen::Execute()
{
    ScreenManager::Instance()->Push(MakeCounted<MainMenuScreen>(), 0, true);
    GameClient::Instance()->SetPauseIncoming(false);
}

void SwitchToMainMenuScreen()
{
    // Paired with the release in SwitchScreen::Execute; if the action never ran, this pause would
    // not be lifted here.
    GameClient::Instance()->SetPauseIncoming(true);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchScreen>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
