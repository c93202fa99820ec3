#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollBar.h"
#include "model/lobby/ClanData.h"
#include "model/lobby/ClanDiplomacyTagBlock.h"
#include "model/lobby/PlayerTag.h"
#include "screens/lobby/clan/AwardBoard.h"
#include "screens/lobby/clan/ClanCommands.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// What outlives a clan window: the tab shown last and the commands waiting for their confirmation.
struct ClanInfoSharedState {
    int32_t currentTab { 0 };
    // The key of the previous input frame, for the Tab key's edge.
    int32_t lastKey { 0 };
    int32_t pendingAction { -1 };
    int32_t pendingRelation { -1 };
    // Unsigned: clan ids above 32767 are clans too.
    uint16_t selectedDiplomacyClan { 0 };
};

// The window of one clan on four tabs: its awards and slogan, a summary, its members' faces and its relations; the
// member list with the officers' tools stands on the summary. Message 123 opens it or refills the open one.
class ClanInfoScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/claninfoscreen.xml";
    static constexpr const char* kTabSound = "/sound/tabsheet_changed.ogg";
    static constexpr int32_t kTabCount = 4;
    static constexpr int32_t kStatusButtonCount = 8;
    static constexpr int32_t kDeleteButtonTag = 8;
    static constexpr int32_t kRelationButtonCount = 5;
    static constexpr int32_t kAwardTab = 0;
    static constexpr int32_t kSummaryTab = 1;
    // A clan stays active while a member was online within this span (ten days in 100 ns units).
    static constexpr int64_t kInactiveAfter = 8640000000000LL;
    static constexpr float kAwardFrameHeight = 360.0f;
    static constexpr float kAwardWheelStep = 50.0f;
    static constexpr float kAwardListDepth = -2.0f;

    static inline ClanInfoSharedState Shared;

    ClanInfoScreen();
    ~ClanInfoScreen() override;

    void ProcessInput() override;

    void Fill(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<PlayerTagBlock>& clanMembers,
        const IntrusivePtr<ClanDiplomacyTagBlock>& relations);
    // The first shown tab from the index on; with no tab shown the current one stays.
    void SelectTab(int32_t index);

    // The pages; each does nothing on a component the layout lacks.
    void UpdateMemberTools();
    void UpdateAwardsPage();
    void UpdateDiplomacyCounters();
    void UpdateDiplomacyPanel();
    // The awards of the last seven days as a centred strip of icons under the root, which loses its other children;
    // awards hidden by the clan's arrangement only for members and administrators.
    void ShowRecentAwards(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<GUIComponent>& root);
    // Sends a confirmed clan command, then asks for the clan again; a refused or empty one sends nothing.
    void SendCommand(const ClanCommand& command, const std::string& typed);
    // The member of the selected row; null without one.
    IntrusivePtr<PlayerTag> GetSelectedMember() const;

    IntrusivePtr<GUIComponent> GetTab(int32_t index) const { return m_tabs[static_cast<size_t>(index)]; }
    IntrusivePtr<GUIComponent> GetPage(int32_t index) const { return m_pages[static_cast<size_t>(index)]; }
    IntrusivePtr<GUIComponent> GetStatusButton(int32_t rank) const
    {
        return m_statusButtons[static_cast<size_t>(rank)];
    }
    IntrusivePtr<GUIComponent> GetDeleteButton() const { return m_deleteButton; }
    IntrusivePtr<GUIComponent> GetInfoEditButton() const { return m_infoEditButton; }
    IntrusivePtr<GUIComponent> GetOwnerButton() const { return m_ownerButton; }
    IntrusivePtr<GUIComponent> GetClanMessageButton() const { return m_clanMessageButton; }
    IntrusivePtr<GUIComponent> GetToolPanel() const { return m_toolPanel; }
    IntrusivePtr<GUIComponent> GetDiplomacyPanel() const { return m_diplomacyPanel; }
    const std::vector<IntrusivePtr<GUIComponent>>& GetFaces() const { return m_faces; }
    IntrusivePtr<GUIComponent> GetRelationButton(int32_t relation) const
    {
        return m_diplomacyButtons[static_cast<size_t>(relation)];
    }
    IntrusivePtr<GUIGrid> GetMemberGrid() const { return m_memberGrid; }
    IntrusivePtr<GUIGrid> GetDiplomacyGrid() const { return m_diplomacyGrid; }
    IntrusivePtr<GUIScrollBar> GetAwardScrollBar() const { return m_awardScrollBar; }
    IntrusivePtr<GUIComponent> GetAwardListRoot() const { return m_awardListRoot; }
    const AwardBoard& GetAwardBoard() const { return m_awardBoard; }
    bool IsClanChangeLocked() const { return m_clanChangeLocked; }

    IntrusivePtr<ClanData> clanData;
    IntrusivePtr<PlayerTagSortedBlock> members;
    IntrusivePtr<ClanDiplomacyTagBlock> diplomacy;
    bool viewerIsAdmin { false };
    bool viewerInClan { false };
    bool clanInactive { true };
    int32_t viewerRank { 0 };

    int32_t summaryUpdates { 0 };
    int32_t memberListFills { 0 };
    int32_t memberToolUpdates { 0 };
    int32_t awardsPageUpdates { 0 };
    int32_t diplomacyUpdates { 0 };

