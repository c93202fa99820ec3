/*
 * Shows the running tournament on tabs, among them a sorted competitor list and a draggable tree
 * of rounds, and lets a judge enter results and start the next round. Refresh and the tab buttons
 * lead to SelectTab, which rebuilds both views from the client's tournament; ProcessInput adds tab
 * switching by keyboard and moving the tree. Tab, list position, tree position and the edited
 * result are static, so they outlive one screen object until ResetSharedState. Everything that
 * moves the tree ends in ClampTreePosition, which also keeps the round headers and the scroll bar
 * in step.
 */
#include "screens/commerce/TournamentScreen.h"

#include "screens/commerce/TournamentCommands.h"

#include "client/ChatSender.h"
#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/util/FileTime.h"
#include "core/util/TextCase.h"
#include "gui/FormatText.h"
#include "gui/GUIEditBox.h"
#include "gui/LanguageResources.h"
#include "gui/NodeTemplateCache.h"
#include "gui/PanelFrame.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "sound/SoundRepository.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int32_t kPanelType = 0;
constexpr uint16_t kFlagsTreeShown = 0x0003;

constexpr float kListRowHeight = 17.0f;
constexpr float kListHeightMargin = 150.0f;
constexpr float kListWidthMargin = 60.0f;
constexpr float kNickLineWidth = 200.0f;
constexpr uint32_t kListSelectorColor = 0xFF999999;
constexpr const char* kOwnNickColor = "#{!0xFFFFFF00}";
constexpr const char* kStateColumn = "#{^210}";
constexpr const char* kNumberColumn = ".#{^30}";
constexpr const char* kSlotTimeColumn = "#{^450}";

constexpr float kViewLeft = 10.0f;
constexpr float kViewTop = 125.0f;
constexpr float kViewBottom = 65.0f;
constexpr float kScrollBarRoom = 25.0f;
constexpr float kScrollBarInset = 7.0f;
constexpr float kScrollBarZ = -100.0f;
constexpr int32_t kScrollBarStep = 408;
constexpr float kScrollBarSlack = 5.0f;
constexpr float kHeaderStrip = 60.0f;
constexpr int32_t kDoubleClickMargin = 60;
constexpr float kPanelEdge = 80.0f;
constexpr float kHalfRoundWidth = 120.0f;
constexpr float kHalfMatchHeight = 34.0f;
constexpr float kStartOffset = 10000.0f;
constexpr int32_t kMaxTabSteps = 10;
constexpr int32_t kCursorArrow = 0;
constexpr int32_t kCursorMove = 2;

constexpr const char* kMatchTemplate = "/-gui/component/frametemplate2.xml";
constexpr const char* kPlainTemplate = "/-gui/component/frametemplate3.xml";
constexpr const char* kEmptySlot = "/-gui/component/playerslot-empty.xml";
constexpr const char* kTabSound = "/sound/tabsheet_changed.ogg";

constexpr float kNickSlotWidth = 170.0f;
constexpr int32_t kMatchFrameWidth = 230;
constexpr int32_t kMatchFrameHeight = 46;
constexpr uint32_t kMatchFill = 0x88000000;
constexpr uint32_t kPlaceFill = 0xFFF3D777;
constexpr uint32_t kHeaderFill = 0xFF224488;
constexpr uint32_t kCaptionWhite = 0xFFFFFFFF;
constexpr uint32_t kCaptionTitle = 0xFFFFFF22;
constexpr uint32_t kCaptionOwn = 0xFFFFFF00;
constexpr uint32_t kShadowColor = 0xFF000000;
constexpr int32_t kShadowType = 0;
constexpr const char* kWinnerMark = "#{^160}#{friendunit}";
constexpr const char* kLoserMark = "#{^160}#{lost16}";
constexpr const char* kMatchFrameName = "matchframe";

// A frame's template, fill, extra size and edges relative to the component's position, which
// BuildFrame hands on to BuildPanelFrame. The match shape runs from -110 to 110, so it is 220
// wide, slightly less than the 230 that CreateMatchFrame gives the clickable component.
struct FrameShape {
    const char* path;
    uint32_t fill;
    float extraWidth;
    float extraHeight;
    float left;
    float top;
    float right;
    float bottom;
};

constexpr FrameShape kMatchShape { kMatchTemplate, kMatchFill, -14, 14, -110, -24, 110, 25 };
constexpr FrameShape kPlaceShape { kPlainTemplate, kPlaceFill, -3, -2, -110, -28, 110, 30 };
constexpr FrameShape kHeaderShape { kPlainTemplate, kHeaderFill, -3, -2, -110, -24, 110, 25 };
constexpr FrameShape kMarkerShape { kMatchTemplate, kMatchFill, -14, 14, -116, -28, 116, 29 };

// By result state: none, results without a winner, a winner.
const char* const TournamentResultMarkups[] = {
    "#{!0xFFFFFF00}#{btn_info}",
    "#{!0xFFFF0000}#{btn_cancel}",
    "#{!0xFF00FF00}#{btn_ok}",
};
// By result state, then the same for a match of the own player.
constexpr uint32_t TournamentFrameColors[] = {
    0xFF888888, 0xFF880000, 0xFFDDDD22, 0xFFDDDDDD, 0xFFBB0000, 0xFFFFFF00,
};

std::string OwnTournamentNick()
{
    const IntrusivePtr<Player>& player = GameClient::Instance()->ownPlayer;
    // Without an own player the nick is empty, so no competitor with a real nick is marked as the
    // player's own.
    return player ? player->GetNick() : std::string();
}

std::string FormatTime(int64_t fileTime)
{
    return FormatFileTime(fileTime, false, false);
}

bool IsCompetitor(const Tournament& tournament, int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < tournament.competitors.size()
        && tournament.competitors[static_cast<size_t>(index)];
}

// The competitor index of first (0) or second (1) place; -1 for none.
int16_t PlaceIndex(const Tournament& tournament, size_t place)
{
    // The narrowing turns a stored 0xFFFF into -1, which IsCompetitor rejects. Callers must make
    // that check before using the index.
    return static_cast<int16_t>(tournament.settings.prizes[place].value);
}

// A nick that the server can take as the argument of a slash command.
bool IsCommandNick(const std::string& nick)
{
    if (nick.empty())
        return false;
    for (char c : nick) {
        // Compared as unsigned, because a plain char may be signed: a code page letter such as
        // 0xC0 would then be -64 and fail the test against the space. Spaces and control
        // characters are refused since they would break up the command's argument.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7F)
            return false;
    }
    return true;
}

void AskAbout(const std::string& nick)
{
    if (IsCommandNick(nick))
        SendWhois(nick);
}

void StyleCaption(GUIComponent& component, int32_t font, uint32_t color)
{
    component.GetCaptionStyle().font = font;
    component.SetCaptionColor(color, false);
}

IntrusivePtr<GUIComponent> MakeChild(GUIComponent& parent, const IntrusivePtr<SceneNode>& node, const char* name,
    const Vector3& position)
{
    IntrusivePtr<GUIComponent> child = GUIComponent::ConstructChild(parent, node, kPanelType);
    child->name = name;
    child->SetCursor(0);
    child->SetPositionVec(position);
    return child;
}

