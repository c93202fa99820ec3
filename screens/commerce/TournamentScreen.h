#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollBar.h"
#include "model/lobby/Tournament.h"
#include "screens/lobby/common/IntPoint.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>

// One row of the competitor list: the competitor, its latest match and its standing.
class CompetitorItem : public BaseCounted {
public:
    static constexpr int32_t kStateFirstPlace = 5;
    static constexpr int32_t kStateSecondPlace = 4;
    static constexpr int32_t kStateInPlay = 3;
    static constexpr int32_t kStateEliminated = 2;

    CompetitorItem(int16_t index, const IntrusivePtr<Competitor>& competitor);
    ~CompetitorItem() override;

    const std::string& GetNick() const { return competitor->tag->nick; }

    int16_t index { -1 };
    IntrusivePtr<Competitor> competitor;
    // The other side of the latest match while both sides are filled and the own side has no result.
    IntrusivePtr<Competitor> opponent;
    // -1 without a match.
    int32_t round { -1 };
    IntrusivePtr<Match> match;
    int32_t state { 0 };
};

// True when a comes before b in the list: state, round, the next match's order, value in a finished
// tournament, then the nick in any case.
bool CompareCompetitorItems(const CompetitorItem& a, const CompetitorItem& b);

struct CompetitorItemOrder {
    bool operator()(const IntrusivePtr<CompetitorItem>& a, const IntrusivePtr<CompetitorItem>& b) const
    {
        return CompareCompetitorItems(*a, *b);
    }
};

// The lobby's tournament: the competitors in standing order on the first tab, the bracket tree of rounds and
// matches on the second, a search by nick that highlights the found competitor's matches.
class TournamentScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/tournamentscreen.xml";
    static constexpr int32_t kTabList = 0;
    static constexpr int32_t kTabTree = 1;
    static constexpr int32_t kTabCount = 2;
    static constexpr float kRoundWidth = 240.0f;
    static constexpr float kMatchHeight = 68.0f;
    static constexpr int32_t kRoundTagFactor = 10000;

    TournamentScreen();
    ~TournamentScreen() override;

    void ProcessInput() override;

    // From the session's tournament: the tree tab, the next-round button and the current tab again.
    void Refresh();
    void SelectTab(int32_t tab);
    void FillCompetitorList();
    std::string GetCompetitorStateText(const CompetitorItem& item) const;
    // The row's text; the number counts the rows from 1.
    std::string FormatCompetitorRow(const CompetitorItem& item, int32_t number) const;
    void Search(const std::string& text);
    void FindNextMatch();

    void BuildTree();
    void ClampTreePosition(bool updateScrollBar);
    // (-1, -1) only hides the marker.
    void HighlightMatch(int32_t round, int32_t match);
    void SetDragging(bool on);
    void OnScrollBarChange();
    void OnMatchFrameDoubleClick(const IntrusivePtr<GUIComponent>& frame, int32_t x, int32_t y);
    // Opens the match panel on a match of the last round with both sides, for a privileged player of an active
    // tournament; -1 hides it.
    void ShowMatchPanel(int32_t match);
    void UpdateResultSwitches();
    void OnResultSwitchClick(const IntrusivePtr<GUIComponent>& toggle);
    void OnMatchApplyClick();
    void OnMatchCancelClick();
    void OnNextRoundClick();

    static int32_t GetCurrentTab() { return s_currentTab; }
    static IntPoint GetStoredTreePosition() { return s_treePosition; }
    static void SetStoredTreePosition(const IntPoint& position) { s_treePosition = position; }
    static int32_t GetPanelMatch() { return s_panelMatch; }
    // The results being entered in the match panel.
    static const Match& GetEditedMatch() { return s_editedMatch; }
    // The list orders a finished tournament by the competitors' values.
    static bool IsSortedByValue() { return s_sortByValue; }
    // The process-wide state as the program starts.
    static void ResetSharedState();

    const std::multiset<IntrusivePtr<CompetitorItem>, CompetitorItemOrder>& GetCompetitors() const
    {
        return m_competitors;
    }
    IntrusivePtr<GUIGrid> GetList() const { return m_list; }
    IntrusivePtr<GUIScrollBar> GetScrollBar() const { return m_scrollBar; }
    IntrusivePtr<GUIComponent> GetTreeRoot() const { return m_treeRoot; }
    IntrusivePtr<GUIComponent> GetHeaderRoot() const { return m_headerRoot; }
    IntrusivePtr<GUIComponent> GetMarker() const { return m_marker; }
    // The match frame of that round and match; null when there is none.
    IntrusivePtr<GUIComponent> FindMatchFrame(int32_t round, int32_t match) const;
    int16_t GetSearchedCompetitor() const { return m_searchedCompetitor; }
    int32_t GetHighlightedRound() const { return m_highlightedRound; }
    int32_t GetHighlightedMatch() const { return m_highlightedMatch; }
    const Vector2& GetViewTopLeft() const { return m_viewTopLeft; }
    const Vector2& GetViewBottomRight() const { return m_viewBottomRight; }
    const Vector2& GetContentMin() const { return m_contentMin; }
    const Vector2& GetContentMax() const { return m_contentMax; }
    bool IsDragging() const { return m_dragging; }
    bool IsPrivileged() const { return m_privileged; }

