#include "battle/view/GameScreen.h"

#include "battle/control/BattleController.h"
#include "battle/view/GameMenuScreen.h"
#include "battle/view/MapView.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/messages/BattleRequests.h"
#include "core/app/Application.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "media/Keyframe.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The minimap's centre lies this far from the left and the top edge.
constexpr float kMinimapMargin = 100.0f;
constexpr float kMinimapDepth = -1.0f;
constexpr float kMinimapFrameRotation = 0.785398f;
constexpr float kMinimapFrameDepth = -2.0f;
constexpr float kMinimapPictureDepth = 1.0f;
constexpr float kMinimapUnitsDepth = 0.5f;
// The map scrolls when the mouse is beyond this share of the half screen.
constexpr float kEdgeShare = 0.47f;
constexpr float kAnnouncementLeft = 10.0f;
constexpr float kAnnouncementAboveBottom = 140.0f;

// A translucent dark background behind the remaining time.
constexpr const char* kRestCaptionPrefix = "#[!0x66000000]";
constexpr int64_t kTenMinutesSeconds = 600;
constexpr int64_t kHalfHourSeconds = 1800;
constexpr int32_t kRestFontLarge = 2;
constexpr int32_t kRestFontMedium = 1;
constexpr int32_t kRestFontSmall = 0;

constexpr int32_t kCountFont = 2;
constexpr uint32_t kCountColour = 0xFFFF3333;
constexpr int32_t kCountShadowType = -1;
constexpr uint32_t kCountShadowColour = 0xFF000000;
constexpr float kCountScale = 2.0f;
constexpr float kCountY = -230.0f;
constexpr int64_t kCountLifetimeMs = 800;
constexpr int32_t kCountLayer = 50;
constexpr int64_t kCountShownAtMs = 100;
constexpr int64_t kCountFadesFromMs = 600;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr uint32_t kGameScreenClearWhite = 0x00FFFFFF;

constexpr uint32_t kPromptToAll = 0xFFFFFFFF;
constexpr uint32_t kPromptToTeam = 0xFFFFFF00;
constexpr int32_t kEndTurnMessageFont = 1;
// The text typed into a freshly opened chat line.
constexpr uint32_t kChatLineColour = 0xFFFFFF22;

constexpr const char* kBattleTeamChannel = "$bt";
constexpr const char* kBattleCommonChannel = "$bc";
// The lobby's common channel.
constexpr const char* kLobbyChannel = "";

void ShowComponent(const IntrusivePtr<GUIComponent>& component, bool visible)
{
    if (component)
        component->SetVisible(visible);
}

bool IsComponentShown(const IntrusivePtr<GUIComponent>& component)
{
    return component && component->IsVisible();
}

// "mm:ss".
std::string MinutesAndSeconds(int64_t seconds)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%02d:%02d", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    return text;
}

IntrusivePtr<Keyframe> ColourKeyframe(int64_t time, uint32_t colour)
{
    auto keyframe = MakeCounted<Keyframe>(time);
    keyframe->SetColor(colour);
    return keyframe;
}

bool IsOwnId(int64_t playerId)
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && own->id == playerId;
}

bool IsOwnPlayer(const IntrusivePtr<Player>& player)
{
    return player && IsOwnId(player->id);
}

}

void GameScreen::Toolbar::Build(const IntrusivePtr<GUIComponent>& toolbarComponent)
{
    component = toolbarComponent;
}

ToolbarSlot GameScreen::Toolbar::GetSlot(int32_t index) const
{
    if (index < 0 || index >= count || index >= kToolbarButtons)
        return ToolbarSlot();
    return slots[static_cast<size_t>(index)];
}

GameScreen::GameScreen()
{
    name = ScreenNames[kGameScreen];
    const bool loaded = Load(kLayoutPath);
    name = ScreenNames[kGameScreen];
    minimapCentre = Vector3(kMinimapMargin - ScreenWidth / 2, kMinimapMargin - ScreenHeight / 2, kMinimapDepth);
    edgeLeft = -kEdgeShare * ScreenWidth;
    edgeRight = kEdgeShare * ScreenWidth;
    edgeTop = -kEdgeShare * ScreenHeight;
    edgeBottom = kEdgeShare * ScreenHeight;
    GameClient* client = GameClient::Instance();
    client->autoCombat = false;
    if (onAreaBackdropHideRequested)
        onAreaBackdropHideRequested();
    if (client->currentArea && onMusicRequested)
        onMusicRequested(client->currentArea->music);
    SetCursor(0);
    Application::Instance()->GetGameTimer()->SetRunning(true);
    if (loaded)
        BindComponents();
    announcementRoot = MakeCounted<SceneNode>();
    announcementRoot->SetPosition(kAnnouncementLeft - ScreenWidth / 2, ScreenHeight / 2 - kAnnouncementAboveBottom, 0);
    SceneGraph::Instance()->RegisterNode(announcementRoot, true, true);
}

