/*
 * Shows the perks a StatManager offers its unit or clan at a given level and hands the chosen id
 * to m_callback. The constructor sets up the title, grid, buttons and info panel, then BuildList
 * fills the grid with sorted rows. From there the selection drives the rest: OnSelectionChanged
 * fills the panel and decides whether OK is enabled, and the up and down buttons move the
 * selection, scrolling only as far as needed. OK passes the id on through ChooseSelected and
 * closes the screen. The destructor keeps the first visible row in scrollMemory, from which
 * BuildList restores the position.
 */
#include "screens/team/PercAddScreen.h"

#include "client/GameClient.h"
#include "client/NameTables.h"
#include "core/log/LogLine.h"
#include "gui/FormatText.h"
#include "gui/GUIGridItem.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenCallbacks.h"
#include "gui/TextBlock.h"
#include "media/SpriteGeometry.h"
#include "model/lobby/Player.h"
#include "rules/PrototypeRepository.h"
#include "rules/StatTexts.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kPercAddUnitTitle = "Screen.Perc.TitleUnit";
constexpr const char* kPercAddClanTitle = "Screen.Perc.TitleClan";
// The previous row's category before the first row.
constexpr int32_t kPercAddNoCategory = -1000;
const Vector3 kPercAddIconPosition { -115, 0, -1 };
constexpr int32_t kPercAddRowFont = 0;
constexpr float kPercAddTitleWidth = 220;
constexpr float kPercAddNameWidth = 305;
const Vector2 kPercAddTitleAnchor { -80, 10 };
constexpr uint32_t kPercAddShadow = 0xFF000000;
constexpr int32_t kPercAddShadowType = 0;
// The separator: a line along the top edge of the row, held at this point of its quad.
constexpr float kPercAddSeparatorWidth = 270;
constexpr float kPercAddSeparatorHeight = 1;
constexpr float kPercAddSeparatorAnchorX = 130;
constexpr float kPercAddSeparatorAnchorY = 33;

// The text broken at the width, every line ended by a line feed.
std::string WrapLines(const std::string& text, float width, int32_t font)
{
    std::vector<std::string> lines;
    WordWrap(text, width, LanguageResources::Instance()->GetFont(font), 0, &lines, nullptr);
    std::string wrapped;
    for (const std::string& line : lines)
        wrapped += line + "\n";
    return wrapped;
}

IntrusivePtr<SceneNode> MakeSeparator()
{
    auto line = MakeCounted<SceneNode>();
    line->SetTextureFile(PercAddScreen::kSeparatorTexture);
    SpriteGeometry geometry;
    geometry.Init(kPercAddSeparatorWidth, kPercAddSeparatorHeight, kPercAddSeparatorWidth, kPercAddSeparatorHeight);
    // The anchor's 33 lies outside a quad only 1 high, so the anchor itself moves the line away
    // from the row's origin and the node needs no position.
    geometry.anchorX = kPercAddSeparatorAnchorX;
    geometry.anchorY = kPercAddSeparatorAnchorY;
    line->SetGeometry(geometry);
    return line;
}

// Having no own player counts as not being a moderator.
bool OwnPlayerIsTopModerator()
{
    const IntrusivePtr<Player>& own = GameClient::Instance()->ownPlayer;
    return own && (own->flags & Player::kFlagTopModerator) != 0;
}

}

// Null when the perk names no icon or the icon is not found; MakeRowNode then leaves the picture
// out.
IntrusivePtr<SceneNode> CreatePerkIconNode(const PercProto& perk)
{
    IntrusivePtr<Icon> icon = perk.icon.empty() ? nullptr : IconManager::Instance()->FindIcon(perk.icon);
    return icon ? icon->CreateNode(true) : nullptr;
}

// Orders by category, then takeable perks first, then id. In one category a takeable perk 7 comes
// before a perk 3 that cannot be taken, and both come before any perk of a higher category. The id
// settles ties, because std::sort does not keep the order of equal rows. Both perks must be set.
bool ComparePerkRows(const PerkRow& left, const PerkRow& right)
{
    if (left.perk->category != right.perk->category)
        return left.perk->category < right.perk->category;
    if (left.takeable != right.takeable)
        return left.takeable;
    return left.perk->id < right.perk->id;
}

