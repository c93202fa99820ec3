/*
 * Tests an edit box from its text model up to keys, clipboard, links and pixels. Model tests use a
 * box outside any screen; the others load a sample layout, push the screen and feed events that
 * take effect when Frame runs it once. Text is held as lines of chunks, which a line can also
 * pack, and several tests check that both forms read, measure and draw alike. Screens, icons,
 * links, input history and the substitution table are shared by the process, so tests have to set
 * up or clear what they touch.
 */
#include "core/app/Application.h"
#include "gui/EditBoxText.h"
#include "gui/GUIEditBox.h"
#include "gui/GUIScreen.h"
#include "gui/IconManager.h"
#include "gui/InputHistory.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextMarkup.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "platform/Clipboard.h"
#include "platform/HGE.h"
#include "support/GuiScene.h"
#include "support/EngineEvents.h"
#include "support/EngineFrame.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr const char* kEditBoxSample = "/-gui/samples/editbox.xml";
constexpr const char* kIcons = "/-gui/samples/editbox-icons.xml";
constexpr const char* kEditing = "/-gui/samples/editbox-editing.xml";
// Bounds for calling a pixel red although its edges are blended: the red channel has to be above
// kStrong, the other two below kWeak.
constexpr uint32_t kStrong = 0xE0;
constexpr uint32_t kWeak = 0x60;
constexpr uint32_t kViewBackground = 0x103050;

// Window pixel of a GUI point.
int WindowX(float x)
{
    // GUI points have their origin in the middle of the window, pixels in its corner. With a width
    // of 400, x = -160 is pixel 40. The fraction is cut off before the shift.
    return static_cast<int>(x) + kWidth / 2;
}

int WindowY(float y)
{
    return static_cast<int>(y) + kHeight / 2;
}

// A link handler that leaves traces to check: the text shows the first argument after LINK, and
// each activation is recorded with that argument and the button. The fixture registers it under
// the kind "sample", so #{:sample|9} reads as LINK9.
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
        // The area runs from the node's centre, half of the 30 pixel width to each side and half a
        // line up and down.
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

class GUIEditBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartGuiScene(storage, kWidth, kHeight);
        ASSERT_TRUE(graph);
        hge = graph->GetEngine();
        IconManager::Instance()->LoadIconSet(kIcons);
        links = MakeCounted<SampleLinks>();
        LinkManager::Instance()->RegisterHandler("sample", links);
        log = LogCapture::AttachToMainLog();
        // ClickBlockedUntil outlives a test. It is cleared so that a block left by an earlier one
        // cannot hold up clicks here.
        ClickBlockedUntil = 0;
        Advance(1000);
    }

    // The screen manager is shared, so a screen left in it would be carried into the next test.
    void TearDown() override { ScreenManager::Instance()->RemoveAll(); }

    void Advance(int64_t ms)
    {
        // The clock moves first and the timer runs after it, so the engine sees the new time
        // before the next frame.
        clock.AdvanceMilliseconds(ms);
        Application::Instance()->GetTimer()->Execute();
    }

    IntrusivePtr<GUIScreen> Open(const char* layout = kEditBoxSample)
    {
        auto screen = MakeCounted<GUIScreen>();
        // A function that returns a value cannot use ASSERT, hence EXPECT.
        EXPECT_TRUE(screen->Load(layout));
        ScreenManager::Instance()->Push(screen, 0, true);
        return screen;
    }

    IntrusivePtr<GUIScreen> OpenEditing()
    {
        IntrusivePtr<GUIScreen> screen = Open(kEditing);
        Frame(screen);
        return screen;
    }

    // Presses the keys in order within one frame and releases them in the next.
    void Keys(const IntrusivePtr<GUIScreen>& screen, const std::vector<const char*>& names)
    {
        // Modifiers are named first, so they are already down when the main key arrives, and the
        // reverse order below keeps them down until it is released.
        for (const char* name : names)
            engine_events::PressNamedKey(name);
        Frame(screen);
        for (auto name = names.rbegin(); name != names.rend(); ++name)
            engine_events::ReleaseNamedKey(*name);
        Frame(screen);
    }

    void Type(const IntrusivePtr<GUIScreen>& screen, const char* text)
    {
        engine_events::TypeText(text);
        Frame(screen);
    }

    IntrusivePtr<GUIEditBox> Box(const IntrusivePtr<GUIScreen>& screen, const std::string& name)
    {
        return screen->GetObject<GUIEditBox>(name);
    }

    // Runs one frame at a window pixel, not a GUI point; use WindowX, WindowY or PointOf to
    // convert. Time passes and the mouse moves before the screen runs, so it sees both. Each call
    // costs 10 ms unless told otherwise, which adds up in tests that depend on time.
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
        // The alpha byte is masked off, so expected colours are written as plain RGB. A failed
        // rendering gives 0, black.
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
        // The component's position is the box's centre, so half the height and width are taken off
        // to reach its upper left corner. Heights are summed from the first visible line, which
        // means the line asked for must not lie above it, and x counts from the left edge of the
        // box.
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

