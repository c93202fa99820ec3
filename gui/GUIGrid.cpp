/*
 * Shows a scrolling list or matrix of items through a fixed pool of cells that is refilled as the
 * view moves. The constructors settle sizes and counts and end in Build, which makes the component
 * tree, the cells and the scroll bar. Changes to items, selection or scroll position are stored
 * and followed by Rebuild, which clamps the position, finds the first item in view and fills the
 * cells from there. Pointer events come back through OnCellEvent, where a cell's tag plus
 * m_firstVisible gives the item index. Without a screen no components exist, and Rebuild returns
 * early.
 */
#include "gui/GUIGrid.h"

#include "core/log/LogLine.h"
#include "core/util/MathHelpers.h"
#include "core/util/NumberParsing.h"
#include "core/util/xml/XMLElement.h"
#include "gui/GUIScreen.h"
#include "gui/WidgetParts.h"
#include "media/NodeXml.h"
#include "media/SceneGraph.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

constexpr float kGridRootDepth = 1.0f;
constexpr float kCellDepth = -0.5f;
constexpr float kItemDepth = -0.03f;
constexpr float kSelectorCopyDepth = -0.005f;
constexpr float kTintedSelectorDepth = -1.0f;
constexpr float kShadowSelectorDepth = 0.01f;
constexpr float kScrollBarDepth = -100.0f;
// Further out than kMaxSize, so extra components moved here lie outside even the tallest grid a
// layout can ask for.
constexpr float kParkedY = -100000.0f;
constexpr float kSmallestCell = 2.0f;
// Taken off the width and height of each cell's pointer area, which leaves a narrow gap between
// neighbours.
constexpr int32_t kCellInset = 2;
constexpr uint8_t kEnabledAlpha = 255;
constexpr uint8_t kDisabledAlpha = 170;
constexpr uint32_t kGridShadowColor = 0xFF000000;
constexpr float kShadowOffset = 1.0f;
constexpr float kShareSlack = 0.01f;
constexpr int32_t kComponentType = 4;
constexpr int32_t kExtraComponentType = 1;
// Sizes from a layout are held within this, and the cells of one grid to this many, whatever a file says.
constexpr float kMaxSize = 65536.0f;
constexpr int32_t kMaxCells = 1024;
constexpr const char* kScrollBarStyle = "scrollbar";

constexpr int32_t kCellEvents[] = { GUIComponent::kClick, GUIComponent::kRightClick, GUIComponent::kMouseIn,
    GUIComponent::kMouseOut, GUIComponent::kMouseMove, GUIComponent::kLeftPressed, GUIComponent::kLeftReleased,
    GUIComponent::kDoubleClick, GUIComponent::kDragStart };
constexpr int32_t kGridRootEvents[] = { GUIComponent::kWheelForward, GUIComponent::kWheelBackward };

// A copy of an item's node drawn at whole pixels on the layer.
IntrusivePtr<SceneNode> CopyOf(const SceneNode& node, int32_t layer)
{
    IntrusivePtr<SceneNode> copy = DynamicPtrCast<SceneNode>(node.CloneTree(true));
    copy->SetPixelSnap(true, true);
    copy->SetLayer(layer, true);
    return copy;
}

// Not a number and negative sizes are 0.
float Bounded(float size)
{
    // Comparisons with NaN are false, so testing for >= 0 sends it to the zero branch; a test for
    // < 0 would let it through.
    return size >= 0 ? std::min(size, kMaxSize) : 0.0f;
}

float ReadGridSize(const XMLElement& element, const char* attribute, float reference)
{
    return Bounded(ParseRelativeValue(element.GetAttribute(attribute), reference));
}

// An empty attribute leaves the colour as it was, so the value already in the member serves as the
// default.
void ReadColor(const XMLElement& element, const char* attribute, uint32_t& color)
{
    std::string text = element.GetAttribute(attribute);
    if (!text.empty())
        color = ParseColor(text);
}

}

// The row limit leaves space for the spare row that BuildCells adds: with 4 columns, 1024 / 4 - 1
// = 255 rows, and 256 * 4 = 1024 cells. m_rows, m_width and m_height are computed from members, so
// those must be declared before them in the class.
GUIGrid::GUIGrid(GUIComponent& parent, int32_t columns, int32_t rows, float cellWidth, float cellHeight)
    : m_columns(std::clamp(columns, 1, kMaxCells))
    , m_rows(std::clamp(rows, 0, kMaxCells / m_columns - 1))
    , m_cellWidth(cellWidth)
    , m_cellHeight(cellHeight)
    , m_width(cellWidth * static_cast<float>(m_columns))
    , m_height(cellHeight * static_cast<float>(m_rows))
{
    Build(parent);
}

