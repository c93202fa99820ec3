#pragma once

#include "battle/control/BattleController.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/util/file/BaseFile.h"
#include "gui/LanguageResources.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "platform/Shell.h"
#include "support/SourceTree.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// The client as the dispatcher meets it, headless and with the data tree, made once per process.
inline void StartHeadlessClient()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::filesystem::current_path(ProjectSourceFolder());
    BaseFile::ShortStringLengths = true;
    const std::string storage = std::filesystem::temp_directory_path().string() + "/tarvex-fuzz/";
    std::filesystem::create_directories(storage);
    Application::Instance()->SetStoragePath(storage);
    ConfigData& settings = *Config::Instance()->data;
    settings.fullScreen = false;
    settings.debugInfo = false;
    // A page that a message names (the site's give-money page) never reaches the desktop.
    platform::SetDesktopOpenerOverride([](const std::string&) { return true; });
    SceneGraph::Instance();
    LanguageResources::Instance();
    InstallHandlers();
}

// Each input starts from an empty session.
inline void ResetSession(bool battle, bool ownPlayer)
{
    GameClient* client = GameClient::Instance();
    client->Reset();
    client->state = ownPlayer ? GameClient::kStateLobby : GameClient::kStateNone;
    if (ownPlayer)
        client->ownPlayer = MakeCounted<Player>();
    BattleController* controller = BattleController::Instance();
    controller->ClearQueue();
    controller->SetRunning(battle);
}

// The removed screens' tasks are dropped in the task manager's next pass, as a frame of the client drops them: without
// it, every input's screens would stay held to the end of the run.
inline void EndInput()
{
    ScreenManager::Instance()->RemoveAll();
    BattleController::Instance()->ClearQueue();
    Application::Instance()->GetTaskManager()->Update();
}
