/*
 * Drives the grid and scroll area widgets of one sample screen and checks their layout, scrolling,
 * selection, events and finished pixels. The fixture opens the sample, fetches both grids and the
 * area from the screen, and has the grids log two of their events as strings that tests compare in
 * order. Tests then either call the widgets directly or feed pointer positions, presses and wheel
 * turns through helpers that the fixture inherits. The expected numbers are worked out from the
 * sample's sizes, so a change to the sample's layout needs the constants here changed with it.
 */
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "gui/GUIGrid.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollArea.h"
#include "gui/ScreenManager.h"
#include "gui/WidgetParts.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/GuiSampleTest.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char* kGridAreaSample = "/-gui/samples/grid-area.xml";

// The matrix grid of the sample: 5 x 5 cells of 24 pixels centred on (-120, -50); the cell (c, r) has its
// centre at (kCellX + 24 c, kCellY + 24 r).
constexpr float kCell = 24;
// The middle cell (2, 2) sits on the grid's centre, so cell (0, 0) lies two cells back: -120 - 2 *
// 24 = -168 and -50 - 2 * 24 = -98.
constexpr float kCellX = -168;
constexpr float kCellY = -98;
// The scroll area: a 140 x 80 window centred on (70, 90) onto a 300 x 200 board with a 40 x 20 knob.
constexpr float kAreaX = 70;
constexpr float kAreaY = 90;
// A point on the knob while the area is unscrolled. It must also lie inside the window, which
// spans x 0 to 140 and y 50 to 130.
constexpr float kKnobX = 40;
constexpr float kKnobY = 80;

// A 10 x 10 quad of one colour, centred.
IntrusivePtr<GUIGridItem> Item(const std::string& caption, uint32_t color = 0xFFFFFFFF)
{
    // The caption comes back as the hint of the cell that shows the item, which is how tests tell
    // which item a cell holds. Both halves of the item's value are 0.
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(10, 10, -1, -1);
    g.SetColor(color);
    node->SetGeometry(g);
    return MakeCounted<GUIGridItem>(node, caption, 0, 0);
}

// Shifts 16, 8 and 0 pick red, green and blue: Channel(0x406080, 16) is 0x40.
uint32_t Channel(uint32_t color, int shift)
{
    return (color >> shift) & 0xFF;
}

// The plain sum of the three channels, 0 to 765; good enough to tell a darker pixel from a lighter
// one, which is all it is used for.
int Brightness(uint32_t color)
{
    return static_cast<int>(Channel(color, 16) + Channel(color, 8) + Channel(color, 0));
}

class GridArea : public GuiSampleTest {
protected:
    void SetUp() override
    {
        OpenSample(kGridAreaSample);
        // A fatal assertion inside a helper returns from that helper only, so the failure has to
        // be asked for here before screen is used.
        if (HasFatalFailure())
            return;
        matrix = screen->GetObject<GUIGrid>("matrix");
        list = screen->GetObject<GUIGrid>("list");
        area = screen->GetObject<GUIScrollArea>("area");
        ASSERT_TRUE(matrix && list && area);
        // Each entry reads name, event, index: selecting item 2 of the matrix logs "matrix:19:2"
        // and "matrix:8:2". The event is captured by value because the loop variable is gone when
        // the handler runs.
        for (const IntrusivePtr<GUIGrid>& grid : { matrix, list }) {
            for (int32_t event : { 8, 19 })
                grid->SetHandler(event, [this, event](const IntrusivePtr<GUIGrid>& g, int32_t index) {
                    calls.push_back(g->name + ":" + std::to_string(event) + ":" + std::to_string(index));
                });
        }
    }

    // Captions carry the index, so a hint of "item 5" proves that the cell shows item 5.
    void Fill(GUIGrid& grid, int count)
    {
        for (int i = 0; i < count; ++i)
            grid.AddItem(Item("item " + std::to_string(i)));
    }

    int32_t Cursor() { return ScreenManager::Instance()->GetGameMouse()->GetCursorId(); }

