/*
 * Checks text with embedded codes from single runs up to whole blocks, using the project's own
 * fonts and a small scene graph. "#{...}" codes act within a run, changing colour, pen or shadow
 * or inserting icons and links, while "#[...]" codes lay out a paragraph and its background bar.
 * Most checks read the nodes that the layout creates; the last one renders a block and examines
 * its pixels. Several settings are globals, such as the baking switch and the hook for unresolved
 * codes, so a test that sets one puts it back before it ends.
 */
#include "core/app/Config.h"
#include "gui/HintView.h"
#include "gui/IconManager.h"
#include "gui/LanguageResources.h"
#include "gui/LinkManager.h"
#include "gui/TextBlock.h"
#include "gui/TextMarkup.h"
#include "gui/TextRun.h"
#include "media/SceneGraph.h"
#include "platform/HGE.h"
#include "support/NodeClock.h"
#include "support/SceneChildren.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kTextBlockWidth = 160;
constexpr int kTextBlockHeight = 80;
constexpr int kLeft = 8;
constexpr int kTop = 6;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kCyan = 0xFF00FFFF;

// A white square icon and a yellow one that takes the text's colour.
const char* const kTextBlockIcons = "<icons><icon name=\"coin\" fixedcolor=\"1\"><node><mesh width=\"8\" height=\"8\"/></node>"
                           "</icon><icon name=\"star\"><node><mesh width=\"16\" height=\"8\"/></node></icon></icons>";

// Links of kind "probe": their first argument in cyan glyphs.
class ProbeHandler : public LinkHandler {
public:
    ProbeHandler()
        : LinkHandler(42)
    {
    }

    IntrusivePtr<TextObject> CreateTextNode(const std::vector<std::string>& arguments, const TextRun& style) override
    {
        // Returning null makes the layout draw the code itself as text, which the "#{:probe}" case
        // relies on.
        if (arguments.empty())
            return nullptr;
        auto node = MakeCounted<SceneNode>();
        float pen = 0;
        for (char c : arguments.front()) {
            IntrusivePtr<SceneNode> glyph = style.font->CreateGlyph(static_cast<uint8_t>(c), kCyan, -1, 0);
            float width = style.font->GetCharWidth(static_cast<uint8_t>(c));
            // The pen marks a glyph's left edge but a node is placed by its middle, hence half the
            // width. The pen then moves on by the full width.
            glyph->SetPosition(pen + width / 2, 0, 0);
            node->Attach(glyph);
            pen += width;
        }
        return MakeCounted<TextObject>(node, "", 0, Vector2());
    }

    bool Activate(const std::vector<std::string>&, int32_t) override { return false; }
};

// Reads one corner of each direct child, so it suits glyphs and icons of a single colour but does
// not look inside a link's node.
std::vector<uint32_t> Colors(const SceneNode& node)
{
    std::vector<uint32_t> colors;
    for (const IntrusivePtr<SceneNode>& child : Children(node))
        colors.push_back(child->GetGeometry().colors[0]);
    return colors;
}

// The project's own language files and fonts, read through a link to the source tree's data folder.
class MarkedUpText : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartSceneGraph(storage, kTextBlockWidth, kTextBlockHeight);
        ASSERT_TRUE(graph->IsInitialised());
        ConfigData& settings = *Config::Instance()->data;
        // The language is chosen before LanguageResources is asked for a font, since the font
        // comes from that language's files.
        settings.language = "English";
        settings.languageDetected = true;
        font = LanguageResources::Instance()->GetFont(0);
        ASSERT_TRUE(font);
        // The tests add line heights to positions and cut the rendered picture into rows by them,
        // so a height of zero would make those checks meaningless.
        ASSERT_GT(font->lineHeight, 0);
        storage.WriteFile("icons.xml", kTextBlockIcons);
        ASSERT_TRUE(IconManager::Instance()->LoadIconSet(storage / "icons.xml"));
        LinkManager::Instance()->RegisterHandler("probe", MakeCounted<ProbeHandler>());
    }

    IntrusivePtr<SceneNode> Lay(const std::string& text, uint32_t color = kWhite, int32_t shadowType = -1)
    {
        auto root = MakeCounted<SceneNode>();
        // EXPECT is used because gtest's ASSERT macros need a function that returns void. Even an
        // empty run has to report success here.
        EXPECT_TRUE(LayoutTextRun(font, text, root.Get(), color, 0xFF000000, shadowType, true));
        return root;
    }

    float Width(char c) const { return font->GetCharWidth(static_cast<uint8_t>(c)); }

    NodeClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    IntrusivePtr<Font> font;
};

