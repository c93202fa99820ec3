/*
 * Builds the lobby from its layout and keeps it current while it is open. SwitchToLocationScreen
 * pauses incoming traffic and hands a transition the action that ends the battle, pushes a new
 * LocationScreen and forces its first refresh. The constructor looks components up by name and
 * fits them with grids, buttons and handlers, and the first Execute resumes the traffic and
 * selects the page, player list and rank group. From then on Execute updates the chat and offers
 * popups, while ProcessInput polls the keyboard, refills changed lists and runs the timed effects.
 * The current page, the button visibility and several timers are kept in Shared, and component
 * tags carry the index that the click handlers act on.
 */
#include "screens/lobby/location/LocationScreen.h"

#include "battle/control/BattleController.h"
#include "battle/view/HintScreen.h"
#include "battle/view/LevelupScreen.h"
#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "client/config/UserConfig.h"
#include "core/app/Application.h"
#include "gui/EventData.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/PopupScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextBlock.h"
#include "gui/TransitionScreen.h"
#include "media/SceneGraph.h"
#include "media/SpriteGeometry.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "media/input/Keyboard.h"
#include "model/lobby/MSGData.h"
#include "model/lobby/MarketPage.h"
#include "model/lobby/MessageQueue.h"
#include "model/lobby/PrizeNotify.h"
#include "model/lobby/Tournament.h"
#include "model/world/LocationArea.h"
#include "model/world/LocationManager.h"
#include "rules/AbilityTypeNames.h"
#include "rules/GameRules.h"
#include "screens/commerce/RewardScreen.h"
#include "screens/commerce/TourTimeScreen.h"
#include "screens/lobby/common/AmbienceManager.h"
#include "screens/lobby/common/DottedLine.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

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
// Two lines of the game type's name under its button.
constexpr float kGameTypeCaptionHeight = 32.0f;
constexpr int32_t kLobbyPanelType = 0;
constexpr int32_t kLobbyLabelType = 2;
constexpr int32_t kEffectLayer = 50;
constexpr size_t kTutorialProgress = Player::kShortTutorialProgress;
constexpr size_t kBattleCounter = 8;
constexpr int16_t kClanCreateLevel = 5;
// The top byte is the opacity: 0xAA is two thirds. The faded colour below keeps the same green at
// opacity zero, so the flash grows transparent without changing its hue.
constexpr uint32_t kMarketFlashColor = 0xAA00FF00;
constexpr uint32_t kMarketFlashFaded = 0x0000FF00;
constexpr int64_t kMarketFlashMs = 500;
constexpr const char* kRankTypeTemplate = "/-gui/component/tabsheet-left-create.xml";
constexpr const char* kRankTypeHighlighted = "/-gui/component/tabsheet-left-highlighted.xml";
constexpr const char* kRankTypeSelected = "/-gui/component/tabsheet-left-selected.xml";
constexpr const char* kGameTypeMouseIn = "/-gui/component/gametype-mousein.xml";
constexpr const char* kGameTypeMouseOut = "/-gui/component/gametype-mouseout.xml";
constexpr const char* kGameTypeIconFormat = "/-object/status/gametype%d.xml";

// The player and the grids' shared settings; a lobby is shown only with an own player.
Player* LobbyOwnPlayer()
{
    return GameClient::Instance()->ownPlayer.Get();
}

// Without a player the level counts as 1, which keeps the location and ranking buttons hidden in
// BuildPageTable and still gives the new game settings a level to be validated against.
int16_t LobbyOwnLevel()
{
    const Player* player = LobbyOwnPlayer();
    return player ? player->level : 1;
}

// Zero stands for a tutorial not yet started. The same value is returned without a player, so the
// find game and create game buttons stay hidden in that case too.
uint16_t LobbyTutorialProgress()
{
    const Player* player = LobbyOwnPlayer();
    return player ? player->shortValues[kTutorialProgress] : 0;
}

// Every grid of the lobby: no background or cell colours, a grey selector, selectable, at its place in the parent.
IntrusivePtr<GUIGrid> StyleLobbyGrid(const IntrusivePtr<GUIGrid>& grid, const Vector3& position)
{
    grid->SetBackgroundColor(0);
    grid->SetSelectorColor(kLobbyGridSelector, 0);
    grid->SetCellColors(0, 0);
    grid->SetSelectable(true);
    // The place is given to the grid's root component. A grid without a root is still returned
    // with its colours set, but the position is dropped.
    if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
        root->SetPositionVec(position);
    return grid;
}

// Double clicks on the player and game grids come through here, so they take the same path as the
// button itself. A layout without that button makes the double click do nothing.
void ClickIfPresent(const IntrusivePtr<GUIComponent>& button)
{
    if (button)
        button->Click(true);
}

// The rank tab strip's switch: the tab's index is the rank group.
void OnRankTab(const IntrusivePtr<GUITab>& tabs, int32_t index)
{
    // The cast of a null pointer gives null, so a missing strip and a strip on some other kind of
    // screen both end here without a switch.
    if (auto* lobby = dynamic_cast<LocationScreen*>(tabs ? tabs->GetScreen() : nullptr))
        lobby->SelectRankGroup(index);
}

// The looks of a button built here: each GUI event shows a copy of its node template.
void BindLooks(GUIComponent& button, std::initializer_list<std::pair<int32_t, const char*>> looks)
{
    NodeTemplateCache* templates = NodeTemplateCache::Instance();
    for (const auto& [event, path] : looks)
        button.BindEvent(event, MakeCounted<EventData>(nullptr, nullptr, templates->CreateNode(path)));
}

