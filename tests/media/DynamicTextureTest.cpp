/*
 * Paints into textures and checks them pixel by pixel: the arithmetic of the combining modes,
 * locking, clipping, copying from textures, files and nodes, and baking a node's descendants into
 * one texture. Painting happens between BeginDraw and EndDraw, and the region given to BeginDraw
 * bounds what the calls in between can touch; OrColor can also lock for itself. The fixture starts
 * a scene graph and captures the main log for each test, so a test can demand an error or its
 * absence. Tests that need the screen draw on it and read it back.
 */
#include "media/DynamicTexture.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphSetUp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int kScreenWidth = 64;
constexpr int kScreenHeight = 48;
constexpr uint32_t kBackground = 0xFF000000;

// A pattern that tells every source pixel apart (up to 12 x 12): red grows with x, green with y.
uint32_t PatternAt(int x, int y)
{
    // With x = 11 red is 220, which still fits its byte, so no channel runs into the next.
    // PatternAt(1, 1) is 0xFF141480. Alpha and blue are never 0, so a pattern pixel cannot be
    // mistaken for an unpainted one.
    return 0xFF000080 | (static_cast<uint32_t>(x * 20) << 16) | (static_cast<uint32_t>(y * 20) << 8);
}

class Painting : public testing::Test {
protected:
    void SetUp() override
    {
        graph = StartSceneGraph(storage, kScreenWidth, kScreenHeight);
        ASSERT_TRUE(graph->IsInitialised());
        hge = graph->GetEngine();
        // Attached after the start-up, so that messages logged while the scene graph starts do not
        // count as errors of the test.
        log = LogCapture::AttachToMainLog();
    }

    IntrusivePtr<DynamicTexture> Pattern(int width, int height)
    {
        auto texture = MakeCounted<DynamicTexture>(width, height);
        // Four zeros lock the whole texture. The lock must be ended before the texture can serve
        // as a source, because PutTexture locks its source too.
        EXPECT_TRUE(texture->BeginDraw(0, 0, 0, 0));
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                texture->SetPixel(DynamicTexture::kPixelReplace, x, y, PatternAt(x, y));
        }
        texture->EndDraw();
        return texture;
    }

    static IntrusivePtr<SceneNode> Quad(float width, float height, float x, float y, uint32_t color)
    {
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(width, height, -1, -1);
        // With anchors of 0 the quad's top left corner sits on the node's position. For a root,
        // position (0, 0) is the screen's centre, pixel (32, 24).
        g.anchorX = 0;
        g.anchorY = 0;
        g.SetColor(color);
        node->SetGeometry(g);
        node->SetPosition(x, y, 0);
        // Smoothing would mix neighbouring texture pixels and spoil the exact comparisons.
        node->SetSmooth(false);
        return node;
    }

    std::vector<uint32_t> ReadScreen()
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(hge->Gfx_ReadPixels(pixels, width, height));
        // The tests index the result as y * kScreenWidth + x, which holds only for this size.
        EXPECT_EQ(width, kScreenWidth);
        EXPECT_EQ(height, kScreenHeight);
        return pixels;
    }

    // Draws the nodes and their registered-to-be descendants in drawing order onto a cleared screen.
    std::vector<uint32_t> DrawTree(const IntrusivePtr<SceneNode>& root)
    {
        graph->RegisterNode(root, true, true);
        std::vector<uint32_t> pixels = RenderFrame(graph, kBackground);
        // Leaves the root free to be registered and drawn again, as the baking test does to
        // compare before and after.
        graph->UnregisterNode(root, true, true, false);
        EXPECT_EQ(pixels.size(), static_cast<size_t>(kScreenWidth) * kScreenHeight);
        return pixels;
    }

    // Counts the errors since the capture began or was last cleared; warnings are left out.
    int ErrorCount() const
    {
        return static_cast<int>(std::count_if(log->GetEntries().begin(), log->GetEntries().end(),
            [](const LogCapture::Entry& entry) { return entry.level == LogLevelError.value; }));
    }

    NodeClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    IntrusivePtr<LogCapture> log;
};

