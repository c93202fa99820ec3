/*
 * Runs GUI screens in a 320 by 240 engine scene and checks layout loading, hit tests, mouse and
 * key events, popups, closing, widget lookup and the debug keys. Input is queued through
 * engine_events, then Frame moves the manual clock and the mouse and executes the screen once.
 * Open installs handlers that write every event they get into a map, which Count reads back. The
 * clock moves only when a test advances it, so time limits can be checked to the millisecond. The
 * screen manager, the settings and the click block outlive a test, so the fixture or the test sets
 * them to a known state.
 */
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/log/LogLevel.h"
#include "gui/GUIComponent.h"
#include "gui/GUIScreen.h"
#include "gui/ScreenManager.h"
#include "gui/TextMarkup.h"
#include "media/SceneGraph.h"
#include "media/input/KeyCodes.h"
#include "platform/HGE.h"
#include "support/GuiScene.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Expected sizes in the layout tests follow from these two: %0.25 of the width is 80 and %0.5 of
// the height is 120.
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr const char* kScreenSample = "/-gui/samples/sample.xml";
// The "ok" button of the sample sits at (-60, 40) in GUI coordinates.
constexpr int kOkX = kScreenWidth / 2 - 60;
// Window pixels count from the top left corner, GUI coordinates from the middle of the screen, so
// half the screen size is added. The button's centre is at 160 - 60 = 100 and 120 + 40 = 160.
constexpr int kOkY = kScreenHeight / 2 + 40;

// Layout files of a test in a folder of the working folder; resource paths without a leading slash are read there.
std::string s_testFolder;

std::string TestFolder()
{
    return s_testFolder;
}

// The path must start with "data/t", whose length is cut off and replaced by the test folder:
// "data/t/self.xml" is written to self.xml in that folder.
void WriteFile(const std::string& path, const std::string& text)
{
    std::string file = TestFolder() + path.substr(std::string("data/t").size());
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::string local = text;
    // Paths inside the text are redirected too, but only when they follow a single quote, so
    // layouts must write include files as '/t/name.xml'. Replacing from at + 1 keeps the quote and
    // swaps the two characters "/t". The search can resume at the same place, because the quote is
    // now followed by the folder name and no longer matches.
    for (size_t at = local.find("'/t/"); at != std::string::npos; at = local.find("'/t/", at))
        local.replace(at + 1, 2, TestFolder());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // screen loads it.
    std::ofstream(file) << local;
}

// "/t/name.xml" as the resource path of the test's folder.
std::string Res(const std::string& path)
{
    // Only the first two characters are swapped, so a whole log line that begins with "/t/" can be
    // converted as well as a plain path.
    return TestFolder() + path.substr(std::string("/t").size());
}

// A widget with nothing but a type number chosen by the test, enough to be registered with a
// screen and looked up.
struct TestWidget : GUIBaseObject {
    explicit TestWidget(int32_t type)
        : type(type)
    {
    }
    int32_t GetType() const override { return type; }
    int32_t type;
};

// A class of its own, so that a lookup by C++ type can tell it from a plain TestWidget with the
// same name.
struct OtherWidget : TestWidget {
    OtherWidget()
        : TestWidget(5)
    {
    }
};

