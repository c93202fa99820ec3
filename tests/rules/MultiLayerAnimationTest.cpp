/*
 * Checks how layered animation frames are assembled: order files are loaded into a table, and the
 * order that applies to a frame decides which layers are drawn and how deep each one lies. The
 * fixture writes the bitmap, the packed node sets and the order file into a temporary folder and
 * keeps a log capture for the whole test. Each test loads a table, fills some layer slots, builds
 * the animation and looks at the children of the built frames.
 */
#include "core/app/Application.h"
#include "rules/LoadLayerZOrder.h"
#include "rules/MultiLayerAnimation.h"
#include "support/BmpFile.h"
#include "support/LogCapture.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The layers are written in drawing order, the first one being the furthest back.
std::string FrameOrder(int32_t frame, const std::vector<int32_t>& layers)
{
    std::string text = "<frameorder><frameindex>" + std::to_string(frame) + "</frameindex>";
    for (int32_t layer : layers)
        text += "<nextlayerindex>" + std::to_string(layer) + "</nextlayerindex>";
    return text + "</frameorder>";
}

// A node without children may have no list at all, which counts as zero here. The node itself must
// exist.
size_t ChildCount(const IntrusivePtr<SceneNode>& node)
{
    return node->GetChildren() ? node->GetChildren()->Size() : 0;
}

// Prepares the scene graph and its folder before any test body runs; the bitmap must be there
// before a node set names it as its texture.
class Layers : public testing::Test {
protected:
    Layers()
    {
        Application::Instance();
        SceneGraphStoringIn(m_folder);
        WriteBmpFile(m_folder / "piece.bmp", 8, 8, 0x336699);
        m_log = LogCapture::AttachToMainLog();
    }

    // A set of that many frames, each a node of its own width, so a test can tell the frames apart.
    IntrusivePtr<PackedNodeSet> Set(const std::string& name, int32_t frames)
    {
        // The slash binds tighter than the plus, so the path is joined first and then put into the
        // text.
        std::string text = "<packed><texture>" + m_folder / "piece.bmp" + "</texture><count>" + std::to_string(frames)
            + "</count>";
        for (int32_t frame = 0; frame < frames; ++frame)
            text += "<packednode><index>" + std::to_string(frame) + "</index><width>" + std::to_string(frame + 1)
                + "</width><height>2</height></packednode>";
        m_folder.WriteFile(name, text + "</packed>");
        return MakeCounted<PackedNodeSet>(m_folder / name);
    }

    // Each call overwrites the same order.xml and returns a fresh table, so a test can load the
    // latest file again by its name.
    LayerOrderTable Order(const std::string& body)
    {
        m_folder.WriteFile("order.xml", body);
        LayerOrderTable table;
        LoadLayerZOrder(m_folder / "order.xml", table);
        return table;
    }

    // The layers a built frame holds, by the width of their nodes, back to front.
    static std::vector<float> Depths(const IntrusivePtr<SceneNode>& node)
    {
        // Collects the z position of each child in the order of the child list.
        std::vector<float> depths;
        for (const auto& child : node->GetChildren()->Nodes())
            depths.push_back(dynamic_cast<SceneNode*>(child.Get())->GetPosition().z);
        return depths;
    }

    TempFolder m_folder;
    IntrusivePtr<LogCapture> m_log;
};

TEST_F(Layers, TheOrderOfTheHighestFrameNotAboveTheFrameApplies)
{
    LayerOrderTable table = Order("<multilayerorder>" + FrameOrder(0, { 2, 0 }) + FrameOrder(40, { 0, 2 })
        + "<frameorder><nextlayerindex>1</nextlayerindex></frameorder><other/></multilayerorder>");
    ASSERT_EQ(table.size(), 2u) << "an order without a frame index is dropped";
    // The table is sorted with the highest frame index first, although the file lists 0 before 40.
    // The first entry not above a frame is then the one that applies.
    EXPECT_EQ(table[0]->frameIndex, 40);

    std::vector<IntrusivePtr<PackedNodeSet>> layers(MultiLayerAnimation::kUnitLayers);
    layers[0] = Set("a.xml", 50);
    layers[2] = Set("b.xml", 50);
    MultiLayerAnimation animation(layers, table, -0.01f);
    EXPECT_EQ(animation.GetFrameCount(), 50);
    struct Case {
        int32_t frame;
        int32_t order;
    };
    // An order applies from its own frame on: 39 still uses the order of 0, and 40 uses its own.
    const Case cases[] = { { 0, 0 }, { 39, 0 }, { 40, 40 }, { 49, 40 } };
    for (const Case& test : cases)
        EXPECT_EQ(animation.FindOrder(test.frame)->frameIndex, test.order) << test.frame;

    IntrusivePtr<SceneNode> frame = animation.BuildFrame(39);
    ASSERT_EQ(frame->GetChildren()->Size(), 2u);
    // Depth is the place in the order times the step. Frame 39 draws layer 2 at place 0 and layer
    // 0 at place 1, giving 0 and -0.01.
    EXPECT_EQ(Depths(frame), (std::vector<float> { 0.0f, -0.01f }));
    // The 50 frames are numbered 0 to 49, and a frame beyond them is an empty node, not a null
    // pointer.
    EXPECT_EQ(ChildCount(animation.BuildFrame(50)), 0u) << "past the last frame";
}