TEST(PixelModes, CombineEachChannelByMode)
{
    // Mode 0 writes the source as it is, whatever its alpha. Mode 1 blends by the source's alpha:
    // over an opaque pixel, red 200 under 100 at alpha 128 gives (127 * 200 + 128 * 100) / 255 =
    // 149. A source with alpha 0 changes nothing, and a destination with alpha 0 takes on the
    // source whole.
    struct Case {
        int mode;
        uint32_t destination;
        uint32_t source;
        uint32_t expected;
    };
    // Mode 2 moves all four channels toward the source by its alpha, so the result's alpha can
    // fall: 0xFF halfway to 0x80 is 0xC0, and 0x20 halfway to 0xA0 is 0x60. Mode 3 multiplies
    // channel by channel: 0x40 * 0x80 / 255 is 0x20, and a white source leaves the pixel as it
    // was.
    const Case cases[] = {
        { 0, 0xFF112233, 0x00445566, 0x00445566 },
        { 1, 0x00112233, 0x80445566, 0x80445566 },
        // Opaque under half alpha: alpha 255 and (127 dC + 128 sC) / 255 per channel.
        { 1, 0xFF000000 | (200u << 16) | (10u << 8) | 0u, 0x80000000 | (100u << 16) | (250u << 8) | 255u,
            0xFF000000 | ((127u * 200 + 128 * 100) / 255 << 16) | ((127u * 10 + 128 * 250) / 255 << 8)
                | (128u * 255 / 255) },
        { 1, 0x80FF0000, 0x00000000, 0x80FF0000 },
        { 2, 0x00112233, 0x80445566, 0x80445566 },
        { 2, 0xFF202020, 0x80A0A0A0, 0xC0606060 },
        // Toward a darker source: no wrap-around, the channels come down.
        { 2, 0xFF808080, 0x80000000, 0xC0404040 },
        { 2, 0xFFFFFFFF, 0xFF000000, 0xFF000000 },
        { 3, 0x80FF8040, 0xFFFFFFFF, 0x80FF8040 },
        { 3, 0xFF804020, 0x80808080, 0x80402010 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DynamicTexture::CombinePixel(c.mode, c.destination, c.source), c.expected)
            << "mode " << c.mode << std::hex << " d " << c.destination << " s " << c.source;
    }
}

TEST_F(Painting, LockClearAndUnlock)
{
    DynamicTexture texture(16, 8);
    ASSERT_NE(texture.GetHandle(), 0u);
    EXPECT_EQ(texture.GetWidth(), 16);
    EXPECT_EQ(texture.GetHeight(), 8);
    ASSERT_TRUE(texture.BeginDraw(0, 0, 0, 0));
    // A width and height of 0 fill the whole locked region, here up to the last pixel (15, 7).
    texture.FillRect(0, 0xFFFFFFFF, 0, 0, 0, 0);
    EXPECT_EQ(texture.GetPixel(15, 7), 0xFFFFFFFFu);
    // Clearing depends on mode 0, which stores the 0 itself; under mode 1 a source with alpha 0
    // would leave the white in place.
    texture.FillRect(0, 0, 0, 0, 0, 0);
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(texture.GetPixel(x, y), 0u);
    }
    EXPECT_TRUE(texture.EndDraw());
    EXPECT_EQ(ErrorCount(), 0) << log->AllText();

    // The lock is already gone, so a second EndDraw fails and adds exactly one error.
    EXPECT_FALSE(texture.EndDraw());
    EXPECT_TRUE(log->ContainsAtLevel(
        "You must call DynamicTexture::BeginDraw before DynamicTexture::EndDraw.", LogLevelError.value));
    EXPECT_EQ(ErrorCount(), 1) << log->AllText();

    log->Clear();
    // The last two arguments are a size: 10 + 10 = 20 passes the width of 16. Such a region is
    // refused as a whole, not cut to fit.
    EXPECT_FALSE(texture.BeginDraw(10, 0, 10, 8));
    EXPECT_TRUE(log->ContainsAtLevel("Error locking DynamicTexture region (10, 0, 10, 8)", LogLevelError.value));
    EXPECT_FALSE(texture.IsLocked());
    // From (4, 2) the zero size gives a region of 12 by 6 pixels.
    ASSERT_TRUE(texture.BeginDraw(4, 2, 0, 0)) << "0 reaches to the edge";
    EXPECT_FALSE(texture.BeginDraw(0, 0, 0, 0)) << "a second lock is refused";
    texture.SetPixel(0, 15, 7, 0xFF00FF00);
    EXPECT_TRUE(texture.IsLocked()) << "the first lock holds";
    EXPECT_EQ(texture.GetPixel(15, 7), 0xFF00FF00u);
    texture.EndDraw();
}

