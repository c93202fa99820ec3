/*
 * Draws small node trees on a 64 by 48 screen and compares chosen pixels with the colours expected
 * there. The fixture starts a scene graph for each test; Draw registers a tree, renders one frame
 * into screen and takes the tree out again, and Pixel then reads from that copy. The drawing cases
 * are rows of one table, each with a function that builds its tree and some points to probe. Two
 * further tests cover the result of DrawNode and the loading of texture files.
 */
#include "media/SceneGraph.h"
#include "media/SceneNode.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class Drawing : public testing::Test {
protected:
    void SetUp() override
    {
        graph = StartSceneGraph(storage, kWidth, kHeight);
        ASSERT_TRUE(graph->IsInitialised());
        hge = graph->GetEngine();
    }

    // A texture whose left half is one colour and right half another.
    IntrusivePtr<TextureData> SplitTexture(uint32_t left, uint32_t right, int width = 8, int height = 8)
    {
        auto texture = MakeCounted<DynamicTexture>(width, height);
        // The false asks for a writable lock; pixels lie row by row.
        uint32_t* pixels = hge->Texture_Lock(texture->GetHandle(), false);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                pixels[y * width + x] = x < width / 2 ? left : right;
        }
        hge->Texture_Unlock(texture->GetHandle());
        return MakeCounted<TextureData>(texture);
    }

    // A quad centred on the screen pixel (x, y).
    static IntrusivePtr<SceneNode> QuadAt(float x, float y, float width, float height, uint32_t color = kWhite)
    {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(width, height, -1, -1);
        g.SetColor(color);
        node->SetGeometry(g);
        // Node positions count from the screen's centre: pixel (32, 24) becomes (0, 0) and pixel
        // (16, 24) becomes (-16, 0).
        node->SetPosition(x - kWidth / 2.0f, y - kHeight / 2.0f, 0);
        return node;
    }

    // Draws the tree as a frame and reads the screen before it is shown.
    void Draw(const IntrusivePtr<SceneNode>& root)
    {
        // The tree is unregistered after its frame so that it does not show up in the next case's.
        graph->RegisterNode(root, true, true);
        screen = RenderFrame(graph);
        graph->UnregisterNode(root, true, true, false);
        ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth) * kHeight);
    }

    // Forces the alpha to opaque, as only colours are compared; at() throws if Draw left too few
    // pixels.
    uint32_t Pixel(int x, int y) const { return screen.at(static_cast<size_t>(y) * kWidth + x) | 0xFF000000u; }

    static void ExpectNear(uint32_t got, uint32_t want)
    {
        for (int shift : { 0, 8, 16 }) {
            int g = static_cast<int>((got >> shift) & 0xFF);
            int w = static_cast<int>((want >> shift) & 0xFF);
            EXPECT_NEAR(g, w, 3) << std::hex << "got " << got << " want " << want;
        }
    }

    NodeClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    std::vector<uint32_t> screen;
};

