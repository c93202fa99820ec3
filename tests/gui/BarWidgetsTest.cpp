/*
 * Drives scroll bars and progress bars, built from a sample layout and from short XML snippets,
 * with simulated mouse input, a stepped clock and rendered pixels. SetUp opens the sample and
 * hooks both scroll bars to one list, so a test can compare the reported changes as a whole, in
 * order. Expected places are worked out from bar length, arrow size and step width rather than
 * read back. Timed tests advance the clock first and then run a frame or an Update, since movement
 * depends on the time passed.
 */
#include "core/app/Application.h"
#include "core/log/LogLevel.h"
#include "gui/GUIProgressBar.h"
#include "gui/GUIScreen.h"
#include "gui/GUIScrollBar.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/GuiSampleTest.h"
#include "support/SceneGraphSetUp.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr const char* kSample = "/-gui/samples/bars.xml";

class ScrollBars : public GuiSampleTest {
protected:
    void SetUp() override
    {
        OpenSample(kSample);
        // An ASSERT that fails inside OpenSample returns from OpenSample alone, so SetUp has to
        // look for the failure itself and stop before it uses the screen.
        if (HasFatalFailure())
            return;
        vbar = screen->GetObject<GUIScrollBar>("vbar");
        hbar = screen->GetObject<GUIScrollBar>("hbar");
        ASSERT_TRUE(vbar && hbar);
        // Both bars write to the same list, so the order of changes across bars can be checked
        // too. The lambda holds the fixture's address, and an entry is the bar's name and its
        // value at the time of the call, such as "vbar=4".
        for (const IntrusivePtr<GUIScrollBar>& bar : { vbar, hbar })
            bar->SetChangeCallback([this](const IntrusivePtr<GUIScrollBar>& changed) {
                reports.push_back(changed->name + "=" + std::to_string(changed->GetValue()));
            });
    }

    IntrusivePtr<GUIScrollBar> vbar;
    IntrusivePtr<GUIScrollBar> hbar;
    std::vector<std::string> reports;
};

// The vertical bar of the sample: 240 long at (-160, 0), arrows of 16, a thumb of 12 (the style's minimum), so
// 196 pixels of free travel for the values 0 to 10; the horizontal one is 260 long at (20, -110) for 0 to 4.
constexpr float kVbarX = -160;
// 196 pixels of travel over 10 values is 19.6 pixels a value. A value v puts the thumb's centre at
// 19.6 * v - 98 from the middle of the bar, so the sample's value 3 stands at -39.2.
constexpr float kVbarStep = 19.6f;
constexpr float kHbarY = -110;