// Each text is read back twice, as shown and as written with its codes. Only codes the box
// understood vanish from the plain form; the rest must survive as characters.
TEST_F(GUIEditBoxTest, TextModelParsesFormatCodesAndWritesThemBack)
{
    struct Case {
        const char* text;
        bool format;
        const char* plain;
        const char* written;
    };
    // #{!} is written back as the text colour in full. "=2" stores a colour under 2 without
    // switching to it, so in that row a keeps the default and b gets the colour. Both orders of \r
    // and \n make one break. ##{<0} stands for a plain #, so what follows it is not read as a
    // code, unless formatting is off, when the escape itself stays.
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
        { "##{<0}[@1]x#", true, "#[@1]x#", "##{<0}[@1]x#" },
        { "##{<0}{!0xFF00FF00}x", false, "##{<0}{!0xFF00FF00}x", "##{<0}{!0xFF00FF00}x" },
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
    // The break at the end opens a fourth, empty line.
    box->SetText("#{!0xFF112233}a#{!}b\n#{^40}cd\n#{star} #{:sample|9}\n");
    ASSERT_EQ(box->GetLineCount(), 4);
    IntrusivePtr<GUIEditBox::Line> first = box->GetLine(0);
    EXPECT_EQ(first->GetChunk(0)->color, 0xFF112233u);
    EXPECT_EQ(first->GetChunk(1)->color, box->GetTextColor()) << "#{!} returns to the text colour";
    EXPECT_EQ(first->GetChunk(99), first->GetChunk(1)) << "an index past the end gives the last chunk";
    EXPECT_FALSE(box->GetLine(3)->GetChunk(0)) << "an empty line has no chunk";

    IntrusivePtr<GUIEditBox::Line> tabbed = box->GetLine(1);
    float c = tabbed->GetChunk(0)->GetAdvance();
    // GetX(1) is where the second character begins: the tab at 40 plus the width of the first.
    EXPECT_FLOAT_EQ(tabbed->GetX(1), 40 + c) << "the tab places only the next character";
    EXPECT_FLOAT_EQ(tabbed->GetX(2), 40 + c + tabbed->GetChunk(1)->GetAdvance());

    IntrusivePtr<GUIEditBox::Line> marked = box->GetLine(2);
    ASSERT_EQ(marked->GetChunkCount(), 3);
    EXPECT_EQ(marked->GetChunk(0)->kind, GUIEditBox::Chunk::kIcon);
    EXPECT_EQ(marked->GetChunk(2)->kind, GUIEditBox::Chunk::kLink);
    // In the plain text an icon gives nothing and a link gives its shown text, so the third line
    // is a space and LINK9. The length compared next counts the written form, codes and
    // two-character breaks included.
    EXPECT_EQ(box->GetText(false, false), "ab\r\ncd\r\n LINK9\r\n");
    EXPECT_EQ(box->GetTextLength(), static_cast<int32_t>(box->GetText(false, true).size()));
}

// What a line shows and how it measures, read through its public face.
struct LineFace {
    std::string written;
    std::string plain;
    float width { 0 };
    int32_t textLength { 0 };
    float height { 0 };
    int32_t chunks { 0 };
    std::vector<float> columnX;
    std::vector<int32_t> columnAt;
    bool links { false };
    // Each drawn child: where it sits and its colour.
    std::vector<std::pair<Vector3, uint32_t>> drawn;
};

// Takes everything the line shows through its public methods, so that the same reading can be made
// before and after packing. The loop over columns includes the one past the last chunk, the line's
// end. Points are sampled from 5 pixels before the line to 10 past it, which covers the clamping
// at both ends.
LineFace FaceOf(GUIEditBox::Line& line)
{
    LineFace face;
    face.written = line.GetText(0, GUIEditBox::kWholeLine, true);
    face.plain = line.GetText(0, GUIEditBox::kWholeLine, false);
    face.width = line.width;
    face.textLength = line.textLength;
    face.height = line.height;
    face.chunks = line.GetChunkCount();
    for (int32_t column = 0; column <= line.GetChunkCount(); ++column)
        face.columnX.push_back(line.GetX(column));
    for (float x = -5; x < line.width + 10; x += 3.5f)
        face.columnAt.push_back(line.GetColumnAt(x));
    face.links = line.HasLinks();
    // The drawn node is dropped first; otherwise the one built earlier could be read again and
    // would say nothing about the line's present form.
    line.DropNode();
    if (IntrusivePtr<HierarchyNode::Attachment> children = line.BuildNode()->GetChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : children->Nodes()) {
            const auto& node = static_cast<const SceneNode&>(*child);
            face.drawn.emplace_back(node.GetPosition(), node.GetGeometry().colors[0]);
        }
    }
    return face;
}

void ExpectSameFace(const LineFace& packed, const LineFace& chunks, int32_t index)
{
    EXPECT_EQ(packed.written, chunks.written) << index;
    EXPECT_EQ(packed.plain, chunks.plain) << index;
    EXPECT_FLOAT_EQ(packed.width, chunks.width) << index;
    EXPECT_EQ(packed.textLength, chunks.textLength) << index;
    EXPECT_FLOAT_EQ(packed.height, chunks.height) << index;
    EXPECT_EQ(packed.chunks, chunks.chunks) << index;
    EXPECT_EQ(packed.columnX, chunks.columnX) << index;
    EXPECT_EQ(packed.columnAt, chunks.columnAt) << index;
    EXPECT_EQ(packed.links, chunks.links) << index;
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(packed.drawn.size(), chunks.drawn.size()) << index;
    for (size_t i = 0; i < packed.drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(packed.drawn[i].first.x, chunks.drawn[i].first.x) << index << " child " << i;
        EXPECT_FLOAT_EQ(packed.drawn[i].first.y, chunks.drawn[i].first.y) << index << " child " << i;
        EXPECT_EQ(packed.drawn[i].second, chunks.drawn[i].second) << index << " child " << i;
    }
}