// Starts the scene for every test and removes its screens and files afterwards. The handlers set
// by Open hold a pointer to this fixture.
class GUIScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        // Named after the test's own temporary folder, in lower case as resource paths are.
        s_testFolder = "guiscreentest-" + ToLower(std::filesystem::path(storage.Path()).filename().string());
        graph = StartGuiScene(storage, kScreenWidth, kScreenHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        log = LogCapture::AttachToMainLog();
        // A global that the focus test moves into the future. Without the reset a block left over
        // from it could swallow the presses of the next test.
        ClickBlockedUntil = 0;
        Advance(1000);
    }

    // Screens go first, as their handlers point into the fixture that is about to be destroyed.
    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        // With an error code remove_all doesn't throw, and a test that wrote no layout has no
        // folder to remove.
        std::error_code error;
        std::filesystem::remove_all(TestFolder(), error);
    }

    // Moving the clock isn't enough: the application's timer is run right after it so that the
    // time it reports follows.
    void Advance(int64_t ms)
    {
        clock.AdvanceMilliseconds(ms);
        Application::Instance()->GetTimer()->Execute();
    }

    // Loads a screen, pushes it on the manager and records the events of its "ok", "cancel" and
    // "help" components. Names the layout doesn't have are passed over.
    IntrusivePtr<GUIScreen> Open(const std::string& path = kScreenSample)
    {
        auto screen = MakeCounted<GUIScreen>();
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(screen->Load(path));
        ScreenManager::Instance()->Push(screen, 0, true);
        for (const char* name : { "ok", "cancel", "help" }) {
            if (IntrusivePtr<GUIComponent> component = screen->GetRootComponent()->FindChild(name, true)) {
                // Recording starts at index 1, so an event with index 0 would not show up in
                // Count.
                for (int32_t index = 1; index < kEventCount; ++index)
                    component->SetHandler(index, [this, name, index](const IntrusivePtr<GUIComponent>&, int32_t,
                                                      int32_t) { fired[name].push_back(index); });
            }
        }
        return screen;
    }

    // One frame with the mouse at a window pixel, after the given time has passed.
    void Frame(const IntrusivePtr<GUIScreen>& screen, int x, int y, int64_t ms = 10)
    {
        // Time and mouse position are set before Execute, so the screen handles this frame's input
        // at the new time and place. A wait passed as ms therefore lies between the previous frame
        // and this one.
        Advance(ms);
        hge->Input_SetMousePos(static_cast<float>(x), static_cast<float>(y));
        RunOneFrame(hge, [&] { screen->Execute(); });
    }

    // How often the event was recorded since the test began or fired was last cleared. A component
    // that had no event yet gives 0.
    int Count(const std::string& name, int32_t index) const
    {
        auto found = fired.find(name);
        if (found == fired.end())
            return 0;
        return static_cast<int>(std::count(found->second.begin(), found->second.end(), index));
    }

    // Renders a new frame and picks one pixel, stored row by row: pixel (70, 150) is entry 150 *
    // 320 + 70 = 48070. The mask drops the top byte, so results compare with plain 0xRRGGBB
    // values. No picture gives 0, which differs from all colours expected here.
    uint32_t PixelAt(int x, int y)
    {
        std::vector<uint32_t> pixels = RenderFrame(graph);
        if (pixels.empty())
            return 0;
        return pixels.at(static_cast<size_t>(y) * kScreenWidth + x) & 0xFFFFFF;
    }

    // The button change is queued first and handled by the one frame that follows, with the mouse
    // already at x, y.
    void Press(const IntrusivePtr<GUIScreen>& screen, int x, int y, int64_t ms = 10)
    {
        engine_events::PressButton(1);
        Frame(screen, x, y, ms);
    }

    void Release(const IntrusivePtr<GUIScreen>& screen, int x, int y, int64_t ms = 10)
    {
        engine_events::ReleaseButton(1);
        Frame(screen, x, y, ms);
    }

    ManualClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    IntrusivePtr<LogCapture> log;
    // Event indexes in the order they fired, by component name.
    std::map<std::string, std::vector<int32_t>> fired;
};

