/*
 * Drives a tab strip and a scrolling list, loaded from sample XML screens, with simulated mouse
 * frames, presses and wheel steps, and checks their state, callbacks, scene nodes and rendered
 * pixels. The first fixture fetches both widgets and hooks recording handlers to the strip, so
 * that a test can compare the order of callbacks with a list of strings. Expected positions come
 * from constants that mirror the sample's layout, so a change to that XML needs the same change
 * here. The second fixture loads strips turned on their side and checks that a click still selects
 * the tab drawn under it.
 */
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "gui/GUIList.h"
#include "gui/GUIScreen.h"
#include "gui/GUITab.h"
#include "gui/LinkManager.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/GuiSampleTest.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr const char* kTabListSample = "/-gui/samples/tabs-list.xml";

// The sample's strip: 300 long at (-10, -110); every tab is 2 x 2 + 44 + 2 x 8 - 1 = 63 wide (a removable one has a
// caption box of 34 and a close button of 10), so four tabs fit.
constexpr float kStripX = -10;
constexpr float kStripY = -110;
constexpr float kStripStart = kStripX - 150;
constexpr float kTabWidth = 63;
// The sample's list: 300 x 190 at (-10, 20), lines 16 high.
constexpr float kListX = -10;
constexpr float kListTop = 20 - 95;
constexpr float kLineHeight = 16;

// Shared by the handlers, which are free functions and so cannot reach the fixture. Entries read
// "slot:value" in the order of the calls. As a global it outlives a single test, so SetUp has to
// empty it.
std::vector<std::string> calls;

void Record(const IntrusivePtr<GUITab>&, int32_t value, int32_t slot)
{
    calls.push_back(std::to_string(slot) + ":" + std::to_string(value));
}

// The callback receives the tab and a value but not the slot it was set for, so the slot is fixed
// at compile time: RecordSlot<8> called with 2 records "8:2".
template<int32_t Slot>
void RecordSlot(const IntrusivePtr<GUITab>& tab, int32_t value)
{
    Record(tab, value, Slot);
}

class TabsAndLists : public GuiSampleTest {
protected:
    void SetUp() override
    {
        OpenSample(kTabListSample);
        // A fatal assertion only leaves the function it stands in, so without this check SetUp
        // would go on to look up widgets after a failed load.
        if (HasFatalFailure())
            return;
        calls.clear();
        tabs = screen->GetObject<GUITab>("tabs");
        list = screen->GetObject<GUIList>("log");
        ASSERT_TRUE(tabs && list);
        tabs->SetHandler(1, RecordSlot<1>);
        tabs->SetHandler(6, RecordSlot<6>);
        tabs->SetHandler(8, RecordSlot<8>);
        tabs->SetHandler(18, RecordSlot<18>);
        // None of the expected lists below holds an entry for slot 19, so a call there would show
        // up as an extra string and fail the comparison.
        tabs->SetHandler(19, RecordSlot<19>);
        tabs->SetHandler(20, RecordSlot<20>);
    }

    // Hovering first for longer than the click lock.
    void Click(float x, float y) { GuiSampleTest::Click(x, y, 200); }

    // Left edge of a shown tab in GUI coordinates.
    float TabLeft(int32_t slot) { return kStripX + tabs->GetTabComponent(slot)->GetPosition().x; }

    // Middle of a shown line, counted from the top of the view and not from the first item:
    // LineY(2) is -75 + 2.5 * 16 = -35. It matches the drawn lines only while the scroll position
    // is a multiple of the line height.
    float LineY(int32_t shownLine) { return kListTop + (static_cast<float>(shownLine) + 0.5f) * kLineHeight; }

    IntrusivePtr<GUITab> tabs;
    IntrusivePtr<GUIList> list;
};

