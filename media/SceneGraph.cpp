#include "media/SceneGraph.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/CrashReport.h"
#include "core/app/ResourcePath.h"
#include "core/log/LogLine.h"
#include "platform/Display.h"
#include "platform/MonotonicClock.h"
#include "sound/SoundRepository.h"

#include <cstdio>

float ScreenWidth = 800.0f;
float ScreenHeight = 600.0f;
int64_t ClickBlockedUntil = 0;
int32_t EffectsLevel = 10;
int32_t DebugOverlayPeriod = 330;
bool ShowTaskStatistics = false;

namespace {

// The original platform's virtual keys of KEY_RETURN and KEY_ALT.
constexpr int kReturnKey = 13;
constexpr int kAltKey = 18;

constexpr int64_t kEffectsCheckPeriod = 20;
constexpr int kEffectsLevelMax = 10;
constexpr int kFpsNoEffects = 20;
constexpr int kFpsFullEffects = 100;
constexpr int kFpsLowerEffects = 60;
constexpr int kFpsRaiseEffects = 80;

ConfigData& Settings()
{
    return *Config::Instance()->data;
}

int64_t SystemNow()
{
    return Application::Instance()->GetTimer()->GetTime();
}

}

SceneGraph::SceneGraph()
{
    m_engine = hgeCreate(HGE_VERSION);
    m_textureCache = std::make_unique<hgeResourceManager>();
    m_engine->System_SetState(HGE_LOGFILE, Application::Instance()->GetStoragePath() + "hgelog.txt");
    m_engine->System_SetState(HGE_DONTSUSPEND, true);
    m_engine->System_SetState(HGE_FRAMEFUNC, &SceneGraphFrameFunc);
    m_engine->System_SetState(HGE_EXITFUNC, &SceneGraphExitFunc);
    m_engine->System_SetState(HGE_FOCUSLOSTFUNC, &SceneGraphFocusLostFunc);
    m_engine->System_SetState(HGE_FOCUSGAINFUNC, &SceneGraphFocusGainFunc);
    m_engine->System_SetState(HGE_ICON, kIconResource);
    m_engine->System_SetState(HGE_TITLE, Application::Instance()->GetTitle());
    m_engine->System_SetState(HGE_USESOUND, false);
    m_engine->System_SetState(HGE_FPS, Settings().maxFps);

    CheckScreenMode();
    ConfigData& settings = Settings();
    LogLine(LogLevelInfo) << "Set screen mode: " << settings.windowWidth << "x" << settings.windowHeight << "x32";
    m_engine->System_SetState(HGE_SCREENWIDTH, settings.windowWidth);
    m_engine->System_SetState(HGE_SCREENHEIGHT, settings.windowHeight);
    m_engine->System_SetState(HGE_SCREENBPP, 32);
    ScreenWidth = static_cast<float>(settings.windowWidth);
    ScreenHeight = static_cast<float>(settings.windowHeight);
    m_engine->System_SetState(HGE_WINDOWED, !settings.fullScreen);
    SetSystemCursor(settings.systemCursor);

    m_initialised = m_engine->System_Initiate();
    // The crash report mode also gives the question below the storage folder it names.
    Application::Instance()->SetCrashReportMode(1);
    if (m_initialised) {
        Application::Instance()->GetTaskManager()->AddTask(MakeCounted<SceneGraphTask>(), 0);
    } else {
        LogLine(LogLevelFatal) << "Failed to initialize HGE: " << m_engine->System_GetErrorMessage();
        AskToSendReport(m_engine->System_GetErrorMessage());
        m_engine->System_Shutdown();
        Application::Instance()->Shutdown(0);
    }
    LogLine(LogLevelInfo) << "SceneGraph is constructed.";
}

SceneGraph::~SceneGraph()
{
    m_textureCache->Purge(0);
    m_textureCache.reset();
    m_engine->System_Shutdown();
    m_engine->Release();
}

// The configured size must fit a mode of the display that refreshes no faster than the desktop.
void SceneGraph::CheckScreenMode()
{
    ConfigData& settings = Settings();
    int desktopRefresh = platform::GetDesktopRefreshRate();
    for (const platform::DisplayMode& mode : platform::GetDisplayModes()) {
        bool refreshFits = desktopRefresh == 0 || mode.refreshRate <= desktopRefresh;
        if (mode.width >= settings.windowWidth && mode.height >= settings.windowHeight && refreshFits)
            return;
    }
    LogLine(LogLevelWarning) << "Inappropriate screen resolution detected and changed to default.";
    settings.windowWidth = kFallbackWidth;
    settings.windowHeight = kFallbackHeight;
}

bool SceneGraph::Run()
{
    return m_engine->System_Start();
}

bool SceneGraph::BeginFrame()
{
    m_engine->Gfx_BeginScene(0);
    m_engine->Gfx_Clear(0);
    return true;
}

bool SceneGraph::EndFrame()
{
    m_engine->Gfx_EndScene();
    return true;
}

bool SceneGraph::IsWindowed()
{
    return m_engine->System_GetState(HGE_WINDOWED);
}

void SceneGraph::SetWindowed(bool windowed)
{
    Settings().fullScreen = !windowed;
    if (windowed != IsWindowed())
        m_engine->System_SetState(HGE_WINDOWED, windowed);
}

bool SceneGraph::IsSystemCursorShown()
{
    return !m_engine->System_GetState(HGE_HIDEMOUSE);
}

void SceneGraph::SetSystemCursor(bool show)
{
    Settings().systemCursor = show;
    if (show == IsSystemCursorShown())
        return;
    m_engine->System_SetState(HGE_HIDEMOUSE, !show);
    float x = 0;
    float y = 0;
    m_engine->Input_GetMousePos(&x, &y);
    m_engine->Input_SetMousePos(x, y);
}