    IntrusivePtr<GUIGrid> matrix;
    IntrusivePtr<GUIGrid> list;
    IntrusivePtr<GUIScrollArea> area;
    // Events in the order they fired. Tests clear it after their preparation, so that only the
    // step under test is compared.
    std::vector<std::string> calls;
};

TEST_F(GridArea, LayoutBuildsCellsOnceWithTheirGeometry)
{
    EXPECT_EQ(matrix->GetType(), 4);
    EXPECT_EQ(matrix->GetColumns(), 5);
    EXPECT_EQ(matrix->GetRows(), 5);
    EXPECT_EQ(matrix->GetCellCount(), 25);
    // 5 columns by 5 rows plus one spare row gives 30 cells; the spare row fills the gap at the
    // bottom when the scroll position is between two rows.
    ASSERT_EQ(matrix->GetCells().size(), 30u) << "one row more than fits";
    EXPECT_EQ(matrix->GetRoot()->name, "matrix_root");
    EXPECT_EQ(matrix->GetSelector()->name, "matrix_selector");
    EXPECT_EQ(matrix->GetScrollBar()->name, "matrix_scrollbar");
    // Cells are stored row by row: index 7 is 1 * 5 + 2, so column 2 of row 1, and the name gives
    // the column first.
    const IntrusivePtr<GUIComponent>& cell = matrix->GetCells()[7];
    EXPECT_EQ(cell->name, "matrix_cell_2_1");
    EXPECT_EQ(cell->GetTag(), 7);
    EXPECT_NEAR(cell->GetWorldPosition().x, kCellX + 2 * kCell, 0.01f);
    EXPECT_NEAR(cell->GetWorldPosition().y, kCellY + kCell, 0.01f);
    EXPECT_EQ(cell->GetWidth(), 22);
    EXPECT_EQ(cell->GetHeight(), 22);
    EXPECT_FALSE(matrix->GetScrollBar()->IsVisible()) << "nothing to scroll yet";

    EXPECT_EQ(list->GetLayoutType(), GUIGrid::kList);
    EXPECT_EQ(list->GetRows(), 6);
    EXPECT_FLOAT_EQ(list->GetCellWidth(), 140);
    EXPECT_EQ(list->GetExtraComponents().size(), 2u);
    EXPECT_LT(list->GetExtraComponents()[0]->GetPosition().y, -1000) << "out of sight without a selection";

    EXPECT_EQ(area->GetType(), 8);
    EXPECT_EQ(area->GetContentRoot()->name, "area_lineroot");
    EXPECT_EQ(area->GetContentWidth(), 300) << "measured from what the content root holds";
    EXPECT_EQ(area->GetContentHeight(), 200);
    EXPECT_TRUE(area->GetVScrollBar()->IsVisible());
    EXPECT_TRUE(area->GetHScrollBar()->IsVisible());
    // The largest scroll value is the content minus the window: 200 - 80 = 120 down and 300 - 140
    // = 160 across.
    EXPECT_EQ(area->GetVScrollBar()->GetMaxValue(), 120);
    EXPECT_EQ(area->GetHScrollBar()->GetMaxValue(), 160);
}

TEST_F(GridArea, AddItemScrollsByTheCellCount)
{
    // 25 items fill the 5 rows exactly, so nothing scrolls. Item 25 opens a sixth row: the content
    // becomes 144 pixels against a view of 120, and the grid follows the new item to 144 - 120 =
    // 24, one full row of 5 items.
    Fill(*matrix, 25);
    EXPECT_EQ(matrix->GetScrollPos(), 0);
    EXPECT_EQ(matrix->GetFirstVisibleItem(), 0);
    matrix->AddItem(Item("item 25"));
    EXPECT_EQ(matrix->GetScrollPos(), 24);
    EXPECT_EQ(matrix->GetFirstVisibleItem(), 5) << "the 26th item shows item 5 first";
    EXPECT_EQ(matrix->GetCells()[0]->GetHint(), "item 5");
    EXPECT_TRUE(matrix->GetScrollBar()->IsVisible());
    EXPECT_EQ(matrix->GetScrollBar()->GetMaxValue(), 24);

    // 10 pixels is less than a row, so row 0 is still the first one shown. The line root moves up
    // by 10 and the first cell shrinks from 22 to 12, which keeps it from reaching above the view.
    matrix->SetScrollPos(10);
    EXPECT_EQ(matrix->GetFirstVisibleItem(), 0);
    EXPECT_NEAR(matrix->GetLineRoot()->GetPosition().y, -10, 0.01f);
    EXPECT_EQ(matrix->GetCells()[0]->GetHeight(), 12) << "the first row gives up what is scrolled away";
    matrix->SetScrollPos(1000);
    EXPECT_EQ(matrix->GetScrollPos(), 24) << "clamped by the rebuild";
}

