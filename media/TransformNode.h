#pragma once

#include "core/util/Vector2.h"
#include "core/util/Vector3.h"
#include "media/HierarchyNode.h"

// Local and world position, rotation and scale. Positions are screen pixels from the screen's centre, angles radians.
class TransformNode : public HierarchyNode {
public:
    TransformNode() = default;
    TransformNode(const TransformNode&) = default;

    bool Attach(const IntrusivePtr<HierarchyNode>& child) override;
    bool Detach(const IntrusivePtr<HierarchyNode>& child, bool unregister) override;
    void DetachAll() override;

    const Vector3& GetPosition() const { return m_position; }
    float GetRotation() const { return m_rotation; }
    const Vector2& GetScale() const { return m_scale; }
    const Vector3& GetWorldPosition() const { return m_worldPosition; }
    float GetWorldRotation() const { return m_worldRotation; }
    const Vector2& GetWorldScale() const { return m_worldScale; }
    const Vector2& GetSizeScale() const { return m_sizeScale; }

    void SetPositionVec(const Vector3& position, bool updateWorld);
    void SetRotation(float rotation, bool updateWorld);
    void SetScaleVec(const Vector2& scale, bool updateWorld);
    void SetPosition(float x, float y, float z) { SetPositionVec(Vector3(x, y, z), true); }
    void SetScale(float x, float y) { SetScaleVec(Vector2(x, y), true); }
    void SetUniformScale(float scale) { SetScale(scale, scale); }
    void SetSizeScale(const Vector2& sizeScale) { m_sizeScale = sizeScale; }

    // From the parent's world transform (a root's is the identity), then down the subtree.
    void UpdateWorldTransform();
    void PlaceSubtree() override { UpdateWorldTransform(); }
    // Where the node's world position lies on the screen.
    Vector2 GetDrawPosition() const;

    DrawOrderKey MakeDrawOrderKey() const override;

protected:
    static void UpdateWorldTransformOf(HierarchyNode* node);

private:
    Vector3 m_position;
    float m_rotation { 0 };
    Vector2 m_scale { 1, 1 };
    Vector3 m_worldPosition;
    float m_worldRotation { 0 };
    Vector2 m_worldScale { 1, 1 };
    Vector2 m_sizeScale { 1, 1 };
};
