/*
 * Runs the engine in a small window and checks what it draws, loads and delivers, mostly by
 * reading pixels back from the screen or from a locked texture. The Engine fixture starts an
 * engine for each of its tests and releases it afterwards, and its helpers make textures, build
 * quads and read single pixels. The main loop tests queue their events first and then call
 * System_Start, which runs until a callback ends it. Those callbacks are plain functions, so they
 * leave their findings in variables of this file, which outlive a single test.
 */
#include "platform/HGE.h"
#include "platform/ImageDecoder.h"
#include "platform/hgeResourceManager.h"
#include "support/BmpFile.h"
#include "support/DecodedImageCache.h"
#include "support/EngineEvents.h"
#include "support/TempFolder.h"
#include "support/ZipWriter.h"

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

// While set, the vertices the engine hands to the renderer are kept here.
std::vector<SDL_Vertex>* HandedToRenderer = nullptr;

// Takes the place of the library's function in this program, which it calls in turn.
extern "C" int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
    int count, const int* indices, int indexCount)
{
    using Function = int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int);
    // RTLD_NEXT finds the definition that comes after this program's own. Calling
    // SDL_RenderGeometry by name here would call this function again without end.
    static const auto library = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "SDL_RenderGeometry"));
    if (HandedToRenderer && vertices && count > 0)
        HandedToRenderer->insert(HandedToRenderer->end(), vertices, vertices + count);
    return library(renderer, texture, vertices, count, indices, indexCount);
}

namespace {

// Width and height differ, so a mix-up of the two axes shows in the pixel checks.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Gives each test a running windowed engine of kWidth by kHeight pixels. The helpers use hge, so
// they work only after SetUp has succeeded.
class Engine : public testing::Test {
protected:
    void SetUp() override
    {
        hge = hgeCreate(HGE_VERSION);
        ASSERT_NE(hge, nullptr);
        // The window's settings have to be in place before System_Initiate, which opens the window
        // with them.
        hge->System_SetState(HGE_WINDOWED, true);
        hge->System_SetState(HGE_SCREENWIDTH, kWidth);
        hge->System_SetState(HGE_SCREENHEIGHT, kHeight);
        // Without filtering a texel is not mixed with its neighbours, so pixels can be compared
        // with exact colours.
        hge->System_SetState(HGE_TEXTUREFILTER, false);
        ASSERT_TRUE(hge->System_Initiate()) << hge->System_GetErrorMessage();
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion in SetUp has failed, and hge is still null if
        // hgeCreate gave nothing.
        if (hge)
            hge->Release();
    }

    // Makes a texture with every texel set to one ARGB colour. The lock covers the whole texture,
    // whose rows follow each other without gaps, so one loop over width * height reaches all of
    // it.
    HTEXTURE SolidTexture(uint32_t argb, int width = 2, int height = 2)
    {
        HTEXTURE texture = hge->Texture_Create(width, height);
        uint32_t* pixels = hge->Texture_Lock(texture, false);
        for (int i = 0; i < width * height; ++i)
            pixels[i] = argb;
        hge->Texture_Unlock(texture);
        return texture;
    }

    // Builds an upright rectangle with its corners in the order top left, top right, bottom right,
    // bottom left. Texture coordinates run from 0 to 1, so the texture is shown exactly once;
    // tests that need repeats scale them afterwards. A texture of 0 means a plain coloured quad.
    static hgeQuad Quad(float x0, float y0, float x1, float y1, HTEXTURE texture, uint32_t color, int blend)
    {
        hgeQuad quad;
        quad.v[0] = { x0, y0, 0.5f, color, 0, 0 };
        quad.v[1] = { x1, y0, 0.5f, color, 1, 0 };
        quad.v[2] = { x1, y1, 0.5f, color, 1, 1 };
        quad.v[3] = { x0, y1, 0.5f, color, 0, 1 };
        quad.tex = texture;
        quad.blend = blend;
        return quad;
    }

    // Reads the whole screen for a single pixel, at row y times the width plus x. Alpha is forced
    // to 0xFF, so callers compare colour alone: a screen cleared with 0 reads as 0xFF000000. If
    // the read fails the vector stays empty and at() throws instead of reading past its end.
    uint32_t PixelAt(int x, int y)
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        EXPECT_TRUE(hge->Gfx_ReadPixels(pixels, width, height));
        EXPECT_EQ(width, kWidth);
        EXPECT_EQ(height, kHeight);
        return pixels.at(static_cast<size_t>(y) * width + x) | 0xFF000000u;
    }

    HGE* hge { nullptr };
};

TEST(EngineInterface, OnlyTheKnownVersionAndOneSharedEngine)
{
    // A version other than the one built in is answered with null.
    EXPECT_EQ(hgeCreate(0x181), nullptr);
    HGE* first = hgeCreate(HGE_VERSION);
    HGE* second = hgeCreate(HGE_VERSION);
    EXPECT_EQ(first, second);
    first->System_SetState(HGE_FPS, 42);
    // Both pointers are the same engine, which counts its users. The first Release leaves it
    // running with its settings, so the 42 is still there, and the second one ends it.
    second->Release();
    EXPECT_EQ(first->System_GetState(HGE_FPS), 42);
    first->Release();
}