void* SceneGraph::LoadResource(const std::string& path, uint32_t* size)
{
    return m_engine->Resource_Load(MakeResourcePath(path), size);
}

void SceneGraph::FreeResource(void* resource)
{
    m_engine->Resource_Free(resource);
}

void SceneGraph::Render()
{
}

void SceneGraph::Update()
{
    int fps = m_engine->Timer_GetFPS();
    int64_t now = SystemNow();
    UpdateEffectsLevel(fps, now);
    if (!Settings().debugInfo || now - m_lastOverlay <= DebugOverlayPeriod)
        return;
    m_lastOverlay = now;
    ShowDebugOverlay(fps);
}

void SceneGraph::UpdateEffectsLevel(int fps, int64_t now)
{
    if (now - m_lastEffectsCheck <= kEffectsCheckPeriod)
        return;
    m_lastEffectsCheck = now;
    if (fps < kFpsNoEffects)
        EffectsLevel = 0;
    else if (fps >= kFpsFullEffects)
        EffectsLevel = kEffectsLevelMax;
    else if (fps < kFpsLowerEffects && EffectsLevel > 0)
        --EffectsLevel;
    else if (fps > kFpsRaiseEffects && EffectsLevel < kEffectsLevelMax)
        ++EffectsLevel;
}

void SceneGraph::ShowDebugOverlay(int fps)
{
    IntrusivePtr<TaskManager> tasks = Application::Instance()->GetTaskManager();
    // Counts of the parts that keep them: the registered nodes, the live scene nodes, the screens.
    int renderedNodes = 0;
    int pendingNodes = 0;
    int liveNodes = 0;
    int stackedScreens = 0;
    int liveScreens = 0;
    int liveComponents = 0;
    char text[256];
    std::snprintf(text, sizeof text, "FPS: %d, nodes: %d+%d/%d, scr: %d/%d, guicmp: %d, tasks: %d, txswitch: %.01f%%", fps,
        renderedNodes, pendingNodes, liveNodes, stackedScreens, liveScreens, liveComponents,
        static_cast<int>(tasks->GetTaskCount()), static_cast<double>(m_textureSwitchShare));
    std::string overlay = text;
    if (ShowTaskStatistics) {
        overlay += '\n';
        overlay += tasks->GetStatistics();
    }
    LogLine(LogLevelInfo) << overlay;
}

void SceneGraph::ToggleFullScreenOnKeys()
{
    bool held = m_engine->Input_GetKeyState(kReturnKey) && m_engine->Input_GetKeyState(kAltKey);
    if (held && !m_fullScreenKeysHeld)
        SetWindowed(!IsWindowed());
    m_fullScreenKeysHeld = held;
}

void SceneGraph::OnFocusLost()
{
    SoundRepository::Instance()->SetVolume(0.0f, SoundRepository::kSoundGroup);
    SoundRepository::Instance()->SetVolume(0.0f, SoundRepository::kMusicGroup);
    Application* application = Application::Instance();
    ClickBlockedUntil = SystemNow() + kClickBlockOnFocusLoss;
    IntrusivePtr<Timer> gameTimer = application->GetGameTimer();
    m_gameTimerWasRunning = gameTimer->IsRunning();
    gameTimer->SetRunning(false);
    IntrusivePtr<Timer> systemClock = application->GetTimer();
    m_systemClockWasRunning = systemClock->IsRunning();
    if (m_holdClockOnFocusLoss)
        systemClock->SetRunning(false);
    application->SetActive(false);
    m_engine->System_SetState(HGE_FPS, kBackgroundFps);
}

void SceneGraph::OnFocusGained()
{
    ConfigData& settings = Settings();
    SoundRepository::Instance()->SetVolume(settings.soundVolume, SoundRepository::kSoundGroup);
    SoundRepository::Instance()->SetVolume(settings.musicVolume, SoundRepository::kMusicGroup);
    Application* application = Application::Instance();
    application->GetGameTimer()->SetRunning(m_gameTimerWasRunning);
    application->GetTimer()->SetRunning(m_systemClockWasRunning);
    ClickBlockedUntil = SystemNow() + kClickBlockOnFocusGain;
    application->SetActive(true);
    m_engine->System_SetState(HGE_FPS, settings.maxFps);
}

SceneGraphTask::SceneGraphTask()
    : Task("*SceneGraph")
{
}

void SceneGraphTask::Execute()
{
    SceneGraph::Instance()->Update();
}

bool SceneGraphFrameFunc()
{
    SceneGraphDrawFrame();
    Application* application = Application::Instance();
    bool stop = false;
    if (Application::FrameHook hook = application->GetFrameHook())
        stop = hook();
    platform::SleepMilliseconds(1);
    if (!application->GetTaskManager()->Update())
        return true;
    return stop;
}

bool SceneGraphDrawFrame()
{
    if (Application::DrawHook hook = Application::Instance()->GetDrawHook()) {
        hook();
        return true;
    }
    SceneGraph* scene = SceneGraph::Instance();
    scene->BeginFrame();
    scene->Render();
    scene->EndFrame();
    scene->ToggleFullScreenOnKeys();
    return true;
}

bool SceneGraphExitFunc()
{
    Application* application = Application::Instance();
    Application::ExitHook hook = application->GetExitHook();
    if (!hook || hook())
        application->Shutdown(0);
    return false;
}

bool SceneGraphFocusLostFunc()
{
    SceneGraph::Instance()->OnFocusLost();
    return false;
}

bool SceneGraphFocusGainFunc()
{
    SceneGraph::Instance()->OnFocusGained();
    return false;
}