// Checks the parts the bar builds from its style: their names derived from the bar's name, and
// their places and sizes along the axis. The bar is the root's user object, which is how code that
// holds the component gets back to the bar. The capture layer stays disabled until a drag begins.
TEST_F(ScrollBars, LayoutBuildsTheTreeAlongEachAxis)
{
    EXPECT_EQ(vbar->GetType(), 6);
    EXPECT_EQ(vbar->GetValue(), 3);
    EXPECT_EQ(vbar->GetMaxValue(), 10);
    EXPECT_FLOAT_EQ(vbar->GetLength(), 240);
    EXPECT_FLOAT_EQ(vbar->GetThickness(), 16);
    EXPECT_FLOAT_EQ(vbar->GetTrackLength(), 208);
    EXPECT_FLOAT_EQ(vbar->GetThumbLength(), 12) << "raised to twice the top cap";
    IntrusivePtr<GUIComponent> root = vbar->GetComponent();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, "vbar_root");
    EXPECT_EQ(root->GetUserObject(), vbar.Get());
    EXPECT_EQ(vbar->GetFirstArrow()->name, "vbar_arrow1");
    EXPECT_EQ(vbar->GetSecondArrow()->name, "vbar_arrow2");
    EXPECT_EQ(vbar->GetThumb()->name, "vbar_cursor");
    EXPECT_EQ(vbar->GetCaptureLayer()->name, "vbar_layer");
    EXPECT_FALSE(vbar->GetCaptureLayer()->IsOwnEnabled());
    EXPECT_EQ(vbar->GetCaptureLayer()->GetWidth(), GUIScrollBar::kCaptureSize);

    struct Case {
        IntrusivePtr<GUIComponent> part;
        float x;
        float y;
        int32_t width;
        int32_t height;
    };
    // A track is the length less two arrows: 240 - 32 = 208 and 260 - 32 = 228. An arrow's centre
    // lies half a track and half an arrow from the middle, 104 + 8 = 112 and 114 + 8 = 122. The
    // horizontal thumb stands at the bar's own centre, 20, which is value 2 of 4.
    const Case cases[] = {
        { root, kVbarX, 0, 12, 208 },
        { vbar->GetFirstArrow(), kVbarX, -112, 12, 16 },
        { vbar->GetSecondArrow(), kVbarX, 112, 12, 16 },
        { vbar->GetThumb(), kVbarX, kVbarStep * 3 - 98, 10, 8 },
        { hbar->GetComponent(), 20, kHbarY, 228, 12 },
        { hbar->GetFirstArrow(), 20 - 122, kHbarY, 16, 12 },
        { hbar->GetThumb(), 20, kHbarY, 8, 10 },
    };
    for (const Case& c : cases) {
        Vector3 world = c.part->GetWorldPosition();
        EXPECT_NEAR(world.x, c.x, 0.05f) << c.part->name;
        EXPECT_NEAR(world.y, c.y, 0.05f) << c.part->name;
        EXPECT_EQ(c.part->GetWidth(), c.width) << c.part->name;
        EXPECT_EQ(c.part->GetHeight(), c.height) << c.part->name;
    }
    EXPECT_FLOAT_EQ(vbar->GetFirstArrow()->GetTag(), -1);
    EXPECT_TRUE(vbar->GetSecondArrow()->GetNode()->GetGeometry().flipVertical);
    // A quarter turn in radians. The horizontal bar is the one whose root node is turned, while
    // the widths and heights compared above are already those seen on screen.
    EXPECT_FLOAT_EQ(hbar->GetComponent()->GetNode()->GetRotation(), -1.5707963f);
}

// Values are clamped to 0 and the maximum, and lowering the maximum pulls the value down with it.
// Steps keep their size and lose their sign. None of this reaches the callback, so code that sets
// a bar does not trigger its own handler.
TEST_F(ScrollBars, SettersClampStoreAndPlace)
{
    vbar->SetValue(-5);
    EXPECT_EQ(vbar->GetValue(), 0);
    vbar->SetValue(20);
    EXPECT_EQ(vbar->GetValue(), 10);
    EXPECT_NEAR(vbar->GetThumb()->GetPosition().y, 98, 0.01f);
    vbar->SetMaxValue(5);
    EXPECT_EQ(vbar->GetValue(), 5);
    vbar->SetPageStep(-3);
    vbar->SetArrowStep(-3);
    EXPECT_EQ(vbar->GetPageStep(), 3);
    EXPECT_EQ(vbar->GetArrowStep(), 3);
    EXPECT_TRUE(reports.empty()) << "setters do not report";

    // A share of 0.5 asks for half of the 208 pixel track, 104. On the track of 8 left by a length
    // of 40 the same share would give 4, so the minimum of 12 applies, and 12 does not fit in 8.
    vbar->SetThumbShare(0.5f);
    EXPECT_FLOAT_EQ(vbar->GetThumbLength(), 104);
    EXPECT_TRUE(vbar->GetThumb()->IsOwnVisible());
    vbar->SetLength(40);
    EXPECT_FLOAT_EQ(vbar->GetTrackLength(), 8);
    EXPECT_FLOAT_EQ(vbar->GetThumbLength(), 12);
    EXPECT_FALSE(vbar->GetThumb()->IsOwnVisible()) << "a thumb longer than its track hides";
    // 20 is less than the two arrows together, 32, so the track stops at 0 instead of going
    // negative. Each arrow's centre is then half an arrow, 8, from the middle.
    vbar->SetLength(20);
    EXPECT_FLOAT_EQ(vbar->GetTrackLength(), 0);
    EXPECT_FLOAT_EQ(vbar->GetFirstArrow()->GetPosition().y, -8) << "arrows touch at the middle";

    vbar->SetLength(240);
    // With a full share the thumb is as long as the track and has no travel left, so both ends of
    // the range put it in the middle.
    vbar->SetThumbShare(1.0f);
    for (int32_t value : { 0, 5 }) {
        vbar->SetValue(value, true);
        EXPECT_FLOAT_EQ(vbar->GetThumb()->GetPosition().y, 0) << value;
    }
    // A share of 0 falls back to the minimum thumb of 12, which restores the 196 pixels of travel
    // and its start at -98. A maximum of 0 must not end in a division by the range.
    vbar->SetThumbShare(0);
    vbar->SetMaxValue(0);
    EXPECT_EQ(vbar->GetValue(), 0);
    EXPECT_FLOAT_EQ(vbar->GetThumb()->GetPosition().y, -98) << "no range: the thumb waits at the start";
}

