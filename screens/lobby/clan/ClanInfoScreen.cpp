/*
 * Builds the clan window from its layout and fills it with a clan's data, members and relations.
 * The constructor binds tabs, buttons, grids and the award scroll bar; parts that the layout lacks
 * stay null and are skipped. Fill then replaces the content: it works out who the viewer is and
 * whether the clan is active, and from this decides which tabs and buttons appear. SelectTab keeps
 * one page visible and stores its index in Shared.currentTab, which keyboard and wheel input also
 * rely on.
 */
#include "screens/lobby/clan/ClanInfoScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/util/FileTime.h"
#include "core/util/MathHelpers.h"
#include "gui/ScreenCallbacks.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "model/lobby/ClanTagBlock.h"
#include "model/lobby/Player.h"
#include "model/lobby/SessionState.h"
#include "sound/SoundRepository.h"

#include <string>

namespace {

constexpr int32_t kMemberSortMode = 1;
constexpr int32_t kMemberRows = 19;
constexpr float kMemberCellWidth = 160.0f;
constexpr float kMemberCellHeight = 17.0f;
constexpr int32_t kDiplomacyRows = 22;
constexpr float kDiplomacyCellWidth = 400.0f;
constexpr float kDiplomacyCellHeight = 18.0f;
constexpr uint32_t kGridSelector = 0xFF999999;
// Grid events: a new selection refreshes the tools that belong to the grid, and an activated row
// is treated as a double click.
constexpr int32_t kGridSelected = 8;
constexpr int32_t kGridActivated = 15;
constexpr int32_t kAwardScrollBarPageStep = 40;
}

// If the layout fails to load, nothing is bound and the window stays empty. BindTabs has to run
// before BuildAwardScrollBar, which needs the award page, and before SelectTab, which needs tabs
// and pages.
ClanInfoScreen::ClanInfoScreen()
{
    name = ScreenNames[kClanInfoScreen];
    if (!Load(kLayoutPath))
        return;
    // Set again so that this name stands even if loading the layout put another in its place.
    name = ScreenNames[kClanInfoScreen];
    BindTabs();
    BindMemberTools();
    BindButtons();
    m_memberGrid = MakeGrid("clanmates", kMemberRows, kMemberCellWidth, kMemberCellHeight, Vector3(-6, -45, -1));
    if (m_memberGrid) {
        m_memberGrid->SetHandler(kGridActivated,
            [this](const IntrusivePtr<GUIGrid>&, int32_t index) { OnMemberDoubleClick(index); });
        m_memberGrid->SetHandler(kGridSelected, [this](const IntrusivePtr<GUIGrid>&, int32_t) { UpdateMemberTools(); });
    }
    BindDiplomacy();
    BuildAwardScrollBar();
    SelectTab(Shared.currentTab);
}

ClanInfoScreen::~ClanInfoScreen() = default;

// The layout counts from 1 and the code from 0, so index 2 stands for "tab3" and "page3". A tab
// and its page share one index in both arrays.
void ClanInfoScreen::BindTabs()
{
    for (int32_t index = 0; index < kTabCount; ++index) {
        const std::string number = std::to_string(index + 1);
        IntrusivePtr<GUIComponent>& tab = m_tabs[static_cast<size_t>(index)];
        tab = GetComponent("tab" + number);
        if (tab) {
            tab->SetTag(index);
            tab->SetHandler(GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
                SelectTab(static_cast<int32_t>(clicked->GetTag()));
            });
        }
        m_pages[static_cast<size_t>(index)] = GetComponent("page" + number);
    }
}

// Rank buttons and the delete button share one handler and differ by tag alone, which
// OnStatusButton reads as the action. They start hidden, as no member is selected yet.
void ClanInfoScreen::BindMemberTools()
{
    m_faceRoot = GetComponent("faceroot");
    m_toolPanel = GetComponent("toolpanel");
    const auto onStatus
        = [this](const IntrusivePtr<GUIComponent>& button, int32_t, int32_t) { OnStatusButton(button); };
    for (int32_t rank = 0; rank < kStatusButtonCount; ++rank) {
        IntrusivePtr<GUIComponent>& button = m_statusButtons[static_cast<size_t>(rank)];
        button = m_toolPanel ? m_toolPanel->FindChild("statusbtn" + std::to_string(rank), true) : nullptr;
        if (!button)
            continue;
        button->SetTag(rank);
        button->SetHandler(GUIComponent::kClick, onStatus);
        button->SetVisible(false);
    }
    m_deleteButton = GetComponent("clandelbtn");
    if (m_deleteButton) {
        m_deleteButton->SetVisible(false);
        m_deleteButton->SetHandler(GUIComponent::kClick, onStatus);
        m_deleteButton->SetTag(kDeleteButtonTag);
    }
}