TEST_F(GUIScreenTest, SampleLoadsItsTreeFromTheScreenAndComponentFiles)
{
    IntrusivePtr<GUIScreen> screen = Open();
    EXPECT_EQ(screen->name, "SampleScreen");
    IntrusivePtr<GUIComponent> ok = screen->GetComponent("ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetWidth(), 80);
    EXPECT_EQ(ok->GetCaption(), "OK");
    EXPECT_FLOAT_EQ(ok->GetPosition().x, -60);
    EXPECT_EQ(ok->GetParent(), screen->GetRootComponent().Get());
    EXPECT_EQ(screen->GetRootComponent()->GetChildren().size(), 4u);
    EXPECT_EQ(screen->GetRootComponent()->FindChild("help", false)->GetHotkey(), KeyCodeFromName("KEY_F1"));
    EXPECT_TRUE(log->Contains("Loaded: /-gui/samples/sample.xml"));
    // A failed GetComponent writes the log line checked next, so the lookup has to come first.
    EXPECT_FALSE(screen->GetComponent("missing"));
    EXPECT_TRUE(log->Contains("/-gui/samples/sample.xml: component not found: missing"));
}

// Each broken file is included between the root's name and a sound component "after". The screen
// must load, log the exact file and fault, and still contain "after".
TEST_F(GUIScreenTest, BrokenLayoutsLogTheFileAndElementAndTheRestLoads)
{
    WriteFile("data/t/notxml.xml", "<component><name>x</name");
    WriteFile("data/t/wrongroot.xml", "<node><name>x</name></node>");
    WriteFile("data/t/empty.xml", "<component></component>");
    // The two files include each other, so the loop closes only at the second level, and the line
    // expected below names self.xml as the file that comes round again.
    WriteFile("data/t/self.xml", "<component><name>self</name><include file='/t/other.xml'/></component>");
    WriteFile("data/t/other.xml", "<component><name>other</name><include file='/t/self.xml'/></component>");
    WriteFile("data/t/nested.xml", "<component><name>n</name><component></component></component>");
    struct Case {
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        { "/t/missing.xml", "/t/missing.xml: root tag <component> not found" },
        { "/t/notxml.xml", "/t/notxml.xml: root tag <component> not found" },
        { "/t/wrongroot.xml", "/t/wrongroot.xml: root tag <component> not found" },
        { "/t/empty.xml", "/t/empty.xml: tag <component> has no subtags" },
        { "/t/nested.xml", "/t/nested.xml: tag <component> has no subtags" },
        { "/t/self.xml", "/t/self.xml: component file includes itself" },
    };
    for (const Case& c : cases) {
        // Without clearing, a line from an earlier case could satisfy the check.
        log->Clear();
        // The same screen.xml is rewritten for each case, so every Load has to read it from disk
        // again.
        WriteFile("data/t/screen.xml",
            std::string("<screen><rootcomponent><name>root</name><include file='") + c.file
                + "' name='inc'/><component><name>after</name></component></rootcomponent></screen>");
        auto screen = MakeCounted<GUIScreen>();
        EXPECT_TRUE(screen->Load(Res("/t/screen.xml"))) << c.file;
        EXPECT_TRUE(log->ContainsAtLevel(Res(c.line), LogLevelError.value)) << c.file << "\n" << log->AllText();
        IntrusivePtr<GUIComponent> root = screen->GetRootComponent();
        EXPECT_TRUE(root->FindChild("after", false)) << c.file;
        // In these two cases the included file has a sound outer component and only something
        // inside it is rejected, so it is still created, under the name given by the include. The
        // other four files yield no component at all.
        bool nestedLoads = std::string(c.file) == "/t/nested.xml" || std::string(c.file) == "/t/self.xml";
        EXPECT_EQ(root->FindChild("inc", false) != nullptr, nestedLoads) << c.file;
    }
    // Here the screen file itself is at fault, and Load returns false. A screen without a root
    // component is logged as a warning, a file that can't be read as an error.
    WriteFile("data/t/noroot.xml", "<screen><name>x</name></screen>");
    auto screen = MakeCounted<GUIScreen>();
    EXPECT_FALSE(screen->Load(Res("/t/noroot.xml")));
    EXPECT_TRUE(log->ContainsAtLevel(Res("/t/noroot.xml: incorrect format"), LogLevelWarning.value));
    EXPECT_FALSE(screen->Load(Res("/t/nothing.xml")));
    EXPECT_TRUE(log->ContainsAtLevel(Res("/t/nothing.xml: root tag <screen> not found"), LogLevelError.value));
}

TEST_F(GUIScreenTest, LayoutValuesReadAsWritten)
{
    WriteFile("data/t/values.xml",
        "<screen><rootcomponent><name>root</name>"
        "<component><name>a</name><width>%0.25</width><height>%0.5</height><type>4</type><tag>-5</tag>"
        "<hotkey>KEY_NOPE</hotkey><parameters k='v'/><caption w='300'>x</caption></component>"
        "<component><name>b</name><width>%0.3333</width><type>Grid</type><align>right</align></component>"
        "<component><name>c</name><type>grid</type><event><name>click</name><sound>/sound/tone.ogg</sound>"
        "</event></component><component><name>d</name><width>%1e40</width><height>nan</height></component>"
        "</rootcomponent></screen>");
    auto screen = MakeCounted<GUIScreen>();
    ASSERT_TRUE(screen->Load(Res("/t/values.xml")));
    IntrusivePtr<GUIComponent> a = screen->GetComponent("a");
    IntrusivePtr<GUIComponent> b = screen->GetComponent("b");
    IntrusivePtr<GUIComponent> c = screen->GetComponent("c");
    EXPECT_EQ(a->GetWidth(), 80);
    EXPECT_EQ(a->GetHeight(), 120);
    EXPECT_EQ(a->GetType(), 4);
    EXPECT_EQ(a->GetTag(), -5);
    // A key name that isn't known gives 0, meaning no hot key.
    EXPECT_EQ(a->GetHotkey(), 0);
    EXPECT_EQ(a->GetParameters().at("k"), "v");
    // The caption sets a width but no height. It then gets a height of 1000 and wraps its words.
    EXPECT_FLOAT_EQ(a->GetCaptionStyle().height, 1000);
    EXPECT_TRUE(a->GetCaptionStyle().wordWrap);
    // 0.3333 * 320 is 106.656, which is rounded to 107 and not cut to 106.
    EXPECT_EQ(b->GetWidth(), 107);
    // Type names are compared with their case: "grid" is type 4 as seen on c, while "Grid" is
    // unknown and gives -1.
    EXPECT_EQ(b->GetType(), -1);
    EXPECT_EQ(b->GetCaptionStyle().horizontalAlign, 2);
    EXPECT_EQ(c->GetType(), 4);
    IntrusivePtr<EventData> recipe;
    EXPECT_FALSE(c->FindEvent("click", recipe)) << "a sound alone binds nothing";
    IntrusivePtr<GUIComponent> d = screen->GetComponent("d");
    EXPECT_EQ(d->GetWidth(), INT32_MAX) << "a size past the integers is cut to the largest";
    EXPECT_EQ(d->GetHeight(), 0) << "not a number";
}

TEST_F(GUIScreenTest, HitTestUsesHalfSizesAndTheClipOfTheParents)
{
    auto screen = MakeCounted<GUIScreen>();
    GUIComponent& root = *screen->GetRootComponent();
    IntrusivePtr<GUIComponent> box = GUIComponent::ConstructChild(root, nullptr, 0);
    // Half of 5 is 2 in whole numbers, and a point must lie less than that from the centre: 1
    // hits, 2 misses.
    box->SetWidth(5);
    box->SetHeight(5);
    EXPECT_TRUE(box->HitTest(1, 1));
    EXPECT_FALSE(box->HitTest(2, 0));
    // With a size of 0 not even the centre is hit.
    box->SetWidth(0);
    EXPECT_FALSE(box->HitTest(0, 0));

    auto parent = MakeCounted<SceneNode>();
    parent->SetBounds(-10, -10, 10, 10);
    auto inside = MakeCounted<SceneNode>();
    inside->SetBounds(-5, -5, 5, 5);
    parent->Attach(inside);
    // The component's 40 by 40 would reach 19 from the centre, but the node's bounds end at 5.
    // Unlike the size limit, this border counts as inside.
    IntrusivePtr<GUIComponent> clipped = GUIComponent::ConstructChild(root, inside, 0);
    parent->Attach(clipped->GetNode());
    clipped->SetWidth(40);
    clipped->SetHeight(40);
    EXPECT_TRUE(clipped->HitTest(5, 5)) << "the clip border is inside";
    EXPECT_FALSE(clipped->HitTest(6, 0));
    auto outside = MakeCounted<SceneNode>();
    outside->SetBounds(-5, -5, 5, 5);
    // Moved by 100, the bounds cover 95 to 105 on x and share nothing with the parent's -10 to 10.
    // Nothing is left to hit, even at the node's own centre.
    outside->SetPositionVec(Vector3(100, 0, 0), false);
    IntrusivePtr<GUIComponent> away = GUIComponent::ConstructChild(root, outside, 0);
    parent->Attach(away->GetNode());
    away->SetWidth(40);
    away->SetHeight(40);
    EXPECT_FALSE(away->HitTest(100, 0)) << "clipped away wholly by the parent";
}

TEST_F(GUIScreenTest, HoverShowsTheMouseInLookAndClickNeedsTheSameSpot)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, 0, 0);
    // The probe lies 30 left of the centre, within the button's half width of 40. Its colour tells
    // the look: 0x2040C0 at rest, 0x20C040 under the mouse, 0xC02020 pressed.
    EXPECT_EQ(PixelAt(kOkX - 30, kOkY - 10), 0x2040C0u);
    Frame(screen, kOkX, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kMouseIn), 1);
    EXPECT_EQ(PixelAt(kOkX - 30, kOkY - 10), 0x20C040u);
    Press(screen, kOkX, kOkY);
    EXPECT_EQ(PixelAt(kOkX - 30, kOkY - 10), 0xC02020u);
    // The limit holds for each axis separately: 3 right and 3 up is about 4.2 pixels in a straight
    // line and still clicks.
    Release(screen, kOkX + 3, kOkY - 3);
    EXPECT_EQ(Count("ok", GUIComponent::kClick), 1) << "3 pixels away still clicks";
    Press(screen, kOkX, kOkY, 400);
    Release(screen, kOkX + 4, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kClick), 1) << "4 pixels away does not";
    EXPECT_EQ(Count("ok", GUIComponent::kDragStart), 1) << "the 3-pixel release moved beyond 2 pixels";
    Press(screen, kOkX, kOkY, 400);
    // With the button held, 2 pixels of movement are not yet a drag; the third starts one in the
    // next frame.
    Frame(screen, kOkX + 2, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kDragStart), 1);
    Frame(screen, kOkX + 3, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kDragStart), 2);
    Release(screen, kOkX + 3, kOkY);
    // Every earlier position was on the button, so this is the only time the mouse leaves it.
    Frame(screen, 0, 0);
    EXPECT_EQ(Count("ok", GUIComponent::kMouseOut), 1);
    EXPECT_EQ(PixelAt(kOkX - 30, kOkY - 10), 0x2040C0u);
}