// The frame's pieces in the colour, the fill as the shape has it.
void BuildFrame(const FrameShape& shape, uint32_t color, SceneNode& target)
{
    IntrusivePtr<SceneNode> sample = NodeTemplateCache::Instance()->Spawn(shape.path, 0);
    if (!sample)
        return;
    // A colour of 0 keeps the template's own colours, as the headers and place frames want.
    if (color != 0)
        sample->SetColorRecursive(color, true);
    BuildPanelFrame(sample, shape.fill, shape.extraWidth, shape.extraHeight, target, shape.left, shape.top,
        shape.right, shape.bottom);
}

// Clips the component's subtree to the rectangle of screen-centred corners.
void ClipTo(const IntrusivePtr<GUIComponent>& component, const Vector2& a, const Vector2& b)
{
    if (!component || !component->GetNode())
        return;
    const Vector3 at = component->GetWorldPosition();
    // The bounds are relative to the component, so its world position is taken off: a view edge at
    // -502 with the component at 100 becomes -602.
    component->GetNode()->SetBounds(static_cast<int32_t>(a.x - at.x), static_cast<int32_t>(a.y - at.y),
        static_cast<int32_t>(b.x - at.x), static_cast<int32_t>(b.y - at.y));
}

void MoveBy(GUIComponent& component, float dx, float dy)
{
    const Vector3 position = component.GetPosition();
    component.SetPosition(position.x + dx, position.y + dy, position.z);
}

}

CompetitorItem::CompetitorItem(int16_t index, const IntrusivePtr<Competitor>& competitor)
    : index(index)
    , competitor(competitor)
{
}

CompetitorItem::~CompetitorItem()
{
    match = nullptr;
    opponent = nullptr;
    competitor = nullptr;
}

// Strict order of the list: higher state first, then later round. While the tournament is not
// sorted by value, players still in play are ordered by having an opponent, then by having a time
// slot, then by the earlier slot. When it is sorted by value, the higher value wins instead.
// Remaining ties fall to the nick without regard to case. Every step must stay symmetric in a and
// b, or the sorted container breaks.
bool CompareCompetitorItems(const CompetitorItem& a, const CompetitorItem& b)
{
    if (a.state != b.state)
        return a.state > b.state;
    if (a.round != b.round)
        return a.round > b.round;
    const bool byValue = TournamentScreen::IsSortedByValue();
    if (!byValue && a.state == CompetitorItem::kStateInPlay && b.state == CompetitorItem::kStateInPlay) {
        if (static_cast<bool>(a.opponent) != static_cast<bool>(b.opponent))
            return static_cast<bool>(a.opponent);
        if (a.match && b.match) {
            const bool aSlot = a.match->HasTimeSlot();
            const bool bSlot = b.match->HasTimeSlot();
            if (aSlot != bSlot)
                return aSlot;
            if (aSlot && a.match->timeSlot != b.match->timeSlot)
                return a.match->timeSlot < b.match->timeSlot;
        }
    }
    if (byValue && a.competitor->value != b.competitor->value)
        return a.competitor->value > b.competitor->value;
    return ToUpper(a.GetNick()) < ToUpper(b.GetNick());
}

TournamentScreen::TournamentScreen()
{
    name = ScreenNames[kTournamentScreen];
    // The name is set before loading, so that it stands even when the load fails and the
    // constructor stops, and set again afterwards so that it holds whatever Load does to it.
    if (!Load(kLayoutPath))
        return;
    name = ScreenNames[kTournamentScreen];
    m_privileged = GameClient::Instance()->ownPlayer
        && (GameClient::Instance()->ownPlayer->flags & Player::kFlagTournamentJudge) != 0;
    // The order matters: BuildList and BuildScrollBar take their pages from the array that
    // BindComponents fills.
    BindComponents();
    BuildList();
    m_treeRoot = GetComponent("treeroot");
    m_headerRoot = GetComponent("treeheadroot");
    // Screen coordinates have their origin in the centre. At 1024 x 768 the view runs from (-502,
    // -259) to (502, 319).
    m_viewTopLeft = Vector2(kViewLeft - ScreenWidth / 2, kViewTop - ScreenHeight / 2);
    m_viewBottomRight = Vector2(ScreenWidth / 2 - kViewLeft, ScreenHeight / 2 - kViewBottom);
    BuildScrollBar();
    if (IntrusivePtr<GUIEditBox> search = GetObject<GUIEditBox>("searcheditbox")) {
        search->SetHandler(
            GUIComponent::kChange, [this](const IntrusivePtr<GUIEditBox>& box) { Search(box->GetText(false, true)); });
    }
    SetHandler("findnextbutton", GUIComponent::kClick,
        [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { FindNextMatch(); });
    // Done only after BuildScrollBar has placed the bar from the full width. At 1024 wide the bar
    // stands at 495 and the tree's view now ends at 477, so the tree neither draws under the bar
    // nor starts a drag there.
    m_viewBottomRight.x -= kScrollBarRoom;
    // The tree shows only inside the view, its headers only in the strip above it.
    ClipTo(GetComponent("treeview"), m_viewTopLeft, m_viewBottomRight);
    ClipTo(GetComponent("treeheadview"), m_viewTopLeft - Vector2(0, kHeaderStrip),
        Vector2(m_viewBottomRight.x, m_viewTopLeft.y));
    Refresh();
}

TournamentScreen::~TournamentScreen()
{
    // The list is missing when the layout or its page did not load, and empty while another tab is
    // shown. In both cases the position saved earlier must survive.
    if (m_list && m_list->GetItemCount() > 0)
        SaveListPosition();
}

void TournamentScreen::ResetSharedState()
{
    s_currentTab = kTabList;
    s_listScroll = 0;
    s_listSelection = 0;
    // Far outside any view, so the next ClampTreePosition pulls the tree to a border. The x must
    // not be 0, which PlaceTreeAtStart reads as no saved position.
    s_treePosition = IntPoint(-100000, 100000);
    s_panelMatch = -1;
    s_editedMatch = Match();
    s_sortByValue = false;
    s_previousKey = 0;
    s_leftWasDown = false;
    s_previousMouse = IntPoint();
}

void TournamentScreen::BindComponents()
{
    // Both buttons share one handler, because the first press may only have to close the match
    // panel.
    for (const char* button : { "okbutton", "cancelbutton" }) {
        SetHandler(button, GUIComponent::kClick,
            [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnOkCancelClick(); });
    }
    m_nextButton = GetComponent("nextbutton");
    if (m_nextButton) {
        m_nextButton->SetVisible(m_privileged);
        m_nextButton->SetEnabled(false);
        m_nextButton->SetHandler(
            GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnNextRoundClick(); });
    }
    m_matchPanel = GetComponent("matchpanel");
    if (m_matchPanel)
        m_matchPanel->SetVisible(false);
    for (size_t side = 0; side < m_sideLabels.size(); ++side) {
        const std::string prefix = "m" + std::to_string(side + 1);
        m_sideLabels[side] = GetComponent(prefix);
        for (size_t row = 0; row < m_resultSwitches[side].size(); ++row) {
            IntrusivePtr<GUIComponent> holder = GetComponent(prefix + "state" + std::to_string(row + 1));
            IntrusivePtr<GUIComponent> toggle = holder ? holder->FindChild("switch", false) : nullptr;
            if (toggle) {
                // The tag packs side and value: the first row of the second side gets 10 * 1 + 0 +
                // 1 = 11, which OnResultSwitchClick splits again. Values must therefore stay below
                // 10.
                toggle->SetTag(static_cast<int64_t>(10 * side + row + 1));
                toggle->SetHandler(GUIComponent::kClick,
                    [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
                        OnResultSwitchClick(clicked);
                    });
            }
            m_resultSwitches[side][row] = toggle;
        }
    }
    m_applyButton = GetComponent("match_applybtn");
    if (m_applyButton) {
        m_applyButton->SetHandler(
            GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnMatchApplyClick(); });
    }
    m_cancelButton = GetComponent("match_cancelbtn");
    if (m_cancelButton) {
        m_cancelButton->SetHandler(
            GUIComponent::kClick, [this](const IntrusivePtr<GUIComponent>&, int32_t, int32_t) { OnMatchCancelClick(); });
    }
    for (int32_t tab = 0; tab < kTabCount; ++tab) {
        const std::string number = std::to_string(tab + 1);
        m_tabs[static_cast<size_t>(tab)] = GetComponent("tab" + number);
        m_pages[static_cast<size_t>(tab)] = GetComponent("page" + number);
        if (const IntrusivePtr<GUIComponent>& component = m_tabs[static_cast<size_t>(tab)]) {
            component->SetTag(tab);
            component->SetHandler(GUIComponent::kClick,
                [this](const IntrusivePtr<GUIComponent>& clicked, int32_t, int32_t) {
                    SelectTab(static_cast<int32_t>(clicked->GetTag()));
                });
        }
    }
}

