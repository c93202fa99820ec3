/*
 * Updates and copies scene nodes, and makes particles from them. In an update a frozen node does
 * nothing, a node with a prototype only spawns, and any other node moves, jitters, turns and
 * stretches its trail. Spawning clones the node's subtree without prototypes, shifts the clone's
 * times to the present and either registers it in the scene graph or attaches it higher up the
 * tree. The loops that pass work down to children run over a snapshot, so the child list may
 * change meanwhile.
 */
#include "media/SceneNode.h"

#include "core/object/SlotPool.h"
#include "media/SceneGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Start value of an inverted box: min begins at plus this and max at minus this, so min stays
// above max until a node has been measured.
constexpr float kNoBounds = 1000000.0f;
constexpr float kTinyExtent = 0.01f;
constexpr uint32_t kOpaqueAlpha = 0xFF000000;
constexpr int64_t kSceneNodeKilledExpiry = 1;
constexpr float kSceneNodeQuarterTurn = 1.5707964f;
constexpr int32_t kFullEffects = 10;
constexpr int kDirectionDraw = 1000;
constexpr int kDirectionCentre = 500;
constexpr int kJitterSteps = 10000;
constexpr float kJitterStep = 0.0001f;

float JitterDraw()
{
    return static_cast<float>(std::rand() % kJitterSteps) * kJitterStep;
}

// Whole number from 0 to range - 1, so 5 gives 0 to 4. A range of zero or less gives 0 and avoids
// a modulo by zero.
float RandomExtra(int32_t range)
{
    return range > 0 ? static_cast<float>(std::rand() % range) : 0.0f;
}

// Each axis falls between -500 and 499 and z is never drawn. A draw of zero on both axes is
// repeated, because callers set the length of the result and a zero vector has no direction.
Vector3 RandomDirection()
{
    Vector3 direction;
    while (direction.IsZero()) {
        direction.y = static_cast<float>(std::rand() % kDirectionDraw - kDirectionCentre);
        direction.x = static_cast<float>(std::rand() % kDirectionDraw - kDirectionCentre);
    }
    return direction;
}

// Widens the caller's box by the sprite's rectangle in world coordinates, without regard to
// rotation. With width 64, anchorX 32 and scale 0.5 at x 100, the rectangle runs from 84 to 116.
void GrowBounds(const VisualNode& node, bool visibleOnly, Vector2& min, Vector2& max)
{
    if (!node.IsAlive() || node.GetExpiry() == kSceneNodeKilledExpiry || (visibleOnly && !node.IsVisible())
        || node.HasTinyGeometry())
        return;
    const SpriteGeometry& g = node.GetGeometry();
    Vector2 s(node.GetWorldScale().x * node.GetSizeScale().x, node.GetWorldScale().y * node.GetSizeScale().y);
    const Vector3& p = node.GetWorldPosition();
    float left = p.x - g.anchorX * s.x;
    float top = p.y - g.anchorY * s.y;
    float right = p.x + (g.width - g.anchorX) * s.x;
    float bottom = p.y + (g.height - g.anchorY) * s.y;
    // Both extents must be tiny for the node to be left out; a thin line still counts.
    if (right - left < kTinyExtent && bottom - top < kTinyExtent)
        return;
    min.x = std::min(min.x, left);
    min.y = std::min(min.y, top);
    max.x = std::max(max.x, right);
    max.y = std::max(max.y, bottom);
}

// Never destroyed: nodes held by singletons outlive every static object.
SlotPool& Pool()
{
    static SlotPool* pool = new SlotPool(sizeof(SceneNode));
    return *pool;
}

}

// The size is that of the class being created, which may be larger than SceneNode. Delete hands
// the same size back, so the pool can pair the two calls.
void* SceneNode::operator new(size_t size)
{
    return Pool().New(size);
}

void SceneNode::operator delete(void* pointer, size_t size)
{
    Pool().Delete(pointer, size);
}

SceneNode::SceneNode()
{
    ++s_count;
}

