/*
 * Builds widget styles from small XML texts and checks the values that the style classes work out
 * for themselves. Read parses a text and hands the element to the style's constructor; the tests
 * then look at the sprite geometry of the result. Much of it concerns parts the XML leaves out:
 * caps mirrored from their partner, centres cut from a cap, and sizes taken from the mesh. The
 * last tests lay out a progress bar and check the nodes it creates.
 */
#include "gui/GUIProgressbarStyle.h"
#include "gui/GUIScrollbarStyle.h"
#include "gui/GUITabStyle.h"
#include "media/SceneGraph.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace {

class Styles : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    // Declared after folder because its initialiser uses folder, and members are built in order of
    // declaration.
    SceneGraph* graph { SceneGraphStoringIn(folder) };

    template <typename Style> IntrusivePtr<Style> Read(const std::string& xml)
    {
        IntrusivePtr<XMLElement> element = ParseXmlText(xml);
        return MakeCounted<Style>(*element);
    }
};

TEST_F(Styles, StripCapsMirrorAndTheCentreIsTheColumnRightOfTheLeftCap)
{
    auto style = Read<GUITabStyle>("<tabsheets name='tabs'>"
                                   "<tab_normal><left><mesh width='10' height='20' anchorx='3' textureoffsetx='4'/>"
                                   "</left></tab_normal>"
                                   "<tab_selected><right><mesh width='10' height='20' anchorx='3'/></right>"
                                   "<center filltype='2'><mesh width='5' height='20'/></center></tab_selected>"
                                   "</tabsheets>");
    EXPECT_EQ(style->name, "tabs");
    // The XML gives the left cap alone, so the right one is its mirror image: flipped, with the
    // anchor measured from the other side, 10 - 3 = 7.
    const GUISomeStyle::Strip& normal = style->tabImages[GUITabStyle::kTabNormal];
    ASSERT_TRUE(normal.left && normal.right && normal.center);
    EXPECT_FLOAT_EQ(normal.right->GetGeometry().anchorX, 7);
    EXPECT_TRUE(normal.right->GetGeometry().flipHorizontal);
    EXPECT_FALSE(normal.left->GetGeometry().flipHorizontal);
    // With no centre in the XML, one is cut from the texture as a single column just past the left
    // cap: offset 4 + width 10 = 14.
    const SpriteGeometry& centre = normal.center->GetGeometry();
    EXPECT_FLOAT_EQ(centre.textureX, 14);
    EXPECT_FLOAT_EQ(centre.anchorX, 0);
    EXPECT_FLOAT_EQ(centre.width, 1);
    EXPECT_FLOAT_EQ(centre.displayWidth, 1);
    EXPECT_EQ(normal.fillType, 0);

    // Mirroring works the other way too, from a right cap to a left one. A centre that is given
    // keeps its own width of 5 and its fill type.
    const GUISomeStyle::Strip& selected = style->tabImages[GUITabStyle::kTabSelected];
    ASSERT_TRUE(selected.left);
    EXPECT_TRUE(selected.left->GetGeometry().flipHorizontal);
    EXPECT_FLOAT_EQ(selected.left->GetGeometry().anchorX, 7);
    EXPECT_FLOAT_EQ(selected.center->GetGeometry().width, 5);
    EXPECT_EQ(selected.fillType, 2);

    // A state with no element stays empty; it does not borrow the images of the normal state.
    const GUISomeStyle::Strip& highlighted = style->tabImages[GUITabStyle::kTabHighlighted];
    EXPECT_FALSE(highlighted.left || highlighted.right || highlighted.center);
}

TEST_F(Styles, TabCloseButtonsAndTheirDefaults)
{
    auto style = Read<GUITabStyle>("<tabsheets name='t'>"
                                   "<closebtn_normal width='1.5' height='12'><mesh width='9' height='8'/>"
                                   "<position><x>5</x><y>-2</y></position></closebtn_normal>"
                                   "<closebtn_selected><mesh width='9' height='8'/>"
                                   "<position><x>5</x></position></closebtn_selected>"
                                   "<line filltype='1'><mesh width='4' height='4'/></line>"
                                   "<captionstyle_active>bold</captionstyle_active>"
                                   "<captionbound>3.5</captionbound><switchsound></switchsound>"
                                   "</tabsheets>");
    const GUITabStyle::CloseButton& button = style->closeButton;
    ASSERT_TRUE(button.normal && button.selected);
    // Width and height are judged separately: 1.5 is replaced by the mesh width of 9, while 12 is
    // large enough to stay.
    EXPECT_FLOAT_EQ(button.width, 9) << "below 2.0 the node's bound width";
    EXPECT_FLOAT_EQ(button.height, 12);
    // The position goes into the shared offset and the nodes themselves stay at the origin, so it
    // is not applied twice. The y of -2 comes from the normal button, as the selected one gives no
    // y.
    EXPECT_EQ(button.offset, Vector3(5, -2, 0));
    EXPECT_EQ(button.normal->GetPosition(), Vector3());
    EXPECT_EQ(button.selected->GetPosition(), Vector3());

    // Without elements of its own, the active button uses the same nodes, size and offset as the
    // plain one.
    const GUITabStyle::CloseButton& active = style->activeCloseButton;
    EXPECT_EQ(active.normal, button.normal);
    EXPECT_EQ(active.selected, button.selected);
    EXPECT_FLOAT_EQ(active.width, 9);
    EXPECT_FLOAT_EQ(active.height, 12);
    EXPECT_EQ(active.offset, Vector3(5, -2, 0));

    EXPECT_TRUE(style->line);
    EXPECT_EQ(style->lineFillType, 1);
    EXPECT_EQ(style->captionStyles[GUITabStyle::kCaptionActive], "bold");
    EXPECT_FLOAT_EQ(style->captionBound, 3.5f);
    // An empty element counts as no sound.
    EXPECT_FALSE(style->switchSound);
    EXPECT_FLOAT_EQ(MakeCounted<GUITabStyle>()->captionBound, 2.0f);
}