TEST_F(GUIEditBoxTest, APackedLineReadsMeasuresAndDrawsAsItsChunksDid)
{
    IntrusivePtr<GUIEditBox> box = ModelBox(true, true);
    // The lines cover colours, a tab, an escaped code, an icon, a link, a NUL, an internal icon,
    // an unknown link kind, an empty line and a second font. The NUL is added as a char because a
    // string literal would end at it.
    box->SetText("#{!0xFF112233}a#{!}b #{^40}cd " + EscapeMarkup("#{star}") + " #{star} x #{:sample|9} end\n"
        + std::string("a NUL") + '\0' + "inside\n#{_hidden}internal #{:nokind|1}\n\n#[@1]other font\nplain");
    ASSERT_EQ(box->GetLineCount(), 6);
    for (int32_t index = 0; index < box->GetLineCount(); ++index) {
        IntrusivePtr<GUIEditBox::Line> line = box->GetLine(index);
        std::vector<std::tuple<int32_t, char, uint32_t, int32_t, bool, float, std::string>> before;
        for (int32_t column = 0; column < line->GetChunkCount(); ++column) {
            const GUIEditBox::Chunk& chunk = *line->GetChunk(column);
            // The fields are copied out, not the chunk pointers, so the values from before packing
            // are there to compare whatever Pack does with the chunk objects.
            before.emplace_back(chunk.kind, chunk.character, chunk.color, chunk.tab, chunk.escaped,
                chunk.GetAdvance(), chunk.code);
        }
        const LineFace chunks = FaceOf(*line);
        line->Pack();
        ASSERT_TRUE(line->IsPacked());
        ExpectSameFace(FaceOf(*line), chunks, index);
        EXPECT_TRUE(line->IsPacked()) << "reading, measuring and drawing leave the line packed";

        // Single chunks are asked for last, after the check that the line is still packed, so that
        // asking cannot affect it.
        for (int32_t column = 0; column < line->GetChunkCount(); ++column) {
            const GUIEditBox::Chunk& chunk = *line->GetChunk(column);
            EXPECT_EQ(std::make_tuple(chunk.kind, chunk.character, chunk.color, chunk.tab, chunk.escaped,
                          chunk.GetAdvance(), chunk.code),
                before[static_cast<size_t>(column)])
                << index << " column " << column;
        }
    }
    box->SelectAll();
    box->DeleteSelection();
    EXPECT_EQ(box->GetText(false, true), "") << "the packed lines are edited as any";
}

// Works out the answer for each point from the chunks and then compares GetLinkAt with it, first
// unpacked and then packed. The escaped link and the one of an unknown kind are plain characters
// and must not be found; the second line has no link at all.
TEST_F(GUIEditBoxTest, TheLinkUnderAPointIsReadOffThePackedLineAsOffItsChunks)
{
    IntrusivePtr<GUIEditBox> box = ModelBox(true, true);
    box->SetText("#{!0xFF112233}a #{:sample|1}b #{^60}#{:sample|2} #{star} #{:nokind|1} "
        + EscapeMarkup("#{:sample|3}") + " end\nno links at all");
    ASSERT_EQ(box->GetLineCount(), 2);
    for (int32_t index = 0; index < box->GetLineCount(); ++index) {
        IntrusivePtr<GUIEditBox::Line> line = box->GetLine(index);
        // The link whose span holds each x, read off the chunk objects.
        std::vector<std::pair<float, IntrusivePtr<GUIEditBox::Chunk>>> expected;
        size_t links = 0;
        for (float x = -5; x < line->width + 10; x += 1.5f) {
            IntrusivePtr<GUIEditBox::Chunk> found;
            for (int32_t i = 0; i < line->GetChunkCount(); ++i) {
                IntrusivePtr<GUIEditBox::Chunk> chunk = line->GetChunk(i);
                // A chunk with a tab is drawn at the tab, while GetX of its column still gives the
                // place before it. Without this the gap would count as part of the link behind the
                // tab.
                const float start = chunk->tab != 0 ? static_cast<float>(chunk->tab) : line->GetX(i);
                if (x >= start && x < start + chunk->GetAdvance()) {
                    // The first chunk that holds the point decides. If it is not a link the answer
                    // is null.
                    found = chunk->kind == GUIEditBox::Chunk::kLink ? chunk : nullptr;
                    break;
                }
            }
            links += found ? 1 : 0;
            expected.emplace_back(x, found);
        }
        EXPECT_EQ(links > 0, index == 0);
        // The order matters: Pack runs in the second round, so the first one still sees the
        // unpacked line.
        for (bool packed : { false, true }) {
            if (packed)
                line->Pack();
            for (const auto& [x, link] : expected)
                EXPECT_EQ(line->GetLinkAt(x), link) << index << " at " << x << (packed ? ", packed" : "");
            EXPECT_EQ(line->IsPacked(), packed) << "looking leaves the line as it was";
        }
    }

    // In a drawn box the mouse over a packed line's characters leaves it packed.
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    IntrusivePtr<GUIEditBox::Line> shown = view->GetLine(3);
    ASSERT_TRUE(shown->IsPacked());
    int x = 0;
    int y = 0;
    PointOf(*view, 3, 3, x, y);
    Frame(screen, x, y);
    Frame(screen, x, y);
    EXPECT_TRUE(shown->IsPacked());
}

// EscapeMarkup guards a name that happens to look like an icon code. The plain text shows it as
// typed, the written text keeps the escape, and so it stays harmless when copied and read in
// again, while the real code beside it still gives an icon.
TEST_F(GUIEditBoxTest, AnEscapedHashShowsAsTypedAndNeverBecomesAnIcon)
{
    IntrusivePtr<GUIEditBox> box = ModelBox(true, true);
    box->SetText(EscapeMarkup("#{star}Mole") + " #{star}");
    IntrusivePtr<GUIEditBox::Line> line = box->GetLine(0);
    EXPECT_EQ(box->GetText(false, false), "#{star}Mole ") << "the escaped name is drawn as typed";
    EXPECT_EQ(line->GetChunk(0)->kind, GUIEditBox::Chunk::kCharacter);
    EXPECT_EQ(line->GetChunk(line->GetChunkCount() - 1)->kind, GUIEditBox::Chunk::kIcon) << "a real code still is one";
    EXPECT_EQ(box->GetText(false, true), EscapeMarkup("#{star}Mole") + " #{star}") << "a copy keeps the escape";
}

