/*
 * Declares a keyframed node that also moves under its own physics, with Update as the entry point:
 * it runs the private Move, and Move passes the working velocity through Steer for the attractors.
 * The setters only store values, which take effect at the next motion.
 */
#pragma once

#include "media/KeyframeNode.h"

#include <cstdint>
#include <vector>

// The motion layer of a node: velocity, accelerations, steering towards points or nodes, circling or wobbling.
class PhysicalNode : public KeyframeNode {
public:
    enum ERoamType {
        kRoamNone = -1,
        kRoamCircling = 0,
        kRoamWobbling = 1,
    };

    struct PointAttractor {
        Vector3 point;
        float strength { 0 };
        bool turnToFace { false };
        // -1 turns the kill off, while 0 still kills a node that sits exactly on the point.
        int32_t killDistance { -1 };
        // Steers by the local position instead of the world one.
        bool relative { false };
    };

    struct NodeAttractor {
        IntrusivePtr<TransformNode> target;
        float strength { 0 };
        bool turnToFace { false };
        int32_t killDistance { -1 };
    };

    PhysicalNode() = default;
    // The copy takes over velocity, attractors and motion time; the node attractors of both
    // objects hold the same targets.
    PhysicalNode(const PhysicalNode&) = default;

    void Update() override;
    IntrusivePtr<HierarchyNode> Clone(bool withPrototype) const override;

    const Vector3& GetVelocity() const { return m_velocity; }
    void SetVelocity(const Vector3& velocity) { m_velocity = velocity; }
    // Replaces the first acceleration.
    void SetAcceleration(const Vector3& acceleration);
    Vector3 GetFirstAcceleration() const;

    int32_t GetRoamType() const { return m_roamType; }
    void SetRoamType(int32_t type) { m_roamType = type; }
    float GetRoamValue() const { return m_roamValue; }
    void SetRoamValue(float value) { m_roamValue = value; }
    int64_t GetLastMotionTime() const { return m_lastMotionTime; }

    void AddPointAttractor(const PointAttractor& attractor) { m_pointAttractors.push_back(attractor); }
    void ClearPointAttractors() { m_pointAttractors.clear(); }
    const std::vector<PointAttractor>& GetPointAttractors() const { return m_pointAttractors; }
    void AddNodeAttractor(const NodeAttractor& attractor) { m_nodeAttractors.push_back(attractor); }
    size_t GetNodeAttractorCount() const { return m_nodeAttractors.size(); }

private:
    void Move(int64_t now);
    // False when the node came within the kill distance and died.
    bool Steer(Vector3& velocity, const Vector3& toward, float weight, bool turnToFace, int32_t killDistance);

    Vector3 m_velocity;
    // 0 until the first update; Update moves the node only once a time is stored here.
    int64_t m_lastMotionTime { 0 };
    int32_t m_roamType { kRoamNone };
    // The angle turned per second when circling, and the largest angle to either side when
    // wobbling.
    float m_roamValue { 0 };
    std::vector<Vector3> m_accelerations;
    std::vector<PointAttractor> m_pointAttractors;
    std::vector<NodeAttractor> m_nodeAttractors;
};
