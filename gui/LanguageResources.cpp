/*
 * Chooses the game's language, loads its file and answers text and font requests from it. The
 * constructor scans the language folder, picks an id and hands it to SwitchTo, which writes the
 * name into the configuration and calls Load. Load finds and parses the file, then takes from its
 * tree the default language, the fonts and the icon sets. GetText looks in the cache, then the
 * current tree, then the default tree. The cache is keyed by text id without the language, so Load
 * has to empty it.
 */
#include "gui/LanguageResources.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/ResourcePath.h"
#include "core/app/SystemLanguage.h"
#include "core/log/LogLine.h"
#include "core/log/OutsideText.h"
#include "core/util/file/dir/Directory.h"
#include "core/util/xml/XMLLoader.h"
#include "gui/GUIRepository.h"
#include "gui/IconManager.h"
#include "gui/TextMarkup.h"

#include <cstdio>

namespace {

constexpr const char* kHierarchyPrefix = "hierarchy.";
constexpr int32_t kIconSetCount = 10;

// The index is the language id. There must be kLanguageCount names: a missing one would leave a
// null pointer, from which LanguageName cannot make a string.
const char* const kLanguageNames[kLanguageCount] = { "English", "Deutsch", "Francais", "Espanol", "Italiano",
    "Portugues", "Svenska", "Nederlands", "Chinese", "Korean", "Japanese", "Polish", "Russian", "Ukrainian", "Czech",
    "Slovak", "Hungarian", "Romanian", "Bulgarian" };

// The number that begins at the name's first decimal digit; 0 (UTF-8) without one.
uint32_t CodePageOfName(const std::string& name)
{
    size_t digit = name.find_first_of("0123456789");
    if (digit == std::string::npos)
        return 0;
    unsigned codePage = 0;
    // Reading stops at the first character that is no digit, so "Russian1251.xml" gives 1251.
    std::sscanf(name.c_str() + digit, "%u", &codePage);
    return codePage;
}

IntrusivePtr<XMLElement> LoadLanguageFile(const std::string& path, uint32_t codePage)
{
    IntrusivePtr<XMLLoader> loader = MakeCounted<XMLLoader>(path);
    return loader->Execute(false, false, codePage);
}

}

std::string LanguageName(int32_t id)
{
    if (id < 0 || id >= kLanguageCount)
        return kLanguageNames[0];
    return kLanguageNames[id];
}

int32_t LanguageIdFromName(const std::string& text)
{
    std::string upper = ToUpper(text);
    for (int32_t id = 0; id < kLanguageCount; ++id) {
        // A substring match lets one function serve both configured names and file names:
        // "Russian1251.xml" contains "RUSSIAN" once upper-cased.
        if (upper.find(ToUpper(kLanguageNames[id])) != std::string::npos)
            return id;
    }
    return -1;
}

LanguageResources::LanguageResources()
{
    // The constructor still returns normally here, with m_current at -1 and no tree loaded.
    if (!FindLanguages()) {
        LogLine(LogLevelError) << "Language resources not found: program stopped";
        Application::Instance()->Shutdown(0);
        return;
    }
    ConfigData& settings = *Config::Instance()->data;
    int32_t id = LanguageIdFromName(settings.language);
    // The configured name counts only once languageDetected is set. Until then the system language
    // is tried, even if the configuration already names an available one.
    if (id != -1 && m_available.contains(id) && settings.languageDetected) {
        SwitchTo(id);
        return;
    }
    id = GetSystemLanguageIndex();
    if (!m_available.contains(id)) {
        LogLine(LogLevelInfo) << "Preferred language is \"" << LanguageName(id) << "\" but we don't have it";
        id = kLanguageEnglish;
    } else {
        LogLine(LogLevelInfo) << "Preferred language is " << LanguageName(id);
    }
    // From now on the name that SwitchTo stores is accepted at the next construction.
    settings.languageDetected = true;
    SwitchTo(id);
}