// The noise is copied into an object of its own, so shifting a particle's times leaves the
// template's alone. The trail pointer is not copied here; CloneTree sets it to the copy's own
// child.
SceneNode::SceneNode(const SceneNode& other)
    : PhysicalNode(other)
    , m_rotateToDirection(other.m_rotateToDirection)
    , m_triggerTime(other.m_triggerTime)
    , m_noise(other.m_noise ? MakeCounted<Noise>(*other.m_noise) : nullptr)
    , m_trailLength(other.m_trailLength)
    , m_trailOrigin(other.m_trailOrigin)
{
    ++s_count;
}

SceneNode::~SceneNode()
{
    --s_count;
}

void SceneNode::Update()
{
    if (m_frozen)
        return;
    int64_t now = Now();
    // Comes before the prototype branch, which returns early and would otherwise leave a spawner's
    // trigger unfired.
    if (m_triggerTime != 0 && m_triggerTime <= now)
        FireTrigger();
    if (IntrusivePtr<NodePrototype> prototype = GetPrototype()) {
        // The comparison is strict: with lastSpawn 1000 and spawnRate 100, nothing happens at 1100
        // and the node spawns at 1101.
        if (prototype->IsActive() && prototype->lastSpawn + prototype->spawnRate < now) {
            if (IsVisible())
                Spawn(false);
            // The timer restarts even when the node is hidden, and a long gap leads to one spawn,
            // not a backlog.
            prototype->lastSpawn = now;
        }
        return;
    }
    // Takes the previous jitter off before the motion is worked out; otherwise the offsets would
    // pile up from one update to the next.
    if (m_noise && m_noise->jittering) {
        SetPositionVec(m_noise->basePosition, true);
        SetScaleVec(m_noise->baseScale, true);
    }
    PhysicalNode::Update();
    UpdateNoise(now);
    if (m_rotateToDirection)
        SetRotation(GetVelocity().HeadingAngle() + kSceneNodeQuarterTurn, true);
    // Runs last because the trail is fitted to the position, rotation and scale settled above.
    UpdateTrail();
}

void SceneNode::UpdateNoise(int64_t now)
{
    if (!m_noise || now < m_noise->begin)
        return;
    // An end of 0 means the noise does not run out. Update has already put a jittering node back
    // on its base, so dropping the noise leaves no offset behind.
    if (m_noise->end != 0 && now >= m_noise->end) {
        m_noise = nullptr;
        return;
    }
    Noise& noise = *m_noise;
    if (noise.lastJitter + noise.period < now) {
        noise.basePosition = GetPosition();
        noise.baseScale = GetScale();
        noise.jittering = true;
        // Centred on zero: an amplitude of 8 gives offsets from -4 to just under 4.
        for (int i = 0; i < 3; ++i)
            noise.positionOffset[i] = JitterDraw() * noise.positionAmplitude[i] - noise.positionAmplitude[i] * 0.5f;
        // Not centred, unlike the position: an amplitude of 0.2 adds between 0 and just under 0.2,
        // so a positive amplitude never shrinks the node.
        noise.scaleOffset.x = JitterDraw() * noise.scaleAmplitude.x;
        noise.scaleOffset.y = JitterDraw() * noise.scaleAmplitude.y;
        noise.lastJitter = now;
    }
    SetPositionVec(GetPosition() + noise.positionOffset, true);
    SetScaleVec(GetScale() + noise.scaleOffset, true);
}

IntrusivePtr<HierarchyNode> SceneNode::Clone(bool withPrototype) const
{
    auto copy = MakeCounted<SceneNode>(*this);
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    if (withPrototype && HasPrototype()) {
        // The copy gets a prototype object of its own, so the two spawn timers run independently.
        copy->SetPrototype(MakeCounted<NodePrototype>(*GetPrototype()));
        copy->FinishPrototype();
    }
    return copy;
}

IntrusivePtr<HierarchyNode> SceneNode::CloneTree(bool withPrototype) const
{
    DeferredPlacement deferred;
    IntrusivePtr<HierarchyNode> copy = Clone(withPrototype);
    // The cast is unchecked, so whatever Clone returns here must be a SceneNode.
    auto* scene = static_cast<SceneNode*>(copy.Get());
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        IntrusivePtr<HierarchyNode> childCopy = child->CloneTree(withPrototype);
        copy->Attach(childCopy);
        // The trail is also an ordinary child. It is recognised by identity, so that the copy
        // stretches its own trail and not the original's.
        if (child.Get() == m_trail.Get()) {
            scene->m_trail = DynamicPtrCast<SceneNode>(childCopy);
            scene->m_frozen = false;
        }
    }
    deferred.Place(copy.Get());
    // The copied particle template must stay still and hidden, as the original's is.
    if (withPrototype && HasPrototype())
        scene->FinishPrototype();
    return copy;
}