// From value 3 the second arrow adds one and the first takes one off twice. SetValue(0) leaves no
// entry, yet the next click on the first arrow reports 0 although the value cannot fall further:
// an arrow reports the click, not a difference.
TEST_F(ScrollBars, ArrowsStepAndReportEvenAtTheEnd)
{
    Click(kVbarX, 112);
    Click(kVbarX, -112);
    Click(kVbarX, -112);
    vbar->SetValue(0);
    Click(kVbarX, -112);
    const std::vector<std::string> expected = { "vbar=4", "vbar=3", "vbar=2", "vbar=0" };
    EXPECT_EQ(reports, expected);
}

TEST_F(ScrollBars, HeldArrowRepeatsSoonerAndSooner)
{
    Frame(kVbarX, 112);
    Press(kVbarX, 112);
    // Each gap is run to its exact length, where nothing happens, and one millisecond more, where
    // one step is reported. So the wait has to be exceeded: 601 ms first, then 201, 191 and 181.
    // The four repeats take the value from 3 to 7, which leaves no step for the press itself.
    for (int64_t gap : { 600, 200, 190, 180 }) {
        size_t before = reports.size();
        Frame(kVbarX, 112, gap);
        EXPECT_EQ(reports.size(), before) << gap;
        Frame(kVbarX, 112, 1);
        EXPECT_EQ(reports.size(), before + 1) << gap;
    }
    EXPECT_EQ(vbar->GetValue(), 7);
}

// A press on the thumb enables the bar and its capture layer, and the screen then counts an
// enabled object. While that lasts the pointer may leave the bar sideways, here by 30 pixels, and
// still drive it.
TEST_F(ScrollBars, DraggedThumbFollowsThePointerAndSnaps)
{
    float thumbY = kVbarStep * 3 - 98;
    Frame(kVbarX, thumbY);
    Press(kVbarX, thumbY);
    EXPECT_TRUE(vbar->IsEnabled());
    EXPECT_TRUE(vbar->GetCaptureLayer()->IsOwnEnabled());
    EXPECT_TRUE(screen->HasEnabledObject());

    // Ten pixels is 0.51 of a step, past the half, yet the value stays 3: during a drag the thumb
    // moves freely and the value is not rounded to the nearest one.
    Frame(kVbarX + 30, thumbY + 10);
    EXPECT_EQ(vbar->GetValue(), 3);
    EXPECT_TRUE(reports.empty());
    EXPECT_NEAR(vbar->GetThumb()->GetWorldPosition().y, thumbY + 10, 0.5f) << "follows freely";

    // Here the pointer is 0.3 pixels short of the place of value 5. That is near enough to take
    // the value and pull the thumb exactly onto it. The value 4 passed on the way is not reported,
    // because the pointer jumped over it within one frame.
    Frame(kVbarX + 30, thumbY + 2 * kVbarStep - 0.3f);
    EXPECT_EQ(vbar->GetValue(), 5);
    EXPECT_NEAR(vbar->GetThumb()->GetPosition().y, kVbarStep * 5 - 98, 0.01f) << "snapped";
    // -140 lies beyond the start of the travel at -98, so the value ends at 0.
    Frame(kVbarX + 30, -140);
    EXPECT_EQ(vbar->GetValue(), 0);
    const std::vector<std::string> expected = { "vbar=5", "vbar=0" };
    EXPECT_EQ(reports, expected);

    Release(150, 120);
    EXPECT_FALSE(vbar->IsEnabled());
    EXPECT_FALSE(vbar->GetCaptureLayer()->IsOwnEnabled());
    Frame(kVbarX, 80);
    EXPECT_EQ(vbar->GetValue(), 0) << "moves after the release change nothing";
}