void ClanInfoScreen::BindButtons()
{
    // Adapts a member function without parameters to the click signature. The inner lambda copies
    // the function pointer, because it outlives this method.
    const auto clicks = [this](void (ClanInfoScreen::*handler)()) {
        return [this, handler](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { (this->*handler)(); };
    };
    m_ownerButton = GetComponent("ownerbutton");
    if (m_ownerButton)
        m_ownerButton->SetHandler(GUIComponent::kClick, clicks(&ClanInfoScreen::OnOwnerButton));
    SetHandler("okbutton", GUIComponent::kClick, &CloseOwnerScreen);
    m_infoEditButton = GetComponent("infoeditbtn");
    if (m_infoEditButton)
        m_infoEditButton->SetHandler(GUIComponent::kClick, clicks(&ClanInfoScreen::OnInfoEditButton));
    m_clanMessageButton = GetComponent("clanmessagebutton");
    if (m_clanMessageButton)
        m_clanMessageButton->SetHandler(GUIComponent::kClick, clicks(&ClanInfoScreen::OnClanMessageButton));
    SetHandler("awardarrangebtn", GUIComponent::kClick, clicks(&ClanInfoScreen::OnAwardArrangeButton));
}

void ClanInfoScreen::BindDiplomacy()
{
    m_diplomacyPanel = GetComponent("diplomacypanel");
    m_diplomacyGrid
        = MakeGrid("diplomacyroot", kDiplomacyRows, kDiplomacyCellWidth, kDiplomacyCellHeight, Vector3(-6, 10, -1));
    if (m_diplomacyGrid) {
        m_diplomacyGrid->SetHandler(kGridActivated,
            [this](const IntrusivePtr<GUIGrid>&, int32_t index) { OnDiplomacyDoubleClick(index); });
        m_diplomacyGrid->SetHandler(
            kGridSelected, [this](const IntrusivePtr<GUIGrid>&, int32_t) { UpdateDiplomacyPanel(); });
    }
    for (int32_t relation = 0; relation < kRelationButtonCount; ++relation) {
        IntrusivePtr<GUIComponent>& button = m_diplomacyButtons[static_cast<size_t>(relation)];
        button = GetComponent("dipbtn" + std::to_string(relation));
        if (!button)
            continue;
        button->SetHandler(GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) { OnRelationButton(clicked); });
        // The tag is the button number that OnRelationButton reads and that is finally sent.
        button->SetTag(relation);
    }
}

// Needs m_pages, so BindTabs must have run.
void ClanInfoScreen::BuildAwardScrollBar()
{
    IntrusivePtr<GUIComponent> page = m_pages[kAwardTab];
    m_awardListRoot = page ? page->FindChild("awardlistroot", true) : nullptr;
    if (IntrusivePtr<GUIComponent> frame = GetComponent("awardframe")) {
        m_awardScrollBar = MakeCounted<GUIScrollBar>(*frame, "scrollbar", true, kAwardFrameHeight,
            [this](const IntrusivePtr<GUIScrollBar>&) { OnAwardScroll(); });
        if (IntrusivePtr<GUIComponent> root = m_awardScrollBar->GetComponent())
            root->SetPositionVec(Vector3(350, 33, -100));
        m_awardScrollBar->SetPageStep(kAwardScrollBarPageStep);
        // Shown once the award rows are taller than their frame.
        m_awardScrollBar->SetVisible(false);
    }
    // Bound last, since the board takes both the list root and the finished scroll bar. Either can
    // be null when the layout lacks its component.
    m_awardBoard.Bind(m_awardListRoot, m_awardScrollBar, { kAwardFrameHeight, kAwardListDepth, kAwardWheelStep, false });
}