// Spawns the template with the current time, places it and hands it to the current scene graph.
// The result is null when the template can't be spawned; callers here ignore it, so a missing
// effect leaves the lobby working without it.
IntrusivePtr<SceneNode> StartLobbyEffect(const char* path, int32_t layer, const Vector3& position)
{
    IntrusivePtr<SceneNode> effect = NodeTemplateCache::Instance()->Spawn(path, CoreNow());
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

namespace {

constexpr int32_t kPlayerRowFont = 0;
constexpr float kPlayerNickWidth = 125.0f;
constexpr int32_t kAllListColorMode = 2;
constexpr int32_t kOtherListColorMode = 3;
constexpr uint32_t kPlayerRowColor = 0xFFFFFFFF;
constexpr int32_t kPlayerRowShadowType = -1;
constexpr uint32_t kPlayerRowShadowColor = 0xFF000000;
constexpr float kPlayerRowTextX = -64.0f;
constexpr float kPlayerRowTextY = -9.0f;
constexpr float kPlayerRowTextZ = -0.2f;
constexpr float kListSeparatorWidth = 152.0f;
// The line's right end lies at 69, so with a width of 152 it reaches back to 69 - 152 = -83, well
// to the left of the text, which starts at -64.
constexpr float kListSeparatorX = 69.0f;
constexpr float kListSeparatorY = 9.0f;
// The icon kinds of the nick line: the clan list's member mark and the blockpost's two sides.
constexpr int32_t kIconNone = 0;
constexpr int32_t kIconClanMember = 3;
// The two sides take consecutive kinds, 4 for side 0 and 5 for side 1, because PlayerRowIconKind
// adds the side to this value.
constexpr int32_t kIconDefenceSide = 4;

// The all list leaves out ignored players while the option says so, and invisible players the viewer does not
// outrank or match.
bool HiddenFromAllList(const PlayerTag& tag, int32_t ownStatus, bool hideIgnored)
{
    if (hideIgnored && GameClient::Instance()->IsInPlayerList(GameClient::kListIgnore, tag.nick))
        return true;
    // The test for a status other than zero matters when both levels are zero: 0 >= 0 alone would
    // show a hidden player to an ordinary viewer. With status 2 the viewer sees hidden players of
    // level 1 and 2, but not of level 3.
    return (tag.flags & PlayerTag::kFlagHidden) != 0 && !(ownStatus != 0 && ownStatus >= PlayerStatusLevel(tag.flags));
}

int32_t PlayerRowIconKind(int32_t kind, const PlayerTag& tag)
{
    const GameClient* client = GameClient::Instance();
    switch (kind) {
    case GameClient::kListLocation: {
        // Minus one covers a location without blockpost data. A player on either side gets that
        // side's icon; the relation to the viewer decides only when no side was found.
        const int32_t side = client->blockpostInfo ? client->blockpostInfo->FindSide(tag.nick) : -1;
        if (side == 0 || side == 1)
            return kIconDefenceSide + side;
        return client->GetRelation(tag.nick);
    }
    case GameClient::kListClan:
        return kIconClanMember;
    default:
        return kIconNone;
    }
}

// Players elsewhere follow those in the location; offline friends and clan members follow the others.
bool StartsSecondGroup(int32_t kind, const PlayerTag& tag)
{
    // Judges one tag by itself. FillPlayerList asks it only until the first match, so the split is
    // right as long as the block holds the tags of the second group after the others.
    switch (kind) {
    case GameClient::kListLocation:
        return tag.locationState != PlayerTag::kStateInLocation;
    case GameClient::kListFriends:
    case GameClient::kListClan:
        return tag.locationState == PlayerTag::kStateOffline;
    default:
        return false;
    }
}

IntrusivePtr<SceneNode> MakeListSeparator()
{
    // Held at its right end, the line runs across the whole row.
    IntrusivePtr<SceneNode> line = MakeDottedLine(kListSeparatorWidth, Vector2(kListSeparatorWidth, 0));
    line->SetPosition(kListSeparatorX, kListSeparatorY, 0);
    return line;
}

// A player list's row: the nick line, under the separator that opens the list's second group.
IntrusivePtr<SceneNode> MakePlayerRow(const std::string& line, bool separated)
{
    // The text gets a node of its own so that its offset does not move the separator, whose
    // coordinates are relative to the row.
    auto row = MakeCounted<SceneNode>();
    auto text = MakeCounted<SceneNode>();
    BuildTextBlock(line, text, kPlayerRowFont, kPlayerRowColor, kPlayerRowShadowType, kPlayerRowShadowColor);
    text->SetPosition(kPlayerRowTextX, kPlayerRowTextY, kPlayerRowTextZ);
    row->Attach(text);
    if (separated)
        row->Attach(MakeListSeparator());
    return row;
}

}

// The position in this table is the page number used throughout: in the button tags, in GetPage,
// in the first visit hints and in plain indices such as m_pageButtons[3] for the blockpost. Moving
// a row means changing all of these. The columns are the page component, its button, the caption's
// text key and the icon.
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

// Each entry holds a page number, a text key and an index into the user's descriptionShown flags.
// The flags here run from 4 to 9 and must stay distinct, or one hint would suppress another; flag
// 0 belongs to ShowWelcome.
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
    // Set ahead of the load, so that a screen whose layout fails to load still carries its name.
    name = ScreenNames[kLocationScreen];
    m_created = CoreNow();
    // The steps below work on components of the layout. When it fails to load, construction ends
    // here with the component members unbound, which is why the methods test them before use.
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kLocationScreen];
    // A setting of GUIScreen as a class and not of this object, so it stays in force after the
    // lobby is gone until something else sets it.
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
    // Needs the tab strip, message list and input box that BindComponents found. Moved ahead of
    // it, this would bind the chat to null components.
    BindChat();
    LookUpRemaining();
    BindGameList();
    UpdateRandomBattlePanel(true);
}