TEST_F(Painting, FailedCreationKeepsTheRequest)
{
    DynamicTexture texture(0, 5);
    EXPECT_EQ(texture.GetHandle(), 0u);
    // The requested size stays readable although no texture came of it, while GetWidth reports the
    // real width, 0.
    EXPECT_EQ(texture.GetRequestedWidth(), 0);
    EXPECT_EQ(texture.GetRequestedHeight(), 5);
    EXPECT_EQ(texture.GetWidth(), 0);
    EXPECT_TRUE(log->ContainsAtLevel("Failed to create dynamic texture of size 0:5", LogLevelError.value));
    EXPECT_FALSE(texture.BeginDraw(0, 0, 0, 0));
    EXPECT_FALSE(texture.IsLocked());
}

TEST_F(Painting, PixelsOutsideTheLockedRegionAreRefused)
{
    DynamicTexture texture(8, 8);
    EXPECT_FALSE(texture.SetPixel(0, 1, 1, 0xFFFFFFFF)) << "unlocked";
    // The region starts at (2, 2) and is 4 by 4, so 5 is the last column and row inside and 6 the
    // first outside.
    ASSERT_TRUE(texture.BeginDraw(2, 2, 4, 4));
    struct Case {
        int x;
        int y;
        bool inside;
    };
    const Case cases[] = { { 2, 2, true }, { 5, 5, true }, { 1, 3, false }, { 6, 3, false }, { 3, 1, false },
        { 3, 6, false }, { -100, 3, false }, { 3, 100000, false } };
    for (const Case& c : cases) {
        // Cleared for each case, so that the error count below belongs to this pixel alone.
        log->Clear();
        EXPECT_EQ(texture.SetPixel(0, c.x, c.y, 0xFF123456), c.inside) << c.x << "," << c.y;
        // Reading outside the region gives 0 and not whatever the texture holds there.
        EXPECT_EQ(texture.GetPixel(c.x, c.y), c.inside ? 0xFF123456u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(ErrorCount() == 0, c.inside) << log->AllText();
    }
    texture.EndDraw();
}

TEST_F(Painting, FillRectKeepsToWhatItAskedWithinTheRegion)
{
    // Rectangles are given in texture coordinates, not relative to the region. The second case
    // asks for x 5 to 15 and keeps 10 to 15, as the region starts at 10. A size of 0 reaches to
    // the edge, but a negative one fills nothing.
    struct Case {
        int x;
        int y;
        int width;
        int height;
        // Filled pixels, as a rectangle of the texture.
        int left;
        int top;
        int right;
        int bottom;
    };
    // The region is (10, 10) to (30, 30).
    const Case cases[] = {
        { 12, 12, 4, 3, 12, 12, 16, 15 },
        { 5, 12, 10, 2, 10, 12, 15, 14 },
        { 12, 5, 2, 10, 12, 10, 14, 15 },
        { 25, 25, 20, 20, 25, 25, 30, 30 },
        { 0, 0, 0, 0, 10, 10, 30, 30 },
        { 0, 20, 8, 2, 0, 0, 0, 0 },
        { 12, 12, -3, 4, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        DynamicTexture texture(40, 40);
        ASSERT_TRUE(texture.BeginDraw(10, 10, 20, 20));
        texture.FillRect(0, 0xFFFFFFFF, c.x, c.y, c.width, c.height);
        // Only the region is worth reading, since GetPixel answers 0 outside it whether or not
        // something was painted there.
        for (int x = 10; x < 30; ++x) {
            for (int y = 10; y < 30; ++y) {
                // The cases that fill nothing have right and bottom at 0, so this is false for the
                // whole region.
                bool filled = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(texture.GetPixel(x, y), filled ? 0xFFFFFFFFu : 0u)
                    << c.x << "," << c.y << " at " << x << "," << y;
            }
        }
        texture.EndDraw();
    }
    // Cutting a rectangle, even down to nothing, is not an error.
    EXPECT_EQ(ErrorCount(), 0) << log->AllText();

    DynamicTexture unlocked(4, 4);
    unlocked.FillRect(0, 0xFFFFFFFF, 0, 0, 0, 0);
    EXPECT_TRUE(log->ContainsAtLevel("DynamicTexture::FillRect - you must call BeginDraw first", LogLevelError.value));
}

TEST_F(Painting, PutTextureCopiesAndClipsItsSource)
{
    IntrusivePtr<DynamicTexture> source = Pattern(10, 10);
    // What is cut off the destination's left or top moves the start in the source as well. In the
    // third case x 1 to 7 is cut at 4, so the source starts at 3 + 3 = 6; y 2 to 7 loses 2 rows,
    // so it starts at 3 + 2 = 5.
    struct Case {
        int dstX;
        int dstY;
        int width;
        int height;
        int srcX;
        int srcY;
        // The copied destination rectangle; its top-left pixel comes from (firstX, firstY) of the source.
        int left;
        int top;
        int right;
        int bottom;
        int firstX;
        int firstY;
    };
    // The region is (4, 4) to (16, 16) of a 20 x 20 texture.
    const Case cases[] = {
        { 5, 6, 3, 2, 1, 2, 5, 6, 8, 8, 1, 2 },
        { 4, 4, 0, 0, 0, 0, 4, 4, 14, 14, 0, 0 },
        { 1, 2, 6, 5, 3, 3, 4, 4, 7, 7, 6, 5 },
        { 10, 10, 0, 0, 6, 6, 10, 10, 14, 14, 6, 6 },
        { 12, 12, 8, 8, 0, 0, 12, 12, 16, 16, 0, 0 },
        { 6, 6, 4, 4, -2, -1, 8, 7, 10, 10, 0, 0 },
        { 20, 6, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 6, 6, 4, 4, 10, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        DynamicTexture texture(20, 20);
        ASSERT_TRUE(texture.BeginDraw(4, 4, 12, 12));
        EXPECT_TRUE(
            texture.PutTexture(source->GetHandle(), c.dstX, c.dstY, c.width, c.height, c.srcX, c.srcY, 0, 0xFFFFFFFF));
        for (int x = 4; x < 16; ++x) {
            for (int y = 4; y < 16; ++y) {
                bool copied = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                uint32_t expected = copied ? PatternAt(c.firstX + x - c.left, c.firstY + y - c.top) : 0u;
                ASSERT_EQ(texture.GetPixel(x, y), expected)
                    << "case " << c.dstX << "," << c.dstY << " at " << x << "," << y;
            }
        }
        texture.EndDraw();
    }
    EXPECT_EQ(ErrorCount(), 0) << log->AllText();
}

TEST_F(Painting, PutTextureMultipliesByItsColourAndCombinesByMode)
{
    DynamicTexture source(1, 1);
    source.BeginDraw(0, 0, 0, 0);
    source.SetPixel(0, 0, 0, 0xFF80FF40);
    source.EndDraw();

    DynamicTexture texture(2, 1);
    texture.BeginDraw(0, 0, 0, 0);
    texture.FillRect(0, 0xFF000000, 0, 0, 0, 0);
    // Each channel is multiplied by the colour's: 0xFF80FF40 by 0x80FF8000 gives 0x80808000. The
    // zero size means the source's single pixel, so (1, 0) keeps its black for the next call.
    texture.PutTexture(source.GetHandle(), 0, 0, 0, 0, 0, 0, 0, 0x80FF8000);
    // The colour halves only the alpha, making the source 0x8080FF40, which mode 1 then blends
    // over opaque black.
    texture.PutTexture(source.GetHandle(), 1, 0, 0, 0, 0, 0, 1, 0x80FFFFFF);
    EXPECT_EQ(texture.GetPixel(0, 0), 0x80808000u);
    EXPECT_EQ(texture.GetPixel(1, 0), DynamicTexture::CombinePixel(1, 0xFF000000, 0x8080FF40));
    texture.OrColor(0xAA000001);
    EXPECT_EQ(texture.GetPixel(0, 0), 0x80808001u) << "the alpha bits stay";
    texture.EndDraw();

    // No lock is held here, so OrColor has to take and release one itself; otherwise the BeginDraw
    // below would be refused. Red 0x80 gains its lowest bit and becomes 0x81.
    texture.OrColor(0x00010000);
    texture.BeginDraw(0, 0, 0, 0);
    EXPECT_EQ(texture.GetPixel(0, 0), 0x80818001u) << "an unlocked texture is locked for the call";
    EXPECT_FALSE(texture.PutTexture(0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF));
    EXPECT_TRUE(log->ContainsAtLevel("DynamicTexture::PutTexture - failed to get texture handle", LogLevelError.value));
    // A texture cannot be its own source: it is already locked for painting, and a second lock is
    // refused.
    EXPECT_FALSE(texture.PutTexture(texture.GetHandle(), 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF));
    EXPECT_TRUE(
        log->ContainsAtLevel("DynamicTexture::PutTexture - failed to lock source texture", LogLevelError.value));
    texture.EndDraw();
    EXPECT_FALSE(texture.PutTexture(source.GetHandle(), 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF));
    EXPECT_TRUE(
        log->ContainsAtLevel("DynamicTexture::PutTexture - you must call BeginDraw first", LogLevelError.value));
}

TEST_F(Painting, CopyOfAnImageFile)
{
    TempFolder folder;
    hge->Gfx_BeginScene();
    hge->Gfx_Clear(0xFF102030);
    // Saves the cleared screen as an image of known size and colour, which the copy has to
    // reproduce.
    ASSERT_TRUE(hge->System_Snapshot(folder / "image.png"));

    DynamicTexture copy(folder / "image.png");
    ASSERT_NE(copy.GetHandle(), 0u);
    EXPECT_EQ(copy.GetWidth(), kScreenWidth);
    EXPECT_EQ(copy.GetHeight(), kScreenHeight);
    copy.BeginDraw(0, 0, 0, 0);
    EXPECT_EQ(copy.GetPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(copy.GetPixel(kScreenWidth - 1, kScreenHeight - 1), 0xFF102030u);
    copy.EndDraw();
    EXPECT_FALSE(copy.IsLocked());

    auto node = Quad(4, 4, 0, 0, 0xFFFFFFFF);
    node->SetTextureFile(folder / "image.png");
    IntrusivePtr<TextureData> named = node->GetTexture();
    ASSERT_TRUE(named);
    EXPECT_EQ(named->GetKind(), TextureData::kFile);
    EXPECT_EQ(node->GetTextureName(), folder / "image.png");
    EXPECT_NE(node->GetSprite()->GetTexture(), 0u);
    // Setting the name already in use must keep the same TextureData, so the pointer itself is
    // compared.
    node->SetTextureFile(folder / "image.png");
    EXPECT_EQ(node->GetTexture(), named) << "the same file is not put on again";
    auto dynamic = MakeCounted<DynamicTexture>(2, 2);
    node->SetDynamicTexture(dynamic);
    EXPECT_EQ(node->GetTexture()->GetDynamicTexture(), dynamic);
    EXPECT_EQ(node->GetSprite()->GetTexture(), dynamic->GetHandle());

    DynamicTexture missing(folder / "missing.png");
    // A constructor has no result to return, so failure shows as a handle of 0 and a logged error.
    EXPECT_EQ(missing.GetHandle(), 0u);
    EXPECT_TRUE(log->ContainsAtLevel(
        "Failed to open texture \"" + (folder / "missing.png") + "\" in DynamicTexture constructor",
        LogLevelError.value));
}

TEST_F(Painting, NodesPaintTheirSpriteOrTheirColour)
{
    IntrusivePtr<DynamicTexture> source = Pattern(8, 8);
    auto sprite = Quad(3, 2, 0, 0, 0xFFFFFFFF);
    SpriteGeometry g = sprite->GetGeometry();
    g.textureX = 2;
    g.textureY = 4;
    g.anchorX = 1;
    sprite->SetGeometry(g);
    sprite->SetDynamicTexture(source);

    DynamicTexture texture(10, 10);
    ASSERT_TRUE(texture.BeginDraw(0, 0, 0, 0));
    // The anchor is taken off first: 2.7 - 1 = 1.7, and dropping the fraction puts the left edge
    // at pixel 1. The sprite's own part of the texture starts at (2, 4).
    EXPECT_TRUE(texture.PutTexture(*sprite, 2.7f, 1.0f));
    g.flipHorizontal = true;
    sprite->SetGeometry(g);
    EXPECT_TRUE(texture.PutTexture(*sprite, 2.0f, 5.0f));
    g.flipHorizontal = false;
    g.flipVertical = true;
    sprite->SetGeometry(g);
    // Cut by the left edge: what stays keeps its place.
    EXPECT_TRUE(texture.PutTexture(*sprite, 0.0f, 8.0f));
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(texture.GetPixel(1 + i, 1 + j), PatternAt(2 + i, 4 + j)) << i << "," << j;
            // Mirrored, the columns come as 4, 3, 2, while the rows keep their order.
            EXPECT_EQ(texture.GetPixel(1 + i, 5 + j), PatternAt(4 - i, 4 + j)) << "mirrored " << i << "," << j;
        }
    }
    // The left edge is at 0 - 1 = -1, so source column 2 falls away and pixel 0 shows column 3.
    // The vertical flip puts source row 5 above row 4.
    EXPECT_EQ(texture.GetPixel(0, 8), PatternAt(3, 5));
    EXPECT_EQ(texture.GetPixel(1, 8), PatternAt(4, 5));
    EXPECT_EQ(texture.GetPixel(0, 9), PatternAt(3, 4));

    auto plain = Quad(2, 2, 0, 0, 0x40FF0000);
    plain->SetColor(0xFF00FF00);
    SpriteGeometry pg = plain->GetGeometry();
    // A node without a texture paints a plain rectangle. Its colour has been set in three ways, so
    // the check below can tell which value was used.
    pg.colors[0] = 0x80FF0000;
    plain->SetGeometry(pg);
    // Sets x 6 to 9 to 0, so that the columns beside the 2 pixel wide fill at x = 7 show whether
    // it spills over.
    texture.FillRect(0, 0, 6, 0, 4, 4);
    EXPECT_TRUE(texture.PutTexture(*plain, 7.0f, 1.0f));
    EXPECT_EQ(texture.GetPixel(7, 1), 0x80FF0000u) << "corner 0 alone colours the fill";
    EXPECT_EQ(texture.GetPixel(8, 2), 0x80FF0000u);
    EXPECT_EQ(texture.GetPixel(6, 1), 0u);
    EXPECT_EQ(texture.GetPixel(9, 1), 0u);
    texture.EndDraw();
    EXPECT_EQ(ErrorCount(), 0) << log->AllText();

    EXPECT_FALSE(texture.PutTexture(*plain, 0, 0));
    EXPECT_TRUE(
        log->ContainsAtLevel("DynamicTexture::PutTexture - you must call BeginDraw first", LogLevelError.value));
}

TEST_F(Painting, NodeWhoseTextureFileFailsNamesIt)
{
    auto sprite = Quad(2, 2, 0, 0, 0xFFFFFFFF);
    sprite->SetTexture(MakeCounted<TextureData>("/-gui/no-such-image.png"), true);
    DynamicTexture texture(4, 4);
    ASSERT_TRUE(texture.BeginDraw(0, 0, 0, 0));
    // Drops what was logged while the texture was set, so that the check sees only what PutTexture
    // reports.
    log->Clear();
    EXPECT_FALSE(texture.PutTexture(*sprite, 0, 0));
    texture.EndDraw();
    EXPECT_TRUE(log->ContainsAtLevel(
        "DynamicTexture::PutTexture - failed to get texture handle of /-gui/no-such-image.png", LogLevelError.value))
        << log->AllText();
}

TEST_F(Painting, NodeColourTintsItsSprite)
{
    auto source = MakeCounted<DynamicTexture>(2, 1);
    source->BeginDraw(0, 0, 0, 0);
    source->FillRect(0, 0xFFFFFFFF, 0, 0, 0, 0);
    source->EndDraw();
    auto node = Quad(2, 1, 0, 0, 0xFF00FF00);
    auto parent = Quad(1, 1, 0, 0, 0x80FFFFFF);
    parent->Attach(node);
    node->SetDynamicTexture(source);

    DynamicTexture texture(2, 1);
    texture.BeginDraw(0, 0, 0, 0);
    texture.PutTexture(*node, 0, 0);
    // White times the node's green is 0xFF00FF00, and the parent's alpha of 0x80 turns that into
    // 0x8000FF00.
    EXPECT_EQ(texture.GetPixel(0, 0), 0x8000FF00u) << "the inherited alpha counts";
    texture.EndDraw();
}

TEST_F(Painting, DrawnOnScreen)
{
    auto texture = MakeCounted<DynamicTexture>(4, 4);
    texture->BeginDraw(0, 0, 0, 0);
    texture->FillRect(0, 0xFF0000FF, 0, 0, 0, 0);
    texture->FillRect(0, 0xFFFF0000, 2, 0, 2, 4);
    texture->EndDraw();
    auto node = Quad(4, 4, 0, 0, 0xFFFFFFFF);
    node->SetDynamicTexture(texture);

    hge->Gfx_BeginScene();
    hge->Gfx_Clear(kBackground);
    // The node is drawn directly, without being registered, and the screen is read while the scene
    // is still open.
    ASSERT_TRUE(graph->DrawNode(node));
    std::vector<uint32_t> screen = ReadScreen();
    auto at = [&](int x, int y) { return screen[static_cast<size_t>(y) * kScreenWidth + x]; };
    int cx = kScreenWidth / 2;
    int cy = kScreenHeight / 2;
    EXPECT_EQ(at(cx, cy), 0xFF0000FFu);
    EXPECT_EQ(at(cx + 1, cy + 3), 0xFF0000FFu);
    EXPECT_EQ(at(cx + 2, cy), 0xFFFF0000u);
    EXPECT_EQ(at(cx + 3, cy + 3), 0xFFFF0000u);
    EXPECT_EQ(at(cx + 4, cy), kBackground);
    EXPECT_EQ(at(cx - 1, cy), kBackground);

    // Painted again after drawing: the next frame shows the new pixels.
    texture->BeginDraw(0, 0, 2, 2);
    // The size of 0 fills only the 2 by 2 region of this lock. Pixel (2, 2) must stay red, so
    // locking a part has to preserve the rest of the texture.
    texture->FillRect(0, 0xFF00FF00, 0, 0, 0, 0);
    texture->EndDraw();
    hge->Gfx_Clear(kBackground);
    // The node itself is not touched between the two drawings; it must pick up the repainted
    // pixels through the texture it already has.
    graph->DrawNode(node);
    screen = ReadScreen();
    EXPECT_EQ(at(cx, cy), 0xFF00FF00u);
    EXPECT_EQ(at(cx + 1, cy + 1), 0xFF00FF00u);
    EXPECT_EQ(at(cx + 2, cy + 2), 0xFFFF0000u);
}

// Within 2 per channel: blending on the screen and painting round differently.
void ExpectSameScreen(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    int differing = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        for (int shift : { 0, 8, 16 }) {
            int a = static_cast<int>((expected[i] >> shift) & 0xFF);
            int b = static_cast<int>((actual[i] >> shift) & 0xFF);
            // The count rises only for a channel that is too far off, and the first four are
            // reported one by one, which keeps a wholly wrong screen from flooding the output.
            // Alpha is not compared.
            if (std::abs(a - b) > 2 && ++differing < 5)
                ADD_FAILURE() << "pixel " << i % kScreenWidth << "," << i / kScreenWidth << std::hex << ": "
                              << expected[i] << " against " << actual[i];
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(Painting, BakedSubtreeLooksAsBefore)
{
    auto root = Quad(0, 0, -10, -6, 0xFFFFFFFF);
    auto pattern = Pattern(4, 3);
    auto textured = Quad(4, 3, 8, 1, 0xFFFFFFFF);
    textured->SetDynamicTexture(pattern);
    auto grouped = Quad(2, 2, 1, 1, 0xFFFFFF00);
    auto group = Quad(3, 2, 3, 2, 0xFF00FF00);
    group->Attach(grouped);
    for (const auto& child : { Quad(6, 4, -2, -1, 0xFFFF0000), group, textured, Quad(4, 2, 1, 5, 0x800000FF) })
        root->Attach(child);
    root->UpdateWorldTransform();
    std::vector<uint32_t> before = DrawTree(root);
    // The root sits at (32 - 10, 24 - 6) = (22, 18). The red child starts 2 left and 1 above that,
    // at (20, 17); the patterned one starts at (30, 19), so pixel (31, 20) shows its (1, 1).
    EXPECT_EQ(before[17 * kScreenWidth + 20], 0xFFFF0000u);
    EXPECT_EQ(before[20 * kScreenWidth + 31], PatternAt(1, 1));

    ASSERT_TRUE(root->BakeToTexture());
    EXPECT_FALSE(root->HasChildren());
    IntrusivePtr<TextureData> baked = root->GetTexture();
    ASSERT_TRUE(baked && baked->GetDynamicTexture());
    // Relative to the root, the children and the nested quad reach from x = -2 to 12 and from y =
    // -1 to 7, hence 14 by 8. The root's anchor becomes (2, 1), so the texture starts at (-2, -1)
    // and the picture does not move.
    EXPECT_EQ(baked->GetDynamicTexture()->GetWidth(), 14);
    EXPECT_EQ(baked->GetDynamicTexture()->GetHeight(), 8);
    EXPECT_FLOAT_EQ(root->GetGeometry().anchorX, 2);
    EXPECT_FLOAT_EQ(root->GetGeometry().anchorY, 1);
    ExpectSameScreen(before, DrawTree(root));
    EXPECT_EQ(ErrorCount(), 0) << log->AllText();
}

TEST_F(Painting, BakeSizeIsEvenAndLimited)
{
    struct Case {
        float width;
        float height;
        bool baked;
        int textureWidth;
        int textureHeight;
    };
    // Odd sizes are rounded up to even ones, 301 to 302 and 3 by 5 to 4 by 6. A square of 512
    // still bakes, while one more column is refused.
    const Case cases[] = {
        { 301, 200, true, 302, 200 },
        { 3, 5, true, 4, 6 },
        { 512, 512, true, 512, 512 },
        { 513, 512, false, 0, 0 },
    };
    for (const Case& c : cases) {
        auto root = Quad(0, 0, 0, 0, 0xFFFFFFFF);
        auto child = Quad(c.width, c.height, 0, 0, 0xFFFFFFFF);
        root->Attach(child);
        EXPECT_EQ(root->BakeToTexture(), c.baked) << c.width << "x" << c.height;
        // A refused bake must leave the tree as it was, with the child attached and no texture on
        // the root.
        if (!c.baked) {
            EXPECT_EQ(child->GetParent(), root.Get());
            EXPECT_EQ(root->GetTexture(), nullptr);
            continue;
        }
        auto texture = root->GetTexture()->GetDynamicTexture();
        EXPECT_EQ(texture->GetWidth(), c.textureWidth);
        EXPECT_EQ(texture->GetHeight(), c.textureHeight);
    }
}

TEST_F(Painting, BakeKeepsWhatItCannotPaint)
{
    auto owner = Quad(0, 0, 0, 0, 0xFFFFFFFF);
    auto root = Quad(0, 0, 0, 0, 0xFFFFFFFF);
    auto painted = Quad(2, 2, 0, 0, 0xFFFFFFFF);
    auto holder = Quad(2, 2, 4, 0, 0xFFFFFFFF);
    auto animated = Quad(2, 2, 0, 4, 0xFFFFFFFF);
    SpriteAnimation animation;
    animation.enabled = true;
    animated->SetAnimation(animation);
    auto turned = Quad(2, 2, 8, 0, 0xFFFFFFFF);
    turned->SetRotation(0.5f, true);
    auto scaled = Quad(2, 2, 8, 4, 0xFFFFFFFF);
    scaled->SetScale(2, 2);
    owner->Attach(root);
    // The holder could be painted, but the animated node below it cannot, which puts the two rules
    // against each other.
    holder->Attach(animated);
    for (const auto& child : { painted, holder, turned, scaled })
        root->Attach(child);
    // Registered, so that the test can see a painted node lose its registration along with its
    // parent.
    graph->RegisterNode(owner, true, true);

    ASSERT_TRUE(root->BakeToTexture());
    EXPECT_EQ(root->GetParent(), owner.Get()) << "the baked root stays with its owner";
    EXPECT_EQ(painted->GetParent(), nullptr);
    EXPECT_EQ(painted->GetRegistration(), nullptr);
    EXPECT_EQ(holder->GetParent(), root.Get());
    // The holder stays only to carry its animated child. It is hidden because the baked texture
    // now shows its picture, yet the child has to remain visible.
    EXPECT_FALSE(holder->IsVisible());
    EXPECT_EQ(animated->GetParent(), holder.Get());
    EXPECT_TRUE(animated->IsVisible());
    EXPECT_EQ(turned->GetParent(), root.Get());
    EXPECT_EQ(scaled->GetParent(), root.Get());
    EXPECT_TRUE(turned->IsVisible());
    graph->UnregisterNode(owner, true, true, false);

    // Every child of a root painted: the root is still its owner's.
    auto alone = Quad(2, 2, 0, 0, 0xFFFFFFFF);
    // Removes the nodes the first bake kept, so that this time no child remains under the root.
    root->DetachAll();
    root->Attach(alone);
    ASSERT_TRUE(root->BakeToTexture());
    EXPECT_EQ(alone->GetParent(), nullptr);
    EXPECT_EQ(root->GetParent(), owner.Get());
}

// None of the children can be painted: one is hidden, one is only 0.005 wide, and one is turned,
// for which even 0.002 radians is enough. The bake then returns false without logging an error,
// and must not detach, hide or retexture anything.
TEST_F(Painting, NothingToBakeChangesNothing)
{
    auto root = Quad(0, 0, 0, 0, 0xFFFFFFFF);
    EXPECT_FALSE(root->BakeToTexture()) << "no children";
    auto hidden = Quad(2, 2, 0, 0, 0xFFFFFFFF);
    hidden->SetVisible(false, false, true);
    auto tiny = Quad(0.005f, 2, 0, 0, 0xFFFFFFFF);
    auto turned = Quad(2, 2, 0, 0, 0xFFFFFFFF);
    turned->SetRotation(0.002f, true);
    for (const auto& child : { hidden, tiny, turned })
        root->Attach(child);
    EXPECT_FALSE(root->BakeToTexture());
    EXPECT_EQ(root->GetChildren()->Size(), 3u);
    EXPECT_EQ(root->GetTexture(), nullptr);
    EXPECT_TRUE(turned->IsVisible());
    EXPECT_EQ(ErrorCount(), 0) << log->AllText();
}

}
