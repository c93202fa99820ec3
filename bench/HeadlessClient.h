#pragma once

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/util/file/BaseFile.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "support/SourceTree.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The client without a window or sound, in the project's folder, with its own files in a temporary folder.
inline void StartHeadlessClient()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::filesystem::current_path(ProjectSourceFolder());
    BaseFile::ShortStringLengths = true;
    const std::string storage = std::filesystem::temp_directory_path().string() + "/tarvex-bench/";
    std::filesystem::create_directories(storage);
    Application::Instance()->SetStoragePath(storage);
    Config::Instance()->data->fullScreen = false;
    SceneGraph::Instance();
    InstallHandlers();
}