LocationScreen::~LocationScreen()
{
    // A lobby left on the stack at exit may go after the client.
    if (!m_messageList || Singleton<GameClient>::IsDestroyed())
        return;
    MessageManager& chat = GameClient::Instance()->messages;
    // Another lobby may have bound its own message list before this one is destroyed. Unbinding
    // without this comparison would cut the chat off from the newer screen.
    if (chat.GetView() == m_messageList)
        chat.BindGui(nullptr, nullptr, nullptr);
}

void LocationScreen::RestoreNewGameParams()
{
    const UserSettings& settings = UserConfig::Instance()->settings;
    GameParamsHeader& header = m_newGame.header;
    header.gametitle = settings.gameTitle;
    header.gametype = settings.gameType;
    header.timeout = settings.timeout;
    header.level_min = settings.levelMin;
    header.level_max = settings.levelMax;
    // Runs after the saved fields are copied, as they may not suit the player's present level, and
    // before the title goes into the edit box, which therefore shows the title as Validate left
    // it.
    header.Validate(static_cast<int8_t>(LobbyOwnLevel()));
    m_gameNameBox = GetObject<GUIEditBox>("gamenameeditbox");
    if (m_gameNameBox)
        m_gameNameBox->SetText(header.gametitle);
}

void LocationScreen::BindComponents()
{
    m_clanEnlargeButton = GetComponent("clanenlargebtn");
    for (int32_t k = 0; k < kClanPowerCount; ++k) {
        IntrusivePtr<GUIComponent>& button = m_clanPowerButtons[static_cast<size_t>(k)];
        button = GetComponent("clanpowerbtn" + std::to_string(k));
        // Names count from 0 but tags from 1: clanpowerbtn0 carries tag 1.
        if (button)
            button->SetTag(k + 1);
    }
    BindClanPage();
    m_createClanButton = GetComponent("createclanbutton");
    if (IntrusivePtr<GUIComponent> shop = GetComponent("shopbutton")) {
        shop->SetVisible(true);
        shop->SetEnabled(true);
    }
    m_marketButton = GetComponent("marketbutton");
    if (m_marketButton) {
        const Player* player = LobbyOwnPlayer();
        const bool commerce = (GameClient::Instance()->account.flags & AccountInfo::kFlagMailConfirmed) != 0;
        // A confirmed mail address, an own player and an unlocked shop are all required. The top
        // moderator flag replaces only the last condition, the minimum level taken from the game
        // rules.
        m_marketButton->SetVisible(commerce && player && (player->flags & Player::kFlagShopLocked) == 0
            && ((player->flags & Player::kFlagTopModerator) != 0
                || player->level >= GameRules::Instance()->market_minlevel));
    }
    SetHandler("skiptutorialbtn", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnSkipTutorial(); });
    SetHandler("privatesaybutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnPrivateSay(); });
    m_playerInfoButton = GetComponent("playerinfobutton");
    m_sayButton = GetComponent("saybutton");
    SetHandler("saybutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnSay(); });
    m_separator = GetComponent("hline");
    // The order is that of the list kinds. The index becomes the tab's tag, which OnPlayerListTab
    // passes to SelectPlayerList, and the same index picks the grid and the client's player list.
    static const char* const kListTabs[kPlayerListCount]
        = { "playerlistall", "playerlistfriend", "playerlistignore", "playerlistclan" };
    for (int32_t k = 0; k < kPlayerListCount; ++k) {
        IntrusivePtr<GUIComponent>& tab = m_playerListTabs[static_cast<size_t>(k)];
        tab = GetComponent(kListTabs[k]);
        if (tab) {
            tab->SetVisible(true);
            tab->SetTag(k);
            tab->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnPlayerListTab(clicked); });
        }
    }
    if (IntrusivePtr<GUIEditBox> search = GetObject<GUIEditBox>("searcheditbox"))
        search->SetHandler(GUIComponent::kChange, [this](const IntrusivePtr<GUIEditBox>&) { OnRankSearch(); });
    for (const char* help : { "bp_helpteam0", "bp_helpteam1" })
        SetHandler(help, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnBlockpostHelp(button); });
    m_inputBox = GetObject<GUIEditBox>("inputbox");
    m_messageList = GetObject<GUIEditBox>("messagelist");
    m_chatTabs = GetObject<GUITab>("chattab");
    BindLobbyButtons();
}

void LocationScreen::BuildPlayerGrids()
{
    IntrusivePtr<GUIComponent> root = GetComponent("playerlistroot");
    if (!root)
        return;
    // Rounds to the nearest whole row. A screen height of 1080 leaves 928, or 54.6 rows, and gives
    // 55; a height of 768 leaves 616, or 36.2 rows, and gives 36. The rounded-up case is therefore
    // slightly taller than the space computed.
    const auto rows = static_cast<int32_t>(std::floor((ScreenHeight - 152.0f) / kLobbyRowHeight + 0.5f));
    for (IntrusivePtr<GUIGrid>& grid : m_playerGrids) {
        grid = StyleLobbyGrid(
            MakeCounted<GUIGrid>(*root, 1, rows, kPlayerCellWidth, kLobbyRowHeight), Vector3(-6, 0, -1));
        grid->SetHandler(
            GUIComponent::kChange, [this](const IntrusivePtr<GUIGrid>&, int32_t) { UpdatePlayerButtons(); });
        grid->SetHandler(GUIComponent::kDoubleClick,
            [this](const IntrusivePtr<GUIGrid>&, int32_t) { ClickIfPresent(m_playerInfoButton); });
        grid->SetHandler(GUIComponent::kRightClick,
            [this](const IntrusivePtr<GUIGrid>&, int32_t row) { OnPlayerRowRightClick(row); });
        // The grids share one position, so they start hidden and SelectPlayerList later shows the
        // chosen one.
        if (IntrusivePtr<GUIComponent> gridRoot = grid->GetRoot())
            gridRoot->SetVisible(false);
    }
}

