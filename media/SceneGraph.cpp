/*
 * Drives the HGE window and the set of nodes it draws. On each frame the engine calls
 * SceneGraphFrameFunc, which draws first and then runs the task manager, whose SceneGraphTask
 * updates the nodes, so a frame shows the state left by the update before it. Registered nodes
 * stand in a set sorted by draw order key; a node taken out with requeue waits in the pending set
 * until Render sorts it in again. The constructor sets the engine states before System_Initiate,
 * and the focus callbacks adjust clocks, volumes and frame rate together.
 */
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

#include "core/app/Application.h"
#include "core/app/Config.h"
#include "core/app/CrashReport.h"
#include "core/app/ResourcePath.h"
#include "core/app/StorageFolder.h"
#include "core/log/LogLine.h"
#include "media/VisualNode.h"
#include "platform/Display.h"
#include "platform/MonotonicClock.h"
#include "sound/SoundRepository.h"

#include <cmath>
#include <cstdio>

// Start values only: the constructor puts the configured window size in both.
float ScreenWidth = 800.0f;
float ScreenHeight = 600.0f;
int64_t ClickBlockedUntil = 0;
// Runs from 0 to 10; UpdateEffectsLevel moves it with the measured frame rate.
int32_t EffectsLevel = 10;
int32_t DebugOverlayPeriod = 330;
bool ShowTaskStatistics = false;

namespace {

// The virtual keys of KEY_RETURN and KEY_ALT.
constexpr int kReturnKey = 13;
constexpr int kAltKey = 18;

constexpr int64_t kEffectsCheckPeriod = 20;
constexpr int kEffectsLevelMax = 10;
constexpr int kFpsNoEffects = 20;
constexpr int kFpsFullEffects = 100;
constexpr int kFpsLowerEffects = 60;
constexpr int kFpsRaiseEffects = 80;

constexpr float kPercent = 100.0f;
// In radians; a corner 100 pixels from the draw position moves half a pixel at this angle.
constexpr float kRotationThreshold = 0.005f;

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
    : m_registry(MakeCounted<RegisterNodeQuery>())
{
    s_current = this;
    m_engine = hgeCreate(HGE_VERSION);
    m_textureCache = std::make_unique<hgeResourceManager>();
    // The cached filter flag starts false: the engine must start the same way.
    m_engine->System_SetState(HGE_TEXTUREFILTER, m_smooth);
    m_engine->System_SetState(HGE_LOGFILE, Application::Instance()->GetStoragePath() + kEngineLogFileName);
    m_engine->System_SetState(HGE_DONTSUSPEND, true);
    m_engine->System_SetState(HGE_FRAMEFUNC, &SceneGraphFrameFunc);
    m_engine->System_SetState(HGE_EXITFUNC, &SceneGraphExitFunc);
    m_engine->System_SetState(HGE_TERMINATEFUNC, &SceneGraphTerminateFunc);
    m_engine->System_SetState(HGE_FOCUSLOSTFUNC, &SceneGraphFocusLostFunc);
    m_engine->System_SetState(HGE_FOCUSGAINFUNC, &SceneGraphFocusGainFunc);
    m_engine->System_SetState(HGE_ICON, kIconResource);
    m_engine->System_SetState(HGE_TITLE, Application::Instance()->GetTitle());
    m_engine->System_SetState(HGE_USESOUND, false);
    m_engine->System_SetState(HGE_FPS, Settings().maxFps);

    // May replace the configured size, so it has to run before the settings are read for the
    // window and for ScreenWidth and ScreenHeight.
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
        // Update asks the engine for its frame rate, so the task is added only once the engine is
        // up.
        Application::Instance()->GetTaskManager()->AddTask(MakeCounted<SceneGraphTask>(), 0);
    } else {
        LogLine(LogLevelFatal) << "Failed to initialize HGE: " << m_engine->System_GetErrorMessage();
        AskToSendReport(m_engine->System_GetErrorMessage(), { kLogFileName, kEngineLogFileName });
        m_engine->System_Shutdown();
        Application::Instance()->Shutdown(0);
    }
    LogLine(LogLevelInfo) << "SceneGraph is constructed.";
}

SceneGraph::~SceneGraph()
{
    // Cleared first, so that a node which unregisters while the graph is torn down takes the path
    // in Unregister that needs no graph.
    s_current = nullptr;
    // Nodes can outlive the graph through other references, and their back pointer must not lead
    // to a destroyed object.
    for (const IntrusivePtr<HierarchyNode>& node : m_renderSet)
        node->m_registration = nullptr;
    m_renderSet.clear();
    m_pendingSet.clear();
    m_registry = nullptr;
    // The cached textures are freed through HGE, so they go before the engine shuts down.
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
        // A desktop rate of 0 turns the refresh test off, leaving only the size to decide.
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
    // Blocks for the whole engine loop, which ends when the frame function returns true.
    return m_engine->System_Start();
}

