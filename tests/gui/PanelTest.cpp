/*
 * Builds panel styles from small XML texts and checks the nodes made from them by position, size,
 * texture rectangle and colour. A GUIPanel first fills in missing parts by mirroring, then
 * CreateNode lays corners, sides, ornaments and background around a rectangle centred on the
 * origin. The later tests go through NodeTemplateCache, which finds a style by name for a panel
 * element and also builds frames from a sample node. Parts are read by child index, so the order
 * in which they are added is part of what is tested.
 */
#include "gui/GUIPanel.h"
#include "gui/NodeTemplateCache.h"
#include "media/SceneGraph.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

// Gives one part of each sort and leaves the opposite ones to mirroring. Meshes without an anchor
// are anchored at their middle, the 4 by 20 side at (2, 10). The sizes differ so that each sum in
// the tests can be told apart.
constexpr const char* kBoxStyle = "<panel name='box'>"
                                  "<corner_lt><mesh width='10' height='8' anchorx='0' anchory='0'/></corner_lt>"
                                  "<side_l><mesh width='4' height='20'/></side_l>"
                                  "<side_t filltype='0'><mesh width='30' height='4'/></side_t>"
                                  "<center_l><mesh width='6' height='12'/></center_l>"
                                  "<center filltype='1'><mesh width='16' height='16'/></center>"
                                  "</panel>";

class Panels : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    NodeTemplateCache* cache { NodeTemplateCache::Instance() };

    IntrusivePtr<GUIPanel> Style(const std::string& xml)
    {
        return MakeCounted<GUIPanel>(*ParseXmlText(xml));
    }
    // Children are taken in the order they were added. An index past the end throws from at()
    // instead of reading beyond the list.
    static IntrusivePtr<SceneNode> Part(const SceneNode& panel, size_t index)
    {
        return DynamicPtrCast<SceneNode>(panel.GetChildren()->Nodes().at(index));
    }
    // The child list is asked for only when there is one, so a node without children counts as
    // zero parts.
    static size_t PartCount(const SceneNode& panel) { return panel.HasChildren() ? panel.GetChildren()->Size() : 0; }
};

TEST_F(Panels, OneCornerMirrorsIntoFour)
{
    IntrusivePtr<GUIPanel> style = Style(kBoxStyle);
    EXPECT_EQ(style->name, "box");
    struct Case {
        int32_t part;
        bool flipHorizontal;
        bool flipVertical;
        float anchorX;
        float anchorY;
    };
    // A mirrored part's anchor is its size less the source's anchor: the corner is 10 by 8 with
    // its anchor at (0, 0), so the right bottom one has (10, 8). Parts anchored at their middle
    // keep their anchor, as the right side does with 4 - 2 = 2.
    const Case cases[] = {
        { GUIPanel::kCornerLeftTop, false, false, 0, 0 },
        { GUIPanel::kCornerRightTop, true, false, 10, 0 },
        { GUIPanel::kCornerLeftBottom, false, true, 0, 8 },
        { GUIPanel::kCornerRightBottom, true, true, 10, 8 },
        { GUIPanel::kSideRight, true, false, 2, 10 },
        { GUIPanel::kSideBottom, false, true, 15, 2 },
        { GUIPanel::kCenterRight, true, false, 3, 6 },
    };
    for (const Case& c : cases) {
        IntrusivePtr<SceneNode> part = style->GetPart(c.part);
        ASSERT_TRUE(part) << c.part;
        const SpriteGeometry& g = part->GetGeometry();
        EXPECT_EQ(g.flipHorizontal, c.flipHorizontal) << c.part;
        EXPECT_EQ(g.flipVertical, c.flipVertical) << c.part;
        EXPECT_FLOAT_EQ(g.anchorX, c.anchorX) << c.part;
        EXPECT_FLOAT_EQ(g.anchorY, c.anchorY) << c.part;
    }
    // The left ornament is mirrored to the right but not turned into a top or bottom one.
    EXPECT_FALSE(style->GetPart(GUIPanel::kCenterTop));
    EXPECT_FALSE(style->GetPart(GUIPanel::kCenterBottom));

    // An extent is the length two neighbouring corners take from the side between them. On the
    // left that is 8 below the top anchor and 8 above the bottom one, and along the top 10 + 10.
    EXPECT_FLOAT_EQ(style->GetLeftExtent(), 16);
    EXPECT_FLOAT_EQ(style->GetRightExtent(), 16);
    EXPECT_FLOAT_EQ(style->GetTopExtent(), 20);
    EXPECT_FLOAT_EQ(style->GetBottomExtent(), 20);
    EXPECT_FLOAT_EQ(style->GetLeftSideOffset(), 0);
    EXPECT_FLOAT_EQ(style->GetTopSideOffset(), 0);
    EXPECT_EQ(style->GetCenterFillType(), 1);
    EXPECT_EQ(style->GetTopBottomFillType(), 0);
    EXPECT_EQ(style->GetLeftRightFillType(), 1);
}