void LocationScreen::BuildPageTable()
{
    for (int32_t page = 0; page < kPageCount; ++page) {
        const PageRow& row = Pages[static_cast<size_t>(page)];
        Shared.pageCaptions[static_cast<size_t>(page)] = Text(row.captionKey);
        // An icon that is already there is kept and only an empty entry takes the table's default,
        // whereas the caption above is looked up again for each new screen.
        if (Shared.pageIcons[static_cast<size_t>(page)].empty())
            Shared.pageIcons[static_cast<size_t>(page)] = row.icon;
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
    // First state of the five buttons that depend on progress. A player of level 2 sees the
    // location button but not yet the ranking, which needs level 3. Find game and create game
    // appear once the tutorial has begun, the tutorial button only before that. RefreshArea
    // decides again on find game and create game when the area is known.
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
        // The tag is a type within whichever rank group is current, since one row of buttons
        // serves both groups. OnRankType reads it back.
        button->SetTag(k);
        button->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnRankType(clicked); });
        // The selected rank type is the disabled button.
        BindLooks(*button,
            { { GUIComponent::kMouseIn, kRankTypeHighlighted }, { GUIComponent::kMouseOut, kRankTypeTemplate },
                { GUIComponent::kOnEnable, kRankTypeTemplate }, { GUIComponent::kOnDisable, kRankTypeSelected } });
        m_rankTypeButtons[static_cast<size_t>(k)] = button;
    }
    m_rankTabs = GetObject<GUITab>("ranktab");
    if (m_rankTabs) {
        m_rankTabs->SetWidth(ScreenWidth - 250.0f);
        m_rankTabs->SetHandler(GUIComponent::kChange, &OnRankTab);
    }
}

void LocationScreen::BuildRankGrids()
{
    IntrusivePtr<GUIComponent> page = GetComponent("ratingpage");
    if (!page)
        return;
    // The toolkit's list rows stay this tall from here on.
    GUIGrid::DefaultRowHeight = kLobbyRowHeight;
    // A screen height of 768 gives 384 - 55 = 329. The grid's y below is then 57 - 164.5 = -107.5:
    // it drops by half of whatever the height gains.
    const float height = 0.5f * ScreenHeight - 55.0f;
    for (int32_t group = 0; group < 2; ++group) {
        const int32_t count = group == 0 ? kClanRankGrids : kPlayerRankGrids;
        for (int32_t index = 0; index < count; ++index) {
            IntrusivePtr<GUIGrid> grid = StyleLobbyGrid(
                MakeCounted<GUIGrid>(*page, ScreenWidth - 280.0f, height), Vector3(-79, 57 - 0.5f * height, -1));
            // The index starts again from 0 in the second group, so it tells the type but not the
            // group.
            grid->SetUserData(index);
            grid->SetHandler(
                GUIComponent::kDoubleClick, [this](const IntrusivePtr<GUIGrid>&, int32_t) { OnRankRowActivated(); });
            // Clan grids come first and player grids after them, so a player type's place is its
            // index plus the number of clan grids. With six clan grids, player type 2 is entry 8.
            // Changing the loop order would break that arithmetic.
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
        // Three of the four events show the same template, so a disabled game type looks like an
        // idle one; only the pointer over the button changes its look.
        BindLooks(*button,
            { { GUIComponent::kMouseIn, kGameTypeMouseIn }, { GUIComponent::kMouseOut, kGameTypeMouseOut },
                { GUIComponent::kOnEnable, kGameTypeMouseOut }, { GUIComponent::kOnDisable, kGameTypeMouseOut } });
        // Starts hidden and without a position. This loop only builds the buttons; which types are
        // offered, and where, is not settled here.
        button->SetVisible(false);
        button->SetForceHint(true);
        button->SetWidth(static_cast<int32_t>(kGameTypeButtonSize));
        button->SetHeight(static_cast<int32_t>(kGameTypeButtonSize));
        button->SetTag(k);
        button->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnGameType(clicked); });
        char path[64];
        // Type 3 gives "/-object/status/gametype3.xml". The fixed part takes 28 characters and an
        // int32_t at most 11, so 64 bytes hold any index with its terminator.
        std::snprintf(path, sizeof(path), kGameTypeIconFormat, k);
        GUIComponent::ConstructChild(*button, NodeTemplateCache::Instance()->Spawn(path, 0), kLobbyPanelType);
        IntrusivePtr<GUIComponent> caption = GUIComponent::ConstructChild(*button, nullptr, kLobbyLabelType);
        caption->SetPositionVec(Vector3(0, 56, -1));
        caption->GetCaptionStyle().color = 0xFFFFFFFF;
        caption->GetCaptionStyle().shadowColor = 0xFF000000;
        // Broken into lines as wide as the button, from the top down, so that a long name runs neither into its
        // neighbour's nor up into the button's frame.
        caption->GetCaptionStyle().width = kGameTypeButtonSize;
        caption->GetCaptionStyle().height = kGameTypeCaptionHeight;
        caption->GetCaptionStyle().verticalAlign = SceneNode::kAlignTop;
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
    // A missing page and a missing list component end the same way, with m_blockpostClanGrid left
    // null.
    IntrusivePtr<GUIComponent> clans = page ? page->FindChild("blockpostclans", true) : nullptr;
    if (!clans)
        return;
    m_blockpostClanGrid = StyleLobbyGrid(
        MakeCounted<GUIGrid>(*clans, 1, kBlockpostClanRows, kBlockpostCellWidth, kLobbyRowHeight),
        Vector3(-10, 100, -1));
    m_blockpostClanGrid->SetHandler(
        GUIComponent::kDoubleClick, [this](const IntrusivePtr<GUIGrid>&, int32_t) { OnBlockpostClanRowActivated(); });
}