TEST_F(GUIScreenTest, DoubleClickWithinTwoPixelsAndTheTime)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, kOkX, kOkY);
    for (int i = 0; i < 3; ++i) {
        Press(screen, kOkX, kOkY);
        // The second release comes 10 + 280 = 290 ms after the first and makes a double click. The
        // third follows the second by the same 290 ms, so only the rule that a double click uses
        // up both releases keeps it from counting again.
        Release(screen, kOkX, kOkY, i == 0 ? 10 : 280);
    }
    EXPECT_EQ(Count("ok", GUIComponent::kClick), 3);
    EXPECT_EQ(Count("ok", GUIComponent::kDoubleClick), 1) << "a third release starts over";
    // A pause of one second separates the next pair from the clicks of the loop.
    Frame(screen, kOkX, kOkY, 1000);
    Press(screen, kOkX, kOkY);
    Release(screen, kOkX, kOkY);
    // Time is no obstacle here, the second release follows after 20 ms; the 2 pixels alone prevent
    // the double click.
    Press(screen, kOkX + 2, kOkY);
    Release(screen, kOkX + 2, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kDoubleClick), 1) << "2 pixels apart is no double click";
}

TEST_F(GUIScreenTest, HoldRepeatsFasterDownToTwentyMilliseconds)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, kOkX, kOkY);
    Press(screen, kOkX, kOkY);
    // The waits before each repeat: 600 ms after the press, then 200, 190 and so on down to 20.
    // The extra 20 at the end shows that the wait stops shrinking there.
    std::vector<int64_t> gaps { 600 };
    for (int64_t gap = 200; gap >= 20; gap -= 10)
        gaps.push_back(gap);
    gaps.push_back(20);
    for (int64_t gap : gaps) {
        int before = Count("ok", GUIComponent::kHoldRepeat);
        // A repeat needs more than the full wait: at exactly 600 ms nothing fires, at 601 it does,
        // and the next wait runs from that moment.
        Frame(screen, kOkX, kOkY, gap);
        EXPECT_EQ(Count("ok", GUIComponent::kHoldRepeat), before) << gap;
        Frame(screen, kOkX, kOkY, 1);
        EXPECT_EQ(Count("ok", GUIComponent::kHoldRepeat), before + 1) << gap;
    }
}

