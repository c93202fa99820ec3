/*
 * Follows the intro from its list file through its pictures to the main menu. Each test writes
 * data/intro.xml, shows the first picture and moves the time with FrameAt, while a mouse and a
 * keyboard with settable state supply the input. An advance shows first as a transition on top of
 * the stack; the screen below is exchanged only at the transition's switch point. The time limits
 * are tested on both sides, one millisecond apart.
 */
#include "client/GameClient.h"
#include "core/log/LogLevel.h"
#include "gui/TransitionScreen.h"
#include "media/input/InputManager.h"
#include "media/input/KeyCodes.h"
#include "media/input/Keyboard.h"
#include "media/input/Mouse.h"
#include "screens/lobby/IntroScreen.h"
#include "ScreenFixture.h"

#include <fstream>
#include <string>

namespace {

struct HeldMouse : Mouse {
    bool IsLeftDown() const override { return left; }
    bool IsRightDown() const override { return false; }
    bool left { false };
};

// At most one key is down at a time; the starting 0 stands for none.
struct HeldKeyboard : Keyboard {
    bool IsKeyDown(int code) const override { return code == held; }
    int held { 0 };
};

class IntroScreenTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData({ "-gui", "language", "texture" }), "");
        StartGraph();
        InputManager::Instance()->ReplaceMouse(mouse);
        InputManager::Instance()->ReplaceKeyboard(keyboard);
    }

    static void WriteList(const std::string& text) { std::ofstream("data/intro.xml") << text; }

    // The first picture, shown from the current time on.
    IntrusivePtr<IntroScreen> ShowFirst()
    {
        auto intro = MakeCounted<IntroScreen>(0);
        ScreenManager::Instance()->Push(intro, 0, true);
        return intro;
    }

    // Names are compared because a second advance would push another transition, and looking at
    // the top screen alone could not tell one from two.
    int CountTransitions() const
    {
        int count = 0;
        for (const std::string& name : Names())
            count += name == "*TransitionScreen";
        return count;
    }

    IntrusivePtr<HeldMouse> mouse { MakeCounted<HeldMouse>() };
    IntrusivePtr<HeldKeyboard> keyboard { MakeCounted<HeldKeyboard>() };
};

// The note between the screens shows that the index counts screen elements only: index 1 is
// intro2.xml, not the note.
constexpr const char* kTwoPictures = "<intro><screen>/-gui/intro/intro1.xml</screen><note>x</note>"
                                     "<screen>/-gui/intro/intro2.xml</screen></intro>";

TEST_F(IntroScreenTest, ListEntriesCountOnlyScreens)
{
    WriteList(kTwoPictures);
    EXPECT_EQ(IntroLayoutPath(0), "/-gui/intro/intro1.xml");
    EXPECT_EQ(IntroLayoutPath(1), "/-gui/intro/intro2.xml");
    // An index past either end gives an empty path, and without the warning that is kept for a
    // list with no intro.
    EXPECT_EQ(IntroLayoutPath(2), "");
    EXPECT_EQ(IntroLayoutPath(-1), "");
    EXPECT_FALSE(log->Contains("Intro screens not specified"));
}

TEST_F(IntroScreenTest, AClickCountsOnlyAfterTheFirstSecond)
{
    WriteList(kTwoPictures);
    IntrusivePtr<IntroScreen> intro = ShowFirst();
    EXPECT_TRUE(log->Contains("Intro screen N 1 created"));
    // The button stays down from here on, so only the passing of the first second decides when it
    // counts: 1000 ms is still too early, 1001 is enough.
    mouse->left = true;
    FrameAt(900);
    FrameAt(1000);
    EXPECT_EQ(CountTransitions(), 0);
    FrameAt(1001);
    EXPECT_EQ(CountTransitions(), 1);
    FrameAt(1002);
    EXPECT_EQ(CountTransitions(), 1) << "one advance per picture";

    // The switch point counts from the frame at 1001 that began the transition, not from the start
    // of the picture.
    FrameAt(1001 + TransitionScreen::kSwitchPointMs);
    EXPECT_EQ(Names(), (std::vector<std::string> { "IntroScreen", "*TransitionScreen" }));
    EXPECT_TRUE(log->Contains("Intro screen N 2 created"));
    FrameAt(1001 + TransitionScreen::kDurationMs);
    // The test holds a reference of its own; until it is dropped the first picture cannot be
    // destroyed and the log line cannot appear.
    intro = nullptr;
    EXPECT_TRUE(log->Contains("IntroScreen destroyed."));
}

TEST_F(IntroScreenTest, SkipKeysAdvance)
{
    for (int key : { KEY_RETURN, KEY_ESCAPE, 59 }) {
        WriteList(kTwoPictures);
        // Clears the picture and transition of the previous key; otherwise the count below would
        // include them.
        ScreenManager::Instance()->RemoveAll();
        // The time runs on over the three keys, so each picture's first second is measured from
        // its own start.
        int64_t start = elapsed;
        ShowFirst();
        keyboard->held = key;
        FrameAt(start + 1001);
        EXPECT_EQ(CountTransitions(), 1) << key;
        keyboard->held = 0;
    }
}

TEST_F(IntroScreenTest, WithoutInputThePictureStaysItsTime)
{
    WriteList(kTwoPictures);
    ShowFirst();
    // A held key that is not a skip key must not shorten the picture's time, which ends after 3500
    // ms, so at 3501.
    keyboard->held = KEY_A;
    FrameAt(3500);
    EXPECT_EQ(CountTransitions(), 0);
    FrameAt(3501);
    EXPECT_EQ(CountTransitions(), 1);
}

TEST_F(IntroScreenTest, TheLastPictureLeadsToTheMainMenu)
{
    WriteList("<intro><screen>/-gui/intro/intro1.xml</screen></intro>");
    ShowFirst();
    FrameAt(3501);
    EXPECT_TRUE(introFinished);
    // Incoming messages are held back from the moment the intro ends, while the main menu is not
    // on the stack yet.
    EXPECT_TRUE(GameClient::Instance()->IsIncomingPaused());
    FrameAt(3501 + TransitionScreen::kSwitchPointMs);
    EXPECT_EQ(Names(), (std::vector<std::string> { "MainMenuScreen", "*TransitionScreen" }));
}

TEST_F(IntroScreenTest, AListWithoutIntroOpensTheMainMenuAtOnce)
{
    // The root element has another name, so the screen entry inside it does not count and the list
    // is taken as missing.
    WriteList("<pictures><screen>/-gui/intro/intro1.xml</screen></pictures>");
    SwitchToIntroScreen(0);
    EXPECT_TRUE(log->ContainsAtLevel("Intro screens not specified", LogLevelWarning.value));
    EXPECT_TRUE(introFinished);
    // No picture was pushed, so the transition began at time 0 and the switch point needs no
    // offset.
    FrameAt(TransitionScreen::kSwitchPointMs);
    EXPECT_EQ(Names(), (std::vector<std::string> { "MainMenuScreen", "*TransitionScreen" }));
}

TEST_F(IntroScreenTest, APictureIsDrawn)
{
    WriteList(kTwoPictures);
    ShowFirst();
    FrameAt(10);
    graph->UpdateNodes();
    std::vector<uint32_t> pixels = RenderFrame(graph, 0);
    ASSERT_FALSE(pixels.empty());
    // The first picture's backdrop colour in the top-left corner.
    EXPECT_EQ(pixels.front() & 0xFFFFFF, 0x182818u);
}

}