TEST_F(GridArea, AnItemWithoutANodeIsAnEmptyCellAndKeepsItsValue)
{
    // The value is 64 bits in two halves. A high half of -1 carries the sign of the low half, so
    // -7 and -1 read as -7, while 1 and 2 read as 2 * 2^32 + 1 = 0x200000001.
    auto item = MakeCounted<GUIGridItem>(nullptr, "", -7, -1);
    matrix->AddItem(item);
    ASSERT_EQ(matrix->GetItemCount(), 1);
    EXPECT_EQ(matrix->GetCells()[0]->GetHint(), "");
    EXPECT_EQ(matrix->GetItem(0)->valueLow, -7);
    EXPECT_EQ(matrix->GetItem(0)->valueHigh, -1);
    EXPECT_EQ(matrix->GetItem(0)->GetValue(), -7);
    EXPECT_EQ(MakeCounted<GUIGridItem>(nullptr, "", 1, 2)->GetValue(), 0x200000001LL);
}

TEST_F(GridArea, SelectionFiresSwitchThenChangeAndSkipsInactiveItems)
{
    // Of the four calls two fire: the repeated Select(2) changes nothing and item 3 is inactive.
    // Select(-1) clears the selection and reports it with index -1, so handlers must accept an
    // index that names no item.
    Fill(*matrix, 4);
    calls.clear();
    matrix->Select(2);
    matrix->Select(2);
    matrix->GetItem(3)->active = false;
    matrix->Select(3);
    matrix->Select(-1);
    const std::vector<std::string> expected
        = { "matrix:19:2", "matrix:8:2", "matrix:19:-1", "matrix:8:-1" };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(matrix->GetSelected(), -1);
}

TEST_F(GridArea, PressingAndMovingWithTheButtonHeldSelects)
{
    Fill(*matrix, 6);
    matrix->GetItem(2)->active = false;
    // The button stays down from the press to the release below, and the frames between move the
    // pointer from cell to cell as a drag would.
    Frame(kCellX, kCellY);
    Press(kCellX, kCellY);
    EXPECT_EQ(matrix->GetSelected(), 0);
    Frame(kCellX + kCell, kCellY);
    EXPECT_EQ(matrix->GetSelected(), 1);
    Frame(kCellX, kCellY);
    EXPECT_EQ(matrix->GetSelected(), 0) << "leaving cell 1 does not take the selection back";
    Frame(kCellX + 2 * kCell, kCellY);
    EXPECT_EQ(matrix->GetSelected(), 0) << "an inactive item is not selected";
    EXPECT_EQ(matrix->GetCells()[2]->GetCursor(), 0);
    EXPECT_EQ(matrix->GetCells()[1]->GetCursor(), 1);
    // The first argument is the cursor for cells with an active item, the second for inactive
    // ones; the lines above show that they start as 1 and 0. Cells already built take the new
    // cursors at once.
    matrix->SetCellCursors(0, 3);
    EXPECT_EQ(matrix->GetCells()[1]->GetCursor(), 0) << "the cursors that the grid's owner chose";
    EXPECT_EQ(matrix->GetCells()[2]->GetCursor(), 3);
    Release(kCellX + 2 * kCell, kCellY);
    Frame(kCellX + kCell, kCellY);
    EXPECT_EQ(matrix->GetSelected(), 0) << "moving without the button selects nothing";
}