bool SceneGraph::BeginFrame()
{
    m_engine->Gfx_BeginScene(0);
    // DrawVisual sends a clip only when it differs from this cached one, so the cache starts over
    // with each scene.
    m_clip = ClipState {};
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
    // The buffer comes from the engine, so the caller hands it back through FreeResource.
    return m_engine->Resource_Load(MakeResourcePath(path), size);
}

void SceneGraph::FreeResource(void* resource)
{
    m_engine->Resource_Free(resource);
}

void SceneGraph::Update()
{
    // The nodes are updated on every call; the time limits further on hold back only the effects
    // level and the overlay.
    UpdateNodes();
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
    // Below 20 frames per second the level drops to 0 at once, and from 100 it jumps to 10. In
    // between it moves one step per check: 50 turns 7 into 6, 90 turns 7 into 8, and 60 to 80
    // leaves it alone, which keeps it from swinging back and forth.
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
    int renderedNodes = static_cast<int>(GetRenderCount());
    int pendingNodes = static_cast<int>(GetPendingCount());
    int liveNodes = SceneNode::GetCount();
    ScreenCounts screens = onScreenCountsRequested ? onScreenCountsRequested() : ScreenCounts {};
    int liveComponents = 0;
    char text[256];
    std::snprintf(text, sizeof text, "FPS: %d, nodes: %d+%d/%d, scr: %d/%d, guicmp: %d, tasks: %d, txswitch: %.01f%%", fps,
        renderedNodes, pendingNodes, liveNodes, screens.stacked, screens.live, liveComponents,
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
    // Toggles on the press alone: while both keys stay down the remembered state blocks further
    // switches, which would otherwise come with each frame.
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
    // One hold for the whole time in the background, however often the loss is reported.
    if (!m_holdingGameTimer) {
        application->GetGameTimer()->AddHold();
        m_holdingGameTimer = true;
    }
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
    // Volumes and frame rate are read from the settings, so a change made there in the background
    // counts on return.
    SoundRepository::Instance()->SetVolume(settings.soundVolume, SoundRepository::kSoundGroup);
    SoundRepository::Instance()->SetVolume(settings.musicVolume, SoundRepository::kMusicGroup);
    Application* application = Application::Instance();
    if (m_holdingGameTimer) {
        application->GetGameTimer()->RemoveHold();
        m_holdingGameTimer = false;
    }
    application->GetTimer()->SetRunning(m_systemClockWasRunning);
    ClickBlockedUntil = SystemNow() + kClickBlockOnFocusGain;
    application->SetActive(true);
    m_engine->System_SetState(HGE_FPS, settings.maxFps);
}

bool SceneGraph::RegisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self)
{
    if (!node)
        return true;
    // A dead node is on its way out: registered again with a parent that is sorted in anew in every frame, it
    // would be taken out in every node pass and never leave the parent. The parent takes it off instead.
    if (!node->IsAlive() && !node->HasPrototype()) {
        if (node->m_parent)
            node->m_parent->m_needsPurge = true;
        return true;
    }
    if (recursive && node->HasChildren()) {
        // Children go in one by one, since the set is flat: the drawing order comes from the keys
        // and not from the tree.
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            RegisterNode(child, true, true);
    }
    if (self && !node->m_registration) {
        // The set is ordered by this key, so it is fixed before the insert and must not change
        // while the node is in the set; a node that needs a new key is unregistered with requeue
        // and gets one when Render registers it again.
        node->m_drawOrderKey = node->MakeDrawOrderKey();
        m_renderSet.insert(node);
        node->m_registration = this;
    }
    return true;
}

bool SceneGraph::UnregisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self, bool requeue)
{
    UnregisterTree(node.Get(), recursive, self, requeue);
    return true;
}

void SceneGraph::Unregister(HierarchyNode* node, bool recursive, bool self, bool requeue)
{
    if (!node)
        return;
    if (s_current) {
        s_current->UnregisterTree(node, recursive, self, requeue);
        return;
    }
    // With no graph there is no set to leave, but the parents still have to learn that a child is
    // to be taken off.
    if (recursive && node->HasChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            Unregister(child.Get(), true, true, requeue);
    }
    if (self && node->m_parent)
        node->m_parent->m_needsPurge = true;
}