void LocationScreen::BuildGameGrid()
{
    IntrusivePtr<GUIComponent> page = GetPage(1);
    if (!page)
        return;
    const float height = 0.5f * ScreenHeight - 55.0f;
    // Rounded as in BuildPlayerGrids: at a screen height of 768 the 329 units make 19.4 rows, so
    // the grid gets 19.
    const auto rows = static_cast<int32_t>(std::floor(height / kLobbyRowHeight + 0.5f));
    m_gameGrid = StyleLobbyGrid(MakeCounted<GUIGrid>(*page, 1, rows, ScreenWidth - 240.0f, kLobbyRowHeight),
        Vector3(-100, 43 - 0.5f * height, -1));
    m_gameGrid->SetHandler(
        GUIComponent::kChange, [this](const IntrusivePtr<GUIGrid>&, int32_t) { OnGameRowSelected(); });
    // The join button is looked up only later, in LookUpRemaining. That works because the handler
    // captures the screen and reads the member at the time of the double click.
    m_gameGrid->SetHandler(GUIComponent::kDoubleClick,
        [this](const IntrusivePtr<GUIGrid>&, int32_t) { ClickIfPresent(m_joinGameButton); });
    m_gameGrid->SetHandler(
        GUIComponent::kRightClick, [this](const IntrusivePtr<GUIGrid>&, int32_t row) { OnGameRowRightClick(row); });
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
    // Comes last so that the strip is rebuilt after the channels above have been removed or
    // hidden.
    chat.RebuildTabs();
}

void LocationScreen::LookUpRemaining()
{
    m_joinGameButton = GetComponent("joingamebutton");
    m_areaRoot = GetComponent("arearoot");
    m_onlineCounter = GetComponent("onlinecounter");
    m_areaTitle = GetComponent("areatitle");
    // The order fixes the index in m_tourComponents. Entry 0 must remain the settings button,
    // because it is the one shown below to tournament judges alone.
    static const char* const kTourNames[kTourComponentCount] = { "tour_settingsbutton", "tour_getinfobutton",
        "tour_joinbutton", "tour_rules", "tour_state", "tour_battle", "tour_joinstatus" };
    for (int32_t k = 0; k < kTourComponentCount; ++k)
        m_tourComponents[static_cast<size_t>(k)] = GetComponent(kTourNames[k]);
    const Player* player = LobbyOwnPlayer();
    SetShown(m_tourComponents[0], player && (player->flags & Player::kFlagTournamentJudge) != 0);
}