GameScreen::~GameScreen()
{
    if (toolbar.minimapBase)
        toolbar.minimapBase->Kill(true);
    if (announcementRoot)
        announcementRoot->Kill(true);
    if (onMusicRequested)
        onMusicRequested(kMenuMusic);
    // A screen still on the stack at exit may outlive the game client.
    if (!Singleton<GameClient>::Exists())
        return;
    MessageManager& chat = GameClient::Instance()->messages;
    if (messageList && chat.GetView() == messageList)
        chat.BindGui(nullptr, nullptr, nullptr);
}

void GameScreen::BindComponents()
{
    using ClickHandler = void (GameScreen::*)(const IntrusivePtr<GUIComponent>&, int32_t, int32_t);
    const auto bind = [this](const char* component, int32_t event, ClickHandler handler) {
        SetHandler(component, event, [this, handler](const IntrusivePtr<GUIComponent>& clicked, int32_t x, int32_t y) {
            (this->*handler)(clicked, x, y);
        });
    };
    const auto run = [this](const char* component, int32_t event, std::function<void()> action) {
        SetHandler(component, event,
            [action = std::move(action)](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { action(); });
    };
    bind("menubutton", GUIComponent::kClick, &GameScreen::OnMenuClicked);
    bind("closechatbutton", GUIComponent::kClick, &GameScreen::OnCloseChatClicked);
    bind("cancelbutton", GUIComponent::kClick, &GameScreen::OnCancelClicked);
    bind("bonuspanelclosebtn", GUIComponent::kClick, &GameScreen::OnBonusPanelCloseClicked);
    petButton = GetComponent("flagbutton");
    bind("flagbutton", GUIComponent::kClick, &GameScreen::OnPetButtonClicked);
    ShowComponent(petButton, BattleController::Instance()->GetGameParams().header.gametype != kTutorialKind);
    chatRoot = GetComponent("chatroot");
    run("chatroot", GUIComponent::kOnHide, [this] { UpdateChatPrompt(); });
    run("chatroot", GUIComponent::kOnShow, [this] { UpdateChatPrompt(); });
    chatTabs = GetObject<GUITab>("chattab");
    editBox = GetObject<GUIEditBox>("editbox");
    messageList = GetObject<GUIEditBox>("messagelist");
    BindChat();
    chatButton = GetComponent("chatbutton");
    run("chatbutton", GUIComponent::kClick, [this] { OnChatButtonClicked(); });
    debugLabel = GetComponent("debugmsg");
    restTimerLabel = GetComponent("gameresttimer");
    ShowComponent(restTimerLabel, false);
    clanBonusPanel = GetComponent("clanbonuspanel");
    ShowComponent(clanBonusPanel, false);
    toolbar.Build(GetComponent("toolbar"));
    toolbar.apRow = GetComponent("value_ap");
    toolbar.apCounter = GetComponent("value_ap_counter");
    toolbar.weaponSlot1 = GetComponent("weaponslot1");
    toolbar.weaponSlot2 = GetComponent("weaponslot2");
    toolbar.weaponSlot2Hint = GetComponent("weaponslot2hint");
    if (toolbar.weaponSlot2Hint && toolbar.weaponSlot2Hint->GetNode())
        toolbar.weaponSlot2Hint->GetNode()->SetAlpha(0);
    toolbar.secondWeaponIcon = GetComponent("secondweaponicon");
    toolbar.inputBox = GetComponent("inputbox");
    toolbar.cinema = GetComponent("cinema");
    toolbar.endButton = GetComponent("endbutton");
    toolbar.nextUnitButton = GetComponent("nextunitbutton");
    toolbar.inventoryButton = GetComponent("inventorybutton");
    toolbar.swapWeaponButton = GetComponent("swapweaponbutton");
    bind("endbutton", GUIComponent::kClick, &GameScreen::OnEndTurnClicked);
    bind("nextunitbutton", GUIComponent::kClick, &GameScreen::OnNextUnitClicked);
    bind("inventorybutton", GUIComponent::kClick, &GameScreen::OnInventoryClicked);
    run("swapweaponbutton", GUIComponent::kMouseIn, [this] { ShowSecondWeapon(true); });
    run("swapweaponbutton", GUIComponent::kMouseOut, [this] { ShowSecondWeapon(false); });
    bind("swapweaponbutton", GUIComponent::kClick, &GameScreen::OnSwapWeaponClicked);
    bind("weaponslot1", GUIComponent::kClick, &GameScreen::OnWeaponSlot1Clicked);
    toolbar.playerList = GetObject<GUIList>("playerlist");
    if (toolbar.playerList) {
        toolbar.playerList->SetBackgroundColour(kPlayerListBackground);
        toolbar.playerList->EnableScrollBar(false);
        toolbar.playerList->SetSelectorColour(kPlayerListSelector);
    }
}

void GameScreen::BindChat()
{
    MessageManager& chat = GameClient::Instance()->messages;
    chat.BindGui(chatTabs, messageList, editBox);
    chat.HideChannels(kLobbyChannel);
    chat.RebuildTabs();
    if (!chat.FindChannel(kBattleTeamChannel))
        chat.CreateChannel(kBattleTeamChannel, true, false);
    if (!chat.FindChannel(kBattleCommonChannel))
        chat.CreateChannel(kBattleCommonChannel, true, true);
    chat.SetActiveChannel(chat.FindChannel(kBattleCommonChannel));
    ShowComponent(chatRoot, false);
}

void GameScreen::Execute()
{
    IntrusivePtr<GameScreen> self(this);
    GUIScreen::Execute();
    const int64_t now = CoreNow();
    if (now > lastRun + kThrottleMs) {
        lastRun = now;
        UpdateMinimap();
    }
    StepTurnTimer(now);
    StepRestTimer(now);
}

void GameScreen::ProcessInput()
{
    IntrusivePtr<GameScreen> self(this);
    GUIScreen::ProcessInput();
    if (IntrusivePtr<Mouse> mouse = InputManager::Instance()->GetMouse()) {
        mousePos = Vector2(static_cast<float>(mouse->GetX()) - ScreenWidth / 2,
            static_cast<float>(mouse->GetY()) - ScreenHeight / 2);
    }
}

void GameScreen::UpdateMinimap()
{
    BattleController& battle = *BattleController::Instance();
    if (!battle.visualMap || !battle.visualMap->GetMap())
        return;
    if (!toolbar.minimapBase)
        BuildMinimapBase();
    if (!toolbar.minimapBase)
        return;
    if (battle.minimapChanged) {
        battle.minimapChanged = false;
        if (toolbar.minimapContent) {
            // The controller may hand the same pictures again: they must not die with the old content.
            for (const IntrusivePtr<SceneNode>& picture : { battle.minimapNode, battle.minimapUnitsNode }) {
                if (picture && picture->GetParent() == toolbar.minimapContent.Get())
                    toolbar.minimapContent->Detach(picture, false);
            }
            toolbar.minimapContent->Kill(true);
        }
        toolbar.minimapContent = MakeCounted<SceneNode>();
        if (battle.minimapNode) {
            battle.minimapNode->SetPosition(0, 0, kMinimapPictureDepth);
            toolbar.minimapContent->Attach(battle.minimapNode);
        }
        if (battle.minimapUnitsNode) {
            battle.minimapUnitsNode->SetPosition(0, 0, kMinimapUnitsDepth);
            toolbar.minimapContent->Attach(battle.minimapUnitsNode);
        }
        toolbar.minimapContent->SetLayer(GetLayer(), true);
        toolbar.minimapBase->Attach(toolbar.minimapContent);
    }
    if (toolbar.minimapFrame) {
        const Map& map = *battle.visualMap->GetMap();
        const Vector2 centre = MapView::Instance()->GetScrollPositionInCells();
        toolbar.minimapFrame->SetPosition(static_cast<float>(map.width) / 2 - centre.x,
            static_cast<float>(map.height) / 2 - centre.y, kMinimapFrameDepth);
    }
}

void GameScreen::BuildMinimapBase()
{
    const VisualMap& visualMap = *BattleController::Instance()->visualMap;
    const Map& map = *visualMap.GetMap();
    const int32_t span = std::max(map.width, map.height);
    IntrusivePtr<SceneNode> base = visualMap.CreateMinimapNode();
    if (!base || span <= 0)
        return;
    toolbar.minimapBase = base;
    base->SetPositionVec(minimapCentre, true);
    base->SetLayer(GetLayer(), true);
    base->SetRotation(kMinimapRotation, true);
    base->SetUniformScale(kMinimapSpan / static_cast<float>(span));
    const float a = (1 + ScreenWidth * std::sqrt(2.0f) / (2 * MapView::kCellHalfWidth)) / 2;
    const float b = (1 + ScreenHeight * std::sqrt(2.0f) / (2 * MapView::kCellHalfHeight)) / 2;
    toolbar.minimapFrame
        = NodeTemplateCache::Instance()->CreateRectangleOutline(Vector2(-a, -b), Vector2(a, b), kMinimapFrameColour);
    if (toolbar.minimapFrame) {
        toolbar.minimapFrame->SetLayer(GetLayer(), true);
        toolbar.minimapFrame->SetRotation(kMinimapFrameRotation, true);
        base->Attach(toolbar.minimapFrame);
    }
    SceneGraph::Instance()->RegisterNode(base, true, true);
}

void GameScreen::StepTurnTimer(int64_t now)
{
    BattleController& battle = *BattleController::Instance();
    if (battle.turnPlayerId == 0 || turnRow < 0 || now <= lastTurnTick + kTurnTimerStepMs)
        return;
    const int64_t elapsed = lastTurnTick != 0 ? now - lastTurnTick : 0;
    lastTurnTick = now;
    const IntrusivePtr<PlayerItem> participant
        = battle.turnManager ? battle.turnManager->FindPlayer(battle.turnPlayerId) : nullptr;
    if (!participant)
        return;
    int64_t remaining = static_cast<int64_t>(participant->timeLeft) - elapsed;
    std::string prefix;
    if (remaining < 0) {
        remaining = 0;
        prefix = kOverdueTurnPrefix;
        if (IsOwnId(battle.turnPlayerId))
            battle.ClosePopups();
    }
    participant->timeLeft = static_cast<uint32_t>(remaining);
    const int64_t seconds = remaining / 1000;
    if (toolbar.playerList && static_cast<size_t>(turnRow) < playerRows.size()) {
        toolbar.playerList->SetLine(
            turnRow, prefix + MinutesAndSeconds(seconds) + " " + playerRows[static_cast<size_t>(turnRow)]);
    }
    if (seconds > kCountFromSeconds || seconds == s_lastCountShown || !IsOwnPlayer(participant->player))
        return;
    s_lastCountShown = static_cast<int32_t>(seconds);
    ++s_countsShown;
    ShowLastSecondsCount(s_lastCountShown);
    if (seconds <= kBeepFromSeconds) {
        if (IntrusivePtr<Sound> beep = SoundRepository::Instance()->GetSound(kBeepSound))
            beep->Play();
    }
}

void GameScreen::ShowLastSecondsCount(int32_t seconds)
{
    auto count = MakeCounted<SceneNode>();
    count->SetTimer(Application::Instance()->GetTimer(), true, true);
    const int64_t start = count->Now();
    BuildTextBlock(std::to_string(seconds), count, kCountFont, kCountColour, kCountShadowType, kCountShadowColour);
    count->SetUniformScale(kCountScale);
    count->AlignAt(Vector2(0, kCountY), SceneNode::kAlignHorizontalCentre, SceneNode::kAlignVerticalCentre, false);
    count->SetLifetime(kCountLifetimeMs);
    count->SetLayer(kCountLayer, true);
    count->SetAlpha(0);
    count->AddKeyframe(ColourKeyframe(start + kCountShownAtMs, kOpaqueWhite));
    count->AddKeyframe(ColourKeyframe(start + kCountFadesFromMs, kOpaqueWhite));
    count->AddKeyframe(ColourKeyframe(start + kCountLifetimeMs, kGameScreenClearWhite));
    SceneGraph::Instance()->RegisterNode(count, true, true);
}

void GameScreen::StepRestTimer(int64_t now)
{
    if (now <= lastRestTick + kRestTimerStepMs)
        return;
    const int64_t elapsed = lastRestTick != 0 ? now - lastRestTick : 0;
    if (restTimeMs > 0)
        restTimeMs -= elapsed;
    lastRestTick = now;
    if (!restTimerLabel)
        return;
    if (restTimeMs <= 0 || restTimeMs >= kRestShownBelowMs) {
        restTimerLabel->SetVisible(false);
        return;
    }
    const int64_t seconds = restTimeMs / 1000;
    restTimerLabel->GetCaptionStyle().font = seconds < kTenMinutesSeconds ? kRestFontLarge
        : seconds < kHalfHourSeconds                                     ? kRestFontMedium
                                                                         : kRestFontSmall;
    restTimerLabel->SetCaption(kRestCaptionPrefix + MinutesAndSeconds(seconds));
    restTimerLabel->SetVisible(true);
}

void GameScreen::SetOwnTurn(bool own)
{
    m_ownTurn = own;
    if (toolbar.endButton)
        toolbar.endButton->SetEnabled(own);
    if (toolbar.cinema)
        toolbar.cinema->SetEnabled(!own);
}

void GameScreen::RefreshUnitPanel(const IntrusivePtr<GameUnit>& unit)
{
    m_panelUnit = unit;
    ++m_panelRefreshes;
}

void GameScreen::ShowBattleNotice(const std::string& text, int32_t)
{
    if (!text.empty())
        m_notice = text;
}

void GameScreen::UpdateChatPrompt()
{
    const IntrusivePtr<GUIComponent>& line = toolbar.inputBox;
    if (!line)
        return;
    line->SetCaptionColor(sayToAll ? kPromptToAll : kPromptToTeam, false);
    const char* prompt = sayToAll ? "Screen.Game.saytoall" : "Screen.Game.saytofriend";
    line->SetCaption(IsComponentShown(chatRoot) ? std::string() : Text(prompt));
}

void GameScreen::OnChatButtonClicked()
{
    const IntrusivePtr<GUIComponent>& line = toolbar.inputBox;
    if (!line || line->IsOwnVisible())
        return;
    sayToAll = true;
    line->SetVisible(true);
    UpdateChatPrompt();
    if (!editBox)
        return;
    editBox->SetText("");
    editBox->SetTextColor(kChatLineColour);
    editBox->SetFocus(true);
}

void GameScreen::HideChat()
{
    ShowComponent(chatRoot, false);
    ShowComponent(toolbar.inputBox, false);
}

// The menu's one choice so far is leaving the battle.
void GameScreen::OnMenuClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    GameMenuScreen::ShowQuitPopup(nullptr);
}