// A click on the track does round. At 60 the vertical bar is at (60 + 98) / 19.6 = 8.06, so 8. The
// horizontal bar has 228 - 12 = 216 pixels for 4 values, 54 each: 20 pixels left of the middle is
// 0.37 of a step, which rounds back to 2.
TEST_F(ScrollBars, TrackClickCentresTheThumbOnThePoint)
{
    Click(kVbarX, 60);
    EXPECT_EQ(vbar->GetValue(), 8);
    // 81 pixels right of the middle is a step and a half: rounded away from zero.
    Click(20 + 81, kHbarY);
    EXPECT_EQ(hbar->GetValue(), 4);
    EXPECT_NEAR(hbar->GetThumb()->GetWorldPosition().x, 20 + 108, 0.05f);
    Click(20 - 20, kHbarY);
    EXPECT_EQ(hbar->GetValue(), 2) << "pointer x drives a horizontal bar";
    const std::vector<std::string> expected = { "vbar=8", "hbar=4", "hbar=2" };
    EXPECT_EQ(reports, expected);
}

// The samples are taken on the track before the thumb, on the thumb and after it, for both axes.
// Moving the value to 10 puts the thumb at 98, so a point that was bare track is now covered by
// the indicator.
TEST_F(ScrollBars, PixelsShowTheThumbAndTheIndicator)
{
    Frame(0, 0);
    float thumbY = kVbarStep * 3 - 98;
    EXPECT_EQ(PixelAt(kVbarX, thumbY + 1), 0xC8C850u) << "thumb";
    EXPECT_EQ(PixelAt(kVbarX, -90), 0x3C78C8u) << "indicator from the track's start";
    EXPECT_EQ(PixelAt(kVbarX, thumbY + 20), 0x282830u) << "bare track past the thumb";
    EXPECT_EQ(PixelAt(20, kHbarY), 0xC8C850u) << "thumb of the horizontal bar";
    EXPECT_EQ(PixelAt(-60, kHbarY), 0x3C78C8u);
    EXPECT_EQ(PixelAt(60, kHbarY), 0x282830u);
    vbar->SetValue(10);
    EXPECT_EQ(PixelAt(kVbarX, thumbY + 20), 0x3C78C8u) << "the indicator follows the thumb";
}

// An unknown style leaves a warning and a bar with no component or parts, and the screen does not
// list it. Its numbers are still read, clamped and stored, so callers may go on using setters and
// getters. The constructor used from code behaves alike and does not call its callback.
TEST_F(ScrollBars, MissingStyleBuildsNothingButKeepsTheNumbers)
{
    IntrusivePtr<XMLElement> element = ParseXmlText(
        "<scrollbar name='lost' style='nope' size='100' maxvalue='9' value='4' pagestep='-2' indicator='0'/>");
    auto bar = MakeCounted<GUIScrollBar>(*screen->GetRootComponent(), *element);
    EXPECT_TRUE(log->ContainsAtLevel("GUIScrollBar: invalid style! nope (/-gui/samples/bars.xml)",
        LogLevelWarning.value))
        << log->AllText();
    EXPECT_FALSE(bar->GetComponent());
    EXPECT_FALSE(bar->GetThumb());
    EXPECT_EQ(bar->GetMaxValue(), 9);
    EXPECT_EQ(bar->GetValue(), 4);
    EXPECT_EQ(bar->GetPageStep(), 2);
    bar->SetLength(50);
    bar->SetThumbShare(2);
    EXPECT_FLOAT_EQ(bar->GetLength(), 50);
    EXPECT_FLOAT_EQ(bar->GetThumbShare(), 1);
    EXPECT_FALSE(screen->GetObject<GUIScrollBar>("lost"));

    int calls = 0;
    auto coded = MakeCounted<GUIScrollBar>(*screen->GetRootComponent(), "nope", true, 100.0f,
        [&calls](const IntrusivePtr<GUIScrollBar>&) { ++calls; });
    EXPECT_FALSE(coded->GetComponent());
    coded->SetValue(1);
    EXPECT_EQ(calls, 0);
}