// The written text leaves out the code of an internal icon, so a copy does not carry it. Changing
// the font lays the text out again, and there the code must be kept, or the icon would be lost:
// two chunks remain, the icon and the letter.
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
    // Two and a half lines hold two whole ones, so the last page of five lines starts at index 5 -
    // 2 = 3.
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

// The focus starts on login. Tab goes to password and then round to login again, passing over the
// read-only view, so three presses end on password.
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

// Several characters can arrive between two frames, and the box has to take them all in order
// instead of the last one. Characters typed while no box has the focus are dropped and do not wait
// for the next one to get it.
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
    // One node for each of the six letters of "secret".
    EXPECT_EQ(maskNode->GetChildren()->Size(), 6u);
    EXPECT_FLOAT_EQ(masked->width, 6 * password->GetMaskingCharWidth()) << "masked characters take the mask's width";

    ASSERT_TRUE(login->GetCaretNode());
    EXPECT_EQ(login->GetCaretNode()->GetAlpha(), 255);
    // The caret is shown in the first half of each second. Some 610 ms after the first check's
    // start it is in the hidden half, and 500 more bring it to about 1110, the shown half of the
    // next second.
    Frame(screen, 0, 0, 600);
    EXPECT_EQ(login->GetCaretNode()->GetAlpha(), 0) << "hidden in the second half of the period";
    Frame(screen, 0, 0, 500);
    EXPECT_EQ(login->GetCaretNode()->GetAlpha(), 255) << "shown again after a second";
}

// Follows one link through the modes. In a read-only box a click activates it. In an editable box
// a click has to place the caret, so activation needs Ctrl held as well.
TEST_F(GUIEditBoxTest, LinksActivateByModeAndShowTheHandCursor)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    IntrusivePtr<GUIEditBox::Line> line = view->GetLine(3);
    ASSERT_EQ(line->GetChunk(7)->kind, GUIEditBox::Chunk::kLink);
    int x = 0;
    int y = 0;
    // Ten pixels past the start of the link lies well inside its width of 30.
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

// The wheel, the view and its scroll bar must agree: a step moves the first visible line by one
// and the bar's value with it. The red first word serves as the visible sign of which line is on
// top.
TEST_F(GUIEditBoxTest, EachWheelStepScrollsTheViewByOneLine)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    IntrusivePtr<GUIScrollBar> bar = view->GetVerticalScrollBar();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->name, "view_scrollbar_v");
    ASSERT_GT(view->GetMaxFirstLine(), 0);
    int x = 0;
    int y = 0;
    PointOf(*view, 0, 0, x, y);
    // The wheel goes to the box under the cursor, a little inside its edge.
    const int mouseX = x + 4;
    Frame(screen, mouseX, y);
    EXPECT_TRUE(RowHasRed(y, x, x + 30));
    engine_events::TurnWheel(-1);
    Frame(screen, mouseX, y);
    EXPECT_EQ(view->GetFirstVisibleLine(), 1);
    EXPECT_EQ(bar->GetValue(), 1);
    EXPECT_FALSE(RowHasRed(y, x, x + 30)) << "the second line is at the top";
    engine_events::TurnWheel(1);
    Frame(screen, mouseX, y);
    EXPECT_EQ(view->GetFirstVisibleLine(), 0);
    EXPECT_TRUE(RowHasRed(y, x, x + 30));

    // A scroll bar is enabled while its thumb is held, so enabling it here stands in for a drag.
    // ScrollToEnd must not pull the view away from the user then, and works again once the bar is
    // disabled.
    bar->SetEnabled(true);
    view->ScrollToEnd();
    EXPECT_EQ(view->GetFirstVisibleLine(), 0) << "not while the thumb is dragged";
    bar->SetEnabled(false);
    view->ScrollToEnd();
    EXPECT_EQ(view->GetFirstVisibleLine(), view->GetMaxFirstLine());
    EXPECT_EQ(bar->GetValue(), view->GetMaxFirstLine());
    EXPECT_FALSE(Box(screen, "login")->GetVerticalScrollBar()) << "single-line boxes have no bars";
}

// The line root holds the caret and the nodes of the lines in view, each once and top to bottom, and nothing else.
void ExpectLinesInView(const GUIEditBox& box)
{
    std::vector<const HierarchyNode*> expected;
    float bottom = 0;
    for (int32_t i = box.GetFirstVisibleLine(); i < box.GetLineCount();) {
        const IntrusivePtr<SceneNode>& node = box.GetLine(i)->cachedNode;
        // ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(node);
        expected.push_back(node.Get());
        bottom += box.GetLine(i++)->height;
        // The line that crosses the lower edge still counts as in view. The test is strict, so
        // when the lines fill the height exactly, one more is expected.
        if (bottom > box.GetHeight())
            break;
    }
    std::vector<const HierarchyNode*> attached;
    for (const IntrusivePtr<HierarchyNode>& child : box.GetLineRoot()->GetNode()->GetChildren()->Nodes()) {
        if (child != box.GetCaretNode())
            attached.push_back(child.Get());
    }
    // The order of the children carries no meaning, so both lists are sorted before comparing. A
    // node attached twice or left over makes the lists differ; the order on screen is checked by
    // position afterwards.
    std::vector<const HierarchyNode*> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::sort(attached.begin(), attached.end());
    EXPECT_EQ(attached, sorted);
    for (size_t i = 1; i < expected.size(); ++i) {
        EXPECT_LT(static_cast<const SceneNode*>(expected[i - 1])->GetWorldPosition().y,
            static_cast<const SceneNode*>(expected[i])->GetWorldPosition().y);
    }
}

