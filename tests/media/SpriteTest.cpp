/*
 * Checks which piece of a texture a sprite shows after frame changes, flips and extreme input,
 * first on RawSprite itself and then through SceneNode, which makes its sprite from geometry,
 * texture and animation. Results are read from the quad's texture coordinates, which ShownRect
 * turns back into pixels so that expectations can be written as rectangles. The fixture starts a
 * small scene graph and creates one 256x64 texture for the raw sprites, while the node tests make
 * their own of 64x32. The last test uses no fixture and compares TextureData values.
 */
#include "media/RawSprite.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"
#include "media/TextureData.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

namespace {

class Sprites : public testing::Test {
protected:
    void SetUp() override
    {
        hge = StartSceneGraph(storage, 64, 48)->GetEngine();
        wide = hge->Texture_Create(256, 64);
        // A fatal failure in SetUp keeps the test body from running, so no sprite is tested on a
        // missing texture.
        ASSERT_NE(wide, 0u);
    }

    // The texture rectangle a sprite shows, in pixels of the given texture size.
    static std::array<float, 4> ShownRect(const RawSprite& sprite, float width, float height)
    {
        // Corners 0 and 2 lie diagonally opposite, so the result reads left, top, right, bottom. A
        // flip swaps a pair: {0, 0, 64, 32} becomes {64, 0, 0, 32} when flipped horizontally.
        const hgeQuad& q = sprite.GetQuad();
        return { q.v[0].tx * width, q.v[0].ty * height, q.v[2].tx * width, q.v[2].ty * height };
    }

