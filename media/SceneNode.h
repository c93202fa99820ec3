#pragma once

#include "core/util/Vector2.h"
#include "media/PhysicalNode.h"

#include <cstdint>

// Every node the program makes is a scene node, whatever part of the behaviour it uses.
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

    SceneNode() = default;
    SceneNode(const SceneNode&) = default;

    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;

    // Fires the node's spawners; a node without a prototype has nothing to fire.
    void TriggerSpawn(int64_t delay, bool recursive);

    void SetVisible(bool visible, bool recursive, bool self);
    void SetColorRecursive(uint32_t color, bool self);
    void SetTextureFile(const std::string& path);
    void SetDynamicTexture(const IntrusivePtr<DynamicTexture>& texture);
    // Paints the static part of the subtree into one texture on this node and drops the painted nodes.
    bool BakeToTexture();
    // Relative to the node's world position; the node's local position for both when no quad counts.
    void GetBounds(Vector2& min, Vector2& max, bool includeSelf, bool visibleOnly) const;
    void AlignAt(const Vector2& point, int horizontal, int vertical, bool visibleOnly);
};
