#pragma once

// Three floats: scene positions, velocities and effect offsets.
struct Vector3 {
    float x { 0 };
    float y { 0 };
    float z { 0 };

    Vector3() = default;
    Vector3(float x, float y, float z)
        : x(x)
        , y(y)
        , z(z)
    {
    }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    Vector3& operator+=(const Vector3& other);
    Vector3& operator-=(const Vector3& other);
    Vector3 operator+(const Vector3& other) const;
    Vector3 operator-(const Vector3& other) const;
    Vector3 operator*(float factor) const;
    bool operator==(const Vector3&) const = default;

    float Dot(const Vector3& other) const;
    float LengthSquared() const;
    float Length() const;
    float Normalize();
    float SetLength(float length);
    bool IsZero() const;
    float HeadingAngle() const;
    // Turns (x, y) by the angle; a zero vector stays as it is.
    void RotateXY(float angle);
};