void SceneGraph::UnregisterTree(HierarchyNode* node, bool recursive, bool self, bool requeue)
{
    if (!node)
        return;
    if (recursive && node->HasChildren()) {
        for (const IntrusivePtr<HierarchyNode>& child : node->GetChildren()->Nodes())
            UnregisterTree(child.Get(), true, true, requeue);
    }
    if (!self)
        return;
    if (node->m_parent)
        node->m_parent->m_needsPurge = true;
    if (node->m_registration == this) {
        // The set may hold the last reference; this one keeps the node alive through the erase and
        // until it is in the pending set.
        IntrusivePtr<HierarchyNode> keep(node);
        node->m_registration = nullptr;
        m_renderSet.erase(keep);
        if (requeue)
            m_pendingSet.emplace(node, keep);
    }
    // Without requeue a waiting node must leave the pending set too, or the next Render would
    // register it again.
    if (!requeue)
        m_pendingSet.erase(node);
}

bool SceneGraph::IsPending(const HierarchyNode* node) const
{
    return m_pendingSet.contains(const_cast<HierarchyNode*>(node));
}

std::vector<IntrusivePtr<HierarchyNode>> SceneGraph::Snapshot() const
{
    // A copy, because updating or killing a node may register and unregister nodes and so change
    // both sets during the caller's walk.
    std::vector<IntrusivePtr<HierarchyNode>> nodes(m_renderSet.begin(), m_renderSet.end());
    nodes.reserve(nodes.size() + m_pendingSet.size());
    for (const auto& [address, node] : m_pendingSet)
        nodes.push_back(node);
    return nodes;
}

std::vector<IntrusivePtr<HierarchyNode>> SceneGraph::GetRenderOrder() const
{
    return std::vector<IntrusivePtr<HierarchyNode>>(m_renderSet.begin(), m_renderSet.end());
}

bool SceneGraph::Render()
{
    for (const auto& [address, node] : m_pendingSet) {
        // A node may already be in, brought along by the recursive registration of its parent.
        if (!node->m_registration)
            RegisterNode(node, true, true);
    }
    int drawn = 0;
    int switches = 0;
    const void* previousTexture = nullptr;
    for (const IntrusivePtr<HierarchyNode>& node : m_renderSet) {
        const DrawOrderKey& key = node->m_drawOrderKey;
        // Hidden nodes and spawners sort behind the visible ones, so the first of them ends the
        // walk.
        if (key.hidden || key.spawner)
            break;
        if (!node->IsAlive() || !key.visual)
            continue;
        DrawVisual(key.visual);
        ++drawn;
        if (key.texture != previousTexture) {
            ++switches;
            previousTexture = key.texture;
        }
    }
    // Three texture changes over 12 drawn nodes give 25 percent; when nothing was drawn the last
    // share stays.
    if (drawn > 0)
        m_textureSwitchShare = static_cast<float>(switches) / static_cast<float>(drawn) * kPercent;
    // Cleared as a whole, so a dead node that RegisterNode turned away does not keep waiting here.
    m_pendingSet.clear();
    return true;
}

void SceneGraph::UpdateNodes()
{
    // Runs ahead of the snapshot, so a node that falls due now is updated in this same pass.
    m_registry->Process();
    std::vector<IntrusivePtr<HierarchyNode>> nodes = Snapshot();
    for (const IntrusivePtr<HierarchyNode>& node : nodes) {
        if (node->IsAlive() || node->HasPrototype())
            node->Update();
    }
    // A second walk after all the updates also catches a node killed by one that came later in the
    // first walk.
    for (const IntrusivePtr<HierarchyNode>& node : nodes) {
        if (!node->IsAlive() && !node->HasPrototype())
            UnregisterNode(node, true, true, false);
    }
}

void SceneGraph::KillLayers(int32_t from, int32_t to)
{
    // Waiting copies go as well, or they would turn up in the cleared layers later. The range
    // includes both ends, and a node that is not visual counts as layer 0.
    m_registry->RemoveLayers(from, to);
    std::vector<IntrusivePtr<HierarchyNode>> nodes = Snapshot();
    for (const IntrusivePtr<HierarchyNode>& node : nodes) {
        auto* visual = dynamic_cast<VisualNode*>(node.Get());
        int32_t layer = visual ? visual->GetLayer() : 0;
        if (layer >= from && layer <= to)
            node->Kill(true);
    }
}

bool SceneGraph::DrawNode(const IntrusivePtr<VisualNode>& node)
{
    return DrawVisual(node.Get());
}