TEST_F(TabsAndLists, StripShowsTheTabsThatFitFromItsPool)
{
    EXPECT_EQ(tabs->GetType(), 9);
    EXPECT_EQ(tabs->GetItemCount(), 8);
    EXPECT_EQ(tabs->GetSelected(), 0) << "the first tab inserted is selected";
    // Indexes 0 to 3 take 4 * 63 = 252 of the 300; a fifth tab would need 315.
    EXPECT_EQ(tabs->GetLastVisible(), 3);
    EXPECT_FLOAT_EQ(tabs->GetHeight(), 16);
    EXPECT_FLOAT_EQ(tabs->GetUsedWidth(), 4 * kTabWidth);
    EXPECT_EQ(tabs->FindItem(6)->captions[0], "Guild");
    EXPECT_EQ(tabs->GetComponent()->name, "tabs_root");
    // The pool is larger than the eight items: slot 29 already has a component, and slot 4 has one
    // too but stays hidden because its tab does not fit.
    EXPECT_TRUE(tabs->GetTabComponent(29));
    EXPECT_EQ(tabs->GetTabComponent(29)->name, "tabs_tab29");
    EXPECT_FALSE(tabs->GetTabComponent(4)->IsOwnVisible());
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_FLOAT_EQ(TabLeft(slot), kStripStart + kTabWidth * static_cast<float>(slot)) << slot;
    EXPECT_TRUE(tabs->GetRightArrow()->IsOwnVisible());
    EXPECT_FALSE(tabs->GetLeftArrow()->IsOwnVisible());
    EXPECT_TRUE(tabs->GetRightArrowHighlight()->IsOwnVisible()) << "Guild is highlighted and hidden";
    // The arrows' hit areas are two pixels smaller than their 12 x 16 image on each axis.
    for (const IntrusivePtr<GUIComponent>& arrow : { tabs->GetLeftArrow(), tabs->GetRightArrow() }) {
        EXPECT_EQ(arrow->GetWidth(), 10) << arrow->name;
        EXPECT_EQ(arrow->GetHeight(), 14) << arrow->name;
    }
    // Turning the strip swaps the sides of the hit areas: the arrows go from 10 x 14 to 14 x 10,
    // and the strip itself becomes 16 wide and 300 high.
    tabs->SetOrientation(GUITab::kLeft);
    EXPECT_EQ(tabs->GetRightArrow()->GetWidth(), 14);
    EXPECT_EQ(tabs->GetRightArrow()->GetHeight(), 10);
    EXPECT_EQ(tabs->GetComponent()->GetWidth(), 16);
    EXPECT_EQ(tabs->GetComponent()->GetHeight(), 300);

    // The item is inserted before another is removed, so the strip holds nine for a moment. An
    // equal count afterwards shows that neither step created or dropped a component.
    int32_t components = GUIComponent::GetLiveCount();
    tabs->InsertItem(MakeCounted<GUITabItem>("Extra", "", 9, true), 2);
    tabs->RemoveItem(0);
    EXPECT_EQ(GUIComponent::GetLiveCount(), components) << "items reuse the pool";
}

TEST_F(TabsAndLists, ArrowsAndWheelScrollByWholeTabs)
{
    Click(kStripX + 156, kStripY - 2);
    EXPECT_EQ(tabs->GetFirstVisible(), 1);
    EXPECT_EQ(tabs->GetLastVisible(), 4);
    Wheel(kStripX, kStripY, -1);
    EXPECT_EQ(tabs->GetFirstVisible(), 2);
    // Three steps from 2 reach 3 and 4 and then change nothing: with eight tabs and four shown,
    // index 7 is already visible when the first one is 4.
    Wheel(kStripX, kStripY, -1);
    Wheel(kStripX, kStripY, -1);
    Wheel(kStripX, kStripY, -1);
    EXPECT_EQ(tabs->GetFirstVisible(), 4) << "stops once the last tab is shown";
    EXPECT_EQ(tabs->GetLastVisible(), 7);
    EXPECT_FALSE(tabs->GetRightArrow()->IsOwnVisible());
    EXPECT_TRUE(tabs->GetLeftArrowHighlight()->IsOwnVisible()) << "Trade is highlighted and hidden on the left";
    Wheel(kStripX, kStripY, 1);
    EXPECT_EQ(tabs->GetFirstVisible(), 3);
    Click(kStripX - 156, kStripY - 2);
    EXPECT_EQ(tabs->GetFirstVisible(), 2);
    // Slot 8 reports the selected index, still 0, each time the strip moves, and slot 1 adds -1
    // for the right arrow and -2 for the left. Between the two arrow entries lie three wheel moves
    // to the right, one back and the left arrow's own move, which makes five "8:0"; the wheel step
    // that was stopped at the end leaves no entry.
    const std::vector<std::string> clicks = { "8:0", "1:-1", "8:0", "8:0", "8:0", "8:0", "8:0", "1:-2" };
    EXPECT_EQ(calls, clicks);
}

