#pragma once

#include "media/SceneNode.h"

#include <ostream>

// The screen rectangle that a node and its visible descendants cover, in scene points from the screen's centre.
struct DrawnBox {
    float left { 0 };
    float top { 0 };
    float right { 0 };
    float bottom { 0 };

    static DrawnBox Of(const SceneNode& node)
    {
        Vector2 low;
        Vector2 high;
        node.GetBounds(low, high, true, true);
        const Vector3 at = node.GetWorldPosition();
        return { at.x + low.x, at.y + low.y, at.x + high.x, at.y + high.y };
    }

    bool IsEmpty() const { return right <= left || bottom <= top; }

    // Two boxes that share more than an edge.
    bool Meets(const DrawnBox& other) const
    {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }

    bool Holds(const DrawnBox& other) const
    {
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
};

inline std::ostream& operator<<(std::ostream& out, const DrawnBox& box)
{
    return out << "(" << box.left << ", " << box.top << ")-(" << box.right << ", " << box.bottom << ")";
}