// With a valid style the constructor adds the bar to the screen's objects by itself. A length of
// 100 leaves a track of 100 - 32 = 68, and a click on an arrow made from code reports just as one
// made with the mouse.
TEST_F(ScrollBars, CodeBuiltBarAndItsAttributes)
{
    int calls = 0;
    auto bar = MakeCounted<GUIScrollBar>(*screen->GetRootComponent(), "scrollbar", false, 100.0f,
        [&calls](const IntrusivePtr<GUIScrollBar>&) { ++calls; });
    ASSERT_TRUE(bar->GetComponent());
    EXPECT_FALSE(bar->IsVertical());
    EXPECT_EQ(bar->GetComponent()->GetWidth(), 68);
    EXPECT_EQ(screen->GetObjects().back(), bar);
    bar->GetSecondArrow()->Click(true);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bar->GetValue(), 1);
    bar->SetText("Scroll");
    EXPECT_EQ(bar->GetComponent()->GetHint(), "Scroll");

    struct Case {
        const char* xml;
        float length;
        bool vertical;
        bool indicatorAfterPlacement;
    };
    // A size starting with % is a share of the screen along the bar's axis: half gives 300 for a
    // vertical bar and 400 for a horizontal one. An empty vertical attribute still means vertical.
    // Switching the indicator off does not keep it from being built; it goes when the thumb is
    // next placed, hence the check before and after SetValue.
    const Case cases[] = {
        { "<scrollbar style='scrollbar'/>", 0, true, true },
        { "<scrollbar style='scrollbar' size='%0.5' vertical=''/>", 300, true, true },
        { "<scrollbar style='scrollbar' size='%0.5' vertical='No'/>", 400, false, true },
        { "<scrollbar style='scrollbar' size='80' value='1' indicator='OFF'/>", 80, true, false },
    };
    for (const Case& c : cases) {
        IntrusivePtr<XMLElement> element = ParseXmlText(c.xml);
        auto read = MakeCounted<GUIScrollBar>(*screen->GetRootComponent(), *element);
        EXPECT_FLOAT_EQ(read->GetLength(), c.length) << c.xml;
        EXPECT_EQ(read->IsVertical(), c.vertical) << c.xml;
        EXPECT_TRUE(read->GetIndicator()) << c.xml;
        read->SetValue(0, true);
        EXPECT_EQ(read->GetIndicator() != nullptr, c.indicatorAfterPlacement) << c.xml;
    }
}

// The sample's "progress" bar: 260 long and 16 thick at (20, -50), half filled with the first indicator pair.
constexpr float kProgressY = -50;