void TournamentScreen::BuildList()
{
    const IntrusivePtr<GUIComponent>& page = m_pages[kTabList];
    if (!page)
        return;
    // Rounds to the nearest whole row: a height of 768 leaves 618, which is 36.35 rows of 17, so
    // 36 are made.
    const auto rows = static_cast<int32_t>(std::floor((ScreenHeight - kListHeightMargin) / kListRowHeight + 0.5f));
    m_list = MakeCounted<GUIGrid>(*page, 1, rows, ScreenWidth - kListWidthMargin, kListRowHeight);
    if (IntrusivePtr<GUIComponent> root = m_list->GetRoot())
        root->SetPosition(-10, 0, -10);
    m_list->SetBackgroundColor(0);
    m_list->SetSelectable(true);
    m_list->SetSelectorColor(kListSelectorColor, 0);
    m_list->SetCellColors(0, 0);
    m_list->SetHandler(
        GUIComponent::kDoubleClick, [this](const IntrusivePtr<GUIGrid>&, int32_t) { OnListDoubleClick(); });
}

void TournamentScreen::BuildScrollBar()
{
    const IntrusivePtr<GUIComponent>& page = m_pages[kTabTree];
    if (!page)
        return;
    const float length = m_viewBottomRight.y - m_viewTopLeft.y;
    m_scrollBar = MakeCounted<GUIScrollBar>(
        *page, "scrollbar", true, length, [this](const IntrusivePtr<GUIScrollBar>&) { OnScrollBarChange(); });
    if (IntrusivePtr<GUIComponent> root = m_scrollBar->GetComponent()) {
        // The bar is centred on the view's height, because its length spans the whole view.
        root->SetPosition(m_viewBottomRight.x - kScrollBarInset, (m_viewTopLeft.y + m_viewBottomRight.y) / 2,
            kScrollBarZ);
    }
    m_scrollBar->SetVisible(false);
    m_scrollBar->SetPageStep(kScrollBarStep);
}

IntrusivePtr<Tournament> TournamentScreen::GetTournament() const
{
    return GameClient::Instance()->tournament;
}

void TournamentScreen::Refresh()
{
    IntrusivePtr<Tournament> tournament = GetTournament();
    if (!tournament || !IsLoaded())
        return;
    // Both bits are needed: flags of 1 or 2 alone keep the tree hidden.
    const bool treeShown = (tournament->settings.flags & kFlagsTreeShown) == kFlagsTreeShown;
    if (m_tabs[kTabTree])
        m_tabs[kTabTree]->SetVisible(treeShown);
    // Changed before SelectTab runs, so leaving a tree that is no longer shown makes no tab sound.
    if (!treeShown && s_currentTab == kTabTree)
        s_currentTab = kTabList;
    if (m_nextButton) {
        std::vector<IntrusivePtr<Match>> open;
        tournament->GetOpenMatches(open);
        // The next round can start only when no match of an active tournament is still open.
        m_nextButton->SetEnabled(tournament->IsActive() && open.empty());
    }
    SelectTab(s_currentTab);
}

void TournamentScreen::SelectTab(int32_t tab)
{
    if (tab < 0 || tab >= kTabCount)
        return;
    // Refresh selects the current tab again just to rebuild it, and that must stay silent.
    if (s_currentTab != -1 && s_currentTab != tab) {
        if (IntrusivePtr<Sound> sound = SoundRepository::Instance()->GetSound(kTabSound))
            sound->Play();
    }
    // A drag begun on the tree must not go on after the tab changes, as ProcessMouse would keep
    // moving the tree when it is shown again.
    SetDragging(false);
    s_currentTab = tab;
    for (int32_t index = 0; index < kTabCount; ++index) {
        if (const IntrusivePtr<GUIComponent>& component = m_tabs[static_cast<size_t>(index)])
            component->SetEnabled(index != tab);
        if (const IntrusivePtr<GUIComponent>& page = m_pages[static_cast<size_t>(index)])
            page->SetVisible(index == tab);
    }
    // Both run whichever tab was chosen. Each reads s_currentTab, set above, and empties its view
    // when the other tab is showing, so the assignment has to come first.
    FillCompetitorList();
    BuildTree();
}

void TournamentScreen::SaveListPosition()
{
    s_listScroll = m_list->GetScrollPos();
    s_listSelection = m_list->GetSelected();
}