TEST_F(Engine, DrawsTexturedQuadsInEachBlendMode)
{
    struct Case {
        const char* name;
        uint32_t background;
        uint32_t texel;
        uint32_t vertex;
        int blend;
        uint32_t expected;
    };
    // Without BLEND_COLORADD the texel is multiplied by the vertex colour: 0xFF * 0x80 / 0xFF =
    // 0x80. With it the two are summed: 0x40 + 0x20 = 0x60. Without BLEND_ALPHABLEND the result is
    // added to the background: 0x10 + 0x20 = 0x30, or 0x10 + 0x20 + 0x10 = 0x40 with both. White
    // at alpha 0x80 over black leaves 0x80, whether the alpha comes from the texel or from the
    // corners.
    const Case cases[] = {
        { "multiplied, opaque", 0xFF000000, 0xFFFF0000, 0xFFFFFFFF, BLEND_DEFAULT, 0xFFFF0000 },
        { "multiplied by grey", 0xFF000000, 0xFFFFFFFF, 0xFF808080, BLEND_DEFAULT, 0xFF808080 },
        { "colour added", 0xFF000000, 0xFF404040, 0xFF202020, BLEND_COLORADD | BLEND_ALPHABLEND, 0xFF606060 },
        { "additive", 0xFF101010, 0xFF202020, 0xFFFFFFFF, 0, 0xFF303030 },
        { "colour added, additive", 0xFF101010, 0xFF202020, 0xFF101010, BLEND_COLORADD, 0xFF404040 },
        { "half-transparent texel", 0xFF000000, 0x80FFFFFF, 0xFFFFFFFF, BLEND_DEFAULT, 0xFF808080 },
        { "half-transparent corners", 0xFF000000, 0xFFFFFFFF, 0x80FFFFFF, BLEND_DEFAULT, 0xFF808080 },
        { "transparent corners", 0xFF101010, 0xFFFFFFFF, 0x00FFFFFF, BLEND_DEFAULT, 0xFF101010 },
        { "transparent corners, additive", 0xFF101010, 0xFFFFFFFF, 0x00FFFFFF, 0, 0xFF101010 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTEXTURE texture = SolidTexture(c.texel);
        ASSERT_TRUE(hge->Gfx_BeginScene());
        hge->Gfx_Clear(c.background);
        hgeQuad quad = Quad(8, 8, 24, 24, texture, c.vertex, c.blend);
        hge->Gfx_RenderQuad(&quad);
        // (16, 16) is the middle of the quad and (40, 40) lies well outside it. Both are read
        // before the scene ends.
        uint32_t inside = PixelAt(16, 16);
        uint32_t outside = PixelAt(40, 40);
        hge->Gfx_EndScene();
        hge->Texture_Free(texture);
        for (int shift : { 0, 8, 16 }) {
            int got = static_cast<int>((inside >> shift) & 0xFF);
            int want = static_cast<int>((c.expected >> shift) & 0xFF);
            // Blending may round differently by a step or so, hence the tolerance of 2 for each
            // channel.
            EXPECT_NEAR(got, want, 2) << "channel shift " << shift;
        }
        EXPECT_EQ(outside, c.background | 0xFF000000u);
    }
}

TEST_F(Engine, ATextureRepaintedTranslucentBlendsAgain)
{
    HTEXTURE texture = SolidTexture(0xFFFFFFFF);
    for (uint32_t texel : { 0xFFFFFFFFu, 0x80FFFFFFu }) {
        // The same texture is painted opaque in the first round and translucent in the second. An
        // engine that went on treating it as opaque after the first Unlock would draw full white
        // in the second round too.
        uint32_t* pixels = hge->Texture_Lock(texture, false);
        std::fill(pixels, pixels + 4, texel);
        hge->Texture_Unlock(texture);
        ASSERT_TRUE(hge->Gfx_BeginScene());
        hge->Gfx_Clear(0xFF000000);
        hgeQuad quad = Quad(8, 8, 24, 24, texture, 0xFFFFFFFF, BLEND_DEFAULT);
        hge->Gfx_RenderQuad(&quad);
        // An untextured quad drawn right after the textured one must not take over its texture or
        // its transparency.
        hgeQuad fill = Quad(30, 30, 40, 40, 0, 0xFF204060, BLEND_DEFAULT);
        hge->Gfx_RenderQuad(&fill);
        // White with alpha a over black gives a in each channel, so the texel's own alpha is the
        // expected value: 0xFF, then 0x80.
        EXPECT_NEAR(static_cast<int>(PixelAt(16, 16) & 0xFF), texel >> 24, 2);
        EXPECT_EQ(PixelAt(35, 35), 0xFF204060u) << "an opaque fill";
        hge->Gfx_EndScene();
    }
    hge->Texture_Free(texture);
}

// An untextured rectangle of one colour is filled rather than drawn as two triangles: the same pixels, whatever
// its corners, its colour, the clipping or its blend.
TEST_F(Engine, AnUntexturedRectangleCoversWhatItsTrianglesWould)
{
    // The engine's own renderer, so that the triangles drawn directly below land on the same
    // screen as the engine's quads.
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(hge->System_GetState(HGE_HWND)));
    ASSERT_NE(renderer, nullptr);
    struct Case {
        const char* name;
        float x0;
        float y0;
        float x1;
        float y1;
        uint32_t color;
        bool clipped;
    };
    // The last two cases turn on pixel centres. From 10.2 to 10.7 the rectangle spans the centre
    // at 10.5 and so covers one column, while from 10.6 to 10.9 it spans no centre and covers
    // nothing. Rounding the corners carelessly could get either of them wrong.
    const Case cases[] = {
        { "opaque", 4, 4, 30, 20, 0xFF204060, false },
        { "translucent", 4, 4, 30, 20, 0x80C0A020, false },
        { "fractional corners", 3.4f, 5.6f, 29.5f, 20.49f, 0xFF204060, false },
        { "fractional, translucent", 2.7f, 0.2f, 12.1f, 40.8f, 0x30FFFFFF, false },
        { "beyond the screen", -40, -30, 120, 90, 0x2B1E2A36, false },
        { "under a clip", -3.5f, 6, 50.5f, 44.25f, 0xCC14202E, true },
        { "thinner than a pixel", 10.2f, 10, 10.7f, 30, 0xFFFFFFFF, false },
        { "between pixel centres", 10.6f, 10.6f, 10.9f, 30, 0xFFFFFFFF, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pictures[2];
        // Round 0 draws through the engine and round 1 hands triangles to SDL, each over a freshly
        // painted background.
        for (int way = 0; way < 2; ++way) {
            ASSERT_TRUE(hge->Gfx_BeginScene());
            hge->Gfx_Clear(0xFF000000);
            // A background of stripes to blend over.
            for (int stripe = 0; stripe < 8; ++stripe) {
                // Eight bands of 8 pixels fill the 64 pixel width. The largest product is 7 *
                // 0x1F2B37 = 0xDA2E81, which stays below the alpha byte, so every band is opaque.
                hgeQuad band = Quad(stripe * 8.0f, 0, stripe * 8.0f + 8, kHeight, 0, 0xFF000000 | stripe * 0x1F2B37,
                    BLEND_DEFAULT);
                hge->Gfx_RenderQuad(&band);
            }
            if (c.clipped)
                hge->Gfx_SetClipping(5, 7, 30, 20);
            hgeQuad quad = Quad(c.x0, c.y0, c.x1, c.y1, 0, c.color, BLEND_DEFAULT);
            if (way == 0) {
                hge->Gfx_RenderQuad(&quad);
            } else {
                // The same corners handed to the renderer as its two triangles.
                SDL_Vertex vertices[4];
                for (int i = 0; i < 4; ++i) {
                    const uint32_t argb = quad.v[i].col;
                    // The engine's colours are packed as ARGB while SDL_Color takes red, green,
                    // blue and alpha, so each byte is picked out by its shift.
                    vertices[i] = SDL_Vertex { SDL_FPoint { quad.v[i].x, quad.v[i].y },
                        SDL_Color { static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                            static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24) },
                        SDL_FPoint { 0, 0 } };
                }
                // The two triangles share the diagonal from corner 0 to corner 2.
                const int indices[6] = { 0, 1, 2, 0, 2, 3 };
                // Geometry without a texture is blended by the renderer's draw mode, which the
                // engine's earlier drawing may have left at something else.
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(renderer, nullptr, vertices, 4, indices, 6);
            }
            hge->Gfx_SetClipping();
            int width = 0;
            int height = 0;
            ASSERT_TRUE(hge->Gfx_ReadPixels(pictures[way], width, height));
            hge->Gfx_EndScene();
        }
        // The whole pictures are compared without tolerance, so one pixel more or less along an
        // edge fails the case.
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

// A 2x2 texture drawn on a 32x32 quad with texture coordinates 0 ... 2 shows each texel on 8x8 pixels.
TEST_F(Engine, TextureCoordinatesBeyondTheTextureRepeatIt)
{
    // Row by row: red and green above, blue and white below. Four different colours show which
    // texel a pixel came from.
    const uint32_t texels[4] = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF };
    HTEXTURE texture = hge->Texture_Create(2, 2);
    uint32_t* pixels = hge->Texture_Lock(texture, false);
    std::copy(texels, texels + 4, pixels);
    hge->Texture_Unlock(texture);

    struct Case {
        const char* name;
        float u0;
        float v0;
        float span;
        int blend;
        int shift; // texels the pattern starts later along each axis
    };
    // The texture is two texels wide, so a coordinate of 0.5 is one texel. A start of -1.5 is half
    // a texture past the whole number -2 and -2.5 is half past -3, so both move the pattern by one
    // texel. Starts of 3 and 1 are whole repeats and move nothing.
    const Case cases[] = {
        { "from the texture's corner", 0, 0, 2, BLEND_DEFAULT, 0 },
        { "moved on by one texel", 0.5f, 0.5f, 2, BLEND_DEFAULT, 1 },
        { "from before the texture", -1.5f, -2.5f, 2, BLEND_DEFAULT, 1 },
        { "colour added", 3, 1, 2, BLEND_COLORADD | BLEND_ALPHABLEND, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(hge->Gfx_BeginScene());
        hge->Gfx_Clear(0xFF000000);
        // Adding black and multiplying by white both leave a texel as it is, so all cases can
        // expect the texture's own colours.
        hgeQuad quad = Quad(8, 8, 40, 40, texture, (c.blend & BLEND_COLORADD) ? 0xFF000000 : 0xFFFFFFFF, c.blend);
        for (hgeVertex& v : quad.v) {
            // Quad set the coordinates to 0 or 1, so this maps them to the start or to the start
            // plus the span.
            v.tx = c.u0 + v.tx * c.span;
            v.ty = c.v0 + v.ty * c.span;
        }
        hge->Gfx_RenderQuad(&quad);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                // Finds the texel for a block of 8x8 pixels. With a shift of 1, column 0 and row 0
                // give 1 % 2 + 2 * (1 % 2) = 3, the white one.
                int texel = (column + c.shift) % 2 + 2 * ((row + c.shift) % 2);
                // Blocks begin at pixel 8, so 12 + 8 * column is the middle of a block, away from
                // any edge between texels.
                EXPECT_EQ(PixelAt(12 + 8 * column, 12 + 8 * row), texels[texel]) << column << "," << row;
            }
        }
        EXPECT_EQ(PixelAt(9, 9), texels[c.shift == 0 ? 0 : 3]) << "the quad's own edge";
        EXPECT_EQ(PixelAt(44, 20), 0xFF000000u) << "nothing outside the quad";
        hge->Gfx_EndScene();
    }

    // Ten thousand repeats are drawn clamped; coordinates that are no numbers draw nothing.
    const float ends[] = { 10000.0f, std::nanf("") };
    for (float end : ends) {
        ASSERT_TRUE(hge->Gfx_BeginScene());
        hge->Gfx_Clear(0xFF000000);
        hgeQuad quad = Quad(8, 8, 40, 40, texture, 0xFFFFFFFF, BLEND_DEFAULT);
        // Only the two right corners change, so the texture stretches from 0 on the left to this
        // end on the right.
        quad.v[1].tx = quad.v[2].tx = end;
        hge->Gfx_RenderQuad(&quad);
        // The pixel must differ from the background exactly when the coordinate is a number; which
        // texel it shows is left open.
        EXPECT_EQ(PixelAt(12, 12) != 0xFF000000u, !std::isnan(end)) << end;
        hge->Gfx_EndScene();
    }
    hge->Texture_Free(texture);
}

