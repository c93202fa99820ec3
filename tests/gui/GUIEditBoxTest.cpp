#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/EditBoxText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIRepository.h"
#include "gui/GUIScreen.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "platform/HGE.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr const char* kSample = "/-gui/samples/editbox.xml";
constexpr const char* kIcons = "/-gui/samples/editbox-icons.xml";
constexpr uint32_t kStrong = 0xE0;
constexpr uint32_t kWeak = 0x60;
constexpr uint32_t kViewBackground = 0x103050;

// Window pixel of a GUI point.
int WindowX(float x)
{
    return static_cast<int>(x) + kWidth / 2;
}

int WindowY(float y)
{
    return static_cast<int>(y) + kHeight / 2;
}

class SampleLinks : public LinkHandler {
public:
    SampleLinks()
        : LinkHandler(7)
    {
    }

    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override
    {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(30, style.font->lineHeight, -1, -1);
        g.SetColor(0xFF00FF00);
        node->SetGeometry(g);
        auto link = MakeCounted<TextObject>(node, "Link hint", 0, Vector2());
        link->text = "LINK" + (arguments.empty() ? std::string() : arguments.front());
        link->min = Vector2(-15, -style.font->lineHeight / 2);
        link->max = Vector2(15, style.font->lineHeight / 2);
        return link;
    }

    bool Activate(const std::vector<std::string>& arguments, int32_t button) override
    {
        activated.push_back(arguments.empty() ? std::string() : arguments.front());
        buttons.push_back(button);
        return true;
    }

    std::vector<std::string> activated;
    std::vector<int32_t> buttons;
};

// The buttons as the engine saw them: the dummy video driver never gives the window the mouse focus.
class EngineButtons : public Mouse {
public:
    explicit EngineButtons(HGE* hge)
        : m_hge(hge)
    {
    }
    bool IsLeftDown() const override { return m_hge->Input_GetKeyState(HGEK_LBUTTON); }
    bool IsRightDown() const override { return m_hge->Input_GetKeyState(HGEK_RBUTTON); }

private:
    HGE* m_hge;
};

class GUIEditBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        ConfigData& settings = *Config::Instance()->data;
        settings.systemCursor = false;
        settings.language = "English";
        settings.languageDetected = true;
        graph = StartSceneGraph(storage, kWidth, kHeight);
        ASSERT_TRUE(graph->IsInitialised());
        hge = graph->GetEngine();
        InputManager::Instance()->ReplaceMouse(MakeCounted<EngineButtons>(hge));
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
        IconManager::Instance()->LoadIconSet(kIcons);
        links = MakeCounted<SampleLinks>();
        LinkManager::Instance()->RegisterHandler("sample", links);
        log = LogCapture::AttachToMainLog();
        ClickBlockedUntil = 0;
        Advance(1000);
    }

    void TearDown() override { ScreenManager::Instance()->RemoveAll(); }

    void Advance(int64_t ms)
    {
        clock.AdvanceMilliseconds(ms);
        Application::Instance()->GetTimer()->Execute();
    }

    IntrusivePtr<GUIScreen> Open()
    {
        auto screen = MakeCounted<GUIScreen>();
        EXPECT_TRUE(screen->Load(kSample));
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    IntrusivePtr<GUIEditBox> Box(const IntrusivePtr<GUIScreen>& screen, const std::string& name)
    {
        return screen->GetObject<GUIEditBox>(name);
    }

    void Frame(const IntrusivePtr<GUIScreen>& screen, int x = 0, int y = 0, int64_t ms = 10)
    {
        Advance(ms);
        hge->Input_SetMousePos(static_cast<float>(x), static_cast<float>(y));
        RunOneFrame(hge, [&] { screen->Execute(); });
    }

    uint32_t PixelAt(int x, int y)
    {
        std::vector<uint32_t> pixels = RenderFrame(graph);
        if (pixels.empty())
            return 0;
        return pixels.at(static_cast<size_t>(y) * kWidth + x) & 0xFFFFFF;
    }

    // Whether a pixel of the row between the two x is strongly red: glyph edges blend into the background.
    bool RowHasRed(int y, int fromX, int toX)
    {
        std::vector<uint32_t> pixels = RenderFrame(graph);
        for (int x = fromX; x < toX && !pixels.empty(); ++x) {
            uint32_t pixel = pixels.at(static_cast<size_t>(y) * kWidth + x);
            if (((pixel >> 16) & 0xFF) > kStrong && ((pixel >> 8) & 0xFF) < kWeak && (pixel & 0xFF) < kWeak)
                return true;
        }
        return false;
    }

    // The window point of a column of a line of the box, in the middle of the line.
    void PointOf(const GUIEditBox& box, int32_t line, float x, int& wx, int& wy)
    {
        Vector3 world = box.GetComponent()->GetWorldPosition();
        float y = -box.GetHeight() / 2;
        for (int32_t i = box.GetFirstVisibleLine(); i < line; ++i)
            y += box.GetLine(i)->height;
        wx = WindowX(world.x - box.GetWidth() / 2 + x);
        wy = WindowY(world.y + y + box.GetLine(line)->height / 2);
    }

    ManualClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    IntrusivePtr<LogCapture> log;
    IntrusivePtr<SampleLinks> links;
};