TEST_F(Layers, EqualFrameIndexesKeepTheirFileOrderAndLoadsAddToTheTable)
{
    LayerOrderTable table = Order("<multilayerorder>" + FrameOrder(5, { 1 }) + FrameOrder(9, { 3 })
        + FrameOrder(5, { 2 }) + "</multilayerorder>");
    ASSERT_EQ(table.size(), 3u);
    // Frame 9 sorts to the front, and the two orders for frame 5 stay as the file has them. The
    // first of them therefore wins for frame 7.
    EXPECT_EQ(table[0]->layers, (std::vector<int32_t> { 3 }));
    EXPECT_EQ(table[1]->layers, (std::vector<int32_t> { 1 }));
    EXPECT_EQ(table[2]->layers, (std::vector<int32_t> { 2 }));
    MultiLayerAnimation animation({}, table, -0.01f);
    EXPECT_EQ(animation.FindOrder(7)->layers, (std::vector<int32_t> { 1 }));

    // Loading appends to what the table already holds, so the same three orders are there twice.
    LoadLayerZOrder(m_folder / "order.xml", table);
    EXPECT_EQ(table.size(), 6u);
}

TEST_F(Layers, WithoutAnOrderEveryLayerIsDrawnInIndexOrder)
{
    LayerOrderTable table = Order("<multilayerorder>" + FrameOrder(10, { 5 }) + "</multilayerorder>");
    std::vector<IntrusivePtr<PackedNodeSet>> layers(MultiLayerAnimation::kUnitLayers);
    layers[1] = Set("a.xml", 12);
    layers[5] = Set("b.xml", 12);
    layers[26] = Set("c.xml", 12);
    MultiLayerAnimation animation(layers, table, -0.5f);
    // The only order starts at frame 10, so frame 9 has none.
    EXPECT_EQ(animation.FindOrder(9), nullptr);
    // Places are the slot numbers, and empty slots still count: layers 1, 5 and 26 times -0.5 give
    // -0.5, -2.5 and -13.
    EXPECT_EQ(Depths(animation.BuildFrame(9)), (std::vector<float> { -0.5f, -2.5f, -13.0f }));
    // From frame 10 on the order lists layer 5 alone, and layers it does not name are left out.
    EXPECT_EQ(ChildCount(animation.BuildFrame(10)), 1u);
    // Empty slots and frames without an order are normal and must not raise a warning.
    for (const LogCapture::Entry& entry : m_log->GetEntries())
        EXPECT_LT(entry.level, LogLevelWarning.value) << entry.text;
}

TEST_F(Layers, BadFilesAndIndexesAreLogged)
{
    EXPECT_TRUE(Order("<frameorder><frameindex>1</frameindex></frameorder>").empty());
    EXPECT_TRUE(m_log->Contains("Invalid LayerZOrder file: " + m_folder / "order.xml"));
    LayerOrderTable missing;
    LoadLayerZOrder(m_folder / "none.xml", missing);
    EXPECT_TRUE(missing.empty());

    // Index 27 is one past the last slot, as 26 was drawn in the test above; -1 covers the other
    // end.
    LayerOrderTable table = Order("<multilayerorder>" + FrameOrder(0, { 27, -1, 3 }) + "</multilayerorder>");
    std::vector<IntrusivePtr<PackedNodeSet>> layers(MultiLayerAnimation::kUnitLayers);
    layers[3] = Set("a.xml", 4);
    layers[4] = Set("b.xml", 5);
    MultiLayerAnimation animation(layers, table, -0.01f);
    EXPECT_TRUE(m_log->Contains("MultiLayerAnimation: layers have different frame count"));
    // Layer 3 is still drawn after the two invalid indexes are skipped, and layer 4 is not named
    // by the order.
    EXPECT_EQ(ChildCount(animation.BuildFrame(1)), 1u);
    EXPECT_TRUE(m_log->Contains("MultiLayerAnimation: invalid layer index: 27"));
    EXPECT_TRUE(m_log->Contains("MultiLayerAnimation: invalid layer index: -1"));
}

}