// Follows the drawn nodes of lines as they enter and leave the view. A line that leaves gives up
// its node entirely, and coming back or being edited means a new one. Each step ends with the
// check that nothing else stays attached.
TEST_F(GUIEditBoxTest, TheLineRootHoldsTheLinesInViewThroughAppendsScrollsAndEdits)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    ExpectLinesInView(*view);
    // Held until the end, so that the node drawn after scrolling back cannot get the same address
    // and pass for the old one.
    IntrusivePtr<SceneNode> top = view->GetLine(0)->cachedNode;
    ASSERT_TRUE(top && top->GetRegistration());
    for (int i = 0; i < 6; ++i) {
        view->AppendText("appended " + std::to_string(i), true);
        view->ScrollToEnd();
        ExpectLinesInView(*view);
    }
    ASSERT_GT(view->GetFirstVisibleLine(), 0);
    EXPECT_FALSE(top->GetParent()) << "a line scrolled out leaves the view";
    EXPECT_FALSE(top->GetRegistration());
    EXPECT_FALSE(view->GetLine(0)->cachedNode) << "and holds no drawn node";

    // One below the top, so the edited line is in view and has a node that must be replaced.
    int32_t edited = view->GetFirstVisibleLine() + 1;
    IntrusivePtr<SceneNode> before = view->GetLine(edited)->cachedNode;
    view->SetSelection(GUIEditBox::Position { 0, edited }, GUIEditBox::Position { 3, edited });
    view->DeleteSelection();
    EXPECT_FALSE(before->GetParent()) << "an edited line is drawn anew";
    ExpectLinesInView(*view);

    view->ScrollToLine(0);
    ExpectLinesInView(*view);
    EXPECT_NE(view->GetLine(0)->cachedNode, top) << "scrolled back, the line is drawn anew";
}

// Each way of redrawing runs on a fresh screen, once plain and once after a short sideways scroll.
// After such a scroll the nodes in place are reused, and a redraw that forgot them would attach a
// second node for the same line.
TEST_F(GUIEditBoxTest, EachLineInViewHoldsOneDrawnNodeAfterEveryKindOfRedraw)
{
    const struct {
        const char* name;
        std::function<void(GUIEditBox&)> redraw;
    } cases[] = {
        { "Redraw", [](GUIEditBox& box) { box.Redraw(); } },
        { "the scroll bar",
            [](GUIEditBox& box) {
                box.GetVerticalScrollBar()->SetValue(2);
                // Setting a bar's value does not call its handler, so the handler is called by
                // hand, as a drag would do.
                box.OnScrollBarChanged(box.GetVerticalScrollBar());
            } },
        { "ScrollToLine", [](GUIEditBox& box) { box.ScrollToLine(3); } },
        { "BeginUpdate and EndUpdate",
            [](GUIEditBox& box) {
                box.BeginUpdate();
                box.EndUpdate();
            } },
        { "SetMode", [](GUIEditBox& box) { box.SetMode(GUIEditBox::kModeDisplay); } },
        { "a one-line scroll", [](GUIEditBox& box) { box.ScrollToLine(box.GetFirstVisibleLine() + 1); } },
    };
    std::string text;
    for (int line = 0; line < 16; ++line) {
        text += "line " + std::to_string(line);
        for (int part = 0; part < 4; ++part)
            text += " is wider than the box, far wider than its view";
        text += '\n';
    }
    for (const auto& c : cases) {
        for (bool scrolledBefore : { false, true }) {
            SCOPED_TRACE(testing::Message() << c.name << (scrolledBefore ? " after a short sideways scroll" : ""));
            IntrusivePtr<GUIScreen> screen = Open();
            IntrusivePtr<GUIEditBox> view = Box(screen, "view");
            view->SetText(text);
            ExpectLinesInView(*view);
            ASSERT_GT(view->GetLine(0)->width, view->GetWidth() * 2);
            if (scrolledBefore) {
                // Less than a quarter of the width: the lines drawn cover it, nothing is drawn anew.
                view->SetHorizontalScroll(view->GetWidth() / 8);
                ASSERT_EQ(view->GetHorizontalScroll(), view->GetWidth() / 8);
                ExpectLinesInView(*view);
            }
            c.redraw(*view);
            ExpectLinesInView(*view);
            ScreenManager::Instance()->RemoveAll();
        }
    }
}

// Every node under the line root but the caret, down to the glyphs, shown or hidden as asked.
void ExpectLinesShown(const GUIEditBox& box, bool shown)
{
    std::vector<const SceneNode*> pending { box.GetLineRoot()->GetNode().Get() };
    size_t checked = 0;
    while (!pending.empty()) {
        const SceneNode* node = pending.back();
        pending.pop_back();
        if (node == box.GetCaretNode().Get())
            continue;
        ++checked;
        EXPECT_EQ(node->IsVisible(), shown);
        if (IntrusivePtr<HierarchyNode::Attachment> children = node->GetChildren()) {
            for (const IntrusivePtr<HierarchyNode>& child : children->Nodes())
                pending.push_back(static_cast<const SceneNode*>(child.Get()));
        }
    }
    EXPECT_GT(checked, 1u);
}