TEST_F(Engine, AQuadReachingFarPastTheScreenReachesTheRendererCutToTheScreen)
{
    // A map's fog: a small translucent texture on a diamond thousands of pixels wide, the screen inside it. The
    // software renderer reads texels from outside the texture on such a triangle: every vertex it is handed lies on
    // the screen, whether the texture is drawn once, repeats, or repeats too often and is clamped.
    constexpr uint32_t kFog = 0x77000000;
    constexpr uint32_t kGround = 0xFF406080;
    // Black at alpha 0x77 keeps (255 - 119) / 255 of the ground, about 0.533: 0x40 becomes 0x22,
    // 0x60 becomes 0x33 and 0x80 becomes 0x44.
    constexpr uint32_t kFogged = 0xFF223344;
    HTEXTURE texture = SolidTexture(kFog, 64, 62);
    const struct {
        const char* name;
        float repeats;
    } cases[] = { { "once", 1 }, { "repeated", 40 }, { "repeated past the tiles drawn", 200 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(hge->Gfx_BeginScene());
        hge->Gfx_Clear(kGround);
        // The quad supplies the colour and the texture coordinates; its positions are
        // placeholders, replaced by the diamond's corners below.
        hgeQuad quad = Quad(0, 0, 0, 0, texture, 0xFFFFFFFF, BLEND_DEFAULT);
        const float corners[4][2] = { { -2360, 330 }, { 460, -1080 }, { 3160, 270 }, { 340, 1680 } };
        for (int i = 0; i < 4; ++i) {
            quad.v[i].x = corners[i][0];
            quad.v[i].y = corners[i][1];
            quad.v[i].tx *= c.repeats;
            quad.v[i].ty *= c.repeats;
        }
        std::vector<SDL_Vertex> handed;
        // Recording covers this one draw. The pointer leads to a local vector, so it has to be
        // cleared before the vector goes out of scope.
        HandedToRenderer = &handed;
        hge->Gfx_RenderQuad(&quad);
        HandedToRenderer = nullptr;
        // With nothing recorded, the count of vertices off the screen would be zero without
        // proving anything.
        EXPECT_FALSE(handed.empty());
        // Written as the negation of "inside", so that a position that is not a number counts as
        // off the screen as well.
        const auto offScreen = std::ranges::count_if(handed, [](const SDL_Vertex& vertex) {
            const SDL_FPoint& p = vertex.position;
            return !(p.x >= 0 && p.x <= kWidth && p.y >= 0 && p.y <= kHeight);
        });
        EXPECT_EQ(offScreen, 0) << "of " << handed.size();
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(hge->Gfx_ReadPixels(pixels, width, height));
        // Each pixel must be fogged exactly once. A gap between the cut pieces would leave
        // kGround, and an overlap would darken the pixel twice.
        EXPECT_EQ(std::ranges::count_if(pixels, [](uint32_t pixel) { return (pixel | 0xFF000000u) != kFogged; }), 0);
        hge->Gfx_EndScene();
    }
    hge->Texture_Free(texture);
}

TEST_F(Engine, ClippingLimitsDrawingUntilReset)
{
    HTEXTURE texture = SolidTexture(0xFFFFFFFF);
    ASSERT_TRUE(hge->Gfx_BeginScene());
    hge->Gfx_Clear(0);
    // The clip is 16 pixels wide and the quad below is 32, so x = 8 is drawn and x = 24 is cut
    // away.
    hge->Gfx_SetClipping(0, 0, 16, 48);
    hgeQuad left = Quad(0, 0, 32, 20, texture, 0xFFFFFFFF, BLEND_DEFAULT);
    hge->Gfx_RenderQuad(&left);
    EXPECT_EQ(PixelAt(8, 10), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(24, 10), 0xFF000000u);

    // This rectangle lies wholly outside the 64x48 screen. Cut to the screen it is empty, and an
    // empty clip must not be taken for no clip.
    hge->Gfx_SetClipping(100, 100, 10, 10);
    hgeQuad middle = Quad(0, 20, 64, 30, texture, 0xFFFFFFFF, BLEND_DEFAULT);
    hge->Gfx_RenderQuad(&middle);
    EXPECT_EQ(PixelAt(8, 25), 0xFF000000u) << "a rectangle off the screen clips everything";

    hge->Gfx_SetClipping();
    hgeQuad bottom = Quad(0, 30, 64, 40, texture, 0xFFFFFFFF, BLEND_DEFAULT);
    hge->Gfx_RenderQuad(&bottom);
    EXPECT_EQ(PixelAt(60, 35), 0xFFFFFFFFu);
    // Nothing is drawn under this clip; it is left set as the scene ends, for the check that
    // follows.
    hge->Gfx_SetClipping(0, 0, 16, 48);
    hge->Gfx_EndScene();

    // The next scene clears the whole screen, not only the rectangle the last one left set.
    ASSERT_TRUE(hge->Gfx_BeginScene());
    hge->Gfx_Clear(0xFF000000);
    EXPECT_EQ(PixelAt(60, 35), 0xFF000000u);
    hge->Gfx_EndScene();
}

TEST_F(Engine, LockedRegionsAddressTheTexturesMemory)
{
    HTEXTURE texture = hge->Texture_Create(8, 4);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(hge->Texture_GetWidth(texture), 8);
    EXPECT_EQ(hge->Texture_GetHeight(texture, true), 4);

    // The second argument asks for a lock for reading only; the tests pass false where they write.
    uint32_t* whole = hge->Texture_Lock(texture, true);
    ASSERT_NE(whole, nullptr);
    // Index 31 is the last of the 8 * 4 = 32 pixels.
    EXPECT_EQ(whole[31], 0u) << "a new texture is transparent black";
    EXPECT_EQ(hge->Texture_Lock(texture, true), nullptr) << "already locked";
    hge->Texture_Unlock(texture);

    // Locks a region 3 wide and 2 high whose top left corner is (2, 1). The pointer leads to that
    // corner, but moving down a row still takes the full texture width of 8.
    uint32_t* region = hge->Texture_Lock(texture, false, 2, 1, 3, 2);
    ASSERT_NE(region, nullptr);
    region[0] = 0xFF00FF00;       // (2, 1)
    region[8 + 2] = 0xFF0000FF;   // (4, 2): rows are the texture's width apart
    hge->Texture_Unlock(texture);

    const uint32_t* pixels = hge->Texture_Lock(texture);
    // The whole texture is locked this time, so the same pixels are found by their own
    // coordinates: (4, 2) is index 2 * 8 + 4 = 20.
    EXPECT_EQ(pixels[1 * 8 + 2], 0xFF00FF00u);
    EXPECT_EQ(pixels[2 * 8 + 4], 0xFF0000FFu);
    hge->Texture_Unlock(texture);

    // Starting at 6 with a width of 4 reaches 10, past the texture's 8. The request is refused as
    // a whole, not cut down.
    EXPECT_EQ(hge->Texture_Lock(texture, true, 6, 0, 4, 1), nullptr) << "region past the right edge";
    // A handle that was not given out yields null, and a texture without width is refused with
    // handle 0.
    EXPECT_EQ(hge->Texture_Lock(12345), nullptr);
    EXPECT_EQ(hge->Texture_Create(0, 5), 0u);
}

TEST_F(Engine, SnapshotLoadsBackAsTexture)
{
    TempFolder folder;
    HTEXTURE texture = SolidTexture(0xFF3366CC);
    ASSERT_TRUE(hge->Gfx_BeginScene());
    hge->Gfx_Clear(0xFF000000);
    // Covers the left half of the 64 pixel width, so x = 5 carries the quad's colour and x = 50
    // the background.
    hgeQuad quad = Quad(0, 0, 32, 48, texture, 0xFFFFFFFF, BLEND_DEFAULT);
    hge->Gfx_RenderQuad(&quad);
    // The picture is taken while the scene is still open and the quad has been drawn.
    ASSERT_TRUE(hge->System_Snapshot(folder / "shot.png"));
    hge->Gfx_EndScene();

    HTEXTURE loaded = hge->Texture_Load(folder / "shot.png");
    ASSERT_NE(loaded, 0u) << hge->System_GetErrorMessage();
    EXPECT_EQ(hge->Texture_GetWidth(loaded), kWidth);
    const uint32_t* pixels = hge->Texture_Lock(loaded);
    EXPECT_EQ(pixels[10 * kWidth + 5], 0xFF3366CCu);
    EXPECT_EQ(pixels[10 * kWidth + 50], 0xFF000000u);
    hge->Texture_Unlock(loaded);

    EXPECT_EQ(hge->Texture_Load(folder / "missing.png"), 0u);
    folder.WriteFile("broken.png", "not an image");
    EXPECT_EQ(hge->Texture_Load(folder / "broken.png"), 0u);
    // The message has to name the file, so that a missing picture can be traced.
    EXPECT_NE(hge->System_GetErrorMessage().find("broken.png"), std::string::npos);
}

// Packs a number as PNG stores it, highest byte first: 16000 is 0x3E80 and becomes the bytes 00 00
// 3E 80. The result is four characters long even when some of them are zero.
std::string BigEndian32(uint32_t value)
{
    return { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value) };
}