TEST_F(TabsAndLists, PressingATabSwitchesAndGuardsClicks)
{
    // The frame lets 200 ms pass over the tab before the button goes down, longer than the 100 ms
    // click lock checked below.
    Frame(TabLeft(2) + 20, kStripY, 200);
    Press(TabLeft(2) + 20, kStripY);
    EXPECT_EQ(tabs->GetSelected(), 2);
    EXPECT_EQ(ClickBlockedUntil, Application::Instance()->GetTimer()->GetTime() + 100);
    EXPECT_FALSE(tabs->GetItem(2)->highlighted) << "a selected tab drops its highlight";
    // Compared before the release, so these calls come from the press alone. Slot 6 is specific to
    // the mouse: the Select calls in the close button test report slots 8 and 20 but not 6.
    const std::vector<std::string> expected = { "8:2", "20:2", "6:2" };
    EXPECT_EQ(calls, expected);
    Release(TabLeft(2) + 20, kStripY);

    // Selecting moves the strip only as far as needed: index 6 as the last of four shown tabs puts
    // the first at 6 - 3 = 3. Selecting 1, now hidden on the left, then makes it the first.
    tabs->Select(6);
    EXPECT_EQ(tabs->GetFirstVisible(), 3);
    EXPECT_EQ(tabs->GetLastVisible(), 6) << "a tab selected on the right becomes the last shown";
    tabs->Select(1);
    EXPECT_EQ(tabs->GetFirstVisible(), 1) << "one selected on the left the first";
    EXPECT_EQ(tabs->Select(99), true);
    EXPECT_EQ(tabs->GetSelected(), 0) << "none selected is pulled back to the first tab";
}

TEST_F(TabsAndLists, CloseButtonRemovesTheTab)
{
    // Clan's close button: caption offset 10 + caption box 34 + its own 10 + bound 2, less half its width.
    float closeX = TabLeft(1) + 51;
    Click(closeX, kStripY);
    EXPECT_EQ(tabs->GetItemCount(), 7);
    // FindItem searches by the item's own number, while slot 18 and RemoveItem use the index: the
    // closed tab had number 2 and index 1.
    EXPECT_FALSE(tabs->FindItem(2));
    const std::vector<std::string> expected = { "8:0", "18:1" };
    EXPECT_EQ(calls, expected);

    calls.clear();
    tabs->Select(6);
    tabs->RemoveItem(6);
    EXPECT_EQ(tabs->GetSelected(), 5) << "removing the selected last tab selects the new last";
    const std::vector<std::string> removed = { "8:6", "20:6", "8:5", "20:5" };
    EXPECT_EQ(calls, removed);
    // Six tabs remain, with indexes 0 to 5, so -1 and 6 are both out of range and must leave the
    // count as it is.
    tabs->RemoveItem(-1);
    tabs->RemoveItem(6);
    EXPECT_EQ(tabs->GetItemCount(), 6);
}