TEST_F(MarkedUpText, RunsDrawCodesTheyCannotMakeAsText)
{
    struct Case {
        const char* text;
        size_t nodes;
    };
    // A code that cannot be carried out is drawn character by character, so "#{nosuch}" gives 9
    // nodes and the unclosed "ab#{!" gives 5. One that works adds at most one node: in
    // "#{:probe|ab}c" the link counts once, with its two glyphs below it, and c is the second.
    const Case cases[] = {
        { "", 0 },
        { "ab#{!", 5 },
        { "ab#{!}", 2 },
        { "ab#{!}c", 3 },
        { "#{nosuch}", 9 },
        { "#{:none|x}", 10 },
        { "#{:probe}", 9 },
        { "#{:probe|ab}c", 2 },
        { "#{coin}#{star|30}", 2 },
        { "a#{!0xFF00FF00=2}b", 2 },
        { "a\r\nb", 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Children(*Lay(c.text)).size(), c.nodes) << c.text;
}

TEST_F(MarkedUpText, CodesDrawnAsTextAreToldToTheWatcher)
{
    // Static, so the lambda can reach it without a capture. It also survives a repeated run of the
    // test, hence the clear.
    static std::vector<std::string> told;
    told.clear();
    UnresolvedTextCode = [](const std::string& code) { told.push_back(code); };
    Lay("#{coin} #{!0xFF00FF00}a#{!} #{^20}#{nosuch} #{:probe|ab} #{:none|x} #{!");
    // The hook is global and would otherwise go on collecting codes from the tests that follow.
    UnresolvedTextCode = nullptr;
    // Codes that worked are not reported, and neither is the unclosed "#{!" at the end, although
    // it is drawn as text.
    EXPECT_EQ(told, (std::vector<std::string> { "#{nosuch}", "#{:none|x}" }));
}

TEST_F(MarkedUpText, ColourCodesAndThePalette)
{
    const uint32_t run = 0xFF808080;
    struct Case {
        const char* text;
        std::vector<uint32_t> colors;
    };
    // "=2" only stores a colour in the palette: in the first case b keeps the run's colour, and c
    // turns green once "#{!2}" picks that entry. An empty "#{!}" goes back to the run's colour.
    // Numbers may be decimal: 4278190335 is 0xFF0000FF.
    const Case cases[] = {
        { "a#{!0xFF00FF00=2}b#{!2}c", { run, run, 0xFF00FF00 } },
        { "#{!1}a#{!3}b", { 0xFFFFFF00, 0 } },
        { "#{!0xFFFF0000}a#{!}b", { 0xFFFF0000, run } },
        { "#{!4278190335}a", { 0xFF0000FF } },
        { "#{star}#{!0xFF00FF00}#{star}", { run, 0xFF00FF00 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Colors(*Lay(c.text, run)), c.colors) << c.text;
    // The first case above stored green in entry 2 of its own run; here the entry is 0 again, so
    // nothing was carried over.
    EXPECT_EQ(Colors(*Lay("#{!2}a", run)), std::vector<uint32_t> { 0u }) << "each run starts from the shared palette";

    Lay("#{!0xFF123456}x#{~2}");
    EXPECT_EQ(TextColor, 0xFF123456u) << "the colour a run leaves is where the next starts";
    EXPECT_EQ(TextShadowType, 2);

    IntrusivePtr<SceneNode> gradient = Lay("#{!0xFFFF0000!0xFF0000FF}ab");
    // Two colours fill the first two corners and the others become 0.
    for (const IntrusivePtr<SceneNode>& glyph : Children(*gradient))
        EXPECT_EQ(glyph->GetGeometry().colors, (std::array<uint32_t, 4> { 0xFFFF0000, 0xFF0000FF, 0, 0 }));
    EXPECT_EQ(font->CreateGlyph('a', run, -1, 0)->GetGeometry().colors[2], run) << "the run clears the gradient";
}

TEST_F(MarkedUpText, ThePenFollowsTabsAdvancesAndLineBreaks)
{
    float a = Width('a');
    struct Case {
        const char* text;
        float x;
    };
    // Glyph positions are middles, so half of a's width is added to where the pen stands. The
    // advances 10 and 5 add up to 15, "^^" takes a fraction of the screen's width (0.5 * 160 =
    // 80), and an oversized advance is held at 1000000.
    const Case cases[] = {
        { "#{^50}a", 50 + a / 2 },
        { "#{<10}#{*5}a", 15 + a / 2 },
        { "#{^^0.5}a", std::floor(0.5f * kTextBlockWidth) + a / 2 },
        { "#{^-20}a", -20 + a / 2 },
        { "#{<99999999999}a", 1000000 + a / 2 },
    };
    for (const Case& c : cases) {
        std::vector<IntrusivePtr<SceneNode>> glyphs = Children(*Lay(c.text));
        ASSERT_EQ(glyphs.size(), 1u) << c.text;
        EXPECT_FLOAT_EQ(glyphs[0]->GetPosition().x, c.x) << c.text;
        EXPECT_FLOAT_EQ(glyphs[0]->GetPosition().z, -0.02f) << c.text;
    }

    auto parent = MakeCounted<SceneNode>();
    parent->SetLayer(7, false);
    // The line break sends the pen back to 0 and one line height down, with y growing downwards.
    // "#{~0}" gives c a shadow, which is a child of the glyph, and "#{~}" returns to the -1 passed
    // in, so d has none.
    LayoutTextRun(font, "a\nb#{~0}c#{~}d", parent.Get(), kWhite, 0xFF000000, -1, true);
    std::vector<IntrusivePtr<SceneNode>> glyphs = Children(*parent);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[1]->GetPosition().y, font->lineHeight + font->GetCharacter('b').height / 2);
    EXPECT_FLOAT_EQ(glyphs[1]->GetPosition().x, Width('b') / 2);
    EXPECT_EQ(glyphs[2]->GetLayer(), 7);
    EXPECT_TRUE(glyphs[2]->HasChildren()) << "shadow on";
    EXPECT_FALSE(glyphs[3]->HasChildren()) << "back to the run's shadow";
}

TEST_F(MarkedUpText, MalformedCodesAreDrawnNeverFatal)
{
    const std::string texts[] = { "#{", "#{}", "x#{", "#{!", "#{!}", "#{!=}", "#{!0x=9}", "#{!!!!!!!!}",
        "#{!99999999999999999999999}x", "#{!-1!-2!-3!-4!-5}x", "#{^^1e308}x", "#{^^nan}x", "#{^^-inf}x",
        "#{<-99999999999}x", "#{~7}x", "#{~}", "#{coin|nan}x", "#{coin|1e40}x", "#{:}", "#{:|}", "#{:probe|}",
        "#{:probe|#{:probe|x}}", "#[", "#[!", "#[^", "#[@99999]x", "#[*7]x", "#[^-99999999999]x", "#[!-1]#[]x\n",
        "#{!0xFF\n}x", "\r\n\n\r\r", std::string("a\0#{\0}b", 7) };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto block = MakeCounted<SceneNode>();
        EXPECT_TRUE(BuildTextBlock(text, block, 0, kWhite, 0, 0xFF000000));
        Vector2 min;
        Vector2 max;
        // Values such as nan, inf or 1e308 in a code must not reach a node's position, where they
        // would make the bounds infinite or undefined.
        block->GetBounds(min, max, true, false);
        EXPECT_TRUE(std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(max.x) && std::isfinite(max.y));
        // The results are not looked at: for these texts it is enough that both functions return.
        StripMarkup(text, kStripAll);
        WordWrap(text, 50, font, 3, nullptr, nullptr);
    }
}

// Builds a block and sorts the root's children into paragraphs and bars. A bar has a picture of
// its own and therefore a width above 0, while a paragraph only holds glyphs and has none. With
// baking on, the picture belongs to the root instead.
struct Block {
    IntrusivePtr<SceneNode> root { MakeCounted<SceneNode>() };
    std::vector<IntrusivePtr<SceneNode>> paragraphs;
    std::vector<IntrusivePtr<SceneNode>> bars;
    float width { 0 };

    explicit Block(const std::string& text)
    {
        // gtest's fatal assertions cannot be used in a constructor, so a failed build is only
        // recorded and the test goes on.
        EXPECT_TRUE(BuildTextBlock(text, root, 0, kWhite, -1, 0));
        for (const IntrusivePtr<SceneNode>& child : Children(*root))
            (child->GetGeometry().width > 0 ? bars : paragraphs).push_back(child);
    }

    // The paragraph's drawn extent within the block.
    void Extent(size_t index, Vector2& min, Vector2& max) const
    {
        // The bounds are in the paragraph's own coordinates, so its position is added to compare
        // paragraphs with each other. An index that does not exist throws instead of reading past
        // the end.
        paragraphs.at(index)->GetBounds(min, max, false, true);
        const Vector3& at = paragraphs[index]->GetPosition();
        min = min + Vector2(at.x, at.y);
        max = max + Vector2(at.x, at.y);
    }
};

TEST_F(MarkedUpText, ParagraphsAlignStackAndGetBars)
{
    Block aligned("#[*0]ab\n#[*2]c\nlonger line");
    ASSERT_EQ(aligned.paragraphs.size(), 3u);
    Vector2 min[3];
    Vector2 max[3];
    for (size_t i = 0; i < 3; ++i)
        aligned.Extent(i, min[i], max[i]);
    // The block is 2 wider than its widest paragraph, here the third. The centred and the
    // right-aligned paragraph are placed within that width.
    float width = max[2].x - min[2].x + 2;
    EXPECT_NEAR((min[0].x + max[0].x) / 2, width / 2, 1.0f) << "centred on the block";
    EXPECT_FLOAT_EQ(max[1].x, width) << "right edge on the block's width";
    EXPECT_NEAR(min[2].x, 0, 0.001f);
    EXPECT_NEAR(min[0].y, 0, 0.001f);
    EXPECT_FLOAT_EQ(min[1].y, max[0].y) << "stacked";
    EXPECT_TRUE(aligned.bars.empty());

    // "#[^]" takes back the line break, so B shares A's line, while "#[^5]" starts C 5 below the
    // bottom of B.
    Block sameLine("A\n#[^]B\n#[^5]C");
    Vector2 a, aMax, b, bMax, c, cMax;
    sameLine.Extent(0, a, aMax);
    sameLine.Extent(1, b, bMax);
    sameLine.Extent(2, c, cMax);
    EXPECT_FLOAT_EQ(b.y, a.y) << "B on A's line";
    EXPECT_FLOAT_EQ(c.y, bMax.y + 5);

    struct Case {
        const char* text;
        size_t bars;
        uint32_t color;
    };
    // -2147483648 is 0x80000000 written as a signed number. 0xFFFFFF has no alpha and so gives no
    // bar, and an empty "#[!]" cancels the bar set before it.
    const Case cases[] = {
        { "#[!0x80000000]A", 1, 0x80000000 },
        { "#[!-2147483648]A", 1, 0x80000000 },
        { "#[!0xFFFFFF]A", 0, 0 },
        { "#[!0x80000000]#[!]A", 0, 0 },
        // An unclosed code takes the rest of the line.
        { "A#[!0xFF0000FF", 1, 0xFF0000FF },
    };
    for (const Case& test : cases) {
        Block block(test.text);
        ASSERT_EQ(block.bars.size(), test.bars) << test.text;
        if (test.bars == 0)
            continue;
        Vector2 textMin;
        Vector2 textMax;
        block.Extent(0, textMin, textMax);
        const SpriteGeometry& g = block.bars[0]->GetGeometry();
        EXPECT_EQ(g.colors[0], test.color);
        // The bar covers the block's full width, which for a single paragraph is the text's width
        // plus 2.
        EXPECT_FLOAT_EQ(g.width, textMax.x - textMin.x + 2);
        EXPECT_FLOAT_EQ(g.height, textMax.y - textMin.y);
    }

    Block trailing("A\n");
    ASSERT_EQ(trailing.paragraphs.size(), 2u);
    Vector2 emptyMin;
    Vector2 emptyMax;
    trailing.Extent(1, emptyMin, emptyMax);
    EXPECT_FLOAT_EQ(emptyMax.y - emptyMin.y, font->GetCharacter(' ').height) << "an empty line is a space high";
    EXPECT_FALSE(BuildTextBlock("", MakeCounted<SceneNode>(), 0, kWhite, -1, 0));
}

TEST_F(MarkedUpText, BakedBlocksAreOneTexture)
{
    BakeTextBlocks = true;
    // Measuring while baking is on must give the plain text width and leave the switch as it found
    // it.
    Vector2 size = MeasureText(font, "ab");
    EXPECT_FLOAT_EQ(size.x, font->GetTextWidth("ab")) << "measuring never bakes";
    EXPECT_TRUE(BakeTextBlocks);
    Block baked("ab\n#[!0x80000000]c");
    // Switched off as soon as the block is built; left on, later tests would find a texture where
    // they look for glyph nodes.
    BakeTextBlocks = false;
    EXPECT_TRUE(baked.root->GetTexture()) << "painted into the block's own texture";
    int drawn = 0;
    // The descendants may be missing altogether once everything is painted, so the pointer is
    // tested first.
    if (IntrusivePtr<HierarchyNode::Attachment> below = baked.root->CollectDescendants()) {
        for (const IntrusivePtr<HierarchyNode>& node : below->Nodes())
            drawn += DynamicPtrCast<SceneNode>(node)->GetGeometry().width > 0 ? 1 : 0;
    }
    EXPECT_EQ(drawn, 0) << "the painted glyphs and bars are gone";
}

TEST_F(MarkedUpText, WordWrapTokensAndLines)
{
    std::vector<std::string> tokens;
    WordWrap("Hello, world... (yes) well-known #{!0xFF}x\n\"Quote\" don't", 0, font, 0, nullptr, &tokens);
    // Only the first of several full stops stays with its word; the rest form a token together
    // with the following space. A hyphen does not split a word but an apostrophe does, and a
    // colour code is a token of its own.
    EXPECT_EQ(tokens, (std::vector<std::string> { "Hello,", " ", "world.", ".. ", "(yes)", " ", "well-known", " ",
                          "#{!0xFF}", "x", "\n", "\"Quote\"", " ", "don", "'t" }));
    tokens.clear();
    // Bytes above 0x7F count as letters, so each word stays whole instead of breaking up at every
    // byte.
    WordWrap("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0", 0, font, 0, nullptr, &tokens);
    EXPECT_EQ(tokens, (std::vector<std::string> { "\xCF\xF0\xE8\xE2\xE5\xF2,", " ", "\xEC\xE8\xF0" }));

    float abc = font->GetTextWidth("abc");
    float space = Width(' ');
    ASSERT_GT(space, 1);
    std::vector<std::string> lines;
    // The limit leaves room for "abc" and half a space, so "def" moves to the next line and the
    // space at the break is dropped. The returned text ends each line with "\n", while the
    // collected lines have none.
    EXPECT_EQ(WordWrap("abc def", abc + space / 2, font, 0, &lines, nullptr), "abc\ndef\n");
    EXPECT_EQ(lines, (std::vector<std::string> { "abc", "def" }));

    struct Case {
        const char* text;
        float width;
        size_t maxWordLength;
        const char* expected;
    };
    // A word wider than the limit is kept whole, but maxWordLength cuts one even when there is
    // room. A width of 0 breaks only at line ends, and "\r\n", "\r" and "\n" each count as one.
    // Codes take no width: the coloured "abc" still fits a limit of abc plus half a space.
    const Case cases[] = {
        { "abc def", abc * 3, 0, "abc def\n" },
        { "abcdefghijkl xy", abc, 0, "abcdefghijkl\nxy\n" },
        { "abcdefghijkl", abc * 10, 4, "abcd...\n" },
        { "a b\r\nc\rd", 0, 0, "a b\nc\nd\n" },
        { "#{!0xFFFF0000}abc def", abc + space / 2, 0, "#{!0xFFFF0000}abc\ndef\n" },
        { "", 100, 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordWrap(c.text, c.width, font, c.maxWordLength, nullptr, nullptr), c.expected) << c.text;
}

TEST_F(MarkedUpText, HintBoxesAndTheHintBesideTheCursor)
{
    auto text = MakeCounted<SceneNode>();
    LayoutTextRun(font, "Hint", text.Get(), kWhite, 0, -1, true);
    Vector2 min;
    Vector2 max;
    text->GetBounds(min, max, false, true);
    Vector2 size;
    IntrusivePtr<SceneNode> boxed = CreateBoxedTextNode(text, size);
    EXPECT_EQ(boxed, text) << "text from the origin needs no shift";
    // The returned size is that of the text alone; the padding appears only in the box, which is
    // added to the same node as its last child.
    EXPECT_FLOAT_EQ(size.x, max.x - min.x);
    std::vector<IntrusivePtr<SceneNode>> children = Children(*text);
    // The hint box's picture, untinted, stretched over the box: opaque, so nothing under a hint shows through.
    const SpriteGeometry& box = children.back()->GetGeometry();
    EXPECT_EQ(children.back()->GetTextureName(), kHintBoxPicture);
    EXPECT_EQ(box.colors[0], 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(box.displayWidth, size.x + HintPadding.x);
    EXPECT_FLOAT_EQ(box.displayHeight, size.y + HintPadding.y);
    HGE* hge = SceneGraph::Instance()->GetEngine();
    const HTEXTURE handle = children.back()->GetTexture()->GetHandle();
    ASSERT_TRUE(handle);
    const int pixels = hge->Texture_GetWidth(handle, true) * hge->Texture_GetHeight(handle, true);
    const uint32_t* argb = hge->Texture_Lock(handle, true);
    ASSERT_TRUE(argb);
    // Pixels are ARGB, so the top byte is the alpha.
    EXPECT_TRUE(std::all_of(argb, argb + pixels, [](uint32_t pixel) { return pixel >> 24 == 0xFF; }));
    hge->Texture_Unlock(handle);
    EXPECT_FLOAT_EQ(children.back()->GetPosition().z, 0.01f) << "behind the text";

    auto centred = MakeCounted<SceneNode>();
    // The text now starts at -40, so it has to be moved. That takes a new parent node, which is
    // why the result differs from the node passed in.
    LayoutTextRun(font, "#{^-40}Hint", centred.Get(), kWhite, 0, -1, true);
    IntrusivePtr<SceneNode> shifted = CreateBoxedTextNode(centred, size);
    EXPECT_NE(shifted, centred);
    shifted->GetBounds(min, max, false, true);
    EXPECT_FLOAT_EQ(min.x, 0) << "the box starts at the origin";

    // Baked, the text is the node's own picture: it gets its box all the same.
    BakeTextBlocks = true;
    auto baked = MakeCounted<SceneNode>();
    BuildTextBlock("Hint\nsecond line", baked, 0, kWhite, -1, 0);
    BakeTextBlocks = false;
    ASSERT_TRUE(baked->GetTexture());
    Vector2 bakedSize;
    IntrusivePtr<SceneNode> bakedBox = CreateBoxedTextNode(baked, bakedSize);
    // A baked block has no glyph children to measure, so the size has to come from the root's own
    // picture.
    EXPECT_FLOAT_EQ(bakedSize.x, baked->GetGeometry().width);
    EXPECT_FLOAT_EQ(bakedSize.y, baked->GetGeometry().height);
    bakedBox->GetBounds(min, max, true, true);
    EXPECT_FLOAT_EQ(max.x - min.x, bakedSize.x + HintPadding.x) << "the box around the picture";

    Vector2 tiny;
    auto empty = MakeCounted<SceneNode>();
    EXPECT_EQ(CreateBoxedTextNode(empty, tiny), empty);
    EXPECT_TRUE(Children(*empty).empty()) << "no box around nothing";

    GameMouse mouse;
    auto extra = MakeCounted<SceneNode>();
    HintView::Show(mouse, "Hint", extra);
    ASSERT_TRUE(mouse.GetHintNode());
    EXPECT_EQ(mouse.GetHintText(), "Hint");
    EXPECT_TRUE(extra->GetParent()) << "the extra node stands beside the text";
    auto second = MakeCounted<SceneNode>();
    // With the same text and an unmoved cursor the call does not attach the new node, and second
    // stays without a parent.
    HintView::Show(mouse, "Hint", second);
    EXPECT_FALSE(second->GetParent()) << "the cursor did not move: no extra node";
    HintView::Show(mouse, "", nullptr);
    ASSERT_TRUE(mouse.GetHintNode()) << "an empty hint clears the text";
    EXPECT_EQ(mouse.GetHintText(), "");
}

TEST_F(MarkedUpText, ALanguageTextBlockOnScreen)
{
    std::string text = LanguageResources::Instance()->GetText("Text.sample");
    ASSERT_NE(text.find("#{:probe|"), std::string::npos);
    Block block(text);
    ASSERT_EQ(block.paragraphs.size(), 4u);
    ASSERT_EQ(block.bars.size(), 1u);
    float width = block.bars[0]->GetGeometry().width;
    // The scene's origin is the middle of the picture, so 80 and 40 are subtracted to bring the
    // block's corner to pixel (8, 6).
    block.root->SetPosition(kLeft - kTextBlockWidth / 2.0f, kTop - kTextBlockHeight / 2.0f, 0);
    graph->RegisterNode(block.root, true, true);
    std::vector<uint32_t> screen = RenderFrame(graph, 0xFF000000);
    // Taken out before the size is asserted, so a failure there cannot leave the block registered
    // in the graph.
    graph->UnregisterNode(block.root, true, true, false);
    ASSERT_EQ(screen.size(), static_cast<size_t>(kTextBlockWidth) * kTextBlockHeight);

    auto pixel = [&](int x, int y) { return screen.at(static_cast<size_t>(y) * kTextBlockWidth + x); };
    auto channel = [](uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); };
    int line = static_cast<int>(font->lineHeight);
    // Counts the pixels of one text row that pass the test, between two columns. Rows are line
    // heights counted from kTop, which holds as long as each paragraph is a single line; a row
    // beyond the picture throws through at().
    auto count = [&](int row, int left, int right, auto test) {
        int found = 0;
        for (int y = kTop + row * line; y < kTop + (row + 1) * line; ++y) {
            for (int x = left; x < right; ++x)
                found += test(pixel(x, y)) ? 1 : 0;
        }
        return found;
    };
    int right = kLeft + static_cast<int>(width);

    // Line 1: red text and a white icon on a dark blue bar as wide as the block.
    int mid = kTop + line / 2;
    // The bar ends at right, so 2 pixels before it the blue must show and 2 pixels after it the
    // black background.
    EXPECT_NEAR(channel(pixel(right - 2, mid), 0), 0x80, 4) << "the bar reaches the block's right edge";
    EXPECT_EQ(pixel(right + 2, mid) & 0xFFFFFF, 0u);
    int red = kLeft + static_cast<int>(font->GetTextWidth("Red"));
    EXPECT_GT(count(0, kLeft, red, [&](uint32_t c) { return channel(c, 16) > 150 && channel(c, 8) < 60; }), 5);
    // The icon starts one space after "Red", and half a line further in should lie inside the
    // square.
    int icon = red + static_cast<int>(Width(' '));
    EXPECT_EQ(pixel(icon + line / 2, mid) & 0xFFFFFF, 0xFFFFFFu) << "the icon";

    // Line 2: green text against the right edge.
    auto green = [&](uint32_t c) { return channel(c, 8) > 150 && channel(c, 16) < 60 && channel(c, 0) < 60; };
    EXPECT_GT(count(1, right - 6, right, green), 0);
    EXPECT_EQ(count(1, kLeft, kLeft + static_cast<int>(width) / 3, green), 0);

    // Line 3: red at the top of the glyphs, blue at their bottom.
    int top = 0;
    int bottom = 0;
    for (int x = kLeft; x < right; ++x) {
        // Samples a quarter of a line below the row's top and a quarter above its bottom. Red and
        // blue must differ by more than 40, so the blended middle of the gradient does not count
        // for either side.
        uint32_t upper = pixel(x, kTop + 2 * line + line / 4);
        uint32_t lower = pixel(x, kTop + 3 * line - line / 4);
        top += channel(upper, 16) > channel(upper, 0) + 40 ? 1 : 0;
        bottom += channel(lower, 0) > channel(lower, 16) + 40 ? 1 : 0;
    }
    EXPECT_GT(top, 0);
    EXPECT_GT(bottom, 0);

    // Line 4: the link the handler made, in its own colour.
    EXPECT_GT(count(3, kLeft, right, [&](uint32_t c) { return channel(c, 0) > 150 && channel(c, 16) < 60; }), 5);
    // The handler's cyan has no red, so a strongly red pixel here would come from characters in
    // the white text colour, as when the link's code is drawn as it stands.
    EXPECT_EQ(count(3, kLeft, right, [&](uint32_t c) { return channel(c, 16) > 150; }), 0) << "no code drawn as text";
}

}
