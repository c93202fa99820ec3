/*
 * Writes two small XML files, a font whose glyphs share one 8 by 12 size and the English language
 * that names it, so that text measures the same in tests.
 */
#include "support/FixedFontLanguage.h"

#include "gui/LanguageResources.h"

#include <filesystem>
#include <fstream>

void WriteFixedFontLanguage(const std::string& texts)
{
    std::filesystem::create_directories(kLanguageFolder);
    std::string font = "<font>";
    // Codes 32 to 126, space to tilde.
    for (int code = 32; code < 127; ++code)
        font += "<character><id>" + std::to_string(code) + "</id><width>8</width><height>12</height></character>";
    std::ofstream("data/fixed.xml") << font << "</font>";
    std::ofstream(std::string(kLanguageFolder) + "/english.xml")
        << "<hierarchy><font1>data/fixed.xml</font1>" << texts << "</hierarchy>";
}