TEST_F(GUIScreenTest, PressesAreIgnoredRightAfterTheFocusReturns)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, kOkX, kOkY);
    // Sets the end of the block directly instead of taking the focus from the window and giving it
    // back.
    ClickBlockedUntil = Application::Instance()->GetTimer()->GetTime() + SceneGraph::kClickBlockOnFocusGain;
    Press(screen, kOkX, kOkY);
    Release(screen, kOkX, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kLeftPressed), 0);
    EXPECT_EQ(Count("ok", GUIComponent::kClick), 0);
    // Press and release above used up 20 ms, so this press comes 520 ms after the block was set,
    // when it has run out. The ignored press isn't made up for later: the count below is 1.
    Press(screen, kOkX, kOkY, 500);
    Release(screen, kOkX, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kClick), 1);
}

TEST_F(GUIScreenTest, WheelAndRightClick)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, kOkX, kOkY);
    // Each direction gets its own frame and raises its own event.
    engine_events::TurnWheel(1);
    Frame(screen, kOkX, kOkY);
    engine_events::TurnWheel(-1);
    Frame(screen, kOkX, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kWheelForward), 1);
    EXPECT_EQ(Count("ok", GUIComponent::kWheelBackward), 1);
    engine_events::PressButton(3);
    Frame(screen, kOkX, kOkY);
    engine_events::ReleaseButton(3);
    Frame(screen, kOkX, kOkY);
    EXPECT_EQ(Count("ok", GUIComponent::kRightClick), 1);
}