// The height is rounded to the nearest number of default rows, so space for 2.6 rows gives 3.
GUIGrid::GUIGrid(GUIComponent& parent, float width, float height)
    : m_type(kList)
    , m_rows(std::clamp(SaturatingInt(std::floor(height / DefaultRowHeight + 0.5f)), 0, kMaxCells - 1))
    , m_cellWidth(width)
    , m_cellHeight(DefaultRowHeight)
    , m_width(width)
    , m_height(height)
{
    Build(parent);
}

GUIGrid::GUIGrid(GUIComponent& parent, const XMLElement& element)
{
    ReadElement(parent, element);
}

GUIGrid::~GUIGrid()
{
    ForgetComponents();
}

// The cell and root handlers capture a bare this, and components can outlive the grid through
// other references. Clearing handlers, user objects and the scroll bar callback keeps them from
// calling into a destroyed grid.
void GUIGrid::ForgetComponents()
{
    GUIComponent::List own = m_cells;
    own.insert(own.end(), { m_root, m_clipRoot, m_lineRoot, m_selector });
    for (const IntrusivePtr<GUIComponent>& component : own) {
        if (!component)
            continue;
        component->SetUserObject(nullptr);
        for (int32_t index = 0; index < kEventCount; ++index)
            component->SetHandler(index, nullptr);
    }
    if (m_scrollBar)
        m_scrollBar->SetChangeCallback(nullptr);
}

void GUIGrid::Detach()
{
    // Holds the grid until the base class has finished, in case detaching releases the last other
    // reference.
    IntrusivePtr<GUIGrid> self(this);
    if (m_scrollBar) {
        m_scrollBar->SetChangeCallback(nullptr);
        m_scrollBar->Detach();
    }
    GUIBaseObject::Detach();
}

void GUIGrid::ReadElement(GUIComponent& parent, const XMLElement& element)
{
    m_type = StringToInt(element.GetAttribute("type"));
    // The sign is kept because it decides on which side of the selected row the extra space opens;
    // RowHeight uses only the size.
    if (m_type == kList)
        m_selectedExtraHeight = std::clamp(ParseFloat(element.GetAttribute("selectedcellextraheight")), -kMaxSize,
            kMaxSize);
    name = element.GetAttribute("name");
    m_width = ReadGridSize(element, "width", ScreenWidth);
    m_height = ReadGridSize(element, "height", ScreenHeight);
    m_cellWidth = ReadGridSize(element, "cellwidth", ScreenWidth);
    m_cellHeight = ReadGridSize(element, "cellheight", ScreenHeight);
    bool fixedCell = ToBool(element.GetAttribute("fixedcell"));
    ReadColor(element, "bgcolor", m_backgroundColor);
    ReadColor(element, "selectorcolor", m_selectorColor);
    ReadColor(element, "cellcolor1", m_cellColor1);
    ReadColor(element, "cellcolor2", m_cellColor2);

    Vector3 centre;
    ReadWidgetPlacement(element, centre, m_width, m_height);
    // Bounded a second time because the placement call is given both sizes and may change them.
    m_width = Bounded(m_width);
    m_height = Bounded(m_height);
    if (m_type == kList) {
        m_cellWidth = m_width;
        m_cellHeight = DefaultRowHeight;
        m_columns = 1;
        m_rows = std::min(SaturatingInt(std::floor(m_height / DefaultRowHeight + 0.5f)), kMaxCells - 1);
    } else {
        SettleMatrixCells(fixedCell);
    }
    std::string offset = element.GetAttribute("scrollbar_offset");
    if (!offset.empty())
        m_scrollBarOffset = std::clamp(ParseFloat(offset), -kMaxSize, kMaxSize);

    Build(parent);
    if (!m_root)
        return;
    m_root->SetPositionVec(centre);
    // Extra components are children of m_lineRoot, so their tags can be read only after Build has
    // made it. Those whose subtags fail to parse are not kept.
    for (const XMLElement::Child& child : element.children) {
        if (child.first != "component")
            continue;
        IntrusivePtr<GUIComponent> extra = GUIComponent::ConstructChild(*m_lineRoot, nullptr, kExtraComponentType);
        if (extra->ParseSubtags(*child.second))
            m_extraComponents.push_back(extra);
    }
    m_selectable = ToBool(element.GetAttribute("selectable"));
    // The extra components wait out of sight until a row is selected.
    Rebuild();
}