// Lines drawn while the box is hidden must be hidden too, and those that were out of view when it
// is shown again must not come back hidden. So text is added and scrolled in both states, and the
// whole tree is checked after each step.
TEST_F(GUIEditBoxTest, LinesFollowTheBoxVisibilityThroughAppendsAndScrolls)
{
    IntrusivePtr<GUIScreen> screen = Open();
    IntrusivePtr<GUIEditBox> view = Box(screen, "view");
    view->SetVisible(false);
    for (int i = 0; i < 6; ++i) {
        view->AppendText("hidden " + std::to_string(i), true);
        view->ScrollToEnd();
        ExpectLinesShown(*view, false);
    }
    ASSERT_GT(view->GetFirstVisibleLine(), 0);
    view->SetVisible(true);
    ExpectLinesShown(*view, true);
    {
        SCOPED_TRACE("lines that left the view while hidden come back shown");
        view->ScrollToLine(0);
        ExpectLinesShown(*view, true);
    }
    for (int i = 0; i < 3; ++i) {
        view->AppendText("shown " + std::to_string(i), true);
        view->ScrollToEnd();
        ExpectLinesShown(*view, true);
    }
    view->SetVisible(false);
    view->ScrollToLine(0);
    ExpectLinesShown(*view, false);
}

// The change of mode does not need to take the focus at once; it is checked after a frame. Then
// the handler has run once and the focus has gone on to the next editable box instead of being
// left with nobody.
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

using Position = GUIEditBox::Position;

// Each row starts from the same text with the caret placed and nothing selected, then presses its
// keys. A Position is column first, line second. The anchor is the end of the selection that stays
// put; where it equals the expected caret nothing is selected.
TEST_F(GUIEditBoxTest, KeysMoveTheCaretSelectAndDelete)
{
    struct Case {
        const char* name;
        std::vector<const char*> keys;
        Position caret;
        const char* text;
        Position expectedCaret;
        Position anchor;
    };
    const char* text = "one two\r\nthree\r\nfour five";
    // Ctrl+Right stops at the end of "four", column 4, and Ctrl+Left at the start of "five",
    // column 5. Ctrl+Backspace takes "two" but leaves the space before it. Down from column 6 ends
    // at 5, as "three" is no longer than that. Left and Right cross line breaks, and a deletion at
    // one joins the lines.
    const Case cases[] = {
        { "Ctrl+A", { "Left Ctrl", "A" }, { 1, 1 }, text, { 9, 2 }, { 0, 0 } },
        { "Backspace at column 0", { "Backspace" }, { 0, 1 }, "one twothree\r\nfour five", { 7, 0 }, { 7, 0 } },
        { "Delete at a line end", { "Delete" }, { 5, 1 }, "one two\r\nthreefour five", { 5, 1 }, { 5, 1 } },
        { "Ctrl+Backspace", { "Right Ctrl", "Backspace" }, { 7, 0 }, "one \r\nthree\r\nfour five", { 4, 0 }, { 4, 0 } },
        { "Home", { "Home" }, { 3, 1 }, text, { 0, 1 }, { 0, 1 } },
        { "Ctrl+Home", { "Left Ctrl", "Home" }, { 3, 1 }, text, { 0, 0 }, { 0, 0 } },
        { "Shift+Home", { "Left Shift", "Home" }, { 3, 1 }, text, { 0, 1 }, { 3, 1 } },
        { "End", { "End" }, { 1, 0 }, text, { 7, 0 }, { 7, 0 } },
        { "Ctrl+End", { "Left Ctrl", "End" }, { 1, 0 }, text, { 9, 2 }, { 9, 2 } },
        { "Ctrl+Shift+End", { "Left Ctrl", "Left Shift", "End" }, { 1, 0 }, text, { 9, 2 }, { 1, 0 } },
        { "Left at column 0", { "Left" }, { 0, 2 }, text, { 5, 1 }, { 5, 1 } },
        { "Right at a line end", { "Right" }, { 7, 0 }, text, { 0, 1 }, { 0, 1 } },
        { "Ctrl+Right", { "Left Ctrl", "Right" }, { 0, 2 }, text, { 4, 2 }, { 4, 2 } },
        { "Ctrl+Left", { "Left Ctrl", "Left" }, { 8, 2 }, text, { 5, 2 }, { 5, 2 } },
        { "Down", { "Down" }, { 6, 0 }, text, { 5, 1 }, { 5, 1 } },
        { "Shift+Up", { "Left Shift", "Up" }, { 2, 1 }, text, { 2, 0 }, { 2, 1 } },
    };
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    ASSERT_TRUE(notes && notes->HasFocus());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set with \n but read back with \r\n, the form the box uses for breaks, as in the
        // expected texts.
        notes->SetText("one two\nthree\nfour five");
        notes->MoveCaret(c.caret, false);
        Keys(screen, c.keys);
        EXPECT_EQ(notes->GetText(false, false), c.text);
        EXPECT_EQ(notes->GetCaret(), c.expectedCaret);
        Position from;
        Position to;
        notes->GetSelection(from, to);
        // GetSelection gives the ends in text order whichever way the selection was made, so the
        // expected ends are put in order too.
        EXPECT_EQ(from, std::min(c.anchor, c.expectedCaret));
        EXPECT_EQ(to, std::max(c.anchor, c.expectedCaret));
    }
}

