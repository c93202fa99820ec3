/*
 * Checks access to the program's arguments and folder, and the conversion of UTF-8 text to
 * Windows-1251 that the arguments go through. Overrides in the platform layer stand in for the
 * real command line and executable path where exact results are needed.
 */
#include "core/app/CommandLine.h"
#include "platform/CodePage.h"
#include "platform/Process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(CommandLine, ArgumentsInTheProgramsCodePage)
{
    // The last argument is twelve UTF-8 bytes for six Cyrillic letters, and comes back as six
    // bytes, one per letter. An index outside 0..3 gives an empty string.
    platform::SetCommandLineOverride(std::vector<std::string> { "/opt/games/tarvex/tarvex", "-a", "Player", "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C" });
    EXPECT_EQ(GetCommandLineArgCount(), 4);
    EXPECT_EQ(GetCommandLineArg(1), "-a");
    EXPECT_EQ(GetCommandLineArg(2), "Player");
    EXPECT_EQ(GetCommandLineArg(3), "\xEF\xE0\xF0\xEE\xEB\xFC");
    EXPECT_EQ(GetCommandLineArg(4), "");
    EXPECT_EQ(GetCommandLineArg(-1), "");
}

TEST(CommandLine, RealCommandLineStartsWithTheProgram)
{
    ASSERT_GE(GetCommandLineArgCount(), 1);
    EXPECT_NE(GetCommandLineArg(0).find("test_core"), std::string::npos);
}

TEST(CommandLine, ExecutableFolder)
{
    std::string real = GetExecutableFolder();
    EXPECT_TRUE(std::filesystem::exists(real + "/test_core"));

    platform::SetExecutablePathOverride("/opt/Games/App/tarvex");
    EXPECT_EQ(GetExecutableFolder(), "/opt/Games/App");
    platform::SetExecutablePathOverride("");
    platform::SetCommandLineOverride(std::vector<std::string> { "tarvex" });
    EXPECT_EQ(GetExecutableFolder(), "tarvex");
}

struct CodePageCase {
    std::string utf8;
    std::string expected;
};

class CodePageCases : public testing::TestWithParam<CodePageCase> { };

TEST_P(CodePageCases, ConvertsToWindows1251)
{
    EXPECT_EQ(platform::ConvertUtf8ToCodePage(GetParam().utf8), GetParam().expected);
}

// A character missing from the code page becomes one question mark, however many bytes it had, and
// so does a broken sequence. The literals are split before \"b\" because a hex escape would
// otherwise swallow that letter as another digit.
INSTANTIATE_TEST_SUITE_P(Texts, CodePageCases,
    testing::Values(CodePageCase { "plain ascii", "plain ascii" }, CodePageCase { "\xD0\x81\xD1\x91", "\xA8\xB8" },
        CodePageCase { "a\xE2\x82\xAC" "b", "a\x88" "b" }, CodePageCase { "x\xE6\x97\xA5y", "x?y" },
        CodePageCase { "bad\xC3", "bad?" }, CodePageCase { "\xFF\xD0\x96", "?\xC6" }));

}
