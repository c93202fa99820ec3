#pragma once

#include "gui/GUIScreen.h"

#include <string>

// The credits, opened from the options screen; a double click on the language button opens the folder of the
// language files so that a user can add or edit a language.
class CreditsScreen : public GUIScreen {
public:
    static constexpr const char* kLayoutPath = "/-gui/creditsscreen.xml";

    CreditsScreen();

    // The language folder that the program reads, as an absolute path.
    static std::string LanguageFolderPath();
    static void OpenLanguageFolder();
};