TEST_F(GUIEditBoxTest, PageKeysMoveByTheVisibleLines)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    notes->SetText("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
    notes->MoveCaret(Position { 0, 0 }, false);
    int32_t visible = notes->GetVisibleLineCount();
    ASSERT_GE(visible, 2);
    Keys(screen, { "PageDown" });
    EXPECT_EQ(notes->GetCaret().line, visible);
    EXPECT_EQ(notes->GetFirstVisibleLine(), visible) << "the view scrolls by a page";
    Keys(screen, { "Left Ctrl", "PageDown" });
    EXPECT_EQ(notes->GetCaret().line, 2 * visible - 1) << "Ctrl: the last visible line";
    Keys(screen, { "Left Ctrl", "PageUp" });
    EXPECT_EQ(notes->GetCaret().line, visible) << "Ctrl: the first visible line";
    Keys(screen, { "Left Shift", "PageUp" });
    Position from;
    Position to;
    notes->GetSelection(from, to);
    EXPECT_EQ(from, (Position { 0, 0 }));
    EXPECT_EQ(to, (Position { 0, visible }));
    EXPECT_EQ(notes->GetFirstVisibleLine(), 0);
}

// A typed character takes the colour of the one before the caret, so x after "red" is red. At the
// start of the text there is none before it, and y gets the box's text colour.
TEST_F(GUIEditBoxTest, TypingTakesTheColourBeforeTheCaretAndReturnSplitsOnlyMultiLineBoxes)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    notes->SetText("#{!0xFFFF0000}red");
    Type(screen, "x");
    EXPECT_EQ(notes->GetLine(0)->GetChunk(3)->color, 0xFFFF0000u);
    notes->MoveCaret(Position { 0, 0 }, false);
    Type(screen, "y");
    EXPECT_EQ(notes->GetLine(0)->GetChunk(0)->color, notes->GetTextColor());
    Keys(screen, { "Return" });
    EXPECT_EQ(notes->GetText(false, false), "y\r\nredx");
    // The code is typed one character a frame, so the box sees it grow to a complete code and must
    // still leave it as text.
    Type(screen, "#");
    Type(screen, "{");
    Type(screen, "!");
    Type(screen, "1");
    Type(screen, "}");
    EXPECT_EQ(notes->GetText(false, false), "y\r\n#{!1}redx") << "typed codes stay characters";

    IntrusivePtr<GUIEditBox> line = Box(screen, "line");
    line->SetFocus(true);
    Type(screen, "ab");
    Keys(screen, { "Return" });
    EXPECT_EQ(line->GetText(), "ab");
    EXPECT_EQ(line->GetLineCount(), 1);
}

// Shows what one undo record covers: a typed character, a whole insertion, or a deleted selection.
// Undone records wait for a redo until the next edit discards them, and SetText clears the
// records.
TEST_F(GUIEditBoxTest, UndoTakesBackOneInsertionOrDeletionAtATime)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    Type(screen, "a");
    Type(screen, "b");
    notes->InsertText("cd", 0);
    Keys(screen, { "Left Ctrl", "Z" });
    EXPECT_EQ(notes->GetText(), "ab") << "one record per insertion";
    Keys(screen, { "Left Ctrl", "Z" });
    EXPECT_EQ(notes->GetText(), "a") << "typed characters go one by one";
    Keys(screen, { "Left Ctrl", "Y" });
    EXPECT_EQ(notes->GetText(), "ab");
    Type(screen, "x");
    Keys(screen, { "Left Ctrl", "Y" });
    EXPECT_EQ(notes->GetText(), "abx") << "a new edit drops the undone records";
    Keys(screen, { "Left Ctrl", "A" });
    Keys(screen, { "Backspace" });
    EXPECT_EQ(notes->GetText(), "");
    Keys(screen, { "Left Ctrl", "Z" });
    EXPECT_EQ(notes->GetText(), "abx");

    notes->SetText("");
    EXPECT_TRUE(notes->GetUndoRecords().empty());
    // Inserting text with an icon code makes two records, the insertion and then the collapse of
    // the code into an icon. So it takes two undos to empty the box and two redos to bring the
    // icon back.
    notes->InsertText("x#{star}", 0);
    ASSERT_EQ(notes->GetLine(0)->GetChunkCount(), 2);
    Keys(screen, { "Left Ctrl", "Z" });
    EXPECT_EQ(notes->GetText(false, false), "x#{star}") << "the collapse is undone first";
    Keys(screen, { "Left Ctrl", "Z" });
    EXPECT_EQ(notes->GetText(false, false), "");
    Keys(screen, { "Left Ctrl", "Y" });
    Keys(screen, { "Left Ctrl", "Y" });
    ASSERT_EQ(notes->GetLine(0)->GetChunkCount(), 2);
    EXPECT_EQ(notes->GetLine(0)->GetChunk(1)->kind, GUIEditBox::Chunk::kIcon);

    IntrusivePtr<GUIEditBox> view = Box(Open(), "view");
    view->InsertText("more", 0);
    EXPECT_TRUE(view->GetUndoRecords().empty()) << "only mode 2 records";
}

TEST_F(GUIEditBoxTest, MaximumLengthCutsAPasteOutsideCodes)
{
    struct Case {
        const char* name;
        const char* box;
        int32_t held;
        const char* pasted;
        const char* expectedTail;
    };
    // With 48 of 50 used there is room for 2. "b#{star}" keeps only the b, because the code needs
    // 7 and is dropped whole instead of being cut. A break is stored as \r\n, which uses up the
    // room and leaves none for the b after it.
    const Case cases[] = {
        { "cut to the room", "line", 48, "bcdef", "bc" },
        { "never inside a code", "line", 48, "b#{star}", "b" },
        { "no room", "line", 50, "b", "" },
        { "a line break counts two", "notes", 48, "\nb", "\r\n" },
    };
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    Box(screen, "notes")->SetMaxTextLength(50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntrusivePtr<GUIEditBox> box = Box(screen, c.box);
        box->SetFocus(true);
        std::string held(static_cast<size_t>(c.held), 'a');
        box->SetText(held);
        ASSERT_TRUE(platform::ClipboardSetText(c.pasted, ""));
        Keys(screen, { "Left Ctrl", "V" });
        EXPECT_EQ(box->GetText(), held + c.expectedTail);
        EXPECT_LE(box->GetTextLength(), 50);
    }
}