// The signature and header chunk of a PNG image of that size, without any pixel data.
std::string PngHeader(uint32_t width, uint32_t height)
{
    // The explicit lengths matter, since a literal containing zero bytes would otherwise be cut at
    // the first one. The header's 13 bytes are two sizes of 4 bytes and 5 more: 8 bits per
    // channel, colour with alpha, and three zeros. The checksum is left at 0, not computed.
    return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian32(13) + "IHDR" + BigEndian32(width) + BigEndian32(height)
        + std::string("\x08\x06\0\0\0", 5) + BigEndian32(0);
}

TEST_F(Engine, ImagesThatCannotBeDecodedOrAreTooLargeAreMissingTextures)
{
    struct Case {
        const char* name;
        std::string content;
        const char* error;
    };
    // 16000x16000 would need 256 million pixels, about 1 GB at 4 bytes each, so it has to be
    // refused by its header before any memory is taken. 100000x1 is small in area but still too
    // long on one side, and a width of zero is refused with the same message.
    const Case cases[] = {
        { "empty.png", "", "not an image of a known format" },
        { "text.png", "not an image", "not an image of a known format" },
        { "broken.gif", std::string("GIF8\r\n\x1a\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x0f\x8fO\x0f<svg", 21),
            "not an image of a known format" },
        { "huge.png", PngHeader(16000, 16000), "its size 16000x16000 is beyond" },
        { "wide.png", PngHeader(100000, 1), "its size 100000x1 is beyond" },
        { "zero.png", PngHeader(0, 4), "its size 0x4 is beyond" },
        { "cut.png", PngHeader(4, 4), "" },
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile(c.name, c.content);
        EXPECT_EQ(hge->Texture_Load(folder / c.name), 0u);
        const std::string& error = hge->System_GetErrorMessage();
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(Engine, ImagesKeptDecodedLoadAsTheirFiles)
{
    TempFolder folder;
    WriteBmpFile(folder / "kept.bmp", 4, 2, 0x336699);
    // Puts the decoded picture into the cache first, so that the loads below can take it from
    // there.
    ASSERT_TRUE(DecodedImageCache::KeepFile(folder / "kept.bmp"));
    HTEXTURE texture = hge->Texture_Load(folder / "kept.bmp");
    ASSERT_NE(texture, 0u) << hge->System_GetErrorMessage();
    EXPECT_EQ(hge->Texture_GetWidth(texture), 4);
    EXPECT_EQ(hge->Texture_GetHeight(texture), 2);
    // The texture owns its pixels: changing them leaves the kept image as it was.
    uint32_t* pixels = hge->Texture_Lock(texture, false);
    // The file's colour comes back with full alpha. Index 7 is the last pixel of the 4x2 picture.
    EXPECT_EQ(pixels[7], 0xFF336699u);
    pixels[7] = 0;
    hge->Texture_Unlock(texture);
    HTEXTURE again = hge->Texture_Load(folder / "kept.bmp");
    // Had the first texture shared its pixels with the cache, the zero written above would show up
    // here.
    EXPECT_EQ(hge->Texture_Lock(again)[7], 0xFF336699u);
    hge->Texture_Unlock(again);
}

// Answers every image with one green pixel, and counts what it was given.
int g_decoderCalls = 0;
std::string g_decoderNames;

// Notes each name followed by a semicolon, with a mark for TGA in between, so one string shows
// both the order and the kind of the calls. It ignores the bytes and reports success for anything.
bool GreenPixelDecoder(const uint8_t*, size_t, bool tga, const std::string& name, platform::DecodedImage& image,
    std::string&)
{
    ++g_decoderCalls;
    g_decoderNames += name + (tga ? " (tga);" : ";");
    image.width = 1;
    image.height = 1;
    image.pixels = { 0xFF00FF00u };
    return true;
}

TEST_F(Engine, TexturesLoadThroughTheDecoderSetInPlaceOfTheEnginesOwn)
{
    TempFolder folder;
    WriteBmpFile(folder / "red.bmp", 4, 2, 0xFF0000);
    // The decoder is set by a free function and not on the engine, so it has to be put back by
    // hand further down.
    platform::SetTextureDecoder(&GreenPixelDecoder);
    HTEXTURE set = hge->Texture_Load(folder / "red.bmp");
    ASSERT_NE(set, 0u);
    EXPECT_EQ(hge->Texture_GetWidth(set), 1);
    EXPECT_EQ(hge->Texture_Lock(set)[0], 0xFF00FF00u);
    hge->Texture_Unlock(set);
    const std::string bytes = "not an image";
    // With a size given, the first argument is the image itself and not a path. No real decoder
    // takes these bytes, so success proves that the replacement was asked; it is told the name
    // "from memory".
    EXPECT_NE(hge->Texture_Load(bytes, static_cast<uint32_t>(bytes.size())), 0u);
    EXPECT_EQ(g_decoderCalls, 2);
    EXPECT_EQ(g_decoderNames, folder / "red.bmp" + ";from memory;");

    platform::SetTextureDecoder(nullptr);
    HTEXTURE own = hge->Texture_Load(folder / "red.bmp");
    ASSERT_NE(own, 0u) << hge->System_GetErrorMessage();
    EXPECT_EQ(hge->Texture_GetWidth(own), 4);
    EXPECT_EQ(hge->Texture_Lock(own)[0], 0xFFFF0000u);
    hge->Texture_Unlock(own);
    // The same bytes fail again with the engine's own decoder, and the unchanged count shows that
    // the replacement is no longer called.
    EXPECT_EQ(hge->Texture_Load(bytes, static_cast<uint32_t>(bytes.size())), 0u);
    EXPECT_EQ(g_decoderCalls, 2);
}

// Declares another uncompressed size for every entry of a ZIP archive, in its local and central headers.
void DeclareEntrySize(const std::string& path, uint32_t size)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The uncompressed size lies 22 bytes into a local file header and 24 bytes into a central
    // directory header, each counted from the start of its signature.
    const std::pair<std::string, size_t> fields[] = { { "PK\x03\x04", 22 }, { "PK\x01\x02", 24 } };
    for (const auto& [signature, offset] : fields) {
        // Every match of the signature is patched, so the archive's contents must not happen to
        // contain these bytes themselves.
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
            for (size_t i = 0; i < 4; ++i)
                bytes[at + offset + i] = static_cast<char>(size >> (8 * i));
        }
    }
    // The temporary stream is closed at the end of this statement, so the archive is complete on
    // disk when the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(Engine, PackageEntriesDeclaringMoreThanTheyHoldAreRefused)
{
    // The entry really holds 10 bytes. The first size is so near the 32-bit limit that adding 16
    // to it wraps to 0, the second is a believable 100 MB, and the third is smaller than the
    // contents. Each must fail without handing out a buffer.
    const uint32_t sizes[] = { 0xFFFFFFF0u, 100u << 20, 5 };
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        TempFolder folder;
        WriteStoredZip(folder / "pack.paq", { { "data/a.txt", "ten bytes!" } });
        DeclareEntrySize(folder / "pack.paq", size);
        ASSERT_TRUE(hge->Resource_AttachPack(folder / "pack.paq"));
        uint32_t length = 0;
        EXPECT_EQ(hge->Resource_Load("data/a.txt", &length), nullptr);
        EXPECT_NE(hge->System_GetErrorMessage().find("data/a.txt"), std::string::npos)
            << hge->System_GetErrorMessage();
        // Detached before the next round, so that its request for the same name cannot be answered
        // from this package.
        hge->Resource_RemoveAllPacks();
    }
}