TEST_F(TabsAndLists, RightAlignedTabsEndAtTheStripsEnd)
{
    tabs->BeginUpdate();
    // Each removal moves the later tabs down by one, so removing index 1 four times takes the
    // original tabs 1 to 4 and leaves 0, 5, 6 and 7.
    for (int i = 0; i < 4; ++i)
        tabs->RemoveItem(1);
    tabs->EndUpdate();
    ASSERT_EQ(tabs->GetItemCount(), 4);
    EXPECT_EQ(tabs->GetLastVisible(), 3);
    EXPECT_FLOAT_EQ(TabLeft(0), kStripStart);
    EXPECT_FLOAT_EQ(TabLeft(1), kStripStart + kTabWidth) << "Guild stays on the left";
    EXPECT_FLOAT_EQ(TabLeft(3) + kTabWidth, kStripX + 150) << "Help ends at the end";
    EXPECT_FLOAT_EQ(TabLeft(2), kStripX + 150 - 2 * kTabWidth);
    IntrusivePtr<SceneNode> line = tabs->GetLineNode();
    ASSERT_TRUE(line);
    // The line's position is relative to the middle of the strip: -150 + 126 = -24. It fills the
    // 300 - 252 = 48 between the left group and the right group.
    EXPECT_FLOAT_EQ(line->GetPosition().x, -150 + 2 * kTabWidth) << "the filler starts after the left group";
    EXPECT_FLOAT_EQ(line->GetGeometry().displayWidth, 300 - 4 * kTabWidth);
    EXPECT_FALSE(tabs->GetRightArrow()->IsOwnVisible());
}

TEST_F(TabsAndLists, PixelsShowTheSelectedTabAndTheLitArrow)
{
    // Parks the mouse below both the strip and the list, so that hovering cannot change the
    // sampled pixels.
    Frame(0, 150);
    tabs->Select(1);
    EXPECT_EQ(PixelAt(TabLeft(1) + 4, kStripY + 6), 0xAA965Au) << "selected tab image";
    EXPECT_EQ(PixelAt(TabLeft(2) + 4, kStripY + 6), 0x5A5A6Eu) << "normal tab image";
    EXPECT_EQ(PixelAt(kStripX + 150 + 1, kStripY - 2), 0xFF9628u) << "the right arrow's highlight";
    // Guild is at index 5, so this scrolls it into view and, as it is now selected, also drops its
    // highlight. Either effect is enough to put out the arrow's light.
    tabs->Select(5);
    EXPECT_NE(PixelAt(kStripX + 150 + 1, kStripY - 2), 0xFF9628u) << "no highlighted tab left on the right";
}

TEST_F(TabsAndLists, CaptionsMeasureEvenOrTakeTheirFixedWidth)
{
    GUITabItem item("General", "", 1, false);
    EXPECT_GT(item.measuredWidths[0], 0);
    EXPECT_EQ(static_cast<int32_t>(item.measuredWidths[0]) % 2, 0) << item.measuredWidths[0];
    EXPECT_FLOAT_EQ(item.sizes[0].x, item.measuredWidths[0]);
    EXPECT_EQ(item.captions[1], "General") << "the selected caption follows an empty one";
    // The new widths take effect with the next SetSelectedCaption, which works out both sizes
    // again: that is why sizes[0] becomes 60 although only the selected caption is set.
    item.fixedWidths = { 60, 0.5f };
    item.SetSelectedCaption("Chosen", 2);
    EXPECT_FLOAT_EQ(item.sizes[0].x, 60);
    EXPECT_FLOAT_EQ(item.sizes[1].x, item.measuredWidths[1]) << "below 1 measures";
    EXPECT_EQ(item.fonts[1], 2);
    item.SetSelectedCaption("", 0);
    EXPECT_EQ(item.captions[1], "Chosen") << "an empty text changes nothing";
}

