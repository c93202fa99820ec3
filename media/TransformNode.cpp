/*
 * Works out where nodes stand in the world from their local values and their parent's world
 * values. World values are stored, so a change must be pushed down: the setters, attaching and
 * detaching each run UpdateWorldTransform, which recurses through the children. Changes that
 * matter to drawing order call Refresh before the new value is stored.
 */
#include "media/TransformNode.h"

#include "media/FastMath.h"
#include "media/SceneGraph.h"
#include "media/SceneNode.h"

bool TransformNode::Attach(const IntrusivePtr<HierarchyNode>& child)
{
    if (!HierarchyNode::Attach(child))
        return false;
    if (child->GetRegistration())
        SceneGraph::Unregister(child.Get(), true, true, true);
    UpdateWorldTransformOf(child.Get());
    return true;
}

bool TransformNode::Detach(const IntrusivePtr<HierarchyNode>& child, bool unregister)
{
    if (!HierarchyNode::Detach(child, unregister))
        return false;
    // The child has no parent now, so its world values become its local ones.
    UpdateWorldTransformOf(child.Get());
    return true;
}

void TransformNode::DetachAll()
{
    // The copy keeps the children reachable and alive once the base has emptied the list.
    std::vector<IntrusivePtr<HierarchyNode>> children = ChildrenSnapshot();
    HierarchyNode::DetachAll();
    for (const IntrusivePtr<HierarchyNode>& child : children)
        UpdateWorldTransformOf(child.Get());
}

void TransformNode::SetPositionVec(const Vector3& position, bool updateWorld)
{
    if (position == m_position)
        return;
    // Depth is part of the drawing order key, while x and y are not, so moving sideways needs no
    // refresh.
    if (position.z != m_position.z)
        Refresh(true);
    m_position = position;
    // Without the update the world values, and those of the subtree, stay as they were until
    // something else recomputes them.
    if (updateWorld)
        UpdateWorldTransform();
}

void TransformNode::SetRotation(float rotation, bool updateWorld)
{
    if (rotation == m_rotation)
        return;
    Refresh(true);
    m_rotation = rotation;
    if (updateWorld)
        UpdateWorldTransform();
}

void TransformNode::SetScaleVec(const Vector2& scale, bool updateWorld)
{
    if (scale == m_scale)
        return;
    Refresh(true);
    m_scale = scale;
    if (updateWorld)
        UpdateWorldTransform();
}

void TransformNode::UpdateWorldTransform()
{
    Vector3 parentPosition;
    float parentRotation = 0;
    Vector2 parentScale(1, 1);
    if (const TransformNode* parent = NodeCast<TransformNode>(GetParent())) {
        parentPosition = parent->m_worldPosition;
        parentRotation = parent->m_worldRotation;
        parentScale = parent->m_worldScale;
    }
    // The local offset is scaled first, then turned, then moved. With a parent at 100, 50, scaled
    // by 2 and turned a quarter, a child at 10, 0 becomes 20, 0, then 0, 20, and ends at about
    // 100, 70.
    float c = FastCos(parentRotation);
    float s = FastSin(parentRotation);
    float x = m_position.x * parentScale.x;
    float y = m_position.y * parentScale.y;
    m_worldPosition.x = parentPosition.x + c * x - s * y;
    m_worldPosition.y = parentPosition.y + s * x + c * y;
    // Depth is just added up; the parent's scale and rotation do not touch it.
    m_worldPosition.z = parentPosition.z + m_position.z;
    m_worldRotation = parentRotation + m_rotation;
    m_worldScale = Vector2(m_scale.x * parentScale.x, m_scale.y * parentScale.y);
    // While placement is deferred the walk ends here and the children keep their old world values.
    if (!HasChildren() || IsPlacementDeferred())
        return;
    for (const IntrusivePtr<HierarchyNode>& child : GetChildren()->Nodes())
        UpdateWorldTransformOf(child.Get());
}

void TransformNode::UpdateWorldTransformOf(HierarchyNode* node)
{
    if (TransformNode* transform = NodeCast<TransformNode>(node))
        transform->UpdateWorldTransform();
}

Vector2 TransformNode::GetDrawPosition() const
{
    // Moves the origin from the centre to the corner: on a screen 800 wide, world x -100 is drawn
    // at 300.
    return Vector2(m_worldPosition.x + ScreenWidth * 0.5f, m_worldPosition.y + ScreenHeight * 0.5f);
}

DrawOrderKey TransformNode::MakeDrawOrderKey() const
{
    DrawOrderKey key = HierarchyNode::MakeDrawOrderKey();
    key.depth = m_worldPosition.z;
    return key;
}