// Fits whole cells into the grid. A width of 100 with cells of 30 gives 3 columns; with fixedCell
// the grid shrinks to 90, otherwise the cells grow to 100 / 3 = 33 by integer division.
void GUIGrid::SettleMatrixCells(bool fixedCell)
{
    // A cell that is too small or larger than the grid falls back to one cell across the whole
    // side, which also keeps tiny divisors out of the count below.
    if (m_cellWidth < kSmallestCell || m_cellWidth > m_width)
        m_cellWidth = m_width;
    if (m_cellHeight < kSmallestCell || m_cellHeight > m_height)
        m_cellHeight = m_height;
    m_columns = m_cellWidth > 0 ? SaturatingInt(m_width / m_cellWidth) : 1;
    m_rows = m_cellHeight > 0 ? SaturatingInt(m_height / m_cellHeight) : 1;
    m_columns = std::clamp(m_columns, 1, kMaxCells);
    m_rows = std::clamp(m_rows, 1, std::max(kMaxCells / m_columns - 1, 1));
    if (fixedCell) {
        m_width = static_cast<float>(m_columns) * m_cellWidth;
        m_height = static_cast<float>(m_rows) * m_cellHeight;
        return;
    }
    m_cellWidth = static_cast<float>(SaturatingInt(m_width) / m_columns);
    m_cellHeight = static_cast<float>(SaturatingInt(m_height) / m_rows);
}

void GUIGrid::Build(GUIComponent& parent)
{
    SetOwner(&parent);
    GUIScreen* screen = parent.GetScreen();
    // Leaving here keeps m_root null, which is what the other methods test before they touch the
    // components.
    if (!screen) {
        LogLine(LogLevelWarning) << "GUIGrid: no screen for " << name;
        return;
    }
    m_root = GUIComponent::ConstructChild(
        parent, MakeColorQuad(m_width, m_height, m_backgroundColor, false), kComponentType);
    m_root->name = name + "_root";
    m_root->SetPosition(0, 0, kGridRootDepth);
    m_root->SetUserObject(this);
    m_root->SetCursor(0);
    for (int32_t event : kGridRootEvents)
        m_root->SetHandler(event, [this, event](const IntrusivePtr<GUIComponent>& component, int32_t, int32_t) {
            OnCellEvent(event, *component);
        });
    SetComponent(m_root);

    m_clipRoot = GUIComponent::ConstructChild(*m_root, nullptr, kComponentType);
    m_clipRoot->name = name + "_cliproot";
    m_clipRoot->SetWidth(0);
    m_clipRoot->SetHeight(0);
    int32_t halfWidth = SaturatingInt(m_width / 2);
    int32_t halfHeight = SaturatingInt(m_height / 2);
    // The bounds sit on the parent of m_lineRoot, so the clipped area stays put while Rebuild
    // shifts the rows beneath it.
    m_clipRoot->GetNode()->SetBounds(-halfWidth, -halfHeight, halfWidth, halfHeight);

    m_lineRoot = GUIComponent::ConstructChild(*m_clipRoot, nullptr, kComponentType);
    m_lineRoot->name = name + "_lineroot";
    m_lineRoot->SetWidth(0);
    m_lineRoot->SetHeight(0);

    m_selector = GUIComponent::ConstructChild(
        *m_lineRoot, MakeColorQuad(m_cellWidth, m_cellHeight, m_selectorColor, true), kComponentType);
    m_selector->name = name + "_selector";
    m_selector->SetVisible(false);
    m_selector->GetNode()->SetLayer(screen->GetLayer(), false);

    BuildCells();
    EnableScrollBar(true);
    // The grid is handed to the screen before the first Rebuild, which itself takes and drops a
    // counted pointer to the grid.
    screen->AddObject(IntrusivePtr<GUIBaseObject>(this));
    SetScreen(screen);
    Rebuild();
}