TEST_F(Panels, UnevenCornersGiveSideOffsets)
{
    IntrusivePtr<GUIPanel> style
        = Style("<panel><corner_lt><mesh width='10' height='12' anchorx='2' anchory='2'/></corner_lt>"
                "<corner_lb><mesh width='6' height='6' anchorx='0' anchory='4'/></corner_lb></panel>");
    EXPECT_FLOAT_EQ(style->GetLeftExtent(), 14) << "10 below the top anchor, 4 above the bottom one";
    // Half the difference of the two corners' reach, (10 - 4) / 2, which is how far the middle of
    // the left side lies below the panel's middle.
    EXPECT_FLOAT_EQ(style->GetLeftSideOffset(), 3);
    // The upper corner reaches 10 - 2 = 8 right of its anchor, and its mirror image 8 left of its
    // own. The lower corner has its anchor at 0, so it gives its full width of 6 twice.
    EXPECT_FLOAT_EQ(style->GetTopExtent(), 8 + 8);
    EXPECT_FLOAT_EQ(style->GetBottomExtent(), 6 + 6);
}

TEST_F(Panels, FaultyStylesAreStillMade)
{
    IntrusivePtr<GUIPanel> empty = Style("<panel name='x'/>");
    EXPECT_TRUE(log->ContainsAtLevel("Invalid GUIPanel found", LogLevelWarning.value));
    // A style without parts is returned before its name is taken over, so it cannot be told by
    // name later.
    EXPECT_EQ(empty->name, "");

    IntrusivePtr<GUIPanel> style = Style("<panel name='y'><corner_xx/><corner_lt><mesh width='2' height='2'/>"
                                         "</corner_lt></panel>");
    EXPECT_TRUE(log->ContainsAtLevel("GUIPanel: invalid tag found: corner_xx", LogLevelWarning.value));
    // The unknown tag is skipped with a warning and the rest of the style is still read and
    // mirrored.
    EXPECT_TRUE(style->GetPart(GUIPanel::kCornerRightBottom));
}