// Makes a page current and brings the panels in line with it. Choosing the page already shown is
// not skipped, so it serves as a full refresh as well.
void LocationScreen::SelectPage(int32_t page)
{
    // Stored before the calls that follow: they take no page argument, so they can learn of the
    // new page only from here.
    Shared.currentPage = page;
    LayoutPageButtons();
    UpdatePlayerInfo();
    UpdateTournamentPanel();
    UpdateClanPanel();
    UpdateGameTypeSwitch();
    UpdateRankGrids();
    // The map lives only while the location page is shown. Both the object and the nodes under the
    // area root are cleared first, as nodes left attached would remain beneath the next map. On
    // other pages areaMap stays null, which RefreshArea tests for.
    areaMap.Reset();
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

// Brings the area and the four player lists up to date. The area is handled only when the player's
// location id differs from the last one seen, even with force set; force applies to the lists,
// which it refills whether or not they changed and however recently they were filled.
void LocationScreen::RefreshLocation(bool force)
{
    const int64_t now = CoreNow();
    GameClient* client = GameClient::Instance();
    const Player* player = LobbyOwnPlayer();
    const uint16_t areaId = player ? player->locationId : kNoArea;
    if (areaId != m_lastArea) {
        client->currentArea = player ? LocationManager::Instance()->GetArea(static_cast<int16_t>(areaId)) : nullptr;
        if (client->currentArea)
            RefreshArea(*client->currentArea);
    }
    // Stored even when the manager returned no area for the id, so the look-up is not repeated on
    // every pass.
    m_lastArea = areaId;

    bool filled = false;
    for (int32_t kind = 0; kind < kPlayerListCount; ++kind) {
        const auto slot = static_cast<size_t>(kind);
        bool& changed = client->playerListDirty[slot];
        // A changed list waits until more than kListRefreshMs has passed since its last fill. Its
        // flag stays set meanwhile, so a burst of changes is gathered into one later fill and none
        // is lost.
        if (!force && !(changed && m_lastListFill[slot] + kListRefreshMs < now))
            continue;
        changed = false;
        m_lastListFill[slot] = now;
        FillPlayerList(kind);
        if (kind == 0)
            UpdateOnlineCounter();
        filled = true;
    }
    // The tabs and the clan button are updated once for the pass, however many lists were filled.
    if (filled) {
        UpdatePlayerListTabs();
        UpdateCreateClanButton();
    }
}

void LocationScreen::RefreshArea(const LocationArea& area)
{
    AmbienceManager::Instance()->ShowAreaBackground(GetLayer(), area.id, true);
    const bool blockpostArea = area.blockpost != nullptr;
    // A blockpost area swaps find game and create game for the blockpost button. In an ordinary
    // area with the tutorial not started, none of the three is shown.
    const bool open = LobbyTutorialProgress() >= 1 && !blockpostArea;
    SetShown(m_pageButtons[1], open);
    SetShown(m_pageButtons[2], open);
    SetShown(m_pageButtons[3], blockpostArea);
    // The remembered state is changed along with the buttons. PlayPageButtonEffects then finds no
    // difference, and moving to another area does not set off the appearing effect.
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
    // The map exists only on the location page. If it is open, its route is planned anew to the
    // area just entered.
    if (areaMap)
        areaMap->PlanRouteTo(area.position);
}

void LocationScreen::UpdateCreateClanButton()
{
    const Player* player = LobbyOwnPlayer();
    if (!m_createClanButton || !player)
        return;
    // Level and clan decide whether the button is seen, the ability whether it can be used. At
    // level 4 it is hidden; at level 5 without a clan it is visible, but disabled and hinted
    // unless the ability has a value above zero.
    m_createClanButton->SetVisible(player->clanId == 0 && player->level >= kClanCreateLevel);
    const int32_t ability = FindAbilityType("clancreate");
    // A negative index means that the ability name is unknown. It is tested first so that GetValue
    // is not asked for it.
    const bool enabled = ability >= 0 && player->abilities->GetValue(ability) > 0;
    m_createClanButton->SetEnabled(enabled);
    if (!enabled)
        m_createClanButton->SetHint(Text("Stat.createclanbtn_hint"));
}

void LocationScreen::Execute()
{
    GUIScreen::Execute();
    // The opening selections wait for the first run instead of being made in the constructor.
    // Incoming traffic, paused by SwitchToLocationScreen, is let through again at this point, when
    // the components are already bound.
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

// Opens at most one popup a call, in the order prize, new level, tournament time. Execute ignores
// the result and simply asks again, so further ones follow once this screen is back on top.
bool LocationScreen::ShowPopup()
{
    GameClient* client = GameClient::Instance();
    const Tournament* tournament = client->tournament.Get();
    const bool match = tournament && tournament->matchState.state == TournamentMatchState::kStateMatch;
    // Forgets the round as soon as no match is on, ahead of the early returns below. The next
    // match then gets its offer even if its round number is the same as the last one.
    if (!match)
        Shared.tourTimeRound.reset();
    const Player* player = LobbyOwnPlayer();
    ScreenManager* screens = ScreenManager::Instance();
    // A previous level of zero means that there is nothing yet to compare with. The test for the
    // top screen must come before the queue is popped, because a notice taken out and not shown
    // would be lost.
    if (client->previousLevel == 0 || !player || !screens->IsTop(this))
        return false;
    if (IntrusivePtr<PrizeNotify> notice = PrizeNotifyQueue::Instance()->Pop()) {
        screens->Push(MakeCounted<RewardScreen>(notice), 0, true);
        return true;
    }
    if (client->previousLevel < player->level) {
        screens->Push(MakeCounted<LevelupScreen>(), 0, true);
        // Goes straight to the current level, so a rise from 3 to 5 opens one screen and not two.
        // Without this line the popup would return on each later call.
        client->previousLevel = player->level;
        return true;
    }
    // Offered once a match: closing it without a choice does not bring it back.
    if (match && tournament->matchState.gameMask == 0 && Shared.tourTimeRound != tournament->matchState.round) {
        Shared.tourTimeRound = tournament->matchState.round;
        screens->Push(MakeCounted<TourTimeScreen>(), 0, true);
        return true;
    }
    return false;
}

void LocationScreen::ProcessInput()
{
    GUIScreen::ProcessInput();
    const int64_t now = CoreNow();
    Pointer.Read();
    // The key held now, not the key event: a held Enter says once however the keyboard repeats it.
    int32_t modifier = 0;
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    const int32_t key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    const bool enterPressed = key == kEnterKey && Shared.previousKey != kEnterKey;
    // Stored before the early return below. An Enter already held when the lobby opens is
    // therefore recorded on the first pass and does not count as a new press on the second.
    Shared.previousKey = key;

    if (Shared.firstInputPending) {
        ShowWelcome();
        // Takes the buttons' visibility as the starting state on the first pass, so that buttons
        // visible from the outset don't all play the appearing effect.
        for (int32_t page = 0; page < kPageCount; ++page) {
            const IntrusivePtr<GUIComponent>& button = m_pageButtons[static_cast<size_t>(page)];
            Shared.pageButtonShown[static_cast<size_t>(page)] = button && button->IsVisible();
        }
        return;
    }
    PlayPageButtonEffects();
    ShowFirstVisitHint();
    // Enter goes through the say button and so ends up in OnSay like a click.
    if (enterPressed && m_sayButton)
        m_sayButton->Click(true);
    RefreshLocation(false);
    UpdateRandomBattlePanel(false);
    ShowStar(now);
    ShowGameTip(now);
    BlinkMarket(now);
    ProcessAreaMapInput();
}

bool LocationScreen::ShowWelcome()
{
    Shared.firstInputPending = false;
    const Player* player = LobbyOwnPlayer();
    bool& welcomed = UserConfig::Instance()->settings.descriptionShown[0];
    // The saved flag is overwritten here, not consulted: only the battle counter decides. A player
    // without a battle gets the welcome again whenever the first input is pending, and one with a
    // battle does not get it at all.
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
        // Recorded for hiding as well as showing, so a button that goes away and comes back plays
        // its effect again.
        shown = visible;
        if (visible)
            StartLobbyEffect(kSheetAppearsPath, kEffectLayer, button->GetWorldPosition() - Vector3(0, 0, -10));
    }
}

void LocationScreen::ShowFirstVisitHint()
{
    std::array<bool, UserSettings::kDescriptionKeys>& flags = UserConfig::Instance()->settings.descriptionShown;
    for (const FirstVisitHint& hint : FirstVisitHints) {
        // Pages 0, 3 and 6 have no entry and show nothing. The flag is a user setting, so a hint
        // already seen stays away on later visits to its page.
        if (hint.page != Shared.currentPage || flags[hint.flag])
            continue;
        flags[hint.flag] = true;
        ScreenManager::Instance()->Push(MakeCounted<HintScreen>(Text(hint.textKey)), 0, true);
        return;
    }
}

void LocationScreen::ShowStar(int64_t now)
{
    // A size of 1 or less turns the star off. It also keeps zero away from the remainders below,
    // where it would be a division by zero.
    if (starWidth <= 1 || starHeight <= 1)
        return;
    if (starPage != kStarOnEveryPage && starPage != Shared.currentPage)
        return;
    if (now <= m_lastStar + kStarPeriodMs)
        return;
    m_lastStar = now;
    // Picks a point spread about starPosition. With a width of 10 the offset is 5 minus 0 to 9,
    // that is from 5 down to -4; with a width of 7 it runs from 3 down to -3.
    const float x = starPosition.x + static_cast<float>(starWidth / 2 - std::rand() % starWidth);
    const float y = starPosition.y + static_cast<float>(starHeight / 2 - std::rand() % starHeight);
    StartLobbyEffect(kStarPath, GetLayer(), Vector3(x, y, -100));
}

void LocationScreen::ShowGameTip(int64_t now)
{
    // Zero means that no tip has been given yet, so the first comes at once and later ones after
    // kTipPeriodMs.
    if (Shared.lastTipTime != 0 && now <= Shared.lastTipTime + kTipPeriodMs)
        return;
    // Stored before the count is read, so a text table without tips is asked again only after a
    // full period.
    Shared.lastTipTime = now;
    // atoi gives 0 for text that isn't a number, and the test below then ends the call, leaving
    // out the trade warning too.
    const int32_t count = std::atoi(Text("gametip.count").c_str());
    if (count < 1)
        return;
    // Tips are numbered from 1. With a count of 5, a random 12 gives 12 % 5 + 1 = 3 and the text
    // key gametip.rule3.
    const int32_t tip = std::rand() % count + 1;
    MessageQueue* queue = MessageQueue::Instance();
    queue->Push(MakeCounted<MSGData>("", "$sd", "#{warning16}" + Text("gametip.rule" + std::to_string(tip))));
    if (GameClient::Instance()->messages.FindChannel("$t"))
        queue->Push(MakeCounted<MSGData>("", "$t", Text("msg.tradewarn")));
}

void LocationScreen::BlinkMarket(int64_t now)
{
    // A flash starts only in odd seconds of the clock: at 7300 ms the second is 7 and it may
    // start, at 8100 ms it is 8 and it may not. The interval since the last flash must have passed
    // as well.
    if (now <= Shared.lastMarketBlink + kMarketBlinkMs || (now / 1000) % 2 == 0)
        return;
    if (!m_marketButton || !m_marketButton->IsVisible())
        return;
    const IntrusivePtr<MarketPage>& deals = GameClient::Instance()->marketPage2;
    IntrusivePtr<SceneNode> node = m_marketButton->GetNode();
    if (!deals || !deals->FindConcluded() || !node)
        return;
    // Set only when a flash really starts. While there is no concluded deal the timer does not
    // advance, so a new deal need not wait out another interval.
    Shared.lastMarketBlink = now;
    // A green flash over the button that fades out.
    AttachFadingFlash(*node, static_cast<float>(m_marketButton->GetWidth()),
        static_cast<float>(m_marketButton->GetHeight()), Vector3(0, 0, -0.1f), kMarketFlashColor, kMarketFlashFaded,
        kMarketFlashMs);
}

void LocationScreen::OnBecameTop()
{
    GUIScreen::OnBecameTop();
    UpdateRandomBattlePanel(true);
}

void LocationScreen::UpdateOnlineCounter()
{
    // Counts the calls, including those that return below for want of a current area.
    ++onlineCounterUpdates;
    const IntrusivePtr<LocationArea>& area = GameClient::Instance()->currentArea;
    if (!area)
        return;
    const std::string text = FormatText(Text("Screen.Main.online"),
        { int32_t { area->onlineCount }, LocationManager::Instance()->GetTotalOnline() });
    if (m_onlineCounter)
        m_onlineCounter->SetCaption(text);
    if (m_areaTitle) {
        m_areaTitle->SetHint(text);
        // An empty title gives an empty caption without a look-up in the text table.
        m_areaTitle->SetCaption(area->title.empty() ? std::string() : Text(area->title));
    }
}

// Rebuilds one list from the client's sorted block. Rows are cleared and added again inside
// BeginUpdate and EndUpdate, and the scroll position and selection are carried across.
void LocationScreen::FillPlayerList(int32_t kind)
{
    if (kind < 0 || kind >= kPlayerListCount)
        return;
    const auto slot = static_cast<size_t>(kind);
    ++playerListFills[slot];
    const GameClient* client = GameClient::Instance();
    const IntrusivePtr<PlayerTagSortedBlock>& block = client->playerLists[slot];
    const IntrusivePtr<GUIGrid>& grid = m_playerGrids[slot];
    if (!block || !grid)
        return;

    // Maps grid rows to nicks. It is refilled together with the grid and must match it row by row,
    // since left-out players make a row number differ from the player's place in the block.
    std::vector<std::string>& nicks = shownNicks[slot];
    const int32_t scroll = grid->GetScrollPos();
    const int32_t selected = grid->GetSelected();
    const bool hadSelection = selected >= 0 && static_cast<size_t>(selected) < nicks.size();
    // The selection is remembered by nick because rows may shift between fills. It has to be a
    // copy, as the list it comes from is cleared a few lines down.
    const std::string selectedNick = hadSelection ? nicks[static_cast<size_t>(selected)] : std::string();
    grid->BeginUpdate();
    grid->Clear();
    nicks.clear();
    // Stays at -1 when the selected player is no longer in the list, so the selection is dropped
    // and does not pass to whoever took that row.
    int32_t newSelection = -1;

    const Player* own = LobbyOwnPlayer();
    const int32_t ownStatus = own ? PlayerStatusLevel(own->flags) : 0;
    const bool hideIgnored = UserConfig::Instance()->settings.ignore[UserSettings::kIgnorePlayerList];
    bool separatorPlaced = false;
    int32_t position = -1;
    for (const IntrusivePtr<PlayerTag>& tag : block->GetTags()) {
        ++position;
        if (kind == GameClient::kListLocation && HiddenFromAllList(*tag, ownStatus, hideIgnored))
            continue;
        const auto row = static_cast<int32_t>(nicks.size());
        nicks.push_back(tag->nick);
        if (hadSelection && tag->nick == selectedNick)
            newSelection = row;

        const int32_t colorMode = kind == GameClient::kListLocation ? kAllListColorMode : kOtherListColorMode;
        bool separated = false;
        // The separator is considered once, at the first tag of the second group. If that tag
        // opens the block, position is 0: no line is drawn, and placing it is still marked as
        // done, so none turns up further down. With one player here and the next elsewhere, the
        // second has position 1 and gets the line.
        if (!separatorPlaced && StartsSecondGroup(kind, *tag)) {
            separated = position > 0;
            separatorPlaced = true;
        }
        auto item = MakeCounted<GUIGridItem>(nullptr, tag->FormatHint(), row, 0);
        // The nick line and the separator flag are worked out now and captured by value. The nodes
        // are built only when makeNode is called, and by then the row no longer depends on the
        // tag.
        item->makeNode = [line = tag->FormatNickLine(kPlayerRowFont, kPlayerNickWidth, colorMode,
                              PlayerRowIconKind(kind, *tag)),
                             separated] { return MakePlayerRow(line, separated); };
        grid->AddItem(item);
    }
    // Restored only after the rows have been added, as before that there is nothing to scroll to
    // or select.
    grid->SetScrollPos(scroll);
    grid->Select(newSelection);
    grid->EndUpdate();
}

void LocationScreen::SelectPlayerList(int32_t kind)
{
    // Choosing the list already shown returns before the grids and tabs are touched.
    if (kind == currentPlayerList)
        return;
    currentPlayerList = kind;
    // The list shown under a pressed tab.
    for (int32_t list = 0; list < kPlayerListCount; ++list) {
        const auto slot = static_cast<size_t>(list);
        if (m_playerGrids[slot])
            SetShown(m_playerGrids[slot]->GetRoot(), list == kind);
        if (m_playerListTabs[slot])
            m_playerListTabs[slot]->SetEnabled(list != kind);
    }
}

void LocationScreen::OnSay()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    const int modifier = keyboard ? keyboard->GetModifierKey() : 0;
    // With Ctrl held, the message goes to the selected player by way of the private button, and
    // the ordinary send below is skipped.
    if (modifier == KEY_LCONTROL || modifier == KEY_RCONTROL) {
        if (IntrusivePtr<GUIComponent> privateSay = GetComponent("privatesaybutton"))
            privateSay->Click(true);
        return;
    }
    // The box is emptied only after a successful send, so text that was refused stays there to be
    // changed.
    if (m_inputBox && SendTypedChat(m_inputBox->GetText()))
        m_inputBox->SetText("");
}

