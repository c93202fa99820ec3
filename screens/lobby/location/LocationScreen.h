#pragma once

#include "client/GameClient.h"
#include "core/object/IntrusivePtr.h"
#include "core/util/Vector3.h"
#include "gui/Action.h"
#include "gui/ExpirienceGauge.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "model/lobby/GlobalMapManager.h"
#include "model/world/GameParams.h"
#include "model/world/GameParamsHeader.h"
#include "model/world/UnitFaceManager.h"
#include "screens/lobby/GameParamsHeaderList.h"
#include "screens/lobby/location/LocationAreaMap.h"
#include "screens/lobby/location/LocationBlockpost.h"
#include "screens/lobby/location/LocationButtons.h"
#include "screens/lobby/location/LocationRandomBattle.h"
#include "screens/lobby/location/LocationRanking.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ClanData;
class GUIEditBox;
class LocationArea;
class Player;

inline constexpr int32_t kLocationPageCount = 9;

// What outlives a lobby screen: shared by every lobby of the run.
struct LocationSharedState {
    int32_t currentPage { 0 };
    std::array<bool, kLocationPageCount> pageButtonShown {};
    std::array<std::string, kLocationPageCount> pageCaptions;
    // The icon markup before each page button's caption; the clan page's shows the own clan once known.
    std::array<std::string, kLocationPageCount> pageIcons;
    bool firstInputPending { true };
    int32_t previousKey { 0 };
    int64_t lastTipTime { 0 };
    int64_t lastMarketBlink { 0 };
    // The tournament round whose battle time was last offered; none outside a match.
    std::optional<int8_t> tourTimeRound;
};