void SceneNode::ShiftTime(int64_t delta, bool recursive)
{
    if (m_noise) {
        m_noise->lastJitter += delta;
        m_noise->begin += delta;
        // Zero stands for no end and must stay zero, or the shift would turn endless noise into
        // noise with an end.
        if (m_noise->end != 0)
            m_noise->end += delta;
    }
    if (IntrusivePtr<NodePrototype> prototype = GetPrototype())
        prototype->lastSpawn += delta;
    PhysicalNode::ShiftTime(delta, recursive);
}

void SceneNode::SetNoise(bool enable, int64_t begin, int64_t end, int64_t period, const Vector3& positionAmplitude,
    const Vector2& scaleAmplitude)
{
    if (!enable) {
        m_noise = nullptr;
        return;
    }
    m_noise = MakeCounted<Noise>();
    m_noise->begin = begin;
    m_noise->end = end;
    m_noise->period = period;
    m_noise->positionAmplitude = positionAmplitude;
    m_noise->scaleAmplitude = scaleAmplitude;
}

// Fires at once for a zero delay. Otherwise the delay is handed to the registry's schedule, or
// kept on this node, where the first Update at or after the trigger time fires it.
void SceneNode::TriggerSpawn(int64_t delay, bool scheduled)
{
    if (delay == 0) {
        FireTrigger();
        return;
    }
    int64_t now = Now();
    if (scheduled) {
        SceneGraph::Instance()->GetRegistry()->Schedule(IntrusivePtr<HierarchyNode>(this), now + delay, true);
        return;
    }
    // A node without an expiry is given one first, then the expiry moves back by the delay so that
    // waiting does not use up its life. At time 5000 a delay of 300 sets the trigger to 5300 and
    // the expiry 300 later.
    if (GetExpiry() == 0)
        SetLifetime(kTriggerLifetime);
    SetExpiry(GetExpiry() + delay);
    m_triggerTime = now + delay;
}

void SceneNode::FireTrigger()
{
    m_triggerTime = 0;
    Spawn(true);
    // A child's particles may be attached to this very node, which changes the child list during
    // the loop; hence the snapshot. Children without a prototype return from Spawn at once.
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get()))
            node->Spawn(true);
    }
}

void SceneNode::Spawn(bool resetTimer)
{
    IntrusivePtr<NodePrototype> prototype = GetPrototype();
    if (!prototype)
        return;
    int64_t now = Now();
    if (prototype->lastSpawn == 0)
        prototype->lastSpawn = now - 1;
    // A negative lastSpawn holds back particles and sounds alike. A call with resetTimer still
    // sets it to the present, so the next spawn goes through.
    if (prototype->lastSpawn > 0) {
        for (int32_t i = 0; i < prototype->count; ++i) {
            if (prototype->optional) {
                if (EffectsLevel == 0)
                    break;
                // At level 5 the draws 6 to 9 are skipped, so about six in ten optional particles
                // are made. Level 9 skips none, the same as full effects.
                if (EffectsLevel < kFullEffects && std::rand() % 10 > EffectsLevel)
                    continue;
            }
            MakeParticle(*prototype, now);
        }
        if (prototype->sound)
            prototype->sound->Play();
        if (prototype->playlist)
            prototype->playlist->Play();
    }
    if (resetTimer || prototype->lastSpawn == 0)
        prototype->lastSpawn = now;
}