TEST_F(Panels, PartsArePlacedAroundTheRectangle)
{
    IntrusivePtr<SceneNode> panel
        = Style(kBoxStyle)->CreateNode(100, 60, 0xFF112233, 0xFF00FF00, nullptr, Vector2(), Vector2());
    // Corners are children 0 to 3, the left and right sides 4 and 5, top and bottom 6 and 7, the
    // ornaments 8 and 9, and the background comes last. The other tests count on this order.
    ASSERT_EQ(PartCount(*panel), 11u);
    EXPECT_EQ(Part(*panel, 0)->GetPosition(), Vector3(-50, -30, -1.0f));
    EXPECT_EQ(Part(*panel, 3)->GetPosition(), Vector3(50, 30, -1.0f));

    IntrusivePtr<SceneNode> left = Part(*panel, 4);
    // The corners leave 60 - 16 = 44 for a side whose texture is 20 high. The anchor stays 10 down
    // the texture, so the node moves up by (44 - 20) / 2 = 12 and covers -22 to 22.
    EXPECT_EQ(left->GetPosition(), Vector3(-50, -12, -0.999f)) << "moved up by half the shortfall";
    // With fill type 1 the texture rectangle grows along with the displayed height, unlike the top
    // side below.
    EXPECT_FLOAT_EQ(left->GetGeometry().height, 44);
    EXPECT_FLOAT_EQ(left->GetGeometry().displayHeight, 44);

    IntrusivePtr<SceneNode> top = Part(*panel, 6);
    EXPECT_EQ(top->GetPosition(), Vector3(0, -30, -0.999f));
    EXPECT_FLOAT_EQ(top->GetGeometry().width, 30) << "fill type 0 keeps the texture rectangle";
    // The panel's 100 less the top extent of 20.
    EXPECT_FLOAT_EQ(top->GetGeometry().displayWidth, 80);

    // The ornaments' depth of -1.001 differs from that of the corners and the sides, which keeps
    // the three groups apart.
    EXPECT_EQ(Part(*panel, 8)->GetPosition(), Vector3(-50, 0, -1.001f));
    EXPECT_EQ(Part(*panel, 9)->GetPosition(), Vector3(50, 0, -1.001f));
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(Part(*panel, i)->GetGeometry().colors[0], 0xFF00FF00u) << i;
    // The colour goes to the parts; the node that holds them stays white.
    EXPECT_EQ(panel->GetGeometry().colors[0], 0xFFFFFFFFu);

    IntrusivePtr<SceneNode> background = Part(*panel, 10);
    const SpriteGeometry& g = background->GetGeometry();
    // The background takes the third argument as its colour, not the fourth one that the other
    // parts share.
    EXPECT_EQ(g.colors[2], 0xFF112233u);
    EXPECT_FLOAT_EQ(g.width, 100);
    EXPECT_FLOAT_EQ(g.anchorY, 30);
    EXPECT_FLOAT_EQ(g.displayHeight, 60);
}

TEST_F(Panels, LongSidesAreCutFromTheMiddleOfTheirTexture)
{
    IntrusivePtr<GUIPanel> style = Style("<panel><corner_lt><mesh width='10' height='8' anchorx='0' anchory='0'/>"
                                         "</corner_lt><side_l><mesh width='4' height='40'/></side_l></panel>");
    IntrusivePtr<SceneNode> panel = style->CreateNode(100, 36, 0, 0xFFFFFFFF, nullptr, Vector2(), Vector2());
    IntrusivePtr<SceneNode> left = Part(*panel, 4);
    const SpriteGeometry& g = left->GetGeometry();
    // The corners leave 36 - 16 = 20 of a texture 40 high, so (40 - 20) / 2 = 10 is cut off at
    // either end. The anchor becomes half of what is left, and the position needs no shift.
    EXPECT_FLOAT_EQ(g.textureY, 10);
    EXPECT_FLOAT_EQ(g.height, 20);
    EXPECT_FLOAT_EQ(g.anchorY, 10);
    EXPECT_FLOAT_EQ(g.displayHeight, 20);
    EXPECT_EQ(left->GetPosition(), Vector3(-50, 0, -0.999f));
}

TEST_F(Panels, ShortPanelsLeaveOutTheirSides)
{
    IntrusivePtr<SceneNode> panel
        = Style(kBoxStyle)->CreateNode(100, 16, 0, 0xFFFFFFFF, nullptr, Vector2(), Vector2());
    // The corners alone use up 8 + 8 = 16, which leaves a side length of 0. A background colour of
    // 0 means that no background node is made.
    EXPECT_EQ(PartCount(*panel), 6u) << "corners, top and bottom; no left or right side, no ornaments, no background";

    IntrusivePtr<SceneNode> middling
        = Style(kBoxStyle)->CreateNode(100, 27, 0, 0xFFFFFFFF, nullptr, Vector2(), Vector2());
    // Here 27 - 16 = 11 is left, enough for the sides but not for ornaments 12 high.
    EXPECT_EQ(PartCount(*middling), 8u) << "sides of 11 are shorter than the ornaments' 12";
}

