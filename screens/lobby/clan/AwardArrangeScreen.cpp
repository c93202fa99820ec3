/*
 * Lets the player drag a clan's awards between a board and a strip of hidden ones, working on a
 * copy of the medal list. Picking up, dropping and the keys change the orders or gaps in that
 * copy, and Refresh then rebuilds board, strip and cursor from it, so the list is the one source
 * of what is shown. Presses arrive through component handlers, while releases over the board and
 * the keys are polled in ProcessInput. The clan's own list changes only in Apply, just before the
 * arrangement is sent.
 */
#include "screens/lobby/clan/AwardArrangeScreen.h"

#include "client/FindScreen.h"
#include "client/NameTables.h"
#include "client/messages/LobbyRequests.h"
#include "core/log/LogLine.h"
#include "gui/GUIGridItem.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "screens/lobby/clan/ClanAwards.h"
#include "screens/lobby/clan/ClanInfoScreen.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <string>

namespace {

constexpr int32_t kArrangeComponentType = 2;
// The half sizes serve both the holder's bounds and the hit test in IsInsideBoard, so the two
// describe the same area around the holder's centre.
constexpr float kHalfBoardWidth = 0.5f * AwardArrangeScreen::kBoardWidth;
constexpr float kHalfBoardHeight = 0.5f * AwardArrangeScreen::kBoardHeight;
constexpr float kBoardDepth = -2.0f;
constexpr float kWidgetDepth = -100.0f;
constexpr int32_t kBoardBarPageStep = 32;
const Vector3 kBoardBarPosition { 350.0f, 0.0f, kWidgetDepth };
constexpr uint32_t kStripSelector = 0xFF999999;
constexpr float kStripIconDepth = -10.0f;

constexpr float kCursorWidth = 2.0f;
constexpr float kCursorExtraHeight = 6.0f;
constexpr float kCursorGap = 4.0f;
constexpr float kCursorDepth = 0.1f;
constexpr uint32_t kCursorColour = 0xFFFFFFFF;

// Two components on rows this close count as on one row when the nearest drop target is looked for.
constexpr float kSameRowSlack = 2.0f;
// Starts the search farther away than an award on the screen can be, so the first one compared is
// taken.
constexpr float kNoOffset = 10000.0f;

}

// When the layout fails to load, the edited list stays null, which is why Refresh, MedalOfItem and
// Apply test for it.
AwardArrangeScreen::AwardArrangeScreen(const IntrusivePtr<ClanMedalList>& clanList, uint16_t clanId)
    : m_clanList(clanList)
    , m_clanId(clanId)
{
    name = ScreenNames[kAwardArrangeScreen];
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kAwardArrangeScreen];
    const auto onButton
        = [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnApplyOrCancel(*button); };
    SetHandler("applybutton", GUIComponent::kClick, onButton);
    SetHandler("cancelbutton", GUIComponent::kClick, onButton);
    // Edits go to a copy, so cancelling needs no undo.
    m_editedList = MakeCounted<ClanMedalList>();
    if (m_clanList)
        m_editedList->CopyFrom(*m_clanList);
    m_holder = GetComponent("awardholder");
    m_listRoot = GetComponent("awardlistroot");
    // The bar has to exist before the board is bound to it, and the board must be bound before
    // Refresh lays it out.
    BuildScrollBar();
    m_board.Bind(m_listRoot, m_scrollBar, { kBoardHeight, kBoardDepth, kWheelStep, true },
        [this](const IntrusivePtr<GUIComponent>& award) { BindBoardAward(award); });
    BuildHiddenGrid();
    Refresh();
}

// The drag icon is registered with the scene graph by itself, not under one of the screen's
// components, so a screen closed in the middle of a drag has to remove it here.
AwardArrangeScreen::~AwardArrangeScreen()
{
    KillNode(m_dragIcon);
}

void AwardArrangeScreen::BuildScrollBar()
{
    IntrusivePtr<GUIComponent> board = GetComponent("grid_shown");
    if (!board)
        return;
    m_scrollBar = MakeCounted<GUIScrollBar>(
        *board, "scrollbar", true, kBoardHeight, [this](const IntrusivePtr<GUIScrollBar>&) { m_board.FollowBar(); });
    if (IntrusivePtr<GUIComponent> root = m_scrollBar->GetComponent())
        root->SetPositionVec(kBoardBarPosition);
    m_scrollBar->SetPageStep(kBoardBarPageStep);
    m_scrollBar->SetVisible(false);
}