void LocationScreen::OnPrivateSay()
{
    // A copy: sending may refill the lists.
    const std::string nick = GetSelectedNick();
    if (nick.empty() || !m_inputBox)
        return;
    const std::string text = m_inputBox->GetText();
    std::string target;
    std::string body;
    MessageManager& chat = GameClient::Instance()->messages;
    // Only the body is used from here on. The message goes to the player selected in the list,
    // even if the typed text names another target.
    chat.ParseChatTarget(text, target, body, false);
    bool blocked = false;
    // An empty body is no error: nothing is sent, but the player's channel is still opened below.
    // A failed send returns with the text left in the box.
    if (!body.empty() && !SendChatText(nick, body, blocked, true))
        return;
    IntrusivePtr<MsgChannelData> channel = chat.FindChannel(nick);
    if (!channel)
        channel = chat.CreateChannel(nick, false, false);
    if (channel)
        channel->CreateTab(true);
    // The history gets the text as typed, not the parsed body. With nothing sent, blocked is still
    // false and the text is recorded too.
    if (!blocked)
        InputHistory::Instance()->Add(text);
    m_inputBox->SetText("");
}

void LocationScreen::OnPlayerListTab(const IntrusivePtr<GUIComponent>& tab)
{
    if (tab)
        SelectPlayerList(static_cast<int32_t>(tab->GetTag()));
}