TEST_F(Panels, DefaultSizesHiddenPartsAndBackgroundOffsets)
{
    std::string wideStyle = kBoxStyle;
    // The attribute goes in before the first '>', which ends the panel's own tag. The style's 200
    // then wins over the 100 passed to CreateNode, putting the right corner at x = 100.
    wideStyle.insert(wideStyle.find('>'), " default_widht='200'");
    IntrusivePtr<GUIPanel> wide = Style(wideStyle);
    IntrusivePtr<SceneNode> panel = wide->CreateNode(100, 60, 0, 0xFFFFFFFF, nullptr, Vector2(), Vector2());
    EXPECT_EQ(Part(*panel, 1)->GetPosition(), Vector3(100, -30, -1.0f));

    std::set<int32_t> hidden { GUIPanel::kCornerRightBottom };
    // A hidden part gets no placeholder, so the parts after it move down by one index. The
    // background grows by the offsets on both sides: 100 + 5 + 5 = 110 and 60 + 4 + 4 = 68.
    panel = Style(kBoxStyle)->CreateNode(100, 60, 0xFF000000, 0xFFFFFFFF, &hidden, Vector2(-5, -4), Vector2(5, 4));
    ASSERT_EQ(PartCount(*panel), 10u);
    EXPECT_EQ(Part(*panel, 2)->GetPosition(), Vector3(-50, 30, -1.0f));
    EXPECT_EQ(Part(*panel, 3)->GetPosition().z, -0.999f) << "the left side follows the three corners";
    IntrusivePtr<SceneNode> background = Part(*panel, 9);
    EXPECT_FLOAT_EQ(background->GetGeometry().displayWidth, 110);
    EXPECT_FLOAT_EQ(background->GetGeometry().displayHeight, 68);
    EXPECT_EQ(background->GetPosition(), Vector3(-5, -4, 0));
}

TEST_F(Panels, PanelElements)
{
    // Names are matched with their case, so "Box" does not find "box".
    cache->AddPanel(Style(kBoxStyle));
    EXPECT_FALSE(cache->FindPanel(""));
    EXPECT_FALSE(cache->FindPanel("Box"));
    ASSERT_TRUE(cache->FindPanel("box"));

    struct Case {
        const char* xml;
        Vector3 position;
        float width;
        size_t parts;
        uint32_t background;
    };
    // Two given corners win over the width and height attributes: x from 10 to 110 gives 100 and
    // the centre 60. A single top left corner is completed from the size, 10 + 100 / 2 = 60 and 10
    // + 50 / 2 = 35. A missing bgcolor means white, and an unknown hidepart name has no effect.
    const Case cases[] = {
        { "<panel name='box' width='100' height='60' x='5' y='6' z='0.5'/>", { 5, 6, 0.5f }, 100, 11, 0xFFFFFFFF },
        { "<panel name='box' width='%0.25' height='60' bgcolor='0'/>", { 0, 0, 0 }, 200, 10, 0 },
        { "<panel name='box' width='999' height='999' bgcolor='0x80FF0000'><lefttop><x>10</x><y>10</y></lefttop>"
          "<rightbottom><x>110</x><y>60</y></rightbottom></panel>",
            { 60, 35, 0 }, 100, 11, 0x80FF0000 },
        { "<panel name='box' width='100' height='50'><topleft><x>10</x><y>10</y></topleft></panel>", { 60, 35, 0 },
            100, 11, 0xFFFFFFFF },
        { "<panel name='box' width='100' height='60'><position><x>7</x></position><hidepart>corner_rb</hidepart>"
          "<hidepart>nothing</hidepart></panel>",
            { 7, 0, 0 }, 100, 10, 0xFFFFFFFF },
    };
    for (const Case& c : cases) {
        IntrusivePtr<SceneNode> panel = cache->CreatePanelFromXml(*ParseXmlText(c.xml));
        ASSERT_TRUE(panel) << c.xml;
        EXPECT_EQ(panel->GetPosition(), c.position) << c.xml;
        // Child 1 is the right top corner, whose x is half the panel's width, so it shows which
        // width was used.
        EXPECT_EQ(Part(*panel, 1)->GetPosition().x, c.width / 2) << c.xml;
        ASSERT_EQ(PartCount(*panel), c.parts) << c.xml;
        // Without a background colour the last child is an ornament, so there is no background to
        // look at.
        if (c.background) {
            EXPECT_EQ(Part(*panel, c.parts - 1)->GetGeometry().colors[0], c.background) << c.xml;
        }
    }
    EXPECT_FALSE(cache->CreatePanelFromXml(*ParseXmlText("<panel name='other'/>")));
}