// Makes one row more than fits the view, because a view scrolled by part of a row shows a piece of
// one row at the top and of another at the bottom. Tags count cells, not items, so they stay fixed
// while the items shown change.
void GUIGrid::BuildCells()
{
    IntrusivePtr<SceneNode> look = MakeColorQuad(m_cellWidth, m_cellHeight, 0xFFFFFFFF, false);
    int32_t offset = SaturatingInt(m_scrollBarOffset);
    int32_t hitWidth = SaturatingInt(m_cellWidth) - kCellInset;
    m_cells.reserve(static_cast<size_t>((m_rows + 1) * m_columns));
    for (int32_t r = 0; r <= m_rows; ++r) {
        for (int32_t c = 0; c < m_columns; ++c) {
            IntrusivePtr<GUIComponent> cell = GUIComponent::ConstructChild(*m_lineRoot, look, kComponentType);
            cell->name = name + "_cell_" + std::to_string(c) + "_" + std::to_string(r);
            cell->SetPosition(-m_width / 2 + (static_cast<float>(c) + 0.5f) * m_cellWidth,
                -m_height / 2 + (static_cast<float>(r) + 0.5f) * m_cellHeight, kCellDepth);
            // With a negative offset the scroll bar overlaps the last column. For a hit width of
            // 98 and an offset of -16, the area becomes 82 wide and is centred at -8, which frees
            // the 16 units on the right and keeps the left edge.
            bool underBar = offset < 0 && c == m_columns - 1;
            cell->SetWidth(underBar ? hitWidth + offset : hitWidth);
            cell->SetCenter(underBar ? offset / 2 : 0, 0);
            cell->SetTag(r * m_columns + c);
            cell->SetUserObject(this);
            cell->SetForceHint(true);
            cell->SetCursor(0);
            for (int32_t event : kCellEvents)
                cell->SetHandler(event, [this, event](const IntrusivePtr<GUIComponent>& component, int32_t, int32_t) {
                    OnCellEvent(event, *component);
                });
            m_cells.push_back(cell);
        }
    }
}

void GUIGrid::EnableScrollBar(bool enable)
{
    if (!m_root)
        return;
    if (!enable && m_scrollBar) {
        m_scrollBar->SetChangeCallback(nullptr);
        m_scrollBar->Detach();
        m_scrollBar = nullptr;
    } else if (enable && !m_scrollBar) {
        m_scrollBar = MakeCounted<GUIScrollBar>(*m_root, kScrollBarStyle, true, m_height,
            [this](const IntrusivePtr<GUIScrollBar>&) { OnScrollBarChanged(); });
        if (IntrusivePtr<GUIComponent> bar = m_scrollBar->GetComponent()) {
            // Puts the bar just outside the right edge: cells 200 wide and a bar of 16 give x =
            // 108, 8 past the edge at 100. A negative offset moves it back over the cells.
            float x = (m_scrollBar->GetThickness() + static_cast<float>(m_columns) * m_cellWidth) * 0.5f
                + m_scrollBarOffset;
            bar->SetPosition(x, 0, kScrollBarDepth);
        }
        m_scrollBar->name = name + "_scrollbar";
        m_scrollBar->SetVisible(false);
        UpdateScrollBar();
    }
    // The root takes part in pointer hits only if there is something to select or scroll;
    // otherwise its area is empty.
    bool takesPointer = m_selectable || m_scrollBar;
    m_root->SetWidth(takesPointer ? SaturatingInt(m_width) : 0);
    m_root->SetHeight(takesPointer ? SaturatingInt(m_height) : 0);
}

void GUIGrid::AddItem(const IntrusivePtr<GUIGridItem>& item)
{
    InsertItem(GetItemCount(), item);
    // Aims at the item that brings the new one into the last cells. While there are fewer items
    // than cells the index is negative, and ScrollTo ignores it.
    ScrollTo(GetItemCount() - GetCellCount());
}

void GUIGrid::InsertItem(int32_t index, const IntrusivePtr<GUIGridItem>& item)
{
    if (!item)
        return;
    index = std::clamp(index, 0, GetItemCount());
    m_items.insert(m_items.begin() + index, item);
    // The selection stays with its item.
    if (m_selected >= index)
        ++m_selected;
    Rebuild();
    FireChange();
}

