/*
 * Checks how a font is read from an XML description and turned into text widths, glyph nodes and
 * shadows. A test typically writes a description into a temporary folder through the fixture,
 * loads it by constructing a Font on that path, and then asks for characters, bounds or nodes.
 * Glyphs are examined without being drawn, since their geometry, texture name and children already
 * carry the outcome. The last test hands such glyphs to a TextObject, which measures and copies
 * the tree below a root node.
 */
#include "media/Font.h"
#include "media/TextObject.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// std::to_string prints a float with six decimals, so a width of 7 is written as 7.000000 and has
// to be read back as a decimal. The id is an int and gets no fraction.
std::string Character(int id, float x, float y, float width, float height)
{
    return "<character><id>" + std::to_string(id) + "</id><x>" + std::to_string(x) + "</x><y>" + std::to_string(y)
        + "</y><width>" + std::to_string(width) + "</width><height>" + std::to_string(height) + "</height></character>";
}

class Fonts : public testing::Test {
protected:
    // Members are built from top to bottom: the folder has to exist before the graph that is given
    // it, and the log is attached before a test body loads a font, so load errors are caught.
    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };

    // The root element gets an arbitrary name, which also shows that loading does not depend on
    // it.
    IntrusivePtr<Font> Make(const std::string& body, const std::string& name = "font.xml")
    {
        folder.WriteFile(name, "<anything>" + body + "</anything>");
        return MakeCounted<Font>(folder / name);
    }

    // Gives null when there is no child or when the first one is not a SceneNode. The pointer is
    // borrowed from the parent's list, so the caller must keep the parent alive while using it.
    static SceneNode* ChildOf(const SceneNode& node)
    {
        if (!node.HasChildren())
            return nullptr;
        return dynamic_cast<SceneNode*>(node.GetChildren()->Nodes().front().Get());
    }
};

TEST_F(Fonts, ReadsTheFileInDocumentOrder)
{
    // Texture and character 65 both occur twice with different values, so the later one must win,
    // and the unknown element must not stop the reading. Character 66 has no height and comes
    // last, which is why the line height ends at 0 and not at 14.
    IntrusivePtr<Font> font = Make("<texture>/fonts/a.png</texture><material>3</material><fonttype>4</fonttype>"
                                   "<unknown>1</unknown>"
                                   + Character(65, 1, 2, 7, 12) + "<texturestage>/fonts/b.png</texturestage>"
                                   + Character(65, 10, 20, 9, 14)
                                   + "<character><id>66</id><width>5</width></character>");
    EXPECT_EQ(font->GetTexture()->GetName(), "/fonts/b.png");
    EXPECT_EQ(font->GetMaterial(), 3);
    EXPECT_EQ(font->fontType, 4);
    const Font::Character& a = font->GetCharacter('A');
    EXPECT_EQ(a.x, 10) << "a later character of an id replaces the earlier one";
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 9);
    const Font::Character& b = font->GetCharacter('B');
    EXPECT_EQ(b.x, 0) << "missing children are 0";
    EXPECT_EQ(b.width, 5);
    EXPECT_EQ(font->lineHeight, 0) << "the line height is the last character's";
}

TEST_F(Fonts, MissingCharactersFallBackToTheSpace)
{
    // The heights come in the order 15, 15, 17, 50, 60. The last two belong to ids 300 and -1,
    // which have no slot, so the line height stays at 17.
    IntrusivePtr<Font> font = Make(Character(32, 0, 0, 4, 15) + Character(65, 5, 0, 8, 15)
        + Character(200, 20, 0, 11, 17)
        + Character(300, 0, 0, 50, 50) + Character(-1, 0, 0, 60, 60));
    EXPECT_EQ(font->GetCharWidth('B'), 4);
    EXPECT_EQ(font->GetTextWidth("AB"), 8 + 4);
    EXPECT_EQ(font->GetCharWidth(200), 11) << "codes above 127 are their own slots";
    // 0xC8 is 200. Where char is signed the same byte arrives as -56, which is the 200 - 256 of
    // the next check, and both must reach slot 200 instead of falling back to the space.
    EXPECT_EQ(font->GetTextWidth("\xC8"), 11) << "bytes are taken as unsigned codes";
    EXPECT_EQ(font->GetCharWidth(200 - 256), 11);
    EXPECT_EQ(font->lineHeight, 17) << "ids outside 0..255 are skipped, the line height too";
    Vector2 min;
    Vector2 max;
    // Bounds are centred on the origin: a character of 8 by 15 reaches 4 to each side and 7.5 up
    // and down.
    font->GetCharBounds('A', min, max);
    EXPECT_EQ(min, Vector2(-4, -7.5f));
    EXPECT_EQ(max, Vector2(4, 7.5f));
}

