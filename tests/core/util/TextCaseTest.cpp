#include "core/util/TextCase.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCase, AsciiChangesOnlyAsciiLetters)
{
    EXPECT_EQ(ToUpper("English \xE0\xB8 1251.xml"), "ENGLISH \xE0\xB8 1251.XML");
    EXPECT_EQ(ToLower("DATA\\Gui \xC0\xA8"), "data\\gui \xC0\xA8");
}

TEST(TextCase, CodePageLowersCyrillicToo)
{
    // Windows-1251: А..Я (C0..DF) to а..я (E0..FF), Ё (A8) to ё (B8); other bytes stay.
    EXPECT_EQ(ToLowerCodePage("DATA\\Gui \xC0\xDF\xA8"), "data\\gui \xE0\xFF\xB8");
    EXPECT_EQ(ToLowerCodePage("\xE0\xFF\xB8\xBF\x80 [z]"), "\xE0\xFF\xB8\xBF\x80 [z]");
}

}