void SceneNode::MakeParticle(NodePrototype& prototype, int64_t now)
{
    IntrusivePtr<SceneNode> particle = DynamicPtrCast<SceneNode>(CloneTree(false));
    particle->SetVisible(true, true, true);
    // The template's times count from zero, so adding the present makes them absolute: noise that
    // begins at 200 in a particle spawned at 5000 begins at 5200.
    particle->ShiftTime(now, true);

    if (prototype.randomVelocity) {
        float speed = GetVelocity().Length() + RandomExtra(prototype.randomVelocityRange);
        Vector3 direction = RandomDirection();
        direction.SetLength(speed);
        particle->SetVelocity(direction);
    }
    // Unlike the velocity, the acceleration keeps the cloned direction and varies only in size; a
    // random direction is drawn only when there is none to keep.
    if (prototype.randomAcceleration) {
        float size = GetFirstAcceleration().Length() + RandomExtra(prototype.randomAccelerationRange);
        Vector3 direction = particle->GetFirstAcceleration();
        if (direction.IsZero())
            direction = RandomDirection();
        direction.SetLength(size);
        particle->SetAcceleration(direction);
    }
    // A spawnWidth of 10 gives 5 minus a draw of 0 to 9, so x runs from -4 to 5. A size of zero or
    // less leaves the axis at zero and avoids a modulo by zero.
    Vector3 offset;
    if (prototype.spawnWidth > 0)
        offset.x = static_cast<float>(prototype.spawnWidth / 2 - std::rand() % prototype.spawnWidth);
    if (prototype.spawnHeight > 0)
        offset.y = static_cast<float>(prototype.spawnHeight / 2 - std::rand() % prototype.spawnHeight);

    auto* parent = dynamic_cast<TransformNode*>(GetParent());
    if (!prototype.attached || !parent) {
        particle->SetPositionVec(GetWorldPosition() + offset, true);
        particle->SetRotation(GetWorldRotation(), true);
        particle->SetScaleVec(GetWorldScale(), true);
        SceneGraph::Instance()->RegisterNode(particle, true, true);
    } else if (HierarchyNode* grandparent = parent->GetParent()) {
        // The particle becomes a sibling of the spawner's parent, so its position is rewritten in
        // the grandparent's space: a spawner at 5 under a parent at 100 with offset 2 gives 107.
        particle->SetPositionVec(particle->GetPosition() + parent->GetPosition() + offset, true);
        particle->SetScaleVec(parent->GetScale(), true);
        grandparent->Attach(particle);
    } else {
        parent->Attach(particle);
        if (particle->m_trail) {
            SpriteGeometry geometry = particle->m_trail->GetGeometry();
            geometry.flipVertical = true;
            particle->m_trail->SetGeometry(geometry);
        }
    }
    // Must use the space UpdateTrail measures in: local with a parent, world without. It follows
    // the placement above, so the trail starts at the spawn point.
    if (particle->m_trail)
        particle->m_trailOrigin = particle->GetParent() ? particle->GetPosition() : particle->GetWorldPosition();
    particle->Update();
}

// Freezes the nodes that have no prototype and hides everything below the starting node. The
// starting node's own visibility is untouched, since Update spawns only from a visible spawner.
void SceneNode::FinishPrototype()
{
    if (!HasPrototype())
        m_frozen = true;
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get())) {
            node->FinishPrototype();
            node->SetVisible(false, false, true);
        }
    }
}

void SceneNode::SetTrail(const IntrusivePtr<SceneNode>& trail, const Vector3& origin, float length)
{
    if (!trail) {
        if (m_trail)
            Detach(m_trail, true);
        m_trail = nullptr;
        return;
    }
    // With height 1 and the anchor at its top edge, the trail's vertical scale equals its length,
    // which UpdateTrail relies on.
    SpriteGeometry geometry = trail->GetGeometry();
    geometry.height = 1;
    geometry.anchorY = 0;
    trail->SetGeometry(geometry);
    Attach(trail);
    m_trail = trail;
    m_trailOrigin = origin;
    m_trailLength = length;
    UpdateTrail();
}

void SceneNode::UpdateTrail()
{
    if (!m_trail)
        return;
    bool local = GetParent() != nullptr;
    const Vector3& position = local ? GetPosition() : GetWorldPosition();
    float rotation = local ? GetRotation() : GetWorldRotation();
    const Vector2& scale = local ? GetScale() : GetWorldScale();
    Vector3 toward = position - m_trailOrigin;
    toward.z = 0;
    // The trail grows with the distance from its origin up to m_trailLength. At distance 30 with a
    // limit of 20 the length is 20, and a node scale of 2 makes the trail's own scale 10.
    float length = std::min(toward.Length(), m_trailLength);
    // Dividing by the node's scale and subtracting its rotation cancel what the child inherits, so
    // width, length and angle do not depend on them.
    m_trail->SetScaleVec(Vector2(1 / scale.x, length / scale.y), true);
    m_trail->SetRotation(toward.HeadingAngle() - kSceneNodeQuarterTurn - rotation, true);
}