TEST_F(Drawing, NodesShowWhereTheyAreAsTheyAre)
{
    struct Probe {
        int x;
        int y;
        uint32_t color;
    };
    struct Case {
        const char* name;
        std::function<IntrusivePtr<SceneNode>()> build;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        { "coloured, untextured, centred on its anchor", [] { return QuadAt(32, 24, 10, 6, kRed); },
            { { 28, 22, kRed }, { 36, 26, kRed }, { 26, 24, kBlack }, { 32, 28, kBlack } } },
        { "textured and flipped",
            [this] {
                auto node = QuadAt(32, 24, 8, 8);
                node->SetTexture(SplitTexture(kRed, kBlue), false);
                // This is a copy, so the flip takes effect only when SetGeometry puts it back.
                SpriteGeometry g = node->GetGeometry();
                g.flipHorizontal = true;
                node->SetGeometry(g);
                return node;
            },
            { { 29, 24, kBlue }, { 34, 24, kRed } } },
        { "scaled by its display size",
            [this] {
                auto node = QuadAt(32, 24, 8, 8);
                node->SetTexture(SplitTexture(kRed, kBlue), false);
                SpriteGeometry g = node->GetGeometry();
                // Showing 8 pixels as 32 scales the width by 4: the quad covers x 16 to 47, red up
                // to 31.
                g.displayWidth = 32;
                node->SetGeometry(g);
                return node;
            },
            { { 18, 24, kRed }, { 45, 24, kBlue }, { 14, 24, kBlack } } },
        { "a vertical scale of 0 takes the horizontal one",
            [] {
                auto node = QuadAt(32, 24, 4, 4, kWhite);
                // Both directions scale by 3, so 4 by 4 becomes 12 by 12, covering x 26 to 37 and
                // y 18 to 29.
                node->SetScale(3, 0);
                return node;
            },
            { { 27, 19, kWhite }, { 36, 28, kWhite }, { 25, 24, kBlack }, { 32, 17, kBlack } } },
        { "ignoring the scale draws at the sprite's own size",
            [] {
                auto node = QuadAt(32, 24, 4, 4, kWhite);
                SpriteGeometry g = node->GetGeometry();
                // The display width and the scale of 5 both give way: the quad stays 4 by 4,
                // covering x 30 to 33.
                g.displayWidth = 40;
                g.ignoreScaleX = true;
                g.ignoreScaleY = true;
                node->SetGeometry(g);
                node->SetScale(5, 5);
                return node;
            },
            { { 31, 23, kWhite }, { 28, 24, kBlack }, { 32, 20, kBlack } } },
        { "vertex offsets place single corners",
            [] {
                auto node = QuadAt(32, 24, 8, 8, kWhite);
                SpriteGeometry g = node->GetGeometry();
                // An offset counts from the node's position, so the right corners go to (52, 20)
                // and (52, 28). Added to the old corners instead, it would spread the right side
                // from y 16 to 32 and cover (50, 18).
                g.vertexOffsets[1] = Vector2(20, -4);
                g.vertexOffsets[2] = Vector2(20, 4);
                node->SetGeometry(g);
                return node;
            },
            { { 50, 24, kWhite }, { 30, 24, kWhite }, { 50, 18, kBlack } } },
        { "rotated a quarter turn",
            [] {
                auto node = QuadAt(32, 24, 20, 4, kWhite);
                // A quarter turn makes the 20 by 4 bar 4 wide and 20 high, covering y 14 to 33.
                node->SetRotation(1.5707964f, true);
                return node;
            },
            { { 32, 16, kWhite }, { 32, 31, kWhite }, { 24, 24, kBlack }, { 40, 24, kBlack } } },
        { "vivid and rotated on the four-corner path",
            [] {
                auto node = QuadAt(32.5f, 24.5f, 20, 4, kWhite);
                node->SetVivid(true);
                node->SetRotation(1.5707964f, true);
                return node;
            },
            { { 32, 16, kWhite }, { 32, 31, kWhite }, { 24, 24, kBlack } } },
        { "clipped by the parent's bounds",
            [] {
                auto parent = QuadAt(32, 24, 0, 0);
                // The bounds lie around the parent's position, so the 40 by 40 child shows only in
                // x 24 to 39 and y 16 to 31.
                parent->SetBounds(-8, -8, 8, 8);
                parent->Attach(QuadAt(32, 24, 40, 40, kRed));
                return parent;
            },
            { { 32, 24, kRed }, { 25, 17, kRed }, { 22, 24, kBlack }, { 32, 34, kBlack } } },
        { "wholly outside the parent's clip shows nothing",
            [] {
                auto parent = QuadAt(16, 24, 0, 0);
                parent->SetBounds(-4, -4, 4, 4);
                auto child = QuadAt(48, 24, 8, 8, kRed);
                child->SetBounds(-4, -4, 4, 4);
                parent->Attach(child);
                // QuadAt placed the child relative to the screen's centre, but an attached node
                // counts from its parent: 32 right of x = 16 is x = 48. The parent's clip ends at
                // 20, so nothing is left there.
                child->SetPosition(32, 0, 0);
                return parent;
            },
            { { 48, 24, kBlack }, { 16, 24, kBlack } } },
        { "alpha blended, the child's alpha from its parent",
            [] {
                // White at alpha 0x80 over black gives 0x80 per channel; the opaque child reaches
                // the same value only by inheriting that alpha.
                auto parent = QuadAt(16, 24, 8, 8, 0x80FFFFFF);
                auto child = QuadAt(48, 24, 8, 8, kWhite);
                parent->Attach(child);
                child->SetPosition(32, 0, 0);
                return parent;
            },
            { { 16, 24, 0xFF808080 }, { 48, 24, 0xFF808080 } } },
        { "additive",
            [this] {
                auto root = QuadAt(28, 24, 8, 8, 0xFF404040);
                auto overlap = QuadAt(32, 24, 8, 8, 0xFF404040);
                IntrusivePtr<TextureData> white = SplitTexture(kWhite, kWhite);
                root->SetTexture(white, false);
                overlap->SetTexture(white, false);
                root->Attach(overlap);
                overlap->SetPosition(4, 0, 0);
                // Mode 0 adds instead of covering. The quads span x 24 to 31 and 28 to 35, so x =
                // 30 lies in both and gets 0x40 + 0x40 = 0x80.
                root->SetBlendMode(0, true);
                return root;
            },
            { { 25, 24, 0xFF404040 }, { 30, 24, 0xFF808080 }, { 34, 24, 0xFF404040 } } },
        { "vertex colour added",
            [this] {
                auto node = QuadAt(32, 24, 8, 8, 0xFF202020);
                node->SetTexture(SplitTexture(0xFF404040, 0xFF404040), false);
                // The colours add up to 0x40 + 0x20 = 0x60, where multiplying them would leave
                // about 0x08.
                node->SetBlendMode(BLEND_COLORADD | BLEND_ALPHABLEND, false);
                return node;
            },
            { { 32, 24, 0xFF606060 } } },
        { "farther nodes first within a layer",
            [] {
                auto root = QuadAt(32, 24, 0, 0);
                auto near = QuadAt(32, 24, 8, 8, kBlue);
                auto far = QuadAt(32, 24, 16, 16, kRed);
                root->Attach(near);
                root->Attach(far);
                // The red quad is attached last but lies deeper, so depth and not the order of
                // attaching must put it behind the blue one.
                far->SetPosition(0, 0, 5);
                return root;
            },
            { { 32, 24, kBlue }, { 26, 24, kRed } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draw(c.build());
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y);
            ExpectNear(Pixel(p.x, p.y), p.color);
        }
    }
}

