/*
 * Renders a line of text through the scene graph and compares the screen, pixel by pixel, with the
 * font texture it was drawn from. The fixture starts the graph, Lay turns a string into a tree of
 * glyph nodes, Draw renders one frame of it into screen, and Pixel reads screen, so Draw must come
 * before Pixel. The second test draws nothing and checks that each alias it lists leads to a
 * usable font.
 */
#include "gui/GUIRepository.h"
#include "media/Font.h"
#include "media/SceneGraph.h"
#include "support/NodeClock.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kTextLineWidth = 160;
constexpr int kTextLineHeight = 32;
constexpr int kTextLineLeft = 6;
constexpr int kTextLineTop = 8;

// The project's own fonts and repository file, read through a link to the source tree's data folder.
class TextLine : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LinkProjectData(), "");
        graph = StartSceneGraph(storage, kTextLineWidth, kTextLineHeight);
        ASSERT_TRUE(graph->IsInitialised());
        hge = graph->GetEngine();
    }

    // Glyphs left to right from the pen, each whole-pixel aligned with its rectangle's top-left at (kTextLineLeft + pen, kTextLineTop).
    IntrusivePtr<SceneNode> Lay(const Font& font, const std::string& text, uint32_t color)
    {
        auto root = MakeCounted<SceneNode>();
        float pen = 0;
        for (char c : text) {
            // The cast matters because char may be signed: \xC0 would then be -64 instead of 192.
            IntrusivePtr<SceneNode> glyph = font.CreateGlyph(static_cast<uint8_t>(c), color, -1, 0);
            const Font::Character& character = font.GetCharacter(static_cast<uint8_t>(c));
            // A node is placed by its centre, and the origin is the middle of the screen. A first
            // glyph 10 wide gets x = 6 + 0 + 5 - 80 = -69, which puts its left edge at screen
            // column 6.
            glyph->SetPosition(kTextLineLeft + pen + character.width / 2 - kTextLineWidth / 2.0f,
                kTextLineTop + character.height / 2 - kTextLineHeight / 2.0f, 0);
            root->Attach(glyph);
            pen += character.width;
        }
        return root;
    }

    void Draw(const IntrusivePtr<SceneNode>& root)
    {
        // The tree is registered for one frame and removed again, so a second Draw would not show
        // the first line too. A failed ASSERT below ends Draw alone, not the test that called it.
        graph->RegisterNode(root, true, true);
        screen = RenderFrame(graph);
        graph->UnregisterNode(root, true, true, false);
        ASSERT_EQ(screen.size(), static_cast<size_t>(kTextLineWidth) * kTextLineHeight);
    }

    // Rows are stored one after another: (6, 8) is entry 8 * 160 + 6 = 1286. An x past the right
    // edge reads the next row, because at() checks the whole vector and not the row.
    uint32_t Pixel(int x, int y) const { return screen.at(static_cast<size_t>(y) * kTextLineWidth + x); }

    NodeClock clock;
    TempFolder storage;
    SceneGraph* graph { nullptr };
    HGE* hge { nullptr };
    std::vector<uint32_t> screen;
};

TEST_F(TextLine, ShowsTheGlyphsOfTheFontTextureSideBySide)
{
    GUIRepository* repository = GUIRepository::Instance();
    ASSERT_TRUE(repository->Load(GUIRepository::kFileName));
    std::string file = repository->GetFontFile("normal");
    ASSERT_EQ(file, "/-gui/fonts/normal.xml");
    auto font = MakeCounted<Font>(file);
    ASSERT_GT(font->lineHeight, 0);

    // "Tarvex", a space and the Windows-1251 capitals A and B of the Cyrillic alphabet.
    const std::string text = "Tarvex \xC0\xC1";
    const uint32_t yellow = 0xFFFFCC00;
    Draw(Lay(*font, text, yellow));

    HTEXTURE atlas = font->GetTexture()->GetHandle();
    ASSERT_NE(atlas, 0u);
    int atlasWidth = hge->Texture_GetWidth(atlas, true);
    const uint32_t* texels = hge->Texture_Lock(atlas, true);
    ASSERT_NE(texels, nullptr);

    float pen = 0;
    for (char c : text) {
        SCOPED_TRACE(std::string("character ") + std::to_string(static_cast<uint8_t>(c)));
        const Font::Character& character = font->GetCharacter(static_cast<uint8_t>(c));
        int lit = 0;
        for (int y = 0; y < static_cast<int>(character.height); ++y) {
            for (int x = 0; x < static_cast<int>(character.width); ++x) {
                // With an atlas 256 wide and a character rectangle at (20, 10), offset (3, 2) is
                // texel 12 * 256 + 23 = 3095.
                int texel = (static_cast<int>(character.y) + y) * atlasWidth + static_cast<int>(character.x) + x;
                uint32_t alpha = texels[texel] >> 24;
                uint32_t shown = Pixel(kTextLineLeft + static_cast<int>(pen) + x, kTextLineTop + y);
                // White glyphs in yellow over black: red follows the glyph's alpha, blue stays dark.
                ASSERT_NEAR(static_cast<int>((shown >> 16) & 0xFF), static_cast<int>(alpha), 8) << x << "," << y;
                // Green is scaled by the colour's 0xCC: alpha 128 expects 128 * 204 / 255 = 102.
                ASSERT_NEAR(static_cast<int>((shown >> 8) & 0xFF), static_cast<int>(alpha * 0xCC / 0xFF), 8);
                ASSERT_LE(shown & 0xFF, 8u);
                // Without this count, a blank glyph compared with a blank screen would pass.
                lit += alpha > 128 ? 1 : 0;
            }
        }
        if (c == ' ')
            EXPECT_EQ(lit, 0);
        else
            EXPECT_GT(lit, 5) << "every letter shows";
        pen += character.width;
    }
    hge->Texture_Unlock(atlas);

    EXPECT_EQ(pen, font->GetTextWidth(text));
    for (int y = 0; y < kTextLineHeight; ++y) {
        EXPECT_EQ(Pixel(kTextLineLeft - 1, y) & 0xFFFFFF, 0u) << "nothing left of the line";
        EXPECT_EQ(Pixel(kTextLineLeft + static_cast<int>(pen) + 1, y) & 0xFFFFFF, 0u) << "nothing right of the line";
    }
}

TEST_F(TextLine, EveryFontAliasOfTheRepositoryFileIsAFont)
{
    ASSERT_TRUE(GUIRepository::Instance()->Load(GUIRepository::kFileName));
    for (const char* alias : { "small", "normal", "bold", "large", "title" }) {
        SCOPED_TRACE(alias);
        auto font = MakeCounted<Font>(GUIRepository::Instance()->GetFontFile(alias));
        EXPECT_NE(font->GetTexture()->GetHandle(), 0u);
        EXPECT_GT(font->lineHeight, 0);
        // Different widths show that the two codes do not share one fallback glyph.
        EXPECT_GT(font->GetCharWidth('W'), font->GetCharWidth('i'));
        EXPECT_GT(font->GetCharWidth(0xC6), 0) << "Cyrillic letters have glyphs";
        EXPECT_EQ(font->GetCharWidth(0x98), font->GetCharWidth(' ')) << "a code without a glyph is a space";
    }
}

}
