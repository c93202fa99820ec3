#pragma once

#include "gui/GUIRepository.h"
#include "gui/NodeTemplateCache.h"
#include "support/LogCapture.h"
#include "support/NodeClock.h"
#include "support/SceneGraphFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <string>

// A scene graph storing in a temporary folder, and a GUI repository file written there by the test.
class RepositoryFixture : public testing::Test {
protected:
    bool Load(const std::string& body)
    {
        folder.WriteFile("repository.xml", "<gui>" + body + "</gui>");
        return repository->Load(folder / "repository.xml");
    }

    NodeClock clock;
    TempFolder folder;
    SceneGraph* graph { SceneGraphStoringIn(folder) };
    IntrusivePtr<LogCapture> log { LogCapture::AttachToMainLog() };
    GUIRepository* repository { GUIRepository::Instance() };
    NodeTemplateCache* cache { NodeTemplateCache::Instance() };
};