// Makes a selectable grid inside the named component. It returns null when the layout has no such
// component, so callers test the result before they set handlers.
IntrusivePtr<GUIGrid> ClanInfoScreen::MakeGrid(
    const char* component, int32_t rows, float cellWidth, float cellHeight, const Vector3& position)
{
    IntrusivePtr<GUIComponent> parent = GetComponent(component);
    if (!parent)
        return nullptr;
    auto grid = MakeCounted<GUIGrid>(*parent, 1, rows, cellWidth, cellHeight);
    grid->SetBackgroundColor(0);
    grid->SetSelectorColor(kGridSelector, 0);
    grid->SetCellColors(0, 0);
    grid->SetSelectable(true);
    if (IntrusivePtr<GUIComponent> root = grid->GetRoot())
        root->SetPositionVec(position);
    return grid;
}

// The index must lie within 0 to kTabCount - 1; it is not checked here. A tab that the layout
// lacks counts as hidden.
bool ClanInfoScreen::IsTabShown(int32_t index) const
{
    const IntrusivePtr<GUIComponent>& tab = m_tabs[static_cast<size_t>(index)];
    return tab && tab->IsOwnVisible();
}

// Accepts any start value and moves forward to the first visible tab. If none is visible, the
// current tab stays.
void ClanInfoScreen::SelectTab(int32_t start)
{
    // The remainder of a negative number is negative in C++, hence the second step. With four
    // tabs, -1 would give 3 and 5 would give 1.
    int32_t index = ((start % kTabCount) + kTabCount) % kTabCount;
    for (int32_t step = 0; step < kTabCount && !IsTabShown(index); ++step)
        index = (index + 1) % kTabCount;
    if (!IsTabShown(index))
        index = Shared.currentTab;
    // The sound marks a real change, so the call at the end of Fill stays silent when the tab
    // remains the same.
    if (index != Shared.currentTab) {
        if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(kTabSound))
            sound->Play();
    }
    Shared.currentTab = index;
    for (int32_t other = 0; other < kTabCount; ++other) {
        if (const IntrusivePtr<GUIComponent>& tab = m_tabs[static_cast<size_t>(other)])
            tab->SetEnabled(other != index);
        SetShown(m_pages[static_cast<size_t>(other)], other == index);
    }
}

// Looks for a visible tab in the given direction, which SelectTab cannot do as it searches
// forward. With four tabs of which 2 and 3 are hidden, a step back from 0 passes both and lands on
// 1. The direction is expected to be 1 or -1.
void ClanInfoScreen::StepTab(int32_t direction)
{
    int32_t index = Shared.currentTab;
    for (int32_t step = 0; step < kTabCount; ++step) {
        index = (index + direction + kTabCount) % kTabCount;
        if (IsTabShown(index)) {
            SelectTab(index);
            return;
        }
    }
}

void ClanInfoScreen::ProcessInput()
{
    // Holds a reference for the whole method, because the base class may run a handler that closes
    // this window.
    IntrusivePtr<ClanInfoScreen> self(this);
    GUIScreen::ProcessInput();
    if (!IsLoaded() || !TakesInput())
        return;
    InputManager* input = InputManager::Instance();
    IntrusivePtr<Keyboard> keyboard = input->GetKeyboard();
    int modifier = 0;
    const int32_t key = keyboard ? keyboard->ScanKeys(modifier) : 0;
    // Tab counts in the pass where it is first seen, so holding it down does not run through the
    // tabs. The key is stored right away, before the early return below, so that a release is
    // noticed too.
    const bool tabPressed = key == KEY_TAB && Shared.lastKey != KEY_TAB;
    Shared.lastKey = key;
    if (IntrusivePtr<Mouse> mouse = input->GetMouse())
        ScrollAwards(mouse->GetWheel());
    // Without a keyboard the key is 0 and tabPressed is false, so the pointer is not touched.
    if (!tabPressed || !(keyboard->IsKeyDown(KEY_LCONTROL) || keyboard->IsKeyDown(KEY_RCONTROL)))
        return;
    const bool shift = keyboard->IsKeyDown(KEY_LSHIFT) || keyboard->IsKeyDown(KEY_RSHIFT);
    StepTab(shift ? -1 : 1);
}

void ClanInfoScreen::ScrollAwards(int32_t notches)
{
    if (Shared.currentTab == kAwardTab)
        m_awardBoard.Wheel(notches);
}