void TournamentScreen::FillCompetitorList()
{
    // The list is about to be cleared, so the scroll position and selection are kept for the
    // refill below. On a new screen the list is still empty and the position left by the previous
    // screen stays.
    if (m_list && m_list->GetItemCount() > 0)
        SaveListPosition();
    IntrusivePtr<Tournament> tournament = GetTournament();
    if (!tournament)
        return;
    // Set before the items are inserted, because their order depends on it; changing it while the
    // container holds items would spoil that order. FormatCompetitorRow reads the same flag for
    // the row numbers.
    s_sortByValue = (tournament->settings.flags & Tournament::kFlagFinished) != 0;
    m_competitors.clear();
    const int16_t first = PlaceIndex(*tournament, 0);
    const int16_t second = PlaceIndex(*tournament, 1);
    for (size_t c = 0; c < tournament->competitors.size(); ++c) {
        const auto index = static_cast<int16_t>(c);
        if (!tournament->competitors[c])
            continue;
        auto item = MakeCounted<CompetitorItem>(index, tournament->competitors[c]);
        item->state = CompetitorItem::kStateInPlay;
        int32_t round = -1;
        int32_t matchIndex = -1;
        int32_t side = -1;
        // Fills round, matchIndex and side through its references. They start at -1, and
        // GetCompetitorStateText relies on a negative round for a competitor without a match.
        item->match = tournament->FindCompetitorMatch(index, round, matchIndex, side);
        item->round = round;
        if (item->match) {
            const Match& match = *item->match;
            const uint8_t own = side == 0 ? match.resultA : match.resultB;
            // The places are tested before the result, so a runner-up who lost the last match
            // shows as second and not as eliminated. An own result of 0 means none has been
            // entered and leaves the competitor in play.
            if (index == first)
                item->state = CompetitorItem::kStateFirstPlace;
            else if (index == second)
                item->state = CompetitorItem::kStateSecondPlace;
            else if (own != 0 && own != Match::kResultWinner)
                item->state = CompetitorItem::kStateEliminated;
            const int16_t other = side == 0 ? match.sideB : match.sideA;
            // An opponent is set only for a match still to be played: both sides filled, no own
            // result yet, and the other index pointing at an existing competitor.
            if (match.HasBothSides() && own == 0 && IsCompetitor(*tournament, other))
                item->opponent = tournament->competitors[static_cast<size_t>(other)];
        }
        m_competitors.insert(item);
    }
    if (!m_list)
        return;
    m_list->Clear();
    // m_competitors is filled even when the list is not shown, because Search looks through it
    // from any tab.
    if (s_currentTab != kTabList)
        return;
    m_list->BeginUpdate();
    const float cellWidth = m_list->GetCellWidth();
    int32_t number = 1;
    for (const IntrusivePtr<CompetitorItem>& item : m_competitors) {
        // The row is drawn while it shows.
        auto row = MakeCounted<GUIGridItem>(nullptr, "", item->index, 0);
        // The text is formatted now and captured by value, so the numbering follows the sorted
        // order even though the node is made later. Nothing in the lambda points back to the item
        // or the screen.
        row->makeNode = [line = FormatCompetitorRow(*item, number++), cellWidth] {
            auto textNode = MakeCounted<SceneNode>();
            BuildTextBlock(line, textNode, 0, 0xFFFFFFFF, -1, kShadowColor);
            textNode->AlignAt(Vector2(-cellWidth / 2, 0), SceneNode::kAlignLeft, SceneNode::kAlignVerticalCentre, true);
            auto cell = MakeCounted<SceneNode>();
            cell->Attach(textNode);
            return cell;
        };
        m_list->AddItem(row);
    }
    // Restored only after all rows are in, since a position in a list still being filled could lie
    // past its end.
    m_list->SetScrollPos(s_listScroll);
    m_list->Select(s_listSelection);
    m_list->EndUpdate();
}

std::string TournamentScreen::FormatCompetitorRow(const CompetitorItem& item, int32_t number) const
{
    std::string text = item.competitor->tag->FormatNickLine(0, kNickLineWidth, 0, 0);
    if (item.GetNick() == OwnTournamentNick())
        text = kOwnNickColor + text;
    text += kStateColumn + GetCompetitorStateText(item);
    // The number is put on last, so it stands ahead of the own nick's colour markup and is not
    // coloured by it.
    if (s_sortByValue)
        text = std::to_string(number) + kNumberColumn + text;
    return text;
}

std::string TournamentScreen::GetCompetitorStateText(const CompetitorItem& item) const
{
    switch (item.state) {
    case CompetitorItem::kStateFirstPlace:
        return Text("tournament.place1");
    case CompetitorItem::kStateSecondPlace:
        return Text("tournament.place2");
    case CompetitorItem::kStateEliminated:
        // Rounds count from 0 inside and from 1 on screen: a defeat in round index 2 is shown as
        // round 3.
        return FormatText(Text("tournament.eliminatedround"), { item.round + 1 });
    default:
        break;
    }
    if (item.round >= 0) {
        if (item.state == CompetitorItem::kStateInPlay && item.opponent) {
            // The nick is escaped so that characters in it are not read as text markup.
            std::string text = FormatText(Text("tournament.waitbattle"), { EscapeMarkup(item.opponent->tag->nick) });
            IntrusivePtr<Tournament> tournament = GetTournament();
            if (item.match && item.match->HasTimeSlot() && tournament)
                text += kSlotTimeColumn + FormatTime(tournament->GetGameTime(item.round, item.match->timeSlot));
            return text;
        }
        if (item.state != CompetitorItem::kStateInPlay)
            return "";
    }
    // Reached without a match, or in play without a known opponent. The next round is named
    // counting from 1: a round of -1 gives round 1, and a match won in round index 0 gives round
    // 2.
    return FormatText(Text("tournament.waitnewround"), { item.round + 2 });
}

void TournamentScreen::OnListDoubleClick()
{
    IntrusivePtr<Tournament> tournament = GetTournament();
    if (!m_list || !tournament)
        return;
    IntrusivePtr<GUIGridItem> row = m_list->GetItem(m_list->GetSelected());
    // The row carries the competitor's index, not its place in the sorted list. It is checked
    // again because the tournament may have changed since the list was filled.
    if (row && IsCompetitor(*tournament, row->valueLow))
        AskAbout(tournament->competitors[static_cast<size_t>(row->valueLow)]->tag->nick);
}

void TournamentScreen::OnOkCancelClick()
{
    // With the match panel open, OK and Cancel close only the panel; the next press closes the
    // screen.
    if (m_matchPanel && m_matchPanel->IsOwnVisible()) {
        ShowMatchPanel(-1);
        return;
    }
    Close(nullptr);
}

// Selects the first competitor in list order whose nick starts with the text, ignoring case, then
// marks that competitor's first match in the tree. Empty text or no hit leaves
// m_searchedCompetitor at -1, so FindNextMatch just hides the marker.
void TournamentScreen::Search(const std::string& text)
{
    if (m_marker)
        m_marker->SetVisible(false);
    m_searchedCompetitor = -1;
    m_highlightedRound = -1;
    if (!text.empty()) {
        const std::string wanted = ToLowerCodePage(text);
        int32_t row = 0;
        for (const IntrusivePtr<CompetitorItem>& item : m_competitors) {
            if (ToLowerCodePage(item->GetNick()).rfind(wanted, 0) == 0) {
                if (m_list) {
                    m_list->ScrollTo(row);
                    m_list->Select(row);
                }
                m_searchedCompetitor = item->index;
                break;
            }
            // Counts in step with m_competitors, whose order is also the order of the list's rows.
            ++row;
        }
    }
    FindNextMatch();
}

