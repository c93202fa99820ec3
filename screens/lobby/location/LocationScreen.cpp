#include "screens/lobby/location/LocationScreen.h"

#include "battle/control/BattleController.h"
#include "battle/view/LevelupScreen.h"
#include "battle/view/HintScreen.h"
#include "battle/world/LocationArea.h"
#include "battle/world/LocationManager.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TransitionScreen.h"
#include "lobby/AbilityTypeNames.h"
#include "lobby/MSGData.h"
#include "lobby/MessageQueue.h"
#include "lobby/PrizeNotify.h"
#include "lobby/Tournament.h"
#include "media/SceneGraph.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/commerce/TourTimeScreen.h"
#include "screens/lobby/common/AmbienceManager.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr float kLobbyRowHeight = 17.0f;
constexpr float kPlayerCellWidth = 130.0f;
constexpr float kBlockpostCellWidth = 180.0f;
constexpr int32_t kBlockpostClanRows = 10;
constexpr int32_t kLobbyHintValue = 50;
constexpr uint32_t kLobbyGridSelector = 0xFF999999;
constexpr int32_t kLobbyGridSelected = 8;
constexpr int32_t kLobbyGridActivated = 15;
constexpr int32_t kLobbyGridRightClick = 2;
constexpr int32_t kLobbyTabChanged = 8;
constexpr float kRankButtonWidth = 50.0f;
constexpr float kRankButtonHeight = 44.0f;
constexpr float kGameTypeButtonSize = 92.0f;
constexpr int32_t kLobbyPanelType = 0;
constexpr int32_t kLobbyLabelType = 2;
constexpr int32_t kEffectLayer = 50;
constexpr size_t kTutorialProgress = 2;
constexpr size_t kBattleCounter = 8;
constexpr int16_t kClanCreateLevel = 5;
constexpr const char* kRankTypeTemplate = "/-gui/component/tabsheet-left-create.xml";
constexpr const char* kGameTypeMouseOut = "/-gui/component/gametype-mouseout.xml";
constexpr const char* kGameTypeIconFormat = "/-object/status/gametype%d.xml";

// The player and the grids' shared settings; a lobby is shown only with an own player.
Player* LobbyOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

int16_t LobbyOwnLevel()
{
    const Player* player = LobbyOwnPlayer();
    return player ? player->level : 1;
}

uint16_t LobbyTutorialProgress()
{
    const Player* player = LobbyOwnPlayer();
    return player ? player->shortValues[kTutorialProgress] : 0;
}

int64_t LobbyNow()
{
    return Application::Instance()->GetTimer()->GetTime();
}

void SetShown(const IntrusivePtr<GUIComponent>& component, bool shown)
{
    if (component)
        component->SetVisible(shown);
}

IntrusivePtr<SceneNode> StartLobbyEffect(const char* path, int32_t layer, const Vector3& position)
{
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(path, LobbyNow());
    if (!effect)
        return nullptr;
    effect->SetPositionVec(position, true);
    effect->SetLayer(layer, true);
    if (SceneGraph* graph = SceneGraph::Current())
        graph->RegisterNode(effect, true, true);
    // A spawner's own times are not moved: what it shows are the copies it emits.
    if (effect->HasPrototype())
        effect->TriggerSpawn(0, false);
    return effect;
}

}

const std::array<LocationScreen::PageRow, LocationScreen::kPageCount> LocationScreen::Pages = { {
    { "tutorialpage", "tutorialbutton", "Screen.Main.Tutorial", "#{btn_info}" },
    { "gamelistpage", "findgamebutton", "Screen.Main.JoinGame", "#{btn_find}" },
    { "newgamepage", "creategamebutton", "Screen.Main.CreateGame", "#{btn_attack}" },
    { "blockpostpage", "blockpostbutton", "Screen.Main.Outpost", "#{clanwar}" },
    { "unitspage", "unitsbutton", "Screen.Main.Units", "#{btn_squad}" },
    { "clanpage", "clanbutton", "Screen.Main.Clan", "#{shield}" },
    { "tournamentpage", "tournamentbutton", "Screen.Main.Tournament", "#{tournament32}" },
    { "ratingpage", "ratingbutton", "Screen.Main.ClanList", "#{btn_sort}" },
    { "locationpage", "locationbutton", "Screen.Main.Location", "#{btn_map}" },
} };