// A copy exists twice: as plain text in the clipboard for other programs, and with its codes for
// other edit boxes. The first four chunks are r, e, d and the space, so the link is chunk 4.
TEST_F(GUIEditBoxTest, ACopyPastedInAnotherBoxKeepsColoursAndLinks)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    IntrusivePtr<GUIEditBox> copy = Box(screen, "copy");
    IntrusivePtr<GUIEditBox> secret = Box(screen, "secret");
    notes->SetText("#{!0xFFFF0000}red#{!} #{:sample|5}");
    Keys(screen, { "Left Ctrl", "A" });
    Keys(screen, { "Left Ctrl", "C" });
    EXPECT_EQ(platform::GetClipboardText(), "red LINK5") << "the desktop gets the plain text";

    copy->SetFocus(true);
    Keys(screen, { "Left Shift", "Insert" });
    EXPECT_EQ(copy->GetText(false, true), notes->GetText(false, true));
    EXPECT_EQ(copy->GetLine(0)->GetChunk(4)->kind, GUIEditBox::Chunk::kLink);

    secret->SetFocus(true);
    Keys(screen, { "Left Ctrl", "A" });
    Keys(screen, { "Left Ctrl", "C" });
    Keys(screen, { "Left Ctrl", "X" });
    EXPECT_EQ(platform::GetClipboardText(), "red LINK5") << "a masked box gives nothing away";
    EXPECT_EQ(secret->GetText(), "hidden words");

    // The selection made before the focus moved to the other boxes still stands, so the cut takes
    // the whole text.
    notes->SetFocus(true);
    Keys(screen, { "Left Ctrl", "X" });
    EXPECT_EQ(notes->GetText(), "");
    // With other text in the clipboard the kept copy no longer matches it, and pasting has to use
    // the clipboard.
    ASSERT_TRUE(platform::SetClipboardText("from elsewhere"));
    Keys(screen, { "Left Ctrl", "V" });
    EXPECT_EQ(notes->GetText(), "from elsewhere") << "the kept marked-up copy only while the clipboard holds it";
}

// Up goes back from the newest entry, Down forward again, and both stay where they are at the
// ends. The third Up relies on the green text being the oldest entry. A recalled icon code turns
// into an icon, a colour code does not.
TEST_F(GUIEditBoxTest, UpAndDownRecallTheInputHistoryLiterally)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> line = Box(screen, "line");
    InputHistory::Instance()->Add("#{!0xFF00FF00}green");
    InputHistory::Instance()->Add("#{star} icon");
    line->SetFocus(true);
    Keys(screen, { "Up" });
    // One chunk for the icon, one for the space and four for the letters.
    ASSERT_EQ(line->GetLine(0)->GetChunkCount(), 6);
    EXPECT_EQ(line->GetLine(0)->GetChunk(0)->kind, GUIEditBox::Chunk::kIcon) << "the icon collapses again";
    EXPECT_EQ(line->GetCaret().column, 6);
    Keys(screen, { "Up" });
    EXPECT_EQ(line->GetText(false, false), "#{!0xFF00FF00}green") << "colour codes stay characters";
    Keys(screen, { "Up" });
    EXPECT_EQ(line->GetText(false, false), "#{!0xFF00FF00}green");
    Keys(screen, { "Down" });
    EXPECT_EQ(line->GetText(false, true), "#{star} icon");
    Keys(screen, { "Down" });
    EXPECT_EQ(line->GetText(false, true), "#{star} icon") << "nothing past the last entry";
}

TEST_F(GUIEditBoxTest, TypedTextOfTheSubstitutionTableIsReplaced)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    // The table is static and shared by all boxes, which is why it is emptied at the end of the
    // test.
    GUIEditBox::SubstitutionTable[":)"] = "smile";
    // The box compares the end of what was typed with the table: after "a:" the ")" completes
    // ":)", although it came a frame later. In the second part the caret moves between the two, so
    // the ")" starts afresh and goes in before the colon.
    Type(screen, "a:");
    Type(screen, ")");
    EXPECT_EQ(notes->GetText(), "asmile");
    Type(screen, ":");
    Keys(screen, { "Left" });
    Type(screen, ")");
    EXPECT_EQ(notes->GetText(), "asmile):") << "a caret move empties the typed buffer";
    GUIEditBox::SubstitutionTable.clear();
}

TEST_F(GUIEditBoxTest, PixelsShowTheSelection)
{
    IntrusivePtr<GUIScreen> screen = OpenEditing();
    IntrusivePtr<GUIEditBox> notes = Box(screen, "notes");
    notes->SetText("a      b");
    Frame(screen);
    IntrusivePtr<GUIEditBox::Line> line = notes->GetLine(0);
    int x = 0;
    int y = 0;
    // Halfway between columns 2 and 6 there are only spaces, so the pixel shows the background or
    // the selection and never a glyph.
    PointOf(*notes, 0, (line->GetX(2) + line->GetX(6)) / 2, x, y);
    EXPECT_EQ(PixelAt(x, y), kViewBackground);
    Keys(screen, { "Left Ctrl", "A" });
    uint32_t selected = PixelAt(x, y);
    // The selected pixel is tested by channel, strong in blue and weak in red, because its exact
    // colour depends on blending.
    EXPECT_GT(selected & 0xFF, 0x90u) << std::hex << selected;
    EXPECT_LT((selected >> 16) & 0xFF, kWeak) << std::hex << selected;
}

}

