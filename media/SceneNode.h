#pragma once

#include "core/util/Vector2.h"
#include "media/Noise.h"
#include "media/PhysicalNode.h"

#include <cstdint>
#include <typeinfo>

// Every node the program makes is a scene node, whatever part of the behaviour it uses: on top of motion it adds
// a delayed trigger, spawning of particles, noise, facing the direction of motion and a trail.
class SceneNode : public PhysicalNode {
public:
    enum EHorizontalAlign {
        kAlignHorizontalCentre = 0,
        kAlignLeft = 1,
        kAlignRight = 2,
    };
    enum EVerticalAlign {
        kAlignVerticalCentre = 0,
        kAlignTop = 3,
        kAlignBottom = 4,
    };

    static constexpr int64_t kTriggerLifetime = 5000;
    static constexpr float kDefaultTrailLength = 400.0f;

    SceneNode();
    SceneNode(const SceneNode& other);
    ~SceneNode() override;

    // Nodes come from slabs kept for reuse: particles are spawned and purged by the hundred thousand.
    static void* operator new(size_t size);
    static void operator delete(void* pointer, size_t size);

    // Scene nodes in existence, for the debug overlay.
    static int32_t GetCount() { return s_count; }

    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;
    IntrusivePtr<HierarchyNode> CloneTree(bool withPrototype) const override;
    void ShiftTime(int64_t delta, bool recursive) override;

    void SetNoise(bool enable, int64_t begin, int64_t end, int64_t period, const Vector3& positionAmplitude,
        const Vector2& scaleAmplitude);
    IntrusivePtr<Noise> GetNoise() const { return m_noise; }

    // Fires the node's spawners now, after a delay, or through a scheduled copy.
    void TriggerSpawn(int64_t delay, bool scheduled);
    void FireTrigger();
    int64_t GetTriggerTime() const { return m_triggerTime; }
    void Spawn(bool resetTimer);
    // Freezes and hides everything below a spawner: the particle template.
    void FinishPrototype();
    bool IsFrozen() const { return m_frozen; }

    bool GetRotateToDirection() const { return m_rotateToDirection; }
    void SetRotateToDirection(bool rotate) { m_rotateToDirection = rotate; }

    // A one-pixel-tall strip stretched from the node back towards the origin; null removes the trail.
    void SetTrail(const IntrusivePtr<SceneNode>& trail, const Vector3& origin, float length);
    void UpdateTrail();
    IntrusivePtr<SceneNode> GetTrail() const { return m_trail; }
    const Vector3& GetTrailOrigin() const { return m_trailOrigin; }
    float GetTrailLength() const { return m_trailLength; }

    void SetVisible(bool visible, bool recursive, bool self);
    void SetColorRecursive(uint32_t color, bool self);
    // Colours the node and its descendants so that the subtree shows the colour's alpha once: a child takes the
    // colour made opaque where its parent passes its own alpha on, the whole colour where it does not.
    void SetColorOnce(uint32_t color);
    // Drawn at positions floored to whole pixels (the vivid flag), optionally the whole subtree.
    void SetPixelSnap(bool snap, bool recursive);
    bool IsPixelSnap() const { return IsVivid(); }
    void SetTextureFile(const std::string& path);
    void SetDynamicTexture(const IntrusivePtr<DynamicTexture>& texture);
    // Paints the static part of the subtree into one texture on this node and drops the painted nodes.
    bool BakeToTexture();
    // Relative to the node's world position; the node's local position for both when no quad counts.
    void GetBounds(Vector2& min, Vector2& max, bool includeSelf, bool visibleOnly) const;
    void AlignAt(const Vector2& point, int horizontal, int vertical, bool visibleOnly);

private:
    // The children of a node coloured with the colour: opaque where this node passes its alpha on.
    void ColorChildrenOnce(uint32_t color);
    void UpdateNoise(int64_t now);
    void MakeParticle(NodePrototype& prototype, int64_t now);

    static inline int32_t s_count { 0 };

    bool m_rotateToDirection { false };
    int64_t m_triggerTime { 0 };
    IntrusivePtr<Noise> m_noise;
    IntrusivePtr<SceneNode> m_trail;
    float m_trailLength { 0 };
    Vector3 m_trailOrigin;
    bool m_frozen { false };
};

// Kills the node with its children and lets go of it; nothing for none.
void KillNode(IntrusivePtr<SceneNode>& node);

// The node as a T (SceneNode or one of its bases), or null. Every node the program makes is a scene node: one type
// check before a cast's walk through the class chain.
template<class T>
T* NodeCast(HierarchyNode* node)
{
    if (node && typeid(*node) == typeid(SceneNode))
        return static_cast<SceneNode*>(node);
    return dynamic_cast<T*>(node);
}