TEST_F(Fonts, WithoutASpaceAMissingCharacterIsAnEmptyGlyph)
{
    IntrusivePtr<Font> font = Make(Character(65, 5, 0, 8, 15));
    EXPECT_EQ(font->GetCharWidth('B'), 0);
    // B adds nothing here, so the sum is 8 + 0 + 8.
    EXPECT_EQ(font->GetTextWidth("ABA"), 16);
    // A missing character still gives a node, of zero size, so callers need no null check for it
    // even when a shadow is asked for.
    IntrusivePtr<SceneNode> glyph = font->CreateGlyph('B', 0xFFFFFFFF, 0, 0xFF000000);
    ASSERT_TRUE(glyph);
    EXPECT_EQ(glyph->GetGeometry().width, 0);
    EXPECT_EQ(glyph->GetGeometry().height, 0);
}

TEST_F(Fonts, AnUnreadableFileLeavesAnEmptyFont)
{
    auto font = MakeCounted<Font>(folder / "missing.xml");
    EXPECT_TRUE(log->ContainsAtLevel("Unable load font from file: " + folder / "missing.xml", LogLevelError.value));
    EXPECT_FALSE(font->GetTexture());
    EXPECT_EQ(font->GetTextWidth("text"), 0);
    // Material 2 is what a font holds when no description set another.
    EXPECT_EQ(font->GetMaterial(), 2);
    EXPECT_TRUE(font->CreateGlyph('t', 0xFFFFFFFF, -1, 0));
}

TEST_F(Fonts, AGlyphIsTheCharactersRectangleCentredOnItsNode)
{
    IntrusivePtr<Font> font
        = Make("<texture>/fonts/a.png</texture><material>6</material>" + Character(65, 10, 20, 8, 14));
    IntrusivePtr<SceneNode> glyph = font->CreateGlyph('A', 0x80FF0000, -1, 0);
    const SpriteGeometry& g = glyph->GetGeometry();
    EXPECT_EQ(g.width, 8);
    EXPECT_EQ(g.height, 14);
    EXPECT_EQ(g.displayWidth, 8);
    EXPECT_EQ(g.displayHeight, 14);
    EXPECT_EQ(g.textureX, 10);
    EXPECT_EQ(g.textureY, 20);
    // The anchor is half the size, 8 / 2 and 14 / 2, which puts the centre of the rectangle on the
    // node's position.
    EXPECT_EQ(g.anchorX, 4);
    EXPECT_EQ(g.anchorY, 7);
    EXPECT_EQ(g.colors, (std::array<uint32_t, 4> { 0x80FF0000, 0x80FF0000, 0x80FF0000, 0x80FF0000 }));
    EXPECT_EQ(glyph->GetTextureName(), "/fonts/a.png");
    EXPECT_EQ(glyph->GetBlendMode(), 6);
    EXPECT_FALSE(glyph->HasChildren()) << "shadow type -1 has no shadow";
}