// A box outside any screen for the text model.
IntrusivePtr<GUIEditBox> ModelBox(bool format, bool multiline)
{
    auto box = MakeCounted<GUIEditBox>();
    box->SetMultiline(multiline);
    box->SetMarkupFlags(format, true, true, false);
    box->SetFont(0);
    return box;
}

TEST_F(GUIEditBoxTest, TextModelParsesFormatCodesAndWritesThemBack)
{
    struct Case {
        const char* text;
        bool format;
        const char* plain;
        const char* written;
    };
    const Case cases[] = {
        { "ab", true, "ab", "ab" },
        { "#{!0xFF00FF00}ab#{!}c", true, "abc", "#{!0xFF00FF00}ab#{!0xFFFFFFFF}c" },
        { "#{!0xFF00FF00}ab", false, "#{!0xFF00FF00}ab", "#{!0xFF00FF00}ab" },
        { "#{!0xFF0000FF=2}a#{!2}b", true, "ab", "a#{!0xFF0000FF}b" },
        { "#{!}x", true, "x", "x" },
        { "x#{!", true, "x#{!", "x#{!" },
        { "#{^40}ab", true, "ab", "#{^40}ab" },
        { "#{!0xFF00FF00", true, "#{!0xFF00FF00", "#{!0xFF00FF00" },
        { "a\r\nb\n\rc", true, "a\r\nb\r\nc", "a\r\nb\r\nc" },
        { "#{nosuchicon}", true, "#{nosuchicon}", "#{nosuchicon}" },
        { "#{:nokind|1}", true, "#{:nokind|1}", "#{:nokind|1}" },
    };
    for (const Case& c : cases) {
        IntrusivePtr<GUIEditBox> box = ModelBox(c.format, true);
        box->SetText(c.text);
        EXPECT_EQ(box->GetText(false, false), c.plain) << c.text;
        EXPECT_EQ(box->GetText(false, true), c.written) << c.text;
    }
}

TEST_F(GUIEditBoxTest, ChunksCarryColoursTabsIconsAndLinks)
{
    IntrusivePtr<GUIEditBox> box = ModelBox(true, true);
    box->SetText("#{!0xFF112233}a#{!}b\n#{^40}cd\n#{star} #{:sample|9}\n");
    ASSERT_EQ(box->GetLineCount(), 4);
    IntrusivePtr<GUIEditBox::Line> first = box->GetLine(0);
    EXPECT_EQ(first->GetChunk(0)->color, 0xFF112233u);
    EXPECT_EQ(first->GetChunk(1)->color, box->GetTextColor()) << "#{!} returns to the text colour";
    EXPECT_EQ(first->GetChunk(99), first->GetChunk(1)) << "an index past the end gives the last chunk";
    EXPECT_FALSE(box->GetLine(3)->GetChunk(0)) << "an empty line has no chunk";

    IntrusivePtr<GUIEditBox::Line> tabbed = box->GetLine(1);
    float c = tabbed->GetChunk(0)->GetAdvance();
    EXPECT_FLOAT_EQ(tabbed->GetX(1), 40 + c) << "the tab places only the next character";
    EXPECT_FLOAT_EQ(tabbed->GetX(2), 40 + c + tabbed->GetChunk(1)->GetAdvance());

    IntrusivePtr<GUIEditBox::Line> marked = box->GetLine(2);
    ASSERT_EQ(marked->GetChunkCount(), 3);
    EXPECT_EQ(marked->GetChunk(0)->kind, GUIEditBox::Chunk::kIcon);
    EXPECT_EQ(marked->GetChunk(2)->kind, GUIEditBox::Chunk::kLink);
    EXPECT_EQ(box->GetText(false, false), "ab\r\ncd\r\n LINK9\r\n");
    EXPECT_EQ(box->GetTextLength(), static_cast<int32_t>(box->GetText(false, true).size()));
}