const std::array<LocationScreen::FirstVisitHint, 6> LocationScreen::FirstVisitHints = { {
    { 1, "hintpopup.tab_gamelist", 4 },
    { 2, "hintpopup.tab_newgame", 5 },
    { 4, "hintpopup.tab_units", 6 },
    { 7, "hintpopup.tab_rank", 8 },
    { 8, "hintpopup.tab_location", 9 },
    { 5, "hintpopup.tab_clan", 7 },
} };

LocationScreen::LocationScreen()
{
    name = ScreenNames[kLocationScreen];
    m_created = LobbyNow();
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kLocationScreen];
    GUIScreen::DefaultHintValue = kLobbyHintValue;
    RestoreNewGameParams();
    BindComponents();
    BuildPlayerGrids();
    BuildPageTable();
    BuildRankTypeButtons();
    BuildRankGrids();
    BuildGameTypeButtons();
    BuildGauge();
    BuildBlockpostClanGrid();
    BuildGameGrid();
    BindChat();
    LookUpRemaining();
    UpdateRandomBattlePanel(true);
}

LocationScreen::~LocationScreen()
{
    // A lobby left on the stack at exit may go after the client.
    if (!m_messageList || Singleton<GameClient>::IsDestroyed())
        return;
    MessageManager& chat = GameClient::Instance()->messages;
    if (chat.GetView() == m_messageList)
        chat.BindGui(nullptr, nullptr, nullptr);
}

void LocationScreen::RestoreNewGameParams()
{
    const UserSettings& settings = UserConfig::Instance()->settings;
    m_newGame.gametitle = settings.gameTitle;
    m_newGame.gametype = settings.gameType;
    m_newGame.timeout = settings.timeout;
    m_newGame.level_min = settings.levelMin;
    m_newGame.level_max = settings.levelMax;
    m_newGame.Validate(static_cast<int8_t>(LobbyOwnLevel()));
    m_gameNameBox = GetObject<GUIEditBox>("gamenameeditbox");
    if (m_gameNameBox)
        m_gameNameBox->SetText(m_newGame.gametitle);
}

void LocationScreen::BindComponents()
{
    m_clanEnlargeButton = GetComponent("clanenlargebtn");
    for (int32_t k = 0; k < kClanPowerCount; ++k) {
        IntrusivePtr<GUIComponent>& button = m_clanPowerButtons[static_cast<size_t>(k)];
        button = GetComponent("clanpowerbtn" + std::to_string(k));
        if (button)
            button->SetTag(k + 1);
    }
    m_createClanButton = GetComponent("createclanbutton");
    if (IntrusivePtr<GUIComponent> shop = GetComponent("shopbutton")) {
        shop->SetVisible(true);
        shop->SetEnabled(true);
    }
    m_marketButton = GetComponent("marketbutton");
    SetHandler("skiptutorialbtn", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnSkipTutorial(); });
    SetHandler("privatesaybutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnPrivateSay(); });
    m_sayButton = GetComponent("saybutton");
    SetHandler("saybutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnSay(); });
    m_separator = GetComponent("hline");
    static const char* const kListTabs[kPlayerListCount]
        = { "playerlistall", "playerlistfriend", "playerlistignore", "playerlistclan" };
    for (int32_t k = 0; k < kPlayerListCount; ++k) {
        IntrusivePtr<GUIComponent>& tab = m_playerListTabs[static_cast<size_t>(k)];
        tab = GetComponent(kListTabs[k]);
        if (tab) {
            tab->SetVisible(true);
            tab->SetTag(k);
        }
    }
    for (const char* help : { "bp_helpteam0", "bp_helpteam1" })
        SetHandler(help, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnBlockpostHelp(button); });
    m_inputBox = GetObject<GUIEditBox>("inputbox");
    m_messageList = GetObject<GUIEditBox>("messagelist");
    m_chatTabs = GetObject<GUITab>("chattab");
}

