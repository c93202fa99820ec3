/*
 * Loads small icon sets written to a temporary folder and checks how icons are found, replaced,
 * sized, coloured and given a shadow. The same icon manager instance serves the whole fixture, and
 * SetUp loads the first set into it, so tests start with five icons. A spec such as "coin|24"
 * names the icon and, after the bar, an optional width; CreateIconNode turns it into a scene node
 * fitted to a text height and colour.
 */
#include "gui/IconManager.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text and shadow colours differ from the green of the rank icon, so a node's colour shows
// which of them was applied.
constexpr uint32_t kText = 0xFF112233;
constexpr uint32_t kShadow = 0x80000000;

// A 16 x 8 quad, or a disabled look of 4 x 4.
const char* const kIconManagerIcons = "<icons>"
                           "<icon name=\"Coin\"><node><mesh width=\"16\" height=\"8\"/></node>"
                           "<nodedisabled><mesh width=\"4\" height=\"4\"/></nodedisabled></icon>"
                           "<icon><name>rank</name><fixedsize>yes</fixedsize><fixedcolor>1</fixedcolor>"
                           "<node><mesh width=\"10\" height=\"20\" color=\"0xFF00FF00\"/></node></icon>"
                           "<icon name=\"flat\" fixedsize=\"true\"><node><layer>1</layer></node></icon>"
                           "<icon name=\"blank\"><unknown/></icon>"
                           "<icon/>"
                           "<other name=\"x\"><node/></other>"
                           "</icons>";

class Icons : public testing::Test {
protected:
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    // Members are initialised in this order before SetUp runs, so the messages of the first load
    // are already captured.
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    IconManager* icons { IconManager::Instance() };

    void SetUp() override
    {
        folder.WriteFile("icons.xml", kIconManagerIcons);
        ASSERT_TRUE(icons->LoadIconSet(folder / "icons.xml"));
    }
};

TEST_F(Icons, ReadsIconSetsByLowerCasedName)
{
    // The five are Coin, rank, flat, blank and the icon without a name; the element called other
    // is passed over.
    EXPECT_TRUE(log->ContainsAtLevel("Loaded icons: " + folder / "icons.xml" + ". Total: 5", LogLevelInfo.value));
    EXPECT_TRUE(log->ContainsAtLevel("Icon \"blank\" is empty", LogLevelWarning.value));
    EXPECT_TRUE(log->ContainsAtLevel("<icon> group is empty", LogLevelWarning.value));

    // The lookup ignores case and cuts the spec at the bar, while the icon keeps its name as
    // written.
    IntrusivePtr<Icon> coin = icons->FindIcon("COIN|24");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->name, "Coin");
    EXPECT_FALSE(coin->fixedSize);
    EXPECT_TRUE(coin->disabledNode);
    IntrusivePtr<Icon> rank = icons->FindIcon("rank");
    ASSERT_TRUE(rank);
    EXPECT_TRUE(rank->fixedSize) << "children replace the attributes";
    EXPECT_TRUE(rank->fixedColor);
    EXPECT_TRUE(icons->FindIcon("flat")->fixedSize);
    // An icon without a usable node is still registered, so finding an icon does not mean that it
    // can be drawn.
    EXPECT_FALSE(icons->FindIcon("blank")->CreateNode(true));
    EXPECT_TRUE(icons->FindIcon("")) << "an icon without children is kept under the empty name";
    EXPECT_FALSE(icons->FindIcon("x"));
}

TEST_F(Icons, ALaterSetReplacesIconsOfTheSameName)
{
    // "coin" takes the place of "Coin", since names are compared in lower case; only star is new,
    // which makes 5 + 1 = 6. The root element need not be called icons.
    folder.WriteFile("more.xml", "<set><icon name=\"coin\"><node><mesh width=\"2\" height=\"2\"/></node></icon>"
                                 "<icon name=\"star\"><node/></icon></set>");
    ASSERT_TRUE(icons->LoadIconSet(folder / "more.xml"));
    EXPECT_TRUE(log->ContainsAtLevel("Loaded icons: " + folder / "more.xml" + ". Total: 6", LogLevelInfo.value));
    // A text height of 0 asks for the icon's own size, here the new width of 2 and no longer 16.
    EXPECT_EQ(icons->FindIcon("Coin")->GetDisplaySize(0).x, 2);

    // A file that cannot be read leaves the icons loaded so far in place.
    EXPECT_FALSE(icons->LoadIconSet(folder / "none.xml"));
    EXPECT_TRUE(log->ContainsAtLevel("Unable to load icons from file: " + folder / "none.xml", LogLevelError.value));
    EXPECT_EQ(icons->GetIconCount(), 6u);
}