TEST_F(Panels, NodeDescriptionsAttachPanelsAndFrames)
{
    cache->AddPanel(Style(kBoxStyle));
    folder.WriteFile("corner.xml", "<node><mesh width='6' height='5'/></node>");
    // The panel with the unknown name is left out with a warning and takes no child index. The
    // frame's pieces therefore follow the one good panel directly, from child 1 on.
    std::string description = "<node><panel name='box' width='100' height='60'/><panel name='none'/>"
                              "<frame><sample>"
        + folder / "corner.xml"
        + "</sample><topleft><x>-20</x><y>-10</y></topleft><bottomright><x>20</x><y>10</y></bottomright>"
          "<bgcolor>0xFF000000</bgcolor><bgofsw>4</bgofsw><bgofsh>2</bgofsh></frame></node>";
    IntrusivePtr<SceneNode> node = cache->CreateFromXml(*ParseXmlText(description), nullptr, "");
    EXPECT_TRUE(log->ContainsAtLevel("Invalid panel found", LogLevelWarning.value));
    ASSERT_EQ(PartCount(*node), 10u) << "one panel, eight frame pieces and the frame's background";
    EXPECT_EQ(PartCount(*Part(*node, 0)), 11u);

    struct Piece {
        Vector3 position;
        Vector2 scale;
    };
    // The sample serves unmirrored for the right top corner, and a scale of -1 turns it for the
    // other places. After the corners come right, left, top and bottom, which lie at another
    // depth.
    const Piece corners[] = {
        { { 20, -10, -0.01f }, { 1, 1 } },
        { { -20, -10, -0.01f }, { -1, 1 } },
        { { 20, 10, -0.01f }, { 1, -1 } },
        { { -20, 10, -0.01f }, { -1, -1 } },
        { { 20, 0, 0 }, { 1, 1 } },
        { { -20, 0, 0 }, { -1, 1 } },
        { { 0, -10, 0 }, { 1, 1 } },
        { { 0, 10, 0 }, { 1, -1 } },
    };
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Part(*node, i + 1)->GetPosition(), corners[i].position) << i;
        EXPECT_EQ(Part(*node, i + 1)->GetScale(), corners[i].scale) << i;
    }
    const SpriteGeometry& side = Part(*node, 5)->GetGeometry();
    // The sides are stretched from the sample's last row, row 4 of 5, one texel high. Their length
    // is the frame's less one corner piece, 20 - 5 = 15 and 40 - 6 = 34.
    EXPECT_FLOAT_EQ(side.textureY, 4);
    EXPECT_FLOAT_EQ(side.height, 1);
    EXPECT_FLOAT_EQ(side.anchorY, 0.5f);
    EXPECT_FLOAT_EQ(side.displayHeight, 15);
    const SpriteGeometry& top = Part(*node, 7)->GetGeometry();
    EXPECT_FLOAT_EQ(top.width, 1);
    EXPECT_FLOAT_EQ(top.displayWidth, 34);
    IntrusivePtr<SceneNode> background = Part(*node, 9);
    // The depth lies between the corners' -0.01 and the sides' 0. The size is the frame's plus
    // bgofsw and bgofsh, 40 + 4 and 20 + 2.
    EXPECT_EQ(background->GetPosition(), Vector3(0, 0, -0.005f));
    EXPECT_FLOAT_EQ(background->GetGeometry().displayWidth, 44);
    EXPECT_FLOAT_EQ(background->GetGeometry().displayHeight, 22);
    EXPECT_EQ(background->GetGeometry().colors[0], 0xFF000000u);

    std::string narrow = "<node><frame><sample>" + folder / "corner.xml"
        + "</sample><topleft><x>-3</x></topleft><bottomright><x>3</x><y>20</y></bottomright></frame></node>";
    node = cache->CreateFromXml(*ParseXmlText(narrow), nullptr, "");
    ASSERT_EQ(PartCount(*node), 8u) << "no background without a colour";
    // The frame is 6 wide and so is the corner piece, which leaves a length of 0. The top piece is
    // still made, at index 6 because no panel comes before it.
    EXPECT_FLOAT_EQ(Part(*node, 6)->GetGeometry().displayWidth, 0);
}

}