TEST_F(Fonts, ShadowsLieBehindTheGlyph)
{
    struct Case {
        int type;
        Vector2 position;
        Vector2 sizeScale;
    };
    const Case cases[] = {
        { 0, { 1, 1 }, { 1, 1 } },
        { 1, { -1, 1 }, { 1, 1 } },
        { 2, { 0, 0 }, { 1.1f, 1.1f } },
        { 7, { 0, 0 }, { 1, 1 } },
    };
    IntrusivePtr<Font> font = Make(Character(65, 10, 20, 8, 14));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        IntrusivePtr<SceneNode> glyph = font->CreateGlyph('A', 0xFFFFFFFF, c.type, 0x80000000);
        SceneNode* shadow = ChildOf(*glyph);
        ASSERT_TRUE(shadow);
        EXPECT_EQ(shadow->GetPosition().x, c.position.x);
        EXPECT_EQ(shadow->GetPosition().y, c.position.y);
        EXPECT_FLOAT_EQ(shadow->GetPosition().z, 0.01f);
        EXPECT_EQ(shadow->GetSizeScale(), c.sizeScale);
        EXPECT_TRUE(shadow->IsVivid());
        EXPECT_EQ(shadow->GetGeometry().colors[2], 0x80000000u);
        EXPECT_EQ(shadow->GetGeometry().textureX, 10);
        EXPECT_EQ(glyph->GetGeometry().colors[2], 0xFFFFFFFFu);
    }
}

TEST_F(Fonts, CornerColoursOverrideTheColourUntilCleared)
{
    IntrusivePtr<Font> font = Make(Character(65, 0, 0, 8, 14));
    // Four different values show that each corner keeps its own place in the array.
    font->SetCornerColors(1, 2, 3, 4);
    EXPECT_EQ(
        font->CreateGlyph('A', 0xFFFFFFFF, -1, 0)->GetGeometry().colors, (std::array<uint32_t, 4> { 1, 2, 3, 4 }));
    IntrusivePtr<SceneNode> shadowed = font->CreateGlyph('A', 0xFFFFFFFF, 0, 0xFF000000);
    EXPECT_EQ(ChildOf(*shadowed)->GetGeometry().colors[0], 0xFF000000u) << "the shadow keeps its own colour";
    // Four zeros switch the override off, so the next glyph takes the colour passed to CreateGlyph
    // again.
    font->SetCornerColors(0, 0, 0, 0);
    EXPECT_EQ(font->CreateGlyph('A', 0xFF00FF00, -1, 0)->GetGeometry().colors[3], 0xFF00FF00u);
}

TEST_F(Fonts, TextObjectsKeepTheBoundsOfTheirNode)
{
    IntrusivePtr<Font> font = Make(Character(65, 0, 0, 8, 14));
    auto root = MakeCounted<SceneNode>();
    IntrusivePtr<SceneNode> first = font->CreateGlyph('A', 0xFFFFFFFF, -1, 0);
    IntrusivePtr<SceneNode> second = font->CreateGlyph('A', 0xFFFFFFFF, -1, 0);
    // Each glyph is 8 wide and centred, so these two cover x from 0 to 8 and from 8 to 16, and y
    // from -7 to 7. Hiding the second would cut the maximum to 8 if visibility mattered.
    first->SetPosition(4, 0, 0);
    second->SetPosition(12, 0, 0);
    second->SetVisible(false, false, true);
    root->Attach(first);
    root->Attach(second);

    TextObject text(root, "hint", 3, Vector2(5, 6));
    EXPECT_EQ(text.min, Vector2(0, -7)) << "invisible nodes count";
    EXPECT_EQ(text.max, Vector2(16, 7));
    EXPECT_TRUE(root->IsVivid());
    EXPECT_EQ(text.hint, "hint");
    EXPECT_EQ(text.flag, 3);
    EXPECT_EQ(text.offset, Vector2(5, 6));
    EXPECT_EQ(text.handlerId, 0);

    IntrusivePtr<SceneNode> copy = text.CloneNode();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->GetChildren()->Size(), 2u);

    // Without a node there is nothing to measure or copy: the bounds stay at zero and the clone is
    // null.
    TextObject empty(nullptr, "", 0, Vector2());
    EXPECT_FALSE(empty.CloneNode());
    EXPECT_EQ(empty.min, Vector2());
}

}