TEST_F(Icons, IconNodesFollowTheTextUnlessFixed)
{
    struct Case {
        const char* spec;
        float textHeight;
        bool enabled;
        Vector2 size;
        uint32_t color;
        float textureWidth;
    };
    // The 16 x 8 coin is scaled to the text height: 16 / 8 = 2 gives 32 x 16. A width after the
    // bar replaces only the width, an empty one counts as none, and a height of 0 means no
    // scaling. A fixed icon ignores the text height and colour but still obeys the width, so
    // "rank|5" is 5 x 20. It has no disabled look, so its normal node is used and the texture
    // width stays 10.
    const Case cases[] = {
        { "coin", 16, true, { 32, 16 }, kText, 16 },
        { "COIN|24", 16, true, { 24, 16 }, kText, 16 },
        { "coin|", 16, true, { 32, 16 }, kText, 16 },
        { "coin", 0, true, { 16, 8 }, kText, 16 },
        // The disabled look at the size of the icon's own node.
        { "coin", 16, false, { 32, 16 }, kText, 4 },
        { "rank", 16, true, { 10, 20 }, 0xFF00FF00, 10 },
        { "rank|5", 16, false, { 5, 20 }, 0xFF00FF00, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // Shadow type -1 asks for no shadow, which is why the node must have no children.
        IntrusivePtr<SceneNode> node = icons->CreateIconNode(c.spec, kText, c.textHeight, -1, kShadow, c.enabled);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetGeometry().displayWidth, c.size.x);
        EXPECT_EQ(node->GetGeometry().displayHeight, c.size.y);
        EXPECT_EQ(node->GetGeometry().colors[1], c.color);
        EXPECT_EQ(node->GetGeometry().width, c.textureWidth);
        EXPECT_FALSE(node->HasChildren());
    }
    EXPECT_FALSE(icons->CreateIconNode("missing|4", kText, 16, -1, 0, true));
    EXPECT_TRUE(log->ContainsAtLevel("Invalid Icon ID:missing|4", LogLevelWarning.value));
}

TEST_F(Icons, ShadowsAreSizedCopiesInTheShadowColour)
{
    struct Case {
        int type;
        Vector2 position;
        float sizeFactor;
    };
    // Type 0 falls to the lower right, type 1 to the lower left, type 2 is a copy enlarged by a
    // tenth around the same centre, and type 3 is an exact copy in place.
    const Case cases[] = {
        { 0, { 1, 1 }, 1 },
        { 1, { -1, 1 }, 1 },
        { 2, { 0, 0 }, 1.1f },
        { 3, { 0, 0 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (const char* spec : { "coin", "rank" }) {
            IntrusivePtr<SceneNode> node = icons->CreateIconNode(spec, kText, 16, c.type, kShadow, true);
            ASSERT_TRUE(node && node->HasChildren());
            // The shadow is the first child of the icon's node, so it moves along with it. The
            // list holds a base type, hence the checked cast.
            auto* shadow = dynamic_cast<SceneNode*>(node->GetChildren()->Nodes().front().Get());
            ASSERT_TRUE(shadow);
            EXPECT_EQ(shadow->GetPosition().x, c.position.x);
            EXPECT_EQ(shadow->GetPosition().y, c.position.y);
            EXPECT_FLOAT_EQ(shadow->GetPosition().z, 0.001f);
            EXPECT_FLOAT_EQ(shadow->GetSizeScale().x, node->GetSizeScale().x * c.sizeFactor);
            EXPECT_FLOAT_EQ(shadow->GetSizeScale().y, node->GetSizeScale().y * c.sizeFactor);
            EXPECT_TRUE(shadow->IsVivid());
            EXPECT_EQ(shadow->GetGeometry().colors[0], kShadow) << "fixed colour or not";
        }
    }
}

}