bool LanguageResources::FindLanguages()
{
    m_available.clear();
    IntrusivePtr<Directory> folder = MakeCounted<Directory>();
    if (folder->Open(kLanguageFolder) && folder->FindFirstEntry()) {
        do {
            // In a do-while loop, continue jumps to the condition, so FindNextEntry still advances
            // past the skipped entry.
            if (folder->GetEntryType() == BaseDirectory::kEntryFolder)
                continue;
            int32_t id = LanguageIdFromName(folder->GetEntryName());
            if (id == -1)
                continue;
            m_available.insert(id);
            LogLine(LogLevelInfo) << "Found resources for language: " << LanguageName(id);
        } while (folder->FindNextEntry());
    }
    return !m_available.empty();
}

bool LanguageResources::SwitchTo(int32_t id)
{
    // A reference, so the assignment changes the configuration itself.
    std::string& language = Config::Instance()->data->language;
    language = LanguageName(id);
    LogLine(LogLevelInfo) << "Language switched to: " << language;
    // Set before loading, so GetCurrent gives the new id even when Load returns false.
    m_current = id;
    return Load(language);
}

bool LanguageResources::Load(const std::string& languageName)
{
    m_cache.clear();
    std::string upper = ToUpper(languageName);
    std::string fileName;
    IntrusivePtr<Directory> folder = MakeCounted<Directory>();
    if (folder->Open(kLanguageFolder) && folder->FindFirstEntry()) {
        do {
            bool isFile = folder->GetEntryType() != BaseDirectory::kEntryFolder;
            // The first match in directory order wins; the rest of the name may carry the code
            // page.
            if (isFile && ToUpper(folder->GetEntryName()).find(upper) != std::string::npos) {
                fileName = folder->GetEntryName();
                break;
            }
        } while (folder->FindNextEntry());
    }
    // Returning here leaves the previous trees and fonts in place; only the cache has been
    // emptied.
    if (fileName.empty()) {
        LogLine(LogLevelError) << "Language data is corrupt: no file for " << OutsideText(languageName) << " in " << kLanguageFolder;
        return false;
    }

    uint32_t codePage = CodePageOfName(fileName);
    if (fileName.find_first_of("0123456789") != std::string::npos)
        LogLine(LogLevelInfo) << "Code page: " << codePage;
    std::string path = std::string(kLanguageFolder) + "/" + fileName;
    m_languageTree = LoadLanguageFile(path, codePage);
    LogLine(LogLevelInfo) << "Language file is loaded: " << path;
    // The old default belongs to the previous language file. It is set again below only if the new
    // file names one.
    m_defaultTree = nullptr;
    // Without a tree there are no fonts or icon sets to read, so those loaded earlier stay.
    if (!m_languageTree)
        return true;

    if (IntrusivePtr<XMLElement> defaultLanguage = m_languageTree->FindPath("hierarchy.defaultlanguage"))
        LoadDefaultLanguage(defaultLanguage->text);
    LoadFonts(path);
    // Each number is looked up by itself, so gaps between iconset1 and iconset10 do no harm.
    for (int32_t i = 1; i <= kIconSetCount; ++i) {
        if (IntrusivePtr<XMLElement> iconSet = m_languageTree->FindPath("hierarchy.iconset" + std::to_string(i)))
            IconManager::Instance()->LoadIconSet(MakeResourcePath(iconSet->text));
    }
    return true;
}