TEST_F(Engine, ResourcesComeFromPackagesInAttachOrderThenTheDisk)
{
    TempFolder folder;
    folder.WriteFile("data/gui/a.xml", "disk a");
    folder.WriteFile("data/gui/only-disk.xml", "disk only");
    WriteStoredZip(folder / "first.paq", { { "data/gui/a.xml", "first a" } });
    // The second package spells its name in capitals and the requests below use backslashes, so
    // both case and slash direction must be ignored when matching.
    WriteStoredZip(folder / "second.paq", { { "DATA/GUI/A.XML", "second a" }, { "data/gui/b.xml", "second b" } });
    ASSERT_TRUE(hge->Resource_AttachPack(folder / "first.paq"));
    ASSERT_TRUE(hge->Resource_AttachPack(folder / "second.paq"));

    // Inside a package names are relative; the test's packages hold paths from its folder.
    auto load = [&](const std::string& name) -> std::string {
        uint32_t size = 0;
        void* data = hge->Resource_Load(name, &size);
        if (!data)
            return "<none>";
        std::string text(static_cast<const char*>(data), size);
        hge->Resource_Free(data);
        return text;
    };
    EXPECT_EQ(load("data\\gui\\a.xml"), "first a");
    EXPECT_EQ(load("data\\gui\\B.xml"), "second b");
    // This file is in neither package, so the full path leads to the disk.
    EXPECT_EQ(load(folder / "data/gui/only-disk.xml"), "disk only");
    EXPECT_EQ(load("data\\gui\\missing.xml"), "<none>");
    EXPECT_NE(hge->System_GetErrorMessage().find("missing.xml"), std::string::npos);

    hge->Resource_RemovePack(folder / "first.paq");
    // With the first package gone the second one answers, still ahead of the file on the disk.
    EXPECT_EQ(load("data\\gui\\a.xml"), "second a");

    EXPECT_FALSE(hge->Resource_AttachPack(folder / "nothing.paq"));
    EXPECT_NE(hge->System_GetErrorMessage().find("nothing.paq"), std::string::npos);
    // Starting with the letters PK is not enough to be attached as a package.
    folder.WriteFile("broken.paq", "PK but not a zip");
    EXPECT_FALSE(hge->Resource_AttachPack(folder / "broken.paq"));
}