IntrusivePtr<GUIGrid> LocationScreen::MakeGrid(
    GUIComponent& parent, int32_t columns, int32_t rows, float cellWidth, float cellHeight, const Vector3& position)
{
    auto grid = MakeCounted<GUIGrid>(parent, columns, rows, cellWidth, cellHeight);
    grid->SetBackgroundColor(0);
    grid->SetSelectorColor(kLobbyGridSelector, 0);
    grid->SetCellColors(0, 0);
    grid->SetSelectable(true);
    if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
        root->SetPositionVec(position);
    return grid;
}

void LocationScreen::BuildPlayerGrids()
{
    IntrusivePtr<GUIComponent> root = GetComponent("playerlistroot");
    if (!root)
        return;
    const auto rows = static_cast<int32_t>(std::floor((ScreenHeight - 152.0f) / kLobbyRowHeight + 0.5f));
    for (IntrusivePtr<GUIGrid>& grid : m_playerGrids) {
        grid = MakeGrid(*root, 1, rows, kPlayerCellWidth, kLobbyRowHeight, Vector3(-6, 0, -1));
        if (IntrusivePtr<GUIComponent> gridRoot = grid->GetRoot())
            gridRoot->SetVisible(false);
    }
}

void LocationScreen::BuildPageTable()
{
    for (int32_t page = 0; page < kPageCount; ++page) {
        const PageRow& row = Pages[static_cast<size_t>(page)];
        Shared.pageCaptions[static_cast<size_t>(page)] = Text(row.captionKey);
        IntrusivePtr<GUIComponent>& component = m_pages[static_cast<size_t>(page)];
        component = GetComponent(row.page);
        if (component)
            component->SetTag(page);
        IntrusivePtr<GUIComponent>& button = m_pageButtons[static_cast<size_t>(page)];
        button = GetComponent(row.button);
        if (!button)
            continue;
        button->SetTag(page);
        SetHandler(row.button, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnPageButton(clicked); });
    }
    const int16_t level = LobbyOwnLevel();
    const bool tutorialStarted = LobbyTutorialProgress() >= 1;
    SetShown(m_pageButtons[8], level > 1);
    SetShown(m_pageButtons[7], level > 2);
    SetShown(m_pageButtons[1], tutorialStarted);
    SetShown(m_pageButtons[2], tutorialStarted);
    SetShown(m_pageButtons[0], !tutorialStarted);
}

void LocationScreen::BuildRankTypeButtons()
{
    IntrusivePtr<GUIComponent> root = GetComponent("ranktyperoot");
    if (!root)
        return;
    for (int32_t k = 0; k < kRankTypeCount; ++k) {
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(
            *root, NodeTemplateCache::Instance()->Spawn(kRankTypeTemplate, 0), GUIComponent::kTypeButton);
        button->SetWidth(static_cast<int32_t>(kRankButtonWidth));
        button->SetHeight(static_cast<int32_t>(kRankButtonHeight));
        button->SetForceHint(true);
        button->SetTag(k);
        m_rankTypeButtons[static_cast<size_t>(k)] = button;
    }
    m_rankTabs = GetObject<GUITab>("ranktab");
    if (m_rankTabs)
        m_rankTabs->SetWidth(ScreenWidth - 250.0f);
}

void LocationScreen::BuildRankGrids()
{
    IntrusivePtr<GUIComponent> page = GetComponent("ratingpage");
    if (!page)
        return;
    const float height = 0.5f * ScreenHeight - 55.0f;
    for (int32_t group = 0; group < 2; ++group) {
        const int32_t count = group == 0 ? kClanRankGrids : kPlayerRankGrids;
        for (int32_t index = 0; index < count; ++index) {
            auto grid = MakeCounted<GUIGrid>(*page, ScreenWidth - 280.0f, height);
            grid->SetBackgroundColor(0);
            grid->SetSelectorColor(kLobbyGridSelector, 0);
            grid->SetCellColors(0, 0);
            grid->SetSelectable(true);
            grid->SetUserData(index);
            if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
                root->SetPositionVec(Vector3(-79, 57 - 0.5f * height, -1));
            m_rankGrids.push_back(grid);
        }
    }
}

