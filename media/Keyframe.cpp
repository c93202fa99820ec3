/*
 * Each setter stores the value and raises its flag, so a channel set to zero still differs from
 * one never set.
 */
#include "media/Keyframe.h"

Keyframe::Keyframe(int64_t time)
    : m_time(time)
{
}

void Keyframe::SetPosition(const Vector3& position)
{
    m_position = position;
    m_hasPosition = true;
}

void Keyframe::SetRotation(float rotation)
{
    m_rotation = rotation;
    m_hasRotation = true;
}

void Keyframe::SetScale(const Vector2& scale)
{
    m_scale = scale;
    m_hasScale = true;
}

void Keyframe::SetColor(uint32_t color)
{
    m_color = color;
    m_hasColor = true;
}