// Steps the highlight to the searched competitor's next match, starting at the round after the one
// highlighted now, so at most one match per round is visited. After the last one it starts over:
// with matches in rounds 0, 1 and 2, repeated calls mark 0, 1, 2 and 0 again.
void TournamentScreen::FindNextMatch()
{
    if (m_marker)
        m_marker->SetVisible(false);
    IntrusivePtr<Tournament> tournament = GetTournament();
    if (m_searchedCompetitor < 0 || !tournament)
        return;
    m_highlightedMatch = -1;
    const auto findFrom = [&](int32_t from) {
        for (size_t r = static_cast<size_t>(std::max(from, 0)); r < tournament->rounds.size(); ++r) {
            const std::vector<IntrusivePtr<Match>>& matches = tournament->rounds[r];
            for (size_t j = 0; j < matches.size(); ++j) {
                const IntrusivePtr<Match>& match = matches[j];
                if (match && (match->sideA == m_searchedCompetitor || match->sideB == m_searchedCompetitor)) {
                    m_highlightedRound = static_cast<int32_t>(r);
                    m_highlightedMatch = static_cast<int32_t>(j);
                    return true;
                }
            }
        }
        return false;
    };
    if (!findFrom(m_highlightedRound + 1)) {
        // Searching again from round 0 makes sense only if the first pass began later. Starting
        // from -1 it has already covered every round, and both indices stay -1, which hides the
        // marker.
        const bool wrapped = m_highlightedRound != -1;
        m_highlightedRound = -1;
        if (wrapped)
            findFrom(0);
    }
    HighlightMatch(m_highlightedRound, m_highlightedMatch);
}

void TournamentScreen::ProcessInput()
{
    // Holds a reference for the whole call, because a handler run by the base class may close the
    // screen and drop the last other one.
    IntrusivePtr<TournamentScreen> self(this);
    GUIScreen::ProcessInput();
    if (!IsLoaded() || !TakesInput())
        return;
    ProcessKeyboard();
    ProcessMouse();
}

void TournamentScreen::ProcessKeyboard()
{
    IntrusivePtr<Keyboard> keyboard = InputManager::Instance()->GetKeyboard();
    if (!keyboard)
        return;
    const int32_t key = keyboard->GetLastKey();
    // Counts only the frame in which Tab becomes the last key, so holding it down does not run
    // through the tabs. The previous key is stored before the Ctrl check, or a Tab held before
    // Ctrl would count as a new press.
    const bool tabPressed = key == KEY_TAB && key != s_previousKey;
    s_previousKey = key;
    const bool ctrl = keyboard->IsKeyDown(KEY_LCONTROL) || keyboard->IsKeyDown(KEY_RCONTROL);
    if (!tabPressed || !ctrl)
        return;
    const bool shift = keyboard->IsKeyDown(KEY_LSHIFT) || keyboard->IsKeyDown(KEY_RSHIFT);
    int32_t tab = s_currentTab;
    for (int32_t step = 0; step < kMaxTabSteps; ++step) {
        // Adding kTabCount keeps the remainder from going negative: from tab 0 with Shift the
        // result is the last tab. Hidden or missing tabs are passed over, and the step limit ends
        // the loop when none is visible.
        tab = (tab + (shift ? -1 : 1) + kTabCount) % kTabCount;
        const IntrusivePtr<GUIComponent>& component = m_tabs[static_cast<size_t>(tab)];
        if (component && component->IsOwnVisible()) {
            SelectTab(tab);
            return;
        }
    }
}

// Opens the result panel for a match of the last round, or closes it for any index that does not
// fit; callers pass -1 to close. The panel appears only for a judge, in an active tournament, for
// a match with both sides filled. Its results are copied into s_editedMatch, so the switches
// change the copy and the tournament's match is left alone.
void TournamentScreen::ShowMatchPanel(int32_t match)
{
    // A tournament that ended meanwhile still lets an open panel close.
    IntrusivePtr<Tournament> tournament = GetTournament();
    const bool active = tournament && tournament->IsActive();
    const bool inRound = active && !tournament->rounds.empty() && match >= 0
        && static_cast<size_t>(match) < tournament->rounds.back().size();
    // A match with an empty side has no results to enter: the panel would show the previous match's.
    const IntrusivePtr<Match> shownMatch = inRound ? tournament->rounds.back()[static_cast<size_t>(match)] : nullptr;
    const bool valid = shownMatch && shownMatch->HasBothSides();
    const bool shown = m_privileged && valid;
    if (m_matchPanel)
        m_matchPanel->SetVisible(shown);
    // Only an open panel holds the tree still; a player without the panel keeps the tree.
    if (m_treeRoot)
        m_treeRoot->SetEnabled(!shown);
    // Closing leaves s_panelMatch and s_editedMatch as they were; the next valid match overwrites
    // them.
    if (!valid)
        return;
    s_panelMatch = match;
    s_editedMatch.resultA = shownMatch->resultA;
    s_editedMatch.resultB = shownMatch->resultB;
    const std::array<int16_t, 2> sides { shownMatch->sideA, shownMatch->sideB };
    for (size_t side = 0; side < sides.size(); ++side) {
        if (m_sideLabels[side] && IsCompetitor(*tournament, sides[side]))
            m_sideLabels[side]->SetCaption(tournament->competitors[static_cast<size_t>(sides[side])]->tag->nick);
    }
    UpdateResultSwitches();
}

void TournamentScreen::UpdateResultSwitches()
{
    const std::array<uint8_t, 2> results { s_editedMatch.resultA, s_editedMatch.resultB };
    for (size_t side = 0; side < results.size(); ++side) {
        for (size_t row = 0; row < m_resultSwitches[side].size(); ++row) {
            // Row 0 stands for value 1, so a result of 0 ticks no switch of that side.
            if (const IntrusivePtr<GUIComponent>& toggle = m_resultSwitches[side][row])
                toggle->SetCaption(CheckboxCaptions[results[side] == row + 1 ? 1 : 0]);
        }
    }
    if (m_applyButton) {
        // Both sides need a result and they cannot both be winners. Two results other than the
        // winner's are accepted, so a match may end without a winner.
        const bool bothWon = results[0] == Match::kResultWinner && results[1] == Match::kResultWinner;
        m_applyButton->SetEnabled(results[0] != 0 && results[1] != 0 && !bothWon);
    }
}

void TournamentScreen::OnResultSwitchClick(const IntrusivePtr<GUIComponent>& toggle)
{
    if (!toggle)
        return;
    const int64_t tag = toggle->GetTag();
    // Tag 11 means value 1 for the second side, tag 1 the same value for the first.
    uint8_t& result = tag > 9 ? s_editedMatch.resultB : s_editedMatch.resultA;
    const auto value = static_cast<uint8_t>(tag % 10);
    // Clicking the ticked switch clears the result to 0, which also disables the apply button
    // until a value is chosen.
    result = result == value ? 0 : value;
    UpdateResultSwitches();
}

void TournamentScreen::OnMatchApplyClick()
{
    if (s_panelMatch < 0)
        return;
    // Only the command is sent: the tournament's own match is not changed here and the panel stays
    // open.
    SendTournamentMatchResult(s_panelMatch, s_editedMatch.resultA, s_editedMatch.resultB);
}

void TournamentScreen::OnMatchCancelClick()
{
    ShowMatchPanel(-1);
}