bool SceneGraph::DrawVisual(VisualNode* node)
{
    if (!node || !node->GetSprite())
        return false;
    RawSprite& sprite = *node->GetSprite();
    const SpriteGeometry& g = node->GetGeometry();
    Vector2 p = node->GetDrawPosition();
    float sx = g.ignoreScaleX ? 1.0f : node->GetWorldScale().x * node->GetSizeScale().x;
    float sy = g.ignoreScaleY ? 1.0f : node->GetWorldScale().y * node->GetSizeScale().y;
    // The quick path lets the sprite work out its own corners; vivid nodes, which are drawn on
    // whole pixels, and nodes with replaced corners cannot use it.
    bool quick = !node->IsVivid();
    for (const Vector2& offset : g.vertexOffsets) {
        if (offset.x < SpriteGeometry::kVertexOffsetLimit)
            quick = false;
    }

    VisualNode::ClipRect rect = node->GetClipRect();
    if (rect.empty)
        return true;
    ClipState clip;
    if (rect.Width() != 0 && rect.Height() != 0) {
        // The clip moves with the node: drawn at x 100 with left -10 and width 20 it covers 90 to
        // 110. One that lies wholly off the screen skips the draw before any engine state changes.
        clip = ClipState { static_cast<int32_t>(p.x) + rect.left, static_cast<int32_t>(p.y) + rect.top, rect.Width(),
            rect.Height() };
        if (clip.x + clip.width < 0 || clip.x > static_cast<int32_t>(ScreenWidth) || clip.y + clip.height < 0
            || clip.y > static_cast<int32_t>(ScreenHeight))
            return true;
    }
    if (clip != m_clip) {
        m_clip = clip;
        m_engine->Gfx_SetClipping(clip.x, clip.y, clip.width, clip.height);
    }
    if (node->IsSmooth() != m_smooth) {
        m_smooth = node->IsSmooth();
        m_engine->System_SetState(HGE_TEXTUREFILTER, m_smooth);
    }

    float rotation = node->GetWorldRotation();
    if (quick) {
        sprite.RenderEx(p.x, p.y, rotation, sx, sy);
        return true;
    }
    // Corners are relative to the draw position: width 64, anchor 16 and scale 2 give -32 and 96.
    float x1 = -g.anchorX * sx;
    float y1 = -g.anchorY * sy;
    float x2 = (g.width - g.anchorX) * sx;
    float y2 = (g.height - g.anchorY) * sy;
    Vector2 corners[4] = { { x1, y1 }, { x2, y1 }, { x2, y2 }, { x1, y2 } };
    for (int i = 0; i < 4; ++i) {
        const Vector2& offset = g.vertexOffsets[i];
        // The offset replaces the corner instead of adding to it, and it is scaled but not shifted
        // by the anchor.
        if (offset.x <= SpriteGeometry::kVertexOffsetLimit)
            corners[i] = Vector2(offset.x * sx, offset.y * sy);
    }
    if (std::fabs(rotation) > kRotationThreshold) {
        float c = std::cos(rotation);
        float s = std::sin(rotation);
        for (Vector2& corner : corners)
            corner = Vector2(corner.x * c - corner.y * s + p.x, corner.x * s + corner.y * c + p.y);
    } else {
        for (Vector2& corner : corners)
            corner = Vector2(corner.x + p.x, corner.y + p.y);
    }
    // Rounding down comes last, since rotation and position would bring fractions back.
    if (node->IsVivid()) {
        for (Vector2& corner : corners)
            corner = Vector2(std::floor(corner.x), std::floor(corner.y));
    }
    sprite.Render4V(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y, corners[3].x,
        corners[3].y);
    return true;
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
    // True ends the engine loop, so the program stops once the task manager reports false,
    // whatever the hook returned.
    if (!application->GetTaskManager()->Update())
        return true;
    return stop;
}

bool SceneGraphDrawFrame()
{
    // A draw hook replaces the whole scene, and the full screen keys are not checked while it is
    // set.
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
    // Without a hook the exit goes ahead; a hook that returns false cancels it.
    if (!hook || hook()) {
        if (SceneGraph* scene = SceneGraph::Current(); scene && scene->onShutdown)
            scene->onShutdown();
        application->Shutdown(0);
    }
    // False keeps HGE from leaving its loop by itself; the end comes through the application's
    // Shutdown.
    return false;
}

bool SceneGraphTerminateFunc()
{
    Application::Instance()->SetTerminating();
    return SceneGraphExitFunc();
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
