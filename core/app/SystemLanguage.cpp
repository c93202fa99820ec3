/*
 * Maps a system locale name to a language number by searching one fixed table up to three times,
 * from the most exact match to the loosest. The locale is cut into name and modifier; then the
 * name with its modifier, the name alone and, if it has no territory, the bare language are looked
 * up. Whatever finds no entry becomes English, so the caller needs no error case.
 */
#include "core/app/SystemLanguage.h"

#include "platform/SystemInfo.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct LocaleLanguage {
    // Compared exactly, case included, and written without a codeset, since that is cut from the
    // name before the search.
    const char* locale;
    ELanguage language;
};

// The system locales that have a language of their own, as language_TERRITORY[@modifier].
constexpr std::array kLocaleLanguages = {
    LocaleLanguage { "de_DE", kLanguageGerman }, LocaleLanguage { "hsb_DE", kLanguageGerman },
    LocaleLanguage { "de_CH", kLanguageGerman }, LocaleLanguage { "de_AT", kLanguageGerman },
    LocaleLanguage { "de_LU", kLanguageGerman }, LocaleLanguage { "de_LI", kLanguageGerman },
    LocaleLanguage { "fr_FR", kLanguageFrench }, LocaleLanguage { "oc_FR", kLanguageFrench },
    LocaleLanguage { "gsw_FR", kLanguageFrench }, LocaleLanguage { "fr_BE", kLanguageFrench },
    LocaleLanguage { "fr_CA", kLanguageFrench }, LocaleLanguage { "fr_CH", kLanguageFrench },
    LocaleLanguage { "fr_LU", kLanguageFrench }, LocaleLanguage { "fr_MC", kLanguageFrench },
    LocaleLanguage { "es_ES", kLanguageSpanish }, LocaleLanguage { "es_MX", kLanguageSpanish },
    LocaleLanguage { "es_GT", kLanguageSpanish }, LocaleLanguage { "es_CR", kLanguageSpanish },
    LocaleLanguage { "es_PA", kLanguageSpanish }, LocaleLanguage { "es_DO", kLanguageSpanish },
    LocaleLanguage { "es_VE", kLanguageSpanish }, LocaleLanguage { "es_CO", kLanguageSpanish },
    LocaleLanguage { "es_PE", kLanguageSpanish }, LocaleLanguage { "es_AR", kLanguageSpanish },
    LocaleLanguage { "es_EC", kLanguageSpanish }, LocaleLanguage { "es_CL", kLanguageSpanish },
    LocaleLanguage { "es_UY", kLanguageSpanish }, LocaleLanguage { "es_PY", kLanguageSpanish },
    LocaleLanguage { "es_BO", kLanguageSpanish }, LocaleLanguage { "es_SV", kLanguageSpanish },
    LocaleLanguage { "es_HN", kLanguageSpanish }, LocaleLanguage { "es_NI", kLanguageSpanish },
    LocaleLanguage { "es_PR", kLanguageSpanish }, LocaleLanguage { "es_US", kLanguageSpanish },
    LocaleLanguage { "it_IT", kLanguageItalian }, LocaleLanguage { "it_CH", kLanguageItalian },
    LocaleLanguage { "pt_BR", kLanguagePortuguese }, LocaleLanguage { "pt_PT", kLanguagePortuguese },
    LocaleLanguage { "sv_SE", kLanguageSwedish }, LocaleLanguage { "sv_FI", kLanguageSwedish },
    LocaleLanguage { "se_SE", kLanguageSwedish }, LocaleLanguage { "smj_SE", kLanguageSwedish },
    LocaleLanguage { "sma_SE", kLanguageSwedish },
    LocaleLanguage { "nl_NL", kLanguageDutch }, LocaleLanguage { "nl_BE", kLanguageDutch },
    LocaleLanguage { "zh_TW", kLanguageChinese }, LocaleLanguage { "zh_CN", kLanguageChinese },
    LocaleLanguage { "zh_HK", kLanguageChinese }, LocaleLanguage { "zh_SG", kLanguageChinese },
    LocaleLanguage { "zh_MO", kLanguageChinese },
    LocaleLanguage { "ko_KR", kLanguageKorean },
    LocaleLanguage { "ja_JP", kLanguageJapanese },
    LocaleLanguage { "pl_PL", kLanguagePolish },
    LocaleLanguage { "ru_RU", kLanguageRussian }, LocaleLanguage { "be_BY", kLanguageRussian },
    LocaleLanguage { "kk_KZ", kLanguageRussian }, LocaleLanguage { "ky_KG", kLanguageRussian },
    LocaleLanguage { "tk_TM", kLanguageRussian }, LocaleLanguage { "uz_UZ", kLanguageRussian },
    LocaleLanguage { "tt_RU", kLanguageRussian }, LocaleLanguage { "ba_RU", kLanguageRussian },
    LocaleLanguage { "sah_RU", kLanguageRussian }, LocaleLanguage { "uz_UZ@cyrillic", kLanguageRussian },
    LocaleLanguage { "uk_UA", kLanguageUkrainian },
    LocaleLanguage { "cs_CZ", kLanguageCzech },
    LocaleLanguage { "sk_SK", kLanguageSlovak },
    LocaleLanguage { "hu_HU", kLanguageHungarian },
    LocaleLanguage { "ro_RO", kLanguageRomanian },
    LocaleLanguage { "bg_BG", kLanguageBulgarian },
};

}

// An empty name matches no entry and ends as English. So does "C.UTF-8": it is cut to "C", which
// has no territory and is no listed language.
int32_t GetLanguageIndexForLocale(const std::string& locale)
{
    // language[_TERRITORY][.codeset][@modifier]
    size_t modifierStart = locale.find('@');
    // Keeps the "@", as the table's "uz_UZ@cyrillic" does.
    std::string modifier = modifierStart == std::string::npos ? "" : locale.substr(modifierStart);
    // The name ends at the codeset or the modifier, whichever comes first. npos is the largest
    // size_t, so a missing mark never cuts the name short. "de_DE.UTF-8@euro" gives "de_DE" here
    // and "de_DE@euro" with the modifier.
    std::string name = locale.substr(0, std::min(locale.find('.'), modifierStart));
    std::string withModifier = name + modifier;
    // Searched first so that an entry with a modifier wins over the same locale without one.
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (withModifier == entry.locale)
            return entry.language;
    }
    // An unlisted modifier is ignored here: "de_DE@euro" fails above and is found as "de_DE",
    // German.
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        if (name == entry.locale)
            return entry.language;
    }
    // A language without a territory stands for its first locale above.
    if (name.find('_') != std::string::npos)
        return kLanguageEnglish;
    // "pt" gets here and matches "pt_BR", Portuguese. A name with a territory has already
    // returned, so the unlisted "es_CU" is English, not Spanish.
    for (const LocaleLanguage& entry : kLocaleLanguages) {
        std::string_view listed = entry.locale;
        // The whole part before "_" must be equal, so "s" does not match "sv_SE".
        if (listed.substr(0, listed.find('_')) == name)
            return entry.language;
    }
    return kLanguageEnglish;
}

int32_t GetSystemLanguageIndex()
{
    return GetLanguageIndexForLocale(platform::GetSystemLanguageName());
}