// Replaces the whole content of the window. The order matters: TakeOwnRecord updates the player
// before the viewer fields are read from it, and FillMembers settles clanInactive before tabs and
// the diplomacy panel depend on it.
void ClanInfoScreen::Fill(const IntrusivePtr<ClanData>& clan, const IntrusivePtr<PlayerTagBlock>& clanMembers,
    const IntrusivePtr<ClanDiplomacyTagBlock>& relations)
{
    clanData = clan;
    diplomacy = relations;
    members = MakeCounted<PlayerTagSortedBlock>(kMemberSortMode);
    TakeOwnRecord(clanMembers);
    FillMembers(clanMembers);
    ShowTitle();

    const Player* own = GameClient::Instance()->ownPlayer.Get();
    viewerIsAdmin = own && (own->flags & Player::kFlagClanAdministrator) != 0;
    viewerRank = own ? static_cast<int8_t>(own->clanRank) : 0;
    // A viewer without a clan has id 0, which must not match a clan with id 0.
    viewerInClan = own && clan && own->clanId != 0 && own->clanId == clan->GetId();
    // The lock lasts as long as the player's clan change time lies ahead of the server's clock. It
    // keeps a leader from editing the slogan, but not an administrator.
    m_clanChangeLocked = own && own->times[Player::kTimeClanChange] > SessionState::Instance()->GetServerTime();

    UpdateSummaryPage();
    SetShown(m_infoEditButton,
        (viewerInClan && viewerRank == PlayerTag::kRankLeader && !m_clanChangeLocked) || viewerIsAdmin);
    FillMemberList();
    SetShown(m_tabs[2], !clanInactive);
    SetShown(m_tabs[3], !clanInactive);
    UpdateAwardsPage();
    UpdateDiplomacyCounters();
    UpdateMemberTools();
    // Comes after tabs were shown or hidden, so that a window standing on a tab that has just been
    // hidden moves to a visible one.
    SelectTab(Shared.currentTab);
}

// When the viewer is on the received list, that entry is newer than the local player, so its
// flags, clan and rank are copied over. When not, as in another clan, the player stays unchanged.
void ClanInfoScreen::TakeOwnRecord(const IntrusivePtr<PlayerTagBlock>& received)
{
    Player* own = GameClient::Instance()->ownPlayer.Get();
    IntrusivePtr<PlayerTag> tag = own && received ? received->FindByNick(own->GetNick()) : nullptr;
    if (!tag)
        return;
    own->SetFlags(tag->flags);
    own->SetClanId(tag->clanId);
    own->SetClanRank(tag->clanRank);
}

// Fills the sorted member list and finds out whether the clan is inactive. It counts as inactive
// until one member proves otherwise, and therefore also when no list was received.
void ClanInfoScreen::FillMembers(const IntrusivePtr<PlayerTagBlock>& received)
{
    const Player* own = GameClient::Instance()->ownPlayer.Get();
    const int32_t viewerLevel = PlayerStatusLevel(own ? own->flags : 0);
    const int64_t now = GetFileTimeNow(true);
    clanInactive = true;
    if (!received)
        return;
    for (const IntrusivePtr<PlayerTag>& tag : received->tags) {
        if (!tag)
            continue;
        const bool hidden = (tag->flags & PlayerTag::kFlagHidden) != 0;
        // A hidden member appears offline unless the viewer's status level is above 0 and at least
        // as high. A viewer of level 2 sees a hidden member of level 2 but not one of level 3. The
        // tag itself is changed, so the search for online leaders in ConcernedRelation treats such
        // a member as offline too.
        if (hidden && (viewerLevel == 0 || viewerLevel < PlayerStatusLevel(tag->flags))) {
            tag->locationState = PlayerTag::kStateOffline;
            tag->away = 0;
        }
        // One member seen within kInactiveAfter is enough to make the clan active; members without
        // an outfit do not count. The saturating sum keeps a very large time from wrapping round
        // into the past.
        if (tag->outfit && SaturatingAdd(tag->outfit->lastOnline, kInactiveAfter) > now)
            clanInactive = false;
        members->Insert(tag);
    }
}

// Leaves the title as it is when the clan is not in the clan list.
void ClanInfoScreen::ShowTitle()
{
    const IntrusivePtr<ClanTagBlock>& clans = GameClient::Instance()->allClans;
    IntrusivePtr<ClanTag> clan = clans && clanData ? clans->FindClan(clanData->GetId()) : nullptr;
    IntrusivePtr<GUIComponent> title = clan ? GetComponent("title") : nullptr;
    if (title)
        title->SetCaption(clan->GetNameMarkup());
}