void GameScreen::OnCloseChatClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    HideChat();
}

void GameScreen::OnCancelClicked(const IntrusivePtr<GUIComponent>& component, int32_t x, int32_t y)
{
    if (clanBonusPanel && clanBonusPanel->IsOwnVisible())
        clanBonusPanel->SetVisible(false);
    else if (IsComponentShown(toolbar.inputBox))
        toolbar.inputBox->SetVisible(false);
    else if (IsComponentShown(chatRoot))
        chatRoot->SetVisible(false);
    else
        OnMenuClicked(component, x, y);
}

void GameScreen::OnBonusPanelCloseClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    ShowComponent(clanBonusPanel, false);
}

void GameScreen::OnPetButtonClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->TogglePetCommandMode();
}

void GameScreen::OnEndTurnClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    auto popup = MakeCounted<PopupScreen>(kPopupConfirm, "");
    popup->SetMessageText(Text("Screen.Game.endturnpopup"), kEndTurnMessageFont, 0);
    popup->SetYesCallback(&GameScreen::OnEndTurnConfirmed);
    ScreenManager::Instance()->Push(popup, 0, true);
}

void GameScreen::OnEndTurnConfirmed(GUIScreen&)
{
    SendEndTurn();
}

void GameScreen::OnNextUnitClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->SelectNextUnit(true, false);
}

void GameScreen::OnInventoryClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController& battle = *BattleController::Instance();
    battle.OpenUnitInventory(battle.selectedUnitId);
}

void GameScreen::OnSwapWeaponClicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->RequestWeaponSwitch();
}

void GameScreen::OnWeaponSlot1Clicked(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    BattleController::Instance()->EnterSplashAttackMode();
}

void GameScreen::ShowActionPoints(const IntrusivePtr<GameUnit>& unit, int32_t mode, int32_t pendingCost)
{
    if (!unit)
        return;
    m_apMode = mode;
    m_apPendingCost = pendingCost;
}