void TournamentScreen::OnNextRoundClick()
{
    SendTournamentNextRound();
}

void TournamentScreen::ProcessMouse()
{
    const FrameInput& input = GetInput();
    const IntPoint point(input.x, input.y);
    // Position and button state are tracked before the checks below return. Otherwise the first
    // frame back on the tree would move it by all the distance the mouse covered in the meantime.
    const int32_t dx = point.x - s_previousMouse.x;
    const int32_t dy = point.y - s_previousMouse.y;
    s_previousMouse = point;
    m_mousePoint = point;
    const bool pressed = input.leftDown && !s_leftWasDown;
    const bool released = !input.leftDown && s_leftWasDown;
    s_leftWasDown = input.leftDown;
    // Ends the drag whatever tab is showing and even outside the view, so a release is not missed.
    if (released)
        SetDragging(false);
    // The open match panel holds the tree still.
    if (s_currentTab != kTabTree || !m_treeRoot || (m_matchPanel && m_matchPanel->IsOwnVisible()))
        return;
    const Vector2 mouse(static_cast<float>(point.x), static_cast<float>(point.y));
    // The header strip counts as part of the area that can be grabbed, while the scroll bar lies
    // right of it.
    if (pressed && IsPointInRect(mouse, m_viewTopLeft + Vector2(0, -kHeaderStrip), m_viewBottomRight))
        SetDragging(true);
    if (input.wheel != 0) {
        // One wheel step moves the tree by one match row.
        MoveBy(*m_treeRoot, 0, kMatchHeight * static_cast<float>(input.wheel));
        ClampTreePosition(true);
    }
    if (m_dragging) {
        SetDragging(true);
        MoveBy(*m_treeRoot, static_cast<float>(dx), static_cast<float>(dy));
        ClampTreePosition(true);
    }
}

void TournamentScreen::SetDragging(bool on)
{
    m_dragging = on;
    SetCursor(on ? kCursorMove : kCursorArrow);
}

void TournamentScreen::ClearTree()
{
    // The marker is a child of the tree root and goes with the other children, so the pointer must
    // not outlive them.
    m_marker = nullptr;
    for (const IntrusivePtr<GUIComponent>& root : { m_treeRoot, m_headerRoot }) {
        if (!root)
            continue;
        // Walks a copy of the child list, because RemoveChild changes the original.
        for (const IntrusivePtr<GUIComponent>& child : GUIComponent::List(root->GetChildren()))
            root->RemoveChild(child);
    }
}

// Rebuilds the whole tree: one column per round, one row per match, headers in a separate root.
// The old position is saved first and put back once the new content has been measured. On another
// tab it only saves and clears. The tree and the header root must both exist, as the functions
// that make the frames use them unchecked.
void TournamentScreen::BuildTree()
{
    IntrusivePtr<Tournament> tournament = GetTournament();
    if (!tournament || !m_treeRoot || !m_headerRoot)
        return;
    if (m_treeBuilt) {
        // Taken before the frames are replaced, so a refresh does not make the tree jump. A new
        // screen instead starts from the static position of the previous one.
        const Vector3 position = m_treeRoot->GetPosition();
        s_treePosition = IntPoint(static_cast<int32_t>(position.x), static_cast<int32_t>(position.y));
    } else {
        m_searchedCompetitor = -1;
        m_highlightedRound = -1;
        m_treeBuilt = true;
    }
    ClearTree();
    if (s_currentTab != kTabTree)
        return;
    CreateMarker();
    for (size_t r = 0; r < tournament->rounds.size(); ++r) {
        const auto round = static_cast<int32_t>(r);
        CreateRoundHeader(*tournament, round);
        const size_t count = tournament->rounds[r].size();
        for (size_t j = 0; j < count; ++j)
            CreateMatchFrame(*tournament, round, static_cast<int32_t>(j));
        if (r + 1 != tournament->rounds.size())
            continue;
        for (size_t place = 0; place < 2; ++place) {
            // Only the last round gets here. The place frames stand under its matches: with one
            // match in row 0, first place takes row 1 and second place row 2. The check also
            // guards the index that CreatePlaceFrame uses without testing.
            if (IsCompetitor(*tournament, PlaceIndex(*tournament, place))) {
                CreatePlaceFrame(*tournament, static_cast<int32_t>(place), kRoundWidth * static_cast<float>(r),
                    kMatchHeight * static_cast<float>(place + count));
            }
        }
    }
    IntrusivePtr<SceneNode> node = m_treeRoot->GetNode();
    m_contentMin = Vector2();
    m_contentMax = Vector2();
    if (node) {
        // The transforms of the new frames must be current before they are measured.
        // ClampTreePosition adds the root's position to these limits, so they serve as offsets
        // from the root.
        node->UpdateWorldTransform();
        node->GetBounds(m_contentMin, m_contentMax, false, true);
    }
    m_contentWidth = m_contentMax.x - m_contentMin.x;
    m_contentHeight = m_contentMax.y - m_contentMin.y;
    m_viewWidth = m_viewBottomRight.x - m_viewTopLeft.x;
    m_viewHeight = m_viewBottomRight.y - m_viewTopLeft.y;
    m_freeWidth = m_viewWidth - m_contentWidth;
    m_freeHeight = m_viewHeight - m_contentHeight;
    // The order counts: the start position needs m_freeHeight, the clamp writes to the scroll bar
    // only once that is visible, and the highlight comes last because it may move the tree again.
    PlaceTreeAtStart();
    UpdateScrollBarRange();
    ClampTreePosition(true);
    ShowMatchPanel(-1);
    HighlightMatch(m_highlightedRound, m_highlightedMatch);
}

void TournamentScreen::PlaceTreeAtStart()
{
    // An x of 0 stands for no saved position. A saved one is used up here, and the clamp that
    // follows in BuildTree stores the position actually reached.
    if (s_treePosition.x != 0) {
        m_treeRoot->SetPosition(static_cast<float>(s_treePosition.x), static_cast<float>(s_treePosition.y), 0);
        s_treePosition.x = 0;
        return;
    }
    // Far off to the left, and below or above the view: the clamp brings the tree's top into the view.
    m_treeRoot->SetPosition(-kStartOffset, m_freeHeight < 0 ? kStartOffset : -kStartOffset, 0);
}

void TournamentScreen::UpdateScrollBarRange()
{
    if (!m_scrollBar)
        return;
    // A few units too many do not bring up the bar. With a view of 578, content of 582 gives 577
    // and stays without it, while 590 gives 585 and shows it with a range of 12.
    m_scrollBar->SetVisible(m_contentHeight - kScrollBarSlack > m_viewHeight);
    m_scrollBar->SetMaxValue(static_cast<int32_t>(m_contentHeight - m_viewHeight));
    m_scrollBar->SetThumbShare(m_viewHeight < m_contentHeight ? m_viewHeight / m_contentHeight : 1.0f);
}

void TournamentScreen::CreateMarker()
{
    m_marker = MakeChild(*m_treeRoot, nullptr, "marker", Vector3());
    if (IntrusivePtr<SceneNode> node = m_marker->GetNode()) {
        BuildFrame(kMarkerShape, 0, *node);
        node->SetColorRecursive(kCaptionWhite, true);
    }
    m_marker->SetVisible(false);
}