// Keeps the selection on its item when an earlier one goes: with 5 selected, removing 2 leaves 4.
// If the selected item itself goes, the selection falls to the one that takes its place, or to -1
// when it was the last.
void GUIGrid::RemoveItem(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    m_items.erase(m_items.begin() + index);
    if (index < m_selected)
        --m_selected;
    if (m_selected >= GetItemCount())
        m_selected = -1;
    Rebuild();
    FireChange();
}

void GUIGrid::Clear()
{
    m_items.clear();
    m_firstVisible = 0;
    m_scrollPos = 0;
    // The items are already gone, so -1 is the only index that may remain. Select returns early
    // when nothing was selected, which is why Rebuild follows in any case.
    Select(-1);
    Rebuild();
}

IntrusivePtr<GUIGridItem> GUIGrid::GetItem(int32_t index) const
{
    return IsValidIndex(index) ? m_items[static_cast<size_t>(index)] : nullptr;
}

// An index out of range means no selection. An inactive item is refused and leaves the current
// selection as it is.
void GUIGrid::Select(int32_t index)
{
    if (!IsValidIndex(index))
        index = -1;
    if (index == m_selected || (index >= 0 && !m_items[static_cast<size_t>(index)]->active))
        return;
    // Sent before m_selected changes, so a handler gets the new index while the grid still holds
    // the old one.
    FireSwitch(index);
    m_selected = index;
    Rebuild();
    FireChange();
}

// The value may lie out of range, since Rebuild clamps it. While updates are off it is stored as
// given until EndUpdate.
void GUIGrid::SetScrollPos(int32_t pixels)
{
    m_scrollPos = pixels;
    Rebuild();
}

void GUIGrid::ScrollTo(int32_t index)
{
    if (!IsValidIndex(index))
        return;
    SetScrollPos(SaturatingInt(ContentHeight(0, index - 1)));
    FireChange();
}

// Only lists have rows of differing height. An item of 40 in a grid with cells of 25 gives 40, and
// with an extra height of -10 it gives 50 while selected. Indexes without an item count as one
// plain cell.
float GUIGrid::RowHeight(int32_t index) const
{
    IntrusivePtr<GUIGridItem> item = GetItem(index);
    if (m_type != kList || !item)
        return m_cellHeight;
    float height = std::max(static_cast<float>(item->rowHeight), m_cellHeight);
    if (index == m_selected)
        height += std::fabs(m_selectedExtraHeight);
    return height;
}

// Both ends are inclusive and clamped to the items, so INT32_MAX stands for the last one. A matrix
// counts whole rows: items 0 to 9 in 4 columns are 9 / 4 - 0 + 1 = 3 rows. A list adds up its rows
// one by one.
float GUIGrid::ContentHeight(int32_t from, int32_t to) const
{
    int32_t last = GetItemCount() - 1;
    from = std::clamp(from, -1, last);
    to = std::clamp(to, -1, last);
    if (from > to)
        return 0;
    if (m_type != kList)
        return static_cast<float>(to / m_columns - from / m_columns + 1) * m_cellHeight;
    float height = 0;
    for (int32_t index = from; index <= to; ++index)
        height += RowHeight(index);
    return height;
}

// Returns the first item in view and how many pixels of its row are scrolled off. List rows of 20
// and 30 at position 25 give item 1 and 5; a matrix with 4 columns and cells of 32 at position 70
// gives item 8 and 6.
std::pair<int32_t, float> GUIGrid::FirstVisibleItem(int32_t scrollPos) const
{
    auto pixels = static_cast<float>(scrollPos);
    if (m_type != kList) {
        if (m_cellHeight <= 0)
            return { 0, 0.0f };
        int32_t row = SaturatingInt(pixels / m_cellHeight);
        return { row * m_columns, pixels - static_cast<float>(row) * m_cellHeight };
    }
    float top = 0;
    int32_t count = GetItemCount();
    for (int32_t index = 0; index < count; ++index) {
        float height = RowHeight(index);
        if (top + height > pixels)
            return { index, pixels - top };
        top += height;
    }
    return { count, pixels - top };
}

void GUIGrid::EndUpdate()
{
    // Has to be set first, since both Rebuild and FireChange do nothing while updates are off.
    m_updatesEnabled = true;
    Rebuild();
    FireChange();
    UpdateScrollBar();
}