// Carries settings into the loop's callbacks and findings out of them: stopAfter, allowExit and
// hge are set by a test, the rest is filled in while the loop runs.
struct LoopRecord {
    int frames { 0 };
    int stopAfter { 3 };
    bool returnHeld { false };
    bool altHeld { false };
    bool shiftHeld { false };
    bool leftButtonHeld { false };
    int lastKey { 0 };
    std::vector<int> typed;
    int focusLost { 0 };
    int focusGained { 0 };
    int exitAsked { 0 };
    bool allowExit { false };
    HGE* hge { nullptr };
};

// Shared by all the loop callbacks, so a test assigns a fresh LoopRecord before it starts the
// loop.
LoopRecord s_record;

bool RecordFrame()
{
    LoopRecord& r = s_record;
    ++r.frames;
    // Everything queued before System_Start is seen in the first frame. Later frames must not
    // overwrite it with their own, empty input.
    if (r.frames == 1) {
        r.returnHeld = r.hge->Input_GetKeyState(13);
        r.altHeld = r.hge->Input_GetKeyState(18);
        r.shiftHeld = r.hge->Input_GetKeyState(16);
        r.leftButtonHeld = r.hge->Input_GetKeyState(HGEK_LBUTTON);
        r.lastKey = r.hge->Input_GetKey();
        for (int c = r.hge->Input_GetChar(); c != 0; c = r.hge->Input_GetChar())
            r.typed.push_back(c);
    }
    // Returning true ends the loop, so the default of 3 gives exactly three frames.
    return r.frames >= r.stopAfter;
}

