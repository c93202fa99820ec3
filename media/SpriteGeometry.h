#pragma once

#include "core/util/Vector2.h"

#include <array>
#include <cstdint>

// The quad of a visual node: its texture rectangle, anchor, corner colours, flips and display size.
struct SpriteGeometry {
    // Sizes, texture offsets and anchors from data files are held within this, either way.
    static constexpr float kMaxExtent = 65536.0f;
    // A vertex offset x above this is unset.
    static constexpr float kVertexOffsetLimit = 10000.0f;
    static constexpr float kUnsetVertexOffset = 11111.0f;

    float width { 0 };
    float height { 0 };
    float textureX { 0 };
    float textureY { 0 };
    float anchorX { 0 };
    float anchorY { 0 };
    // Top-left, top-right, bottom-right, bottom-left; ARGB.
    std::array<uint32_t, 4> colors { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF };
    bool flipHorizontal { false };
    bool flipVertical { false };
    bool colorAppliesToChild { true };
    float displayWidth { 1.0f };
    float displayHeight { 1.0f };
    std::array<Vector2, 4> vertexOffsets { UnsetOffset(), UnsetOffset(), UnsetOffset(), UnsetOffset() };
    bool ignoreScaleX { false };
    bool ignoreScaleY { false };

    // A negative display size means the sprite's own size.
    void Init(float width, float height, float displayWidth, float displayHeight);
    void SetColor(uint32_t color) { colors = { color, color, color, color }; }
    void SetColors(uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) { colors = { c0, c1, c2, c3 }; }

    static Vector2 UnsetOffset() { return Vector2(kUnsetVertexOffset, kUnsetVertexOffset); }
    // The value within kMaxExtent either way; 0 when it is not a number.
    static float BoundedExtent(float value);
};

// Frames of a sprite lie in rows of its texture; current -1 starts at a random frame.
struct SpriteAnimation {
    // Frame numbers from data files are held within 0 ... kMaxFrame (-1 for the current one).
    static constexpr int32_t kMaxFrame = 1 << 20;

    bool enabled { false };
    int32_t firstFrame { 0 };
    int32_t lastFrame { 0 };
    int32_t currentFrame { 0 };
    int32_t framesPerSecond { 30 };
    bool playing { false };
    bool looped { true };
    bool forward { true };
    bool pingPong { false };

    void BoundFrames();
};
