#pragma once

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/LanguageResources.h"
#include "media/SceneGraph.h"
#include "support/SourceTree.h"

#include <filesystem>
#include <string>

// Starts the engine headless, with the project's data tree as the working folder's "data" and its own files in
// the named temporary folder; font 0 of English.
inline IntrusivePtr<Font> StartHeadlessEngine(const std::string& storageName)
{
    std::filesystem::path storage = std::filesystem::temp_directory_path() / storageName;
    std::filesystem::create_directories(storage);
    std::filesystem::current_path(ProjectSourceFolder());
    Application::Instance()->SetStoragePath(storage.string() + "/");
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.language = "English";
    settings.languageDetected = true;
    SceneGraph::Instance();
    return LanguageResources::Instance()->GetFont(0);
}