// Presses and releases that pile up before a frame must not cancel each other out. Every case
// queues them all at once and then lets frames run.
TEST_F(GUIScreenTest, PressesQueuedBetweenTwoFramesEachCount)
{
    struct Case {
        const char* name;
        int button; // 0: the F1 key
        int presses; // each with its release, all queued before one frame
        const char* component;
        int32_t event;
        int count;
    };
    const Case cases[] = {
        { "a click", 1, 1, "ok", GUIComponent::kClick, 1 },
        { "a double click is two clicks", 1, 2, "ok", GUIComponent::kClick, 2 },
        { "and a double click", 1, 2, "ok", GUIComponent::kDoubleClick, 1 },
        { "a right click", 3, 1, "ok", GUIComponent::kRightClick, 1 },
        { "a hot key", 0, 1, "help", GUIComponent::kClick, 1 },
    };
    IntrusivePtr<GUIScreen> screen = Open();
    for (const Case& c : cases) {
        // The second that passes here keeps clicks of one case from pairing with those of the case
        // before. The record is cleared only after this frame, so it holds the events of the
        // current case alone.
        Frame(screen, kOkX, kOkY, 1000);
        fired.clear();
        for (int press = 0; press < c.presses; ++press) {
            if (c.button == 0) {
                // The frames before this ran without F1 held, which a hot key needs before it
                // reacts.
                engine_events::PressNamedKey("F1");
                engine_events::ReleaseNamedKey("F1");
            } else {
                engine_events::PressButton(c.button);
                engine_events::ReleaseButton(c.button);
            }
        }
        // One frame for each queued change and one to spare: two presses make four changes and get
        // five frames.
        for (int frame = 0; frame < 2 * c.presses + 1; ++frame)
            Frame(screen, kOkX, kOkY);
        EXPECT_EQ(Count(c.component, c.event), c.count) << c.name;
    }
}