bool RecordFocusLost()
{
    ++s_record.focusLost;
    return false;
}

bool RecordFocusGained()
{
    ++s_record.focusGained;
    return false;
}

// The answer decides whether the loop ends: false refuses the close and true accepts it.
bool RecordExit()
{
    ++s_record.exitAsked;
    return s_record.allowExit;
}

TEST_F(Engine, MainLoopDeliversInputFocusAndStops)
{
    s_record = LoopRecord {};
    s_record.hge = hge;
    hge->System_SetState(HGE_FRAMEFUNC, &RecordFrame);
    hge->System_SetState(HGE_FOCUSLOSTFUNC, &RecordFocusLost);
    hge->System_SetState(HGE_FOCUSGAINFUNC, &RecordFocusGained);
    hge->System_SetState(HGE_EXITFUNC, &RecordExit);
    // Keeps frames running without input focus, which a window opened by a test cannot count on.
    hge->System_SetState(HGE_DONTSUSPEND, true);

    // The order of the events matters: Shift goes down before the focus is lost and must be
    // forgotten, while Alt and Return go down after it has come back and must be held.
    engine_events::PressKey(engine_events::Key::LeftShift);
    engine_events::LoseFocus();
    engine_events::GainFocus();
    engine_events::PressKey(engine_events::Key::LeftAlt);
    engine_events::PressKey(engine_events::Key::Return);
    engine_events::TypeText("\xD1\x8F"); // Cyrillic small ya, 0xFF in Windows-1251
    engine_events::TypeText("ab");
    engine_events::PressButton(1);
    // allowExit is still false, so this close is refused and the loop runs on to its third frame.
    engine_events::RequestClose();
    ASSERT_TRUE(hge->System_Start());

    EXPECT_EQ(s_record.frames, 3);
    EXPECT_TRUE(s_record.returnHeld);
    EXPECT_TRUE(s_record.altHeld);
    EXPECT_FALSE(s_record.shiftHeld) << "keys held before the focus loss are released by it";
    EXPECT_TRUE(s_record.leftButtonHeld);
    // Mouse buttons count as keys here, and the button was the last one pressed.
    EXPECT_EQ(s_record.lastKey, HGEK_LBUTTON);
    // Return brings its own character 13 without a text event, and it keeps its place ahead of the
    // typed letters.
    EXPECT_EQ(s_record.typed, (std::vector<int> { 13, 0xFF, 'a', 'b' })) << "every character of the frame, in order";
    EXPECT_EQ(s_record.focusLost, 1);
    EXPECT_EQ(s_record.focusGained, 1);
    EXPECT_EQ(s_record.exitAsked, 1) << "a refused close leaves the loop running";
    EXPECT_EQ(hge->Input_GetKey(), 0) << "frame input is cleared after the frame";
    EXPECT_EQ(hge->Input_GetChar(), 0);

    s_record.frames = 0;
    // High enough that the frame function cannot be what ends the loop; the accepted close has to
    // do it, before the first frame.
    s_record.stopAfter = 1000;
    s_record.allowExit = true;
    engine_events::RequestClose();
    ASSERT_TRUE(hge->System_Start());
    EXPECT_EQ(s_record.frames, 0);
    // The record was not reset between the two runs, so this is the refused close plus the
    // accepted one.
    EXPECT_EQ(s_record.exitAsked, 2);
}

int s_terminateAsked = 0;

bool RecordTerminate()
{
    ++s_terminateAsked;
    return true;
}

