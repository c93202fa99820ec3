/*
 * Moves a node along its velocity and bends that velocity by accelerations and attractors. Update
 * measures the time since the last motion and calls Move, which works out the new velocity, lets
 * Steer turn it towards the targets, applies the roaming and writes velocity and position back.
 * Steer also kills the node when it comes close enough to a target.
 */
#include "media/PhysicalNode.h"

#include <cmath>

namespace {

constexpr float kMillisecondsPerSecond = 1000.0f;
constexpr float kMinimumSpeed = 0.001f;
constexpr float kNodeAttractorFactor = 0.005f;
constexpr float kPhysicalNodeQuarterTurn = 1.5707964f;
constexpr double kTwoPi = 6.2831855;

}

void PhysicalNode::Update()
{
    int64_t now = Now();
    // The first update has no earlier time to measure from, so it only records the clock; a clock
    // that stood still or ran back moves nothing either.
    if (m_lastMotionTime != 0 && m_lastMotionTime < now)
        Move(now);
    m_lastMotionTime = now;
    KeyframeNode::Update();
}

IntrusivePtr<HierarchyNode> PhysicalNode::Clone(bool) const
{
    auto copy = MakeCounted<PhysicalNode>(*this);
    copy->UpdateWorldTransform();
    copy->UpdateColor();
    return copy;
}

void PhysicalNode::SetAcceleration(const Vector3& acceleration)
{
    if (m_accelerations.empty())
        m_accelerations.push_back(acceleration);
    else
        m_accelerations.front() = acceleration;
}

Vector3 PhysicalNode::GetFirstAcceleration() const
{
    return m_accelerations.empty() ? Vector3() : m_accelerations.front();
}

void PhysicalNode::Move(int64_t now)
{
    float dt = static_cast<float>(now - m_lastMotionTime) / kMillisecondsPerSecond;
    Vector3 position = GetPosition();
    Vector3 velocity = m_velocity;
    for (const Vector3& acceleration : m_accelerations)
        velocity += acceleration * dt;

    for (const PointAttractor& attractor : m_pointAttractors) {
        const Vector3& from = attractor.relative ? GetPosition() : GetWorldPosition();
        if (!Steer(velocity, attractor.point - from, dt * (attractor.strength * dt), attractor.turnToFace,
                attractor.killDistance))
            break;
    }
    for (auto it = m_nodeAttractors.begin(); it != m_nodeAttractors.end(); ++it) {
        if (!it->target || !it->target->IsAlive()) {
            // The erase invalidates the iterator, so the loop ends here and the attractors behind
            // it wait for the next move.
            m_nodeAttractors.erase(it);
            break;
        }
        if (!Steer(velocity, it->target->GetWorldPosition() - GetWorldPosition(),
                dt * it->strength * kNodeAttractorFactor, it->turnToFace, it->killDistance))
            break;
    }

    Vector3 step = velocity;
    if (m_roamType == kRoamCircling) {
        // Circling turns the stored velocity, so the turn builds up from move to move; wobbling
        // turns only this move's step and swings to both sides once per 1000 ms.
        velocity.RotateXY(m_roamValue * dt);
        step = velocity;
    } else if (m_roamType == kRoamWobbling) {
        step.RotateXY(static_cast<float>(std::sin(static_cast<double>(now) * kTwoPi / 1000.0)) * m_roamValue);
    }
    SetVelocity(velocity);
    position.x += step.x * dt;
    position.y += step.y * dt;
    SetPositionVec(position, true);
}

bool PhysicalNode::Steer(Vector3& velocity, const Vector3& toward, float weight, bool turnToFace, int32_t killDistance)
{
    if (killDistance >= 0 && toward.Length() <= static_cast<float>(killDistance)) {
        Kill(true);
        return false;
    }
    float speed = velocity.Length();
    if (speed > kMinimumSpeed) {
        Vector3 direction = velocity;
        direction.Normalize();
        Vector3 pull = toward;
        pull.Normalize();
        // Only the direction bends, the speed stays: velocity (3, 4) pulled towards (10, 0) with
        // weight 1 gives (0.6, 0.8) + (1, 0) = (1.6, 0.8), stretched back to length 5, about
        // (4.47, 2.24).
        direction += pull * weight;
        if (direction.Length() > kMinimumSpeed) {
            direction.SetLength(speed);
            velocity = direction;
        }
    }
    if (turnToFace) {
        float rotation = velocity.HeadingAngle() - kPhysicalNodeQuarterTurn;
        // The rotation set below is relative to the parent, so the parent's world rotation is
        // taken off the heading.
        if (const auto* parent = dynamic_cast<const TransformNode*>(GetParent()))
            rotation -= parent->GetWorldRotation();
        SetRotation(rotation, true);
    }
    return true;
}