void LocationScreen::BuildGameTypeButtons()
{
    IntrusivePtr<GUIComponent> page = GetPage(2);
    if (!page)
        return;
    for (int32_t k = 0; k < kGameTypeCount; ++k) {
        IntrusivePtr<GUIComponent> button = GUIComponent::ConstructChild(
            *page, NodeTemplateCache::Instance()->Spawn(kGameTypeMouseOut, 0), GUIComponent::kTypeButton);
        button->SetVisible(false);
        button->SetForceHint(true);
        button->SetWidth(static_cast<int32_t>(kGameTypeButtonSize));
        button->SetHeight(static_cast<int32_t>(kGameTypeButtonSize));
        button->SetTag(k);
        char path[64];
        std::snprintf(path, sizeof(path), kGameTypeIconFormat, k);
        GUIComponent::ConstructChild(*button, NodeTemplateCache::Instance()->Spawn(path, 0), kLobbyPanelType);
        IntrusivePtr<GUIComponent> caption = GUIComponent::ConstructChild(*button, nullptr, kLobbyLabelType);
        caption->SetPositionVec(Vector3(0, 56, -1));
        caption->GetCaptionStyle().color = 0xFFFFFFFF;
        caption->GetCaptionStyle().shadowColor = 0xFF000000;
        caption->SetCaption(GetGameTypeText(k));
        m_gameTypeButtons[static_cast<size_t>(k)] = button;
    }
}

void LocationScreen::BuildGauge()
{
    IntrusivePtr<GUIComponent> page = GetPage(4);
    if (!page)
        return;
    m_gauge = MakeCounted<ExpirienceGauge>(page);
    m_gauge->playEffects = false;
    m_gauge->SetPosition(Vector3(-130, 116, -2));
}

void LocationScreen::BuildBlockpostClanGrid()
{
    IntrusivePtr<GUIComponent> page = GetPage(3);
    IntrusivePtr<GUIComponent> clans = page ? page->FindChild("blockpostclans", true) : nullptr;
    if (clans)
        m_blockpostClanGrid = MakeGrid(
            *clans, 1, kBlockpostClanRows, kBlockpostCellWidth, kLobbyRowHeight, Vector3(-10, 100, -1));
}

void LocationScreen::BuildGameGrid()
{
    IntrusivePtr<GUIComponent> page = GetPage(1);
    if (!page)
        return;
    const float height = 0.5f * ScreenHeight - 55.0f;
    const auto rows = static_cast<int32_t>(std::floor(height / kLobbyRowHeight + 0.5f));
    m_gameGrid = MakeGrid(
        *page, 1, rows, ScreenWidth - 240.0f, kLobbyRowHeight, Vector3(-100, 43 - 0.5f * height, -1));
}

void LocationScreen::BindChat()
{
    MessageManager& chat = GameClient::Instance()->messages;
    if (m_chatTabs)
        m_chatTabs->SetWidth(ScreenWidth - 260.0f);
    chat.BindGui(m_chatTabs, m_messageList, m_inputBox);
    chat.RemoveChannels("$bc");
    chat.RemoveChannels("$bt");
    chat.HideChannels("");
    chat.RebuildTabs();
}

void LocationScreen::LookUpRemaining()
{
    m_joinGameButton = GetComponent("joingamebutton");
    m_areaRoot = GetComponent("arearoot");
    static const char* const kTourNames[kTourComponentCount] = { "tour_settingsbutton", "tour_getinfobutton",
        "tour_joinbutton", "tour_rules", "tour_state", "tour_battle", "tour_joinstatus" };
    for (int32_t k = 0; k < kTourComponentCount; ++k)
        m_tourComponents[static_cast<size_t>(k)] = GetComponent(kTourNames[k]);
    const Player* player = LobbyOwnPlayer();
    SetShown(m_tourComponents[0], player && (player->flags & 0x0080) != 0);
}

void LocationScreen::SelectPage(int32_t page)
{
    Shared.currentPage = page;
    LayoutPageButtons();
    UpdatePlayerInfo();
    UpdateTournamentPanel();
    UpdateClanPanel();
    UpdateGameTypeSwitch();
    UpdateRankGrids();
    if (m_areaRoot) {
        if (IntrusivePtr<SceneNode> node = m_areaRoot->GetNode())
            node->DetachAll();
    }
    if (Shared.currentPage == kPageLocation)
        BuildAreaMap();
}