TEST_F(Styles, ActiveCloseButtonTakesOnlyTheMissingSelectedNode)
{
    auto style = Read<GUITabStyle>("<tabsheets>"
                                   "<closebtn_normal><mesh width='9' height='8'/></closebtn_normal>"
                                   "<closebtn_selected><mesh width='9' height='8'/></closebtn_selected>"
                                   "<closebtn_active_normal width='20' height='1'><mesh width='6' height='7'/>"
                                   "</closebtn_active_normal></tabsheets>");
    // The fallback works node by node: the normal node is the button's own, the selected one is
    // shared. The height of 1 is below the limit, so the mesh height of 7 replaces it, while the
    // width of 20 stays.
    const GUITabStyle::CloseButton& active = style->activeCloseButton;
    EXPECT_NE(active.normal, style->closeButton.normal);
    EXPECT_EQ(active.selected, style->closeButton.selected);
    EXPECT_FLOAT_EQ(active.width, 20);
    EXPECT_FLOAT_EQ(active.height, 7);
}

TEST_F(Styles, ThumbCapsHangFromTheOriginAndMirror)
{
    auto style = Read<GUIScrollbarStyle>("<scrollbar name='s' arrowheight='11' arrowwidth='12'>"
                                         "<background filltype='1'><mesh width='10' height='10'/></background>"
                                         "<indicator><mesh width='10' height='10'/></indicator>"
                                         "<arrow><mesh width='12' height='11'/></arrow>"
                                         "<cursor width='1.5'><top><mesh width='8' height='6' textureoffsety='2'/>"
                                         "</top></cursor>"
                                         "<cursor_highlighted width='0.5' height='30'><bottom>"
                                         "<mesh width='8' height='6'/></bottom></cursor_highlighted>"
                                         "</scrollbar>");
    EXPECT_EQ(style->name, "s");
    EXPECT_FLOAT_EQ(style->arrowHeight, 11);
    EXPECT_FLOAT_EQ(style->arrowWidth, 12);
    EXPECT_EQ(style->backgroundFillType, 1);
    EXPECT_EQ(style->indicatorFillType, 0);
    EXPECT_TRUE(style->arrow);
    // A missing highlighted arrow stays null and does not fall back to the plain arrow.
    EXPECT_FALSE(style->arrowHighlighted);

    const GUISomeStyle::Thumb& thumb = style->thumb;
    ASSERT_TRUE(thumb.top && thumb.bottom && thumb.center);
    // The top cap is anchored at its full height of 6 and so lies above the origin, while the
    // bottom cap, anchored at 0, lies below it. The two meet at the origin.
    EXPECT_FLOAT_EQ(thumb.top->GetGeometry().anchorY, 6);
    EXPECT_FLOAT_EQ(thumb.bottom->GetGeometry().anchorY, 0);
    EXPECT_TRUE(thumb.bottom->GetGeometry().flipVertical);
    EXPECT_FALSE(thumb.top->GetGeometry().flipVertical);
    const SpriteGeometry& centre = thumb.center->GetGeometry();
    // The centre is the single row just below the top cap in the texture: offset 2 + height 6 = 8.
    EXPECT_FLOAT_EQ(centre.textureY, 8);
    EXPECT_FLOAT_EQ(centre.anchorY, 0);
    EXPECT_FLOAT_EQ(centre.height, 1);
    EXPECT_FLOAT_EQ(centre.displayHeight, 1);
    EXPECT_FLOAT_EQ(thumb.width, 1.5f) << "kept: the threshold is 1.0";
    // A thumb's limit is lower than the 2.0 of the tab close button, so the same 1.5 is kept here.
    // The height is not given and becomes 2 * 6 = 12.
    EXPECT_FLOAT_EQ(thumb.height, 12) << "twice the top cap";

    // Here the bottom cap is the given one, so the top is derived and carries the flip. The width
    // of 0.5 is under the limit and gives way to the cap's 8.
    const GUISomeStyle::Thumb& highlighted = style->thumbHighlighted;
    ASSERT_TRUE(highlighted.top);
    EXPECT_TRUE(highlighted.top->GetGeometry().flipVertical);
    EXPECT_FLOAT_EQ(highlighted.top->GetGeometry().anchorY, 0);
    EXPECT_FALSE(highlighted.bottom->GetGeometry().flipVertical);
    EXPECT_FLOAT_EQ(highlighted.width, 8);
    EXPECT_FLOAT_EQ(highlighted.height, 30);
}