TEST_F(TabsAndLists, MissingStyleBuildsNothing)
{
    size_t widgets = screen->GetObjects().size();
    int32_t components = GUIComponent::GetLiveCount();
    // One strip names a style that does not exist and the other names none. Each must stay without
    // a component or items, and the counts taken before the loop must be unchanged once both are
    // gone.
    for (const char* xml : { "<tabsheets name='lost' style='nope'><tab caption='A'/></tabsheets>",
             "<tabsheets name='lost'/>" }) {
        auto tab = MakeCounted<GUITab>(*screen->GetRootComponent(), *ParseXmlText(xml));
        EXPECT_FALSE(tab->GetComponent()) << xml;
        EXPECT_EQ(tab->GetItemCount(), 0) << xml;
    }
    EXPECT_TRUE(log->ContainsAtLevel("GUITab: invalid style! nope", LogLevelWarning.value)) << log->AllText();
    EXPECT_EQ(screen->GetObjects().size(), widgets);
    EXPECT_EQ(GUIComponent::GetLiveCount(), components);
}

TEST_F(TabsAndLists, ListShowsAWindowOfReusedLines)
{
    EXPECT_EQ(list->GetType(), 5);
    EXPECT_EQ(list->GetItemCount(), 300);
    EXPECT_FLOAT_EQ(list->GetLineHeight(), kLineHeight);
    // 190 / 16 needs 12 lines, and one more covers a view that starts inside a line: scrolled by 5
    // it ends at 195, while the 13th line starts at 192.
    EXPECT_EQ(list->GetPageLineCount(), 13);
    EXPECT_EQ(list->GetLineComponents().size(), 13u);
    EXPECT_TRUE(log->Contains("GUIList::Resize()"));
    ASSERT_TRUE(list->HasScrollBar());
    EXPECT_EQ(list->GetScrollBar()->name, "log_scrollbar");
    EXPECT_EQ(list->GetScrollBar()->GetMaxValue(), 300 * 16 - 190);
    EXPECT_TRUE(list->GetScrollBar()->GetComponent()->IsOwnVisible());
    EXPECT_EQ(list->GetLineComponents()[0]->GetCaption(), "Line 1");

    // Going from 300 to 2300 items must not create a component, since only the lines in view have
    // one.
    int32_t components = GUIComponent::GetLiveCount();
    list->BeginUpdate();
    for (int i = 0; i < 2000; ++i)
        list->AddLine("more");
    list->EndUpdate();
    EXPECT_EQ(GUIComponent::GetLiveCount(), components);

    list->ScrollToLine(100);
    EXPECT_EQ(list->GetFirstLine(), 100);
    EXPECT_EQ(list->GetLineComponents()[2]->GetCaption(), "Line 103");
    list->SetScrollPos(100 * 16 + 5);
    EXPECT_FLOAT_EQ(list->GetLineRoot()->GetPosition().y, -5);
    list->Clear();
    EXPECT_EQ(list->GetScrollPos(), 0);
    EXPECT_EQ(list->GetFirstLine(), 0);
    EXPECT_EQ(list->GetSelected(), -1);
    EXPECT_FALSE(list->GetScrollBar()->GetComponent()->IsOwnVisible()) << "nothing to scroll";
}

TEST_F(TabsAndLists, WheelMovesTheListByALineHeightOrALine)
{
    list->ScrollToLine(10);
    // A step is one line height of 16: from 160 down to 176, then twice up to 144.
    Wheel(kListX, 0, -1);
    EXPECT_EQ(list->GetScrollPos(), 176);
    Wheel(kListX, 0, 1);
    Wheel(kListX, 0, 1);
    EXPECT_EQ(list->GetScrollPos(), 144);
    EXPECT_EQ(list->GetScrollBar()->GetValue(), 144);

    list->SetScrollByLine(true);
    EXPECT_EQ(list->GetScrollBar()->GetMaxValue(), 300 - 13);
    Wheel(kListX, 0, -1);
    EXPECT_EQ(list->GetFirstLine(), 10);
    EXPECT_EQ(list->GetScrollPos(), 160);
    EXPECT_EQ(list->GetScrollBar()->GetValue(), 10);
}