void GUIGrid::ClampScrollPos()
{
    // Content of 800 in a view of 200 allows positions 0 to 600; content that fits leaves only 0.
    int32_t most = std::max(SaturatingInt(ContentHeight(0, INT32_MAX) - m_height), 0);
    m_scrollPos = std::clamp(m_scrollPos, 0, most);
}

// Runs before the cells are filled. PlaceSelector brings the selector and extra components back
// only if the selected item gets a cell, so they stay hidden when it is scrolled out of view.
void GUIGrid::HideAll()
{
    m_selector->SetVisible(false);
    m_selector->GetNode()->DetachAll();
    for (const IntrusivePtr<GUIComponent>& extra : m_extraComponents) {
        Vector3 position = extra->GetPosition();
        extra->SetPosition(position.x, kParkedY, position.z);
    }
}

// Refills the cells from the current state, and can be called again at will as it starts by
// clearing what it placed before. Whole rows are skipped through the first index, and the
// remaining pixels are made up by shifting m_lineRoot.
void GUIGrid::Rebuild()
{
    if (!m_updatesEnabled || !m_root)
        return;
    // Item callbacks run during the fill and may release the grid; this reference lasts until the
    // end.
    IntrusivePtr<GUIGrid> self(this);
    ClampScrollPos();
    auto [first, offset] = FirstVisibleItem(m_scrollPos);
    m_firstVisible = first;
    m_lineRoot->SetPosition(0, -offset, 0);
    bool enabled = m_root->IsOwnEnabled();
    HideAll();
    float y = 0;
    size_t shown = 0;
    std::vector<IntrusivePtr<GUIGridItem>> shownItems;
    for (size_t i = 0; i < m_cells.size(); ++i, ++shown) {
        GUIComponent& cell = *m_cells[i];
        int32_t index = first + static_cast<int32_t>(i);
        float cellHeight = RowHeight(index);
        // Tall list rows fill the view with fewer cells, so the loop stops at the first row that
        // starts below it. The unused cells are hidden after the loop.
        if (m_type == kList && y - offset > m_height)
            break;
        cell.GetNode()->DetachAll();
        // Taken from the item index rather than the cell, so colours travel with the items while
        // scrolling. In 4 columns, item 5 gives 1 + 1 = 2 and the first colour, item 6 gives 1 + 2
        // = 3 and the second.
        int32_t square = index / m_columns + index % m_columns;
        cell.GetNode()->SetColor(square % 2 == 0 ? m_cellColor1 : m_cellColor2);
        auto row = static_cast<int32_t>(i) / m_columns;
        if (m_type == kList) {
            ResizeColorQuad(*cell.GetNode(), m_cellWidth, cellHeight);
            cell.SetPosition(0, y + cellHeight / 2 - m_height / 2, kCellDepth);
            y += cellHeight;
        } else {
            y = static_cast<float>(row + 1) * m_cellHeight;
        }
        float hitHeight = cellHeight;
        int32_t centreY = 0;
        // The part of the top row above the view must not take the pointer. A cell of 32 with 6
        // scrolled off keeps an area of 26 centred 3 lower, before the inset.
        if (row == 0) {
            hitHeight = cellHeight - offset;
            centreY = SaturatingInt(offset / 2);
        }
        // The same trimming for a row that runs past the bottom edge, with the centre moved up by
        // half of the hidden part.
        if (y - offset > m_height) {
            float below = y - offset - m_height;
            hitHeight -= below;
            centreY = SaturatingInt(-below / 2);
        }
        cell.SetHeight(std::max(SaturatingInt(hitHeight) - kCellInset, 0));
        int32_t barOffset = SaturatingInt(m_scrollBarOffset);
        bool underBar = barOffset < 0 && static_cast<int32_t>(i) % m_columns == m_columns - 1;
        cell.SetCenter(underBar ? barOffset / 2 : 0, centreY);
        FillCell(cell, index, cellHeight, enabled);
        if (IntrusivePtr<GUIGridItem> item = GetItem(index); item && item->makeNode)
            shownItems.push_back(item);
        // Shown after filling: the cell's subtree takes the grid's visibility, hidden inside a hidden grid.
        cell.SetVisible(true);
    }
    for (size_t i = shown; i < m_cells.size(); ++i)
        m_cells[i]->SetVisible(false);
    // The items that left the view let go of the nodes they make.
    auto byAddress = [](const IntrusivePtr<GUIGridItem>& a, const IntrusivePtr<GUIGridItem>& b) {
        return a.Get() < b.Get();
    };
    // Sorted only for the binary search below. An item that was in view before and still is keeps
    // its node.
    std::sort(shownItems.begin(), shownItems.end(), byAddress);
    for (const IntrusivePtr<GUIGridItem>& item : m_shownItems) {
        if (!std::binary_search(shownItems.begin(), shownItems.end(), item, byAddress))
            item->node = nullptr;
    }
    m_shownItems = std::move(shownItems);
    UpdateScrollBar();
}