void SceneNode::SetVisible(bool visible, bool recursive, bool self)
{
    if (self && visible != IsVisible()) {
        Refresh(false);
        SetVisibleFlag(visible);
    }
    if (!recursive)
        return;
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (SceneNode* node = NodeCast<SceneNode>(child.Get()))
            node->SetVisible(visible, true, true);
    }
}

void SceneNode::SetColorRecursive(uint32_t color, bool self)
{
    if (self)
        SetColor(color);
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get()))
            node->SetColorRecursive(color, true);
    }
}

void SceneNode::SetColorOnce(uint32_t color)
{
    SetColor(color);
    ColorChildrenOnce(color);
}

void SceneNode::ColorChildrenOnce(uint32_t color)
{
    // Where the geometry's flag is set, the direct children get full alpha: 0x80FF0000 becomes
    // 0xFFFF0000. The unchanged colour is passed further down, so each level decides by its own
    // flag.
    const uint32_t own = GetGeometry().colorAppliesToChild ? (color | kOpaqueAlpha) : color;
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get())) {
            node->SetColor(own);
            node->ColorChildrenOnce(color);
        }
    }
}

void SceneNode::SetPixelSnap(bool snap, bool recursive)
{
    SetVivid(snap);
    if (!recursive)
        return;
    for (const IntrusivePtr<HierarchyNode>& child : ChildrenSnapshot()) {
        if (auto* node = dynamic_cast<SceneNode*>(child.Get()))
            node->SetPixelSnap(snap, true);
    }
}

void SceneNode::GetBounds(Vector2& min, Vector2& max, bool includeSelf, bool visibleOnly) const
{
    min = Vector2(kNoBounds, kNoBounds);
    max = Vector2(-kNoBounds, -kNoBounds);
    if (includeSelf)
        GrowBounds(*this, visibleOnly, min, max);
    if (IntrusivePtr<Attachment> descendants = CollectDescendants()) {
        for (const IntrusivePtr<HierarchyNode>& node : descendants->Nodes()) {
            if (auto* visual = dynamic_cast<const VisualNode*>(node.Get()))
                GrowBounds(*visual, visibleOnly, min, max);
        }
    }
    // The box was gathered in world coordinates and is returned relative to this node's world
    // position.
    if (min.x <= max.x && min.y <= max.y) {
        Vector2 origin(GetWorldPosition().x, GetWorldPosition().y);
        min = min - origin;
        max = max - origin;
        return;
    }
    // Nothing could be measured: both corners become the node's own position, giving a box of zero
    // size.
    min = Vector2(GetPosition().x, GetPosition().y);
    max = min;
}

void SceneNode::AlignAt(const Vector2& point, int horizontal, int vertical, bool visibleOnly)
{
    Vector2 min;
    Vector2 max;
    GetBounds(min, max, true, visibleOnly);
    const Vector2& scale = GetScale();
    min = Vector2(min.x * scale.x, min.y * scale.y);
    max = Vector2(max.x * scale.x, max.y * scale.y);
    float x = GetPosition().x;
    float y = GetPosition().y;
    switch (horizontal) {
    case kAlignHorizontalCentre:
        // Rounding the middle down keeps the shift whole: edges at -3 and 8 have their middle at
        // 2.5, so x becomes point.x - 2.
        x = point.x - std::floor((min.x + max.x) / 2);
        break;
    case kAlignLeft:
        x = point.x - min.x;
        break;
    case kAlignRight:
        x = point.x - max.x;
        break;
    default:
        break;
    }
    switch (vertical) {
    case kAlignVerticalCentre:
        y = point.y - std::floor((min.y + max.y) / 2);
        break;
    case kAlignTop:
        y = point.y - min.y;
        break;
    case kAlignBottom:
        y = point.y - max.y;
        break;
    default:
        break;
    }
    SetPosition(x, y, GetPosition().z);
}

// Accepts null, and clears the caller's own pointer so that it does not keep the killed node
// alive.
void KillNode(IntrusivePtr<SceneNode>& node)
{
    if (node)
        node->Kill(true);
    node = nullptr;
}