TEST_F(GridArea, WheelScrollsByTheCellHeight)
{
    // 40 items make 8 rows, and adding them leaves the grid scrolled down, so it is put back to
    // the top first. One wheel step is one row: 24 pixels, or 5 items.
    Fill(*matrix, 40);
    matrix->SetScrollPos(0);
    Wheel(kCellX, kCellY, -1);
    EXPECT_EQ(matrix->GetScrollPos(), 24);
    EXPECT_EQ(matrix->GetFirstVisibleItem(), 5);
    EXPECT_EQ(matrix->GetScrollBar()->GetValue(), 24);
    Wheel(kCellX, kCellY, 1);
    EXPECT_EQ(matrix->GetScrollPos(), 0);
}

TEST_F(GridArea, SelectionStaysWithItsItem)
{
    Fill(*matrix, 6);
    // The selection is an index, so it has to be shifted whenever items before it come or go: 3
    // becomes 4 after the insertion at 0 and 3 again after the removal at 1.
    matrix->Select(3);
    IntrusivePtr<GUIGridItem> chosen = matrix->GetItem(3);
    calls.clear();
    matrix->InsertItem(0, Item("new"));
    EXPECT_EQ(matrix->GetSelected(), 4);
    EXPECT_EQ(matrix->GetItem(4), chosen);
    matrix->RemoveItem(1);
    EXPECT_EQ(matrix->GetSelected(), 3);
    EXPECT_EQ(matrix->GetItem(3), chosen);
    // Only event 19 is ruled out while the index shifts; event 8 is left open here.
    for (const std::string& call : calls)
        EXPECT_EQ(call.find(":19:"), std::string::npos) << "moved silently: " << call;
    // Six items remain, so 5 is the last index. Removing that item leaves 5 past the end, and the
    // selection falls to -1 instead of moving to a neighbour.
    matrix->Select(5);
    matrix->RemoveItem(5);
    EXPECT_EQ(matrix->GetSelected(), -1) << "an index past the end is none";
    // A null item is refused, so the count stays at the five items left.
    matrix->InsertItem(0, nullptr);
    EXPECT_EQ(matrix->GetItemCount(), 5);
}

TEST_F(GridArea, EveryItemCanBeScrolledIntoView)
{
    // 10010 items make 2002 rows of 24 pixels, 48048 in all. The furthest position is 48048 - 120
    // = 47928, which is row 1997, so item 9985 comes first and cell 24 shows item 9985 + 24 =
    // 10009.
    matrix->BeginUpdate();
    Fill(*matrix, 10010);
    matrix->EndUpdate();
    EXPECT_FLOAT_EQ(matrix->ContentHeight(0, INT32_MAX), 2002 * kCell);
    matrix->SetScrollPos(INT32_MAX);
    EXPECT_EQ(matrix->GetFirstVisibleItem(), 9985);
    EXPECT_EQ(matrix->GetCells()[24]->GetHint(), "item 10009");
    EXPECT_EQ(matrix->GetScrollBar()->GetMaxValue(), 2002 * 24 - 120);
}

TEST_F(GridArea, ItemsThatMakeTheirNodesHoldThemOnlyWhileShown)
{
    int made = 0;
    // Adding scrolls to the new item, so without this bracket the items would come into view one
    // after another and be drawn. Scrolling to the top before EndUpdate makes the first build show
    // items 0 onwards.
    matrix->BeginUpdate();
    for (int i = 0; i < 200; ++i) {
        auto item = MakeCounted<GUIGridItem>(nullptr, "item " + std::to_string(i), i, 0);
        item->makeNode = [&made] {
            ++made;
            return Item("drawn")->node;
        };
        matrix->AddItem(item);
    }
    matrix->SetScrollPos(0);
    matrix->EndUpdate();
    // With item 0 first, items 0 to 24 must hold a node and items from 30 on must not. Items 25 to
    // 29 belong to the spare row and may do either.
    auto expectNodesInView = [this](const char* when) {
        const int32_t first = matrix->GetFirstVisibleItem();
        for (int32_t index = 0; index < matrix->GetItemCount(); ++index) {
            const bool shown = index >= first && index < first + matrix->GetCellCount() + matrix->GetColumns();
            if (!shown) {
                EXPECT_FALSE(matrix->GetItem(index)->node) << when << ": item " << index << " is out of view";
            }
        }
        for (int32_t cell = 0; cell < matrix->GetCellCount(); ++cell)
            EXPECT_TRUE(matrix->GetItem(first + cell)->node) << when << ": item " << first + cell << " is shown";
    };
    expectNodesInView("at the top");
    EXPECT_LE(made, matrix->GetCellCount() + matrix->GetColumns()) << "only the shown items were drawn";
    EXPECT_EQ(matrix->GetCells()[0]->GetHint(), "item 0");

    // 200 items make 40 rows or 960 pixels, so the end is at 960 - 120 = 840 and item 175 comes
    // first. The 25 cells then end exactly at item 199, which keeps the lookup in the helper
    // within the list.
    matrix->SetScrollPos(INT32_MAX);
    expectNodesInView("at the end");
    Wheel(kCellX, kCellY, 1);
    expectNodesInView("after the wheel");
    matrix->SetScrollPos(0);
    expectNodesInView("back at the top");
    // The top items gave up their nodes while out of view, so this cell has something to show only
    // if makeNode ran for its item again.
    EXPECT_TRUE(matrix->GetCells()[0]->GetNode()->GetChildren()) << "the cell shows the item drawn again";
}