void LocationScreen::OnPageButton(const IntrusivePtr<GUIComponent>& button)
{
    if (button)
        SelectPage(static_cast<int32_t>(button->GetTag()));
}

void LocationScreen::RefreshLocation(bool force)
{
    const int64_t now = LobbyNow();
    GameClient* client = GameClient::Instance();
    const Player* player = LobbyOwnPlayer();
    const uint16_t areaId = player ? player->locationId : kNoArea;
    client->currentArea = player ? LocationManager::Instance()->GetArea(static_cast<int16_t>(areaId)) : nullptr;
    if (areaId != m_lastArea && client->currentArea)
        RefreshArea(*client->currentArea);
    m_lastArea = areaId;

    bool filled = false;
    for (int32_t kind = 0; kind < kPlayerListCount; ++kind) {
        const auto slot = static_cast<size_t>(kind);
        bool& changed = client->playerListDirty[slot];
        if (!force && !(changed && m_lastListFill[slot] + kListRefreshMs < now))
            continue;
        changed = false;
        m_lastListFill[slot] = now;
        FillPlayerList(kind);
        if (kind == 0)
            UpdateOnlineCounter();
        filled = true;
    }
    if (filled) {
        UpdatePlayerListTabs();
        UpdateCreateClanButton();
    }
}

void LocationScreen::RefreshArea(const LocationArea& area)
{
    AmbienceManager::Instance()->ShowAreaBackground(GetLayer(), area.id, true);
    const bool blockpostArea = area.blockpost != nullptr;
    const bool open = LobbyTutorialProgress() >= 1 && !blockpostArea;
    SetShown(m_pageButtons[1], open);
    SetShown(m_pageButtons[2], open);
    SetShown(m_pageButtons[3], blockpostArea);
    Shared.pageButtonShown[1] = open;
    Shared.pageButtonShown[2] = open;
    Shared.pageButtonShown[3] = blockpostArea;
    LayoutPageButtons();

    MessageManager& chat = GameClient::Instance()->messages;
    chat.HideChannels("");
    IntrusivePtr<MsgChannelData> channel = chat.FindChannel("");
    if (!channel)
        channel = chat.CreateChannel("", true, false);
    if (channel) {
        chat.SetActiveChannel(channel);
        channel->CreateTab(true);
    }
    UpdateBlockpostPanel();
    UpdateGameTypeButtons();
}

void LocationScreen::UpdateCreateClanButton()
{
    const Player* player = LobbyOwnPlayer();
    if (!m_createClanButton || !player)
        return;
    m_createClanButton->SetVisible(player->clanId == 0 && player->level >= kClanCreateLevel);
    const int32_t ability = FindAbilityType("clancreate");
    const bool enabled = ability >= 0 && player->abilities->GetValue(ability) > 0;
    m_createClanButton->SetEnabled(enabled);
    if (!enabled)
        m_createClanButton->SetHint(Text("Stat.createclanbtn_hint"));
}

void LocationScreen::Execute()
{
    GUIScreen::Execute();
    if (!m_firstRunDone) {
        m_firstRunDone = true;
        GameClient::Instance()->SetPauseIncoming(false);
        SelectPage(Shared.currentPage);
        UpdatePlayerListTabs();
        SelectPlayerList(0);
        SelectRankGroup(0);
        UpdateTutorialButtons();
    }
    GameClient::Instance()->messages.Update();
    ShowPopup();
}

bool LocationScreen::ShowPopup()
{
    GameClient* client = GameClient::Instance();
    const Player* player = LobbyOwnPlayer();
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    if (client->previousLevel == 0 || !player || !top || top->name != ScreenNames[kLocationScreen])
        return false;
    ScreenManager* screens = ScreenManager::Instance();
    if (IntrusivePtr<PrizeNotify> notice = PrizeNotifyQueue::Instance()->Pop()) {
        screens->Push(MakeCounted<RewardScreen>(notice), 0, true);
        return true;
    }
    if (client->previousLevel < player->level) {
        screens->Push(MakeCounted<LevelupScreen>(), 0, true);
        client->previousLevel = player->level;
        return true;
    }
    const Tournament* tournament = client->tournament.Get();
    if (tournament && tournament->matchState.state == TournamentMatchState::kStateMatch
        && tournament->matchState.gameMask == 0) {
        screens->Push(MakeCounted<TourTimeScreen>(), 0, true);
        return true;
    }
    return false;
}

void LocationScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    const int64_t now = LobbyNow();
    const FrameInput& input = GetInput();
    Shared.pointerX = static_cast<int16_t>(input.x);
    Shared.pointerY = static_cast<int16_t>(input.y);
    Shared.previousPointerX = Shared.pointerX;
    Shared.previousPointerY = Shared.pointerY;
    Shared.leftWasDown = input.leftDown;
    const bool enterPressed = input.key == kEnterKey && Shared.previousKey != kEnterKey;
    Shared.previousKey = input.key;

    if (Shared.firstInputPending) {
        ShowWelcome();
        for (int32_t page = 0; page < kPageCount; ++page) {
            const IntrusivePtr<GUIComponent>& button = m_pageButtons[static_cast<size_t>(page)];
            Shared.pageButtonShown[static_cast<size_t>(page)] = button && button->IsVisible();
        }
        return;
    }
    PlayPageButtonEffects();
    ShowFirstVisitHint();
    if (enterPressed && m_sayButton)
        m_sayButton->Click(true);
    RefreshLocation(false);
    UpdateRandomBattlePanel(false);
    ShowStar(now);
    ShowGameTip(now);
    BlinkMarket(now);
}

bool LocationScreen::ShowWelcome()
{
    Shared.firstInputPending = false;
    const Player* player = LobbyOwnPlayer();
    bool& welcomed = UserConfig::Instance()->settings.descriptionShown[0];
    welcomed = player && player->counters[kBattleCounter] > 0;
    if (welcomed)
        return false;
    welcomed = true;
    auto popup = MakeCounted<PopupScreen>(kPopupInfo, "");
    popup->SetMessageText(Text("gamehint.welcome"), 0, 0);
    ScreenManager::Instance()->Push(popup, 0, true);
    return true;
}

void LocationScreen::PlayPageButtonEffects()
{
    for (int32_t page = 0; page < kPageCount; ++page) {
        const IntrusivePtr<GUIComponent>& button = m_pageButtons[static_cast<size_t>(page)];
        const bool visible = button && button->IsVisible();
        bool& shown = Shared.pageButtonShown[static_cast<size_t>(page)];
        if (visible == shown)
            continue;
        shown = visible;
        if (visible)
            StartLobbyEffect(kSheetAppearsPath, kEffectLayer, button->GetWorldPosition() - Vector3(0, 0, -10));
    }
}

void LocationScreen::ShowFirstVisitHint()
{
    std::array<bool, UserSettings::kDescriptionKeys>& flags = UserConfig::Instance()->settings.descriptionShown;
    for (const FirstVisitHint& hint : FirstVisitHints) {
        if (hint.page != Shared.currentPage || flags[hint.flag])
            continue;
        flags[hint.flag] = true;
        ScreenManager::Instance()->Push(MakeCounted<HintScreen>(Text(hint.textKey)), 0, true);
        return;
    }
}

void LocationScreen::ShowStar(int64_t now)
{
    if (starWidth <= 1 || starHeight <= 1)
        return;
    if (starPage != kStarOnEveryPage && starPage != Shared.currentPage)
        return;
    if (now <= m_lastStar + kStarPeriodMs)
        return;
    m_lastStar = now;
    const float x = starPosition.x + static_cast<float>(starWidth / 2 - std::rand() % starWidth);
    const float y = starPosition.y + static_cast<float>(starHeight / 2 - std::rand() % starHeight);
    StartLobbyEffect(kStarPath, GetLayer(), Vector3(x, y, -100));
}

