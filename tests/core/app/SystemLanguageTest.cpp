#include "core/app/SystemLanguage.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct LocaleCase {
    std::string locale;
    int32_t language;
};

class LocaleCases : public testing::TestWithParam<LocaleCase> { };

TEST_P(LocaleCases, MapsOntoTheLanguageNumbers)
{
    EXPECT_EQ(GetLanguageIndexForLocale(GetParam().locale), GetParam().language) << GetParam().locale;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleCases,
    testing::Values(LocaleCase { "es_ES.UTF-8", kLanguageSpanish }, LocaleCase { "en_US.UTF-8", kLanguageEnglish },
        LocaleCase { "C", kLanguageEnglish }, LocaleCase { "POSIX", kLanguageEnglish }, LocaleCase { "", kLanguageEnglish },
        LocaleCase { "de_AT.ISO-8859-1", kLanguageGerman }, LocaleCase { "hsb_DE.UTF-8", kLanguageGerman },
        LocaleCase { "fr_CA.UTF-8", kLanguageFrench }, LocaleCase { "es_US.UTF-8", kLanguageSpanish },
        LocaleCase { "es_CU.UTF-8", kLanguageEnglish }, LocaleCase { "pt_BR.UTF-8", kLanguagePortuguese },
        LocaleCase { "sv_FI.UTF-8", kLanguageSwedish }, LocaleCase { "nl_BE.UTF-8", kLanguageDutch },
        LocaleCase { "zh_CN.GB18030", kLanguageChinese }, LocaleCase { "ko_KR.EUC-KR", kLanguageKorean },
        LocaleCase { "ja_JP.UTF-8", kLanguageJapanese }, LocaleCase { "pl_PL.UTF-8", kLanguagePolish },
        LocaleCase { "be_BY.UTF-8", kLanguageRussian }, LocaleCase { "uz_UZ.UTF-8@cyrillic", kLanguageRussian },
        LocaleCase { "ru", kLanguageRussian }, LocaleCase { "uk_UA.UTF-8", kLanguageUkrainian },
        LocaleCase { "cs_CZ.UTF-8", kLanguageCzech }, LocaleCase { "sk_SK.UTF-8", kLanguageSlovak },
        LocaleCase { "hu_HU.UTF-8", kLanguageHungarian }, LocaleCase { "ro_RO.UTF-8", kLanguageRomanian },
        LocaleCase { "bg_BG.UTF-8", kLanguageBulgarian }, LocaleCase { "it_CH.UTF-8", kLanguageItalian },
        LocaleCase { "se_NO.UTF-8", kLanguageEnglish }, LocaleCase { "sr_RS.UTF-8", kLanguageEnglish }));

TEST(SystemLanguage, ReadsTheLocaleSettingsInTheirOrder)
{
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "uk_UA.UTF-8", 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(GetSystemLanguageIndex(), kLanguageUkrainian);
    setenv("LC_ALL", "ja_JP.UTF-8", 1);
    EXPECT_EQ(GetSystemLanguageIndex(), kLanguageJapanese);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    EXPECT_EQ(GetSystemLanguageIndex(), kLanguageGerman);
}

}