void TournamentScreen::CreateRoundHeader(const Tournament& tournament, int32_t round)
{
    // Uses the same column width as the match frames; ClampTreePosition copies the tree's x to the
    // header root, which keeps each header over its column.
    IntrusivePtr<GUIComponent> header
        = MakeChild(*m_headerRoot, nullptr, "roundheader", Vector3(kRoundWidth * static_cast<float>(round), 0, -1));
    if (IntrusivePtr<SceneNode> node = header->GetNode())
        BuildFrame(kHeaderShape, 0, *node);
    IntrusivePtr<GUIComponent> title = MakeChild(*header, nullptr, "titlelabel", Vector3(0, -12, -2));
    IntrusivePtr<GUIComponent> time = MakeChild(*header, nullptr, "timelabel", Vector3(0, 13, -2));
    StyleCaption(*title, title->GetCaptionStyle().font, kCaptionTitle);
    StyleCaption(*time, 0, kCaptionWhite);
    for (const IntrusivePtr<GUIComponent>& label : { title, time })
        label->SetCaptionShadow(kShadowType, kShadowColor, false);
    title->SetCaption(Text("tournament.round") + std::to_string(round + 1));
    // A round is shown as ending when the next one begins, so the time of round + 1 is asked for
    // even for the last round.
    time->SetCaption(
        FormatTime(tournament.GetRoundTime(round)) + " - " + FormatTime(tournament.GetRoundTime(round + 1)));
}

void TournamentScreen::CreateMatchFrame(const Tournament& tournament, int32_t round, int32_t match)
{
    const IntrusivePtr<Match>& data = tournament.rounds[static_cast<size_t>(round)][static_cast<size_t>(match)];
    IntrusivePtr<GUIComponent> frame = MakeChild(*m_treeRoot, nullptr, kMatchFrameName,
        Vector3(kRoundWidth * static_cast<float>(round), kMatchHeight * static_cast<float>(match), -1));
    frame->SetWidth(kMatchFrameWidth);
    frame->SetHeight(kMatchFrameHeight);
    // Packs round and match into one number, which FindMatchFrame rebuilds and
    // OnMatchFrameDoubleClick takes apart. It stays unique only while a round has fewer matches
    // than kRoundTagFactor.
    frame->SetTag(static_cast<int64_t>(kRoundTagFactor) * round + match);
    IntrusivePtr<GUIComponent> panel = MakeChild(*frame, nullptr, "frame", Vector3());
    IntrusivePtr<SceneNode> emptySlot = NodeTemplateCache::Instance()->Spawn(kEmptySlot, 0);
    std::array<IntrusivePtr<GUIComponent>, 2> slots {
        MakeChild(*frame, emptySlot, "slot1", Vector3(-75, -15, -2)),
        MakeChild(*frame, emptySlot, "slot2", Vector3(-75, 14, -2)),
    };
    for (const IntrusivePtr<GUIComponent>& slot : slots) {
        // The frame takes the clicks on its slots.
        slot->SetWidth(0);
        slot->SetHeight(0);
        StyleCaption(*slot, 0, kCaptionWhite);
        slot->GetCaptionStyle().horizontalAlign = SceneNode::kAlignLeft;
    }
    IntrusivePtr<GUIComponent> resultLabel = MakeChild(*frame, nullptr, "resultlabel", Vector3(-100, 0, -2));
    resultLabel->SetCaptionColor(kCaptionWhite, false);

    int32_t resultState = 0;
    bool own = false;
    std::string hint;
    const std::string ownNick = OwnTournamentNick();
    // An empty match entry still gets its frame, with blank slots and result state 0, so the rows
    // below keep their places.
    if (data) {
        const std::array<int16_t, 2> sides { data->sideA, data->sideB };
        const std::array<uint8_t, 2> results { data->resultA, data->resultB };
        for (size_t s = 0; s < sides.size(); ++s) {
            const uint8_t result = results[s];
            if (IsCompetitor(tournament, sides[s])) {
                const PlayerTag& tag = *tournament.competitors[static_cast<size_t>(sides[s])]->tag;
                std::string text = tag.FormatNickLine(0, kNickSlotWidth, 0, 0);
                if (result == Match::kResultWinner)
                    text += kWinnerMark;
                else if (result != 0)
                    text += kLoserMark;
                const bool mine = tag.nick == ownNick;
                own = own || mine;
                slots[s]->SetCaptionColor(mine ? kCaptionOwn : kCaptionWhite, false);
                slots[s]->SetCaption(text);
                if (result != 0) {
                    if (!hint.empty())
                        hint += "\n";
                    hint += EscapeMarkup(tag.nick) + ": #{^100}"
                        + Text("tournament.matchresult" + std::to_string(result));
                }
            }
            if (result != 0)
                resultState = result == Match::kResultWinner ? 2 : std::max(resultState, 1);
        }
        // The game time matters only until the first result is in; after that the hint lists the
        // results.
        if (!data->HasAnyResult()) {
            hint += Text("tournament.battletime")
                + (data->HasTimeSlot() ? FormatTime(tournament.GetGameTime(round, data->timeSlot))
                                       : Text("tournament.undef"));
        }
    }
    frame->SetHint(hint);
    resultLabel->SetCaption(TournamentResultMarkups[resultState]);
    if (IntrusivePtr<SceneNode> node = panel->GetNode())
        BuildFrame(kMatchShape, TournamentFrameColors[resultState + (own ? 3 : 0)], *node);
    frame->SetHandler(GUIComponent::kDoubleClick, [this](const IntrusivePtr<GUIComponent>& clicked, int32_t x, int32_t y) {
        OnMatchFrameDoubleClick(clicked, x, y);
    });
}

void TournamentScreen::CreatePlaceFrame(const Tournament& tournament, int32_t place, float x, float y)
{
    IntrusivePtr<GUIComponent> frame = MakeChild(*m_treeRoot, nullptr, "placeframe", Vector3(x, y, -1));
    // A negative tag can never equal that of a match frame. No double-click handler is set either.
    frame->SetTag(-1);
    if (IntrusivePtr<SceneNode> node = frame->GetNode())
        BuildFrame(kPlaceShape, 0, *node);
    IntrusivePtr<GUIComponent> slot = MakeChild(*frame, nullptr, "slot", Vector3(0, 14, -2));
    IntrusivePtr<GUIComponent> title = MakeChild(*frame, nullptr, "titlelabel", Vector3(0, -12, -2));
    StyleCaption(*slot, 1, kCaptionWhite);
    StyleCaption(*title, title->GetCaptionStyle().font, kCaptionTitle);
    for (const IntrusivePtr<GUIComponent>& label : { slot, title })
        label->SetCaptionShadow(kShadowType, kShadowColor, false);
    title->SetCaption(Text("tournament.place" + std::to_string(place + 1)));
    // The caller has already checked that this place belongs to an existing competitor.
    const int16_t index = PlaceIndex(tournament, static_cast<size_t>(place));
    slot->SetCaption(tournament.competitors[static_cast<size_t>(index)]->tag->FormatNickLine(1, kNickSlotWidth, 0, 0));
}