// The lobby: the area the player stands in, nine pages behind page buttons, the player card and the chat. Every
// return from a battle builds a new one; the page shown and the first-visit state outlive it.
class LocationScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/locationscreen.xml";
    static constexpr int32_t kPageCount = kLocationPageCount;
    // A star page of this value twinkles on every page.
    static constexpr int32_t kStarOnEveryPage = 9;
    static constexpr int32_t kPlayerListCount = static_cast<int32_t>(GameClient::kPlayerListCount);
    static constexpr int32_t kClanRankGrids = 6;
    static constexpr int32_t kPlayerRankGrids = 5;
    static constexpr int32_t kRankTypeCount = 6;
    static constexpr int32_t kGameTypeCount = 4;
    static constexpr int32_t kClanPowerCount = 5;
    static constexpr int32_t kTourComponentCount = 7;
    static constexpr int64_t kListRefreshMs = 2500;
    static constexpr int64_t kStarPeriodMs = 500;
    static constexpr int64_t kTipPeriodMs = 1800000;
    static constexpr int64_t kMarketBlinkMs = 1000;
    static constexpr int32_t kEnterKey = 28;
    static constexpr uint16_t kNoArea = 0xFFFF;
    static constexpr int32_t kPageLocation = 8;
    static constexpr int32_t kPageClan = 5;
    static constexpr const char* kSheetAppearsPath = "/-object/effect/gui/sheetappears.xml";
    static constexpr const char* kStarPath = "/-object/effect/gui/star.xml";

    struct PageRow {
        const char* page;
        const char* button;
        const char* captionKey;
        const char* icon;
    };
    static const std::array<PageRow, kPageCount> Pages;

    struct FirstVisitHint {
        int32_t page;
        const char* textKey;
        // Index into the user settings' description flags.
        size_t flag;
    };
    static const std::array<FirstVisitHint, 6> FirstVisitHints;

    static inline LocationSharedState Shared;

    LocationScreen();
    ~LocationScreen() override;

    void Execute() override;
    void ProcessInput() override;
    void OnBecameTop() override;

    void SelectPage(int32_t page);
    void OnPageButton(const IntrusivePtr<GUIComponent>& button);
    // Follows a change of the own area and refills the player lists that changed.
    void RefreshLocation(bool force);

    // The panels; each does nothing on a component the layout lacks.
    void UpdateRandomBattlePanel(bool force = false);
    void UpdateBlockpostPanel();
    void UpdatePlayerInfo();
    void UpdateClanPanel();
    void UpdateOnlineCounter();
    void UpdateTournamentPanel();
    // Rebuilds the game grid from the game list, leaving out ignored creators while the option says so; the
    // selected game and the scroll position stay.
    void UpdateGameInfo();
    void FillPlayerList(int32_t kind);
    // Places the page buttons and shows only the current page; a current page whose button is hidden moves to the
    // first shown one.
    void LayoutPageButtons();
    void UpdatePlayerListTabs();
    void SelectPlayerList(int32_t kind);
    void SelectRankGroup(int32_t group);
    void UpdateTutorialButtons();
    void UpdateGameTypeSwitch();
    void UpdateGameTypeButtons();
    void UpdateRankGrids();
    void BuildAreaMap();
    void OnSay();
    void OnPrivateSay();
    void OnSkipTutorial();
    void OnBlockpostHelp(const IntrusivePtr<GUIComponent>& button);

    // The rows and tabs of the player lists.
    void OnPlayerListTab(const IntrusivePtr<GUIComponent>& tab);
    void UpdatePlayerButtons();
    void OnPlayerRowRightClick(int32_t row);
    // The nick of a row of the current list, or of its selected row; empty unless the row's value names a shown nick.
    std::string GetShownNick(int32_t row) const;
    std::string GetSelectedNick() const;
    // The game list and the game types of the new game page.
    void OnGameRowSelected();
    void OnGameRowRightClick(int32_t row);
    void OnJoinGame();
    void OnGameType(const IntrusivePtr<GUIComponent>& button);
    void OnCreateGame();
    // The game of the selected row; null without a selection or once the game left the list.
    IntrusivePtr<GameParamsHeader> GetSelectedGame() const;
    // The ids of the game grid's rows, top first.
    std::vector<int64_t> GetShownGameIds() const;
    // The ranking page.
    void OnRankType(const IntrusivePtr<GUIComponent>& button);
    void OnRankRowActivated();
    void OnRankSearch();
    void OnBlockpostClanRowActivated();
    // The clan page's buttons: enlarging the clan, a clan power level, a message to every member.
    void OnClanEnlargeButton(const IntrusivePtr<GUIComponent>& button);
    void OnClanPowerButton(const IntrusivePtr<GUIComponent>& button);
    void OnClanMessageButton(const IntrusivePtr<GUIComponent>& button);

    IntrusivePtr<GUIComponent> GetPage(int32_t page) const { return m_pages[static_cast<size_t>(page)]; }
    IntrusivePtr<GUIComponent> GetPageButton(int32_t page) const
    {
        return m_pageButtons[static_cast<size_t>(page)];
    }
    IntrusivePtr<ExpirienceGauge> GetGauge() const { return m_gauge; }
    const std::array<IntrusivePtr<GUIGrid>, kPlayerListCount>& GetPlayerGrids() const { return m_playerGrids; }
    IntrusivePtr<GUIGrid> GetGameGrid() const { return m_gameGrid; }
    IntrusivePtr<GUIGrid> GetBlockpostClanGrid() const { return m_blockpostClanGrid; }
    const std::vector<IntrusivePtr<GUIGrid>>& GetRankGrids() const { return m_rankGrids; }
    const std::array<IntrusivePtr<GUIComponent>, kGameTypeCount>& GetGameTypeButtons() const
    {
        return m_gameTypeButtons;
    }
    const std::array<IntrusivePtr<GUIComponent>, kRankTypeCount>& GetRankTypeButtons() const
    {
        return m_rankTypeButtons;
    }
    const GameParamsHeader& GetNewGameParams() const { return m_newGame.header; }
    const GameParams& GetNewGame() const { return m_newGame; }
    uint16_t GetLastArea() const { return m_lastArea; }
    int64_t GetLastStar() const { return m_lastStar; }
    int64_t GetLastListFill(int32_t kind) const { return m_lastListFill[static_cast<size_t>(kind)]; }

    // Where the pointer star twinkles; a size of 1 x 1 or less is off.
    int32_t starPage { 0 };
    Vector3 starPosition;
    int32_t starWidth { 0 };
    int32_t starHeight { 0 };

    // The location page's area map; it exists only while that page is shown.
    IntrusivePtr<GlobalMapManager> areaMap;
    IntrusivePtr<GameParamsHeaderList> gameList { MakeCounted<GameParamsHeaderList>() };
    // Per list kind, the nick of each row of its grid.
    std::array<std::vector<std::string>, kPlayerListCount> shownNicks;
    int32_t currentPlayerList { -1 };
    int32_t currentRankGroup { -1 };
    std::array<int32_t, 2> rankKinds {};
    // The ranking page (LocationRanking.cpp): each rank grid's view while its rows are gone, the last search.
    static constexpr int32_t kPageRanking = 7;
    std::array<RankGridView, kClanRankGrids + kPlayerRankGrids> rankGridViews {};
    static inline std::string LastRankSearch;

    int32_t randomBattlePanelUpdates { 0 };
    int32_t blockpostPanelUpdates { 0 };
    int32_t playerInfoUpdates { 0 };
    int32_t clanPanelUpdates { 0 };
    int32_t onlineCounterUpdates { 0 };
    int32_t tournamentPanelUpdates { 0 };
    int32_t gameInfoUpdates { 0 };
    std::array<int32_t, kPlayerListCount> playerListFills {};

    // The small buttons, the random battle panel and the tutorial page (LocationButtons.cpp,
    // LocationRandomBattle.cpp, LocationTutorial.cpp).
    static inline LobbyButtonsState Buttons;
    static inline RandomBattlePanelState RandomBattle;
    // The yes answer to the skip question: the tutorial counts as done, the game list opens.
    static void SkipTutorial();
    void OnRandomBattleButton();
    // The location page's area map: the mouse read at the start of each input frame, then the drag, hover and
    // click on the map at its end.
    static inline LocationPointerState Pointer;
    void ProcessAreaMapInput();
    // The blockpost and tournament pages (LocationBlockpost.cpp, LocationTournament.cpp).
    static constexpr int32_t kPageBlockpost = 3;
    static constexpr int32_t kPageTournament = 6;
    static inline BlockpostPanelState Blockpost;