private:
    void BindTabs();
    void BindMemberTools();
    void BindButtons();
    void BindDiplomacy();
    void BuildAwardScrollBar();
    IntrusivePtr<GUIGrid> MakeGrid(const char* component, int32_t rows, float cellWidth, float cellHeight,
        const Vector3& position);
    bool IsTabShown(int32_t index) const;
    void StepTab(int32_t direction);
    void ScrollAwards(int32_t notches);
    // The shown awards in rows on the award board, and its bar for rows taller than their frame; true with the bar.
    bool LayOutAwardRows();
    void ShowSlogan(bool awardsShown, bool scrolling);
    // The own player's flags, clan and rank from his tag in the received members, when he is among them.
    void TakeOwnRecord(const IntrusivePtr<PlayerTagBlock>& received);
    void FillMembers(const IntrusivePtr<PlayerTagBlock>& received);
    void ShowTitle();
    void UpdateSummaryPage();
    void FillMemberList();
    void AddFace(const PlayerTag& tag, int32_t index, const std::string& hint);
    ClanCommand MakeCommand(int32_t action, const std::string& memberNick) const;
    // The command line of a confirmed command; empty when nothing is to be sent.
    std::string BuildCommand(const ClanCommand& command, const std::string& typed);
    // The shown clan's relation to the own clan made the one the own clan knows.
    void MirrorOwnRelation();
    // The relation the panel offers changes of, and whether the other side's leaders count as online.
    IntrusivePtr<ClanDiplomacyTag> ConcernedRelation(bool& leadersOnline) const;

    // The handlers of the pages' buttons and rows.
    void OnStatusButton(const IntrusivePtr<GUIComponent>& button);
    void OnOwnerButton();
    void OnInfoEditButton();
    void OnClanMessageButton();
    void OnAwardArrangeButton();
    void OnMemberDoubleClick(int32_t index);
    void OnDiplomacyDoubleClick(int32_t index);
    void OnRelationButton(const IntrusivePtr<GUIComponent>& button);
    void OnAwardScroll();

    IntrusivePtr<GUIComponent> m_toolPanel;
    std::array<IntrusivePtr<GUIComponent>, kStatusButtonCount> m_statusButtons;
    IntrusivePtr<GUIComponent> m_deleteButton;
    IntrusivePtr<GUIComponent> m_ownerButton;
    std::vector<IntrusivePtr<GUIComponent>> m_faces;
    IntrusivePtr<GUIComponent> m_faceRoot;
    IntrusivePtr<GUIComponent> m_infoEditButton;
    IntrusivePtr<GUIComponent> m_clanMessageButton;
    IntrusivePtr<GUIComponent> m_diplomacyPanel;
    std::array<IntrusivePtr<GUIComponent>, kRelationButtonCount> m_diplomacyButtons;
    IntrusivePtr<GUIScrollBar> m_awardScrollBar;
    IntrusivePtr<GUIComponent> m_awardListRoot;
    AwardBoard m_awardBoard;
    IntrusivePtr<GUIGrid> m_memberGrid;
    IntrusivePtr<GUIGrid> m_diplomacyGrid;
    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_tabs;
    std::array<IntrusivePtr<GUIComponent>, kTabCount> m_pages;
    bool m_clanChangeLocked { false };
};