TEST_F(TabsAndLists, PressingAndDraggingSelectLines)
{
    Frame(kListX, LineY(2));
    Press(kListX, LineY(2));
    EXPECT_EQ(list->GetSelected(), 2);
    Frame(kListX, LineY(4));
    Frame(kListX, LineY(5));
    EXPECT_EQ(list->GetSelected(), 5);
    Release(kListX, LineY(5));
    Frame(kListX, LineY(7));
    EXPECT_EQ(list->GetSelected(), 5) << "no selection without the button";
    EXPECT_TRUE(list->GetSelector()->IsOwnVisible());
    list->ScrollToLine(20);
    EXPECT_FALSE(list->GetSelector()->IsOwnVisible()) << "the selected line scrolled away";

    // With neither a bar nor selectable lines the list has no use for the mouse, so both the lines
    // and the list's own component shrink their hit area to nothing.
    list->EnableScrollBar(false);
    list->SetSelectable(false);
    EXPECT_EQ(list->GetLineComponents()[0]->GetWidth(), 0) << "no hit areas";
    EXPECT_EQ(list->GetComponent()->GetWidth(), 0);
}

TEST_F(TabsAndLists, AddedLinesKeepTheEndInView)
{
    list->ScrollToEnd();
    // 4800 - 190 = 4610. A view that stands exactly at the end follows new lines: five in a batch
    // give 4690 and one more 4706.
    int32_t end = 300 * 16 - 190;
    EXPECT_EQ(list->GetScrollPos(), end);
    list->BeginUpdate();
    for (int i = 0; i < 5; ++i)
        list->AddLine("new");
    list->EndUpdate();
    EXPECT_EQ(list->GetScrollPos(), end + 5 * 16) << "a batch keeps showing the end";
    list->AddLine("one more");
    EXPECT_EQ(list->GetScrollPos(), end + 6 * 16);

    // Enabling the bar stands in for a thumb held by the mouse. The line added meanwhile moves the
    // end to 4722 but the view stays at 4706.
    list->GetScrollBar()->SetEnabled(true);
    list->AddLine("while dragging");
    EXPECT_EQ(list->GetScrollPos(), end + 6 * 16) << "a dragged thumb holds the view";
    list->GetScrollBar()->SetEnabled(false);

    list->ScrollToLine(3);
    list->AddLine("away from the end");
    EXPECT_EQ(list->GetScrollPos(), 48);

    list->EnableScrollBar(false);
    list->AddLine("last");
    EXPECT_EQ(list->GetScrollPos(), static_cast<int32_t>(list->GetContentHeight() - 190)) << "no bar: always the end";
}

TEST_F(TabsAndLists, LinkChangesRecaptionTheLines)
{
    // Holding the old node keeps it alive, so a new caption cannot be created at the same address
    // and make the comparison fail by chance.
    IntrusivePtr<SceneNode> before = list->GetLineComponents()[0]->GetCaptionNode();
    LinkManager::Instance()->signal.Emit(7);
    EXPECT_NE(list->GetLineComponents()[0]->GetCaptionNode(), before);
    list->Detach();
    screen = nullptr;
    ScreenManager::Instance()->RemoveAll();
    list = nullptr;
    // There is nothing to compare here: the test passes if the signal can still be emitted after
    // the list was detached and the references to it were dropped.
    LinkManager::Instance()->signal.Emit(8);
}

TEST_F(TabsAndLists, PixelsShowTheSelectorAndTheClippedEdges)
{
    Frame(0, 150);
    EXPECT_EQ(PixelAt(kListX + 140, LineY(3)), 0x303848u) << "background";
    list->Select(3);
    EXPECT_EQ(PixelAt(kListX + 140, LineY(3)), 0x506890u) << "selector";
    list->SetScrollPos(8);
    list->Select(0);
    EXPECT_EQ(PixelAt(kListX + 140, kListTop + 3), 0x506890u) << "the half line still shown";
    EXPECT_EQ(PixelAt(kListX + 140, kListTop - 3), 0x202030u) << "clipped above the list";
}