TEST_F(GridArea, ListRowsGrowForTheSelectionAndHostTheExtraComponents)
{
    for (int i = 0; i < 3; ++i)
        list->AddItem(Item("row " + std::to_string(i)));
    // An item's own row height replaces the list's usual 16 pixels, which is 96 / 6 rows.
    list->GetItem(2)->rowHeight = 30;
    list->Select(1);
    // Positions are row centres measured from the middle of the view, hence the - 48: row 1 spans
    // 16 to 56 with its centre at 36. A cell is 2 pixels lower than its row, so 40 gives 38 and 30
    // gives 28.
    const GUIComponent::List& cells = list->GetCells();
    // Rows from the top of the 96-pixel view: 0 ... 16, 16 ... 56 (16 + 24), 56 ... 86.
    EXPECT_NEAR(cells[1]->GetPosition().y, 36 - 48, 0.01f);
    EXPECT_EQ(cells[1]->GetHeight(), 38);
    EXPECT_NEAR(cells[2]->GetPosition().y, 71 - 48, 0.01f);
    EXPECT_EQ(cells[2]->GetHeight(), 28);
    // Row 3 starts at 86, inside the view of 96, and keeps its cell even without an item. Row 4
    // would start at 86 + 16 = 102.
    EXPECT_TRUE(cells[3]->IsOwnVisible());
    EXPECT_FALSE(cells[4]->IsOwnVisible()) << "a row starting below the view stays hidden";
    // The selected row keeps its 16 pixels of content on top, 16 to 32, and the added strip runs
    // from 32 to 56 with its centre at 44.
    for (const IntrusivePtr<GUIComponent>& extra : list->GetExtraComponents())
        EXPECT_NEAR(extra->GetPosition().y, 44 - 48, 0.01f) << "centred in the added strip";
    EXPECT_NEAR(list->GetSelector()->GetPosition().y, 36 - 48, 0.01f);

    // A negative height adds the same 24 pixels but puts the strip first: 16 to 40, centre 28.
    // With row 0 selected the strip is 0 to 24, centre 12. Select moves the components by itself;
    // the new height is followed by an explicit Rebuild.
    list->SetSelectedExtraHeight(-24);
    list->Rebuild();
    for (const IntrusivePtr<GUIComponent>& extra : list->GetExtraComponents())
        EXPECT_NEAR(extra->GetPosition().y, 28 - 48, 0.01f) << "above the content for a negative height";
    list->Select(0);
    EXPECT_NEAR(list->GetExtraComponents()[0]->GetPosition().y, 12 - 48, 0.01f);
}

