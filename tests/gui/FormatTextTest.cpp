/*
 * Runs FormatText over tables of formats and arguments and watches the main log for its mismatch
 * warning. Matching formats must log nothing; mismatched ones must keep the offending placeholder
 * as written and warn once however often they are used. The last test puts the project's own
 * language files through the same check.
 */
#include "gui/FormatText.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

constexpr const char* kMismatch = "Text format does not match its arguments: ";

struct Case {
    const char* format;
    // The argument lists differ in number and type from row to row, so each row wraps its own call
    // and takes the format as a parameter.
    std::function<std::string(const std::string&)> apply;
    const char* text;
    bool logged;
};

TEST(FormatText, Conversions)
{
    // A signed argument fits %u as long as it is not negative. %.0f turns 2.5 into 2, as halves go
    // to the even digit. The width counts the sign, so -5 in %03d is -05, and it is a minimum, so
    // 123 in %01d stays whole. Surplus arguments are no mismatch.
    const Case cases[] = {
        { "%d units", [](const std::string& f) { return FormatText(f, { -12 }); }, "-12 units", false },
        { "%I64d coins", [](const std::string& f) { return FormatText(f, { int64_t { 9'000'000'000 } }); },
            "9000000000 coins", false },
        { "%u of %d", [](const std::string& f) { return FormatText(f, { 3u, uint32_t { 7 } }); }, "3 of 7", false },
        { "%u", [](const std::string& f) { return FormatText(f, { 5 }); }, "5", false },
        { "+%.1f%%", [](const std::string& f) { return FormatText(f, { 10.0 }); }, "+10.0%", false },
        { "%f|%.0f|%.12f", [](const std::string& f) { return FormatText(f, { 0.5, 2.5, 1.0 / 3 }); },
            "0.500000|2|0.333333333333", false },
        { "%s: %s", [](const std::string& f) { return FormatText(f, { "Nick", std::string("hi") }); }, "Nick: hi",
            false },
        { "100%% sure", [](const std::string& f) { return FormatText(f, {}); }, "100% sure", false },
        { "%02d:%02d|%03d|%02u|%01d", [](const std::string& f) { return FormatText(f, { 1, 24, -5, 7u, 123 }); },
            "01:24|-05|07|123", false },
        { "no placeholders", [](const std::string& f) { return FormatText(f, { 1, "extra" }); }, "no placeholders",
            false },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        EXPECT_EQ(c.apply(c.format), c.text) << c.format;
        EXPECT_FALSE(capture->Contains(kMismatch)) << c.format;
    }
}

TEST(FormatText, MismatchesStayAsWrittenAndAreLoggedOnce)
{
    // One bad placeholder does not stop the rest: %% still becomes %, and the others are filled
    // in. A placeholder of the wrong type uses up its argument, so in "%s then %d" with 4 and 5
    // the second still gets 5. Conversions and widths that are not supported stay in the text.
    const Case cases[] = {
        { "%s read", [](const std::string& f) { return FormatText(f, { 5 }); }, "%s read", true },
        { "%d", [](const std::string& f) { return FormatText(f, { 0.5 }); }, "%d", true },
        { "%.1f%%", [](const std::string& f) { return FormatText(f, { 10 }); }, "%.1f%", true },
        { "%u", [](const std::string& f) { return FormatText(f, { -1 }); }, "%u", true },
        { "%d and %d", [](const std::string& f) { return FormatText(f, { 1 }); }, "1 and %d", true },
        { "%s then %d", [](const std::string& f) { return FormatText(f, { 4, 5 }); }, "%s then 5", true },
        { "%n%x%5d%", [](const std::string& f) { return FormatText(f, { 1 }); }, "%n%x%5d%", true },
        { "%02s %0d", [](const std::string& f) { return FormatText(f, { "a", 1 }); }, "%02s %0d", true },
        { "%.123f", [](const std::string& f) { return FormatText(f, { 1.0 }); }, "%.123f", true },
        { "%I32d %ls", [](const std::string& f) { return FormatText(f, { 1, "a" }); }, "%I32d %ls", true },
    };
    for (const Case& c : cases) {
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        // The repeated calls are what shows the warning is given once per format; the exact line
        // is counted below, so another format's warning cannot stand in for it.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(c.apply(c.format), c.text) << c.format;
        size_t lines = 0;
        for (const LogCapture::Entry& entry : capture->GetEntries())
            lines += entry.text == std::string(kMismatch) + "\"" + c.format + "\"";
        EXPECT_EQ(lines, 1u) << c.format;
        EXPECT_TRUE(capture->ContainsAtLevel(kMismatch, LogLevelWarning.value)) << c.format;
    }
}

// Every "skill." text of the project's language files takes one number, every "emptyskill." text none.
TEST(FormatText, ProjectSkillTexts)
{
    for (const char* file : { "english.xml", "russian1251.xml" }) {
        std::ifstream in(std::string(ProjectDataFolder()) + "/language/" + file);
        std::stringstream content;
        content << in.rdbuf();
        IntrusivePtr<XMLElement> hierarchy = ParseXmlText(content.str());
        ASSERT_TRUE(hierarchy) << file;
        IntrusivePtr<XMLElement> values = hierarchy->FindChild("skill");
        IntrusivePtr<XMLElement> names = hierarchy->FindChild("emptyskill");
        ASSERT_TRUE(values && names) << file;
        EXPECT_EQ(values->children.size(), 9u) << file;
        EXPECT_EQ(names->children.size(), 10u) << file;
        // The resulting texts are not needed, only the log. Passing 1.5 makes an integer
        // placeholder in a skill text a mismatch, and passing nothing does so for a placeholder in
        // an emptyskill text.
        IntrusivePtr<LogCapture> capture = LogCapture::AttachToMainLog();
        for (const XMLElement::Child& child : values->children)
            FormatText(child.second->text, { 1.5 });
        for (const XMLElement::Child& child : names->children)
            FormatText(child.second->text, {});
        EXPECT_FALSE(capture->Contains(kMismatch)) << capture->AllText();
    }
}

}
