#pragma once

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "gui/GUIRepository.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "media/SceneGraph.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"
#include "support/ProjectData.h"
#include "support/SceneGraphSetUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A small window on the manual clock with the project's data; frames run the screen stack at given times.
class ScreenFixture : public testing::Test {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void StartGraph()
    {
        ConfigData& settings = *Config::Instance()->data;
        settings.language = "English";
        settings.languageDetected = true;
        graph = StartSceneGraph(storage, kWidth, kHeight);
        ASSERT_TRUE(graph->IsInitialised());
        log = LogCapture::AttachToMainLog();
        FrameAt(0);
    }

    // The window over the project's data tree, less the cut files, with the popup layouts and the GUI repository.
    void StartOnProjectData(const std::vector<std::string>& cutFiles = {})
    {
        ASSERT_EQ(cutFiles.empty() ? LinkProjectData() : LinkDamagedProjectData(cutFiles), "");
        StartGraph();
        SetStartupPopupLayouts();
        GUIRepository::Instance()->Load(GUIRepository::kFileName);
    }

    // The task list lets go of the removed screens in its next pass, before the log ends at exit.
    void TearDown() override
    {
        ScreenManager::Instance()->RemoveAll();
        Application::Instance()->GetTaskManager()->Update();
    }

    // One pass of the tasks with the clock at ms after the start.
    void FrameAt(int64_t ms)
    {
        clock.AdvanceMilliseconds(ms - elapsed);
        elapsed = ms;
        Application::Instance()->GetTaskManager()->Update();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const IntrusivePtr<Screen>& screen : ScreenManager::Instance()->GetScreens())
            names.push_back(screen->name);
        return names;
    }

    std::string TopName() const
    {
        IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
        return top ? top->name : std::string();
    }

    ManualClock clock;
    int64_t elapsed { 0 };
    TempFolder storage;
    SceneGraph* graph { nullptr };
    IntrusivePtr<LogCapture> log;
};
