#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/util/Vector2.h"
#include "gui/GUIComponent.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollBar.h"
#include "media/SceneNode.h"
#include "model/lobby/ClanMedalList.h"
#include "screens/lobby/clan/AwardBoard.h"
#include "screens/lobby/common/IntPoint.h"

#include <cstdint>
#include <string>
#include <vector>

// What the arrangement screen's input remembers from one frame to the next, shared by every such screen.
struct AwardArrangeInputState {
    int32_t lastKey { 0 };
    bool leftWasDown { false };
    bool rightWasDown { false };
    IntPoint mousePoint;
};

// The clan's awards on a board of rows and a strip of hidden ones, arranged by dragging their icons and by keys at
// an insertion cursor. The screen edits a copy of the clan's list; apply writes the new orders back and sends them,
// cancel drops them.
class AwardArrangeScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/awardarrangescreen.xml";
    static constexpr const char* kGetSound = "/sound/stuffget.ogg";
    static constexpr const char* kPutSound = "/sound/stuffput.ogg";
    // The apply button's tag; any other tag only closes.
    static constexpr int64_t kApplyTag = 1;
    static constexpr float kBoardWidth = 640.0f;
    static constexpr float kBoardHeight = 320.0f;
    static constexpr float kWheelStep = 50.0f;
    static constexpr int32_t kStripColumns = 18;
    static constexpr float kStripCellWidth = 40.0f;
    static constexpr float kStripCellHeight = 72.0f;
    // A medal dropped on an empty board starts it with this order.
    static constexpr int16_t kFirstBoardOrder = 10000;

    static inline AwardArrangeInputState Shared;

    // The list is the clan's own; the clan id is the clan it belongs to, the one the apply sends for.
    AwardArrangeScreen(const IntrusivePtr<ClanMedalList>& clanList, uint16_t clanId);
    ~AwardArrangeScreen() override;

    void ProcessInput() override;

    // Rebuilds the board, the strip and the cursor from the edited list.
    void Refresh();

    IntrusivePtr<ClanMedalList> GetEditedList() const { return m_editedList; }
    IntrusivePtr<ClanMedal> GetHeldMedal() const { return m_heldMedal; }
    IntrusivePtr<SceneNode> GetDragIcon() const { return m_dragIcon; }
    IntrusivePtr<GUIGrid> GetHiddenGrid() const { return m_hiddenGrid; }
    IntrusivePtr<GUIScrollBar> GetScrollBar() const { return m_scrollBar; }
    IntrusivePtr<GUIComponent> GetHolder() const { return m_holder; }
    IntrusivePtr<GUIComponent> GetListRoot() const { return m_listRoot; }
    IntrusivePtr<GUIComponent> GetCursor() const { return m_cursor; }
    // Every award on the board, and the components of those in view.
    const AwardBoard& GetBoard() const { return m_board; }
    const std::vector<IntrusivePtr<GUIComponent>>& GetShownComponents() const { return m_board.GetComponents(); }

private:
    void BuildScrollBar();
    void BuildHiddenGrid();
    void BindBoardAward(const IntrusivePtr<GUIComponent>& award);
    void FillStrip(const std::vector<IntrusivePtr<ClanMedal>>& sorted);
    void RebuildCursor();
    // The cursor before the shown medal of the tag, or the one step places away from it when there is one.
    void ShowCursor(int64_t tag, int32_t step);

    void PickUp(const IntrusivePtr<ClanMedal>& medal);
    void SetDragIcon(const IntrusivePtr<ClanMedal>& medal);
    // The held medal goes back where it was.
    void ReleaseHold();
    IntrusivePtr<ClanMedal> MedalOfItem(int32_t index) const;
    void OnStripPressed(int32_t index);
    void OnStripReleased(int32_t index);
    void OnStripRightClick(int32_t index);
    void DropOnBoard();
    // The award in view nearest the mouse, rows first; null when none is in view.
    const AwardPlace* FindNearestShown() const;
    // Where the award stands on screen.
    Vector3 WorldPositionOf(const AwardPlace& place) const;
    bool IsInsideBoard() const;
    void HandleKey(int32_t key);
    void OnApplyOrCancel(const GUIComponent& button);
    // The edited orders into the clan's list and to the server, while the clan window still shows that clan.
    void Apply();

    IntrusivePtr<SceneNode> m_dragIcon;
    IntrusivePtr<ClanMedal> m_heldMedal;
    IntrusivePtr<GUIGrid> m_hiddenGrid;
    IntrusivePtr<ClanMedalList> m_clanList;
    IntrusivePtr<ClanMedalList> m_editedList;
    uint16_t m_clanId { 0 };
    IntrusivePtr<GUIScrollBar> m_scrollBar;
    IntrusivePtr<GUIComponent> m_holder;
    IntrusivePtr<GUIComponent> m_listRoot;
    IntrusivePtr<GUIComponent> m_cursor;
    AwardBoard m_board;
    IntPoint m_mousePoint;
};