// The strip picks up on press, drops on release and sends an award to the board on right click.
// Without the component m_hiddenGrid stays null and FillStrip does nothing.
void AwardArrangeScreen::BuildHiddenGrid()
{
    IntrusivePtr<GUIComponent> strip = GetComponent("grid_hidden");
    if (!strip)
        return;
    m_hiddenGrid = MakeCounted<GUIGrid>(*strip, kStripColumns, 1, kStripCellWidth, kStripCellHeight);
    if (IntrusivePtr<GUIComponent> root = m_hiddenGrid->GetRoot())
        root->SetPositionVec(Vector3(0, 0, kWidgetDepth));
    m_hiddenGrid->SetSelectorColor(kStripSelector, 0);
    m_hiddenGrid->SetHandler(
        GUIComponent::kLeftPressed, [this](const IntrusivePtr<GUIGrid>&, int32_t index) { OnStripPressed(index); });
    m_hiddenGrid->SetHandler(
        GUIComponent::kLeftReleased, [this](const IntrusivePtr<GUIGrid>&, int32_t index) { OnStripReleased(index); });
    m_hiddenGrid->SetHandler(
        GUIComponent::kRightClick, [this](const IntrusivePtr<GUIGrid>&, int32_t index) { OnStripRightClick(index); });
}

// Must run after a change to the orders, the gaps or the held medal. The board is laid out before
// the cursor is rebuilt, because the cursor is placed from the board's new places.
void AwardArrangeScreen::Refresh()
{
    if (!m_editedList)
        return;
    if (IntrusivePtr<SceneNode> node = m_holder ? m_holder->GetNode() : nullptr) {
        node->SetBounds(static_cast<int32_t>(-kHalfBoardWidth), static_cast<int32_t>(-kHalfBoardHeight),
            static_cast<int32_t>(kHalfBoardWidth), static_cast<int32_t>(kHalfBoardHeight));
    }
    const std::vector<IntrusivePtr<ClanMedal>> sorted = SortAwardsForDisplay(*m_editedList);
    m_board.LayOut(sorted, m_heldMedal.Get());
    FillStrip(sorted);
    RebuildCursor();
}