TEST_F(GridArea, BadSizesAndRefusedComponentsBuildWithoutHarm)
{
    // Negative, zero, not-a-number and huge sizes. The third would ask for an immense number of
    // 2-pixel rows, so the test holds the cell count to 1024.
    const char* const texts[] = {
        (R"(<grid name="a" width="-40" height="0" cellwidth="-3"><component/>)"
            R"(<component><name>ok</name></component></grid>)"),
        R"(<grid name="b" type="1" width="0" height="-16" selectedcellextraheight="nan"/>)",
        R"(<grid name="c" width="nan" height="1e30" cellwidth="2" cellheight="2"/>)",
    };
    IntrusivePtr<GUIComponent> root = screen->GetRootComponent();
    for (const char* text : texts) {
        IntrusivePtr<XMLElement> element = ParseXmlText(text);
        ASSERT_TRUE(element) << text;
        auto grid = MakeCounted<GUIGrid>(*root, *element);
        grid->AddItem(Item("x"));
        grid->Select(0);
        grid->SetScrollPos(50);
        EXPECT_LE(grid->GetCells().size(), 1024u) << text;
        EXPECT_GE(grid->GetScrollPos(), 0) << text;
    }
    // The loop's own pointer to this grid is gone, so finding it by name shows that the screen
    // keeps it. Of its two children the one without a name was refused.
    IntrusivePtr<GUIGrid> first = screen->GetObject<GUIGrid>("a");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetExtraComponents().size(), 1u) << "the refused child stays out";
    IntrusivePtr<XMLElement> element
        = ParseXmlText(R"(<scrollarea name="z" width="-5" height="0"><component/></scrollarea>)");
    ASSERT_TRUE(element);
    // The width of -5 becomes 0 and the nameless child is refused, so there is no content and any
    // scroll position falls back to 0.
    auto empty = MakeCounted<GUIScrollArea>(*root, *element);
    EXPECT_EQ(empty->GetViewWidth(), 0);
    EXPECT_TRUE(empty->GetContentRoot()->GetChildren().empty());
    empty->SetScrollY(30);
    EXPECT_EQ(empty->GetScrollY(), 0);
    // Runs a frame with the oddly sized widgets still hanging on the screen's root.
    Frame(0, 0);
}

TEST_F(GridArea, AreaScrollsByWheelAndBarsAndAlignsSmallContent)
{
    // One wheel step moves the area by 10 pixels. The board's centre is then the window's top, 90
    // - 40 = 50, plus half the board, 100, minus 10, which makes 140.
    Wheel(kAreaX, kAreaY, -1);
    EXPECT_EQ(area->GetScrollY(), 10);
    IntrusivePtr<GUIComponent> board = area->GetContentRoot()->GetChildren().at(0);
    EXPECT_NEAR(board->GetWorldPosition().y, kAreaY - 40 + 100 - 10, 0.01f);
    // 500 is cut to 160. The window's right edge is at 70 + 70 = 140, and half the board's width
    // back from it puts the centre at -10.
    area->SetScrollX(500);
    EXPECT_EQ(area->GetScrollX(), 160);
    EXPECT_EQ(area->GetHScrollBar()->GetValue(), 160);
    EXPECT_NEAR(board->GetWorldPosition().x, kAreaX + 70 - 150, 0.01f) << "right edges meet";

    area->ClearContent();
    EXPECT_TRUE(area->GetContentRoot()->GetChildren().empty());
    IntrusivePtr<GUIComponent> piece
        = GUIComponent::ConstructChild(*area->GetContentRoot(), MakeColorQuad(60, 40, 0xFFFFFFFF, false), 0);
    // Content added by hand is measured only on request. At 60 x 40 it fits the window, so the old
    // position of 160 drops to 0 and both bars disappear.
    area->UpdateContentSize();
    EXPECT_EQ(area->GetContentWidth(), 60);
    EXPECT_EQ(area->GetScrollX(), 0);
    EXPECT_FALSE(area->GetHScrollBar()->IsVisible());
    EXPECT_FALSE(area->GetVScrollBar()->IsVisible());
    EXPECT_NEAR(piece->GetWorldPosition().x, kAreaX - 70 + 30, 0.01f) << "against the left edge";
}

