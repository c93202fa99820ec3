#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "core/task/Task.h"
#include "media/HierarchyNode.h"
#include "media/RegisterNodeQuery.h"
#include "platform/HGE.h"
#include "platform/hgeResourceManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class VisualNode;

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
// Every node on screen is kept in one sorted set: drawn in a single ordered walk, updated in a single pass.
class SceneGraph {
public:
    static constexpr int kIconResource = 101;
    static constexpr int kBackgroundFps = 10;
    static constexpr int64_t kClickBlockOnFocusLoss = 1000;
    static constexpr int64_t kClickBlockOnFocusGain = 500;
    static constexpr int kFallbackWidth = 800;
    static constexpr int kFallbackHeight = 600;

    struct ScreenCounts {
        int stacked { 0 };
        int live { 0 };
    };

    SceneGraph();
    virtual ~SceneGraph();

    static SceneGraph* Instance() { return Singleton<SceneGraph>::Instance(); }
    // The graph when it has been made, else null; nodes ask it without making it.
    static SceneGraph* Current() { return s_current; }

    // The subtree first, then the node; a registered node is left alone, a dead one (and its subtree) is not
    // registered and its parent takes it off. Always true.
    virtual bool RegisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self);
    // With requeue the node waits in the pending set to be sorted in again at the next Render. Always true.
    virtual bool UnregisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self, bool requeue);
    // UnregisterNode on the graph if there is one; without one only the parents learn that a child left.
    static void Unregister(HierarchyNode* node, bool recursive, bool self, bool requeue);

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
    // Draws the registered nodes in drawing order, between the engine's begin and end of scene.
    bool Render();
    // The node pass of the frame: due registrations, the update of every node, then the removal of dead ones.
    void UpdateNodes();
    void KillLayers(int32_t from, int32_t to);
    // False when there is no node or it has no sprite; true otherwise, drawn or not.
    bool DrawNode(const IntrusivePtr<VisualNode>& node);

    IntrusivePtr<RegisterNodeQuery> GetRegistry() const { return m_registry; }
    size_t GetRenderCount() const { return m_renderSet.size(); }
    size_t GetPendingCount() const { return m_pendingSet.size(); }
    bool IsPending(const HierarchyNode* node) const;
    // The registered nodes in drawing order.
    std::vector<IntrusivePtr<HierarchyNode>> GetRenderOrder() const;

    HGE* GetEngine() const { return m_engine; }
    // File textures by resource path, kept until shut-down.
    hgeResourceManager* GetTextureCache() const { return m_textureCache.get(); }
    bool IsInitialised() const { return m_initialised; }
    bool GetHoldClockOnFocusLoss() const { return m_holdClockOnFocusLoss; }
    void SetHoldClockOnFocusLoss(bool hold) { m_holdClockOnFocusLoss = hold; }
    float GetTextureSwitchShare() const { return m_textureSwitchShare; }

    // Installed by the screen stack at start-up: the screen counts of the debug overlay, and the screens' part of
    // the shut-down that closing the window starts.
    std::function<ScreenCounts()> onScreenCountsRequested;
    std::function<void()> onShutdown;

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

    struct RenderOrder {
        bool operator()(const IntrusivePtr<HierarchyNode>& a, const IntrusivePtr<HierarchyNode>& b) const
        {
            if (a->m_drawOrderKey < b->m_drawOrderKey)
                return true;
            if (b->m_drawOrderKey < a->m_drawOrderKey)
                return false;
            return std::less<const HierarchyNode*>()(a.Get(), b.Get());
        }
    };
    struct ClipState {
        int32_t x { 0 };
        int32_t y { 0 };
        int32_t width { 0 };
        int32_t height { 0 };
        bool operator==(const ClipState&) const = default;
    };

    void UnregisterTree(HierarchyNode* node, bool recursive, bool self, bool requeue);
    bool DrawVisual(VisualNode* node);
    // The render set in drawing order, then the pending set.
    std::vector<IntrusivePtr<HierarchyNode>> Snapshot() const;

    static inline SceneGraph* s_current { nullptr };

    HGE* m_engine { nullptr };
    std::unique_ptr<hgeResourceManager> m_textureCache;
    IntrusivePtr<RegisterNodeQuery> m_registry;
    std::set<IntrusivePtr<HierarchyNode>, RenderOrder> m_renderSet;
    std::unordered_map<HierarchyNode*, IntrusivePtr<HierarchyNode>> m_pendingSet;
    ClipState m_clip;
    bool m_smooth { false };
    float m_textureSwitchShare { 0.0f };
    bool m_initialised { false };
    bool m_holdClockOnFocusLoss { true };
    bool m_fullScreenKeysHeld { false };
    // The game timer's hold while the window is in the background.
    bool m_holdingGameTimer { false };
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
// A termination signal: the exit function's way, with the application told that it is terminating.
bool SceneGraphTerminateFunc();
bool SceneGraphDrawFrame();