TEST_F(Drawing, DrawNodeNeedsASprite)
{
    EXPECT_FALSE(graph->DrawNode(nullptr));
    auto bare = MakeCounted<SceneNode>();
    EXPECT_FALSE(graph->DrawNode(bare));
    auto offScreen = QuadAt(500, 24, 8, 8);
    offScreen->SetBounds(-4, -4, 4, 4);
    // The node lies far right of the 64 pixel screen, yet the result is true: false means there is
    // no sprite, not that nothing shows.
    EXPECT_TRUE(graph->DrawNode(offScreen));
}

TEST_F(Drawing, FileTexturesAreLoadedOnceAndMissingOnesLogged)
{
    IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    graph->BeginFrame();
    hge->Gfx_Clear(kRed);
    // The snapshot has to be taken between the clear and EndFrame, while the red frame is still
    // being drawn.
    ASSERT_TRUE(hge->System_Snapshot(storage / "red.png"));
    graph->EndFrame();

    TextureData first(storage / "red.png");
    TextureData second(storage / "red.png");
    HTEXTURE handle = first.GetHandle();
    ASSERT_NE(handle, 0u);
    // Two TextureData objects naming one path share a single handle, so the file is loaded once.
    EXPECT_EQ(second.GetHandle(), handle);
    EXPECT_EQ(hge->Texture_GetWidth(handle), kWidth);

    auto node = QuadAt(32, 24, 8, 8);
    node->SetTexture(MakeCounted<TextureData>(storage / "missing.png"), false);
    // The error appears as soon as the texture is set, before any drawing, and the node can still
    // take another texture afterwards.
    EXPECT_TRUE(log->ContainsAtLevel("Texture not found: " + (storage / "missing.png"), LogLevelError.value));
    node->SetTexture(MakeCounted<TextureData>(storage / "red.png"), false);
    Draw(node);
    ExpectNear(Pixel(32, 24), kRed);
}

}
