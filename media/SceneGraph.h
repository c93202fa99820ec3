#pragma once

#include "core/object/IntrusivePtr.h"
#include "core/object/Singleton.h"
#include "media/HierarchyNode.h"
#include "media/RegisterNodeQuery.h"
#include "media/TextureCache.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>

class HGE;
class VisualNode;

// The screen size in pixels; world positions are centred on it.
extern float ScreenWidth;
extern float ScreenHeight;
// How many optional particles spawners make, 0 to 10; follows the frame rate.
extern int32_t EffectsLevel;

// Every node on screen in one sorted set: drawn in a single ordered walk, updated in a single pass.
class SceneGraph {
public:
    static SceneGraph* Instance() { return Singleton<SceneGraph>::Instance(); }
    // The graph when it has been made, else null; nodes ask it without making it.
    static SceneGraph* Current() { return s_current; }

    virtual ~SceneGraph();

    // The subtree first, then the node; a registered node is left alone. Always true.
    virtual bool RegisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self);
    // With requeue the node waits in the pending set to be sorted in again at the next Render. Always true.
    virtual bool UnregisterNode(const IntrusivePtr<HierarchyNode>& node, bool recursive, bool self, bool requeue);
    // UnregisterNode on the graph if there is one; without one only the parents learn that a child left.
    static void Unregister(HierarchyNode* node, bool recursive, bool self, bool requeue);

    // Draws the registered nodes in drawing order, between the engine's begin and end of scene.
    bool Render();
    // The node pass of the frame: due registrations, the update of every node, then the removal of dead ones.
    void UpdateNodes();
    void KillLayers(int32_t from, int32_t to);

    // False when there is no node or it has no sprite; true otherwise, drawn or not.
    bool DrawNode(const IntrusivePtr<VisualNode>& node);

    IntrusivePtr<RegisterNodeQuery> GetRegistry() const { return m_registry; }
    TextureCache& GetTextureCache() { return *m_textureCache; }
    float GetTextureSwitchPercentage() const { return m_textureSwitchPercentage; }
    size_t GetRenderCount() const { return m_renderSet.size(); }
    size_t GetPendingCount() const { return m_pendingSet.size(); }
    bool IsPending(const HierarchyNode* node) const;
    // The registered nodes in drawing order.
    std::vector<IntrusivePtr<HierarchyNode>> GetRenderOrder() const;

protected:
    SceneGraph();

private:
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

    std::unique_ptr<TextureCache> m_textureCache;
    HGE* m_hge { nullptr };
    IntrusivePtr<RegisterNodeQuery> m_registry;
    float m_textureSwitchPercentage { 0 };
    std::set<IntrusivePtr<HierarchyNode>, RenderOrder> m_renderSet;
    std::unordered_map<HierarchyNode*, IntrusivePtr<HierarchyNode>> m_pendingSet;
    ClipState m_clip;
    bool m_smooth { false };
};
