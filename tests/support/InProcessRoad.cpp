#include "support/InProcessRoad.h"

#include "client/AutorizationClient.h"
#include "client/GameClient.h"
#include "core/app/Application.h"
#include "gui/PopupLayoutPaths.h"
#include "gui/ScreenManager.h"
#include "handlers/InstallHandlers.h"
#include "media/SceneGraph.h"
#include "support/EngineFrame.h"
#include "support/GuiScene.h"
#include "support/ProjectData.h"

#include <algorithm>

void InProcessRoad::SetUp()
{
    Application::Instance();
    BaseFile::ShortStringLengths = true;
    ASSERT_EQ(LinkProjectData(), "");
    SceneGraph* graph = StartGuiScene(storage, kWidth, kHeight);
    ASSERT_TRUE(graph);
    hge = graph->GetEngine();
    ScreenManager::InstallSceneGraphHooks(*graph);
    InstallHandlers();
    SetStartupPopupLayouts();
    ClickBlockedUntil = 0;
    AutorizationClient::Instance()->host = "127.0.0.1";
    AutorizationClient::Instance()->port = auth.GetPort();
}

void InProcessRoad::TearDown()
{
    ScreenManager::Instance()->RemoveAll();
    AutorizationClient::Instance()->Disconnect();
    GameClient::Instance()->Disconnect();
    Application::Instance()->GetTaskManager()->Update();
}

void InProcessRoad::StepAt(float x, float y)
{
    clock.AdvanceMilliseconds(kFrameMs);
    hge->Input_SetMousePos(x, y);
    RunOneFrame(hge, [] { Application::Instance()->GetTaskManager()->Update(); });
}

bool InProcessRoad::RunUntilAt(const std::function<bool()>& done, float x, float y)
{
    for (int frame = 0; frame < kMostFrames; ++frame) {
        for (ScriptedPeer* peer : { &auth, &game }) {
            if (peer->IsConnected() || peer->Accept(0))
                peer->Pump();
        }
        if (done())
            return true;
        StepAt(x, y);
    }
    return done();
}

bool InProcessRoad::Received(ScriptedPeer& peer, uint16_t type)
{
    const auto& messages = peer.GetMessages();
    return std::any_of(messages.begin(), messages.end(),
        [type](const IntrusivePtr<DataGram>& message) { return message->type == type; });
}

bool InProcessRoad::Top(const std::string& name)
{
    IntrusivePtr<Screen> top = ScreenManager::Instance()->Top();
    return top && top->name == name;
}