TEST_F(TabsAndLists, ListAttributes)
{
    struct Case {
        const char* xml;
        float width;
        float height;
        bool scrollByLine;
        int32_t selected;
    };
    // The first case has a size too small to accept and gets 100 x 100, the second gives its width
    // as a fraction, and the third takes its size from two corners. A cursorindex of 4 with a
    // single item selects nothing.
    const Case cases[] = {
        { "<list width='5' height='9'><item>a</item></list>", 100, 100, false, -1 },
        { "<list width='%0.5' height='40' lineheight='10' scrollbyline='yes' cursorindex='1'>"
          "<item>a</item><item>b</item></list>",
            200, 40, true, 1 },
        { "<list cursorindex='4'><lefttop><x>0</x><y>0</y></lefttop><rightbottom><x>50</x><y>30</y></rightbottom>"
          "<item>a</item></list>",
            50, 30, false, -1 },
    };
    for (const Case& c : cases) {
        auto read = MakeCounted<GUIList>(*screen->GetRootComponent(), *ParseXmlText(c.xml));
        EXPECT_FLOAT_EQ(read->GetWidth(), c.width) << c.xml;
        EXPECT_FLOAT_EQ(read->GetHeight(), c.height) << c.xml;
        EXPECT_EQ(read->IsScrollByLine(), c.scrollByLine) << c.xml;
        EXPECT_EQ(read->GetSelected(), c.selected) << c.xml;
        EXPECT_GE(read->GetLineHeight(), 1) << c.xml;
    }
}

// The side sample: two strips 240 long at (-150, 0) and (150, 0), turned to the left and the right. Each tab has a
// caption box of 40: 59 wide, the removable second one 69 with its close button.
constexpr const char* kSidesSample = "/-gui/samples/tabs-sides.xml";
constexpr float kSideStripX = 150;
// Measured from the middle of the strip, whose start is at -120: -90.5, -26.5 and 37.5.
constexpr float kSideTabMiddles[] = { -120 + 59 / 2.0f, -120 + 59 + 69 / 2.0f, -120 + 59 + 69 + 59 / 2.0f };

class SideTabStrips : public GuiSampleTest {
protected:
    void SetUp() override { OpenSample(kSidesSample); }
};

TEST_F(SideTabStrips, ClicksLandOnTheTabDrawnUnderThemAndCaptionsTurn)
{
    struct Case {
        const char* strip;
        // Turned again after loading, or -1.
        int32_t turn;
        float stripX;
        // Where the strip's start lies: the left side runs upwards, the right side downwards.
        float direction;
    };
    const Case cases[] = {
        { "left", -1, -kSideStripX, -1 },
        { "right", -1, kSideStripX, 1 },
        { "left", GUITab::kRight, -kSideStripX, 1 },
        { "right", GUITab::kLeft, kSideStripX, -1 },
    };
    for (const Case& c : cases) {
        IntrusivePtr<GUITab> strip = screen->GetObject<GUITab>(c.strip);
        ASSERT_TRUE(strip);
        if (c.turn >= 0)
            strip->SetOrientation(c.turn);
        std::string label = std::string(c.strip) + " turned " + std::to_string(c.turn);
        float turn = strip->GetComponent()->GetNode()->GetWorldRotation();
        EXPECT_FLOAT_EQ(std::abs(turn), std::numbers::pi_v<float> / 2) << label;
        // Goes backwards so that each click has to change the selection: a strip starts with tab 0
        // selected, and ends there again before a later case turns the same strip.
        for (int32_t index : { 2, 1, 0 }) {
            // Multiplying by the direction mirrors the positions: the first tab is hit at y = 90.5
            // on a strip that runs upwards and at -90.5 on one that runs downwards.
            Click(c.stripX, c.direction * kSideTabMiddles[index], 200);
            EXPECT_EQ(strip->GetSelected(), index) << label;
            IntrusivePtr<GUIComponent> title = strip->GetTabComponent(index)->GetChildren()[0];
            ASSERT_TRUE(title->GetCaptionNode()) << label;
            EXPECT_FLOAT_EQ(title->GetCaptionNode()->GetWorldRotation(), turn) << label << " caption " << index;
        }
    }
}

}