// A component's tag is its medal's id. The medal is looked up when the press happens, and a press
// whose id is no longer in the list ends up as a null pick-up, which clears the hold.
void AwardArrangeScreen::BindBoardAward(const IntrusivePtr<GUIComponent>& award)
{
    award->SetHandler(GUIComponent::kLeftPressed, [this](const IntrusivePtr<GUIComponent>& pressed, int32_t, int32_t) {
        PickUp(m_editedList->FindById(static_cast<uint32_t>(pressed->GetTag())));
    });
    award->SetHandler(GUIComponent::kRightClick,
        [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { ShowCursor(clicked->GetTag(), 0); });
}

void AwardArrangeScreen::FillStrip(const std::vector<IntrusivePtr<ClanMedal>>& sorted)
{
    if (!m_hiddenGrid)
        return;
    // Scroll position and selected medal are read before Clear empties the grid. The selection is
    // remembered by medal, since indexes shift when awards enter or leave the strip.
    const int32_t scroll = m_hiddenGrid->GetScrollPos();
    IntrusivePtr<ClanMedal> selected = MedalOfItem(m_hiddenGrid->GetSelected());
    int32_t selectedIndex = -1;
    m_hiddenGrid->BeginUpdate();
    m_hiddenGrid->Clear();
    for (const IntrusivePtr<ClanMedal>& medal : sorted) {
        // An order of 0 or more puts a medal on the board. The held medal is left out too, as it
        // hangs on the mouse.
        if (medal->GetOrder() >= 0 || medal == m_heldMedal)
            continue;
        IntrusivePtr<Icon> icon = FindAwardIcon(medal->GetIconMarkup(true));
        if (!icon || !icon->node)
            continue;
        if (selected && selected->id == medal->id)
            selectedIndex = m_hiddenGrid->GetItemCount();
        // The cell is drawn while it shows.
        auto item = MakeCounted<GUIGridItem>(nullptr, medal->GetHint(), static_cast<int32_t>(medal->id), 0);
        // The lambda holds its own reference to the icon, so the icon lives as long as the item
        // may need to draw it.
        item->makeNode = [icon] {
            auto cell = MakeCounted<SceneNode>();
            if (IntrusivePtr<SceneNode> picture = icon->CreateNode(true)) {
                picture->SetPosition(0, 0, kStripIconDepth);
                cell->Attach(picture);
            }
            return cell;
        };
        m_hiddenGrid->AddItem(item);
    }
    m_hiddenGrid->SetScrollPos(scroll);
    // Still -1 if the selected medal is no longer in the strip, for instance because it was just
    // picked up.
    m_hiddenGrid->Select(selectedIndex);
    m_hiddenGrid->EndUpdate();
}

// The tag is carried over to the new component, so the cursor stays on the same medal even when a
// new layout has moved it. The first time the tag is 0.
void AwardArrangeScreen::RebuildCursor()
{
    const int64_t tag = m_cursor ? m_cursor->GetTag() : 0;
    m_cursor = nullptr;
    if (!m_listRoot)
        return;
    m_cursor = GUIComponent::ConstructChild(*m_listRoot, MakeCounted<SceneNode>(), kArrangeComponentType);
    m_cursor->name = "awardcursor";
    m_cursor->SetVisible(false);
    m_cursor->SetTag(tag);
    ShowCursor(tag, 0);
}

// Puts the cursor on the medal with this id, or on its neighbour when step is -1 or 1.
void AwardArrangeScreen::ShowCursor(int64_t tag, int32_t step)
{
    if (!m_cursor)
        return;
    const std::vector<AwardPlace>& places = m_board.GetPlaces();
    const auto count = static_cast<int32_t>(places.size());
    int32_t found = -1;
    for (int32_t index = 0; index < count && found < 0; ++index) {
        if (places[static_cast<size_t>(index)].medal->id == tag)
            found = index;
    }
    // A step past either end is dropped: on the last of five places, 4 + 1 is not below 5, so the
    // cursor stays on index 4.
    if (found >= 0 && found + step >= 0 && found + step < count)
        found += step;
    // The medal is not on the board. The tag of -1 makes HandleKey ignore keys until an award is
    // chosen again.
    if (found < 0) {
        m_cursor->SetVisible(false);
        m_cursor->SetTag(-1);
        return;
    }
    const AwardPlace& award = places[static_cast<size_t>(found)];
    m_cursor->SetTag(award.medal->id);
    if (IntrusivePtr<SceneNode> node = m_cursor->GetNode()) {
        SpriteGeometry geometry;
        geometry.Init(kCursorWidth, static_cast<float>(award.GetHeight()) + kCursorExtraHeight, -1, -1);
        geometry.SetColor(kCursorColour);
        // The bar stands just left of the award.
        geometry.anchorX += (static_cast<float>(award.GetWidth()) + kCursorGap) / 2;
        node->SetGeometry(geometry);
    }
    Vector3 position = award.GetPosition();
    position.z += kCursorDepth;
    m_cursor->SetPositionVec(position);
    m_cursor->SetVisible(true);
}

// The medal is stored before Refresh, which has to know it to leave it out of the strip.
void AwardArrangeScreen::PickUp(const IntrusivePtr<ClanMedal>& medal)
{
    m_heldMedal = medal;
    SetDragIcon(medal);
    Refresh();
}

// Removes the old icon first, whatever follows. The put sound belongs to laying an award down, so
// it is not played when one icon replaces another.
void AwardArrangeScreen::SetDragIcon(const IntrusivePtr<ClanMedal>& medal)
{
    if (m_dragIcon) {
        if (!medal)
            PlaySound(kPutSound);
        if (HierarchyNode* parent = m_dragIcon->GetParent())
            parent->Detach(m_dragIcon, true);
        KillNode(m_dragIcon);
    }
    if (!medal)
        return;
    IntrusivePtr<Icon> icon = FindAwardIcon(medal->GetIconMarkup(true));
    // A medal without a picture can still be held and dropped; it just has no icon following the
    // mouse.
    m_dragIcon = icon ? icon->CreateNode(true) : nullptr;
    if (!m_dragIcon)
        return;
    // One layer above the screen's own, and placed at the last polled mouse point so that it does
    // not wait for the next movement.
    m_dragIcon->SetLayer(GetLayer() + 1, true);
    m_dragIcon->SetPosition(static_cast<float>(m_mousePoint.x), static_cast<float>(m_mousePoint.y), 0);
    SceneGraph::Instance()->RegisterNode(m_dragIcon, true, true);
    PlaySound(kGetSound);
}

// Ends a drag without touching the orders, so a medal that was not moved goes back to where it
// came from.
void AwardArrangeScreen::ReleaseHold()
{
    if (!m_heldMedal)
        return;
    m_heldMedal = nullptr;
    SetDragIcon(nullptr);
    Refresh();
}

// The item's value is the medal's id, cast back to unsigned. The result comes from the edited
// copy, so callers may change it freely.
IntrusivePtr<ClanMedal> AwardArrangeScreen::MedalOfItem(int32_t index) const
{
    IntrusivePtr<GUIGridItem> item = m_hiddenGrid ? m_hiddenGrid->GetItem(index) : nullptr;
    if (!item || !m_editedList)
        return nullptr;
    return m_editedList->FindById(static_cast<uint32_t>(item->valueLow));
}

void AwardArrangeScreen::OnStripPressed(int32_t index)
{
    if (IntrusivePtr<ClanMedal> medal = MedalOfItem(index))
        PickUp(medal);
}

// Puts the held medal before the one under the mouse, else after the strip's last one, and hides
// it directly if the strip is empty. FillStrip leaves the held medal out, so it cannot become its
// own target.
void AwardArrangeScreen::OnStripReleased(int32_t index)
{
    if (!m_heldMedal)
        return;
    if (IntrusivePtr<ClanMedal> target = MedalOfItem(index))
        m_editedList->MoveMedal(m_heldMedal->id, target->id, true);
    else if (IntrusivePtr<ClanMedal> last = MedalOfItem(m_hiddenGrid->GetItemCount() - 1))
        m_editedList->MoveMedal(m_heldMedal->id, last->id, false);
    else
        m_editedList->HideMedal(m_heldMedal->id);
    ReleaseHold();
}

// Moves the award to the front of the board. An empty board has no medal to go before, so the
// first order is set directly.
void AwardArrangeScreen::OnStripRightClick(int32_t index)
{
    IntrusivePtr<ClanMedal> medal = MedalOfItem(index);
    if (!medal)
        return;
    PlaySound(kPutSound);
    const std::vector<AwardPlace>& places = m_board.GetPlaces();
    if (places.empty())
        medal->SetOrder(kFirstBoardOrder);
    else
        m_editedList->MoveMedal(medal->id, places.front().medal->id, true);
    Refresh();
}

// The mouse point is measured from the screen's centre, like the world position it is compared
// with. A point exactly on the edge counts as outside.
bool AwardArrangeScreen::IsInsideBoard() const
{
    if (!m_holder)
        return false;
    const Vector3 centre = m_holder->GetWorldPosition();
    return std::fabs(static_cast<float>(m_mousePoint.x) - centre.x) < kHalfBoardWidth
        && std::fabs(static_cast<float>(m_mousePoint.y) - centre.y) < kHalfBoardHeight;
}

// Adds the list root's position to bring an award into the mouse point's coordinates, so
// m_listRoot must not be null.
Vector3 AwardArrangeScreen::WorldPositionOf(const AwardPlace& place) const
{
    const Vector3 root = m_listRoot->GetWorldPosition();
    return Vector3(root.x + place.position.x, root.y + place.position.y, root.z + place.GetPosition().z);
}

const AwardPlace* AwardArrangeScreen::FindNearestShown() const
{
    Vector2 best(kNoOffset, kNoOffset);
    const AwardPlace* nearest = nullptr;
    for (const AwardPlace& award : m_board.GetShownPlaces()) {
        const Vector3 at = WorldPositionOf(award);
        const Vector2 offset(static_cast<float>(m_mousePoint.x) - at.x, static_cast<float>(m_mousePoint.y) - at.y);
        // The row counts before the distance along it. After an offset of (50, 10), one of (-20,
        // 11) wins because the rows differ by 1 and 20 is less than 50; (0, 40) then loses, being
        // on another row and farther off.
        const bool sameRow = std::fabs(offset.y - best.y) <= kSameRowSlack;
        if ((sameRow && std::fabs(offset.x) < std::fabs(best.x)) || std::fabs(offset.y) < std::fabs(best.y)) {
            best = offset;
            nearest = &award;
        }
    }
    return nearest;
}

// Needs a held medal, which ProcessInput checks. A drop outside the board changes no order, so the
// medal returns to its old place.
void AwardArrangeScreen::DropOnBoard()
{
    if (IsInsideBoard()) {
        if (const AwardPlace* nearest = FindNearestShown()) {
            // With the mouse at x 100 and the award at 120 the difference is -20, so the medal
            // goes before that award.
            const bool before = static_cast<float>(m_mousePoint.x) - WorldPositionOf(*nearest).x < 0;
            m_editedList->MoveMedal(m_heldMedal->id, nearest->medal->id, before);
        } else {
            m_heldMedal->SetOrder(kFirstBoardOrder);
        }
    }
    // Comes after the move because its Refresh lays the board out again, and nearest points into
    // the current layout.
    ReleaseHold();
}

void AwardArrangeScreen::ProcessInput()
{
    // Keeps the screen alive to the end of this method, even if a handler run by the base class
    // closes it and drops the last other reference.
    IntrusivePtr<AwardArrangeScreen> self(this);
    GUIScreen::ProcessInput();
    // Tested after the base class call, since a button handled there may have closed the screen.
    if (!IsLoaded() || !TakesInput() || IsClosing())
        return;
    InputManager* input = InputManager::Instance();
    IntrusivePtr<Keyboard> keyboard = input->GetKeyboard();
    int modifier = 0;
    const int32_t key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    // A key counts only in the frame in which it changes, so holding it down does not repeat the
    // action.
    const int32_t pressed = key != Shared.lastKey ? key : 0;
    Shared.lastKey = key;

    IntrusivePtr<Mouse> mouse = input->GetMouse();
    const bool leftDown = mouse && mouse->IsLeftDown();
    const bool rightDown = mouse && mouse->IsRightDown();
    // A release is a button that was down in the last frame and is up now, so the shared state
    // must be updated after both releases are worked out.
    const bool leftReleased = !leftDown && Shared.leftWasDown;
    const bool rightReleased = !rightDown && Shared.rightWasDown;
    Shared.leftWasDown = leftDown;
    Shared.rightWasDown = rightDown;
    if (mouse) {
        // Moves the origin to the screen's centre: x 500 on a screen 800 wide becomes 100.
        m_mousePoint = IntPoint(static_cast<int32_t>(static_cast<float>(mouse->GetX()) - ScreenWidth / 2),
            static_cast<int32_t>(static_cast<float>(mouse->GetY()) - ScreenHeight / 2));
    }
    const bool moved = !(m_mousePoint == Shared.mousePoint);
    Shared.mousePoint = m_mousePoint;

    // The right button cancels the drag. It is handled first, so if both buttons come up in one
    // frame the medal is no longer held and is not dropped.
    if (rightReleased && m_heldMedal)
        ReleaseHold();
    if (leftReleased && m_heldMedal)
        DropOnBoard();
    if (m_dragIcon && moved)
        m_dragIcon->SetPosition(static_cast<float>(m_mousePoint.x), static_cast<float>(m_mousePoint.y), 0);
    HandleKey(pressed);
    if (mouse && IsInsideBoard())
        m_board.Wheel(mouse->GetWheel());
}

void AwardArrangeScreen::HandleKey(int32_t key)
{
    // A tag of 0 or -1 means that the cursor stands on no award.
    if (key == 0 || !m_cursor || m_cursor->GetTag() <= 0)
        return;
    const auto tag = static_cast<uint32_t>(m_cursor->GetTag());
    switch (key) {
    case KEY_RETURN:
        // Refresh runs only if the list reports a change, and rebuilds the cursor on the same
        // medal.
        if (m_editedList->InsertGap(tag, true))
            Refresh();
        break;
    case KEY_BACK:
        if (m_editedList->RemoveGap(tag, true))
            Refresh();
        break;
    case KEY_LEFT:
    case KEY_UP:
        ShowCursor(tag, -1);
        break;
    case KEY_RIGHT:
    case KEY_DOWN:
        ShowCursor(tag, 1);
        break;
    case KEY_DELETE:
        // The hidden medal leaves the board, so the refresh finds no place for the cursor and
        // hides it.
        if (m_editedList->HideMedal(tag))
            Refresh();
        break;
    default:
        break;
    }
}

void AwardArrangeScreen::OnApplyOrCancel(const GUIComponent& button)
{
    // Both buttons come here and the tag tells them apart. The screen closes even when Apply sends
    // nothing.
    if (button.GetTag() == kApplyTag)
        Apply();
    Close();
}

// The checks on the clan window come before the clan's list is touched, so an arrangement that is
// not sent also leaves that list unchanged.
void AwardArrangeScreen::Apply()
{
    if (!m_clanList || !m_editedList)
        return;
    IntrusivePtr<ClanInfoScreen> window = FindScreen<ClanInfoScreen>(kClanInfoScreen);
    // A clan window refilled with another clan meanwhile must not get this clan's arrangement, nor its id.
    if (!window || !window->clanData || window->clanData->GetId() != m_clanId) {
        LogLine(LogLevelWarning) << "AwardArrangeScreen: clan " << uint32_t { m_clanId }
                                 << " is no longer shown; the arrangement is not sent";
        return;
    }
    // The orders must be in the clan's list before the window is updated, and a false result ends
    // here with nothing sent.
    if (!m_clanList->ApplyOrders(*m_editedList))
        return;
    SendAwardArrangement(m_clanId, m_editedList.Get());
    window->UpdateAwardsPage();
}