private:
    void BindComponents();
    void BuildList();
    void BuildScrollBar();
    IntrusivePtr<Tournament> GetTournament() const;
    void SaveListPosition();
    void OnOkCancelClick();
    void OnListDoubleClick();
    void ProcessKeyboard();
    void ProcessMouse();
    void ClearTree();
    void CreateMarker();
    void CreateRoundHeader(const Tournament& tournament, int32_t round);
    void CreateMatchFrame(const Tournament& tournament, int32_t round, int32_t match);
    void CreatePlaceFrame(const Tournament& tournament, int32_t place, float x, float y);
    void PlaceTreeAtStart();
    void UpdateScrollBarRange();

    int16_t m_searchedCompetitor { -1 };
    int32_t m_highlightedRound { -1 };
    int32_t m_highlightedMatch { -1 };
    IntrusivePtr<GUIComponent> m_headerRoot;
    IntrusivePtr<GUIComponent> m_treeRoot;
    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_tabs;
    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_pages;
    IntrusivePtr<GUIComponent> m_marker;
    IntrusivePtr<GUIGrid> m_list;
    IntrusivePtr<GUIScrollBar> m_scrollBar;
    IntrusivePtr<GUIComponent> m_nextButton;
    bool m_privileged { false };
    IntrusivePtr<GUIComponent> m_matchPanel;
    std::array<IntrusivePtr<GUIComponent>, 2> m_sideLabels;
    std::array<std::array<IntrusivePtr<GUIComponent>, 4>, 2> m_resultSwitches;
    IntrusivePtr<GUIComponent> m_applyButton;
    IntrusivePtr<GUIComponent> m_cancelButton;
    Vector2 m_viewTopLeft;
    Vector2 m_viewBottomRight;
    Vector2 m_contentMin;
    Vector2 m_contentMax;
    float m_freeWidth { 0 };
    float m_freeHeight { 0 };
    float m_contentWidth { 0 };
    float m_contentHeight { 0 };
    float m_viewWidth { 0 };
    float m_viewHeight { 0 };
    bool m_treeBuilt { false };
    std::multiset<IntrusivePtr<CompetitorItem>, CompetitorItemOrder> m_competitors;
    IntPoint m_mousePoint;
    bool m_dragging { false };

    static inline int32_t s_currentTab { kTabList };
    static inline int32_t s_listScroll { 0 };
    static inline int32_t s_listSelection { 0 };
    static inline IntPoint s_treePosition { -100000, 100000 };
    static inline int32_t s_panelMatch { -1 };
    static inline Match s_editedMatch;
    static inline bool s_sortByValue { false };
    static inline int32_t s_previousKey { 0 };
    static inline bool s_leftWasDown { false };
    static inline IntPoint s_previousMouse { 0, 0 };
};