// Corrects the tree's position on each axis by itself. Content larger than the view may leave no
// gap at either end; content that fits must lie wholly inside. Example: the view runs from -259 to
// 319, the content from -30 to 970 and the tree stands at -200. The content then begins at -230, a
// gap of 29, so the tree moves to -229 and the content begins exactly at -259.
void TournamentScreen::ClampTreePosition(bool updateScrollBar)
{
    if (!m_treeRoot)
        return;
    const Vector3 position = m_treeRoot->GetPosition();
    float p[2] = { position.x, position.y };
    const float top[2] = { m_viewTopLeft.x, m_viewTopLeft.y };
    const float bottom[2] = { m_viewBottomRight.x, m_viewBottomRight.y };
    const float low[2] = { m_contentMin.x, m_contentMin.y };
    const float high[2] = { m_contentMax.x, m_contentMax.y };
    const float free[2] = { m_freeWidth, m_freeHeight };
    float lowGap[2] = {};
    for (int axis = 0; axis < 2; ++axis) {
        // Positive when the content begins inside the view, negative when it begins before the
        // view's edge; the next value is the same measure for the far end.
        const float below = (low[axis] + p[axis]) - top[axis];
        const float above = bottom[axis] - (high[axis] + p[axis]);
        lowGap[axis] = below;
        if (free[axis] < 0) {
            if (below > 0)
                p[axis] -= below;
            else if (above > 0)
                p[axis] += above;
        } else if (below < 0) {
            p[axis] -= below;
        } else if (above < 0) {
            p[axis] += above;
        }
    }
    m_treeRoot->SetPosition(p[0], p[1], position.z);
    // Saved on every move, so the next screen opens with the tree where this one left it.
    s_treePosition = IntPoint(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]));
    if (m_headerRoot) {
        const Vector3 header = m_headerRoot->GetPosition();
        // The headers follow sideways only and keep their own height.
        m_headerRoot->SetPosition(p[0], header.y, header.z);
    }
    // The value is how far the content's top lies above the view's: a gap of -100 gives 100.
    // OnScrollBarChange passes false, as the bar already holds the value that caused the move.
    if (updateScrollBar && m_scrollBar && m_scrollBar->IsVisible())
        m_scrollBar->SetValue(static_cast<int32_t>(-lowGap[1]), false);
}

void TournamentScreen::OnScrollBarChange()
{
    if (!m_treeRoot || !m_scrollBar)
        return;
    const Vector3 position = m_treeRoot->GetPosition();
    const auto value = static_cast<float>(m_scrollBar->GetValue());
    // Reverses the value set in ClampTreePosition: with the view's top at -259, the content's at
    // -30 and a value of 100, y becomes -329, and the content starts at -359, 100 above the view.
    m_treeRoot->SetPosition(position.x, m_viewTopLeft.y - value - m_contentMin.y, position.z);
    ClampTreePosition(false);
}

IntrusivePtr<GUIComponent> TournamentScreen::FindMatchFrame(int32_t round, int32_t match) const
{
    if (!m_treeRoot || round < 0 || match < 0)
        return nullptr;
    const int64_t tag = static_cast<int64_t>(kRoundTagFactor) * round + match;
    for (const IntrusivePtr<GUIComponent>& child : m_treeRoot->GetChildren()) {
        // The marker and the place frames are children of the same root, so the name is compared
        // as well as the tag.
        if (child->name == kMatchFrameName && child->GetTag() == tag)
            return child;
    }
    return nullptr;
}

// Moves the tree just far enough to show the whole match frame, then puts the marker on it. With
// the view's right edge at 477 and a frame centred on 420, the frame needs 540, so the tree moves
// by -63. Negative indices find no frame and leave the marker hidden.
void TournamentScreen::HighlightMatch(int32_t round, int32_t match)
{
    if (!m_marker)
        return;
    m_marker->SetVisible(false);
    IntrusivePtr<GUIComponent> frame = FindMatchFrame(round, match);
    if (!frame)
        return;
    const Vector3 c = frame->GetWorldPosition();
    const Vector2& t = m_viewTopLeft;
    const Vector2& b = m_viewBottomRight;
    float dx = 0;
    if (c.x - kHalfRoundWidth < t.x)
        dx = t.x - (c.x - kHalfRoundWidth);
    else if (c.x + kHalfRoundWidth > b.x)
        dx = b.x - (c.x + kHalfRoundWidth);
    float dy = 0;
    if (c.y - kHalfMatchHeight < t.y)
        dy = t.y - (c.y - kHalfMatchHeight);
    else if (c.y + kHalfMatchHeight > b.y)
        dy = b.y - (c.y + kHalfMatchHeight);
    MoveBy(*m_treeRoot, dx, dy);
    ClampTreePosition(true);
    // Set relative to the tree root, like the frame itself, so the marker moves along with later
    // drags.
    m_marker->SetPositionVec(frame->GetPosition() + Vector3(0, 0, 1));
    m_marker->SetVisible(true);
}

void TournamentScreen::OnMatchFrameDoubleClick(const IntrusivePtr<GUIComponent>& frame, int32_t x, int32_t y)
{
    const int32_t h = static_cast<int32_t>(ScreenHeight / 2);
    IntrusivePtr<Tournament> tournament = GetTournament();
    // Ignores clicks near the upper and lower screen borders, where frames may be clipped but
    // still lie under the mouse. At a height of 768, y must be between -324 and 324.
    if (!frame || !tournament || y < kDoubleClickMargin - h || y > h - kDoubleClickMargin)
        return;
    const int64_t tag = frame->GetTag();
    const int64_t round = tag / kRoundTagFactor;
    const int64_t match = tag % kRoundTagFactor;
    if (round < 0 || static_cast<size_t>(round) >= tournament->rounds.size() || match < 0)
        return;
    const std::vector<IntrusivePtr<Match>>& matches = tournament->rounds[static_cast<size_t>(round)];
    const Vector3 p = frame->GetWorldPosition();
    // The strip left of centre - 80 holds the result mark and, in the last round, belongs to the
    // panel. The click ends here even when ShowMatchPanel shows nothing, so it never asks about a
    // player.
    if (x < static_cast<int32_t>(p.x - kPanelEdge) && static_cast<size_t>(round) + 1 == tournament->rounds.size()) {
        ShowMatchPanel(static_cast<int32_t>(match));
        return;
    }
    if (static_cast<size_t>(match) >= matches.size() || !matches[static_cast<size_t>(match)])
        return;
    const Match& data = *matches[static_cast<size_t>(match)];
    // The upper half of the frame means the first side, the lower half the second. Without both
    // sides filled, either half asks for the first, and IsCompetitor drops the request if that one
    // is empty.
    const int16_t side = y >= static_cast<int32_t>(p.y) && data.HasBothSides() ? data.sideB : data.sideA;
    if (IsCompetitor(*tournament, side))
        AskAbout(tournament->competitors[static_cast<size_t>(side)]->tag->nick);
}