PercAddScreen::PercAddScreen(const IntrusivePtr<StatManager>& manager, uint16_t level, int16_t freePoints)
    : m_manager(manager)
    , m_level(level)
    , m_freePoints(freePoints)
{
    name = ScreenNames[kUnitPercAddScreen];
    // Checked before anything is built, because ShowTitle and BuildList use the manager without
    // asking. An early return leaves m_list null, which GetFirstRow, GetSelectedPerk and the
    // destructor allow for.
    if (!m_manager) {
        LogLine(LogLevelError) << "PercAddScreen: no stat manager";
        return;
    }
    if (!Load(kLayoutPath))
        return;
    ShowTitle();
    m_listParent = GetComponent("enabledfeaturelisttitle");
    if (m_listParent) {
        m_list = MakeCounted<GUIGrid>(*m_listParent, 1, kListRows, kRowWidth, kRowHeight);
        m_list->SetScreen(this);
        m_list->SetSelectable(true);
        m_list->SetCellColors(0, 0);
        m_list->SetBackgroundColor(0);
        if (IntrusivePtr<GUIComponent> root = m_list->GetRoot())
            root->SetPositionVec(kListPosition);
        m_list->SetHandler(GUIComponent::kChange, [this](const IntrusivePtr<GUIGrid>&, int32_t) { OnSelectionChanged(); });
    }
    // Turns a method with the common click signature into a handler bound to this screen.
    auto bind = [this](void (PercAddScreen::*method)(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)) {
        return [this, method](const IntrusivePtr<GUIComponent>& c, int32_t x, int32_t y) { (this->*method)(c, x, y); };
    };
    m_closeButton = GetComponent("closebutton");
    m_okButton = GetComponent("okbutton");
    SetHandler("closebutton", GUIComponent::kClick, &CloseOwnerScreen);
    SetHandler("okbutton", GUIComponent::kClick, bind(&PercAddScreen::OnOkClick));
    SetHandler("upbutton", GUIComponent::kClick, bind(&PercAddScreen::OnScrollButtonClick));
    SetHandler("downbutton", GUIComponent::kClick, bind(&PercAddScreen::OnScrollButtonClick));
    m_infoPanel = GetComponent("percinfopanel");
    // Comes last, because a selection change it causes is handled by OnSelectionChanged, which
    // works on the info panel and the OK button found above.
    BuildList();
}

PercAddScreen::~PercAddScreen()
{
    // Without a list there is no position to keep, so a screen that failed to load leaves the
    // remembered row alone.
    if (m_list)
        scrollMemory = GetFirstRow();
}

void PercAddScreen::ShowTitle()
{
    // Any owner kind other than a unit gets the clan title.
    const char* key = m_manager->GetOwnerKind() == StatManager::kOwnerUnit ? kPercAddUnitTitle : kPercAddClanTitle;
    SetCaptionOf(GetComponent("title"), FormatText(Text(key), { int32_t { m_level } }));
}

// Leaves the free points out; BuildList and OnSelectionChanged check them in addition.
bool PercAddScreen::CanTake(int16_t id) const
{
    return m_manager && m_manager->CanLearnPerk(id, m_level, false);
}

void PercAddScreen::BuildList()
{
    if (!m_list)
        return;
    // A top moderator sees the perks of every level, but CanTake still asks with m_level, so
    // seeing a perk does not make it takeable.
    const int32_t listLevel = OwnPlayerIsTopModerator() ? StatManager::kAnyLevel : int32_t { m_level };
    std::vector<PerkRow> rows;
    for (int16_t id : m_manager->ListLearnablePerks(listLevel)) {
        IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(m_manager->GetOwnerKind(), id);
        // Ids without a prototype are dropped here, so ComparePerkRows and MakeRowNode can use the
        // perk without a check.
        if (perk)
            rows.push_back({ perk, CanTake(id) && m_freePoints > 0 });
    }
    std::sort(rows.begin(), rows.end(), ComparePerkRows);
    m_list->BeginUpdate();
    int32_t category = kPercAddNoCategory;
    for (const PerkRow& row : rows) {
        // The first row of each category carries the line, except at the top of the list: the
        // categories 1, 1, 2 give a line on the third row only. This works because the rows are
        // already sorted by category.
        const bool separated = category != kPercAddNoCategory && row.perk->category != category;
        category = row.perk->category;
        const std::string hint = m_manager->BuildPerkText(row.perk->id, m_level, m_freePoints > 0, true);
        m_list->AddItem(MakeCounted<GUIGridItem>(MakeRowNode(row, separated), hint, row.perk->id, 0));
    }
    m_list->Select(0);
    // A remembered row past a shorter list shows the list's end.
    const int32_t lastFirstRow = std::max(m_list->GetItemCount() - kListRows, 0);
    ScrollToRow(std::clamp(scrollMemory, 0, lastFirstRow));
    m_list->EndUpdate();
}

IntrusivePtr<SceneNode> PercAddScreen::MakeRowNode(const PerkRow& row, bool separated) const
{
    auto node = MakeCounted<SceneNode>();
    if (IntrusivePtr<SceneNode> picture = CreatePerkIconNode(*row.perk)) {
        picture->SetPositionVec(kPercAddIconPosition, true);
        node->Attach(picture);
    }
    auto title = MakeCounted<SceneNode>();
    BuildTextBlock(WrapLines(row.perk->GetTitle(), kPercAddTitleWidth, kPercAddRowFont), title, kPercAddRowFont,
        row.takeable ? kTakeableColour : kOtherColour, kPercAddShadowType, kPercAddShadow);
    title->SetPosition(0, 0, -1);
    // Centred vertically on the anchor, so a title wrapped to two lines stays in the middle of the
    // row like one of a single line.
    title->AlignAt(kPercAddTitleAnchor, SceneNode::kAlignLeft, SceneNode::kAlignVerticalCentre, false);
    node->Attach(title);
    if (separated)
        node->Attach(MakeSeparator());
    return node;
}