// A hot key reacts only once the screen has seen the key up, so a key still held from whatever
// opened the screen doesn't trigger it.
TEST_F(GUIScreenTest, HotKeyArmsAfterARelease)
{
    IntrusivePtr<GUIScreen> screen = Open();
    engine_events::PressNamedKey("F1");
    Frame(screen, 0, 0);
    EXPECT_EQ(Count("help", GUIComponent::kClick), 0) << "held while the screen came up";
    engine_events::ReleaseNamedKey("F1");
    // This frame is what lets the screen notice the release; the next press then counts.
    Frame(screen, 0, 0);
    engine_events::PressNamedKey("F1");
    Frame(screen, 0, 0);
    EXPECT_EQ(Count("help", GUIComponent::kClick), 1);
    engine_events::ReleaseNamedKey("F1");
    Frame(screen, 0, 0);
    // Ctrl goes down before F1, so it is already held when the hot key is looked at.
    engine_events::PressNamedKey("Right Ctrl");
    engine_events::PressNamedKey("F1");
    Frame(screen, 0, 0);
    EXPECT_EQ(Count("help", GUIComponent::kClick), 1) << "not with Ctrl held";
}

TEST_F(GUIScreenTest, PopupTakesTheInputAndTheScreenBelowKeepsItsHover)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, 0, 0);
    Frame(screen, kOkX, kOkY);
    EXPECT_TRUE(screen->GetComponent("ok")->IsHovered());
    // Not created by Open, so its components record nothing and Count speaks for the lower screen
    // alone, although both load the same layout.
    auto popup = MakeCounted<GUIScreen>();
    popup->SetInputMode(Screen::kInputPopup);
    ASSERT_TRUE(popup->Load(kScreenSample));
    ScreenManager::Instance()->Push(popup, 0, true);
    // The mouse leaves the button while the popup is on top. The lower screen still executes but
    // doesn't take the input, so its hover stays and no mouse-out is raised.
    Frame(screen, 0, 0);
    RunOneFrame(hge, [&] { popup->Execute(); });
    EXPECT_TRUE(screen->GetComponent("ok")->IsHovered());
    EXPECT_EQ(Count("ok", GUIComponent::kMouseOut), 0);
}

TEST_F(GUIScreenTest, CursorOfTheLowestComponentAndItsHint)
{
    IntrusivePtr<GUIScreen> screen = Open();
    GameMouse& mouse = *ScreenManager::Instance()->GetGameMouse();
    Frame(screen, 0, 0);
    // Frame takes window pixels, here (280, 60), while FindAllAt below takes the same spot in GUI
    // coordinates, (120, -60).
    Frame(screen, kScreenWidth / 2 + 120, kScreenHeight / 2 - 60);
    EXPECT_EQ(Count("help", GUIComponent::kMouseIn), 1);
    EXPECT_TRUE(screen->TakesInput());
    EXPECT_EQ(screen->GetRootComponent()->FindAllAt(120, -60).size(), 1u);
    EXPECT_EQ(mouse.GetCursorId(), 2);
    EXPECT_EQ(mouse.GetHintText(), "Help");
    Frame(screen, kOkX, kOkY);
    EXPECT_EQ(mouse.GetCursorId(), 1);
    EXPECT_EQ(mouse.GetHintText(), "Press me");
    // Off all components the cursor goes back to 0 and the hint is emptied, but the screen remains
    // the owner of the cursor.
    Frame(screen, 0, 0);
    EXPECT_EQ(mouse.GetCursorId(), 0);
    EXPECT_EQ(mouse.GetHintText(), "");
    EXPECT_EQ(GUIScreen::GetCursorOwner(), screen->GetSerial());
}