TEST_F(GUIEditBoxTest, InternalCodesAreWrittenBackOnlyWhileRelayingOut)
{
    IconManager::Instance()->LoadIconSet(kIcons);
    IntrusivePtr<GUIEditBox> box = ModelBox(true, true);
    box->SetText("#{_hidden}a");
    EXPECT_EQ(box->GetText(false, true), "a");
    box->SetFont(1);
    EXPECT_EQ(box->GetLine(0)->GetChunkCount(), 2) << "the re-laid text keeps its icon and link";
}

TEST_F(GUIEditBoxTest, LastPageStartsWhereTheRestFitsWhole)
{
    IntrusivePtr<GUIEditBox> box = ModelBox(false, true);
    box->SetText("1\n2\n3\n4\n5");
    float line = box->GetLine(0)->height;
    box->SetSize(100, line * 2.5f);
    EXPECT_EQ(box->GetLastPageStart(), 3) << "the last two lines fit whole, the third would be cut";
    box->SetSize(100, line * 10);
    EXPECT_EQ(box->GetLastPageStart(), 0);
    IntrusivePtr<GUIEditBox> single = ModelBox(false, false);
    single->SetText("1\n2");
    EXPECT_EQ(single->GetLineCount(), 1) << "a single-line box drops line breaks";
    EXPECT_EQ(single->GetLastPageStart(), 0);
}

TEST_F(GUIEditBoxTest, SampleBoxesTakeTheirLayoutValues)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> login = Box(screen, "login");
    IntrusivePtr<GUIEditBox> password = Box(screen, "password");
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    ASSERT_TRUE(login && password && view);
    IntrusivePtr<Font> font = LanguageResources::Instance()->GetFont(0);
    EXPECT_FLOAT_EQ(login->GetHeight(), font->lineHeight * 1.3f + 0.1f);
    EXPECT_EQ(login->GetText(), "player");
    EXPECT_EQ(login->GetTextColor(), 0xFFFFFF80u);
    EXPECT_EQ(password->GetText(), "secret");
    EXPECT_EQ(view->GetMode(), GUIEditBox::kModeReadOnly);
    EXPECT_FLOAT_EQ(view->GetHeight(), 120);
    EXPECT_TRUE(view->GetPanelNode());
    EXPECT_EQ(view->GetHint(), "Messages");
    EXPECT_EQ(view->GetLineCount(), 8);
    EXPECT_TRUE(login->HasFocus()) << "the first editable box takes the focus on load";
    EXPECT_EQ(screen->GetFocusedEditBox(), login);
}

TEST_F(GUIEditBoxTest, TabVisitsEditableBoxesOnly)
{
    IntrusivePtr<GUIScreen> screen = Open();
    Frame(screen);
    std::vector<std::string> focused;
    for (int i = 0; i < 3; ++i) {
        engine_events::PressNamedKey("Tab");
        Frame(screen);
        engine_events::ReleaseNamedKey("Tab");
        Frame(screen);
        focused.push_back(screen->GetFocusedEditBox()->name);
    }
    EXPECT_EQ(focused, (std::vector<std::string> { "password", "login", "password" }));
}

TEST_F(GUIEditBoxTest, EveryCharacterOfAFrameIsTyped)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> login = Box(screen, "login");
    Frame(screen);
    engine_events::TypeText("ab");
    engine_events::TypeText("c");
    Frame(screen);
    EXPECT_EQ(login->GetText(), "playerabc");

    login->SetFocus(false);
    engine_events::TypeText("xy");
    Frame(screen);
    EXPECT_EQ(login->GetText(), "playerabc") << "without a focused box the screen drops the characters";
}