int32_t PercAddScreen::GetFirstRow() const
{
    return m_list ? m_list->GetFirstVisibleItem() : 0;
}

// Scrolls by distance, not by item, so the row is multiplied by the row height. The list must
// exist; both callers make sure of that first.
void PercAddScreen::ScrollToRow(int32_t row)
{
    m_list->SetScrollPos(static_cast<int32_t>(static_cast<float>(row) * kRowHeight));
}

// The perk id comes from the item's valueLow. 0 means that nothing is selected, and the callers
// treat it so.
int16_t PercAddScreen::GetSelectedPerk() const
{
    IntrusivePtr<GUIGridItem> item = m_list ? m_list->GetItem(m_list->GetSelected()) : nullptr;
    return item ? static_cast<int16_t>(item->valueLow) : int16_t { 0 };
}

void PercAddScreen::OnSelectionChanged()
{
    // The panel is hidden and OK disabled first, so an empty selection does not leave the previous
    // perk on show.
    if (m_infoPanel)
        m_infoPanel->SetVisible(false);
    if (m_okButton)
        m_okButton->SetEnabled(false);
    const int16_t id = GetSelectedPerk();
    if (id == 0)
        return;
    ShowPerkInfo(id);
    if (m_okButton)
        m_okButton->SetEnabled(CanTake(id) && m_freePoints >= 1);
}

void PercAddScreen::ShowPerkInfo(int16_t id)
{
    if (!m_infoPanel)
        return;
    m_infoPanel->SetVisible(true);
    IntrusivePtr<PercProto> perk = PrototypeRepository::Instance()->FindPerk(m_manager->GetOwnerKind(), id);
    if (!perk)
        return;
    SetCaptionOf(m_infoPanel->FindChild("icon", true), perk->GetIconMarkup(false));
    if (IntrusivePtr<GUIComponent> title = m_infoPanel->FindChild("name", true)) {
        // Wrapped with the font set in the layout, at a larger width than in the list rows.
        title->SetCaption(WrapLines(perk->GetTitle(), kPercAddNameWidth, title->GetCaptionStyle().font));
        title->SetCaptionColor(kTakeableColour, true);
    }
    SetCaptionOf(m_infoPanel->FindChild("description", true), perk->GetDescription());
    // Hides the whole part when its text is empty, so a perk without a bonus or without missing
    // requirements shows no empty section.
    const auto showPart = [this](const char* part, const char* textPart, const std::string& text) {
        SetCaptionOf(m_infoPanel->FindChild(textPart, true), text);
        if (IntrusivePtr<GUIComponent> component = m_infoPanel->FindChild(part, true))
            component->SetVisible(!text.empty());
    };
    showPart("action", "actiontext", BuildPerkBonusText(m_manager->GetOwnerKind(), id));
    showPart("required", "requiredtext", m_manager->BuildMissingRequirementsText(id, m_level, m_freePoints >= 1));
}

void PercAddScreen::OnScrollButtonClick(const IntrusivePtr<GUIComponent>& button, int32_t, int32_t)
{
    const int32_t count = m_list ? m_list->GetItemCount() : 0;
    if (!button || count == 0)
        return;
    // Tag 0 is the step up, any other tag the step down.
    const int32_t step = button->GetTag() != 0 ? 1 : -1;
    const int32_t index = std::clamp(m_list->GetSelected() + step, 0, count - 1);
    // Moving above the visible rows pulls the first row up to the new index; otherwise the first
    // row stays for now.
    const int32_t first = std::min(GetFirstRow(), index);
    m_list->Select(index);
    // With 5 rows visible from row 2, moving from 6 to 7 passes the last visible row, so the list
    // scrolls to 7 - 5 + 1 = 3. Moving from 2 to 1 scrolls to 1, and a move between visible rows
    // does not scroll.
    ScrollToRow(index < first + kListRows ? first : index - kListRows + 1);
}

// Asks CanTake again, because the state of the OK button dates from the last selection change.
// Returns false without calling m_callback when nothing is selected, no callback is set or the
// perk cannot be taken.
bool PercAddScreen::ChooseSelected()
{
    const int16_t id = GetSelectedPerk();
    if (id == 0 || !m_callback || !CanTake(id))
        return false;
    m_callback(id);
    return true;
}

void PercAddScreen::OnOkClick(const IntrusivePtr<GUIComponent>&, int32_t, int32_t)
{
    // The result is not used: the screen closes whether or not a perk was passed on, and only
    // after the callback has returned.
    ChooseSelected();
    Close();
}
