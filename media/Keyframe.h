/*
 * Holds a time and four optional channels, each a value paired with a flag that tells whether it
 * counts. Setters raise the flag, the Clear methods lower it, and the getters return the stored
 * value either way, so readers check the flag first.
 */
#pragma once

#include "core/object/BaseCounted.h"
#include "core/util/Vector2.h"
#include "core/util/Vector3.h"

#include <cstdint>

// The values a node reaches at one time on its clock; each channel is optional.
class Keyframe : public Object {
public:
    explicit Keyframe(int64_t time);
    Keyframe(const Keyframe&) = default;
    // Every field, time and applied flag included.
    Keyframe& operator=(const Keyframe&) = default;

    int64_t GetTime() const { return m_time; }
    // KeyframeNode keys its map by this time, so a stored key frame must be re-keyed along with
    // it, as ShiftTime there does.
    void SetTime(int64_t time) { m_time = time; }
    bool IsApplied() const { return m_applied; }
    void SetApplied(bool applied) { m_applied = applied; }
    // Time and the applied flag don't count: a key frame with only a time is empty and may be
    // purged.
    bool IsEmpty() const { return !m_hasPosition && !m_hasRotation && !m_hasScale && !m_hasColor; }

    void SetPosition(const Vector3& position);
    void SetPositionXYZ(float x, float y, float z) { SetPosition(Vector3(x, y, z)); }
    bool HasPosition() const { return m_hasPosition; }
    const Vector3& GetPosition() const { return m_position; }
    // The old value stays in place; only the flag tells that it no longer counts.
    void ClearPosition() { m_hasPosition = false; }

    void SetRotation(float rotation);
    bool HasRotation() const { return m_hasRotation; }
    float GetRotation() const { return m_rotation; }
    void ClearRotation() { m_hasRotation = false; }

    void SetScale(const Vector2& scale);
    void SetUniformScale(float scale) { SetScale(Vector2(scale, scale)); }
    bool HasScale() const { return m_hasScale; }
    const Vector2& GetScale() const { return m_scale; }
    void ClearScale() { m_hasScale = false; }

    void SetColor(uint32_t color);
    bool HasColor() const { return m_hasColor; }
    uint32_t GetColor() const { return m_color; }
    void ClearColor() { m_hasColor = false; }

private:
    int64_t m_time { 0 };
    bool m_applied { false };
    bool m_hasPosition { false };
    Vector3 m_position;
    bool m_hasRotation { false };
    float m_rotation { 0 };
    bool m_hasScale { false };
    Vector2 m_scale;
    bool m_hasColor { false };
    uint32_t m_color { 0 };
};