TEST_F(GUIEditBoxTest, PixelsShowColoursMaskFrameAndBlinkingCaret)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    IntrusivePtr<GUIEditBox> login = Box(screen, "login");
    IntrusivePtr<GUIEditBox> password = Box(screen, "password");
    Frame(screen);
    int x = 0;
    int y = 0;
    PointOf(*view, 0, 0, x, y);
    EXPECT_TRUE(RowHasRed(y, x, x + 30)) << "the first word is red";
    EXPECT_EQ(PixelAt(x - 4, y), 0x406080u) << "the panel frame shows around the box";
    EXPECT_EQ(PixelAt(x + 2, y + 30), kViewBackground) << "the box's own background in front of the panel";

    IntrusivePtr<GUIEditBox::Line> masked = password->GetLine(0);
    IntrusivePtr<SceneNode> maskNode = masked->BuildNode();
    EXPECT_EQ(maskNode->GetChildren()->Size(), 6u);
    EXPECT_FLOAT_EQ(masked->width, 6 * password->GetMaskingCharWidth()) << "masked characters take the mask's width";

    ASSERT_TRUE(login->GetCaretNode());
    EXPECT_EQ(login->GetCaretNode()->GetAlpha(), 255);
    Frame(screen, 0, 0, 600);
    EXPECT_EQ(login->GetCaretNode()->GetAlpha(), 0) << "hidden in the second half of the period";
    Frame(screen, 0, 0, 500);
    EXPECT_EQ(login->GetCaretNode()->GetAlpha(), 255) << "shown again after a second";
}

TEST_F(GUIEditBoxTest, LinksActivateByModeAndShowTheHandCursor)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    IntrusivePtr<GUIEditBox::Line> line = view->GetLine(3);
    ASSERT_EQ(line->GetChunk(7)->kind, GUIEditBox::Chunk::kLink);
    int x = 0;
    int y = 0;
    PointOf(*view, 3, line->GetX(7) + 10, x, y);
    Frame(screen, x, y);
    Frame(screen, x, y);
    EXPECT_EQ(GUIScreen::GetCursorOwner(), screen->GetSerial());
    EXPECT_EQ(ScreenManager::Instance()->GetGameMouse()->GetCursorId(), 1) << "mode 1: the link activates on click";

    engine_events::PressButton(1);
    Frame(screen, x, y);
    engine_events::ReleaseButton(1);
    Frame(screen, x, y);
    EXPECT_EQ(links->activated, (std::vector<std::string> { "1" }));

    view->SetMode(GUIEditBox::kModeEditable);
    Frame(screen, x, y, 400);
    engine_events::PressButton(1);
    Frame(screen, x, y);
    engine_events::ReleaseButton(1);
    Frame(screen, x, y);
    EXPECT_EQ(links->activated.size(), 1u) << "a plain click in mode 2 only places the caret";
    EXPECT_EQ(view->GetCaret().line, 3);

    engine_events::PressKey(engine_events::Key::RightCtrl);
    Frame(screen, x, y, 400);
    engine_events::PressButton(1);
    Frame(screen, x, y);
    engine_events::ReleaseButton(1);
    Frame(screen, x, y);
    EXPECT_EQ(links->activated.size(), 2u) << "Ctrl+click activates";
    engine_events::ReleaseKey(engine_events::Key::RightCtrl);
    Frame(screen, x, y);
}

TEST_F(GUIEditBoxTest, AFocusedBoxMadeUnfocusableLosesTheFocus)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> login = Box(screen, "login");
    int changes = 0;
    login->SetHandler(GUIEditBox::kFocusChange, [&changes](const IntrusivePtr<GUIEditBox>&) { ++changes; });
    Frame(screen);
    login->SetMode(GUIEditBox::kModeDisplay);
    Frame(screen, 0, 0, 250);
    EXPECT_FALSE(login->HasFocus());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(screen->GetFocusedEditBox(), Box(screen, "password"));
}

}