TEST_F(GUIScreenTest, ClosesAfterTheDestroyLookThenCallsBack)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, 0, 0);
    int closed = 0;
    screen->Close([&closed](GUIScreen&) { ++closed; });
    // Components are disabled at once, while the destroy look is still playing.
    EXPECT_FALSE(screen->GetComponent("ok")->IsEnabled());
    // 499 ms leave the screen open and 2 more close it, which puts the end of the destroy look at
    // about 500 ms.
    Frame(screen, 0, 0, 499);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(ScreenManager::Instance()->Contains(screen.Get()));
    Frame(screen, 0, 0, 2);
    EXPECT_EQ(closed, 1);
    // The manager has let go of the screen, but the local pointer keeps the object alive for the
    // rest of the test.
    EXPECT_FALSE(ScreenManager::Instance()->Contains(screen.Get()));

    WriteFile("data/t/plain.xml", "<screen><rootcomponent><name>root</name></rootcomponent></screen>");
    auto plain = MakeCounted<GUIScreen>();
    ASSERT_TRUE(plain->Load(Res("/t/plain.xml")));
    ScreenManager::Instance()->Push(plain, 0, true);
    plain->Close([&closed](GUIScreen&) { ++closed; });
    Frame(plain, 0, 0);
    EXPECT_EQ(closed, 2) << "a root without a destroy look closes at the next pass";
}

TEST_F(GUIScreenTest, WidgetsAreFoundByNameTypeAndPlaceAndLeaveWithTheirComponent)
{
    auto screen = MakeCounted<GUIScreen>();
    GUIComponent& root = *screen->GetRootComponent();
    IntrusivePtr<GUIComponent> first = GUIComponent::ConstructChild(root, nullptr, 0);
    IntrusivePtr<GUIComponent> second = GUIComponent::ConstructChild(root, nullptr, 0);
    IntrusivePtr<GUIComponent> inner = GUIComponent::ConstructChild(*second, nullptr, 0);
    auto outside = MakeCounted<TestWidget>(4);
    auto inside = MakeCounted<OtherWidget>();
    // Both widgets get the same name, so only the component asked for or the type can tell them
    // apart.
    for (const IntrusivePtr<TestWidget>& widget : { outside, IntrusivePtr<TestWidget>(inside) }) {
        widget->name = "list";
        widget->SetScreen(screen.Get());
        screen->AddObject(widget);
    }
    outside->SetOwner(first.Get());
    inside->SetOwner(inner.Get());
    // Without a component the whole screen is searched and the widget added first is returned.
    // With one, its descendants count too: "inside" belongs to inner, a child of second.
    EXPECT_EQ(screen->FindObject("list", nullptr), outside);
    EXPECT_EQ(screen->FindObject("list", second.Get()), inside);
    EXPECT_EQ(screen->GetObject<OtherWidget>("list", second.Get()), inside);
    EXPECT_FALSE(screen->GetObject<OtherWidget>("list", first.Get())) << "only widgets of the asked type";

    // Removing a child only drops the parent's reference. The component is destroyed when the
    // local pointer goes as well, hence the assignment of nullptr, and that is what takes the
    // widget off the screen.
    root.RemoveChild(second);
    second->RemoveChild(inner);
    inner = nullptr;
    ASSERT_EQ(screen->GetObjects().size(), 1u) << "a destroyed component detaches its widgets";
    // The test's own pointer still holds the widget, so its owner can be read, and it must no
    // longer point to the destroyed component.
    EXPECT_EQ(inside->GetOwner(), nullptr);
}

TEST_F(GUIScreenTest, CtrlDWithBothButtonsCyclesTheDebugDisplay)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen, 0, 0);
    ConfigData& settings = *Config::Instance()->data;
    // Both flags are global, so the cycle is given a known start: off and off, then debug info,
    // then both, then off again.
    settings.debugInfo = false;
    ShowTaskStatistics = false;
    engine_events::PressButton(1);
    engine_events::PressButton(3);
    engine_events::PressKey(engine_events::Key::RightCtrl);
    const std::pair<bool, bool> steps[] = { { true, false }, { true, true }, { false, false } };
    for (const auto& [debugInfo, statistics] : steps) {
        engine_events::PressKey(engine_events::Key::D);
        Frame(screen, 0, 0);
        EXPECT_EQ(settings.debugInfo, debugInfo);
        EXPECT_EQ(ShowTaskStatistics, statistics);
        // D is let go for a frame so that the next step is a new press; Ctrl and the two buttons
        // stay down throughout.
        engine_events::ReleaseKey(engine_events::Key::D);
        Frame(screen, 0, 0);
    }
}

}
