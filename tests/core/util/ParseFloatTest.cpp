/*
 * Holds two number readers to their different contracts: ParseFloat takes whatever number the text
 * begins with and falls back to 0, while ParseNumber wants the whole text to be one number and
 * otherwise gives nullopt. Tables drive both. The last test repeats the basic reading under a
 * locale with a decimal comma, since the C library's own conversions follow the process locale.
 */
#include "core/util/NumberParsing.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

TEST(ParseFloat, ReadsTheLeadingNumber)
{
    struct Case {
        std::string text;
        float value;
    };
    const Case cases[] = {
        { "0.75", 0.75f },
        { " -1.5e1x", -15.0f },
        { "abc", 0.0f },
        { "", 0.0f },
        { "3", 3.0f },
        { "\t+2", 2.0f },
        { ".5", 0.5f },
        { "5.", 5.0f },
        { "-.5e1", -5.0f },
        { "1e", 1.0f },
        { "1e+", 1.0f },
        { "2,5", 2.0f },
        { "-+5", 0.0f },
        { ".", 0.0f },
        { "0x10", 0.0f },
        { "inf", 0.0f },
        { "nan", 0.0f },
        { "1e-400", 0.0f },
        { "0." + std::string(400, '0') + "1", 0.0f },
        // Halfway between two floats only after rounding to a double first.
        { "1.0000000596046447753906251", 1.0f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFloat(c.text), c.value) << c.text;
    // Overflow gives an infinity with the text's sign. -1e39 still fits a double, so it checks the
    // limit of float itself, about 3.4e38.
    for (const std::string& text : { std::string("1e400"), "1" + std::string(400, '0'), std::string("-1e39") }) {
        EXPECT_TRUE(std::isinf(ParseFloat(text))) << text;
        EXPECT_EQ(ParseFloat(text) < 0, text[0] == '-') << text;
    }
}

TEST(ParseNumber, TakesOnlyAWholeNumber)
{
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Blanks on both sides are allowed, other leftovers are not. A number too large still counts
    // as one and becomes an infinity, and one too small becomes 0.
    const Case cases[] = {
        { "0.75", 0.75 },
        { " \t-15 \n", -15.0 },
        { "+2", 2.0 },
        { "-99999999999999999999", -1e20 },
        { "1e999", HUGE_VAL },
        { "-1e999", -HUGE_VAL },
        { "1e-400", 0.0 },
        { "60abc", std::nullopt },
        { "1e", std::nullopt },
        { "", std::nullopt },
        { "  ", std::nullopt },
        { "abc", std::nullopt },
        { "inf", std::nullopt },
        { "nan", std::nullopt },
        { "0x10", std::nullopt },
        { "2,5", std::nullopt },
        { "-+5", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

// A locale that writes one half as "0,5": the system's, else one compiled into the working folder.
bool UseDecimalCommaLocale()
{
    constexpr const char* kLocale = "de_DE.UTF-8";
    if (std::setlocale(LC_ALL, kLocale))
        return true;
    std::string folder = std::filesystem::current_path().string();
    std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/" + kLocale + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return false;
    // The C library looks for locales in LOCPATH, so it is set once the locale is compiled and
    // before the second setlocale.
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_ALL, kLocale) != nullptr;
}

TEST(ParseFloat, PointWhateverTheLocale)
{
    if (!UseDecimalCommaLocale())
        GTEST_SKIP() << "no de_DE locale: localedef or its sources are missing";
    EXPECT_EQ(ParseFloat("0.5"), 0.5f);
    EXPECT_EQ(ParseFloat("0,5"), 0.0f);
    // setlocale acts on the whole process, so the decimal comma would otherwise stay in force for
    // later tests.
    std::setlocale(LC_ALL, "C");
}

}