void LocationScreen::ShowGameTip(int64_t now)
{
    if (Shared.lastTipTime != 0 && now <= Shared.lastTipTime + kTipPeriodMs)
        return;
    Shared.lastTipTime = now;
    const int32_t count = std::atoi(Text("gametip.count").c_str());
    if (count < 1)
        return;
    const int32_t tip = std::rand() % count + 1;
    MessageQueue* queue = MessageQueue::Instance();
    queue->Push(MakeCounted<MSGData>("", "$sd", "#{warning16}" + Text("gametip.rule" + std::to_string(tip))));
    if (GameClient::Instance()->messages.FindChannel("$t"))
        queue->Push(MakeCounted<MSGData>("", "$t", Text("msg.tradewarn")));
}

void LocationScreen::BlinkMarket(int64_t)
{
    // The reminder of a concluded deal comes with the market's page.
}

void LocationScreen::OnBecameTop()
{
    GUIScreen::OnBecameTop();
    UpdateRandomBattlePanel(true);
}

void LocationScreen::LayoutPageButtons()
{
    auto buttonShown = [this](int32_t page) {
        const IntrusivePtr<GUIComponent>& button = m_pageButtons[static_cast<size_t>(page)];
        return button && button->IsVisible();
    };
    if (!buttonShown(Shared.currentPage)) {
        for (int32_t page = 0; page < kPageCount; ++page) {
            if (buttonShown(page)) {
                Shared.currentPage = page;
                break;
            }
        }
    }
    for (int32_t page = 0; page < kPageCount; ++page)
        SetShown(m_pages[static_cast<size_t>(page)], page == Shared.currentPage);
}

void LocationScreen::UpdateRandomBattlePanel(bool)
{
    ++randomBattlePanelUpdates;
}

void LocationScreen::UpdateBlockpostPanel()
{
    ++blockpostPanelUpdates;
}

void LocationScreen::UpdatePlayerInfo()
{
    ++playerInfoUpdates;
}

void LocationScreen::UpdateClanPanel()
{
    ++clanPanelUpdates;
}

void LocationScreen::UpdateOnlineCounter()
{
    ++onlineCounterUpdates;
}

void LocationScreen::UpdateTournamentPanel()
{
    ++tournamentPanelUpdates;
}

void LocationScreen::UpdateGameInfo()
{
    ++gameInfoUpdates;
    shownGameIds.clear();
    const GameClient* client = GameClient::Instance();
    const bool hideIgnored = UserConfig::Instance()->settings.ignore[UserSettings::kIgnoreGameCreate];
    for (const IntrusivePtr<GameParamsHeader>& game : gameList->GetHeaders()) {
        if (hideIgnored && client->IsInPlayerList(GameClient::kListIgnore, game->creatorNick))
            continue;
        shownGameIds.push_back(game->gameId);
    }
}

void LocationScreen::FillPlayerList(int32_t kind)
{
    if (kind >= 0 && kind < kPlayerListCount)
        ++playerListFills[static_cast<size_t>(kind)];
}

void LocationScreen::UpdatePlayerListTabs() { }

void LocationScreen::SelectPlayerList(int32_t kind)
{
    currentPlayerList = kind;
}

void LocationScreen::SelectRankGroup(int32_t group)
{
    currentRankGroup = group;
}

void LocationScreen::UpdateTutorialButtons() { }

void LocationScreen::UpdateGameTypeSwitch() { }

void LocationScreen::UpdateGameTypeButtons() { }

void LocationScreen::UpdateRankGrids() { }

void LocationScreen::BuildAreaMap() { }

void LocationScreen::OnSay() { }

void LocationScreen::OnPrivateSay() { }

void LocationScreen::OnSkipTutorial() { }

void LocationScreen::OnBlockpostHelp(const IntrusivePtr<GUIComponent>&) { }

void SwitchToLocationAction::Execute()
{
    BattleController::Instance()->EndBattle();
    auto location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    location->RefreshLocation(true);
}

void SwitchToLocationScreen()
{
    GameClient::Instance()->SetPauseIncoming(true);
    BattleController::Instance()->ClosePopups();
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    // A room without a layout goes with the transition's removal of the top screen.
    if (top && top->name == ScreenNames[kPreGameScreen] && top->IsGUIScreen())
        static_cast<GUIScreen*>(top.Get())->Close(nullptr);
    auto transition = MakeCounted<TransitionScreen>(true);
    transition->SetAction(std::make_unique<SwitchToLocationAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