    NodeClock clock;
    TempFolder storage;
    HGE* hge { nullptr };
    HTEXTURE wide { 0 };
};

// The texture holds 256 / 64 = 4 columns and 64 / 32 = 2 rows. From x = 128, which is column 2,
// frame 3 is cell 2 + 3 = 5, so row 1, column 1, at (64, 32). Numbers outside the count wrap: with
// 4 frames, -1 shows frame 3 and 5 shows frame 1.
TEST_F(Sprites, FramesRunAlongRowsAndWrap)
{
    struct Case {
        float rectX;
        int frames;
        int frame;
        std::array<float, 4> shown;
    };
    const Case cases[] = {
        { 0, 4, 1, { 64, 0, 128, 32 } },
        { 0, 4, -1, { 192, 0, 256, 32 } },
        { 0, 4, 5, { 64, 0, 128, 32 } },
        { 128, 8, 3, { 64, 32, 128, 64 } },
        { 128, 8, 2, { 0, 32, 64, 64 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " of " << c.frames << " from " << c.rectX);
        RawSprite sprite(wide, c.rectX, 0, 64, 32);
        sprite.SetFrameCount(c.frames);
        sprite.SetFrame(c.frame);
        EXPECT_EQ(ShownRect(sprite, 256, 64), c.shown);
    }

    // A frame half a pixel wide and without height gives no whole pixel to count columns or rows
    // by. The calls have to return; no rectangle is expected.
    RawSprite narrow(wide, 0, 0, 0.5f, 0);
    narrow.SetFrameCount(4);
    narrow.SetFrame(3);
}

// The test passes when the calls return, and it checks no rectangle. 1e10 does not fit a 32-bit
// integer, and converting such a float to one is undefined in C++. Frame 2147483646 at 64 pixels a
// frame would lie about 137 billion pixels along.
TEST_F(Sprites, OutOfRangeRectanglesAndFramesStayDefined)
{
    struct Case {
        float rectX;
        float width;
        int frames;
        int frame;
    };
    const Case cases[] = {
        { 1e10f, 64, 4, 3 },
        { -1e10f, 64, 4, 3 },
        { 0, 1e10f, 4, 3 },
        { 0, 64, 2147483647, 2147483646 },
        { 0, 1.5f, 2147483647, -2147483647 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " of " << c.frames << " at " << c.rectX);
        RawSprite sprite(wide, c.rectX, 0, c.width, 32);
        sprite.SetFrameCount(c.frames);
        sprite.SetFrame(c.frame);
    }
}

TEST_F(Sprites, FramesNearTheIntegerLimitAreBounded)
{
    auto texture = MakeCounted<DynamicTexture>(64, 32);
    struct Case {
        int32_t first;
        int32_t last;
        int32_t current;
    };
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int before the minus applies.
    const Case cases[] = {
        { 0, 2147483647, 0 },
        { -2147483647 - 1, 2147483647, 5 },
        { 2147483647, 2147483647, 2147483647 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " ... " << c.last);
        auto node = MakeCounted<SceneNode>();
        SpriteGeometry g;
        g.Init(1e10f, 32, -1, -1);
        node->SetGeometry(g);
        SpriteAnimation a;
        a.enabled = true;
        a.playing = true;
        a.firstFrame = c.first;
        a.lastFrame = c.last;
        a.currentFrame = c.current;
        node->SetTexture(MakeCounted<TextureData>(texture), false);
        node->SetAnimation(a);
        ASSERT_TRUE(node->GetSprite());
        // Compares with the node's own bounded animation and not with the values in a, where
        // lastFrame + 1 would overflow for 2147483647.
        EXPECT_EQ(node->GetSprite()->GetFrameCount(), node->GetAnimation().lastFrame + 1);
        EXPECT_LE(node->GetAnimation().lastFrame, SpriteAnimation::kMaxFrame);
        EXPECT_GE(node->GetAnimation().firstFrame, 0);
        // With playing set, the two updates let the animation step through the bounded range, even
        // where first and last are the same frame.
        clock.Advance(1000);
        node->Update();
        clock.Advance(1000);
        node->Update();
    }
}

// Flips are lasting state, so a new rectangle or frame must apply them again. With both set, the
// rectangle at x = 64 reads {128, 32, 64, 0}, and frame 1 moves it 64 pixels on to {192, 32, 128,
// 0}.
TEST_F(Sprites, FlipsSwapTextureCornersAndSurviveRectangleChanges)
{
    RawSprite sprite(wide, 0, 0, 64, 32);
    sprite.SetFlip(true, false);
    EXPECT_EQ(ShownRect(sprite, 256, 64), (std::array<float, 4> { 64, 0, 0, 32 }));
    sprite.SetFlip(true, true);
    EXPECT_EQ(ShownRect(sprite, 256, 64), (std::array<float, 4> { 64, 32, 0, 0 }));
    sprite.SetTextureRect(64, 0, 64, 32);
    EXPECT_EQ(ShownRect(sprite, 256, 64), (std::array<float, 4> { 128, 32, 64, 0 }));
    sprite.SetFrameCount(2);
    sprite.SetFrame(1);
    EXPECT_EQ(ShownRect(sprite, 256, 64), (std::array<float, 4> { 192, 32, 128, 0 }));
    EXPECT_TRUE(sprite.GetFlipX());
    EXPECT_TRUE(sprite.GetFlipY());

    RawSprite copy(sprite);
    EXPECT_EQ(ShownRect(copy, 256, 64), ShownRect(sprite, 256, 64));
    EXPECT_EQ(copy.GetFrameCount(), 2);
}

TEST_F(Sprites, ANewTextureKeepsTheRectangleInPixels)
{
    // Without a texture there is no size to divide by, so the coordinates stay in pixels: 16 + 32
    // = 48 and 8 + 16 = 24.
    RawSprite sprite(0, 16, 8, 32, 16);
    EXPECT_EQ(ShownRect(sprite, 1, 1), (std::array<float, 4> { 16, 8, 48, 24 }));
    // A real texture rescales the coordinates, so the left edge becomes 16 / 256 = 0.0625 and the
    // same pixels are shown.
    sprite.SetTexture(wide);
    EXPECT_EQ(ShownRect(sprite, 256, 64), (std::array<float, 4> { 16, 8, 48, 24 }));
    EXPECT_EQ(sprite.GetTexture(), wide);
}

TEST_F(Sprites, AnimatedNodesCheckTheirFramesAgainstTheTexture)
{
    IntrusivePtr<LogCapture> log = LogCapture::AttachToMainLog();
    auto texture = MakeCounted<DynamicTexture>(64, 32);
    auto node = MakeCounted<SceneNode>();
    SpriteGeometry g;
    g.Init(32, 32, -1, -1);
    g.anchorX = 3;
    g.flipVertical = true;
    node->SetGeometry(g);
    node->SetColor(0x80123456);
    SpriteAnimation a;
    a.enabled = true;
    // Frames 0 to 2 make three, but a 64x32 texture holds two of 32x32. The node warns and still
    // keeps all three.
    a.lastFrame = 2;
    a.currentFrame = 1;
    node->SetTexture(MakeCounted<TextureData>(texture), false);
    node->SetAnimation(a);
    EXPECT_TRUE(log->ContainsAtLevel(
        "Trying to set animation with 3 frames while only 2 frames will fit in texture", LogLevelWarning.value));
    // Checked here so that the same message further down can come only from the wider geometry.
    EXPECT_FALSE(log->Contains("Animated sprite is bigger than texture"));
    ASSERT_TRUE(node->GetSprite());
    EXPECT_EQ(node->GetSprite()->GetFrameCount(), 3);
    EXPECT_EQ(node->GetSprite()->GetColor(0), 0x80123456u);
    EXPECT_TRUE(node->GetSprite()->GetFlipY());
    // Frame 1 starts at x = 32, and the vertical flip swaps top and bottom, 0 and 32.
    EXPECT_EQ(ShownRect(*node->GetSprite(), 64, 32), (std::array<float, 4> { 32, 32, 64, 0 }));

    g = node->GetGeometry();
    // 128 is wider than the 64-pixel texture, so not even one frame fits.
    g.width = 128;
    node->SetGeometry(g);
    node->SetTexture(MakeCounted<TextureData>(texture), true);
    EXPECT_TRUE(log->ContainsAtLevel("Animated sprite is bigger than texture", LogLevelError.value));
    EXPECT_EQ(node->GetSprite()->GetColor(2), 0x80123456u) << "a new texture keeps the node's colours";
    EXPECT_TRUE(node->GetSprite()->GetFlipY());
}

TEST(TextureDataTest, EqualityAndEmptiness)
{
    // Its size is 0x0, yet the TextureData holding it is not empty: what counts is that there is a
    // texture object.
    auto dynamic = MakeCounted<DynamicTexture>(0, 0);
    TextureData file("data\\a.png");
    TextureData sameFile("data\\a.png");
    TextureData otherFile("data\\b.png");
    TextureData noFile("");
    TextureData byTexture(dynamic);
    TextureData sameTexture(dynamic);
    TextureData noTexture(IntrusivePtr<DynamicTexture>(nullptr));

    EXPECT_TRUE(file == sameFile);
    EXPECT_FALSE(file == otherFile);
    EXPECT_TRUE(byTexture == sameTexture);
    EXPECT_FALSE(byTexture == noTexture);
    EXPECT_FALSE(noFile == noTexture) << "kinds differ";
    EXPECT_TRUE(noFile.IsEmpty());
    EXPECT_TRUE(noTexture.IsEmpty());
    EXPECT_FALSE(byTexture.IsEmpty());
    EXPECT_EQ(file.GetName(), "data\\a.png");
    EXPECT_EQ(byTexture.GetName(), "");
    EXPECT_EQ(noTexture.GetHandle(), 0u);
}

}
