/*
 * Points the application's storage at the folder first, then hands out the shared scene graph.
 */
#include "support/SceneGraphFolder.h"

#include "core/app/Application.h"

SceneGraph* SceneGraphStoringIn(const TempFolder& folder)
{
    Application::Instance()->SetStoragePath(folder.Path() + "/");
    return SceneGraph::Instance();
}
