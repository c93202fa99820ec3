/*
 * Checks the text markup functions, the reading of caption attributes and the lookups of GUI
 * names, largely through tables of inputs and expected results. The tests share no fixture, so a
 * row can be added without regard to order. Codes appear as #{...} within a line and as #[...] for
 * a paragraph.
 */
#include "core/util/xml/XMLElement.h"
#include "gui/GUIVocabulary.h"
#include "gui/TextMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextMarkup, StripMarkupRemovesTheChosenCodes)
{
    struct Case {
        const char* text;
        uint32_t flags;
        const char* expected;
    };
    // Codes of kinds not chosen stay. Either order of \r and \n becomes one \n, and so does a lone
    // \r. Trailing spaces means the space character alone, so a final tab protects the space
    // before it. The empty-inline flag also drops an opening #{ that is never closed. In
    // #{!#{!0xFF}}a the inner code goes first, which leaves #{!}a, so the result has to be
    // searched again.
    const Case cases[] = {
        { "a#{!0xFF00FF00}b#{:nick|Bob}c", kStripAllButLinks, "ab#{:nick|Bob}c" },
        { "a#{!0xFF00FF00}b#{:nick|Bob}c", kStripAll, "abc" },
        { "x#{}y#{z", kStripEmptyInline, "xyz" },
        { "x#{}y#{z", 0, "x#{}y#{z" },
        { "a\r\nb", kStripLineBreaks, "a\nb" },
        { "a\n\rb", kStripLineBreaks, "a\nb" },
        { "a\rb\r", kStripLineBreaks, "a\nb\n" },
        { "ab  ", kStripTrailingSpaces, "ab" },
        { "ab \t", kStripTrailingSpaces, "ab \t" },
        { "   ", kStripTrailingSpaces, "" },
        { "#{money}#{_hidden}#{^20}", kStripIcons, "#{_hidden}#{^20}" },
        { "#{_hidden}#{:_own|x}#{:nick|y}", kStripInternal, "#{:nick|y}" },
        { "#{~1}a#{<5}#{*5}#{^5}", kStripShadows | kStripTabs, "a" },
        // Cyrillic names are icons too.
        { "#{\xC4\xE5\xED\xFC\xE3\xE8}", kStripIcons, "" },
        { "#[!0x80000000]#[@2]#[*2]#[^]a", kStripBackgrounds | kStripFonts, "#[*2]#[^]a" },
        { "#[*2]#[^5]#[]a#[", kStripAlignments | kStripOffsets | kStripEmptyParagraph, "a" },
        // Removing the inner code completes the outer one.
        { "#{!#{!0xFF}}a", kStripColors, "a" },
        { "#{!0xFF}", 0, "#{!0xFF}" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripMarkup(c.text, c.flags), c.expected) << c.text << " with " << std::hex << c.flags;
}

TEST(TextMarkup, TruncationNeverSplitsACode)
{
    struct Case {
        const char* text;
        uint32_t length;
        const char* expected;
    };
    // The length counts the characters of codes too. The colour code takes 14, so in the first
    // text it ends at 16: a limit of 5 falls inside it and cuts back to ab, while 16 keeps it
    // whole. An unclosed #{ is not split either.
    const Case cases[] = {
        { "ab#{!0xFFFFFFFF}cd", 5, "ab" },
        { "ab#{!0xFFFFFFFF}cd", 16, "ab#{!0xFFFFFFFF}" },
        { "ab#{!0xFFFFFFFF}cd", 2, "ab" },
        { "ab#{!0xFFFFFFFF}cd", 17, "ab#{!0xFFFFFFFF}c" },
        { "ab#{!0xFFFFFFFF}cd", 100, "ab#{!0xFFFFFFFF}cd" },
        { "ab#{!0xFFFFFFFF}cd", 0, "" },
        { "x#[*2]yz", 3, "x" },
        { "x#[*2]yz", 7, "x#[*2]y" },
        { "abc#{", 4, "abc" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TruncateOutsideCodes(c.text, c.length), c.expected) << c.text << " at " << c.length;
}

TEST(TextMarkup, LettersAndDigitsOfTheCodePage)
{
    for (int c = 0; c < 256; ++c) {
        bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        // Windows-1251 has its Russian letters at 0xC0 to 0xFF, 0xA8 and 0xB8. The loop passes
        // over the other codes from 0x80 up, where further letters mix with punctuation; the list
        // after it covers some of the punctuation.
        bool cyrillic = c >= 0xC0 || c == 0xA8 || c == 0xB8;
        if (ascii || cyrillic) {
            EXPECT_TRUE(IsCharAlphaNumeric(static_cast<char>(c))) << c;
        } else if (c < 0x80) {
            EXPECT_FALSE(IsCharAlphaNumeric(static_cast<char>(c))) << c;
        }
    }
    for (int c : { 0xA0, 0xA4, 0xA6, 0xA7, 0xA9, 0xAB, 0xAD, 0xB0, 0xB1, 0xB7, 0xB9, 0xBB, 0x85, 0x96 })
        EXPECT_FALSE(IsCharAlphaNumeric(static_cast<char>(c))) << "punctuation " << c;

    EXPECT_TRUE(ContainsOnlyChars("bob_1", "abcdefghijklmnopqrstuvwxyz_0123456789"));
    EXPECT_FALSE(ContainsOnlyChars("bob 1", "abcdefghijklmnopqrstuvwxyz_0123456789"));
    // An empty string is refused although it holds no forbidden character.
    EXPECT_FALSE(ContainsOnlyChars("", "abc"));
}

TEST(TextMarkup, CodeNumbersWrapToThirtyTwoBits)
{
    // Negative values wrap, so -1 becomes 0xFFFFFFFF, but a number that is too large stops at
    // 0xFFFFFFFF. A leading 0 means octal, which makes 010 equal 8, and text without a number
    // gives 0.
    EXPECT_EQ(ParseCodeNumber("0x80000000"), 0x80000000u);
    EXPECT_EQ(ParseCodeNumber("-2147483648"), 0x80000000u);
    EXPECT_EQ(ParseCodeNumber("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseCodeNumber("010"), 8u);
    EXPECT_EQ(ParseCodeNumber("99999999999999999999999"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseCodeNumber(""), 0u);
    EXPECT_EQ(ParseCodeNumber("zz"), 0u);
}

XMLElement Caption(std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    XMLElement element;
    for (const auto& [name, value] : attributes)
        element.attributes[name] = value;
    return element;
}

TEST(TextMarkup, CaptionElements)
{
    CaptionStyle growing;
    ReadCaptionElement(Caption({ { "w", "200" } }), growing);
    EXPECT_EQ(growing.height, 1000);
    EXPECT_TRUE(growing.wordWrap);

    // A width of 5 turns wrapping off even though the element asks for it.
    CaptionStyle narrow;
    ReadCaptionElement(Caption({ { "w", "5" }, { "h", "40" }, { "wrap", "yes" } }), narrow);
    EXPECT_FALSE(narrow.wordWrap);

    CaptionStyle box;
    ReadCaptionElement(Caption({ { "w", "200" }, { "h", "40" }, { "wrap", "off" }, { "color1", "0xFF0000FF" },
                           { "color2", "2" }, { "color3", "3" }, { "color4", "4" }, { "shadowcolor", "0x10" },
                           { "align", "right" }, { "verticalalign", "4" }, { "font", "3" }, { "scale", "1.5" } }),
        box);
    EXPECT_FALSE(box.wordWrap);
    EXPECT_EQ(box.cornerColors, (std::array<uint32_t, 4> { 0xFF0000FF, 2, 3, 4 }));
    EXPECT_EQ(box.color, 0xFF000000) << "corner colours leave the colour alone";
    EXPECT_EQ(box.shadowColor, 0x10u);
    EXPECT_EQ(box.shadowType, 0) << "a shadow colour switches the shadow on";
    EXPECT_EQ(box.horizontalAlign, 2);
    EXPECT_EQ(box.verticalAlign, 4);
    EXPECT_EQ(box.font, 3);
    EXPECT_EQ(box.scale, 1.5f);

    // An empty colour leaves the preset value, and an explicit shadow type of 2 is not reset to 0
    // by the shadow colour.
    CaptionStyle kept;
    kept.color = 0xFF123456;
    ReadCaptionElement(Caption({ { "color", "" }, { "shadowtype", "2" }, { "shadowcolor", "0x20" } }), kept);
    EXPECT_EQ(kept.color, 0xFF123456u);
    EXPECT_EQ(kept.shadowType, 2);
}

TEST(GUIVocabulary, NamesAndIndices)
{
    EXPECT_EQ(EventName(15), "mousewheelfront");
    EXPECT_EQ(EventName(21), "startdrag");
    EXPECT_EQ(EventName(22), "");
    EXPECT_EQ(EventName(23), "");
    EXPECT_EQ(EventIndexFromName("click"), 1);
    EXPECT_EQ(EventIndexFromName("mousewheelback"), 16);
    EXPECT_EQ(EventIndexFromName(""), -1) << "nothing is bound to index 22 by name";
    EXPECT_EQ(EventIndexFromName("Click"), -1);

    struct Case {
        const char* text;
        int32_t type;
        int32_t alignment;
    };
    // Each text goes through both parsers, which fail differently: an unknown type is -1, an
    // unknown alignment 0. Empty text counts as type 9, while 10 is past the last type.
    const Case cases[] = {
        { "panel", 0, 0 },
        { "tabbox", 8, 0 },
        { "", 9, 0 },
        { "9", 9, 0 },
        { "3", 3, 3 },
        { "right", -1, 2 },
        { "bottom", -1, 4 },
        { "label", 2, 0 },
        { "10", -1, 0 },
        { "Button", -1, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseComponentType(c.text), c.type) << c.text;
        EXPECT_EQ(ParseAlignment(c.text), c.alignment) << c.text;
    }
}

TEST(TextMarkup, EscapedOutsideTextOpensNoCode)
{
    // A # gets the code #{<0} after it when a bracket or the end of the text follows, so the two
    // no longer touch. The end counts because text appended later could begin with a bracket.
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        { "Amy", "Amy" },
        { "#{:nick|Bo}", "##{<0}{:nick|Bo}" },
        { "#[@1]x", "##{<0}[@1]x" },
        { "a#", "a##{<0}" },
        { "##{gold16}", "###{<0}{gold16}" },
        { "#1 #x", "#1 #x" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeMarkup(c.text), c.escaped) << c.text;
}

}