private:
    void RestoreNewGameParams();
    void BindComponents();
    void BuildPlayerGrids();
    void BuildPageTable();
    void BuildRankTypeButtons();
    void BuildRankGrids();
    void BuildGameTypeButtons();
    void BuildGauge();
    void BuildBlockpostClanGrid();
    void BuildGameGrid();
    void BindGameList();
    void BindChat();
    void LookUpRemaining();
    void RefreshArea(const LocationArea& area);
    void UpdateCreateClanButton();
    void BindClanPage();
    void UpdateClanPowerButtons(const ClanData& clan, const Player& own);
    bool ShowPopup();
    bool ShowWelcome();
    void PlayPageButtonEffects();
    void ShowFirstVisitHint();
    void ShowStar(int64_t now);
    void UpdateUnitFaces(const Player& player, int64_t serverTime);
    void UpdateSkillsStar(const Player& player);
    void ShowGameTip(int64_t now);
    void BlinkMarket(int64_t now);

    IntrusivePtr<GUIEditBox> m_messageList;
    IntrusivePtr<GUITab> m_chatTabs;
    IntrusivePtr<GUIEditBox> m_inputBox;
    IntrusivePtr<GUIEditBox> m_gameNameBox;
    std::array<IntrusivePtr<GUIComponent>, kPlayerListCount> m_playerListTabs;
    std::array<IntrusivePtr<GUIGrid>, kPlayerListCount> m_playerGrids;
    std::array<int64_t, kPlayerListCount> m_lastListFill {};
    IntrusivePtr<GUIGrid> m_gameGrid;
    IntrusivePtr<GUIGrid> m_blockpostClanGrid;
    std::vector<IntrusivePtr<GUIGrid>> m_rankGrids;
    std::array<IntrusivePtr<GUIComponent>, kRankTypeCount> m_rankTypeButtons;
    IntrusivePtr<GUITab> m_rankTabs;
    IntrusivePtr<ExpirienceGauge> m_gauge;
    // The units page's looks, one per unit panel.
    std::array<IntrusivePtr<UnitFaceManager>, 3> m_unitFaces;
    std::array<IntrusivePtr<GUIComponent>, kTourComponentCount> m_tourComponents;
    std::array<IntrusivePtr<GUIComponent>, kPageCount> m_pages;
    std::array<IntrusivePtr<GUIComponent>, kPageCount> m_pageButtons;
    std::array<IntrusivePtr<GUIComponent>, kGameTypeCount> m_gameTypeButtons;
    std::array<IntrusivePtr<GUIComponent>, kClanPowerCount> m_clanPowerButtons;
    IntrusivePtr<GUIComponent> m_areaRoot;
    IntrusivePtr<GUIComponent> m_onlineCounter;
    IntrusivePtr<GUIComponent> m_areaTitle;
    IntrusivePtr<GUIComponent> m_joinGameButton;
    IntrusivePtr<GUIComponent> m_gameTypeSwitch;
    IntrusivePtr<GUIComponent> m_createClanButton;
    IntrusivePtr<GUIComponent> m_clanEnlargeButton;
    IntrusivePtr<GUIComponent> m_clanMessageButton;
    IntrusivePtr<GUIComponent> m_marketButton;
    IntrusivePtr<GUIComponent> m_sayButton;
    IntrusivePtr<GUIComponent> m_playerInfoButton;
    IntrusivePtr<GUIComponent> m_separator;
    GameParams m_newGame;
    uint16_t m_lastArea { kNoArea };
    int64_t m_lastStar { 0 };
    int64_t m_created { 0 };
    bool m_firstRunDone { false };

    void BindLobbyButtons();
    void BindRandomBattlePanel();
    void PulseNewGameButton();
    RandomBattleWidgets m_randomBattle;
};

// Pushes a new lobby at a transition's switch point, after the battle ended, and refreshes it at once.
class SwitchToLocationAction : public Action {
public:
    void Execute() override;
};

// Holds the server's messages, closes the battle's pop-ups and a pre-game room on top, and fades to a new lobby.
void SwitchToLocationScreen();
