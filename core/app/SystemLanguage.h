#pragma once

#include <cstdint>
#include <string>

// The language numbers of the language resources.
enum ELanguage : int32_t {
    kLanguageEnglish = 0,
    kLanguageGerman = 1,
    kLanguageFrench = 2,
    kLanguageSpanish = 3,
    kLanguageItalian = 4,
    kLanguagePortuguese = 5,
    kLanguageSwedish = 6,
    kLanguageDutch = 7,
    kLanguageChinese = 8,
    kLanguageKorean = 9,
    kLanguageJapanese = 10,
    kLanguagePolish = 11,
    kLanguageRussian = 12,
    kLanguageUkrainian = 13,
    kLanguageCzech = 14,
    kLanguageSlovak = 15,
    kLanguageHungarian = 16,
    kLanguageRomanian = 17,
    kLanguageBulgarian = 18,
};

// The language number of the system's locale settings (LC_ALL, LC_MESSAGES, LANG).
int32_t GetSystemLanguageIndex();

// The language number of a locale name such as "es_AR.UTF-8"; English for every locale not listed.
int32_t GetLanguageIndexForLocale(const std::string& locale);
