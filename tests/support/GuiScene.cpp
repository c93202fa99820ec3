/*
 * Fills in the shared configuration, starts the scene graph, then puts the engine's mouse and the
 * GUI repository in place.
 */
#include "support/GuiScene.h"

#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "media/SceneGraph.h"
#include "media/input/InputManager.h"
#include "support/EngineButtons.h"
#include "support/SceneGraphSetUp.h"

SceneGraph* StartGuiScene(TempFolder& storage, int width, int height)
{
    ConfigData& settings = *Config::Instance()->data;
    // Set before the start, so that whatever reads the configuration on the way finds these
    // values.
    settings.systemCursor = false;
    settings.language = "English";
    settings.languageDetected = true;
    SceneGraph* graph = StartSceneGraph(storage, width, height);
    if (!graph || !graph->IsInitialised())
        return nullptr;
    InputManager::Instance()->ReplaceMouse(MakeCounted<EngineButtons>(graph->GetEngine()));
    // The language's fonts may have loaded it already.
    GUIRepository* repository = GUIRepository::Instance();
    // The stored path tells which file was loaded last, which spares a second load.
    if (repository->GetFilePath() != GUIRepository::kFileName)
        repository->Load(GUIRepository::kFileName);
    return graph;
}