// Reads the three sample bars and then small snippets. A value of 0.5 over 260 pixels makes a body
// 130 wide that begins at -130, the left end of a bar centred on its root. For progress bars it is
// the vertical one whose root is turned a quarter, the reverse of scroll bars.
TEST_F(ScrollBars, ProgressBarsReadTheirElements)
{
    IntrusivePtr<GUIProgressBar> progress = screen->GetObject<GUIProgressBar>("progress");
    IntrusivePtr<GUIProgressBar> moving = screen->GetObject<GUIProgressBar>("moving");
    IntrusivePtr<GUIProgressBar> level = screen->GetObject<GUIProgressBar>("level");
    ASSERT_TRUE(progress && moving && level);
    EXPECT_EQ(progress->GetType(), 7);
    EXPECT_FALSE(progress->IsVertical());
    EXPECT_FLOAT_EQ(progress->GetLength(), 260);
    EXPECT_FLOAT_EQ(progress->GetThickness(), 16);
    EXPECT_FLOAT_EQ(progress->GetValue(), 0.5f);
    EXPECT_EQ(progress->GetComponent()->name, "progress_root");
    EXPECT_EQ(progress->GetComponent()->GetWidth(), 0);
    const auto& pieces = progress->GetFillNode()->GetChildren()->Nodes();
    ASSERT_EQ(pieces.size(), 2u) << "the start piece and the body, no end piece below 0.999";
    auto body = DynamicPtrCast<SceneNode>(pieces.back());
    EXPECT_FLOAT_EQ(body->GetGeometry().displayWidth, 130);
    EXPECT_FLOAT_EQ(body->GetPosition().x, -130);

    EXPECT_TRUE(level->IsVertical());
    EXPECT_FLOAT_EQ(level->GetLength(), 180);
    EXPECT_FLOAT_EQ(level->GetThickness(), 16);
    EXPECT_EQ(level->GetIndicator(), 1);
    EXPECT_NEAR(level->GetComponent()->GetWorldPosition().x, -130, 0.01f);
    EXPECT_NEAR(level->GetComponent()->GetWorldPosition().y, 10, 0.01f);
    EXPECT_FLOAT_EQ(level->GetRootNode()->GetRotation(), -1.5707964f);

    EXPECT_EQ(moving->GetAnimation(), 2);
    ASSERT_TRUE(moving->GetAnimatedImage());
    EXPECT_FLOAT_EQ(moving->GetAnimationWrap(), 32);

    struct Case {
        const char* xml;
        float length;
        float thickness;
        float x;
        float y;
    };
    // The percentages refer to the screen's width in both rows: 0.5 gives 400 along a horizontal
    // bar, 0.05 gives 40 across a vertical one. The attribute is read under the spelling thikness.
    // Of two position elements the last wins whole, so the x of the first is lost and the result
    // is (0, 7).
    const Case cases[] = {
        { "<progressbar style='progress' vertical='0' length='%0.5'/>", 400, 16, 0, 0 },
        { "<progressbar style='progress' thikness='%0.05'/>", 0, 40, 0, 0 },
        { "<progressbar style='progress'><lefttop><x>30</x><y>20</y></lefttop></progressbar>", 0, 16, 30, 20 },
        { "<progressbar style='progress'><position><x>5</x></position><position><y>7</y></position></progressbar>", 0,
            16, 0, 7 },
    };
    for (const Case& c : cases) {
        IntrusivePtr<XMLElement> element = ParseXmlText(c.xml);
        auto read = MakeCounted<GUIProgressBar>(*screen->GetRootComponent(), *element);
        EXPECT_FLOAT_EQ(read->GetLength(), c.length) << c.xml;
        EXPECT_FLOAT_EQ(read->GetThickness(), c.thickness) << c.xml;
        EXPECT_FLOAT_EQ(read->GetComponent()->GetPosition().x, c.x) << c.xml;
        EXPECT_FLOAT_EQ(read->GetComponent()->GetPosition().y, c.y) << c.xml;
    }
}