void GUIGrid::FillCell(GUIComponent& cell, int32_t index, float cellHeight, bool enabled)
{
    IntrusivePtr<GUIGridItem> item = GetItem(index);
    if (item && item->prepare) {
        // The callback is moved out and cleared before it runs, so it runs once even if it leads
        // back to another Rebuild.
        std::function<void(GUIGridItem&)> prepare = std::move(item->prepare);
        item->prepare = nullptr;
        prepare(*item);
    }
    // Rebuild drops the node of items that left the view, so item->node is read only after GetNode
    // has returned one.
    if (!item || !item->GetNode()) {
        cell.SetHint(std::string());
        cell.SetCursor(m_inactiveCursor);
        return;
    }
    bool selected = index == m_selected;
    float shift = selected ? -m_selectedExtraHeight / 2 : 0.0f;
    int32_t layer = GetScreen() ? GetScreen()->GetLayer() : 0;
    // The cell gets a copy because PlaceSelector needs the same look a second time, with another
    // position and colour.
    IntrusivePtr<SceneNode> copy = CopyOf(*item->node, layer);
    copy->SetPositionVec(Vector3(0, shift, kItemDepth), false);
    copy->SetAlpha(enabled ? kEnabledAlpha : kDisabledAlpha);
    cell.GetNode()->Attach(copy);
    cell.SetHint(item->caption);
    cell.SetCursor(item->active ? m_activeCursor : m_inactiveCursor);
    if (selected)
        PlaceSelector(cell, *item, cellHeight, shift);
}

void GUIGrid::PlaceSelector(const GUIComponent& cell, const GUIGridItem& item, float cellHeight, float shift)
{
    Vector3 at = cell.GetPosition();
    // With the cell at -0.5, a tinted selector ends at -1.5 and an untinted one at -0.49, so the
    // two lie on opposite sides of the cell.
    at.z += m_selectionTint != 0 ? kTintedSelectorDepth : kShadowSelectorDepth;
    m_selector->SetPositionVec(at);
    if (m_type == kList)
        ResizeColorQuad(*m_selector->GetNode(), m_cellWidth, cellHeight);
    int32_t layer = GetScreen() ? GetScreen()->GetLayer() : 0;
    IntrusivePtr<SceneNode> copy = CopyOf(*item.node, layer);
    if (m_selectionTint != 0) {
        copy->SetPositionVec(Vector3(0, shift, kSelectorCopyDepth), false);
        copy->SetColorRecursive(m_selectionTint, true);
    } else {
        // With no tint, the selector carries a black copy moved by one unit each way, which shows
        // as a shadow of the normal copy in the cell.
        copy->SetPositionVec(Vector3(kShadowOffset, shift + kShadowOffset, kSelectorCopyDepth), false);
        copy->SetColorRecursive(kGridShadowColor, true);
    }
    m_selector->GetNode()->Attach(copy);
    m_selector->SetVisible(true);
    float extra = m_selectedExtraHeight;
    // Centres the extra components in the space that FillCell left by shifting the item. A
    // selected row of 60 with an extra 20 moves the item by -10 and gives 20, the middle of the
    // strip from 10 to 30; an extra of -20 gives -20 on the other side.
    float strip = extra >= 0 ? (cellHeight - extra) / 2 : (-cellHeight - extra) / 2;
    for (const IntrusivePtr<GUIComponent>& component : m_extraComponents) {
        Vector3 position = component->GetPosition();
        component->SetPosition(position.x, at.y + strip, position.z);
    }
}