TEST_F(GridArea, DraggingTheContentFollowsThePointerUntilTheEdges)
{
    // The area counts as enabled only while its content is being dragged, so IsEnabled tells here
    // whether a drag is under way.
    Frame(kKnobX, kKnobY);
    Press(kKnobX, kKnobY);
    EXPECT_FALSE(area->IsEnabled()) << "a press on a child does not drag";
    Release(kKnobX, kKnobY);

    Frame(100, 110);
    Press(100, 110);
    EXPECT_TRUE(area->IsEnabled());
    EXPECT_TRUE(area->GetCaptureLayer()->IsOwnEnabled());
    // The content follows the pointer, so the position moves the other way: 20 to the left and 10
    // up scroll by 20 and 10.
    Frame(80, 100);
    EXPECT_EQ(area->GetScrollX(), 20);
    EXPECT_EQ(area->GetScrollY(), 10);
    EXPECT_EQ(Cursor(), 2);
    // This is 290 and 250 pixels from the press, cut to 160 and 120. The point is far outside the
    // window, so the drag has to go on without the pointer over the area.
    Frame(-190, -140);
    EXPECT_EQ(area->GetScrollX(), 160);
    EXPECT_EQ(area->GetScrollY(), 120);
    Release(-190, -140);
    EXPECT_FALSE(area->IsEnabled());
    EXPECT_FALSE(area->GetCaptureLayer()->IsOwnEnabled());
    Frame(-180, -130);
    EXPECT_EQ(area->GetScrollX(), 160) << "moves after the release change nothing";
    EXPECT_EQ(Cursor(), 0);
}

TEST_F(GridArea, PixelsShowCheckerboardShadowDisabledAlphaAndClipping)
{
    // Keeps the pointer off the matrix so that it cannot change the pixels read below. An offset
    // of 8 from a cell's centre is outside a 10 x 10 item, which reaches 5, and still inside the
    // 22-pixel cell.
    Frame(150, -140);
    uint32_t first = PixelAt(kCellX + 8, kCellY + 8);
    EXPECT_NE(first, PixelAt(kCellX + kCell + 8, kCellY + 8));
    EXPECT_NE(first, PixelAt(kCellX + 8, kCellY + kCell + 8));
    EXPECT_EQ(first, PixelAt(kCellX + kCell + 8, kCellY + kCell + 8)) << "a checkerboard";

    Fill(*matrix, 2);
    EXPECT_EQ(PixelAt(kCellX, kCellY), 0xFFFFFFu);
    matrix->Select(0);
    uint32_t selector = PixelAt(kCellX - 7, kCellY - 7);
    EXPECT_EQ(selector, PixelAt(kCellX + 7, kCellY + 7));
    // The item covers offsets -5 to 4, so offset 5 shows only its shadow, which is moved by one
    // pixel to the right and down. At -6 neither reaches, and the selector's plain colour is seen.
    EXPECT_LT(Brightness(PixelAt(kCellX + 5, kCellY)), Brightness(selector)) << "shadow one pixel right";
    EXPECT_LT(Brightness(PixelAt(kCellX, kCellY + 5)), Brightness(selector)) << "and one down";
    EXPECT_EQ(PixelAt(kCellX - 6, kCellY), selector);
    EXPECT_EQ(PixelAt(kCellX, kCellY - 6), selector);

    // Read before the grid is disabled, as the background for the blend below.
    uint32_t under = PixelAt(kCellX + kCell + 8, kCellY + 8);
    matrix->SetRootEnabled(false);
    uint32_t faded = PixelAt(kCellX + kCell, kCellY);
    for (int shift : { 0, 8, 16 }) {
        // A disabled white item is drawn with alpha 170 of 255. Over a background channel of 64
        // that gives (43350 + 5440) / 255 = 191; the tolerance of 2 leaves room for rounding.
        int expected = static_cast<int>((255 * 170 + Channel(under, shift) * 85) / 255);
        EXPECT_NEAR(static_cast<int>(Channel(faded, shift)), expected, 2) << shift;
    }

    // Fully scrolled, the board spans x -160 to 140, so it would also cover x = -5 if the window
    // did not cut it off at 0.
    area->SetScrollX(160);
    EXPECT_EQ(PixelAt(5, 60), 0x406080u);
    EXPECT_EQ(PixelAt(-5, 60), 0x202030u) << "the board is clipped at the window's edge";
}

}
