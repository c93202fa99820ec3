#pragma once

#include "core/object/Singleton.h"
#include "core/task/Task.h"
#include "platform/HGE.h"
#include "platform/hgeResourceManager.h"

#include <cstdint>
#include <memory>
#include <string>

// Size of the screen mode chosen at start-up; world positions are centred on it.
extern float ScreenWidth;
extern float ScreenHeight;
// GUI mouse presses are ignored until the system clock has passed this time.
extern int64_t ClickBlockedUntil;
// How many optional particles spawners make, 0 to 10; follows the frame rate.
extern int32_t EffectsLevel;
extern int32_t DebugOverlayPeriod;
// The debug overlay appends the task manager's statistics.
extern bool ShowTaskStatistics;

// Opens the window through the engine, owns the engine interface and runs the main loop: the frame callback
// draws, toggles full screen on Alt+Enter, asks the frame hook and runs one pass of the task manager.
class SceneGraph {
public:
    static constexpr int kIconResource = 101;
    static constexpr int kBackgroundFps = 10;
    static constexpr int64_t kClickBlockOnFocusLoss = 1000;
    static constexpr int64_t kClickBlockOnFocusGain = 500;
    static constexpr int kFallbackWidth = 800;
    static constexpr int kFallbackHeight = 600;

    SceneGraph();
    virtual ~SceneGraph();

    static SceneGraph* Instance() { return Singleton<SceneGraph>::Instance(); }

    // Runs the engine's main loop until the frame callback ends it.
    bool Run();
    bool BeginFrame();
    bool EndFrame();
    bool IsWindowed();
    void SetWindowed(bool windowed);
    bool IsSystemCursorShown();
    void SetSystemCursor(bool show);
    // A file from the attached packages or the data folder; the buffer goes back through FreeResource.
    void* LoadResource(const std::string& path, uint32_t* size);
    void FreeResource(void* resource);

    // The per-frame scene update, the effects level and the debug overlay.
    void Update();
    void Render();

    HGE* GetEngine() const { return m_engine; }
    // File textures by resource path, kept until shut-down.
    hgeResourceManager* GetTextureCache() const { return m_textureCache.get(); }
    bool IsInitialised() const { return m_initialised; }
    bool GetHoldClockOnFocusLoss() const { return m_holdClockOnFocusLoss; }
    void SetHoldClockOnFocusLoss(bool hold) { m_holdClockOnFocusLoss = hold; }
    float GetTextureSwitchShare() const { return m_textureSwitchShare; }

private:
    friend bool SceneGraphFrameFunc();
    friend bool SceneGraphFocusLostFunc();
    friend bool SceneGraphFocusGainFunc();
    friend bool SceneGraphExitFunc();
    friend bool SceneGraphDrawFrame();

    void CheckScreenMode();
    void UpdateEffectsLevel(int fps, int64_t now);
    void ShowDebugOverlay(int fps);
    void OnFocusLost();
    void OnFocusGained();
    void ToggleFullScreenOnKeys();

    HGE* m_engine { nullptr };
    std::unique_ptr<hgeResourceManager> m_textureCache;
    float m_textureSwitchShare { 0.0f };
    bool m_initialised { false };
    bool m_holdClockOnFocusLoss { true };
    bool m_fullScreenKeysHeld { false };
    bool m_gameTimerWasRunning { true };
    bool m_systemClockWasRunning { true };
    int64_t m_lastEffectsCheck { 0 };
    int64_t m_lastOverlay { 0 };
};

// Runs SceneGraph::Update on every pass of the task manager.
class SceneGraphTask : public Task {
public:
    SceneGraphTask();
    void Execute() override;
};

// The engine's callbacks.
bool SceneGraphFrameFunc();
bool SceneGraphFocusLostFunc();
bool SceneGraphFocusGainFunc();
bool SceneGraphExitFunc();
bool SceneGraphDrawFrame();