void LocationScreen::OnRankType(const IntrusivePtr<GUIComponent>& button)
{
    if (!button || currentRankGroup < 0 || currentRankGroup >= static_cast<int32_t>(rankKinds.size()))
        return;
    // The choice is stored per group, so switching tabs leaves the other group's type as it was.
    // Selecting the current group again then applies the new type.
    rankKinds[static_cast<size_t>(currentRankGroup)] = static_cast<int32_t>(button->GetTag());
    SelectRankGroup(currentRankGroup);
}

void SwitchToLocationAction::Execute()
{
    // The battle is ended before the lobby is created and pushed.
    BattleController::Instance()->EndBattle();
    auto location = MakeCounted<LocationScreen>();
    ScreenManager::Instance()->Push(location, 0, true);
    // The forced refresh fills the four lists at once, without waiting for a change or for the
    // refresh interval.
    location->RefreshLocation(true);
}

// Starts the way back to the lobby but does not create it: that happens when the transition's
// action is executed.
void SwitchToLocationScreen()
{
    // Stays paused across the transition until the new lobby's first Execute lifts it. A path that
    // never reaches that call would leave incoming traffic held back.
    GameClient::Instance()->SetPauseIncoming(true);
    BattleController::Instance()->ClosePopups();
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    // Only a pre-game screen that is on top is closed; one lying beneath another screen is left
    // alone.
    if (top && top->name == ScreenNames[kPreGameScreen])
        top->Close();
    auto transition = MakeCounted<TransitionScreen>(true);
    // Ownership of the action passes to the transition, so nothing here needs to keep or delete
    // it.
    transition->SetAction(std::make_unique<SwitchToLocationAction>());
    ScreenManager::Instance()->Push(transition, 0, true);
}