TEST_F(Styles, ProgressBarIndicatorsInFileOrder)
{
    auto style = Read<GUIProgressbarStyle>("<progressbar name='p'>"
                                           "<foreground cornerwidth='3'><mesh width='8' height='20'/></foreground>"
                                           "<indicator><static><mesh width='2' height='2'/></static></indicator>"
                                           "<indicator><animated><mesh width='2' height='2'/></animated>"
                                           "</indicator></progressbar>");
    EXPECT_EQ(style->name, "p");
    EXPECT_TRUE(style->foreground);
    EXPECT_FLOAT_EQ(style->cornerWidth, 3);
    // Each indicator element makes its own entry, even though one holds just a static node and the
    // other just an animated one.
    ASSERT_EQ(style->indicators.size(), 2u);
    EXPECT_TRUE(style->indicators[0].staticNode);
    EXPECT_FALSE(style->indicators[0].animatedNode);
    EXPECT_FALSE(style->indicators[1].staticNode);
    EXPECT_TRUE(style->indicators[1].animatedNode);
}

// The style is built after the members of Styles, so the scene graph already exists when Read
// runs. Its cap is 8 wide with the anchor at 2, which leaves 6 pixels to the right of the anchor.
class ProgressLayout : public Styles {
protected:
    IntrusivePtr<GUIProgressbarStyle> style { Read<GUIProgressbarStyle>(
        "<progressbar name='p'><foreground><mesh width='8' height='20' anchorx='2'/></foreground></progressbar>") };
    IntrusivePtr<SceneNode> node { MakeCounted<SceneNode>() };
};

TEST_F(ProgressLayout, LayoutStretchesTheInnerColumnBetweenTwoCaps)
{
    IntrusivePtr<SceneNode> container = style->LayOut(*node, 100.0f, 10.0f);
    // The height is reached by scaling the node, 10 / 20 = 0.5. The width is left unscaled,
    // because the centre part is stretched instead.
    EXPECT_EQ(node->GetScale(), Vector2(1.0f, 0.5f));
    ASSERT_TRUE(container);
    const auto& parts = container->GetChildren()->Nodes();
    ASSERT_EQ(parts.size(), 3u);
    auto left = DynamicPtrCast<SceneNode>(parts[0]);
    auto right = DynamicPtrCast<SceneNode>(parts[1]);
    auto centre = DynamicPtrCast<SceneNode>(parts[2]);
    EXPECT_EQ(left->GetPosition(), Vector3(-50, 0, 0));
    EXPECT_EQ(right->GetPosition(), Vector3(50, 0, 0));
    // The right cap is mirrored by a negative node scale, not by the flip flag that the strips
    // use.
    EXPECT_EQ(right->GetScale(), Vector2(-1, 1));
    const SpriteGeometry& g = centre->GetGeometry();
    // The centre repeats the last of the cap's columns 0 to 7. Its anchor of 0.5 is the middle of
    // that column, so it spreads evenly from -44 to 44, where the caps end: -50 + 6 and 50 - 6.
    EXPECT_FLOAT_EQ(g.textureX, 7);
    EXPECT_FLOAT_EQ(g.anchorX, 0.5f);
    EXPECT_FLOAT_EQ(g.width, 1);
    EXPECT_FLOAT_EQ(g.displayWidth, 88) << "100 less the two caps' 6 pixels right of their anchor";
}

TEST_F(ProgressLayout, ForegroundWithoutHeightLeavesTheScale)
{
    auto flat
        = Read<GUIProgressbarStyle>("<progressbar><foreground><mesh width='8' height='0'/></foreground></progressbar>");
    // A height of 0 cannot be divided by, so the scale stays at 1, yet the parts are still laid
    // out. A style with no foreground at all returns null.
    EXPECT_TRUE(flat->LayOut(*node, 100.0f, 10.0f));
    EXPECT_EQ(node->GetScale(), Vector2(1, 1));
    EXPECT_FALSE(MakeCounted<GUIProgressbarStyle>()->LayOut(*node, 100.0f, 10.0f));
}

}