TEST_F(ScrollBars, ProgressSettersRefreshOnlyOnRealChanges)
{
    IntrusivePtr<GUIProgressBar> bar = screen->GetObject<GUIProgressBar>("progress");
    ASSERT_TRUE(bar);
    struct Case {
        float value;
        float stored;
        bool refreshes;
        size_t pieces;
    };
    // The rows run on one bar and build on each other. A change of 0.0004 is ignored and one of
    // 0.002 is taken. The comparison comes after clamping, so 1.0004 against a stored 1.0 is no
    // change. An empty fill has no pieces and a full one gains the end piece.
    const Case cases[] = {
        { 0.5004f, 0.5f, false, 2 },
        { 0.502f, 0.502f, true, 2 },
        { 1.7f, 1.0f, true, 3 },
        { 1.0004f, 1.0f, false, 3 },
        { -0.3f, 0.0f, true, 0 },
    };
    for (const Case& c : cases) {
        // A rebuilt fill is recognised by its new node. The old one is held here, so its address
        // cannot be given to the new node and make the two look equal.
        IntrusivePtr<SceneNode> before = bar->GetFillNode();
        bar->SetValue(c.value);
        EXPECT_FLOAT_EQ(bar->GetValue(), c.stored) << c.value;
        EXPECT_EQ(bar->GetFillNode() != before, c.refreshes) << c.value;
        size_t pieces = bar->GetFillNode()->HasChildren() ? bar->GetFillNode()->GetChildren()->Nodes().size() : 0;
        EXPECT_EQ(pieces, c.pieces) << c.value;
    }
    // The style offers indicators 0 and 1. An index outside them is refused with false.
    EXPECT_FALSE(bar->SetIndicator(2));
    EXPECT_FALSE(bar->SetIndicator(-1));
    EXPECT_TRUE(bar->SetIndicator(1));
    EXPECT_EQ(bar->GetIndicator(), 1);

    IntrusivePtr<SceneNode> before = bar->GetFillNode();
    // Going from a still fill to an animated one needs other nodes, so the fill is rebuilt.
    // Changing speed or direction afterwards keeps them, which the second comparison shows.
    bar->SetAnimation(3);
    EXPECT_NE(bar->GetFillNode(), before);
    before = bar->GetFillNode();
    bar->SetAnimation(-3);
    EXPECT_EQ(bar->GetFillNode(), before) << "still animated";
}

TEST_F(ScrollBars, AnimatedFillStepsOnTheGameClockAndWraps)
{
    IntrusivePtr<GUIProgressBar> bar = screen->GetObject<GUIProgressBar>("moving");
    ASSERT_TRUE(bar && bar->GetAnimatedImage());
    float base = bar->GetAnimatedImage()->GetGeometry().textureX;
    struct Step {
        int64_t ms;
        float offset;
    };
    // A step needs more than 25 ms: after the first one, 25 ms does nothing and one more
    // millisecond completes it. A positive speed lowers the offset, and a step below 0 lands
    // exactly on the wrap, 32, before it goes on to 30 and 28.
    const Step steps[] = { { 26, 32 }, { 25, 32 }, { 1, 30 }, { 26, 28 } };
    for (const Step& step : steps) {
        Advance(step.ms);
        bar->Update();
        EXPECT_FLOAT_EQ(bar->GetAnimationOffset(), step.offset) << step.ms;
        EXPECT_FLOAT_EQ(bar->GetAnimatedImage()->GetGeometry().textureX, base + step.offset) << step.ms;
    }
    // A negative speed raises the offset, and passing 32 sends it to 0 without carrying the rest
    // over: 28 + 20 = 48 becomes 0, then 20, then 40 becomes 0 again.
    bar->SetAnimation(-20);
    for (float offset : { 0.0f, 20.0f, 0.0f }) {
        Advance(26);
        bar->Update();
        EXPECT_FLOAT_EQ(bar->GetAnimationOffset(), offset);
    }
}

// The bar reaches from 20 - 130 = -110 to 150 and is filled up to 20, so the points at 15 and 25
// lie on either side of the fill's end. The frame is met 7.6 pixels from the middle, just inside
// the half thickness of 8.
TEST_F(ScrollBars, ProgressPixelsShowHalfAFill)
{
    Frame(0, 0);
    EXPECT_EQ(PixelAt(-60, kProgressY), 0x3CB43Cu) << "filled";
    EXPECT_EQ(PixelAt(15, kProgressY), 0x3CB43Cu) << "filled up to the middle";
    EXPECT_EQ(PixelAt(25, kProgressY), 0x202030u) << "empty past the middle";
    EXPECT_EQ(PixelAt(60, kProgressY - 7.6f), 0xC8C8C8u) << "frame";
}

