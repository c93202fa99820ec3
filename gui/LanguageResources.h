#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/util/xml/XMLElement.h"
#include "media/Font.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>

inline constexpr const char* kLanguageFolder = "data/language";
inline constexpr int32_t kLanguageCount = 19;
inline constexpr int32_t kFontSlotCount = 5;

// The table's name of a language id; English outside the table.
std::string LanguageName(int32_t id);
// The first language, in table order, whose name occurs anywhere in the text (letter case ignored); -1 for none.
int32_t LanguageIdFromName(const std::string& text);

// The texts, fonts and icon sets of the current language, with a default language file for missing texts.
// Constructing it chooses the language: the configured one, else the system's, else English.
class LanguageResources {
public:
    LanguageResources();
    virtual ~LanguageResources() = default;

    static LanguageResources* Instance() { return Singleton<LanguageResources>::Instance(); }

    std::string GetText(const std::string& id);
    // "$id" becomes the text of id when there is one; everything else stays as it is.
    std::string Translate(const std::string& text);
    IntrusivePtr<Font> GetFont(int32_t slot) const;

    bool SwitchTo(int32_t id);
    bool Load(const std::string& languageName);
    bool LoadDefaultLanguage(const std::string& fileName);
    bool FindLanguages();

    const std::set<int32_t>& GetAvailable() const { return m_available; }
    int32_t GetCurrent() const { return m_current; }

private:
    // The language file's font slots and aliases; the file is named in its errors.
    void LoadFonts(const std::string& languageFile);

    std::map<std::string, std::string> m_cache;
    std::array<IntrusivePtr<Font>, kFontSlotCount> m_fonts;
    std::set<int32_t> m_available;
    int32_t m_current { -1 };
    IntrusivePtr<XMLElement> m_languageTree;
    IntrusivePtr<XMLElement> m_defaultTree;
};

// The current language's text of the key.
std::string Text(const std::string& key);