// Tells two kinds of quit apart. Closing the window asks the exit function, while a quit without a
// window close asks the termination function if one is set and the exit function otherwise.
TEST_F(Engine, AQuitWithoutAWindowCloseIsATerminationSignal)
{
    s_record = LoopRecord {};
    s_record.hge = hge;
    s_record.stopAfter = 1000;
    s_terminateAsked = 0;
    hge->System_SetState(HGE_FRAMEFUNC, &RecordFrame);
    hge->System_SetState(HGE_EXITFUNC, &RecordExit);
    hge->System_SetState(HGE_TERMINATEFUNC, &RecordTerminate);
    EXPECT_EQ(hge->System_GetState(HGE_TERMINATEFUNC), &RecordTerminate);

    // Both are queued before the loop starts. The close is refused first, so the loop is still
    // alive to receive the signal, which ends it before any frame has run.
    engine_events::RequestClose();
    engine_events::SignalTermination();
    ASSERT_TRUE(hge->System_Start());
    EXPECT_EQ(s_record.exitAsked, 1) << "the window's close asks the exit function and is refused";
    EXPECT_EQ(s_terminateAsked, 1) << "the signal's quit asks the termination function, which ends the loop";
    EXPECT_EQ(s_record.frames, 0);

    // Taking the function away again sends the next signal to the exit function, which by now
    // accepts.
    hge->System_SetState(HGE_TERMINATEFUNC, nullptr);
    s_record.allowExit = true;
    engine_events::SignalTermination();
    ASSERT_TRUE(hge->System_Start());
    EXPECT_EQ(s_record.exitAsked, 2) << "without a termination function the exit function answers";
    EXPECT_EQ(s_terminateAsked, 1);
}

TEST(EngineInterface, StartNeedsInitiateAndFrameFunction)
{
    HGE* hge = hgeCreate(HGE_VERSION);
    // Before System_Initiate there is no window to work with, so these calls report failure by
    // their results.
    EXPECT_FALSE(hge->System_Start());
    EXPECT_FALSE(hge->Gfx_BeginScene());
    EXPECT_EQ(hge->Texture_Create(4, 4), 0u);
    hge->System_SetState(HGE_WINDOWED, true);
    ASSERT_TRUE(hge->System_Initiate());
    // Initiated but without a frame function, the loop has nothing to call, and the message has to
    // say so.
    EXPECT_FALSE(hge->System_Start());
    EXPECT_NE(hge->System_GetErrorMessage().find("frame function"), std::string::npos);
    hge->Release();
}

TEST(EngineInterface, WritesItsOwnLogFile)
{
    TempFolder folder;
    HGE* hge = hgeCreate(HGE_VERSION);
    // Named before System_Initiate, so that the lines written during start-up go to this file.
    hge->System_SetState(HGE_LOGFILE, folder / "hgelog.txt");
    hge->System_SetState(HGE_WINDOWED, true);
    ASSERT_TRUE(hge->System_Initiate());
    // The engine is released before the log is read, so everything it had to write is in the file.
    hge->Release();
    std::string log = folder.ReadFile("hgelog.txt");
    // No size was set here, so 800x600 is the engine's default.
    EXPECT_NE(log.find("Screen: 800x600, windowed"), std::string::npos) << log;
}

}

namespace {

TEST_F(Engine, ResourceManagerLoadsEachTextureOnceUntilPurged)
{
    TempFolder folder;
    ASSERT_TRUE(hge->Gfx_BeginScene());
    hge->Gfx_Clear(0xFF112233);
    // The screen itself serves as the image file, so the loaded texture is expected to have the
    // screen's width.
    ASSERT_TRUE(hge->System_Snapshot(folder / "a.png"));
    hge->Gfx_EndScene();

    hgeResourceManager cache;
    HTEXTURE first = cache.GetTexture(folder / "a.png");
    ASSERT_NE(first, 0u);
    // An equal handle shows that the second request was answered from the manager and not by
    // another load.
    EXPECT_EQ(cache.GetTexture(folder / "a.png"), first);
    EXPECT_EQ(hge->Texture_GetWidth(first), kWidth);

    // The file does not exist yet. It is written just below, and the same request then has to
    // succeed.
    EXPECT_EQ(cache.GetTexture(folder / "b.png"), 0u);
    ASSERT_TRUE(hge->System_Snapshot(folder / "b.png"));
    EXPECT_NE(cache.GetTexture(folder / "b.png"), 0u) << "a failed load is not kept, so the next request tries again";

    cache.Purge(0);
    // The old handle is no longer valid, and the engine reports a width of 0 for it.
    EXPECT_EQ(hge->Texture_GetWidth(first), 0) << "purged textures are freed";
    HTEXTURE reloaded = cache.GetTexture(folder / "a.png");
    EXPECT_NE(reloaded, 0u);
    EXPECT_EQ(hge->Texture_GetWidth(reloaded), kWidth);
}

}

namespace {

// Lets the frame function reach the engine, since it is called without arguments.
HGE* s_engine = nullptr;
std::vector<bool> s_shiftHeld;

// Notes whether Shift is held in each frame and releases one of the two Shift keys after each of
// the first two. A release queued during a frame is seen by the next one, so the third frame is
// the first with both keys up, and the loop ends there.
bool RecordShift()
{
    s_shiftHeld.push_back(s_engine->Input_GetKeyState(16));
    if (s_shiftHeld.size() == 1)
        engine_events::ReleaseKey(engine_events::Key::LeftShift);
    if (s_shiftHeld.size() == 2)
        engine_events::ReleaseKey(engine_events::Key::RightShift);
    return s_shiftHeld.size() == 3;
}

TEST_F(Engine, KeysSharingAVirtualKeyAreHeldWhileEitherIs)
{
    s_engine = hge;
    hge->System_SetState(HGE_FRAMEFUNC, &RecordShift);
    engine_events::PressKey(engine_events::Key::LeftShift);
    engine_events::PressKey(engine_events::Key::RightShift);
    ASSERT_TRUE(hge->System_Start());
    // Frame 2 still reports Shift because the right key is down after the left has gone. Keeping a
    // single flag for both keys would give false there.
    EXPECT_EQ(s_shiftHeld, (std::vector<bool> { true, true, false }));
}

}