// The sample's "moving" bar: its stripes (32 pixels of texture, a stripe every 16) fill 195 pixels from x = -110.
TEST_F(ScrollBars, AnimatedFillDrawsItsStripesAlongTheWholeBodyAndMovesThem)
{
    IntrusivePtr<GUIProgressBar> bar = screen->GetObject<GUIProgressBar>("moving");
    ASSERT_TRUE(bar && bar->GetAnimatedImage());
    constexpr float kFrom = -100;
    constexpr int kPixels = 180;
    // True for a stripe's pixel, false for the fill's; a row of the bar's middle.
    auto stripes = [this]() {
        // An empty rendering gives an empty row, which the size checks after each call turn into a
        // failure before the row is indexed.
        std::vector<uint32_t> pixels = RenderFrame(graph);
        std::vector<bool> row;
        if (pixels.empty())
            return row;
        for (int i = 0; i < kPixels; ++i) {
            uint32_t pixel = pixels.at(static_cast<size_t>(WindowY(0)) * kWidth + WindowX(kFrom + i)) & 0xFFFFFF;
            EXPECT_TRUE(pixel == 0x3CB43Cu || pixel == 0x78DC78u) << std::hex << pixel << " at " << kFrom + i;
            row.push_back(pixel == 0x78DC78u);
        }
        return row;
    };
    Frame(0, 0);
    std::vector<bool> before = stripes();
    ASSERT_EQ(before.size(), static_cast<size_t>(kPixels));
    for (int i = 0; i + 16 < kPixels; ++i)
        EXPECT_EQ(before[i], before[i + 16]) << "repeats every 16 pixels, at " << kFrom + i;
    // Pixel 100 of the row is 110 pixels into the fill, over three texture widths of 32, so
    // stripes found there prove that the texture repeats and is not stretched or cut off.
    EXPECT_TRUE(std::count(before.begin() + 100, before.end(), true) > 0) << "stripes far past the texture's width";

    float offset = bar->GetAnimationOffset();
    for (int64_t ms : { 26, 26 }) {
        Advance(ms);
        bar->Update();
    }
    // Two steps of 2 pixels, one of which may be the wrap from 0 to 32.
    auto moved = static_cast<int>(std::lround(std::fmod(offset - bar->GetAnimationOffset() + 32, 32.0f)));
    ASSERT_TRUE(moved == 2 || moved == 4) << moved;
    std::vector<bool> after = stripes();
    ASSERT_EQ(after.size(), static_cast<size_t>(kPixels));
    EXPECT_NE(after, before);
    for (int i = moved; i < kPixels; ++i)
        EXPECT_EQ(after[i], before[i - moved]) << "moved on, at " << kFrom + i;
}

// Unlike a scroll bar, a progress bar with an unknown style does not take its value from the
// element and stays at 0. A style without indicators still gives a frame and a fill node, but the
// fill holds nothing and even index 0 is refused.
TEST_F(ScrollBars, ProgressWithoutStyleOrIndicators)
{
    IntrusivePtr<XMLElement> lost = ParseXmlText("<progressbar style='nope' value='0.5'/>");
    auto bar = MakeCounted<GUIProgressBar>(*screen->GetRootComponent(), *lost);
    EXPECT_TRUE(log->ContainsAtLevel("GUIProgressBar: invalid style! nope (/-gui/samples/bars.xml)",
        LogLevelWarning.value));
    EXPECT_FALSE(bar->GetComponent());
    EXPECT_FLOAT_EQ(bar->GetValue(), 0);

    IntrusivePtr<XMLElement> plain = ParseXmlText("<progressbar style='default' value='0.5' length='100'/>");
    auto frameOnly = MakeCounted<GUIProgressBar>(*screen->GetRootComponent(), *plain);
    EXPECT_FALSE(frameOnly->SetIndicator(0));
    EXPECT_TRUE(frameOnly->GetFrameNode());
    EXPECT_FALSE(frameOnly->GetFillNode()->HasChildren());
}

}
