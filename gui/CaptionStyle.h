/*
 * Keeps the defaults in the member initialisers as their one home: Reset assigns a freshly built
 * object over the old one, so a field added here with an initialiser is reset too, without a
 * further line.
 */
#pragma once

#include "core/util/Vector3.h"

#include <array>
#include <cstdint>

// How a component draws its caption text.
struct CaptionStyle {
    static constexpr int32_t kNoShadow = -1;

    int32_t font { 1 };
    float scale { 1.0f };
    int32_t shadowType { kNoShadow };
    uint32_t backgroundColor { 0 };
    uint32_t shadowColor { 0xFF000000 };
    uint32_t color { 0xFF000000 };
    // All 0: no gradient.
    std::array<uint32_t, 4> cornerColors {};
    int32_t horizontalAlign { 0 };
    int32_t verticalAlign { 0 };
    float width { 0 };
    float height { 0 };
    bool wordWrap { true };
    float rotation { 0 };
    Vector3 offset;
    uint32_t discoloration { 0 };

    void Reset() { *this = CaptionStyle(); }
};