// Works in two passes over the slots, where tag number 1 belongs to slot 0. The aliases come
// second, so fontalias2 replaces a font that font2 has just put in slot 1. A slot with neither tag
// keeps the font it had.
void LanguageResources::LoadFonts(const std::string& languageFile)
{
    for (int32_t slot = 0; slot < kFontSlotCount; ++slot) {
        const std::string tag = "font" + std::to_string(slot + 1);
        IntrusivePtr<XMLElement> font = m_languageTree->FindPath("hierarchy." + tag);
        if (!font)
            continue;
        LogLine(LogLevelInfo) << "Loading font file: " << font->text;
        if (font->text.empty())
            LogLine(LogLevelError) << "No font file in <" << tag << "> of " << languageFile;
        m_fonts[slot] = MakeCounted<Font>(font->text);
        m_fonts[slot]->fontType = slot;
    }
    for (int32_t slot = 0; slot < kFontSlotCount; ++slot) {
        IntrusivePtr<XMLElement> alias = m_languageTree->FindPath("hierarchy.fontalias" + std::to_string(slot + 1));
        if (!alias)
            continue;
        // The aliases live in the repository file, which the loader screen would read only later.
        GUIRepository* repository = GUIRepository::Instance();
        if (repository->GetFilePath().empty())
            repository->Load(GUIRepository::kFileName);
        std::string file = repository->GetFontFile(alias->text);
        LogLine(LogLevelInfo) << "Loading font alias: " << alias->text << ", font file: " << file;
        if (file.empty())
            LogLine(LogLevelError) << "Font alias " << alias->text << " of " << languageFile << " not found in "
                                   << GUIRepository::kFileName;
        m_fonts[slot] = MakeCounted<Font>(file);
        m_fonts[slot]->fontType = slot;
    }
}

bool LanguageResources::LoadDefaultLanguage(const std::string& fileName)
{
    // Cleared first, so a failed load leaves no default language rather than an outdated one.
    m_defaultTree = nullptr;
    uint32_t codePage = CodePageOfName(fileName);
    LogLine(LogLevelInfo) << "Default language: code page: " << codePage;
    IntrusivePtr<XMLElement> tree = LoadLanguageFile(std::string(kLanguageFolder) + "/" + fileName, codePage);
    if (!tree) {
        LogLine(LogLevelWarning) << "Cannot loading default language file: " << fileName;
        return false;
    }
    m_defaultTree = tree;
    LogLine(LogLevelInfo) << "Default language file is loaded: " << fileName;
    return true;
}

std::string Text(const std::string& key)
{
    return LanguageResources::Instance()->GetText(key);
}

std::string LanguageResources::GetText(const std::string& id)
{
    if (id.empty())
        return "";
    if (auto cached = m_cache.find(id); cached != m_cache.end())
        return cached->second;
    // The prefix is optional: "ok" and "hierarchy.ok" lead to the same element, but are cached as
    // separate ids.
    std::string path = id.rfind(kHierarchyPrefix, 0) == 0 ? id : kHierarchyPrefix + id;
    if (m_languageTree) {
        if (IntrusivePtr<XMLElement> element = m_languageTree->FindPath(path)) {
            // An element with empty text counts as found, so the default language is not asked for
            // it.
            m_cache[id] = element->text;
            return element->text;
        }
    }
    if (m_defaultTree) {
        if (IntrusivePtr<XMLElement> element = m_defaultTree->FindPath(path)) {
            LogLine(LogLevelWarning) << "Local resources not found: " << id << ". Default language used";
            // Not cached, so a text borrowed from the default language is searched for, and warned
            // about, on every request.
            return element->text;
        }
    }
    LogLine(LogLevelWarning) << "Local resources not found: " << id;
    return "";
}

std::string LanguageResources::Translate(const std::string& text)
{
    if (text.empty() || text[0] != '$')
        return text;
    std::string translated = GetText(text.substr(1));
    // The whole original comes back, dollar sign included, when no text is found. A lone "$" asks
    // for the empty id and so also stays "$".
    return translated.empty() ? text : translated;
}

IntrusivePtr<Font> LanguageResources::GetFont(int32_t slot) const
{
    if (slot < 0 || slot >= kFontSlotCount)
        return nullptr;
    // Still null when no language file has filled the slot.
    return m_fonts[slot];
}