void GUIGrid::UpdateScrollBar()
{
    if (!m_scrollBar)
        return;
    float content = ContentHeight(0, INT32_MAX);
    int32_t most = SaturatingInt(content - m_height);
    // Also ensures that content is above zero before it is used as a divisor below.
    if (most <= 0) {
        m_scrollBar->SetVisible(false);
        return;
    }
    m_scrollBar->SetPageStep(SaturatingInt(m_height));
    m_scrollBar->SetArrowStep(SaturatingInt(m_cellHeight));
    m_scrollBar->SetMaxValue(most);
    float share = m_height / content;
    // The thumb is resized only for a visible change of its share. A view of 200 over content of
    // 800 gives 0.25.
    if (std::fabs(share - m_lastThumbShare) > kShareSlack) {
        m_lastThumbShare = share;
        m_scrollBar->SetThumbShare(share);
    }
    // The bar's change callback leads to SetScrollPos, Rebuild and back here, so setting the value
    // at this point must not notify.
    m_scrollBar->SetValue(m_scrollPos, false);
    m_scrollBar->SetVisible(true);
}

void GUIGrid::SetRootEnabled(bool enabled)
{
    if (!m_root)
        return;
    m_root->SetEnabled(enabled);
    Rebuild();
}

void GUIGrid::SetSelectorColor(uint32_t color, uint32_t tint)
{
    m_selectorColor = color;
    m_selectionTint = tint;
    if (m_selector)
        m_selector->GetNode()->SetColor(color);
    Rebuild();
}

void GUIGrid::SetCellColors(uint32_t color1, uint32_t color2)
{
    m_cellColor1 = color1;
    m_cellColor2 = color2;
    Rebuild();
}

void GUIGrid::SetCellCursors(int32_t active, int32_t inactive)
{
    m_activeCursor = active;
    m_inactiveCursor = inactive;
    Rebuild();
}

void GUIGrid::SetBackgroundColor(uint32_t color)
{
    m_backgroundColor = color;
    if (m_root)
        m_root->GetNode()->SetColor(color);
}

void GUIGrid::SetHandler(int32_t index, Handler handler)
{
    // OnCellEvent, FireChange and FireSwitch index the array without a check of their own.
    if (index < 0 || index >= kEventCount)
        return;
    m_handlers[static_cast<size_t>(index)] = std::move(handler);
}

// Held back while updates are off; EndUpdate sends one notice for the whole batch.
void GUIGrid::FireChange()
{
    if (m_updatesEnabled && m_handlers[GUIComponent::kChange])
        m_handlers[GUIComponent::kChange](IntrusivePtr<GUIGrid>(this), m_selected);
}

// Unlike FireChange, this is also sent while updates are off.
void GUIGrid::FireSwitch(int32_t index)
{
    constexpr size_t kSwitch = 19;
    if (m_handlers[kSwitch])
        m_handlers[kSwitch](IntrusivePtr<GUIGrid>(this), index);
}

void GUIGrid::OnCellEvent(int32_t event, const GUIComponent& component)
{
    IntrusivePtr<GUIGrid> self(this);
    // Worked out before the handler runs, because the handler may scroll the grid: tag 5 with the
    // first visible item 8 is item 13.
    auto index = static_cast<int32_t>(component.GetTag()) + m_firstVisible;
    if (m_handlers[static_cast<size_t>(event)])
        m_handlers[static_cast<size_t>(event)](self, index);
    GUIScreen* screen = component.GetScreen();
    // Leaving a cell says nothing of the cell under the pointer.
    bool pointsAtCell = event != GUIComponent::kMouseOut;
    // Tests the button state rather than the event, so dragging over the cells with the left
    // button held moves the selection along. The handler above has already run and saw the old
    // selection.
    if (pointsAtCell && m_selectable && screen && screen->GetInput().leftDown && !screen->HasEnabledObject())
        Select(index);
    bool wheel = event == GUIComponent::kWheelForward || event == GUIComponent::kWheelBackward;
    if (!wheel || !m_scrollBar || !m_scrollBar->GetComponent())
        return;
    int32_t step = SaturatingInt(m_cellHeight);
    // Goes through the bar so that its limits apply to the step, then takes the resulting value
    // over by calling OnScrollBarChanged directly.
    m_scrollBar->SetValue(m_scrollBar->GetValue() + (event == GUIComponent::kWheelForward ? -step : step), false);
    OnScrollBarChanged();
}

void GUIGrid::OnScrollBarChanged()
{
    if (m_scrollBar)
        SetScrollPos(m_scrollBar->GetValue());
}
